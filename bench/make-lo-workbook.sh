#!/bin/sh
# Makes the LibreOffice-written workbook of the program benchmark: ROWS rows
# of 10 columns (4 numbers, 2 dates, 4 texts) as a ";"-separated CSV, which
# LibreOffice imports and saves as .xlsx. LibreOffice keeps every text of an
# .xlsx in the shared-string part, as Excel does. The CSV stays beside it:
# sqlite3's .import loads the same rows for the comparison.
#   bench/make-lo-workbook.sh out.xlsx out.csv [rows]
# Needs LibreOffice (soffice) and python3.
set -eu
xlsx=$1
csv=$2
rows=${3:-200000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/lo-bench.csv" "$rows" <<'PY'
import datetime, random, sys
rng = random.Random(200000)
base = datetime.date(1998, 7, 25)
with open(sys.argv[1], "w", encoding="utf-8", newline="\n") as f:
    for i in range(int(sys.argv[2])):
        nums = ["%d.%02d" % (rng.randrange(10000000), rng.randrange(100)) for _ in range(4)]
        dates = [(base + datetime.timedelta(days=rng.randrange(10000))).isoformat() for _ in range(2)]
        texts = ["Customer %d of region %d" % (j, j % 37) for j in (rng.randrange(1000000) for _ in range(4))]
        f.write(";".join(nums + dates + texts) + "\n")
PY
HOME="$work/home" soffice --headless --infilter="CSV:59,34,76,1,,1033,false,false,false,false,false" \
  --convert-to 'xlsx:Calc MS Excel 2007 XML' --outdir "$work" "$work/lo-bench.csv" >/dev/null 2>&1
mv "$work/lo-bench.xlsx" "$xlsx"
mv "$work/lo-bench.csv" "$csv"
