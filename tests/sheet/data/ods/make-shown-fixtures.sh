#!/bin/sh
# Regenerates the .ods fixtures of number styles, durations and ruby text,
# and their expected display texts.
#
# shown-sources.py writes numbers.xlsx and durations-1904.xlsx (openpyxl);
# LibreOffice saves them as numbers.ods and durations-1904.ods, with its own
# number styles (embedded text, exponent intervals, fraction grouping,
# decimal replacement) and time values ("-PT24H00M00S"), and Gnumeric as
# numbers-gnumeric.ods and durations-1904-gnumeric.ods. make-ruby.py
# builds ruby.ods by hand: Calc writes no ruby. Then LibreOffice exports
# every sheet "as shown" as CSV (<file>-<sheet>.csv, UTF-8, comma, double
# quote): the texts a reader of the .ods file must show.
#
# Needs LibreOffice, Gnumeric and python3-openpyxl, which only the machine
# that makes the fixtures has; CI only reads the committed files:
#   apt-get install -y --no-install-recommends libreoffice-calc-nogui gnumeric python3-openpyxl
set -eu

OUT=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home"
mkdir -p "$HOME"

CSV_FILTER='csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1'

cd "$WORK"
/usr/bin/python3 "$OUT/shown-sources.py" "$WORK"
mkdir -p out
soffice --headless --convert-to ods --outdir out numbers.xlsx durations-1904.xlsx
ssconvert -T Gnumeric_OpenCalc:odf numbers.xlsx out/numbers-gnumeric.ods
ssconvert -T Gnumeric_OpenCalc:odf durations-1904.xlsx out/durations-1904-gnumeric.ods
/usr/bin/python3 "$OUT/make-ruby.py" "$WORK/out"
cd out
soffice --headless --convert-to "$CSV_FILTER" --outdir . numbers.ods durations-1904.ods numbers-gnumeric.ods \
  durations-1904-gnumeric.ods ruby.ods

rm -f "$OUT"/numbers*.ods "$OUT"/numbers-*.csv "$OUT"/durations-1904*.ods "$OUT"/durations-1904-*.csv \
  "$OUT"/ruby.ods "$OUT"/ruby-*.csv
cp ./*.ods ./*.csv "$OUT/"
ls -l "$OUT"/numbers* "$OUT"/durations-1904* "$OUT"/ruby*
