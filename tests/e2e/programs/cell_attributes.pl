#!/usr/bin/perl
# Reads a tmux pane captured with its attributes (capture-pane -p -e, best
# with -N so that trailing blanks keep their colours) and prints, row by
# row, the runs of cells whose look is not the plain one, as
# "row N: FROM-TO fg/bg flags", in terms that two ways of drawing the same
# look share: colours as the 16 of the PC's palette (0-15 in the terminal's
# order, bright 8-15; the default foreground 7 and background 0; 256-colour
# and direct colours as the nearest of the 16), bold as a bright foreground,
# reverse and concealment applied, and the marks u (underline), b (blink),
# i (italic), s (strike-through), d (dim) kept.
#
# --width N: the screen's width (80), the cells a row has.
# --reverse-screen: the look the same cells have with the whole screen
# reversed (DECSCNM), foreground and background of every cell swapped.
use strict;
use warnings;
use utf8;
binmode STDIN, ':encoding(UTF-8)';
binmode STDOUT, ':encoding(UTF-8)';

my ($reverse_screen, $width) = (0, 80);
while (@ARGV) {
    my $a = shift @ARGV;
    if ($a eq '--reverse-screen') { $reverse_screen = 1 }
    elsif ($a eq '--width') { $width = shift @ARGV }
    else { die "usage: $0 [--reverse-screen] [--width N] <capture\n" }
}

# The 16 colours in the terminal's order (as the PC shows them), for the
# nearest of them to a 256-colour or direct one.
my @base16 = ([0, 0, 0], [170, 0, 0], [0, 170, 0], [170, 85, 0], [0, 0, 170], [170, 0, 170], [0, 170, 170],
              [170, 170, 170], [85, 85, 85], [255, 85, 85], [85, 255, 85], [255, 255, 85], [85, 85, 255],
              [255, 85, 255], [85, 255, 255], [255, 255, 255]);

