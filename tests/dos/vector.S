# VECTOR.COM, for the DOS tests: writes vector 0Dh as it stands, 4 bytes
# (offset, segment), to standard output.
        .code16
        .section .start, "ax"
        .globl _start
_start:
        pushw   %ds
        xorw    %ax, %ax
        movw    %ax, %ds
        movw    $0x34, %dx
        movw    $4, %cx
        movw    $1, %bx
        movb    $0x40, %ah
        int     $0x21
        popw    %ds
        movw    $0x4C00, %ax
        int     $0x21
        .section .note.GNU-stack,"",@progbits
