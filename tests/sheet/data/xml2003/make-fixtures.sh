#!/bin/sh
# Regenerates the Excel 2003 XML fixtures of this folder and their expected
# display texts.
#
# lo-values.xml: LibreOffice saves a flat OpenDocument file written below as
# "MS Excel 2003 XML", so the file is LibreOffice's own.
# excel-values.xml: written here by hand in the form Excel writes (names
# without prefix, R1C1 formulas, named number formats, rich text, the
# DateTime forms other programs write).
# Then LibreOffice opens each .xml and exports every sheet "as shown" as CSV
# (<file>-<sheet>.csv, UTF-8, comma, double quote): the texts a reader of
# the .xml file must show.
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

# --- the LibreOffice file ---
cat > "$WORK/lo-values.fods" <<'EOF'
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
<office:automatic-styles>
 <number:number-style style:name="Nfixed3"><number:number number:decimal-places="3" number:min-integer-digits="1"/></number:number-style>
 <number:number-style style:name="Ngroup2"><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>
 <number:percentage-style style:name="Npct1"><number:number number:decimal-places="1" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>
 <number:date-style style:name="Ndmy"><number:day number:style="long"/><number:text>.</number:text><number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/></number:date-style>
 <number:time-style style:name="Ntime"><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>
 <style:style style:name="Cfixed3" style:family="table-cell" style:data-style-name="Nfixed3"/>
 <style:style style:name="Cgroup2" style:family="table-cell" style:data-style-name="Ngroup2"/>
 <style:style style:name="Cpct1" style:family="table-cell" style:data-style-name="Npct1"/>
 <style:style style:name="Cdmy" style:family="table-cell" style:data-style-name="Ndmy"/>
 <style:style style:name="Ctime" style:family="table-cell" style:data-style-name="Ntime"/>
 <style:style style:name="Cbold" style:family="table-cell"><style:text-properties fo:font-weight="bold"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:table table:name="Values">
<table:table-row><table:table-cell office:value-type="string"><text:p>Kind</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Value</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Second value</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Numbers</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="42"/><table:table-cell office:value-type="float" office:value="-3.25"/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Formats</text:p></table:table-cell><table:table-cell table:style-name="Cfixed3" office:value-type="float" office:value="2.5"/><table:table-cell table:style-name="Cgroup2" office:value-type="float" office:value="1234567.891"/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Percent</text:p></table:table-cell><table:table-cell table:style-name="Cpct1" office:value-type="percentage" office:value="0.256"/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Date and time</text:p></table:table-cell><table:table-cell table:style-name="Cdmy" office:value-type="date" office:date-value="2024-03-05"/><table:table-cell table:style-name="Ctime" office:value-type="time" office:time-value="PT13H45M30S"/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Text</text:p></table:table-cell><table:table-cell table:style-name="Cbold" office:value-type="string"><text:p>Grüße &amp; &lt;tags&gt;</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Ελληνικά 中文</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Boolean</text:p></table:table-cell><table:table-cell office:value-type="boolean" office:boolean-value="true"/><table:table-cell office:value-type="boolean" office:boolean-value="false"/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Formula</text:p></table:table-cell><table:table-cell table:formula="of:=[.B2]*2"/><table:table-cell table:formula="of:=1/0"/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Merged</text:p></table:table-cell><table:table-cell office:value-type="string" table:number-columns-spanned="2"><text:p>over two</text:p></table:table-cell><table:covered-table-cell/></table:table-row>
<table:table-row/>
<table:table-row><table:table-cell office:value-type="string"><text:p>After a gap</text:p></table:table-cell><table:table-cell/><table:table-cell office:value-type="float" office:value="99"/></table:table-row>
</table:table>
<table:table table:name="Second">
<table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document>
EOF

