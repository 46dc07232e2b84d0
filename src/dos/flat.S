# The 4 GB data limits ("unreal" mode) and the guard that keeps them. Code
# and data share one segment, that of %cs: the .COM image, or whatever else
# links this file (a boot image of its own).
#
# Anything that switches to protected mode and back may leave the data
# segments at 64 KB: the BIOS block move (int 15h AH=87h) does, and
# extended-memory drivers, disk caches and RAM disks call it inside ordinary
# DOS calls. The next access past 64 KB then raises a general protection
# fault, which real mode delivers as int 0Dh, or, through SS (an address
# formed from %ebp or %esp), a stack fault, int 0Ch. The stack segment gets
# the 4 GB limit too, so that such an address works as any other, whatever
# registers the compiler picks. The guard, on both vectors, sets the limits
# again and returns to the faulting instruction, which then succeeds.
#include "vector_pair.inc"
        .code16
        .text

# Loads the data and stack segment registers once through a descriptor in
# protected mode: the base goes back to segment * 16 when real mode reloads
# them, the limit stays. %dx: the selector. Changes %eax. Nothing touches the
# stack between loading SS there and reloading it here.
set_limits:
        pushfw
        cli
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %ss, %cs:real_ss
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
        movw    %dx, %ss
        andb    $0xFE, %al
        movl    %eax, %cr0
        jmp     2f
2:      movw    %cs:real_ss, %ss
        popw    %gs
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

# Vector 0Dh is also IRQ 5's, and 0Ch IRQ 4's (a serial mouse's): the master
# interrupt controller's in-service register tells them apart. An IRQ and
# anything met in virtual-8086 mode (where the limits are not ours to set) go
# on to the handler that was there before. A fault that new limits do not
# cure comes back, as it does without the guard, whose place holds an IRQ
# handler that returns to it.
        .macro  limit_guard name, irq_bit, old
\name:
        pushw   %ax
        movb    $0x0B, %al              # OCW3: read the in-service register
        outb    %al, $0x20
        inb     $0x20, %al
        movb    %al, %ah
        movb    $0x0A, %al              # and back to the request register,
        outb    %al, $0x20              # which is what others expect to read
        testb   $\irq_bit, %ah
        jnz     1f
        smsw    %ax
        testb   $1, %al
        jnz     1f
        popw    %ax
        pushl   %eax
        pushw   %dx
        movw    $0x08, %dx
        call    set_limits
        popw    %dx
        popl    %eax
        iret
1:      popw    %ax
        ljmp    *%cs:\old
        .endm

        limit_guard gp_fault, 0x20, old_gp_vector
        limit_guard ss_fault, 0x10, old_ss_vector

# Puts the guard on vectors 0Ch and 0Dh, keeping the vectors found there;
# again after a child, which may have left other handlers there. Once: on top
# of itself it would keep itself as the handler to chain to.
        .globl flat_guard_on
flat_guard_on:
        vector_pair_on guard_on, 0x30, old_ss_vector, ss_fault, 0x34, old_gp_vector, gp_fault

# Gives vectors 0Ch and 0Dh back what was there before the guard, if it is on.
        .globl flat_guard_off
flat_guard_off:
        vector_pair_off guard_on, 0x30, old_ss_vector, 0x34, old_gp_vector

        .data
        .balign 8
gdt:    .quad   0
        .word   0xFFFF, 0x0000          # 0x08: data, base 0, limit 4 GB,
        .byte   0x00, 0x92, 0x8F, 0x00  # 16-bit: the stack stays SP's
        .word   0xFFFF, 0x0000          # 0x10: data, base 0, limit 64 KB
        .byte   0x00, 0x92, 0x00, 0x00
gdt_pointer:
        .word   23
        .long   0
old_gp_vector: .long 0
old_ss_vector: .long 0
real_ss:       .word 0
guard_on:      .byte 0
        .section .note.GNU-stack,"",@progbits
