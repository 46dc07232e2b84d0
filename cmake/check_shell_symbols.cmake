# cmake -DNM=nm -DARCHIVE=libbpshell.a -DALLOWED=shell_symbols.txt
#       -DSTAMP=file -P check_shell_symbols.cmake
# Fails when an object of the shell calls the host directly: an undefined
# symbol that is neither in the bp namespace (the seam and the shell), nor
# in the allowed list, nor the compiler's own (sanitizers, stack guard).
cmake_minimum_required(VERSION 3.20)  # IN_LIST

file(STRINGS ${ALLOWED} lines REGEX "^[^#]")
string(REPLACE " " ";" allowed "${lines}")
execute_process(COMMAND ${NM} -u -A ${ARCHIVE} OUTPUT_VARIABLE out RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not read ${ARCHIVE}")
endif()
string(REPLACE "\n" ";" rows "${out}")
set(bad "")
foreach(row IN LISTS rows)
  if(NOT row MATCHES "([^:]+):[ \t]+U[ \t]+(.+)$")
    continue()
  endif()
  set(object ${CMAKE_MATCH_1})
  set(symbol ${CMAKE_MATCH_2})
  string(REGEX REPLACE "^__(.+)_chk$" "\\1" plain ${symbol})  # fortified forms
  if(symbol MATCHES "^_Z(N|NK|ZN|ZNK|TVN|TIN|TSN|THN)2bp"
     OR symbol MATCHES "^__(asan|ubsan|sanitizer|lsan)_"
     OR symbol STREQUAL "__stack_chk_fail"
     OR plain IN_LIST allowed)
    continue()
  endif()
  string(APPEND bad "\n  ${object}: ${symbol}")
endforeach()
if(bad)
  file(REMOVE ${STAMP})
  message(FATAL_ERROR "the shell calls the host directly, not through src/pc/:${bad}")
endif()
file(TOUCH ${STAMP})
