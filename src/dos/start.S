# Start of the DOS program: checks that the machine can run it, sets up the
# stack and the flat data segments, gives DOS back the memory it does not
# need, and calls dos_main. Also the two pieces that cannot be C: switching
# the segment limits, and DOS exec (which may leave no register as it was).
        .code16

        .section .start, "ax"
        .globl _start
_start:
        # An 8086 keeps bits 12-15 of FLAGS set; a 286 in real mode keeps
        # them clear. Only a 386 or later can have the 4 GB data limits.
        pushfw
        popw    %ax
        movw    %ax, %cx
        andw    $0x0FFF, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      no_386
        movw    %cx, %ax
        orw     $0xF000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        testw   $0xF000, %ax
        jz      no_386
        pushw   %cx
        popfw
        # Protection on: virtual-8086 mode under a memory manager, where the
        # segment limits belong to the manager.
        smsw    %ax
        testb   $1, %al
        jnz     in_v86
        # Image and stack must fit in what DOS gave us: PSP word 2 is the
        # first segment past it.
        movw    %cs, %ax
        addw    $__image_paragraphs, %ax
        jc      no_memory
        cmpw    2, %ax
        ja      no_memory
        movl    $__stack_top, %esp
        cld
        movw    $__bss_start, %di
        movw    $__bss_size, %cx
        xorw    %ax, %ax
        rep stosb
        # Everything past the image goes back to DOS: the heap and children
        # get their memory from it.
        movw    $__image_paragraphs, %bx
        movb    $0x4A, %ah
        int     $0x21
        calll   flat_mode_on
        movw    $__init_array_start, %si
1:      cmpw    $__init_array_end, %si
        jae     2f
        pushw   %si
        calll   *(%si)
        popw    %si
        addw    $4, %si
        jmp     1b
2:      calll   dos_main
        movb    $0x4C, %ah
        int     $0x21

no_386: movw    $msg_386, %dx
        jmp     refuse
in_v86: movw    $msg_v86, %dx
        jmp     refuse
no_memory:
        movw    $msg_memory, %dx
refuse: movb    $0x09, %ah
        int     $0x21
        movw    $0x4C02, %ax
        int     $0x21

msg_386:    .ascii "bluepanel needs a 386 or later processor.\r\n$"
msg_v86:    .ascii "bluepanel needs real mode: the processor runs in virtual-8086 mode\r\n"
            .ascii "(a memory manager such as an expanded-memory emulator is loaded).\r\n$"
msg_memory: .ascii "bluepanel: not enough memory to start.\r\n$"

        .text

# Loads the data segment registers once through a descriptor in protected
# mode: the base goes back to segment * 16 when real mode reloads them, the
# limit stays. %dx: the selector.
set_limits:
        pushfw
        cli
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        xorl    %eax, %eax
        movw    %cs, %ax
        shll    $4, %eax
        addl    $gdt, %eax
        movl    %eax, %cs:gdt_pointer + 2
        lgdtl   %cs:gdt_pointer
        movl    %cr0, %eax
        orb     $1, %al
        movl    %eax, %cr0
        jmp     1f
1:      movw    %dx, %ds
        movw    %dx, %es
        movw    %dx, %fs
        movw    %dx, %gs
        andb    $0xFE, %al
        movl    %eax, %cr0
        jmp     2f
2:      popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popfw
        ret

        .globl flat_mode_on
flat_mode_on:
        smsw    %ax
        testb   $1, %al
        jnz     1f
        movw    $0x08, %dx
        call    set_limits
        movl    $1, %eax
        retl
1:      xorl    %eax, %eax
        retl

        .globl flat_mode_off
flat_mode_off:
        smsw    %ax
        testb   $1, %al
        jnz     1f
        movw    $0x10, %dx
        call    set_limits
1:      retl

# int dos_exec(uint16_t path, uint16_t params): DOS 2 keeps nothing over an
# exec, not even SS:SP, so everything is saved here and SS:SP in the code
# segment.
        .globl dos_exec
dos_exec:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movl    %esp, %ebp
        movw    28(%ebp), %dx
        movw    32(%ebp), %bx
        movw    %ss, %cs:saved_ss
        movl    %esp, %cs:saved_esp
        movw    %ds, %ax
        movw    %ax, %es
        movw    $0x4B00, %ax
        int     $0x21
        cli
        movw    %cs:saved_ss, %ss
        movl    %cs:saved_esp, %esp
        sti
        cld
        jc      1f
        xorl    %eax, %eax
        jmp     2f
1:      movzwl  %ax, %eax
        negl    %eax
2:      popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

        .data
        .balign 8
gdt:    .quad   0
        .word   0xFFFF, 0x0000          # 0x08: data, base 0, limit 4 GB
        .byte   0x00, 0x92, 0xCF, 0x00
        .word   0xFFFF, 0x0000          # 0x10: data, base 0, limit 64 KB
        .byte   0x00, 0x92, 0x00, 0x00
gdt_pointer:
        .word   23
        .long   0
saved_ss:  .word 0
saved_esp: .long 0
        .section .note.GNU-stack,"",@progbits
