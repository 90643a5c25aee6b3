# The interpreter: Debian's mruby 3.3.0 source package, fetched by apt's own
# client, patched (Debian's series, then ours in interpreter/patches) and
# built by its own rake with interpreter/build_config.rb, all at build time.
# Gives the targets `mruby_headers` (include folders and defines) and `mruby`
# (those plus the whole libmruby.a), MRBC, the compiler built with it, and
# MRUBY_ROOT_STAMP, the file made when the build is done.
#
# The download stays in LUMEN_MRUBY_DOWNLOAD_DIR for later builds; the
# sanitizer build points there too. The interpreter is compiled with the
# project's compiler and flags (LUMEN_MRUBY_FLAGS adds the sanitizer ones).

set(MRUBY_PACKAGE mruby)
set(MRUBY_VERSION 3.3.0)
set(MRUBY_SUITE trixie)
set(MRUBY_ORIG_SHA256 53088367e3d7657eb722ddfacb938f74aed1f8538b3717fe0b6eb8f58402af65)
# The configuration defines libmruby.a is built with and every file that
# includes its headers must see, or struct layouts disagree. build_config.rb
# gives them all to the interpreter's build and stops on any difference.
# interpreter/README.md (Limits) lists what each limit is for.
set(MRUBY_DEFINES
  # The rational and complex gems define these.
  MRB_USE_RATIONAL MRB_USE_COMPLEX
  # The bigint gem: Integers grow past 64 bits as in Ruby (without it 2**64
  # raised RangeError, and so did answers that fit but passed through a
  # larger value, such as -(2**62) * 2).
  MRB_USE_BIGINT
  # Arrays as long as memory allows: 3.3 stops them at 131,072 elements.
  MRB_ARY_LENGTH_MAX=0
  # Nested calls: 15,360 (3.3's 512 stopped recursion at about 960 calls).
  # The call table grows by doubling from 32 and is checked as it grows, so
  # any limit from 7,681 to 15,360 stops calls made by the interpreter at
  # 15,361; 15,360 stops calls made from C at the same depth. The simulation
  # thread's C stack is sized for it (host/main_loop.cpp).
  MRB_CALL_LEVEL_MAX=15360
  # Values are two words (a payload and its type), so a Float keeps all 64
  # bits and an Integer stays 64-bit and inline (word boxing cut a Float's
  # two lowest bits: (0.1 * 10).to_i was 0).
  MRB_NO_BOXING
  # Strings hold UTF-8 characters: size, [], index, reverse, each_char and
  # the rest count characters, not bytes ("straße".size was 7, "straße"[4]
  # "\xC3"); bytesize, byteslice and getbyte stay for bytes. ASCII text
  # keeps its speed through a flag the String carries (our utf8-*.patch
  # and unicode-case-mapping.patch mend what the mode still did wrong).
  MRB_UTF8_STRING
)

set(LUMEN_MRUBY_DOWNLOAD_DIR ${CMAKE_BINARY_DIR}/mruby-download CACHE PATH
    "Where Debian's mruby source package is fetched to and kept")
cmake_host_system_information(RESULT default_jobs QUERY NUMBER_OF_LOGICAL_CORES)
set(LUMEN_MRUBY_JOBS ${default_jobs} CACHE STRING "Parallel jobs of the interpreter's rake build")

set(interpreter_dir ${CMAKE_SOURCE_DIR}/interpreter)
set(mruby_root ${CMAKE_BINARY_DIR}/mruby)
set(MRUBY_SOURCE_DIR ${mruby_root}/source)
set(MRUBY_BUILD_DIR ${mruby_root}/build)
set(MRUBY_LIBRARY ${MRUBY_BUILD_DIR}/host/lib/libmruby.a)
set(LUMEN_MRBC_EXTERNAL "" CACHE FILEPATH
    "An mrbc already built from the same source (the sanitizer build takes the plain build's)")
if(LUMEN_MRBC_EXTERNAL)
  set(MRBC ${LUMEN_MRBC_EXTERNAL})
else()
  set(MRBC ${MRUBY_BUILD_DIR}/host/bin/mrbc)
endif()
set(package_options -DDOWNLOAD_DIR=${LUMEN_MRUBY_DOWNLOAD_DIR} -DPACKAGE=${MRUBY_PACKAGE}
    -DVERSION=${MRUBY_VERSION})

