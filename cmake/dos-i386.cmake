# Toolchain of the DOS build: the host's g++ making 16-bit real-mode code
# (-m16), freestanding, linked by GNU ld with a linker script into a .COM.
# Needs g++ with 32-bit support (Debian: g++-multilib).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER g++)
endif()
if(NOT CMAKE_ASM_COMPILER)
  set(CMAKE_ASM_COMPILER gcc)
endif()
# There is no C library to link a probe against.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The code's own flags are src/dos/CMakeLists.txt's, not cached here, so
# that a change to them rebuilds an existing build directory.
set(CMAKE_CXX_FLAGS_INIT "-m16 -march=i386")
set(CMAKE_ASM_FLAGS_INIT "-m16")
# Each program names its own linker script (-T) in its link options. What
# nothing reaches is left out: every byte counts in the 64 KB segment.
set(CMAKE_CXX_LINK_EXECUTABLE
    "ld -m elf_i386 -nostdlib --no-warn-rwx-segments --gc-sections <LINK_FLAGS> -o <TARGET> <OBJECTS> <LINK_LIBRARIES>")
set(CMAKE_ASM_LINK_EXECUTABLE ${CMAKE_CXX_LINK_EXECUTABLE})
