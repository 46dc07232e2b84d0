# cmake -DNM=nm -DARCHIVE=libbpshell.a -DALLOWED=shell_symbols.txt
#       -DSEAM=src/pc -P check_shell_symbols.cmake
# Fails when an object of the shell calls the host directly. An undefined
# symbol of the bp namespace must be the shell's own (defined in the
# archive) or a function or variable the seam's headers declare (bp::name,
# no deeper namespace: the host's bp::dosfs and the like are its own); any
# other must be in the allowed list or the compiler's own (sanitizers,
# stack guard).
cmake_minimum_required(VERSION 3.20)  # IN_LIST

file(STRINGS ${ALLOWED} lines REGEX "^[^#]")
string(REPLACE " " ";" allowed "${lines}")
file(GLOB headers ${SEAM}/*.h)
set(seam "")
foreach(h IN LISTS headers)
  file(READ ${h} text)
  string(APPEND seam "\n${text}")
endforeach()

function(nm_rows out)
  execute_process(COMMAND ${NM} ${ARGN} ${ARCHIVE} OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} could not read ${ARCHIVE}")
  endif()
  string(REPLACE ";" "," text "${text}")  # demangled argument lists hold none, but be safe
  string(REPLACE "\n" ";" rows "${text}")
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()
nm_rows(undefined -u -A)
nm_rows(undefined_names -u -A -C)
nm_rows(defined_names --defined-only -C)
set(own "")
foreach(row IN LISTS defined_names)
  if(row MATCHES "^[0-9a-f]+ [A-Za-z] (.+)$")
    list(APPEND own "${CMAKE_MATCH_1}")
  endif()
endforeach()

# Whether the seam's headers declare the bp:: function or variable shown
# (demangled) as name.
function(seam_declares name result)
  set(${result} FALSE PARENT_SCOPE)
  if(NOT name MATCHES "^bp::([A-Za-z_][A-Za-z0-9_]*)(\\(.*)?$")
    return()
  endif()
  set(word ${CMAKE_MATCH_1})
  if(CMAKE_MATCH_2)
    set(pattern "[^A-Za-z0-9_.>]${word}[ \t]*\\(")  # a declaration, not a call in a comment's prose
  else()
    set(pattern "[^A-Za-z0-9_.>]${word}[ \t]*[;[=]")
  endif()
  string(REGEX MATCH "${pattern}" found "${seam}")
  if(found)
    set(${result} TRUE PARENT_SCOPE)
  endif()
endfunction()

set(bad "")
list(LENGTH undefined count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET undefined ${i} row)
  list(GET undefined_names ${i} named)
  if(NOT row MATCHES "([^:]+):[ \t]+U[ \t]+(.+)$")
    continue()
  endif()
  set(object ${CMAKE_MATCH_1})
  set(symbol ${CMAKE_MATCH_2})
  string(REGEX REPLACE "^.*:[ \t]+U[ \t]+" "" name "${named}")
  string(REGEX REPLACE "^__(.+)_chk$" "\\1" plain ${symbol})  # fortified forms
  if(symbol MATCHES "^_Z(N|NK|ZN|ZNK|TVN|TIN|TSN|THN)2bp")
    if(name IN_LIST own)
      continue()
    endif()
    seam_declares("${name}" declared)
    if(declared)
      continue()
    endif()
  elseif(symbol MATCHES "^__(asan|ubsan|sanitizer|lsan)_"
         OR symbol STREQUAL "__stack_chk_fail"
         OR plain IN_LIST allowed)
    continue()
  endif()
  string(APPEND bad "\n  ${object}: ${name}")
endforeach()
if(bad)
  message(FATAL_ERROR "the shell calls the host directly, not through src/pc/:${bad}")
endif()
