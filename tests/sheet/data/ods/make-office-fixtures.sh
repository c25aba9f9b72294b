#!/bin/sh
# Regenerates the .ods fixtures that office programs write from a workbook of
# their own, and their expected display texts.
#
# office-sources.py writes office.xlsx, office-1904.xlsx, seconds.xlsx and
# textformat.xlsx (openpyxl). LibreOffice saves office.xlsx as office.ods and
# seconds.xlsx as office-seconds.ods; Gnumeric saves office.xlsx as
# office-gnumeric.ods, office-1904.xlsx as office-1904-gnumeric.ods and
# textformat.xlsx as office-text-gnumeric.ods. Each
# program writes the number formats as number styles of its own (mapped
# conditions, embedded text, currency symbols, fractions), texts with line
# breaks as paragraphs or line-break elements, and ends every table with
# empty rows and cells repeated to the sheet's edges. Then LibreOffice
# exports every sheet of every .ods "as shown" as CSV (<file>-<sheet>.csv,
# UTF-8, comma, double quote): the texts a reader of the .ods file must show.
# For office-text-gnumeric.ods the export is Gnumeric's own: LibreOffice
# shows numbers under the text format "@" in a notation of its own
# ("0.0000001").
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
/usr/bin/python3 "$OUT/office-sources.py" "$WORK"
mkdir -p out
soffice --headless --convert-to ods --outdir out office.xlsx
ssconvert -T Gnumeric_OpenCalc:odf office.xlsx out/office-gnumeric.ods
ssconvert -T Gnumeric_OpenCalc:odf office-1904.xlsx out/office-1904-gnumeric.ods
soffice --headless --convert-to ods --outdir seconds seconds.xlsx
mv seconds/seconds.ods out/office-seconds.ods
ssconvert -T Gnumeric_OpenCalc:odf textformat.xlsx out/office-text-gnumeric.ods
cd out
soffice --headless --convert-to "$CSV_FILTER" --outdir . office.ods office-gnumeric.ods office-1904-gnumeric.ods \
  office-seconds.ods
ssconvert -S -T Gnumeric_stf:stf_csv office-text-gnumeric.ods office-text-gnumeric-%s.csv

rm -f "$OUT"/office*.ods "$OUT"/office*.csv
cp ./*.ods ./*.csv "$OUT/"
ls -l "$OUT"/office*
