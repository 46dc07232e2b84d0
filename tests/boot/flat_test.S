# The flat-memory test: a boot image that runs the DOS program's own limit
# switch and guard (src/dos/flat.S, the same object) on a virtual machine
# whose processor enforces segment limits in real mode, as a real one does.
# It sets the 4 GB limits, has the BIOS make a block move (int 15h AH=87h,
# which leaves the data segments at 64 KB), then writes and reads 128 KB past
# the data segment. The guard must have caught the faults; an IRQ 5 must still
# reach the handler that was on vector 0Dh before it. Then, the limits at
# 64 KB again, the same 128 KB through the stack segment: the guard on vector
# 0Ch must catch its faults, and an IRQ 4 still reach the handler there before.
#
# Reports on the first serial port, "PASS ..." or "FAIL: why", and ends the
# machine through the debug-exit port at F4h: 10h passed, 01h failed.
        .code16
        .section .boot, "ax"
        .globl _start
_start:
        cli
        ljmp    $0x07C0, $1f            # one segment, offsets from 0
1:      movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movl    $0x7000, %esp
        sti
        cld
        movw    $__load_sectors, %ax    # the rest of the image, after us
        movb    $0x02, %ah
        movw    $0x0002, %cx
        movb    $0, %dh
        movw    $0x0200, %bx
        int     $0x13
        jnc     main
        movb    $0x01, %al
        outb    %al, $0xF4
        hlt

        .text
main:
        # What the BIOS would have on vector 0Dh: here a handler that counts
        # IRQ 5s and reports any fault that reaches it.
        xorw    %ax, %ax
        movw    %ax, %fs
        cli
        movw    $previous, %fs:0x34
        movw    %cs, %fs:0x36
        movw    $previous_ss, %fs:0x30
        movw    %cs, %fs:0x32
        sti
        calll   flat_mode_on
        movw    $msg_no_flat, %si
        cmpl    $1, %eax
        jne     fail
        calll   flat_guard_on
        # In front of the guard, a counter of the faults that reach it.
        cli
        movl    %fs:0x34, %eax
        movl    %eax, guard
        movw    $counter, %fs:0x34
        movw    %cs, %fs:0x36
        movl    %fs:0x30, %eax
        movl    %eax, guard_ss
        movw    $counter_ss, %fs:0x30
        movw    %cs, %fs:0x32
        sti

        movl    $0x5A5AA5A5, %edx
        call    fill_and_check
        movw    $msg_before, %si
        cmpw    $0, faults
        jne     fail

        movw    $move_table, %si
        movw    $256, %cx
        movb    $0x87, %ah
        int     $0x15
        movw    $msg_move, %si
        jc      fail
        movl    $0xA5A55A5A, %edx
        call    fill_and_check
        movw    $msg_not_dropped, %si
        cmpw    $0, faults
        je      fail

        call    irq5_passes

        # Through SS, with the limits as a child or a BIOS may leave them.
        calll   flat_mode_off
        movl    $0x3C3CC3C3, %edx
        call    ss_fill_and_check
        movw    $msg_ss_not_dropped, %si
        cmpw    $0, faults_ss
        je      fail
        call    irq4_passes

        # The guard gives the vectors back.
        cli
        movl    guard, %eax
        movl    %eax, %fs:0x34
        movl    guard_ss, %eax
        movl    %eax, %fs:0x30
        sti
        calll   flat_guard_off
        movw    %cs, %ax
        shll    $16, %eax
        movw    $previous, %ax
        movw    $msg_not_given_back, %si
        cmpl    %eax, %fs:0x34
        jne     fail
        movw    $previous_ss, %ax
        cmpl    %eax, %fs:0x30
        jne     fail

        movw    $msg_pass, %si
        call    print
        movw    faults, %ax
        call    print_number
        movw    $msg_pass_ss, %si
        call    print
        movw    faults_ss, %ax
        call    print_number
        movw    $msg_pass_end, %si
        call    print
        movb    $0x10, %al
        outb    %al, $0xF4
        hlt

# Writes 128 KB past the data segment, a pattern from %edx, and reads it back.
fill_and_check:
        movl    $0x10000, %esi
