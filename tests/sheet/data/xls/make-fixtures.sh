#!/bin/sh
# Regenerates the .xls fixtures of this folder and their expected display texts.
#
# The source workbooks are flat OpenDocument files written below. LibreOffice
# turns each into an Excel 97-2003 file ("MS Excel 97"); Gnumeric turns the
# sources of the "-95" files, by way of such an Excel 97-2003 file, into
# Excel 95 files (LibreOffice no longer writes Excel 95). LibreOffice exports
# each sheet of every source "as shown" as CSV (<file>-<sheet>.csv, UTF-8,
# comma, double quote): the texts a reader of the .xls file must show.
#
# The sources of the Excel 95 files hold ASCII texts only: Gnumeric writes its
# Excel 95 files with code page 1200 (UTF-16) and stores ASCII texts as 8-bit
# bytes but any other text as UTF-16LE bytes counted in bytes, which both
# LibreOffice and Gnumeric then show cut at the first zero byte.
#
# Needs LibreOffice, Gnumeric and openpyxl, which only the machine that makes
# the fixtures has; CI only reads the committed files:
#   apt-get install -y --no-install-recommends libreoffice-calc-nogui gnumeric python3-openpyxl
set -eu

OUT=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# A throwaway LibreOffice profile.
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

# Number styles and the cell styles that use them.
styles() {
  cat <<'EOF'
<office:automatic-styles>
 <number:date-style style:name="Niso"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
 <number:date-style style:name="Nde"><number:day number:style="long"/><number:text>.</number:text><number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/></number:date-style>
 <number:date-style style:name="Nmmm"><number:month number:textual="true"/><number:text> </number:text><number:day/><number:text>, </number:text><number:year number:style="long"/></number:date-style>
 <number:date-style style:name="Ndt"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/><number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/></number:date-style>
 <number:time-style style:name="Ntime"><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>
 <number:time-style style:name="Nampm"><number:hours/><number:text>:</number:text><number:minutes number:style="long"/><number:text> </number:text><number:am-pm/></number:time-style>
 <number:time-style style:name="Nelapsed" number:truncate-on-overflow="false"><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>
 <number:percentage-style style:name="Npct0"><number:number number:decimal-places="0" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>
 <number:percentage-style style:name="Npct2"><number:number number:decimal-places="2" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>
 <number:currency-style style:name="Nusd"><number:currency-symbol number:language="en" number:country="US">$</number:currency-symbol><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:currency-style>
 <number:currency-style style:name="Neur"><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/><number:text> </number:text><number:currency-symbol number:language="de" number:country="DE">€</number:currency-symbol></number:currency-style>
 <number:number-style style:name="Nfrac1"><number:fraction number:min-integer-digits="0" number:min-numerator-digits="1" number:min-denominator-digits="1"/></number:number-style>
 <number:number-style style:name="Nfrac2"><number:fraction number:min-integer-digits="0" number:min-numerator-digits="2" number:min-denominator-digits="2"/></number:number-style>
 <number:number-style style:name="Nsci"><number:scientific-number number:decimal-places="2" number:min-integer-digits="1" number:min-exponent-digits="2"/></number:number-style>
 <number:number-style style:name="Ngroup0"><number:number number:decimal-places="0" number:min-integer-digits="1" number:grouping="true"/></number:number-style>
 <number:number-style style:name="Ngroup2"><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>
 <number:number-style style:name="Nfixed3"><number:number number:decimal-places="3" number:min-integer-digits="1"/></number:number-style>
 <number:number-style style:name="Nzero5"><number:number number:decimal-places="0" number:min-integer-digits="5"/></number:number-style>
 <number:boolean-style style:name="Nbool"><number:boolean/></number:boolean-style>
 <number:text-style style:name="Ntext"><number:text-content/></number:text-style>
 <style:style style:name="Ciso" style:family="table-cell" style:data-style-name="Niso"/>
 <style:style style:name="Cde" style:family="table-cell" style:data-style-name="Nde"/>
 <style:style style:name="Cmmm" style:family="table-cell" style:data-style-name="Nmmm"/>
 <style:style style:name="Cdt" style:family="table-cell" style:data-style-name="Ndt"/>
 <style:style style:name="Ctime" style:family="table-cell" style:data-style-name="Ntime"/>
 <style:style style:name="Campm" style:family="table-cell" style:data-style-name="Nampm"/>
 <style:style style:name="Celapsed" style:family="table-cell" style:data-style-name="Nelapsed"/>
 <style:style style:name="Cpct0" style:family="table-cell" style:data-style-name="Npct0"/>
 <style:style style:name="Cpct2" style:family="table-cell" style:data-style-name="Npct2"/>
 <style:style style:name="Cusd" style:family="table-cell" style:data-style-name="Nusd"/>
 <style:style style:name="Ceur" style:family="table-cell" style:data-style-name="Neur"/>
 <style:style style:name="Cfrac1" style:family="table-cell" style:data-style-name="Nfrac1"/>
 <style:style style:name="Cfrac2" style:family="table-cell" style:data-style-name="Nfrac2"/>
 <style:style style:name="Csci" style:family="table-cell" style:data-style-name="Nsci"/>
 <style:style style:name="Cgroup0" style:family="table-cell" style:data-style-name="Ngroup0"/>
 <style:style style:name="Cgroup2" style:family="table-cell" style:data-style-name="Ngroup2"/>
 <style:style style:name="Cfixed3" style:family="table-cell" style:data-style-name="Nfixed3"/>
 <style:style style:name="Czero5" style:family="table-cell" style:data-style-name="Nzero5"/>
 <style:style style:name="Cbool" style:family="table-cell" style:data-style-name="Nbool"/>
 <style:style style:name="Ctext" style:family="table-cell" style:data-style-name="Ntext"/>
</office:automatic-styles>
EOF
}

