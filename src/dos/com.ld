/* One .COM image: code, data, zeroed data and stack in the 64 KB of the
   PSP's segment, loaded at offset 0x100. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)
SECTIONS {
    . = 0x100;
    .text : { KEEP(*(.start)) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : {
        *(.data .data.*)
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT(.init_array.*))) KEEP(*(.init_array))
        __init_array_end = .;
    }
    __image_end = .;
    .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.* COMMON) . = ALIGN(16); __bss_end = .; }
    __bss_size = __bss_end - __bss_start;
    /* 8 KB unless the link says otherwise: the deepest chain of frames
       (-fcallgraph-info=su) is 6.5 KB, a tree walk 31 directories deep
       (DOS's 63-character paths allow no deeper); the rest is for the BIOS
       and hardware interrupts, which run on it (DOS switches to stacks of
       its own). */
    __stack_top = __bss_end + (DEFINED(__stack_size) ? __stack_size : 0x2000);
    __image_paragraphs = (__stack_top + 15) / 16;
    ASSERT(__stack_top <= 0xFFF0, "image and stack do not fit in one 64 KB segment")
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) }
}
