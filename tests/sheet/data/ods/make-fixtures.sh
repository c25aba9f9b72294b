#!/bin/sh
# Regenerates the .ods fixtures of this folder and their expected display
# texts.
#
# The sources are flat OpenDocument files written below. LibreOffice saves
# each as .ods (so the package and its styles are LibreOffice's own), and
# Gnumeric saves the first one again as its own .ods ("-gnumeric"). Then
# LibreOffice exports every sheet of every .ods "as shown" as CSV
# (<file>-<sheet>.csv, UTF-8, comma, double quote): the texts a reader of
# the .ods file must show.
#
# The page set-up fixture (layout.ods) carries its page layouts, headers,
# footers, print ranges and pictures as LibreOffice saves them.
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

header() {
  cat <<'EOF'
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
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
EOF
}

# Number styles of every kind and the cell styles that use them.
styles() {
  cat <<'EOF'
<office:automatic-styles>
 <number:date-style style:name="Niso"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
 <number:date-style style:name="Nde"><number:day number:style="long"/><number:text>.</number:text><number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/></number:date-style>
 <number:date-style style:name="Nmmm"><number:month number:textual="true"/><number:text> </number:text><number:day/><number:text>, </number:text><number:year number:style="long"/></number:date-style>
 <number:date-style style:name="Nlong"><number:day-of-week number:style="long"/><number:text>, </number:text><number:month number:textual="true" number:style="long"/><number:text> </number:text><number:day/><number:text>, </number:text><number:year/></number:date-style>
 <number:date-style style:name="Ndt"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/><number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/></number:date-style>
 <number:time-style style:name="Ntime"><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>
 <number:time-style style:name="Nhmm"><number:hours/><number:text>:</number:text><number:minutes number:style="long"/></number:time-style>
 <number:time-style style:name="Nampm"><number:hours/><number:text>:</number:text><number:minutes number:style="long"/><number:text> </number:text><number:am-pm/></number:time-style>
 <number:time-style style:name="Nelapsed" number:truncate-on-overflow="false"><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>
 <number:time-style style:name="Nfrac" ><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long" number:decimal-places="2"/></number:time-style>
 <number:percentage-style style:name="Npct0"><number:number number:decimal-places="0" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>
 <number:percentage-style style:name="Npct2"><number:number number:decimal-places="2" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>
 <number:currency-style style:name="Nusd"><number:currency-symbol number:language="en" number:country="US">$</number:currency-symbol><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:currency-style>
 <number:currency-style style:name="Neur"><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/><number:text> </number:text><number:currency-symbol number:language="de" number:country="DE">€</number:currency-symbol></number:currency-style>
 <number:currency-style style:name="NusdP" style:volatile="true"><number:currency-symbol number:language="en" number:country="US">$</number:currency-symbol><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:currency-style>
 <number:currency-style style:name="NusdN"><style:text-properties fo:color="#ff0000"/><number:text>-</number:text><number:currency-symbol number:language="en" number:country="US">$</number:currency-symbol><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/><style:map style:condition="value()&gt;=0" style:apply-style-name="NusdP"/></number:currency-style>
 <number:number-style style:name="Nfrac1"><number:fraction number:min-integer-digits="0" number:min-numerator-digits="1" number:min-denominator-digits="1"/></number:number-style>
 <number:number-style style:name="Nfrac2"><number:fraction number:min-integer-digits="0" number:min-numerator-digits="2" number:min-denominator-digits="2"/></number:number-style>
 <number:number-style style:name="Nfrac16"><number:fraction number:min-integer-digits="0" number:min-numerator-digits="1" number:min-denominator-digits="2" number:denominator-value="16"/></number:number-style>
 <number:number-style style:name="Nsci"><number:scientific-number number:decimal-places="2" number:min-integer-digits="1" number:min-exponent-digits="2"/></number:number-style>
 <number:number-style style:name="Ngroup0"><number:number number:decimal-places="0" number:min-integer-digits="1" number:grouping="true"/></number:number-style>
 <number:number-style style:name="Ngroup2"><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>
 <number:number-style style:name="Nthousands"><number:number number:decimal-places="0" number:min-integer-digits="1" number:grouping="true" number:display-factor="1000"/></number:number-style>
 <number:number-style style:name="Nfixed3"><number:number number:decimal-places="3" number:min-integer-digits="1"/></number:number-style>
 <number:number-style style:name="Nzero5"><number:number number:decimal-places="0" number:min-integer-digits="5"/></number:number-style>
 <number:number-style style:name="Nunit"><number:number number:decimal-places="1" number:min-integer-digits="1"/><number:text> kg</number:text></number:number-style>
 <number:boolean-style style:name="Nbool"><number:boolean/></number:boolean-style>
 <number:text-style style:name="Ntext"><number:text-content/></number:text-style>
 <number:text-style style:name="Ntextq"><number:text>[</number:text><number:text-content/><number:text>]</number:text></number:text-style>
EOF
  for s in iso de mmm long dt time hmm ampm elapsed frac pct0 pct2 usd eur usdN frac1 frac2 frac16 sci group0 group2 thousands fixed3 zero5 unit bool text textq; do
    printf ' <style:style style:name="C%s" style:family="table-cell" style:data-style-name="N%s"/>\n' "$s" "$s"
  done
  cat <<'EOF'
 <style:style style:name="ro2" style:family="table-row"><style:table-row-properties style:row-height="0.8cm" fo:break-before="auto" style:use-optimal-row-height="false"/></style:style>
 <style:style style:name="co2" style:family="table-column"><style:table-column-properties style:column-width="3cm"/></style:style>
</office:automatic-styles>
EOF
}

