#!/bin/sh
# Regenerates escapes.xlsx and escapes-openpyxl.xlsx, whose texts hold the
# package's escapes "_xHHHH_", and their expected display texts.
#
# LibreOffice saves the flat OpenDocument source below as escapes.xlsx: a
# control character of a text result becomes "_x0001_", and a literal "_x"
# of a shared string "_x005F_x". openpyxl writes inline strings as they
# stand, so a text holding "_x005F_" is read as an escaped underscore. Then
# LibreOffice exports every sheet "as shown" as CSV (<file>-<sheet>.csv,
# UTF-8, comma, double quote): the texts a reader must show.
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

cat > "$WORK/escapes.fods" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet><table:table table:name="Escapes">
<table:table-row><table:table-cell office:value-type="string"><text:p>Kind</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Text</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Control character</text:p></table:table-cell><table:table-cell table:formula="of:=&quot;a&quot;&amp;CHAR(1)&amp;&quot;b&quot;"/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Two of them</text:p></table:table-cell><table:table-cell table:formula="of:=CHAR(2)&amp;&quot;x&quot;&amp;CHAR(31)"/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Literal escape</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>x_x0041_y</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Literal underscore escape</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>_x005F_ and _x_</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Plain</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>snake_case_x</text:p></table:table-cell></table:table-row>
</table:table></office:spreadsheet></office:body></office:document>
XML

cat > "$WORK/escapes-openpyxl.py" <<'PY'
import sys
import openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Inline'
ws.append(['Kind', 'Text'])
ws.append(['Escaped underscore', 'under_x005F_score'])
ws.append(['Tab', 'tab\there'])
ws.append(['Plain', 'x_1_y'])
wb.save(sys.argv[1])
PY

cd "$WORK"
mkdir -p out
soffice --headless --convert-to xlsx --outdir out escapes.fods
/usr/bin/python3 escapes-openpyxl.py out/escapes-openpyxl.xlsx
cd out
soffice --headless --convert-to "$CSV_FILTER" --outdir . escapes.xlsx escapes-openpyxl.xlsx

rm -f "$OUT"/escapes*.xlsx "$OUT"/escapes*.csv
cp ./*.xlsx ./*.csv "$OUT/"
ls -l "$OUT"/escapes*
