# The test machine's int 21h hook: records each DOS call the shell makes
# (not those of the key source, not a child's), and stands in for what an
# emulator cannot give: DOS meeting Ctrl-Break as a call begins, and a
# write that meets a disk error, handed to the program's critical-error
# handler as DOS hands it.
#
# A record (12 bytes, little-endian words): AX as called, AX as returned, BX,
# CX and DX as returned, and the flags as returned. A critical error's answer
# is a record of its own: AX as called 24xxh, xx the answer (0 ignore, 1
# retry, 2 abort, 3 fail).
        .code16
        .text

hook:
        cmpb    $0, %cs:dos_calls_quiet
        jne     chain
        pushw   %bp
        movw    %sp, %bp                # 2(%bp) IP, 4(%bp) CS, 6(%bp) flags
        pushw   %ax
        movw    %cs, %ax
        cmpw    %ax, 4(%bp)
        popw    %ax
        jne     unframe
        # Calls that do not come back as they went: exec, the ends.
        cmpb    $0x4B, %ah
        je      unframe
        cmpb    $0x4C, %ah
        je      unframe
        cmpb    $0x31, %ah
        je      unframe
        cmpb    $0x00, %ah
        je      unframe
        movw    %ax, %cs:rec_ax_in
        cmpb    $0, %cs:dos_calls_break
        je      1f
        movb    $0, %cs:dos_calls_break
        int     $0x23                   # as DOS does under BREAK ON
1:      cmpb    $0x40, %ah
        jne     2f
        cmpb    $0, %cs:dos_calls_critical
        jne     critical
2:      pushfw
        lcall   *%cs:old21
        jmp     record

# The write meets a disk that is not ready, until the answer is not retry
# (three retries at most: a disk that stays out). dos_calls_critical is the
# AH the handler gets: a write to the data area (07h) and the answers allowed
# (08h fail, 10h retry, 20h ignore).
critical:
        movb    $4, %cs:tries
3:      pushw   %ax
        pushw   %di
        movb    %cs:dos_calls_critical, %ah  # what the answer may be
        movb    $5, %al                 # drive F:
        movw    $0x0002, %di            # drive not ready
        int     $0x24
        movb    %al, %cs:answer
        popw    %di
        popw    %ax
        pushw   %ax
        movb    %cs:answer, %al
        movb    $0x24, %ah
        movw    %ax, %cs:rec_ax_in
        movw    %ax, %cs:rec_ax_out
        popw    %ax
        pushw   %ax
        movw    $0, %cs:rec_flags
        call    write_record
        popw    %ax
        movw    %ax, %cs:rec_ax_in
        cmpb    $1, %cs:answer
        jne     4f
        decb    %cs:tries
        jnz     3b
4:      movb    $0, %cs:dos_calls_critical
        cmpb    $1, %cs:answer          # retried to the end: failed
        je      5f
        cmpb    $0, %cs:answer
        jne     6f
        movw    %cx, %ax                # ignore: all written, as far as the caller can tell
        clc
        pushfw
        jmp     record_flags
6:      cmpb    $2, %cs:answer
        jne     5f
        # Abort: DOS ends the program; the hook goes first.
        call    unhook
        movw    $0x4C02, %ax
        int     $0x21
5:      movw    $0x53, %ax              # fail on int 24h
        stc
        pushfw
        jmp     record_flags

record:
        pushfw
record_flags:
        popw    %cs:rec_flags
        movw    %ax, %cs:rec_ax_out
        call    write_record
        # The call's carry into the caller's flags.
        pushw   %ax
        movw    %cs:rec_flags, %ax
        andw    $1, %ax
        andw    $0xFFFE, 6(%bp)
        orw     %ax, 6(%bp)
        popw    %ax
        popw    %bp
        iret

unframe:
        popw    %bp
chain:  ljmp    *%cs:old21

# Writes the record with the registers as they are now (AX from rec_ax_out);
# keeps every register.
write_record:
        movw    %bx, %cs:rec_bx
        movw    %cx, %cs:rec_cx
        movw    %dx, %cs:rec_dx
        pushal
        pushw   %ds
        movw    %cs, %ax
        movw    %ax, %ds
        movw    $0x4000, %ax
        movw    log_handle, %bx
        movw    $12, %cx
        movw    $rec_ax_in, %dx
        pushfw
        lcall   *%cs:old21
        popw    %ds
        popal
        ret

unhook:
        pushw   %es
        pushw   %ax
        pushfw
        cli
        xorw    %ax, %ax
        movw    %ax, %es
        movw    %cs:old21, %ax
        movw    %ax, %es:0x84
        movw    %cs:old21 + 2, %ax
        movw    %ax, %es:0x86
        popfw
        popw    %ax
        popw    %es
        ret

# dos_calls_on(handle): records into the open file from now on.
        .globl dos_calls_on
dos_calls_on:
        movw    4(%esp), %ax
        movw    %ax, %cs:log_handle
        pushw   %es
        pushfw
        cli
        xorw    %ax, %ax
        movw    %ax, %es
        movl    %es:0x84, %eax
        movl    %eax, %cs:old21
        movw    $hook, %es:0x84
        movw    %cs, %es:0x86
        popfw
        popw    %es
        retl

        .globl dos_calls_off
dos_calls_off:
        call    unhook
        retl

        .data
        .globl dos_calls_quiet, dos_calls_break, dos_calls_critical
dos_calls_quiet:    .byte 0
dos_calls_break:    .byte 0
dos_calls_critical: .byte 0
answer:             .byte 0
tries:              .byte 0
        .balign 2
log_handle:         .word 0
rec_ax_in:          .word 0
rec_ax_out:         .word 0
rec_bx:             .word 0
rec_cx:             .word 0
rec_dx:             .word 0
rec_flags:          .word 0
        .balign 4
old21:              .long 0
        .section .note.GNU-stack,"",@progbits
