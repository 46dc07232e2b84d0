# cmake -DSOURCE=src -P check_shell_includes.cmake
# The shell's include roots hold only src/pc/ and its own folders, but a
# quoted include is looked for beside the including file first, so
# "../host/dos/dos_host.h" would reach the host from them all the same.
# Fails when a file of the shell names a header by a path that climbs
# (..), starts at the root, or is not a path at all (a macro); a quoted one
# must also start with the seam's folder or one of the shell's.
cmake_minimum_required(VERSION 3.20)

set(folders shell panel ui fileops memmap viewer)
set(globs "")
foreach(dir IN LISTS folders)
  list(APPEND globs ${SOURCE}/${dir}/*.cpp ${SOURCE}/${dir}/*.h)
endforeach()
file(GLOB files ${globs})
list(JOIN folders "|" own)
set(bad "")
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "\\.\\."
       OR NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*(\"(pc|${own})/[^\"]+\"|<[^/>][^>]*>)")
      file(RELATIVE_PATH shown ${SOURCE} ${file})
      string(APPEND bad "\n  ${shown}: ${line}")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "the shell includes a header from outside src/pc/ and its own folders:${bad}")
endif()
