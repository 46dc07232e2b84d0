#!/usr/bin/perl
# Reads one screen as xterm's print-screen (media copy, CSI i) wrote it with
# printAttributes 2, and prints it in one of two forms:
#   --text     the characters of each row, as a terminal shows them;
#   --capture  the rows with the SGR of each change of look, as tmux's
#              capture-pane -e -N writes them, for cell_attributes.pl.
# The print's own form (xterm 379): each row starts with its line size
# (ESC # 5 single, ESC # 3/4 double height, ESC # 6 double width) and ends
# with CR LF; trailing cells never written are left out. Every cell that has
# attributes comes right after an SGR of its own (ESC [ 0 ; ... m), a plain
# cell after none: the SGR before a cell is its whole look, and is not
# carried on to the cells after it. A character of a national set that has
# no Unicode cell of its own (the British set's pound sign) comes as xterm's
# internal position for it, 1 to 31: the DEC graphics glyph of that
# position (the set's characters 0x5F on, from 0).
use strict;
use warnings;
use utf8;
binmode STDIN, ':encoding(UTF-8)';
binmode STDOUT, ':encoding(UTF-8)';

my @dec_graphics = split //, ' ◆▒␉␌␍␊°±␤␋┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│≤≥π≠£·';

my $mode = shift @ARGV // '';
die "usage: $0 --text|--capture <print\n" unless $mode eq '--text' || $mode eq '--capture';

while (my $line = <STDIN>) {
    $line =~ s/\r?\n\z//;
    $line =~ s/\r//g;
    $line =~ s/\e#[3-6]//;
    my (@chars, @looks);
    my $look;
    for my $part (split /(\e\[[0-9;]*m)/, $line) {
        if ($part =~ /^\e\[([0-9;]*)m$/) {
            $look = $1;
            next;
        }
        for my $ch (split //, $part) {
            $ch = $dec_graphics[ord $ch] if ord $ch < 32;
            push @chars, $ch;
            push @looks, $look // '0';
            undef $look;
        }
    }
    if ($mode eq '--text') {
        my $text = join '', @chars;
        $text =~ s/ +\z//;
        print "$text\n";
        next;
    }
    my ($out, $pen) = ('', '');
    for my $c (0 .. $#chars) {
        $out .= "\e[$looks[$c]m" if $looks[$c] ne $pen;
        $pen = $looks[$c];
        $out .= $chars[$c];
    }
    # cell_attributes.pl carries the pen from one row to the next, and takes
    # the cells past the last as plain ones.
    print $out, "\e[0m\n";
}
