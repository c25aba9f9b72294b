#!/usr/bin/perl
# Writes a workbook of Spreadsheet::WriteExcel's stand-in formulas on dates,
# in the date system given (1900 or 1904): WriteExcel computes no formula,
# stores 0 as each result and asks for the calculation in each FORMULA
# record's option flags. The sheet "Dates" is make_dates_xlsxwriter.py's.
# Run: perl make_dates_writeexcel.pl OUT.xls 1904
use strict;
use warnings;
use Spreadsheet::WriteExcel;

my $wb = Spreadsheet::WriteExcel->new($ARGV[0]) or die;
$wb->set_1904() if $ARGV[1] eq '1904';
my $s = $wb->add_worksheet('Dates');
my $day = $wb->add_format(num_format => 'yyyy-mm-dd');
my $stamp = $wb->add_format(num_format => 'yyyy-mm-dd hh:mm');
my $clock = $wb->add_format(num_format => 'hh:mm');
my $hours = $wb->add_format(num_format => '[h]:mm');
my $split = $wb->add_format(num_format => '[>=45000]yyyy-mm-dd;0.00');
$s->write_date_time('A1', '2024-03-05T', $day);
$s->write('A2', 45000);
$s->write('A3', 30);
$s->write_date_time('A4', '2024-03-05T18:00', $stamp);
$s->write_date_time('A5', 'T06:00', $clock);
my @rows = (
  ['=A1+1', $day], ['=A2', $day], ['=A2*2-45000', $day], ['=A3', $day], ['=A1*1'],
  ['=A1-DATE(2024,1,1)'], ['=A1-DATE(2024,1,1)', $day], ['=DATE(2024,3,5)', $day],
  ['=TODAY()-TODAY()+1', $day], ['=TODAY()-A1>0'], ['=YEAR(A1)'], ['=WEEKDAY(A1)'],
  ['=DAY(A1+30)'], ['=A2+0.5', $stamp], ['=TIME(12,0,0)', $clock], ['=A3', $split], ['=A2', $split],
  ['=MAX(A1:A2)', $day], ['=COUNTIF(A1:A2,">"&DATE(2024,1,1))'], ['=TEXT(A2,"yyyy-mm-dd")'],
  ['=A4-A1'], ['=A5*24'], ['=A1+A5', $stamp], ['=DATE(2024,3,5)-A1'],
  ['="d"&DATE(2024,3,5)'], ['=A1', $stamp], ['=A4', $hours], ['=A3', $hours], ['=A1'],
  ['=TIME(12,0,0)', $stamp], ['=DATE(2024,3,5)'],
);
for my $i (0 .. $#rows) {
  my ($formula, $format) = @{$rows[$i]};
  $s->write_string($i, 1, $formula);
  $s->write_formula($i, 2, $formula, $format);
}
$wb->close();