1:      movl    %esi, %eax
        xorl    %edx, %eax
        movl    %eax, (%esi)
        addl    $4, %esi
        cmpl    $0x30000, %esi
        jb      1b
        movl    $0x10000, %esi
2:      movl    %esi, %eax
        xorl    %edx, %eax
        cmpl    %eax, (%esi)
        jne     3f
        addl    $4, %esi
        cmpl    $0x30000, %esi
        jb      2b
        ret
3:      movw    $msg_memory, %si
        jmp     fail

# The same through the stack segment (an address formed from %ebp or %esp
# reaches memory through SS).
ss_fill_and_check:
        movl    $0x10000, %esi
1:      movl    %esi, %eax
        xorl    %edx, %eax
        movl    %eax, %ss:(%esi)
        addl    $4, %esi
        cmpl    $0x30000, %esi
        jb      1b
        movl    $0x10000, %esi
2:      movl    %esi, %eax
        xorl    %edx, %eax
        cmpl    %eax, %ss:(%esi)
        jne     3f
        addl    $4, %esi
        cmpl    $0x30000, %esi
        jb      2b
        ret
3:      movw    $msg_memory, %si
        jmp     fail

# The first serial port (IRQ 4) is made to interrupt, for its empty
# transmitter; the guard must pass it on, and count no fault.
irq4_passes:
        movw    faults_ss, %bx
        inb     $0x21, %al              # unmask IRQ 4
        andb    $0xEF, %al
        outb    %al, $0x21
        movw    $0x3FC, %dx             # OUT2: the port's interrupt to the controller
        inb     %dx, %al
        orb     $0x08, %al
        outb    %al, %dx
        movw    $0x3F9, %dx             # interrupt when the transmitter is empty
        movb    $0x02, %al
        outb    %al, %dx
        movw    %fs:0x46C, %cx          # half a second of BIOS ticks
        addw    $10, %cx
1:      cmpw    $0, irq4s
        jne     2f
        cmpw    %cx, %fs:0x46C
        jne     1b
2:      inb     $0x21, %al
        orb     $0x10, %al
        outb    %al, $0x21
        movw    $msg_irq4, %si          # (the port may interrupt twice: more is no harm)
        cmpw    $0, irq4s
        je      fail
        cmpw    %bx, faults_ss
        jne     fail
        ret

# A sound card on IRQ 5 (port 220h) is made to interrupt once; the guard must
# pass it on, not take it for a fault.
irq5_passes:
        movw    faults, %bx
        movw    $0x226, %dx             # reset the card
        movb    $1, %al
        outb    %al, %dx
        inb     $0x80, %al
        inb     $0x80, %al
        movb    $0, %al
        outb    %al, %dx
        movw    $msg_no_card, %si
        movl    $0x100000, %ecx
        movw    $0x22E, %dx
1:      inb     %dx, %al
        testb   $0x80, %al
        jnz     2f
        decl    %ecx
        jz      fail
        jmp     1b
2:      movw    $0x22A, %dx
        inb     %dx, %al
        cmpb    $0xAA, %al
        jne     fail
        inb     $0x21, %al              # unmask IRQ 5
        andb    $0xDF, %al
        outb    %al, $0x21
        movw    $0x22C, %dx
3:      inb     %dx, %al
        testb   $0x80, %al
        jnz     3b
        movb    $0xF2, %al              # "raise an interrupt"
        outb    %al, %dx
        movw    %fs:0x46C, %cx          # half a second of BIOS ticks
        addw    $10, %cx
4:      cmpw    $0, irqs
        jne     5f
        cmpw    %cx, %fs:0x46C
        jne     4b
5:      inb     $0x21, %al
        orb     $0x20, %al
        outb    %al, $0x21
        movw    $msg_irq, %si
        cmpw    $1, irqs
        jne     fail
        cmpw    %bx, faults
        jne     fail
        ret

# %ah: the master interrupt controller's in-service register.
in_service:
        movb    $0x0B, %al
        outb    %al, $0x20
        inb     $0x20, %al
        movb    %al, %ah
        movb    $0x0A, %al
        outb    %al, $0x20
        ret

counter:
        pushw   %ax
        call    in_service
        testb   $0x20, %ah
        jnz     1f
        incw    %cs:faults
1:      popw    %ax
        ljmp    *%cs:guard