num() { printf '<table:table-cell office:value-type="float" office:value="%s"><text:p>%s</text:p></table:table-cell>' "$1" "$1"; }
txt() { printf '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' "$1"; }
styled() { printf '<table:table-cell table:style-name="C%s" office:value-type="float" office:value="%s"/>' "$1" "$2"; }
pct() { printf '<table:table-cell table:style-name="C%s" office:value-type="percentage" office:value="%s"/>' "$1" "$2"; }
cur() { printf '<table:table-cell table:style-name="C%s" office:value-type="currency" office:currency="%s" office:value="%s"/>' "$1" "$2" "$3"; }
dated() { printf '<table:table-cell table:style-name="C%s" office:value-type="date" office:date-value="%s"/>' "$1" "$2"; }
timed() { printf '<table:table-cell table:style-name="C%s" office:value-type="time" office:time-value="%s"/>' "$1" "$2"; }
bool() { printf '<table:table-cell table:style-name="Cbool" office:value-type="boolean" office:boolean-value="%s"/>' "$1"; }
formula() { printf '<table:table-cell table:formula="of:=%s"/>' "$1"; }
empty() { printf '<table:table-cell/>'; }
row() { printf '<table:table-row>%s</table:table-row>\n' "$1"; }
table() { printf '<table:table table:name="%s"><table:table-column table:number-columns-repeated="4"/>\n' "$1"; }

