# Unpacks the fetched mruby source and applies Debian's patch series, then
# ours (run by the build with cmake -P, after fetch_source.cmake).
#
#   -DDOWNLOAD_DIR=<folder>  -DPACKAGE=mruby -DVERSION=3.3.0
#   -DSOURCE_DIR=<folder>    the patched tree, made afresh each time
#   -DBUILD_DIR=<folder>     the interpreter's build output, emptied with it
#   -DPATCH_DIR=<folder>     our patches and their "series" file
#
# The tree is assembled beside SOURCE_DIR and moved into place only when
# every patch applied, so a failed step never leaves a tree that looks whole.

set(work ${SOURCE_DIR}.partial)
file(REMOVE_RECURSE ${work} ${SOURCE_DIR} ${BUILD_DIR})
file(MAKE_DIRECTORY ${work})
file(ARCHIVE_EXTRACT INPUT ${DOWNLOAD_DIR}/${PACKAGE}_${VERSION}.orig.tar.gz DESTINATION ${work})
set(tree ${work}/${PACKAGE}-${VERSION})
if(NOT EXISTS ${tree}/Rakefile)
  message(FATAL_ERROR "mruby: ${PACKAGE}_${VERSION}.orig.tar.gz does not hold ${PACKAGE}-${VERSION}/Rakefile")
endif()
file(ARCHIVE_EXTRACT INPUT ${DOWNLOAD_DIR}/${PACKAGE}_${VERSION}.debian.tar.xz DESTINATION ${tree})

# Applies the patches a series file lists, in order (# starts a comment).
function(apply_series series_file patch_dir)
  file(STRINGS ${series_file} entries)
  foreach(entry ${entries})
    string(REGEX REPLACE "#.*" "" entry "${entry}")
    string(STRIP "${entry}" entry)
    if(entry STREQUAL "")
      continue()
    endif()
    execute_process(COMMAND patch -p1 --batch --forward --silent -i ${patch_dir}/${entry}
      WORKING_DIRECTORY ${tree} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
      file(REMOVE_RECURSE ${work})
      message(FATAL_ERROR "mruby: ${patch_dir}/${entry} does not apply to ${PACKAGE} ${VERSION}:\n${output}")
    endif()
  endforeach()
endfunction()

apply_series(${tree}/debian/patches/series ${tree}/debian/patches)
apply_series(${PATCH_DIR}/series ${PATCH_DIR})

file(RENAME ${tree} ${SOURCE_DIR})
file(REMOVE_RECURSE ${work})
