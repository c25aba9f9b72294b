#!/bin/sh
# Regenerates the LibreOffice-made HTML fixture of this folder and its
# expected display texts.
#
# The source is a flat OpenDocument file written below. LibreOffice saves it
# as HTML ("HTML (StarCalc)": one table per sheet) and exports every sheet
# "as shown" as CSV (<file>-<sheet>.csv, UTF-8, comma, double quote): the
# texts a reader of the HTML file must show.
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

txt() { printf '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' "$1"; }
num() { printf '<table:table-cell office:value-type="float" office:value="%s"><text:p>%s</text:p></table:table-cell>' "$1" "$1"; }
styled() { printf '<table:table-cell table:style-name="C%s" office:value-type="%s" office:%s="%s"/>' "$1" "$2" "$3" "$4"; }
empty() { printf '<table:table-cell/>'; }
row() { printf '<table:table-row>%s</table:table-row>\n' "$1"; }

cat > "$WORK/tables.fods" <<FODS
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <number:number-style style:name="Ngroup2"><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>
 <number:number-style style:name="Nfixed3"><number:number number:decimal-places="3" number:min-integer-digits="1"/></number:number-style>
 <number:percentage-style style:name="Npct2"><number:number number:decimal-places="2" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>
 <number:percentage-style style:name="Npct0"><number:number number:decimal-places="0" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>
 <number:currency-style style:name="Nusd"><number:currency-symbol number:language="en" number:country="US">\$</number:currency-symbol><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:currency-style>
 <number:date-style style:name="Niso"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
 <number:time-style style:name="Ntime"><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>
 <style:style style:name="Cgroup2" style:family="table-cell" style:data-style-name="Ngroup2"/>
 <style:style style:name="Cfixed3" style:family="table-cell" style:data-style-name="Nfixed3"/>
 <style:style style:name="Cpct2" style:family="table-cell" style:data-style-name="Npct2"/>
 <style:style style:name="Cpct0" style:family="table-cell" style:data-style-name="Npct0"/>
 <style:style style:name="Cusd" style:family="table-cell" style:data-style-name="Nusd"/>
 <style:style style:name="Ciso" style:family="table-cell" style:data-style-name="Niso"/>
 <style:style style:name="Ctime" style:family="table-cell" style:data-style-name="Ntime"/>
 <style:style style:name="Cfancy" style:family="table-cell"><style:table-cell-properties fo:background-color="#ffff00" fo:border="0.06pt solid #ff0000"/><style:text-properties fo:font-weight="bold" fo:color="#0000ff"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:table table:name="Values">
$(row "$(txt Kind)$(txt Value)$(txt 'Second value')")
$(row "$(txt Integer)$(num 42)$(num -7)")
$(row "$(txt Decimal)$(num 3.25)$(num -0.5)")
$(row "$(txt Large)$(num 123456789)$(num 1000000)")
$(row "$(txt Grouped)$(styled group2 float value 1234.5)$(styled group2 float value -98765.432)")
$(row "$(txt Fixed)$(styled fixed3 float value 2.5)$(styled fixed3 float value 0.125)")
$(row "$(txt Percent)$(styled pct2 percentage value 0.125)$(styled pct0 percentage value 0.5)")
$(row "$(txt Currency)$(styled usd currency value 1234.5)$(styled usd currency value 0.25)")
$(row "$(txt Date)$(styled iso date date-value 2024-03-05)$(styled iso date date-value 1999-12-31)")
$(row "$(txt Time)$(styled time time time-value PT08H05M09S)$(styled time time time-value PT23H59M00S)")
$(row "$(txt Text)$(txt 'a &amp; b &lt;c&gt; "d"')$(txt 'Grüße aus Köln')")
$(row "$(txt 'Leading zeros')$(txt 007)$(txt 01234)")
$(row "$(txt Boolean text)$(txt TRUE)$(txt FALSE)")
$(row "$(txt 'Long digits')$(txt '1,234,567,890,123,456')$(txt '-98,765,432,109,876.54')")
</table:table>
<table:table table:name="Layout">
$(row '<table:table-cell office:value-type="string" table:number-columns-spanned="2" table:number-rows-spanned="1"><text:p>Over two columns</text:p></table:table-cell><table:covered-table-cell/>'"$(txt right)")
$(row '<table:table-cell office:value-type="string" table:number-columns-spanned="1" table:number-rows-spanned="2"><text:p>Over two rows</text:p></table:table-cell>'"$(txt b2)$(txt c2)")
$(row '<table:covered-table-cell/>'"$(txt b3)$(txt c3)")
$(row "$(txt a4)$(empty)$(txt c4)")
$(row '<table:table-cell office:value-type="string"><text:p><text:a xlink:href="https://example.org/page?a=1&amp;b=2" xlink:type="simple">Example link</text:a></text:p></table:table-cell>'"$(num 7)")
$(row '<table:table-cell table:style-name="Cfancy" office:value-type="string"><text:p>Bold blue on yellow</text:p></table:table-cell>'"$(txt plain)")
$(row '<table:table-cell office:value-type="string"><text:p>first line</text:p><text:p>second line</text:p></table:table-cell>'"$(txt end)")
</table:table>
<table:table table:name="Second">
$(row "$(txt x)$(num 1.5)")
</table:table>
</office:spreadsheet></office:body></office:document>
FODS

cd "$WORK"
mkdir -p out
soffice --headless --convert-to 'html:HTML (StarCalc)' --outdir out tables.fods
soffice --headless --convert-to "$CSV_FILTER" --outdir out tables.fods

rm -f "$OUT"/tables.html "$OUT"/tables-*.csv
cp out/tables.html out/tables-*.csv "$OUT/"
ls -l "$OUT"