values_fods() {
  header
  styles
  echo '<office:body><office:spreadsheet>'
  if [ -n "$1" ]; then
    printf '<table:calculation-settings><table:null-date table:date-value="%s"/></table:calculation-settings>\n' "$1"
  fi
  table Values
  row "$(txt Kind)$(txt Value)$(txt 'Second value')"
  row "$(txt Integer)$(num 42)$(num -7)"
  row "$(txt Decimal)$(num 3.14159)$(num -0.5)"
  row "$(txt Large)$(num 123456789012345)$(num 1.5E+20)"
  row "$(txt Small)$(num 0.000123)$(num 1E-10)"
  row "$(txt Text)$(txt 'Hello, world')$(txt 'say &quot;hi&quot;')"
  row "$(txt Unicode)$(txt 'Grüße aus Köln')$(txt 'Ελληνικά 中文 Привет')"
  row "$(txt Spaces)"'<table:table-cell office:value-type="string"><text:p>a<text:s text:c="3"/>b<text:tab/>c</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>one</text:p><text:p>two<text:line-break/>three</text:p></table:table-cell>'
  row "$(txt Boolean)$(bool true)$(bool false)"
  row "$(txt Formulas)$(formula '[.B2]*2')$(formula 'CONCATENATE(&quot;ab&quot;;&quot;cd&quot;)')"
  row "$(txt Errors)$(formula '1/0')$(formula 'NA()')"
  row "$(txt 'Empty cells')$(empty)$(num 1)"
  row "$(empty)$(empty)$(empty)"
  row "$(txt 'After a gap')$(num 99)"
  echo '</table:table>'
  table Formats
  row "$(txt Format)$(txt Value)$(txt 'Second value')"
  row "$(txt 'YYYY-MM-DD')$(dated iso 2024-03-05)$(dated iso 1900-03-01)"
  row "$(txt 'DD.MM.YYYY')$(dated de 1999-12-31)$(dated de 1904-01-02)"
  row "$(txt 'MMM D, YYYY')$(dated mmm 2021-07-04)$(dated mmm 1900-01-15)"
  row "$(txt 'Long date')$(dated long 2024-02-29)$(dated long 2000-01-01)"
  row "$(txt 'Date and time')$(dated dt 2024-02-29T13:45:00)$(dated dt 2024-03-01T10:30:00.5)"
  row "$(txt 'HH:MM:SS')$(timed time PT08H05M09S)$(timed time PT00H30M00S)"
  row "$(txt 'H:MM')$(timed hmm PT15H30M00S)$(styled hmm 0.75)"
  row "$(txt 'H:MM AM/PM')$(timed ampm PT15H30M00S)$(timed ampm PT09H05M00S)"
  row "$(txt 'Elapsed [HH]:MM:SS')$(timed elapsed PT36H30M00S)$(styled elapsed 1.5)"
  row "$(txt 'MM:SS.00')$(timed frac PT00H01M02.25S)$(styled frac 0.0001)"
  row "$(txt 'Percent 0%')$(pct pct0 0.256)$(pct pct0 -1.5)"
  row "$(txt 'Percent 0.00%')$(pct pct2 -0.01234)$(pct pct2 0.5)"
  row "$(txt 'Currency $')$(cur usd USD 1234.5)$(cur usd USD -0.25)"
  row "$(txt 'Currency €')$(cur eur EUR -9876.543)$(cur eur EUR 1000000)"
  row "$(txt 'Currency red negative')$(cur usdN USD -12.5)$(cur usdN USD 12.5)"
  row "$(txt 'Fraction # ?/?')$(styled frac1 3.25)$(styled frac1 -0.5)"
  row "$(txt 'Fraction # ??/??')$(styled frac2 0.3333)$(styled frac2 2.125)"
  row "$(txt 'Fraction /16')$(styled frac16 1.3)$(styled frac16 0.0625)"
  row "$(txt 'Scientific')$(styled sci 123456)$(styled sci 0.00012)"
  row "$(txt 'Grouped #,##0')$(styled group0 1234567.89)$(styled group0 -999)"
  row "$(txt 'Grouped #,##0.00')$(styled group2 -1234.5)$(styled group2 0)"
  row "$(txt 'Thousands')$(styled thousands 1234567)$(styled thousands 499)"
  row "$(txt 'Fixed 0.000')$(styled fixed3 2.5)$(styled fixed3 -0.0004)"
  row "$(txt 'Leading zeros')$(styled zero5 42)$(styled zero5 123456)"
  row "$(txt 'Unit')$(styled unit 72.25)$(styled unit 0)"
  row "$(txt 'Text format @')$(styled text 987.654)"'<table:table-cell table:style-name="Ctextq" office:value-type="string"><text:p>[abc]</text:p></table:table-cell>'
  row "$(txt 'General')$(num 0.1)$(num 100000000000000000)"
  echo '</table:table>'
  table Layout
  row '<table:table-cell office:value-type="string" table:number-columns-spanned="3" table:number-rows-spanned="1"><text:p>Merged over three columns</text:p></table:table-cell><table:covered-table-cell table:number-columns-repeated="2"/>'
  row "$(txt 'Has a comment')"'<table:table-cell office:value-type="float" office:value="5"><office:annotation><dc:creator>Fixture</dc:creator><text:p>A note on B2</text:p></office:annotation><text:p>5</text:p></table:table-cell>'
  row '<table:table-cell office:value-type="string"><text:p><text:a xlink:href="https://example.org/page?a=1" xlink:type="simple">Example link</text:a></text:p></table:table-cell>'"$(num 7)"
  row '<table:table-cell office:value-type="float" office:value="10" table:number-columns-spanned="2" table:number-rows-spanned="2"><text:p>10</text:p></table:table-cell><table:covered-table-cell/>'"$(txt beside)"
  row '<table:covered-table-cell table:number-columns-repeated="2"/>'"$(txt below)"
  echo '</table:table>'
  table Repeats
  printf '<table:table-row table:style-name="ro2" table:number-rows-repeated="3">%s</table:table-row>\n' \
    "$(txt same)$(printf '<table:table-cell office:value-type="float" office:value="5" table:number-columns-repeated="3"><text:p>5</text:p></table:table-cell>')"
  row "$(txt after)$(num 1)"
  printf '<table:table-row-group>\n'
  row "$(txt grouped)$(num 2)"
  row "$(txt grouped)$(num 3)"
  printf '</table:table-row-group>\n'
  row "$(txt 'after the group')$(num 4)"
  echo '</table:table>'
  echo '</office:spreadsheet></office:body></office:document>'
}