previous:
        pushw   %ax
        call    in_service
        testb   $0x20, %ah
        jz      1f
        pushw   %dx
        incw    %cs:irqs
        movw    $0x22E, %dx             # the card's acknowledge
        inb     %dx, %al
        movb    $0x20, %al              # end of interrupt
        outb    %al, $0x20
        popw    %dx
        popw    %ax
        iret
1:      movw    %cs, %ax
        movw    %ax, %ds
        movw    $msg_reached, %si
        jmp     fail

counter_ss:
        pushw   %ax
        call    in_service
        testb   $0x10, %ah
        jnz     1f
        incw    %cs:faults_ss
1:      popw    %ax
        ljmp    *%cs:guard_ss

previous_ss:
        pushw   %ax
        call    in_service
        testb   $0x10, %ah
        jz      1f
        pushw   %dx
        incw    %cs:irq4s
        movw    $0x3F9, %dx             # no more interrupts from the port
        movb    $0, %al
        outb    %al, %dx
        movw    $0x3FA, %dx             # its acknowledge
        inb     %dx, %al
        movb    $0x20, %al              # end of interrupt
        outb    %al, $0x20
        popw    %dx
        popw    %ax
        iret
1:      movw    %cs, %ax
        movw    %ax, %ds
        movw    $msg_ss_reached, %si
        jmp     fail

# %si: text for the serial port.
print:
        lodsb
        testb   %al, %al
        jz      2f
        movb    %al, %ah
        movw    $0x3FD, %dx
1:      inb     %dx, %al
        testb   $0x20, %al
        jz      1b
        movb    %ah, %al
        movw    $0x3F8, %dx
        outb    %al, %dx
        jmp     print
2:      ret

# %ax in decimal.
print_number:
        movw    $number_end, %di
        movw    $10, %bx
1:      xorw    %dx, %dx
        divw    %bx
        addb    $'0', %dl
        decw    %di
        movb    %dl, (%di)
        testw   %ax, %ax
        jnz     1b
        movw    %di, %si
        jmp     print

fail:
        pushw   %si
        movw    $msg_fail, %si
        call    print
        popw    %si
        call    print
        movw    $msg_newline, %si
        call    print
        movb    $0x01, %al
        outb    %al, $0xF4
        hlt

        .data
# int 15h AH=87h: 1 MB to 2 MB, 512 bytes.
move_table:
        .fill   16, 1, 0
        .word   0xFFFF, 0x0000
        .byte   0x10, 0x93, 0x00, 0x00
        .word   0xFFFF, 0x0000
        .byte   0x20, 0x93, 0x00, 0x00
        .fill   16, 1, 0
guard:  .long   0
guard_ss: .long 0
faults: .word   0
faults_ss: .word 0
irqs:   .word   0
irq4s:  .word   0
number: .fill   6, 1, 0
number_end:
        .byte   0
msg_fail:            .asciz "FAIL: "
msg_newline:         .asciz "\n"
msg_pass:            .asciz "PASS: 128 KB past the data segment written and read after a BIOS block move; limit faults caught: "
msg_pass_ss:         .asciz "; the same through SS after the limits were dropped; its faults caught: "
msg_pass_end:        .asciz "\n"
msg_no_flat:         .asciz "flat_mode_on refused"
msg_before:          .asciz "a fault before anything dropped the limits"
msg_move:            .asciz "the BIOS block move failed"
msg_not_dropped:     .asciz "the block move left the 4 GB limits: this machine shows nothing"
msg_memory:          .asciz "what was written past the data segment did not read back"
msg_reached:         .asciz "a limit fault reached the handler that was there before the guard"
msg_no_card:         .asciz "no sound card at port 220h to raise IRQ 5"
msg_irq:             .asciz "IRQ 5 did not reach the handler that was there before the guard"
msg_not_given_back:  .asciz "flat_guard_off did not give vectors 0Ch and 0Dh back"
msg_ss_not_dropped:  .asciz "no stack fault came through SS past 64 KB with the limits dropped"
msg_ss_reached:      .asciz "a stack fault reached the handler that was there before the guard"
msg_irq4:            .asciz "IRQ 4 did not reach the handler that was there before the guard"
        .section .note.GNU-stack,"",@progbits
