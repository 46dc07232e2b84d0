#!/usr/bin/perl
# A small full-screen program for the tests: switches on the terminal modes
# its arguments name (appkeys: application cursor keys and keypad, as
# terminfo's smkx; mouse: reports of clicks in the SGR form; x10mouse: in the
# original form; paste: bracketed paste), then prints in hex every read it gets from the terminal, one line a
# read, until it reads a lone 'q'. The modes go off again at the end.
use strict;
use warnings;

my %on = (appkeys => "\e[?1h\e=", mouse => "\e[?1000h\e[?1006h", x10mouse => "\e[?1000h",
          paste => "\e[?2004h");
my %off = (appkeys => "\e[?1l\e>", mouse => "\e[?1006l\e[?1000l", x10mouse => "\e[?1000l",
           paste => "\e[?2004l");
$| = 1;
system("stty raw -echo");
print $on{$_} for @ARGV;
print "ready\r\n";
while (1) {
    my $got = sysread(STDIN, my $buf, 256);
    last unless $got;
    last if $buf eq "q";
    print "read:", join("", map { sprintf " %02x", ord } split //, $buf), "\r\n";
}
print $off{$_} for @ARGV;
system("stty sane");
print "done\r\n";
