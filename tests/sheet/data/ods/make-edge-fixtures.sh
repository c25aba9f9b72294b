#!/bin/sh
# Regenerates edges.ods and edges-gnumeric.ods, whose values reach the
# sheet's right edge and last rows, and their expected display texts.
#
# LibreOffice saves the flat OpenDocument source below as edges.ods: a value
# in every column of a row ("Row") it writes as one cell repeated 16,384
# times, a run ending at the last column ("Edge") as one cell repeated, and
# values in the last rows of the grid ("Tail", rows 1,048,566 to 1,048,576)
# as rows of their own after an empty row repeated. Gnumeric saves that file
# again as its own .ods (each cell written on its own). Then LibreOffice
# exports every sheet "as shown" as CSV (<file>-<sheet>.csv, UTF-8, comma,
# double quote): the texts a reader of the .ods file must show.
#
# Needs LibreOffice and Gnumeric, which only the machine that makes the
# fixtures has; CI only reads the committed files:
#   apt-get install -y --no-install-recommends libreoffice-calc-nogui gnumeric
set -eu

OUT=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home"
mkdir -p "$HOME"

CSV_FILTER='csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1'

cat > "$WORK/edges.fods" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet>
<table:table table:name="Row">
 <table:table-row><table:table-cell table:number-columns-repeated="16384" office:value-type="float" office:value="7"><text:p>7</text:p></table:table-cell></table:table-row>
</table:table>
<table:table table:name="Edge">
 <table:table-row><table:table-cell office:value-type="string"><text:p>a</text:p></table:table-cell><table:table-cell table:number-columns-repeated="16380"/><table:table-cell table:number-columns-repeated="3" office:value-type="string"><text:p>x</text:p></table:table-cell></table:table-row>
 <table:table-row><table:table-cell office:value-type="string"><text:p>b</text:p></table:table-cell></table:table-row>
</table:table>
<table:table table:name="Tail">
 <table:table-row table:number-rows-repeated="1048565"><table:table-cell/></table:table-row>
 <table:table-row table:number-rows-repeated="11"><table:table-cell office:value-type="float" office:value="5"><text:p>5</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>end</text:p></table:table-cell></table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document>
XML

cd "$WORK"
mkdir -p out
soffice --headless --convert-to ods --outdir out edges.fods
ssconvert -T Gnumeric_OpenCalc:odf out/edges.ods out/edges-gnumeric.ods
cd out
soffice --headless --convert-to "$CSV_FILTER" --outdir . edges.ods edges-gnumeric.ods

rm -f "$OUT"/edges*.ods "$OUT"/edges*.csv
cp ./*.ods ./*.csv "$OUT/"
ls -l "$OUT"/edges*
