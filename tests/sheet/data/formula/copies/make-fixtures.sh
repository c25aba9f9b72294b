#!/bin/sh
# Regenerates the fixtures of this folder: formulas filled down (which an
# Excel 97-2003 file keeps as shared formulas), one-cell ranges whose corners
# differ in their "$" flags, references to sheets whose names begin with a
# letter outside ASCII, and 3-D references in filled-down formulas.
#
# The source is a flat OpenDocument file written below. LibreOffice turns it
# into an Excel 97-2003 file (copies.xls) and exports every sheet of it twice
# as CSV (UTF-8, comma, double quote): "as shown" (copies-<sheet>.csv, the
# values a calculation must give) and with formulas in place of values in the
# Excel A1 syntax with "," between arguments (copies-formulas-<sheet>.csv, the
# texts the formulas read back as).
#
# Needs LibreOffice, which only the machine that makes the fixtures has; CI
# only reads the committed files:
#   apt-get install -y --no-install-recommends libreoffice-calc-nogui
set -eu

OUT=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# A throwaway LibreOffice profile.
export HOME="$WORK/home"
mkdir -p "$HOME"

num() { printf '<table:table-cell office:value-type="float" office:value="%s"><text:p>%s</text:p></table:table-cell>' "$1" "$1"; }
formula() { printf '<table:table-cell table:formula="of:=%s"/>' "$1"; }
empty() { printf '<table:table-cell/>'; }
row() { printf '<table:table-row>%s</table:table-row>\n' "$1"; }

# One row of the first sheet: its number in A, the filled-down formulas in
# B to G, data in H to K.
first_row() {
  r=$1
  n=$((r + 1))
  printf '%s' "$(num "$r")"
  printf '%s' "$(formula "SUM([.\$A\$1:.A$r])")"
  printf '%s' "$(formula "SUMIF([.J$r:.J$((r + 2))];&quot;&gt;1&quot;;[.K$r:.K$r])")"
  printf '%s' "$(formula "MATCH(3;[.H$n:.H$n];0)")"
  printf '%s' "$(formula "[.A$r]*2+1")"
  printf '%s' "$(formula "[\$'Ünï'.A$r]+[.\$A\$1]")"
  printf '%s' "$(formula "SUM([\$'Лист1'.A\$1:.A$r])")"
}

{
  cat <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet>
<table:table table:name="Лист1">
XML
  row "$(first_row 1)$(num 1)$(empty)$(num 1)$(num 100)"
  row "$(first_row 2)$(num 3)$(empty)$(num 5)$(num 200)"
  row "$(first_row 3)$(num 3)$(empty)$(num 10)$(num 300)"
  row "$(first_row 4)$(num 5)"
  row "$(first_row 5)"
  echo '</table:table>'
  echo '<table:table table:name="Ünï">'
  row "$(num 10)$(formula "[\$'Лист1'.B5]*2")"
  row "$(num 20)$(formula "SUM([\$'Лист1'.A1:.A5])+[.A1]")"
  row "$(num 30)$(formula "SUM([\$'Лист1'.\$A\$1:.A1])")"
  row "$(num 40)$(formula "SUM([\$'Лист1'.\$A\$1:.A2])")"
  row "$(num 50)"
  echo '</table:table>'
  echo '</office:spreadsheet></office:body></office:document>'
} > "$WORK/copies.fods"

cd "$WORK"
mkdir -p out
soffice --headless --convert-to 'xls:MS Excel 97' --outdir out copies.fods
soffice --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1' \
  --outdir out out/copies.xls

# The formula texts LibreOffice shows, in the Excel A1 syntax with "," between
# arguments (set in the throwaway profile).
mkdir -p "$HOME/.config/libreoffice/4/user" formulas
cat > "$HOME/.config/libreoffice/4/user/registrymodifications.xcu" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Syntax"><prop oor:name="Grammar" oor:op="fuse"><value>1</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Syntax"><prop oor:name="SeparatorArg" oor:op="fuse"><value>,</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Syntax"><prop oor:name="SeparatorArrayCol" oor:op="fuse"><value>.</value></prop></item>
</oor:items>
XML
cp out/copies.xls formulas/copies-formulas.xls
soffice --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,true,false,-1' \
  --outdir out formulas/copies-formulas.xls

rm -f "$OUT"/*.xls "$OUT"/*.csv
cp out/*.xls out/*.csv "$OUT/"
ls -l "$OUT"
