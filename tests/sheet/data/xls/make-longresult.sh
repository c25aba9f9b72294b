#!/bin/sh
# Regenerates longresult.xls: formulas whose text results Gnumeric's Excel
# 97-2003 writer stores in STRING records longer than one record. It cuts
# them by size alone, with no option byte at the start of each CONTINUE
# record: 5000 "é" as UTF-16 split in the middle of a character, 5000 "ab"
# as 8-bit characters, 20000 "é" over five records and 5000 "中". Beside it,
# longresult-Texts.csv holds the sheet as Gnumeric, which wrote it, shows it.
#
# Needs Gnumeric and openpyxl (Debian: gnumeric, python3-openpyxl), which only
# the machine that makes the fixtures has; CI only reads the committed files.
set -eu

OUT=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
/usr/bin/python3 - "$WORK/longresult.xlsx" <<'PY'
import sys
from openpyxl import Workbook
wb = Workbook()
ws = wb.active
ws.title = "Texts"
ws.append(["split in a character", '=REPT("é",5000)'])
ws.append(["8-bit", '=REPT("ab",5000)'])
ws.append(["five records", '=REPT("é",20000)'])
ws.append(["Chinese", '=REPT("中",5000)'])
ws.append(["after", "short"])
wb.save(sys.argv[1])
PY
ssconvert --recalc -T Gnumeric_Excel:excel_biff8 "$WORK/longresult.xlsx" "$OUT/longresult.xls" 2>/dev/null
ssconvert -T Gnumeric_stf:stf_csv "$OUT/longresult.xls" "$OUT/longresult-Texts.csv" 2>/dev/null