# Cell writers: label, then the cell.
num() { printf '<table:table-cell office:value-type="float" office:value="%s"><text:p>%s</text:p></table:table-cell>' "$1" "$1"; }
txt() { printf '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' "$1"; }
styled() { printf '<table:table-cell table:style-name="%s" office:value-type="float" office:value="%s"/>' "$1" "$2"; }
dated() { printf '<table:table-cell table:style-name="%s" office:value-type="date" office:date-value="%s"/>' "$1" "$2"; }
timed() { printf '<table:table-cell table:style-name="%s" office:value-type="time" office:time-value="%s"/>' "$1" "$2"; }
bool() { printf '<table:table-cell table:style-name="Cbool" office:value-type="boolean" office:boolean-value="%s"/>' "$1"; }
boolformula() { printf '<table:table-cell table:style-name="Cbool" table:formula="of:=%s"/>' "$1"; }
formula() { printf '<table:table-cell table:formula="of:=%s"/>' "$1"; }
empty() { printf '<table:table-cell/>'; }
row() { printf '<table:table-row>%s</table:table-row>\n' "$1"; }

# Every cell kind, several formats, merged cells, a comment, a hyperlink.
# With "ascii", only ASCII texts (for Excel 95).
cells_fods() {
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
  if [ "$1" = ascii ]; then
    row "$(txt Accents)$(txt 'Gruesse aus Koeln')$(txt 'no accents')"
  else
    row "$(txt Unicode)$(txt 'Grüße aus Köln')$(txt 'Ελληνικά 中文 Привет')"
  fi
  row "$(txt 'Leading zero')$(txt 007)$(styled Czero5 42)"
  row "$(txt Boolean)$(bool true)$(bool false)"
  row "$(txt 'Boolean formulas')$(boolformula 'TRUE()')$(boolformula '1&gt;2')"
  row "$(txt 'Unformatted boolean formulas')$(formula 'TRUE()')$(formula '1&gt;2')"
  row "$(txt Errors)$(formula '1/0')$(formula 'NA()')"
  row "$(txt 'More errors')$(formula '10^1000')$(formula '&quot;a&quot;+1')"
  row "$(txt 'Name and reference errors')$(formula 'FOOBAR()')$(formula '#REF!')"
  row "$(txt 'Number formulas')$(formula '[.B2]*2')$(formula 'SUM([.B2:.C3])')"
  row "$(txt 'Text formulas')$(formula 'CONCATENATE(&quot;ab&quot;;&quot;cd&quot;)')$(formula '&quot;&quot;')"
  row "$(txt 'Empty cells')$(empty)$(num 1)"
  row "$(empty)$(empty)$(empty)"
  row "$(txt 'After a gap')$(num 99)"
  echo '</table:table>'
  echo '<table:table table:name="Formats">'
  row "$(txt Format)$(txt Value)"
  row "$(txt 'YYYY-MM-DD')$(dated Ciso 2024-03-05)"
  row "$(txt 'DD.MM.YYYY')$(dated Cde 1999-12-31)"
  row "$(txt 'MMM D, YYYY')$(dated Cmmm 2021-07-04)"
  row "$(txt 'Date and time')$(dated Cdt 2024-02-29T13:45:00)"
  row "$(txt '1900-03-01')$(dated Ciso 1900-03-01)"
  row "$(txt '1900-01-15')$(dated Ciso 1900-01-15)"
  row "$(txt 'HH:MM:SS')$(timed Ctime PT08H05M09S)"
  row "$(txt 'H:MM AM/PM')$(timed Campm PT15H30M00S)"
  row "$(txt 'Elapsed [HH]:MM:SS')$(styled Celapsed 1.5)"
  row "$(txt 'Percent 0%')$(styled Cpct0 0.256)"
  row "$(txt 'Percent 0.00%')$(styled Cpct2 -0.01234)"
  row "$(txt 'Currency $')$(styled Cusd 1234.5)"
  [ "$1" = ascii ] || row "$(txt 'Currency €')$(styled Ceur -9876.543)"
  row "$(txt 'Fraction # ?/?')$(styled Cfrac1 3.25)"
  row "$(txt 'Fraction # ??/??')$(styled Cfrac2 0.3333)"
  row "$(txt 'Scientific')$(styled Csci 123456)"
  row "$(txt 'Grouped #,##0')$(styled Cgroup0 1234567.89)"
  row "$(txt 'Grouped #,##0.00')$(styled Cgroup2 -1234.5)"
  row "$(txt 'Fixed 0.000')$(styled Cfixed3 2.5)"
  row "$(txt 'Text format @')$(styled Ctext 987.654)"
  row "$(txt 'General')$(num 0.1)"
  echo '</table:table>'
  echo '<table:table table:name="Layout">'
  row '<table:table-cell office:value-type="string" table:number-columns-spanned="3" table:number-rows-spanned="1"><text:p>Merged over three columns</text:p></table:table-cell><table:covered-table-cell/><table:covered-table-cell/>'
  row "$(txt 'Has a comment')"'<table:table-cell office:value-type="float" office:value="5"><office:annotation><dc:creator>Fixture</dc:creator><text:p>A note on B2</text:p></office:annotation><text:p>5</text:p></table:table-cell>'
  row '<table:table-cell office:value-type="string"><text:p><text:a xlink:href="https://example.org/page?a=1" xlink:type="simple">Example link</text:a></text:p></table:table-cell>'"$(num 7)"
  row '<table:table-cell office:value-type="float" office:value="10" table:number-columns-spanned="2" table:number-rows-spanned="2"><text:p>10</text:p></table:table-cell><table:covered-table-cell/>'"$(txt beside)"
  row '<table:covered-table-cell/><table:covered-table-cell/>'"$(txt below)"
  echo '</table:table>'
  echo '</office:spreadsheet></office:body></office:document>'
}

