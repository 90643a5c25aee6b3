# Puts what a native extension compiles against into the installation
# folder's include/ (run by the build with cmake -P, after the interpreter
# is built):
#
#   -DHEADERS_DIR=<folder>  the built interpreter's include folder (its own
#                           headers, the generated ones and the gems')
#   -DDEFINES=<a,b=1,...>   the configuration defines it was built with
#   -DAPI_HEADER=<file>     the header of the host's extension interface
#   -DOUT_DIR=<folder>      made afresh
#   -DC_COMPILER=<program>  the C compiler the interpreter was built with
#
# The defines go into a generated header that the shipped mrbconf.h
# includes first, so an extension needs no -D flag: with other defines its
# structs would not match the interpreter's. A second generated header, which
# mrbconf.h includes last, stops the compile of an extension whose own flags
# change the layout anyway (see layout_switches below). Every include is
# relative, so the folder still works when the installation folder is copied
# elsewhere.

# The defines that change what an extension shares with libmruby.a: a
# value's representation (boxing, Integer and Float width, word size, byte
# order), the fields of mrb_state, mrb_gc, RArray and RRange, mrb_method_t
# and the macros that read it, the jump buffer behind MRB_TRY, and the
# functions' C++ names; the old spellings that mrbconf.h turns into the new
# ones, and the profiles that set a cache size. Switches count by being
# defined at all. Defines that only set limits inside the interpreter
# (MRB_ARY_LENGTH_MAX, MRB_CALL_LEVEL_MAX), declare functions (MRB_USE_RATIONAL,
# MRB_NO_STDIO), choose how symbols are spelled (MRB_NO_PRESYM) or add
# assertions (MRB_DEBUG) leave an extension's structs as they are and stay
# free.
set(layout_switches
  MRB_32BIT MRB_64BIT MRB_ENDIAN_BIG
  MRB_NAN_BOXING MRB_WORD_BOXING MRB_NO_BOXING MRB_WORDBOX_NO_FLOAT_TRUNCATE
  MRB_INT32 MRB_INT64
  MRB_USE_FLOAT32 MRB_USE_FLOAT MRB_NO_FLOAT MRB_WITHOUT_FLOAT
  MRB_USE_METHOD_T_STRUCT MRB_METHOD_T_STRUCT MRB_NO_METHOD_CACHE
  MRB_CONSTRAINED_BASELINE_PROFILE MRB_MAIN_PROFILE MRB_HIGH_PROFILE
  MRB_USE_ALL_SYMBOLS MRB_ENABLE_ALL_SYMBOLS
  MRB_USE_DEBUG_HOOK MRB_ENABLE_DEBUG_HOOK ENABLE_DEBUG
  MRB_BYTECODE_DECODE_OPTION MRB_GC_FIXED_ARENA MRB_FIXED_STATE_ATEXIT_STACK
  MRB_ARY_NO_EMBED MRB_RANGE_EMBED
  MRB_USE_CXX_EXCEPTION MRB_ENABLE_CXX_EXCEPTION MRB_USE_CXX_ABI MRB_ENABLE_CXX_ABI)
# Sizes of arrays inside mrb_state and mrb_gc: they count by their value.
set(layout_sizes MRB_METHOD_CACHE_SIZE MRB_GC_ARENA_SIZE MRB_FIXED_STATE_ATEXIT_STACK_SIZE)

foreach(required HEADERS_DIR API_HEADER OUT_DIR C_COMPILER)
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
  "${original}\n"
  "/* lumenforge: refuses defines that would give this extension other layouts than the interpreter's. */\n"
  "#include \"lumenforge_mruby_layout.h\"\n")

# What the build's own configuration amounts to at the end of mrbconf.h,
# after mrbconf.h has derived the word size, the boxing and the Integer
# width from it: the preprocessor's own answer, with the includes mruby.h
# makes before mrbconf.h. The check header is empty while it is asked.
file(WRITE ${OUT_DIR}/lumenforge_mruby_layout.h "")
set(probe ${OUT_DIR}/lumenforge_layout_probe.c)
file(WRITE ${probe} "#include <stdint.h>\n#include <stddef.h>\n#include <limits.h>\n#include \"mrbconf.h\"\n")
execute_process(COMMAND ${C_COMPILER} -E -dM -I ${OUT_DIR} ${probe}
  OUTPUT_VARIABLE macros ERROR_VARIABLE probe_errors RESULT_VARIABLE probe_result)
file(REMOVE ${probe})
if(NOT probe_result EQUAL 0)
  message(FATAL_ERROR "ship_headers.cmake: the shipped mrbconf.h does not preprocess:\n${probe_errors}")
endif()

set(build_uses "")
foreach(name ${layout_switches})
  if(macros MATCHES "#define ${name}[ \n]")
    set(defined_${name} TRUE)
    list(APPEND build_uses ${name})
  endif()
endforeach()
foreach(name ${layout_sizes})
  if(macros MATCHES "#define ${name} ([^\n]*)\n")
    string(STRIP "${CMAKE_MATCH_1}" value)
    set(value_of_${name} "${value}")
    set(defined_${name} TRUE)
    list(APPEND build_uses "${name}=${value}")
  endif()
endforeach()
list(JOIN build_uses " " build_uses)

set(check "/* Written by the build: the layout the interpreter inside lumenforge was built\n")
string(APPEND check " * with. An extension compiled with defines that change it would read the\n")
string(APPEND check " * interpreter's values and structs wrongly, so it does not compile. */\n")
string(APPEND check "#ifndef LUMENFORGE_MRUBY_LAYOUT_H\n#define LUMENFORGE_MRUBY_LAYOUT_H\n")
# One refusal: an #error when the preprocessor condition holds.
macro(refuse condition text)
  string(APPEND check "#if ${condition}\n# error \"${text} (this build uses ${build_uses})\"\n#endif\n")
endmacro()
foreach(name ${layout_switches})
  if(defined_${name})
    refuse("!defined(${name})"
           "${name} is not in effect, but the interpreter was built with it: leave the layout defines to mrbconf.h")
  else()
    refuse("defined(${name})" "${name} changes the interpreter's layout, and this build does not use it: remove the define")
  endif()
endforeach()
foreach(name ${layout_sizes})
  if(defined_${name})
    refuse("!defined(${name}) || (${name}) != (${value_of_${name}})"
           "${name} differs from the interpreter's ${value_of_${name}}: remove the define")
  else()
    refuse("defined(${name})"
           "${name} sizes the interpreter's structs, and this build leaves it at its default: remove the define")
  endif()
endforeach()
string(APPEND check "#endif\n")
file(WRITE ${OUT_DIR}/lumenforge_mruby_layout.h "${check}")

file(MAKE_DIRECTORY ${OUT_DIR}/lumenforge)
file(COPY ${API_HEADER} DESTINATION ${OUT_DIR}/lumenforge)
