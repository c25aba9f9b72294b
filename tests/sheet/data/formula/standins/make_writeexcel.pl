#!/usr/bin/perl
# Writes standins-writeexcel.xls with Spreadsheet::WriteExcel, which computes
# no formula: it stores 0 as each result and asks for the calculation in each
# FORMULA record's option flags (0x0003). "Statistics" is a sheet of numbers
# with their statistics, results of every kind (number, text, boolean, date),
# and a function no calculation here knows; "Summary" refers to it.
# Run: perl make_writeexcel.pl OUT.xls
use strict;
use warnings;
use Spreadsheet::WriteExcel;

my $wb = Spreadsheet::WriteExcel->new($ARGV[0]) or die;
my $s = $wb->add_worksheet('Statistics');
$s->write('A1', 'Sample');
my @values = (10, 20, 35, 5, 30);
$s->write($_ + 1, 0, $values[$_]) for 0 .. $#values;
my $day = $wb->add_format(num_format => 'd mmmm yyyy');
my @stats = (
  ['Count', '=COUNT(A2:A6)'], ['Sum', '=SUM(A2:A6)'], ['Average', '=AVERAGE(A2:A6)'],
  ['Min', '=MIN(A2:A6)'], ['Max', '=MAX(A2:A6)'], ['Stdev', '=ROUND(STDEV(A2:A6),4)'],
  ['Text', '="n="&B1'], ['Many', '=B1>3'], ['Day', '=DATE(2004,8,1)', $day],
  ['Lookup', '=VLOOKUP(20,A2:A6,1,FALSE)'],
);
for my $i (0 .. $#stats) {
  my ($name, $formula, $format) = @{$stats[$i]};
  $s->write($i, 2, $name);
  $s->write_formula($i, 1, $formula, $format);
}
my $summary = $wb->add_worksheet('Summary');
$summary->write('A1', 'Twice the sum');
$summary->write_formula('B1', '=Statistics!B2*2');
$wb->close();
