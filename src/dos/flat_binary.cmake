# cmake -DELF=... -DIMAGE=... -DEXT=COM|IMG -P flat_binary.cmake: the ELF's
# loaded bytes as a flat binary. The linker script already stops an image
# whose stack leaves the 64 KB segment; DOS also loads a .COM of at most
# 64 KB less the PSP and a stack word.
execute_process(COMMAND objcopy -O binary ${ELF} ${IMAGE} RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${IMAGE})
  message(FATAL_ERROR "objcopy failed on ${ELF}")
endif()
file(SIZE ${IMAGE} size)
if(EXT STREQUAL "COM" AND size GREATER 65278)
  file(REMOVE ${IMAGE})
  get_filename_component(name ${IMAGE} NAME)
  message(FATAL_ERROR "build-dos: ${name} is ${size} bytes, too large for a .COM")
endif()
