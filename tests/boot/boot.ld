/* The flat-memory test's boot image: the boot sector, then the rest, which
   the boot sector loads after itself. One segment at 07C0h, offsets from 0. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)
SECTIONS {
    . = 0;
    .boot : { *(.boot) . = 510; SHORT(0xAA55) }
    .text : { *(.text .text.*) }
    .data : { *(.data .data.*) *(.bss .bss.* COMMON) }
    . = ALIGN(512);
    __load_sectors = (. - 512) / 512;
    ASSERT(__load_sectors <= 17, "the boot image outgrows the first track")
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}
