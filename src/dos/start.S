# Start of the DOS program: checks that the machine can run it, puts the
# read-only data in its place, sets up the stack and the flat data segments, gives DOS back the memory it does not
# need, puts the guard of the segment limits (flat.S) and the Ctrl-Break and
# critical-error handlers (break_error.S) on and calls dos_main.
# Also DOS exec, which cannot be C: it may leave no register as it was.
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
        # The read-only data moves from where DOS loaded it (after the data)
        # to its place past the stack (com.ld), from the end backward, as
        # the two may overlap; the new place may cross 64 KB, so it is
        # written through a segment of its own. DOS's stack may lie inside
        # it: no interrupt runs until ours is set.
        cli
        movw    %cs, %ax
        addw    $__rodata_paragraph, %ax
        movw    %ax, %es
        movw    $__rodata_load_last, %si
        movw    $__rodata_last, %di
        movw    $__rodata_size, %cx
        std
        rep movsb
        cld
        movw    %cs, %ax
        movw    %ax, %es
        movl    $__stack_top, %esp
        sti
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
        calll   flat_guard_on
        calll   dos_handlers_on
        # Every way out ends at the PSP's terminate address: ours, or a
        # critical error's Abort where DOS allowed nothing else. Ours first
        # gives our vectors back, so that no handler is left in the memory
        # DOS takes back.
        movl    0x0A, %eax
        movl    %eax, old_terminate
        movw    $at_terminate, 0x0A
        movw    %cs, 0x0C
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

# Runs on the parent's stack, in our memory that DOS has just freed (nothing
# has reused it yet); the parent gets its registers as DOS left them.
at_terminate:
        pushfw
        pushal
        calll   dos_handlers_off
        calll   flat_guard_off
        calll   flat_mode_off
        popal
        popfw
        ljmp    *%cs:old_terminate

# int dos_exec(uint16_t path, uint16_t params): DOS 2 keeps nothing over an
# exec, not even SS:SP, so everything is saved here and SS:SP in the code
# segment. The child does not see the guard: a resident program it loads
# would otherwise keep our handler as the one to chain to, in memory DOS takes
# back when we end; and the child's own limit faults are its own. Nor do our
# Ctrl-Break and critical-error handlers: DOS hands the child the vectors it
# finds, and the child's Ctrl-C is its own to end it.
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
        calll   flat_guard_off
        calll   dos_handlers_off
        movw    %ds, %ax
        movw    %ax, %es
        movw    $0x4B00, %ax
        int     $0x21
        cli
        movw    %cs:saved_ss, %ss
        movl    %cs:saved_esp, %esp
        sti
        cld
        pushfw
        pushw   %ax
        calll   flat_guard_on
        calll   dos_handlers_on
        popw    %ax
        popfw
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
saved_ss:  .word 0
saved_esp: .long 0
old_terminate: .long 0
        .section .note.GNU-stack,"",@progbits
