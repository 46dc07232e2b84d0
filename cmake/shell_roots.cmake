# The include roots of the shell's rule, shared by the host and the DOS build:
# the shell (shell/ panel/ ui/ fileops/ memmap/) is compiled against a root
# that holds only its own folders and one that holds only src/pc/, so an
# include of any other header from the shell does not build.
# Sets BP_SHELL_ROOT and BP_PC_ROOT in the caller's scope.
macro(bp_shell_roots source_root)
  set(BP_SHELL_ROOT ${CMAKE_BINARY_DIR}/include/shell)
  set(BP_PC_ROOT ${CMAKE_BINARY_DIR}/include/pc)
  file(MAKE_DIRECTORY ${BP_SHELL_ROOT} ${BP_PC_ROOT})
  file(CREATE_LINK ${source_root}/src/pc ${BP_PC_ROOT}/pc SYMBOLIC)
  foreach(dir shell panel ui fileops memmap viewer)
    file(CREATE_LINK ${source_root}/src/${dir} ${BP_SHELL_ROOT}/${dir} SYMBOLIC)
  endforeach()
endmacro()