# The 1904 date system.
date1904_fods() {
  header
  styles
  echo '<office:body><office:spreadsheet>'
  echo '<table:calculation-settings><table:null-date table:date-value="1904-01-01"/></table:calculation-settings>'
  echo '<table:table table:name="Dates">'
  row "$(txt Kind)$(txt Value)"
  row "$(txt 'Date')$(dated Ciso 2024-03-05)"
  row "$(txt 'Start of the system')$(dated Ciso 1904-01-02)"
  row "$(txt 'Date and time')$(dated Cdt 1999-12-31T23:59:00)"
  row "$(txt 'Time only')$(timed Ctime PT12H00M00S)"
  row "$(txt 'German date')$(dated Cde 2010-10-10)"
  row "$(txt 'Number')$(num 1.5)"
  row "$(txt 'Date formula')$(formula '[.B2]+1')"
  echo '</table:table>'
  echo '</office:spreadsheet></office:body></office:document>'
}

# A shared string table long enough to continue over several CONTINUE
# records, with 8-bit and 16-bit strings.
sst_fods() {
  header
  echo '<office:body><office:spreadsheet>'
  echo '<table:table table:name="Strings">'
  i=1
  while [ $i -le 2500 ]; do
    case $((i % 5)) in
      0) s="Straße $i" ;;
      1) s="Текст $i" ;;
      *) s="Text $i" ;;
    esac
    row "$(txt "$s")"
    i=$((i + 1))
  done
  echo '</table:table>'
  echo '</office:spreadsheet></office:body></office:document>'
}