# tmux writes only what changes from the cell before, also from one row to
# the next: the pen lives across rows.
my %plain = (fg => -1, bg => -1, bold => 0, rev => 0, hide => 0, u => 0, b => 0, i => 0, s => 0, d => 0);
my %pen = %plain;
my $row = 0;
while (my $line = <STDIN>) {
    chomp $line;
    ++$row;
    my @cells;
    for my $part (split /(\e\[[0-9;:]*m)/, $line) {
        if ($part =~ /^\e\[([0-9;:]*)m$/) {
            sgr(\%pen, $1);
            next;
        }
        # Shift-out and shift-in choose the line-drawing set; they are no cells.
        $part =~ s/[\x00-\x1f]//g;
        push @cells, look(\%pen) for split //, $part;
    }
    # Cells past the last one written are blanks of the default look; tmux
    # leaves them out even with -N.
    push @cells, look(\%plain) while @cells < $width;
    my @runs;
    for my $c (0 .. $#cells) {
        next if $cells[$c] eq '7/0';
        if (@runs && $runs[-1][1] == $c - 1 && $runs[-1][2] eq $cells[$c]) {
            $runs[-1][1] = $c;
        } else {
            push @runs, [$c, $c, $cells[$c]];
        }
    }
    print "row $row: ", join('  ', map { ($_->[0] + 1) . '-' . ($_->[1] + 1) . ' ' . $_->[2] } @runs), "\n" if @runs;
}

sub sgr {
    my ($p, $body) = @_;
    my @n = split /;/, $body eq '' ? '0' : $body;
    while (@n) {
        my $v = shift @n;
        # A sub-parameter (4:3, a curly underline) keeps the main one's sense.
        my $sub;
        ($v, $sub) = split /:/, $v, 2 if $v =~ /:/;
        $v = 0 if $v eq '';
        if ($v == 0) { %$p = %plain }
        elsif ($v == 1) { $p->{bold} = 1 }
        elsif ($v == 2) { $p->{d} = 1 }
        elsif ($v == 22) { $p->{bold} = 0; $p->{d} = 0 }
        elsif ($v == 3) { $p->{i} = 1 } elsif ($v == 23) { $p->{i} = 0 }
        elsif ($v == 4) { $p->{u} = defined $sub && $sub eq '0' ? 0 : 1 } elsif ($v == 24) { $p->{u} = 0 }
        elsif ($v == 5) { $p->{b} = 1 } elsif ($v == 25) { $p->{b} = 0 }
        elsif ($v == 7) { $p->{rev} = 1 } elsif ($v == 27) { $p->{rev} = 0 }
        elsif ($v == 8) { $p->{hide} = 1 } elsif ($v == 28) { $p->{hide} = 0 }
        elsif ($v == 9) { $p->{s} = 1 } elsif ($v == 29) { $p->{s} = 0 }
        elsif ($v >= 30 && $v <= 37) { $p->{fg} = $v - 30 }
        elsif ($v == 39) { $p->{fg} = -1 }
        elsif ($v >= 40 && $v <= 47) { $p->{bg} = $v - 40 }
        elsif ($v == 49) { $p->{bg} = -1 }
        elsif ($v >= 90 && $v <= 97) { $p->{fg} = $v - 90 + 8 }
        elsif ($v >= 100 && $v <= 107) { $p->{bg} = $v - 100 + 8 }
        elsif ($v == 38 || $v == 48) {
            my @c = defined $sub ? split(/:/, $sub) : ();
            my $kind = @c ? shift @c : (shift @n // 0);
            my $colour = -1;
            if ($kind == 5) {
                $colour = nearest16(rgb256(@c ? $c[0] : (shift @n // 0)));
            } elsif ($kind == 2) {
                # 38;2;r;g;b, or 38:2:id:r:g:b with a colour-space id
                my @rgb = @c ? @c[-3 .. -1] : splice(@n, 0, 3);
                $colour = nearest16(map { $_ // 0 } @rgb);
            }
            $p->{$v == 38 ? 'fg' : 'bg'} = $colour;
        }
    }
}

# The 256 colours as RGB: the 16, a 6x6x6 cube, 24 greys.
sub rgb256 {
    my ($i) = @_;
    return @{$base16[$i]} if $i < 16;
    if ($i < 232) {
        $i -= 16;
        my @l = map { $_ ? 55 + 40 * $_ : 0 } (int($i / 36), int($i / 6) % 6, $i % 6);
        return @l;
    }
    my $g = 8 + 10 * ($i - 232);
    return ($g, $g, $g);
}
# The nearest by the difference in CIE L*a*b*, as the eye sees colours.
sub nearest16 {
    my @want = lab(@_);
    my ($best, $best_d) = (0, -1);
    for my $k (0 .. 15) {
        my @have = lab(@{$base16[$k]});
        my $d = 0;
        $d += ($want[$_] - $have[$_])**2 for 0 .. 2;
        ($best, $best_d) = ($k, $d) if $best_d < 0 || $d < $best_d;
    }
    return $best;
}

sub lab {
    my ($r, $g, $b) = map { my $s = $_ / 255; $s <= 0.04045 ? $s / 12.92 : (($s + 0.055) / 1.055)**2.4 } @_;
    my $x = (0.4124 * $r + 0.3576 * $g + 0.1805 * $b) / 0.95047;
    my $y = 0.2126 * $r + 0.7152 * $g + 0.0722 * $b;
    my $z = (0.0193 * $r + 0.1192 * $g + 0.9505 * $b) / 1.08883;
    my @f = map { $_ > 216 / 24389 ? $_**(1 / 3) : (24389 / 27 * $_ + 16) / 116 } ($x, $y, $z);
    return (116 * $f[1] - 16, 500 * ($f[0] - $f[1]), 200 * ($f[1] - $f[2]));
}

# The default colours stay visible on any other (default text on light grey
# or white is black, black text on the default background has light grey
# under it); bold brightens the foreground, but not the default one where
# reverse draws it as the background, as xterm draws it.
sub look {
    my ($p) = @_;
    my ($default_fg, $default_bg) = ($p->{fg} < 0, $p->{bg} < 0);
    my $fg = $default_fg ? 7 : $p->{fg};
    my $bg = $default_bg ? 0 : $p->{bg};
    $fg = 0 if $default_fg && !$default_bg && ($bg & 7) == 7;
    $bg = 7 if $default_bg && !$default_fg && $fg == 0;
    my $rev = ($p->{rev} xor $reverse_screen);
    $fg |= 8 if $p->{bold} && !($default_fg && $rev);
    ($fg, $bg) = ($bg, $fg) if $rev;
    $fg = $bg if $p->{hide};
    my $flags = join '', grep { $p->{$_} } qw(u b i s d);
    return "$fg/$bg" . ($flags && !$p->{hide} ? " $flags" : '');
}
