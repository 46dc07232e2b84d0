# The program's own Ctrl-Break (int 23h) and critical-error (int 24h)
# handlers. DOS's own would end the program inside a DOS call: a copy's file
# half-written, the screen left as it was. These only note what happened and
# let the call finish; the shell reads the notes (keyboard.cpp, copy.cpp).
#
# They are on while the shell runs and off while a child runs (start.S), so
# that the child gets DOS's own behaviour and keeps nothing of ours; DOS gives
# both vectors back from the PSP when the program ends, and the way out gives
# them back too.
#include "vector_pair.inc"
        .code16
        .text

# Ctrl-Break, or Ctrl-C that DOS read (BREAK ON): noted, and the interrupted
# call goes on (an IRET asks DOS to carry on with it).
break_handler:
        movb    $1, %cs:dos_break_seen
        iret

# A disk or device error DOS cannot get past. AH bit 3 says whether "fail"
# may be answered: the call then returns its error. Where it may not, the
# answer is "ignore" (DOS 3.1 and later turn a refused ignore into fail, or
# abort only where nothing else is allowed); the note makes the copy fail all
# the same, so that a write ignored is never taken for one that was made.
critical_handler:
        movb    $1, %cs:dos_critical_seen
        testb   $0x08, %ah
        movb    $3, %al                 # fail
        jnz     1f
        movb    $0, %al                 # ignore
1:      iret

# Puts both handlers on, keeping the vectors found there; once, as the
# guard of flat.S.
        .globl dos_handlers_on
dos_handlers_on:
        vector_pair_on handlers_on, 0x8C, old_break, break_handler, 0x90, old_critical, critical_handler

# Gives both vectors back what was there before, if the handlers are on.
        .globl dos_handlers_off
dos_handlers_off:
        vector_pair_off handlers_on, 0x8C, old_break, 0x90, old_critical

        .data
        .globl dos_break_seen, dos_critical_seen
dos_break_seen:    .byte 0
dos_critical_seen: .byte 0
handlers_on:       .byte 0
        .balign 4
old_break:         .long 0
old_critical:      .long 0
        .section .note.GNU-stack,"",@progbits