# A red picture of 96 x 48 pixels at 96 dpi (1 x 0.5 inches).
PICTURE='iVBORw0KGgoAAAANSUhEUgAAAGAAAAAwCAIAAABhdOiYAAAACXBIWXMAAA7EAAAOxAGVKw4bAAAAk0lEQVR4nO3OMQ0AIAAEsfdvGhyw9gaSCujO9j34QZwfxPlBnB/E+UGcH8T5QZwfxPlBnB/E+UGcH8T5QZwfxPlBnB/E+UGcH8T5QZwfxPlBnB/E+UGcH8T5QZwfxPlBnB/E+UGcH8T5QZwfxPlBnB/E+UGcH8T5QZwfxPlBnB/E+UGcH8T5QZwfxPlBnB/E+UHcBe2a7wC8+DEhAAAAAElFTkSuQmCC'

# Page set-up: page layouts and master pages with headers and footers
# (regions, fields, a text style, a footer picture, left-page headers, a
# hidden header), print ranges, a picture in a cell and a linked picture on
# a sheet.
layout_fods() {
  header
  cat <<EOF
<office:automatic-styles>
 <style:style style:name="ta1" style:family="table" style:master-page-name="Default"><style:table-properties table:display="true"/></style:style>
 <style:style style:name="ta2" style:family="table" style:master-page-name="Wide"><style:table-properties table:display="true"/></style:style>
 <style:style style:name="ta3" style:family="table" style:master-page-name="Bare"><style:table-properties table:display="true"/></style:style>
 <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold" fo:font-style="italic"/></style:style>
 <style:page-layout style:name="pm1">
  <style:page-layout-properties fo:page-width="21.001cm" fo:page-height="29.7cm" fo:margin-top="1.5cm" fo:margin-bottom="1.6cm" fo:margin-left="2cm" fo:margin-right="2.1cm" style:print-orientation="portrait" style:scale-to="85%" style:print="grid headers annotations" style:print-page-order="ltr" style:first-page-number="3" style:table-centering="horizontal"/>
  <style:header-style><style:header-footer-properties fo:min-height="0.75cm" fo:margin-bottom="0.25cm"/></style:header-style>
  <style:footer-style><style:header-footer-properties fo:min-height="0.6cm" fo:margin-top="0.2cm"><style:background-image xlink:type="simple" xlink:actuate="onLoad" style:repeat="no-repeat" style:position="center right"><office:binary-data>$PICTURE</office:binary-data></style:background-image></style:header-footer-properties></style:footer-style>
 </style:page-layout>
 <style:page-layout style:name="pm2">
  <style:page-layout-properties fo:page-width="29.7cm" fo:page-height="21cm" style:print-orientation="landscape" style:scale-to-X="1" style:scale-to-Y="2" style:table-centering="both" style:first-page-number="continue"/>
  <style:header-style><style:header-footer-properties fo:min-height="0.75cm" fo:margin-bottom="0.25cm"/></style:header-style>
  <style:footer-style><style:header-footer-properties fo:min-height="0.75cm" fo:margin-top="0.25cm"/></style:footer-style>
 </style:page-layout>
 <style:page-layout style:name="pm3">
  <style:page-layout-properties fo:margin-top="2cm" fo:margin-bottom="2cm"/>
  <style:header-style><style:header-footer-properties fo:min-height="0.75cm" fo:margin-bottom="0.25cm"/></style:header-style>
  <style:footer-style><style:header-footer-properties fo:min-height="0.75cm" fo:margin-top="0.25cm"/></style:footer-style>
 </style:page-layout>
</office:automatic-styles>
<office:master-styles>
 <style:master-page style:name="Default" style:page-layout-name="pm1">
  <style:header><style:region-left><text:p><text:sheet-name>???</text:sheet-name></text:p></style:region-left><style:region-right><text:p>Page <text:page-number>1</text:page-number> of <text:page-count>9</text:page-count></text:p></style:region-right></style:header>
  <style:header-left style:display="false"/>
  <style:footer><style:region-center><text:p><text:span text:style-name="T1">Bold &amp; italic</text:span> <text:date>2024-01-01</text:date></text:p><text:p><text:file-name text:display="full">x</text:file-name></text:p></style:region-center></style:footer>
  <style:footer-left style:display="false"/>
 </style:master-page>
 <style:master-page style:name="Wide" style:page-layout-name="pm2">
  <style:header><style:region-left><text:p>Odd</text:p></style:region-left></style:header>
  <style:header-left><style:region-center><text:p>Even <text:time>12:00</text:time></text:p></style:region-center></style:header-left>
  <style:footer><text:p>direct paragraph</text:p></style:footer>
 </style:master-page>
 <style:master-page style:name="Bare" style:page-layout-name="pm3">
  <style:header style:display="false"><style:region-center><text:p>hidden</text:p></style:region-center></style:header>
  <style:footer style:display="false"/>
 </style:master-page>
</office:master-styles>
<office:body><office:spreadsheet>
<table:table table:name="Print" table:style-name="ta1" table:print-ranges="Print.A1:Print.C4 Print.E2:Print.F3">
<table:table-column table:number-columns-repeated="6"/>
<table:table-row><table:table-cell office:value-type="float" office:value="1"><text:p>1</text:p></table:table-cell><table:table-cell office:value-type="string"><draw:frame draw:name="Pic1" svg:x="0.5cm" svg:y="0.2cm" svg:width="2.54cm" svg:height="1.27cm"><draw:image><office:binary-data>$PICTURE</office:binary-data></draw:image></draw:frame><text:p>with picture</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="float" office:value="2"><text:p>2</text:p></table:table-cell></table:table-row>
</table:table>
<table:table table:name="Wide Sheet" table:style-name="ta2" table:print-ranges="'Wide Sheet'.B2:'Wide Sheet'.D5">
<table:shapes><draw:a xlink:type="simple" xlink:href="https://example.org/"><draw:frame draw:name="Pic2" svg:x="3cm" svg:y="1cm" svg:width="5.08cm" svg:height="2.54cm"><draw:image><office:binary-data>$PICTURE</office:binary-data></draw:image></draw:frame></draw:a></table:shapes>
<table:table-column table:number-columns-repeated="4"/>
<table:table-row><table:table-cell office:value-type="string"><text:p>wide</text:p></table:table-cell></table:table-row>
</table:table>
<table:table table:name="Bare" table:style-name="ta3">
<table:table-column/>
<table:table-row><table:table-cell office:value-type="string"><text:p>bare</text:p></table:table-cell></table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document>
EOF
}

values_fods "" > "$WORK/values.fods"
values_fods 1904-01-01 > "$WORK/values-1904.fods"
values_fods 1900-01-01 > "$WORK/values-1900.fods"
layout_fods > "$WORK/layout.fods"

cd "$WORK"
mkdir -p out
soffice --headless --convert-to ods --outdir out ./*.fods
ssconvert -T Gnumeric_OpenCalc:odf out/values.ods out/values-gnumeric.ods
cd out
soffice --headless --convert-to "$CSV_FILTER" --outdir . ./*.ods

rm -f "$OUT"/*.ods "$OUT"/*.csv
cp ./*.ods ./*.csv "$OUT/"
ls -l "$OUT"
