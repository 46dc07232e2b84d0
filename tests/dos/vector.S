# VECTOR.COM, for the DOS tests: writes vectors 0Ch, 0Dh, 23h and 24h as they
# stand, 16 bytes (offset, segment each), to standard output.
        .code16
        .section .start, "ax"
        .globl _start
_start:
        pushw   %ds
        xorw    %ax, %ax
        movw    %ax, %ds
        movw    $0x30, %dx              # 0Ch and 0Dh
        movw    $8, %cx
        movw    $1, %bx
        movb    $0x40, %ah
        int     $0x21
        movw    $0x8C, %dx              # 23h and 24h
        movw    $8, %cx
        movb    $0x40, %ah
        int     $0x21
        popw    %ds
        movw    $0x4C00, %ax
        int     $0x21
        .section .note.GNU-stack,"",@progbits
