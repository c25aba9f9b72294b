#!/bin/sh
# Regenerates the .xlsx fixtures of this folder and their expected display
# texts.
#
# Flat OpenDocument sources written below are turned into .xlsx files by
# LibreOffice; Gnumeric writes its own .xlsx of the same workbook. What
# neither program writes (inline strings, rich ones too; "d" date cells; the
# newer error texts #SPILL! and #CALC!; cells and rows without a reference;
# a chart sheet between worksheets, with parts numbered out of sheet order)
# comes from make-special.py, with python3-openpyxl and zipfile. LibreOffice
# then exports every sheet of every .xlsx "as shown" as CSV
# (<file>-<sheet>.csv, UTF-8, comma, double quote): the texts a reader of
# the .xlsx file must show.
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

header() {
  cat <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:dc="http://purl.org/dc/elements/1.1/"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
XML
}

styles() {
  cat <<'XML'
<office:automatic-styles>
 <style:style style:name="Thidden" style:family="table"><style:table-properties table:display="false"/></style:style>
 <number:date-style style:name="Niso"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
 <number:date-style style:name="Nde"><number:day number:style="long"/><number:text>.</number:text><number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/></number:date-style>
 <number:date-style style:name="Ndt"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/><number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/></number:date-style>
 <number:time-style style:name="Ntime"><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>
 <number:time-style style:name="Nelapsed" number:truncate-on-overflow="false"><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>
 <number:percentage-style style:name="Npct2"><number:number number:decimal-places="2" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>
 <number:currency-style style:name="Nusd"><number:currency-symbol number:language="en" number:country="US">$</number:currency-symbol><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:currency-style>
 <number:number-style style:name="Nfrac"><number:fraction number:min-integer-digits="0" number:min-numerator-digits="1" number:min-denominator-digits="1"/></number:number-style>
 <number:number-style style:name="Nsci"><number:scientific-number number:decimal-places="2" number:min-integer-digits="1" number:min-exponent-digits="2"/></number:number-style>
 <number:number-style style:name="Ngroup2"><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>
 <number:number-style style:name="Nzero5"><number:number number:decimal-places="0" number:min-integer-digits="5"/></number:number-style>
 <number:boolean-style style:name="Nbool"><number:boolean/></number:boolean-style>
 <number:text-style style:name="Ntext"><number:text-content/></number:text-style>
 <style:style style:name="Ciso" style:family="table-cell" style:data-style-name="Niso"/>
 <style:style style:name="Cde" style:family="table-cell" style:data-style-name="Nde"/>
 <style:style style:name="Cdt" style:family="table-cell" style:data-style-name="Ndt"/>
 <style:style style:name="Ctime" style:family="table-cell" style:data-style-name="Ntime"/>
 <style:style style:name="Celapsed" style:family="table-cell" style:data-style-name="Nelapsed"/>
 <style:style style:name="Cpct2" style:family="table-cell" style:data-style-name="Npct2"/>
 <style:style style:name="Cusd" style:family="table-cell" style:data-style-name="Nusd"/>
 <style:style style:name="Cfrac" style:family="table-cell" style:data-style-name="Nfrac"/>
 <style:style style:name="Csci" style:family="table-cell" style:data-style-name="Nsci"/>
 <style:style style:name="Cgroup2" style:family="table-cell" style:data-style-name="Ngroup2"/>
 <style:style style:name="Czero5" style:family="table-cell" style:data-style-name="Nzero5"/>
 <style:style style:name="Cbool" style:family="table-cell" style:data-style-name="Nbool"/>
 <style:style style:name="Ctext" style:family="table-cell" style:data-style-name="Ntext"/>
</office:automatic-styles>
XML
}

num() { printf '<table:table-cell office:value-type="float" office:value="%s"><text:p>%s</text:p></table:table-cell>' "$1" "$1"; }
txt() { printf '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' "$1"; }
styled() { printf '<table:table-cell table:style-name="%s" office:value-type="float" office:value="%s"/>' "$1" "$2"; }
dated() { printf '<table:table-cell table:style-name="%s" office:value-type="date" office:date-value="%s"/>' "$1" "$2"; }
timed() { printf '<table:table-cell table:style-name="%s" office:value-type="time" office:time-value="%s"/>' "$1" "$2"; }
bool() { printf '<table:table-cell table:style-name="Cbool" office:value-type="boolean" office:boolean-value="%s"/>' "$1"; }
formula() { printf '<table:table-cell table:formula="of:=%s"/>' "$1"; }
textcell() { printf '<table:table-cell table:style-name="Ctext" office:value-type="string"><text:p>%s</text:p></table:table-cell>' "$1"; }
empty() { printf '<table:table-cell/>'; }
row() { printf '<table:table-row>%s</table:table-row>\n' "$1"; }

