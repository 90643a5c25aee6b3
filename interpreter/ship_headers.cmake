# Puts what a native extension compiles against into the installation
# folder's include/ (run by the build with cmake -P, after the interpreter
# is built):
#
#   -DHEADERS_DIR=<folder>  the built interpreter's include folder (its own
#                           headers, the generated ones and the gems')
#   -DDEFINES=<a,b=1,...>   the configuration defines it was built with
#   -DAPI_HEADER=<file>     the header of the host's extension interface
#   -DOUT_DIR=<folder>      made afresh
#
# The defines go into a generated header that the shipped mrbconf.h
# includes first, so an extension needs no -D flag: with other defines its
# structs would not match the interpreter's. Every include is relative, so
# the folder still works when the installation folder is copied elsewhere.

foreach(required HEADERS_DIR API_HEADER OUT_DIR)
  if(NOT ${required})
    message(FATAL_ERROR "ship_headers.cmake: ${required} is not set")
  endif()
endforeach()
if(NOT EXISTS ${HEADERS_DIR}/mrbconf.h)
  message(FATAL_ERROR "ship_headers.cmake: ${HEADERS_DIR} holds no mrbconf.h")
endif()

file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR})
file(COPY ${HEADERS_DIR}/ DESTINATION ${OUT_DIR})

set(config "/* The configuration defines of the interpreter inside lumenforge,\n")
string(APPEND config " * written by the build; mrbconf.h includes this header first. */\n")
string(APPEND config "#ifndef LUMENFORGE_MRUBY_CONFIG_H\n#define LUMENFORGE_MRUBY_CONFIG_H\n")
string(REPLACE "," ";" define_list "${DEFINES}")
foreach(define ${define_list})
  if(define MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(.*)$")
    set(name ${CMAKE_MATCH_1})
    set(value ${CMAKE_MATCH_2})
  elseif(define MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    set(name ${define})
    set(value "")
  else()
    message(FATAL_ERROR "ship_headers.cmake: '${define}' is no define")
  endif()
  if(value STREQUAL "")
    string(APPEND config "#ifndef ${name}\n#define ${name}\n#endif\n")
  else()
    string(APPEND config "#ifndef ${name}\n#define ${name} ${value}\n#endif\n")
  endif()
endforeach()
string(APPEND config "#endif\n")
file(WRITE ${OUT_DIR}/lumenforge_mruby_config.h "${config}")

file(READ ${HEADERS_DIR}/mrbconf.h original)
file(WRITE ${OUT_DIR}/mrbconf.h
  "/* lumenforge: the defines the interpreter was built with. */\n#include \"lumenforge_mruby_config.h\"\n\n"
  "${original}")

file(MAKE_DIRECTORY ${OUT_DIR}/lumenforge)
file(COPY ${API_HEADER} DESTINATION ${OUT_DIR}/lumenforge)