# Formulas of many kinds, formulas filled down (which the file keeps as shared
# formulas), references to other sheets (one with a "-" in its name), a
# defined name, a print range and print titles.
formulas_fods() {
  header
  echo '<office:body><office:spreadsheet>'
  echo '<table:named-expressions><table:named-range table:name="Total" table:base-cell-address="$Data.$A$1" table:cell-range-address="$Data.$B$2:.$B$4"/></table:named-expressions>'
  echo '<table:table table:name="Data" table:print-ranges="$Data.$A$1:.$B$4">'
  echo '<table:table-header-rows>'
  row "$(txt Item)$(txt Amount)"
  echo '</table:table-header-rows>'
  row "$(txt a)$(num 10)"
  row "$(txt b)$(num 20)"
  row "$(txt c)$(num 30)"
  echo '</table:table>'
  echo '<table:table table:name="Calc" table:print-ranges="$Calc.$A$1:.$D$5">'
  row "$(num 1)$(formula '[.A1]+[.A2]*2')$(formula '[.A1]*10')$(formula '[$Data.B2]+[.A1]')"
  row "$(num 2)$(formula '([.A1]+[.A2])*2')$(formula '[.A2]*10')$(formula '[$Data.B3]+[.A2]')"
  row "$(num 3)$(formula '-[.A1]^2')$(formula '[.A3]*10')$(formula '[$Data.B4]+[.A3]')"
  row "$(num 4)$(formula '[.A1]&amp;&quot;x&quot;')$(formula '[.A4]*10')$(formula '[$Data.B5]+[.A4]')"
  row "$(num 5)$(formula '[.A1]&lt;&gt;[.A2]')$(formula '[.A5]*10')$(formula '[$Data.B6]+[.A5]')"
  row "$(empty)$(formula '[.A3]&gt;=2')"
  row "$(empty)$(formula '50%')"
  row "$(empty)$(formula 'SUM([$Data.B2:.B4])')"
  row "$(empty)$(formula '[$Data.$B$2]*2')"
  row "$(empty)$(formula "[\$'Data-1'.A1]+1")"
  row "$(empty)$(formula 'IF([.A1]&gt;1;&quot;big&quot;;&quot;small&quot;)')"
  row "$(empty)$(formula 'ROUND([.A5]/3;2)')"
  row "$(empty)$(formula 'AVERAGE([.A1:.A5])+MAX([.A1:.A5])-MIN([.A1:.A5])')"
  row "$(empty)$(formula '&quot;say &quot;&quot;hi&quot;&quot;&quot;')"
  row "$(empty)$(formula '[.$A$1]+[.A$2]+[.$A3]')"
  row "$(empty)$(formula 'SUM(Total)')"
  row "$(empty)$(formula '3.5*2')"
  row "$(empty)$(formula 'LEN(&quot;abc&quot;)+ABS(-2)')"
  row "$(empty)$(formula 'COUNT([.A1:.A5];[.C1])')"
  row "$(empty)$(formula 'NOT(TRUE())')"
  row "$(empty)$(formula '[.A1]/0')"
  row "$(empty)$(formula 'SUM([.A1:.A5])')"
  row "$(empty)$(formula "SUM([\$Data.B2:\$'Data-1'.B4])")"
  row "$(empty)$(formula 'UPPER(&quot;abc&quot;)&amp;LOWER(&quot;DEF&quot;)')"
  echo '</table:table>'
  echo '<table:table table:name="Data-1">'
  row "$(num 7)$(num 8)"
  row "$(empty)$(num 9)"
  echo '</table:table>'
  echo '</office:spreadsheet></office:body></office:document>'
}

cells_fods latin > "$WORK/cells.fods"
cells_fods ascii > "$WORK/cells-95.fods"
date1904_fods > "$WORK/date1904.fods"
cp "$WORK/date1904.fods" "$WORK/date1904-95.fods"
sst_fods > "$WORK/sst.fods"
formulas_fods > "$WORK/formulas.fods"
cp "$WORK/formulas.fods" "$WORK/formulas-95.fods"