# Every cell kind, built-in and custom formats, merged cells, a comment, a
# hyperlink, a hidden sheet, several sheets.
book_fods() {
  header
  styles
  echo '<office:body><office:spreadsheet>'
  echo '<table:table table:name="Values">'
  row "$(txt Kind)$(txt Value)$(txt 'Second value')"
  row "$(txt Integer)$(num 42)$(num -7)"
  row "$(txt Decimal)$(num 3.14159)$(num -0.5)"
  row "$(txt Large)$(num 123456789012345)$(num 1.5E+20)"
  row "$(txt Small)$(num 0.000123)$(num 1E-10)"
  row "$(txt Text)$(txt 'Hello, world')$(txt 'say &quot;hi&quot;')"
  row "$(txt Unicode)$(txt 'Grüße aus Köln')$(txt 'Текст 日本')"
  row "$(txt Boolean)$(bool true)$(bool false)"
  row "$(txt Formula)$(formula '6*7')$(formula '&quot;a&quot;&amp;&quot;b&quot;')"
  row "$(txt Error)$(formula '1/0')$(formula 'NA()')"
  row "$(txt Gap)$(empty)$(num 5)"
  row "$(txt Leading)$(textcell 007)$(textcell '  spaced')"
  echo '</table:table>'
  echo '<table:table table:name="Formats">'
  row "$(txt Format)$(txt Value)"
  row "$(txt 'iso date')$(dated Ciso 2024-03-05)"
  row "$(txt 'german date')$(dated Cde 1999-12-31)"
  row "$(txt 'date time')$(dated Cdt 2023-07-14T08:30:00)"
  row "$(txt 'time')$(timed Ctime PT13H45M30S)"
  row "$(txt 'elapsed')$(styled Celapsed 1.5)"
  row "$(txt 'percent')$(styled Cpct2 0.1234)"
  row "$(txt 'currency')$(styled Cusd 1234.5)"
  row "$(txt 'fraction')$(styled Cfrac 0.75)"
  row "$(txt 'scientific')$(styled Csci 12345.678)"
  row "$(txt 'grouped')$(styled Cgroup2 -1234567.891)"
  row "$(txt 'zeros')$(styled Czero5 42)"
  row "$(txt 'early date')$(dated Ciso 1900-03-01)"
  echo '</table:table>'
  echo '<table:table table:name="Merged">'
  printf '<table:table-row><table:table-cell table:number-columns-spanned="2" table:number-rows-spanned="2" office:value-type="string"><text:p>merged</text:p></table:table-cell><table:covered-table-cell/>%s</table:table-row>\n' "$(num 1)"
  printf '<table:table-row><table:covered-table-cell/><table:covered-table-cell/>%s</table:table-row>\n' "$(num 2)"
  printf '<table:table-row><table:table-cell office:value-type="string"><office:annotation><dc:creator>me</dc:creator><text:p>a note</text:p></office:annotation><text:p>noted</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p><text:a xlink:href="https://example.com/">link</text:a></text:p></table:table-cell></table:table-row>\n'
  echo '</table:table>'
  echo '<table:table table:name="Hidden" table:style-name="Thidden">'
  row "$(txt secret)$(num 99)"
  echo '</table:table>'
  echo '</office:spreadsheet></office:body></office:document>'
}

date1904_fods() {
  header
  styles
  echo '<office:body><office:spreadsheet>'
  echo '<table:calculation-settings><table:null-date table:date-value="1904-01-01"/></table:calculation-settings>'
  echo '<table:table table:name="Dates">'
  row "$(txt Date)$(dated Ciso 2024-03-05)"
  row "$(txt Early)$(dated Ciso 1904-01-02)"
  row "$(txt 'date time')$(dated Cdt 2023-07-14T08:30:00)"
  row "$(txt Number)$(num 45000)"
  echo '</table:table>'
  echo '</office:spreadsheet></office:body></office:document>'
}

# A sheet whose last column is the last the format has (XFD).
wide_fods() {
  header
  styles
  echo '<office:body><office:spreadsheet>'
  echo '<table:table table:name="Wide">'
  printf '<table:table-row>%s%s<table:table-cell table:number-columns-repeated="16381"/>%s</table:table-row>\n' "$(txt first)$(num 1)" "" "$(txt last)"
  printf '<table:table-row>%s<table:table-cell table:number-columns-repeated="16382"/>%s</table:table-row>\n' "$(num 2)" "$(num 16384)"
  echo '</table:table>'
  echo '</office:spreadsheet></office:body></office:document>'
}

book_fods > "$WORK/book.fods"
date1904_fods > "$WORK/date1904.fods"
wide_fods > "$WORK/wide.fods"

cd "$WORK"
mkdir -p xlsx out
soffice --headless --convert-to 'xlsx:Calc MS Excel 2007 XML' --outdir xlsx ./*.fods
for name in book date1904 wide; do cp "xlsx/$name.xlsx" out/; done
# Gnumeric's own writing of the same workbooks.
for name in book date1904; do ssconvert -T Gnumeric_Excel:xlsx2 "xlsx/$name.xlsx" "out/$name-gnumeric.xlsx"; done
/usr/bin/python3 "$OUT/make-special.py" out/special.xlsx

cd out
soffice --headless --convert-to "$CSV_FILTER" --outdir . ./*.xlsx

rm -f "$OUT"/*.xlsx "$OUT"/*.csv
cp ./*.xlsx ./*.csv "$OUT/"
ls -l "$OUT"
