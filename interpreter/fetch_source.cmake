# Fetches Debian's mruby source package (run by the build with cmake -P).
# Main thread of the build; nothing else writes DOWNLOAD_DIR meanwhile.
#
#   -DDOWNLOAD_DIR=<folder>   where the checked files stay for later builds
#   -DPACKAGE=mruby -DVERSION=3.3.0 -DSUITE=trixie
#   -DORIG_SHA256=<hash>      the original tarball's SHA-256
#   -DARCHIVE=<url>           Debian's archive (tests point it elsewhere)
#
# apt's own client does the download, with a source list and a state folder
# of its own under DOWNLOAD_DIR: the system's apt sources stay as they are,
# and the archive's signature is checked with Debian's keyring. Files land
# in a scratch folder first and move into DOWNLOAD_DIR only once the
# tarball's checksum matches, so a failed or broken fetch leaves nothing
# a later build could use.

set(orig ${DOWNLOAD_DIR}/${PACKAGE}_${VERSION}.orig.tar.gz)
# Debian's own part (its patches), under a name that holds for any revision.
set(debian ${DOWNLOAD_DIR}/${PACKAGE}_${VERSION}.debian.tar.xz)
if(NOT ARCHIVE)
  set(ARCHIVE http://deb.debian.org/debian)
endif()
set(keyring /usr/share/keyrings/debian-archive-keyring.gpg)
set(what "Debian's source package ${PACKAGE} ${VERSION} (${PACKAGE}/${SUITE}) from ${ARCHIVE}")

function(stop reason)
  file(REMOVE_RECURSE ${DOWNLOAD_DIR}/partial)
  message(FATAL_ERROR "mruby: could not fetch ${what} with apt-get: ${reason}")
endfunction()

function(check_orig path)
  file(SHA256 ${path} actual)
  if(NOT actual STREQUAL ORIG_SHA256)
    stop("${PACKAGE}_${VERSION}.orig.tar.gz has SHA-256 ${actual}, expected ${ORIG_SHA256}")
  endif()
endfunction()

if(EXISTS ${orig} AND EXISTS ${debian})
  file(SHA256 ${orig} actual)
  if(actual STREQUAL ORIG_SHA256)
    return()
  endif()
  # A damaged copy goes; the next build fetches afresh.
  file(REMOVE ${orig} ${debian})
  stop("the kept ${orig} has SHA-256 ${actual}, expected ${ORIG_SHA256}; removed it")
endif()

set(apt ${DOWNLOAD_DIR}/partial/apt)
set(files ${DOWNLOAD_DIR}/partial/files)
file(REMOVE_RECURSE ${DOWNLOAD_DIR}/partial)
file(MAKE_DIRECTORY ${apt}/state/lists/partial ${apt}/cache/archives/partial ${files})
file(WRITE ${apt}/sources.list "deb-src [signed-by=${keyring}] ${ARCHIVE} ${SUITE} main\n")
set(apt_options
  -o Dir::Etc::SourceList=${apt}/sources.list -o Dir::Etc::SourceParts=/dev/null
  -o Dir::State=${apt}/state -o Dir::Cache=${apt}/cache
  -o Debug::NoLocking=1 -o APT::Sandbox::User=root -o Acquire::Retries=2 -qq)

execute_process(COMMAND apt-get ${apt_options} update
  RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
if(NOT result EQUAL 0 OR errors MATCHES "(^|\n)(E|W): ")
  stop("reading the ${SUITE} source index failed (${result}): ${errors}")
endif()
execute_process(COMMAND apt-get ${apt_options} source --download-only ${PACKAGE}/${SUITE}
  WORKING_DIRECTORY ${files}
  RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
if(NOT result EQUAL 0)
  stop("downloading failed (${result}): ${errors}")
endif()
file(GLOB debian_part ${files}/${PACKAGE}_${VERSION}-*.debian.tar.xz)
file(GLOB fetched RELATIVE ${files} ${files}/*)
if(NOT EXISTS ${files}/${PACKAGE}_${VERSION}.orig.tar.gz OR NOT debian_part)
  stop("${SUITE} holds another version: apt-get fetched ${fetched}")
endif()
check_orig(${files}/${PACKAGE}_${VERSION}.orig.tar.gz)

# The tarball last: its presence is what tells a later build all is here.
file(RENAME ${debian_part} ${debian})
file(RENAME ${files}/${PACKAGE}_${VERSION}.orig.tar.gz ${orig})
file(REMOVE_RECURSE ${DOWNLOAD_DIR}/partial)
