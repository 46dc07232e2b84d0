# FEED.COM, for the DOS tests: a resident keyboard under the BIOS's int 16h,
# so that the program itself (BLUEPANE.COM, its BIOS key source) runs in a
# DOS emulator without a display. Tail: KEYS SCREENS. Each wait (AH=00h or
# 10h) writes the screen (4000 bytes) to SCREENS and hands out the next key
# of KEYS; past their end, F10. Marks in KEYS act when the key before them
# is handed out:
#   FF01h code  the key is typed while the program is busy: AH=01h/11h see
#               it, the next wait takes it
#   FF02h       Ctrl-Break, as the BIOS keyboard handler gives it: the
#               buffer holds key 0000h, and int 1Bh is raised
#   FF03h n     the same Ctrl-Break at the n-th look (AH=01h/11h) from now
        .code16
        .section .start, "ax"
        .globl _start
_start: jmp     setup

hook:   cmpb    $0x00, %ah
        je      wait
        cmpb    $0x10, %ah
        je      wait
        cmpb    $0x01, %ah
        je      peek
        cmpb    $0x11, %ah
        je      peek
        ljmp    *%cs:old16

peek:   cmpw    $0, %cs:peeks_to_break
        je      2f
        decw    %cs:peeks_to_break
        jnz     2f
        movw    $0, %cs:waiting         # Ctrl-Break comes now
        movw    $1, %cs:waiting_count
        int     $0x1B
2:      cmpw    $0, %cs:waiting_count
        je      1f
        movw    %cs:waiting, %ax
        pushw   %bp
        movw    %sp, %bp
        andw    $0xFFBF, 6(%bp)         # ZF clear: a key waits
        popw    %bp
        iret
1:      pushw   %bp
        movw    %sp, %bp
        orw     $0x0040, 6(%bp)         # ZF set: none
        popw    %bp
        iret

wait:   cmpw    $0, %cs:waiting_count
        je      1f
        movw    %cs:waiting, %ax
        movw    $0, %cs:waiting_count
        iret
1:      call    dump
        call    next_key                # %ax
        iret

# The next key of the file; the marks after it are acted on.
next_key:
        pushw   %si
        movw    %cs:at, %si
        cmpw    %cs:length, %si
        jb      1f
        movw    $0x4400, %ax            # F10
        popw    %si
        ret
1:      movw    %cs:keys(%si), %ax
        addw    $2, %si
        pushw   %ax
2:      cmpw    %cs:length, %si
        jae     4f
        movw    %cs:keys(%si), %ax
        cmpw    $0xFF01, %ax
        jne     3f
        movw    %cs:keys+2(%si), %ax
        movw    %ax, %cs:waiting
        movw    $1, %cs:waiting_count
        addw    $4, %si
        jmp     2b
3:      cmpw    $0xFF03, %ax
        jne     6f
        movw    %cs:keys+2(%si), %ax
        movw    %ax, %cs:peeks_to_break
        addw    $4, %si
        jmp     2b
6:      cmpw    $0xFF02, %ax
        jne     4f
        movw    $0, %cs:waiting         # the BIOS's key of Ctrl-Break
        movw    $1, %cs:waiting_count
        movb    $1, %cs:break_due
        addw    $2, %si
        jmp     2b
4:      movw    %si, %cs:at
        popw    %ax
        popw    %si
        cmpb    $0, %cs:break_due
        je      5f
        movb    $0, %cs:break_due
        int     $0x1B                   # as the keyboard handler does
5:      ret

# The screen to SCREENS, under our PSP (the handle is ours).
dump:   pushal
        pushw   %ds
        movb    $0x51, %ah
        int     $0x21
        movw    %bx, %cs:their_psp
        movw    %cs, %bx
        movb    $0x50, %ah
        int     $0x21
        movw    $0xB800, %ax
        movw    %ax, %ds
        xorw    %dx, %dx
        movw    $4000, %cx
        movw    %cs:screens, %bx
        movb    $0x40, %ah
        int     $0x21
        movw    %cs:their_psp, %bx
        movb    $0x50, %ah
        int     $0x21
        popw    %ds
        popal
        ret

old16:      .long 0
screens:    .word 0
their_psp:  .word 0
at:         .word 0
length:     .word 0
waiting:    .word 0
waiting_count: .word 0
break_due:  .byte 0
        .balign 2
peeks_to_break: .word 0
        .balign 2
keys:       .fill 2048, 1, 0
resident_end:

# Tail words to names (in place, NUL-ended).
setup:  movw    $0x81, %si
        call    word
        movw    %di, key_name
        call    word
        movw    %di, screen_name
        movw    key_name, %dx
        movw    $0x3D00, %ax
        int     $0x21
        jc      bad
        movw    %ax, %bx
        movw    $keys, %dx
        movw    $2048, %cx
        movb    $0x3F, %ah
        int     $0x21
        jc      bad
        movw    %ax, length
        movb    $0x3E, %ah
        int     $0x21
        movw    screen_name, %dx
        xorw    %cx, %cx
        movb    $0x3C, %ah
        int     $0x21
        jc      bad
        movw    %ax, screens
        movw    $0x3516, %ax
        int     $0x21
        movw    %bx, old16
        movw    %es, old16+2
        movw    $hook, %dx
        movw    $0x2516, %ax
        int     $0x21
        movw    $resident_end + 15, %dx
        shrw    $4, %dx
        movw    $0x3100, %ax
        int     $0x21
bad:    movw    $0x4C01, %ax
        int     $0x21

# %si in the tail: skips blanks, %di the word's start, its end made NUL.
word:   cmpb    $' ', (%si)
        jne     1f
        incw    %si
        jmp     word
1:      movw    %si, %di
2:      cmpb    $' ', (%si)
        je      3f
        cmpb    $0x0D, (%si)
        je      3f
        incw    %si
        jmp     2b
3:      movb    $0, (%si)
        incw    %si
        ret

key_name:    .word 0
screen_name: .word 0
        .section .note.GNU-stack,"",@progbits
