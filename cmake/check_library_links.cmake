# cmake -DNM=nm -DTABLE=library_links_table.cmake -DGRAPH=library_links.txt
#       -P check_library_links.cmake
# Fails unless each library of the table links exactly the libraries of the
# table whose symbols it uses: a link that carries no symbol, a symbol used
# from a library not linked, and a cycle of links each stop the build. The
# table (made by the build) sets bp_libraries, and for each library L
# bp_L_file (the archive), bp_L_links (its links, of any kind) and
# bp_L_seam (true where L is written against the seam: its calls of the
# machine are bound by the program that links it, and check_shell_symbols
# holds them to the seam's headers). Writes the graph, each link with the
# number of symbols it carries, to GRAPH. The system's libraries (curses,
# libvterm, libutil) are not read.
cmake_minimum_required(VERSION 3.20)  # IN_LIST

include(${TABLE})

# The archive's global symbols as nm prints them: "object: [address] type name".
function(nm_rows out archive)
  execute_process(COMMAND ${NM} -g -A ${ARGN} ${archive} OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} could not read ${archive}")
  endif()
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" rows "${text}")
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

# Defined symbols: a variable for each (bp_def_LIB_SYMBOL), so that a look-up
# is no walk of a list. Weak definitions (inline functions, templates) are
# every user's own copy and bind no library to another.
foreach(lib IN LISTS bp_libraries)
  nm_rows(rows ${bp_${lib}_file} --defined-only)
  set(read FALSE)
  foreach(row IN LISTS rows)
    if(row MATCHES ":[0-9a-f]* +[A-TX-Z] +([^ ]+)$")
      set("bp_def_${lib}_${CMAKE_MATCH_1}" TRUE)
      set(read TRUE)
    endif()
  endforeach()
  if(NOT read)  # a form of nm's output not understood would pass every link
    message(FATAL_ERROR "read no symbol that ${bp_${lib}_file} defines")
  endif()
endforeach()

set(bad "")
set(graph "")
foreach(lib IN LISTS bp_libraries)
  nm_rows(rows ${bp_${lib}_file} -u)
  set(used "")
  foreach(row IN LISTS rows)
    if(NOT row MATCHES "^[^:]+:([^:]+): +U +([^ ]+)$")
      continue()
    endif()
    set(object ${CMAKE_MATCH_1})
    set(symbol ${CMAKE_MATCH_2})
    if(DEFINED "bp_def_${lib}_${symbol}" OR DEFINED "bp_seen_${lib}_${symbol}")
      continue()  # one object of the library calls another, or the symbol is counted
    endif()
    set("bp_seen_${lib}_${symbol}" TRUE)
    foreach(other IN LISTS bp_libraries)
      if(NOT other STREQUAL lib AND DEFINED "bp_def_${other}_${symbol}")
        if(other IN_LIST used)
          math(EXPR bp_uses_${lib}_${other} "${bp_uses_${lib}_${other}} + 1")
        else()
          list(APPEND used ${other})
          set(bp_uses_${lib}_${other} 1)
          set(bp_example_${lib}_${other} ${symbol})
          set(bp_example_object_${lib}_${other} ${object})
        endif()
      endif()
    endforeach()
  endforeach()
  set(line "${lib} ->")
  foreach(other IN LISTS bp_${lib}_links)
    if(NOT other IN_LIST bp_libraries)
      continue()  # a library of the system: not read here
    endif()
    if(other IN_LIST used)
      string(APPEND line " ${other} (${bp_uses_${lib}_${other}})")
    else()
      string(APPEND bad "\n  ${lib} links ${other} but uses none of its symbols")
    endif()
  endforeach()
  foreach(other IN LISTS used)
    if(NOT other IN_LIST bp_${lib}_links)
      if(bp_${lib}_seam)
        string(APPEND line " [${other} (${bp_uses_${lib}_${other}}) through the seam]")
      else()
        execute_process(COMMAND c++filt ${bp_example_${lib}_${other}} OUTPUT_VARIABLE shown
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(NOT shown)
          set(shown ${bp_example_${lib}_${other}})
        endif()
        string(APPEND bad "\n  ${lib} uses ${other} but does not link it: ${bp_uses_${lib}_${other}} symbol(s),"
                          " such as ${bp_example_object_${lib}_${other}}: ${shown}")
      endif()
    endif()
  endforeach()
  string(APPEND graph "${line}\n")
endforeach()

# A cycle of links: a walk from each library that comes back to a library
# still on its path.
function(walk lib path)
  if(lib IN_LIST path)
    list(APPEND path ${lib})
    list(JOIN path " -> " shown)
    set(cycle "${shown}" PARENT_SCOPE)
    return()
  endif()
  list(APPEND path ${lib})
  foreach(other IN LISTS bp_${lib}_links)
    if(other IN_LIST bp_libraries)
      walk(${other} "${path}")
      if(cycle)
        set(cycle "${cycle}" PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
endfunction()
foreach(lib IN LISTS bp_libraries)
  set(cycle "")
  walk(${lib} "")
  if(cycle)
    string(APPEND bad "\n  the links go round: ${cycle}")
    break()
  endif()
endforeach()

# Written only when the links hold, so that a build after a failure checks again.
file(REMOVE ${GRAPH})
if(bad)
  message(FATAL_ERROR "the libraries do not link what they use:${bad}")
endif()
file(WRITE ${GRAPH} "${graph}")
