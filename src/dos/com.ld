/* One .COM image in the PSP's segment, loaded at offset 0x100. Code, data,
   zeroed data and stack fill the first 64 KB, the part DOS can address; the
   read-only data (texts and tables) is loaded after the data and moved by
   the start (start.S) to the paragraph past the stack, where it may cross
   64 KB: the program reaches it through the 4 GB data limits, and DOS only
   ever gets copies of it. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)
SECTIONS {
    . = 0x100;
    .text : { KEEP(*(.start)) *(.text .text.*) }
    .data : {
        *(.data .data.*)
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT(.init_array.*))) KEEP(*(.init_array))
        __init_array_end = .;
    }
    __rodata_load = .;
    .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.* COMMON) . = ALIGN(16); __bss_end = .; }
    __bss_size = __bss_end - __bss_start;
    /* 8 KB unless the link says otherwise: the deepest chain of frames
       (-fcallgraph-info=su) is 6.5 KB, a tree walk 31 directories deep
       (DOS's 63-character paths allow no deeper); the rest is for the BIOS
       and hardware interrupts, which run on it (DOS switches to stacks of
       its own). */
    __stack_top = __bss_end + (DEFINED(__stack_size) ? __stack_size : 0x2000);
    ASSERT(__stack_top <= 0xFFF0, "code, data and stack do not fit in one 64 KB segment")
    /* A link may ask for it to start higher (__rodata_floor): the test
       machine puts it all past 64 KB, so that a text handed to DOS as it
       is, not through a copy, shows in every test. */
    .rodata MAX(__stack_top, DEFINED(__rodata_floor) ? __rodata_floor : 0) : AT(__rodata_load) { *(.rodata .rodata.*) . = ALIGN(16); }
    __rodata_start = ADDR(.rodata);
    __rodata_size = SIZEOF(.rodata);
    __rodata_paragraph = __rodata_start / 16;
    __rodata_last = __rodata_size - 1;
    __rodata_load_last = __rodata_load + __rodata_size - 1;
    __image_paragraphs = (__rodata_start + __rodata_size + 15) / 16;
    /* DOS loads a .COM of at most 64 KB less the PSP and its stack word. */
    ASSERT(__rodata_load + __rodata_size <= 0xFFFE, "the image does not load as a .COM")
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) }
}