add_custom_command(OUTPUT ${mruby_root}/fetched.stamp
  COMMAND ${CMAKE_COMMAND} ${package_options} -DSUITE=${MRUBY_SUITE} -DORIG_SHA256=${MRUBY_ORIG_SHA256}
          -P ${interpreter_dir}/fetch_source.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${mruby_root}/fetched.stamp
  DEPENDS ${interpreter_dir}/fetch_source.cmake
  COMMENT "Fetching Debian's ${MRUBY_PACKAGE} ${MRUBY_VERSION} source package (${MRUBY_SUITE})")

file(GLOB interpreter_patches CONFIGURE_DEPENDS ${interpreter_dir}/patches/*)
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
string(JOIN " " mruby_cflags ${CMAKE_C_FLAGS} ${CMAKE_C_FLAGS_${build_type}} -fPIC ${LUMEN_MRUBY_FLAGS})
string(JOIN " " mruby_ldflags ${CMAKE_EXE_LINKER_FLAGS} ${LUMEN_MRUBY_FLAGS})
string(JOIN "," mruby_defines ${MRUBY_DEFINES})
# rake rebuilds what changed in the source, not what changed in its compiler,
# flags or defines (a new define left every object file as it was): a
# change of those unpacks afresh, which empties the interpreter's build
# folder. The file is rewritten only when its text changes.
file(CONFIGURE OUTPUT ${mruby_root}/build-settings.txt
     CONTENT "${CMAKE_C_COMPILER}\n${mruby_cflags}\n${mruby_ldflags}\n${mruby_defines}\n")
add_custom_command(OUTPUT ${mruby_root}/unpacked.stamp
  COMMAND ${CMAKE_COMMAND} ${package_options} -DSOURCE_DIR=${MRUBY_SOURCE_DIR}
          -DBUILD_DIR=${MRUBY_BUILD_DIR} -DPATCH_DIR=${interpreter_dir}/patches
          -P ${interpreter_dir}/unpack_source.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${mruby_root}/unpacked.stamp
  DEPENDS ${mruby_root}/fetched.stamp ${interpreter_dir}/unpack_source.cmake ${interpreter_patches}
          ${mruby_root}/build-settings.txt
  COMMENT "Unpacking and patching ${MRUBY_PACKAGE} ${MRUBY_VERSION}")

set(mruby_outputs ${MRUBY_LIBRARY})
if(NOT LUMEN_MRBC_EXTERNAL)
  list(APPEND mruby_outputs ${MRBC})
endif()
add_custom_command(OUTPUT ${mruby_root}/built.stamp
  BYPRODUCTS ${mruby_outputs}
  COMMAND ${CMAKE_COMMAND} -E env
          CC=${CMAKE_C_COMPILER} LD=${CMAKE_C_COMPILER} "CFLAGS=${mruby_cflags}" "LDFLAGS=${mruby_ldflags}"
          MRUBY_CONFIG=${interpreter_dir}/build_config.rb MRUBY_BUILD_DIR=${MRUBY_BUILD_DIR}
          LUMEN_MRUBY_DEFINES=${mruby_defines} LUMEN_MRBC_EXTERNAL=${LUMEN_MRBC_EXTERNAL}
          ASAN_OPTIONS=detect_leaks=0
          rake -m -j ${LUMEN_MRUBY_JOBS} all
  COMMAND ${CMAKE_COMMAND} -E touch ${mruby_root}/built.stamp
  WORKING_DIRECTORY ${MRUBY_SOURCE_DIR}
  DEPENDS ${mruby_root}/unpacked.stamp ${interpreter_dir}/build_config.rb ${interpreter_dir}/unicode_tables.rb
  VERBATIM
  COMMENT "Building ${MRUBY_PACKAGE} ${MRUBY_VERSION} (libmruby.a, mrbc)")
add_custom_target(mruby_build DEPENDS ${mruby_root}/built.stamp)
# Made when the interpreter and its headers are built.
set(MRUBY_ROOT_STAMP ${mruby_root}/built.stamp)

add_library(mruby_headers INTERFACE)
target_include_directories(mruby_headers SYSTEM BEFORE INTERFACE
  ${MRUBY_SOURCE_DIR}/include ${MRUBY_BUILD_DIR}/host/include)
target_compile_definitions(mruby_headers INTERFACE ${MRUBY_DEFINES})
add_dependencies(mruby_headers mruby_build)

add_library(mruby INTERFACE)
target_link_libraries(mruby INTERFACE mruby_headers
  -Wl,--whole-archive ${MRUBY_LIBRARY} -Wl,--no-whole-archive m)
