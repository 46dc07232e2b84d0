# bp_com_image(NAME SCRIPT EXT SOURCES...): NAME.elf linked by SCRIPT from
# SOURCES, and NAME.EXT, its flat binary, in the build directory's top; it is
# made again only when the ELF changes.
function(bp_com_image name script ext)
  add_executable(${name}.elf ${ARGN})
  target_link_options(${name}.elf PRIVATE -T ${script})
  set_target_properties(${name}.elf PROPERTIES LINK_DEPENDS ${script})
  set(image ${CMAKE_BINARY_DIR}/${name}.${ext})
  add_custom_command(OUTPUT ${image}
    COMMAND ${CMAKE_COMMAND} -DELF=$<TARGET_FILE:${name}.elf> -DIMAGE=${image} -DEXT=${ext}
            -P ${BP_ROOT}/src/dos/flat_binary.cmake
    DEPENDS ${name}.elf ${BP_ROOT}/src/dos/flat_binary.cmake
    COMMENT "Making ${name}.${ext}" VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${image})
endfunction()
