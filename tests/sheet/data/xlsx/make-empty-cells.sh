#!/bin/sh
# Regenerates empty-openpyxl.xlsx, whose formatted empty cells openpyxl
# writes with a style and the type "n" but no value (<c r="B2" s="1"
# t="n"></c>), and its expected display texts: LibreOffice exports the sheet
# "as shown" as CSV (<file>-<sheet>.csv, UTF-8, comma, double quote).
#
# Needs LibreOffice and python3-openpyxl, which only the machine that makes
# the fixtures has; CI only reads the committed files:
#   apt-get install -y --no-install-recommends libreoffice-calc-nogui python3-openpyxl
set -eu

OUT=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home"
mkdir -p "$HOME"

CSV_FILTER='csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1'

cat > "$WORK/empty-openpyxl.py" <<'PY'
import datetime
import sys
import openpyxl
from openpyxl.styles import Font, PatternFill
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Cells'
ws.append(['Kind', 'Value', 'Empty'])
# Each row: a value under a format, then a cell of the same format without one.
for kind, value, fmt in (('Number', 1234.5, '0.00'), ('Date', datetime.date(2024, 3, 5), 'yyyy-mm-dd'),
                         ('Text', 'abc', '@'), ('Percent', 0.25, '0%')):
    ws.append([kind, value])
    row = ws.max_row
    ws.cell(row, 2).number_format = fmt
    ws.cell(row, 3).number_format = fmt
    ws.cell(row, 3).font = Font(bold=True)
# Styled cells without values beyond the last value, as templates carry them.
ws['E7'].fill = PatternFill('solid', fgColor='FFFF00')
ws['E7'].number_format = '0.00'
wb.save(sys.argv[1])
PY

cd "$WORK"
mkdir -p out
/usr/bin/python3 empty-openpyxl.py out/empty-openpyxl.xlsx
cd out
soffice --headless --convert-to "$CSV_FILTER" --outdir . empty-openpyxl.xlsx

rm -f "$OUT"/empty-openpyxl*
cp ./*.xlsx ./*.csv "$OUT/"
ls -l "$OUT"/empty-openpyxl*
