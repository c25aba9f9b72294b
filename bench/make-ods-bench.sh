#!/bin/sh
# Writes big.ods and big.xlsx (200,000 rows by 10 columns: integers,
# decimals, texts and dates) into the given folder, both saved by
# LibreOffice from one flat OpenDocument source, for OdsReadBench.
#   apt-get install -y --no-install-recommends libreoffice-calc-nogui
set -eu
OUT=${1:-.}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home"
mkdir -p "$HOME"
python3 - "$WORK/big.fods" <<'EOF'
import random, sys
random.seed(1)
out = open(sys.argv[1], 'w')
out.write('''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles><number:date-style style:name="N1"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/></office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="Data">
''')
for r in range(200000):
    cells = []
    for c in range(10):
        k = c % 4
        if k == 0: cells.append('<table:table-cell office:value-type="float" office:value="%d"/>' % (r * 10 + c))
        elif k == 1: cells.append('<table:table-cell office:value-type="float" office:value="%.4f"/>' % (random.random() * 1000))
        elif k == 2: cells.append('<table:table-cell office:value-type="string"><text:p>text %d</text:p></table:table-cell>' % (r % 5000))
        else: cells.append('<table:table-cell table:style-name="ce1" office:value-type="date" office:date-value="2024-%02d-%02d"/>' % (r % 12 + 1, r % 28 + 1))
    out.write('<table:table-row>' + ''.join(cells) + '</table:table-row>\n')
out.write('</table:table></office:spreadsheet></office:body></office:document>\n')
EOF
soffice --headless --convert-to ods --outdir "$OUT" "$WORK/big.fods"
soffice --headless --convert-to xlsx --outdir "$OUT" "$WORK/big.fods"