# --- the file in Excel's own form ---
cat > "$WORK/excel-values.xml" <<'EOF'
<?xml version="1.0"?>
<?mso-application progid="Excel.Sheet"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:o="urn:schemas-microsoft-com:office:office"
 xmlns:x="urn:schemas-microsoft-com:office:excel"
 xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:html="http://www.w3.org/TR/REC-html40">
 <ExcelWorkbook xmlns="urn:schemas-microsoft-com:office:excel">
  <ActiveSheet>1</ActiveSheet>
  <ProtectStructure>False</ProtectStructure>
  <ProtectWindows>False</ProtectWindows>
 </ExcelWorkbook>
 <Styles>
  <Style ss:ID="Default" ss:Name="Normal"><Alignment ss:Vertical="Bottom"/><Font ss:FontName="Arial" ss:Size="10"/></Style>
  <Style ss:ID="sGN"><NumberFormat ss:Format="General Number"/></Style>
  <Style ss:ID="sCur"><NumberFormat ss:Format="Currency"/></Style>
  <Style ss:ID="sFix"><NumberFormat ss:Format="Fixed"/></Style>
  <Style ss:ID="sStd"><NumberFormat ss:Format="Standard"/></Style>
  <Style ss:ID="sPct"><NumberFormat ss:Format="Percent"/></Style>
  <Style ss:ID="sSci"><NumberFormat ss:Format="Scientific"/></Style>
  <Style ss:ID="sYN"><NumberFormat ss:Format="Yes/No"/></Style>
  <Style ss:ID="sTF"><NumberFormat ss:Format="True/False"/></Style>
  <Style ss:ID="sOO"><NumberFormat ss:Format="On/Off"/></Style>
  <Style ss:ID="sSD"><NumberFormat ss:Format="Short Date"/></Style>
  <Style ss:ID="sLD"><NumberFormat ss:Format="Long Date"/></Style>
  <Style ss:ID="sMD"><NumberFormat ss:Format="Medium Date"/></Style>
  <Style ss:ID="sGD"><NumberFormat ss:Format="General Date"/></Style>
  <Style ss:ID="sST"><NumberFormat ss:Format="Short Time"/></Style>
  <Style ss:ID="sMT"><NumberFormat ss:Format="Medium Time"/></Style>
  <Style ss:ID="sLT"><NumberFormat ss:Format="Long Time"/></Style>
  <Style ss:ID="sF3"><NumberFormat ss:Format="0.000"/></Style>
  <Style ss:ID="sISO"><NumberFormat ss:Format="yyyy\-mm\-dd"/></Style>
  <Style ss:ID="sISOT"><NumberFormat ss:Format="yyyy\-mm\-dd\ hh:mm:ss"/></Style>
  <Style ss:ID="sBold" ss:Parent="Default"><Font ss:Bold="1"/><Interior ss:Color="#FFFF00" ss:Pattern="Solid"/></Style>
 </Styles>
 <Worksheet ss:Name="Values">
  <Table>
   <Column ss:Width="80"/>
   <Row>
    <Cell><Data ss:Type="String">Kind</Data></Cell>
    <Cell><Data ss:Type="String">Value</Data></Cell>
    <Cell><Data ss:Type="String">Second value</Data></Cell>
   </Row>
   <Row>
    <Cell><Data ss:Type="String">Numbers</Data></Cell>
    <Cell><Data ss:Type="Number">42</Data></Cell>
    <Cell><Data ss:Type="Number">-1.5E-3</Data></Cell>
   </Row>
   <Row>
    <Cell><Data ss:Type="String">Text</Data></Cell>
    <Cell ss:StyleID="sBold"><Data ss:Type="String">a &amp; b &lt;c&gt;</Data></Cell>
    <Cell><Data ss:Type="String">Grüße 中文</Data></Cell>
   </Row>
   <Row>
    <Cell><Data ss:Type="String">Boolean</Data></Cell>
    <Cell><Data ss:Type="Boolean">1</Data></Cell>
    <Cell><Data ss:Type="Boolean">0</Data></Cell>
   </Row>
   <Row>
    <Cell><Data ss:Type="String">Error</Data></Cell>
    <Cell><Data ss:Type="Error">#DIV/0!</Data></Cell>
    <Cell><Data ss:Type="Error">#N/A</Data></Cell>
   </Row>
   <Row>
    <Cell><Data ss:Type="String">Formula</Data></Cell>
    <Cell ss:Formula="=R[-4]C*2"><Data ss:Type="Number">84</Data></Cell>
    <Cell ss:Formula="=Formats!R2C2+1"><Data ss:Type="Number">2</Data></Cell>
   </Row>
   <Row>
    <Cell><Data ss:Type="String">Index</Data></Cell>
    <Cell ss:Index="4"><Data ss:Type="String">fourth</Data></Cell>
    <Cell><Data ss:Type="String">fifth</Data></Cell>
   </Row>
   <Row>
    <Cell><Data ss:Type="String">Merge</Data></Cell>
    <Cell ss:MergeAcross="1"><Data ss:Type="String">merged</Data></Cell>
    <Cell ss:Index="4"><Data ss:Type="Number">4</Data></Cell>
   </Row>
   <Row>
    <Cell><Data ss:Type="String">Rich text</Data></Cell>
    <Cell><ss:Data ss:Type="String" xmlns="http://www.w3.org/TR/REC-html40"><B>Bold</B> and <Font html:Color="#FF0000">red</Font></ss:Data></Cell>
    <Cell ss:HRef="https://example.org/" x:HRefScreenTip="Tip"><Data ss:Type="String">Link</Data><Comment ss:Author="Me"><ss:Data xmlns="http://www.w3.org/TR/REC-html40"><B>Me:</B> a note</ss:Data></Comment></Cell>
   </Row>
  </Table>
  <WorksheetOptions xmlns="urn:schemas-microsoft-com:office:excel">
   <Selected/>
   <Panes><Pane><Number>3</Number><ActiveRow>2</ActiveRow><ActiveCol>1</ActiveCol></Pane></Panes>
  </WorksheetOptions>
 </Worksheet>
 <Worksheet ss:Name="Formats">
  <Table>
   <Row>
    <Cell><Data ss:Type="String">Format</Data></Cell>
    <Cell><Data ss:Type="String">Value</Data></Cell>
    <Cell><Data ss:Type="String">Second value</Data></Cell>
   </Row>
   <Row><Cell><Data ss:Type="String">General Number</Data></Cell><Cell ss:StyleID="sGN"><Data ss:Type="Number">1</Data></Cell><Cell ss:StyleID="sGN"><Data ss:Type="Number">-1234.5678</Data></Cell></Row>
   <Row><Cell><Data ss:Type="String">Currency</Data></Cell><Cell ss:StyleID="sCur"><Data ss:Type="Number">1234.5</Data></Cell><Cell ss:StyleID="sCur"><Data ss:Type="Number">-0.25</Data></Cell></Row>
   <Row><Cell><Data ss:Type="String">Fixed</Data></Cell><Cell ss:StyleID="sFix"><Data ss:Type="Number">1234.5678</Data></Cell><Cell ss:StyleID="sFix"><Data ss:Type="Number">-0.004</Data></Cell></Row>
   <Row><Cell><Data ss:Type="String">Standard</Data></Cell><Cell ss:StyleID="sStd"><Data ss:Type="Number">1234567.891</Data></Cell><Cell ss:StyleID="sStd"><Data ss:Type="Number">-12</Data></Cell></Row>
   <Row><Cell><Data ss:Type="String">Percent</Data></Cell><Cell ss:StyleID="sPct"><Data ss:Type="Number">0.256</Data></Cell><Cell ss:StyleID="sPct"><Data ss:Type="Number">-1.5</Data></Cell></Row>
   <Row><Cell><Data ss:Type="String">Scientific</Data></Cell><Cell ss:StyleID="sSci"><Data ss:Type="Number">123456</Data></Cell><Cell ss:StyleID="sSci"><Data ss:Type="Number">0.00012</Data></Cell></Row>
   <Row><Cell><Data ss:Type="String">Yes/No</Data></Cell><Cell ss:StyleID="sYN"><Data ss:Type="Number">5</Data></Cell><Cell ss:StyleID="sYN"><Data ss:Type="Number">0</Data></Cell></Row>
   <Row><Cell><Data ss:Type="String">True/False</Data></Cell><Cell ss:StyleID="sTF"><Data ss:Type="Number">-2</Data></Cell><Cell ss:StyleID="sTF"><Data ss:Type="Number">0</Data></Cell></Row>
   <Row><Cell><Data ss:Type="String">On/Off</Data></Cell><Cell ss:StyleID="sOO"><Data ss:Type="Number">1</Data></Cell><Cell ss:StyleID="sOO"><Data ss:Type="Number">0</Data></Cell></Row>
   <Row><Cell><Data ss:Type="String">Short Date</Data></Cell><Cell ss:StyleID="sSD"><Data ss:Type="DateTime">2024-03-05T00:00:00.000</Data></Cell><Cell ss:StyleID="sSD"><Data ss:Type="DateTime">1999-12-31T00:00:00.000</Data></Cell></Row>
   <Row><Cell><Data ss:Type="String">Long Date</Data></Cell><Cell ss:StyleID="sLD"><Data ss:Type="DateTime">2024-03-05T00:00:00.000</Data></Cell></Row>
   <Row><Cell><Data ss:Type="String">Medium Date</Data></Cell><Cell ss:StyleID="sMD"><Data ss:Type="DateTime">2024-03-05T00:00:00.000</Data></Cell></Row>
   <Row><Cell><Data ss:Type="String">General Date</Data></Cell><Cell ss:StyleID="sGD"><Data ss:Type="DateTime">2024-03-05T13:45:00.000</Data></Cell></Row>
   <Row><Cell><Data ss:Type="String">Short Time</Data></Cell><Cell ss:StyleID="sST"><Data ss:Type="DateTime">1899-12-31T13:45:30.000</Data></Cell></Row>
   <Row><Cell><Data ss:Type="String">Medium Time</Data></Cell><Cell ss:StyleID="sMT"><Data ss:Type="DateTime">1899-12-31T13:45:30.000</Data></Cell></Row>
   <Row><Cell><Data ss:Type="String">Long Time</Data></Cell><Cell ss:StyleID="sLT"><Data ss:Type="DateTime">1899-12-31T13:45:30.000</Data></Cell></Row>
   <Row><Cell><Data ss:Type="String">0.000</Data></Cell><Cell ss:StyleID="sF3"><Data ss:Type="Number">2.5</Data></Cell></Row>
   <Row><Cell><Data ss:Type="String">yyyy-mm-dd</Data></Cell><Cell ss:StyleID="sISO"><Data ss:Type="DateTime">2024-03-05T00:00:00.000</Data></Cell><Cell ss:StyleID="sISO"><Data ss:Type="DateTime">1900-03-01T00:00:00.000</Data></Cell></Row>
   <Row><Cell><Data ss:Type="String">Full DateTime</Data></Cell><Cell ss:StyleID="sISOT"><Data ss:Type="DateTime">2024-03-05T13:45:30.000</Data></Cell></Row>
   <Row><Cell><Data ss:Type="String">No milliseconds</Data></Cell><Cell ss:StyleID="sISOT"><Data ss:Type="DateTime">2024-03-05T13:45:30</Data></Cell></Row>
   <Row><Cell><Data ss:Type="String">Fewer digits</Data></Cell><Cell ss:StyleID="sISOT"><Data ss:Type="DateTime">2024-03-05T13:45:30.5</Data></Cell></Row>
   <Row><Cell><Data ss:Type="String">No seconds</Data></Cell><Cell ss:StyleID="sISOT"><Data ss:Type="DateTime">2024-03-05T13:45</Data></Cell></Row>
   <Row><Cell><Data ss:Type="String">Date only</Data></Cell><Cell ss:StyleID="sISOT"><Data ss:Type="DateTime">2024-03-05</Data></Cell></Row>
  </Table>
 </Worksheet>
</Workbook>
EOF

cd "$WORK"
mkdir -p out
soffice --headless --convert-to 'xml:MS Excel 2003 XML' --outdir out lo-values.fods
cp excel-values.xml out/
cd out
# LibreOffice guesses the filter of an .xml file by its content.
for f in ./*.xml; do
  soffice --headless --infilter='MS Excel 2003 XML' --convert-to "$CSV_FILTER" --outdir . "$f"
done

rm -f "$OUT"/*.xml "$OUT"/*.csv
cp ./*.xml ./*.csv "$OUT/"
ls -l "$OUT"