cd "$WORK"
soffice --headless --convert-to 'xls:MS Excel 97' --outdir "$WORK/xls" ./*.fods
mkdir -p out
for name in cells date1904 sst formulas; do
  cp "xls/$name.xls" out/
done
for name in cells-95 date1904-95 formulas-95; do
  ssconvert -T Gnumeric_Excel:excel_biff7 "xls/$name.xls" "out/$name.xls"
done
soffice --headless --convert-to "$CSV_FILTER" --outdir out ./*.fods

# Files from sources openpyxl writes; Gnumeric writes the Excel 95 files (in
# code page 1252 from such a source):
# - names-95.xls: sheet names the code page cannot hold; Gnumeric writes
#   each of the two Chinese names as "??".
# - longformula-95.xls: a formula whose tokens go on in a CONTINUE record
#   (an Excel 5 record holds 2080 bytes at most; the sum of 450 cells takes
#   2249).
# - longtext-95.xls: texts longer than one record (2072 characters fit in
#   a LABEL record, one more goes on in a CONTINUE record, 5000 take two, the
#   longest text a cell holds takes 15) and a formula whose text result
#   goes on from its STRING record into a CONTINUE record.
# The CSVs are exported from the .xls files themselves; LibreOffice names
# the sheets it renames after their position.
/usr/bin/python3 - "$WORK" <<'PY'
import os
import sys
from openpyxl import Workbook
from openpyxl.chart import BarChart, Reference
wb = Workbook()
ws = wb.active
ws.title = "Data"
ws.append(["first", 1])
for name, text, number in (("数据", "second", 2), ("表格", "third", 3), ("Straße", "fourth", 4)):
    wb.create_sheet(name).append([text, number])
wb.save(os.path.join(sys.argv[1], "names.xlsx"))
wb = Workbook()
ws = wb.active
ws.title = "Sum"
for i in range(1, 451):
    ws.cell(i, 1, i)
ws.cell(1, 2, "=" + "+".join("A%d" % i for i in range(1, 451)))
ws.cell(2, 2, "=A1*2")
wb.save(os.path.join(sys.argv[1], "longformula.xlsx"))
wb = Workbook()
ws = wb.active
ws.title = "Data"
for i in range(1, 11):
    ws.append([i, i * i])
chart = BarChart()
chart.add_data(Reference(ws, min_col=2, min_row=1, max_row=10))
ws.add_chart(chart, "D2")
wb.create_sheet("After").append(["after", 5])
wb.save(os.path.join(sys.argv[1], "chart.xlsx"))
wb = Workbook()
ws = wb.active
ws.title = "Texts"
def words(n):
    return "".join("w%05d " % i for i in range(n // 7 + 1))[:n]
for label, length in (("fits its record", 2072), ("one byte on", 2073), ("two CONTINUE records", 5000),
                      ("longest text", 32767)):
    ws.append([label, words(length)])
ws.append(["formula", '=REPT("ab",1500)'])
ws.append(["after", "short"])
wb.save(os.path.join(sys.argv[1], "longtext.xlsx"))
PY
for name in names longformula; do
  ssconvert -T Gnumeric_Excel:excel_biff7 "$name.xlsx" "out/$name-95.xls"
  soffice --headless --convert-to "$CSV_FILTER" --outdir out "out/$name-95.xls"
done
# LibreOffice shows a LABEL's text cut at the end of its record; Gnumeric,
# which wrote the file, shows every character, so its own CSV export holds
# the expected texts.
ssconvert -T Gnumeric_Excel:excel_biff7 longtext.xlsx out/longtext-95.xls
ssconvert -T Gnumeric_stf:stf_csv out/longtext-95.xls out/longtext-95-Texts.csv
# chart.xls: an embedded chart, whose records form a substream of their own
# inside its sheet's, and a sheet after it.
soffice --headless --convert-to 'xls:MS Excel 97' --outdir out chart.xlsx
soffice --headless --convert-to "$CSV_FILTER" --outdir out out/chart.xls

# The formula texts LibreOffice shows for the .xls files, in the Excel A1
# syntax with "," between arguments (set in the throwaway profile), exported
# as CSV with formulas in place of values: <file>-formulas-<sheet>.csv.
mkdir -p "$HOME/.config/libreoffice/4/user" formulas
cat > "$HOME/.config/libreoffice/4/user/registrymodifications.xcu" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Syntax"><prop oor:name="Grammar" oor:op="fuse"><value>1</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Syntax"><prop oor:name="SeparatorArg" oor:op="fuse"><value>,</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Syntax"><prop oor:name="SeparatorArrayCol" oor:op="fuse"><value>.</value></prop></item>
</oor:items>
EOF
for name in formulas formulas-95; do
  cp "out/$name.xls" "formulas/$name-formulas.xls"
done
soffice --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,true,false,-1' \
  --outdir out formulas/*.xls

rm -f "$OUT"/*.xls "$OUT"/*.csv
cp out/*.xls out/*.csv "$OUT/"
ls -l "$OUT"
