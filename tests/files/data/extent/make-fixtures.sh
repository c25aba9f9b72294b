#!/bin/sh
# Regenerates the fixtures of this folder: make_extent.py writes the .xlsx
# files with python3-openpyxl and emptytext.fods, LibreOffice turns
# lastrow.xlsx into lastrow.xls (a ROW record for row 65536 holding only its
# height) and emptytext.fods into emptytext.xlsx, .ods and .xls, and exports
# every workbook "as shown" as CSV (<file>.shown.csv, UTF-8, comma, double
# quote; <file>-<extension>.shown.csv for the emptytext files): the rows and
# columns a load must deliver.
#
# Needs LibreOffice and python3-openpyxl, which only the machine that makes
# the fixtures has; CI only reads the committed files.
set -eu
OUT=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home"
mkdir -p "$HOME"
CSV_FILTER='csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1'

cd "$WORK"
/usr/bin/python3 "$OUT/make_extent.py"
soffice --headless --convert-to xls --outdir "$WORK/xls" lastrow.xlsx >/dev/null
cp rowheight.xlsx "$OUT/"
cp xls/lastrow.xls "$OUT/"
for f in rowheight.xlsx lastrow.xls; do
  soffice --headless --convert-to "$CSV_FILTER" --outdir "$WORK/csv" "$OUT/$f" >/dev/null
  base=${f%.*}
  cp "$WORK/csv/$base-Data.csv" "$OUT/$base.shown.csv"
done
soffice --headless --convert-to xlsx --outdir "$WORK/empty" emptytext.fods >/dev/null
soffice --headless --convert-to ods --outdir "$WORK/empty" emptytext.fods >/dev/null
soffice --headless --convert-to 'xls:MS Excel 97' --outdir "$WORK/empty" emptytext.fods >/dev/null
for ext in xlsx ods xls; do
  cp "$WORK/empty/emptytext.$ext" "$OUT/"
  soffice --headless --convert-to "$CSV_FILTER" --outdir "$WORK/csv-$ext" "$OUT/emptytext.$ext" >/dev/null
  cp "$WORK/csv-$ext/emptytext-Data.csv" "$OUT/emptytext-$ext.shown.csv"
done
