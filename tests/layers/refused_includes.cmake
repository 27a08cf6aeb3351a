# SPDX-License-Identifier: MIT
# One folder's row of the layer guard, run as `cmake -P`: with the include directories the
# folder's sources are compiled with, its own header must compile, and a header of each folder
# it may not use must not be found.
#   COMPILER  the C++ compiler
#   INCLUDES  the include directories, separated by |
#   OWN       a header of the folder itself (the control: the command works)
#   REFUSED   a header of each folder it may not include, separated by |
#   WORK      a scratch directory
string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" refused "${REFUSED}")
set(flags -std=c++20 -fsyntax-only)
foreach(dir IN LISTS includes)
  list(APPEND flags "-I${dir}")
endforeach()
file(MAKE_DIRECTORY "${WORK}")

# Compiles a source that includes `header`; `result` and `output` as the compiler left them.
function(compile_include header result output)
  string(MAKE_C_IDENTIFIER "${header}" name)
  set(source "${WORK}/${name}.cpp")
  file(WRITE "${source}" "#include \"${header}\"\n")
  execute_process(COMMAND "${COMPILER}" ${flags} "${source}"
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} "${code}" PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

compile_include("${OWN}" code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR
          "the folder's own ${OWN} does not compile with its include directories:\n${out}")
endif()

set(reached "")
foreach(header IN LISTS refused)
  compile_include("${header}" code out)
  # Refused for the right reason: the header is not found (GCC and clang say it in their ways).
  string(FIND "${out}" "${header}: No such file or directory" gcc_missing)
  string(FIND "${out}" "'${header}' file not found" clang_missing)
  if(code EQUAL 0 OR (gcc_missing EQUAL -1 AND clang_missing EQUAL -1))
    list(APPEND reached "${header}")
  endif()
endforeach()
if(reached)
  list(JOIN reached ", " reached)
  message(FATAL_ERROR "includes that the layers forbid were found: ${reached}")
endif()
