#!/bin/sh
# Regenerates lo-merged.xml and its expected display texts: LibreOffice saves
# the flat OpenDocument file written below (cells merged across and down,
# each followed by cells without an index) as "MS Excel 2003 XML", then
# opens that file and exports its sheet "as shown" as CSV
# (lo-merged-Merged.csv, UTF-8, comma, double quote).
#
# Needs LibreOffice, which only the machine that makes the fixtures has; CI
# only reads the committed files:
#   apt-get install -y --no-install-recommends libreoffice-calc-nogui
set -eu

OUT=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home"
mkdir -p "$HOME"

CSV_FILTER='csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1'

cat > "$WORK/lo-merged.fods" <<'FODS'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet>
<table:table table:name="Merged">
<table:table-row><table:table-cell office:value-type="string"><text:p>a</text:p></table:table-cell><table:table-cell office:value-type="string" table:number-columns-spanned="3"><text:p>over three</text:p></table:table-cell><table:covered-table-cell table:number-columns-repeated="2"/><table:table-cell office:value-type="string"><text:p>after</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="5"><text:p>5</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string" table:number-columns-spanned="2" table:number-rows-spanned="2"><text:p>block</text:p></table:table-cell><table:covered-table-cell/><table:table-cell office:value-type="string"><text:p>beside</text:p></table:table-cell></table:table-row>
<table:table-row><table:covered-table-cell table:number-columns-repeated="2"/><table:table-cell office:value-type="string"><text:p>below beside</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="float" office:value="1"><text:p>1</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="2" table:number-columns-spanned="2"><text:p>2</text:p></table:table-cell><table:covered-table-cell/><table:table-cell office:value-type="float" office:value="3" table:number-columns-spanned="2"><text:p>3</text:p></table:table-cell><table:covered-table-cell/><table:table-cell office:value-type="float" office:value="4"><text:p>4</text:p></table:table-cell></table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document>
FODS

cd "$WORK"
mkdir -p out
soffice --headless --convert-to 'xml:MS Excel 2003 XML' --outdir out lo-merged.fods
cd out
soffice --headless --infilter="MS Excel 2003 XML" --convert-to "$CSV_FILTER" --outdir . lo-merged.xml
cp lo-merged.xml lo-merged-Merged.csv "$OUT/"
ls -l "$OUT"/lo-merged*
