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

values_fods "" > "$WORK/values.fods"
values_fods 1904-01-01 > "$WORK/values-1904.fods"
values_fods 1900-01-01 > "$WORK/values-1900.fods"

cd "$WORK"
mkdir -p out
soffice --headless --convert-to ods --outdir out ./*.fods
ssconvert -T Gnumeric_OpenCalc:odf out/values.ods out/values-gnumeric.ods
cd out
soffice --headless --convert-to "$CSV_FILTER" --outdir . ./*.ods

rm -f "$OUT"/*.ods "$OUT"/*.csv
cp ./*.ods ./*.csv "$OUT/"
ls -l "$OUT"
