#!/usr/bin/python3
"""Writes the workbooks of this folder and the texts LibreOffice shows for them.

- implied.xlsx (built by hand): cells that name the number formats East
  Asian Excel saves by id alone (27-36, 50-62, 67-72), with no numFmt of
  their own, and ids no Excel defines (23, 82). Japanese Excel writes its
  default dates so. The package names no language, so LibreOffice (en-US)
  shows the short date or the time.
- sections.xlsx (openpyxl): text sections of number formats on text cells
  ('"KABA:"@', '_(@_)', a fourth section), months before minutes
  ('d-mmm mm:ss'), the built-in format 37 ('#,##0 ;(#,##0)'), scientific
  formats with few exponent digits or grouped mantissas, and fractions of
  whole numbers ('# 0/0'). LibreOffice turns it into sections.xls (Excel
  97-2003) and sections.ods; Gnumeric into sections-95.xls (Excel 95) and
  sections-gnumeric.ods, whose '0.0E+##' has no exponent digits and whose
  text cells hold the texts Gnumeric shows. sections.xml is the same sheet
  as Excel writes Excel 2003 XML (LibreOffice's import of it loses custom
  formats, so it shows what sections.xlsx shows).

LibreOffice exports each file "as shown" as CSV (<file>-<sheet>.csv, the dot
of the extension a '-'): the texts a reader must show.

Needs openpyxl, LibreOffice and Gnumeric (Debian: python3-openpyxl
libreoffice-calc-nogui gnumeric), which only the machine that makes the
fixtures has; CI only reads the committed files. Run from any folder:
  /usr/bin/python3 make-fixtures.py
"""
import os
import shutil
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

from openpyxl import Workbook

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from lo_xlsx import write_xlsx_package  # noqa: E402

CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1"

IMPLIED_IDS = [23] + list(range(27, 37)) + list(range(50, 63)) + list(range(67, 73)) + [82]
# 23 March 1964, at noon, noon alone, and a negative serial.
IMPLIED_VALUES = [23459, 23459.5, 0.5, -1234.5]

SECTIONS = [
    ('"KABA:"@', ["ASC", 12.5]),
    ('"書式に漢字:"@', ["ASC", 12.5]),
    ('_(@_)', ["ASC", 12.5]),
    ('0.0;-0.0;0;"T:"@" end"', ["ASC", -3.25]),
    ('0;"N"@', ["ASC", -3]),
    ('@"!"', ["ASC", 7]),
    ('0.0E+##', [0.5, -0.000283, 123456, 0]),
    ('0.00E+#', [0.5, -0.000283, 123456, 0]),
    ('# 0/0', [5, 2.5, 0.25]),
    ('0/0', [5, 2.5, 0.25]),
    ('# ?/?', [5, 2.5, 0.25]),
    ('#,##0.0E+0', [0.000132626, 706397, 12345678, -5]),
    ('##,##0.00E+00', [123456789, 1234, -5]),
    # 15 March 2023 00:52:27, 15 March 2024 00:52:27, 1 January 1900, noon
    ('d-mmm mm:ss', [45000.0364236111, 45366.0364236111, 1, 0.5]),
    ('d-mm mm:ss', [45000.0364236111, 45366.0364236111, 1, 0.5]),
    ('ddd d-mmm mm:ss', [45000.0364236111, 45366.0364236111, 1, 0.5]),
    ('#,##0 ;(#,##0)', [123456, -123456, 0, 1.5]),
]


def write_implied(path):
    xfs = '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>' + "".join(
        '<xf numFmtId="%d" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>' % i
        for i in IMPLIED_IDS)
    styles = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
              '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
              '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
              '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
              '<borders count="1"><border/></borders>'
              '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
              '<cellXfs count="%d">%s</cellXfs></styleSheet>') % (len(IMPLIED_IDS) + 1, xfs)
    rows = []
    for r, i in enumerate(IMPLIED_IDS, start=1):
        cells = '<c r="A%d"><v>%d</v></c>' % (r, i)
        for col, v in zip("BCDE", IMPLIED_VALUES):
            cells += '<c r="%s%d" s="%d"><v>%r</v></c>' % (col, r, r, v)
        rows.append('<row r="%d">%s</row>' % (r, cells))
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
             '<sheetData>%s</sheetData></worksheet>') % "".join(rows)
    write_xlsx_package(path, sheet, styles)


def write_sections(path):
    wb = Workbook()
    ws = wb.active
    ws.title = "Cases"
    ws.append(["code", "value 1", "value 2", "value 3", "value 4"])
    for code, values in SECTIONS:
        ws.append([code] + values)
        for c in range(2, len(values) + 2):
            ws.cell(ws.max_row, c).number_format = code
    wb.save(path)


def write_excel_xml(path):
    # Named styles with their formats (Excel escapes a format's blanks and
    # minus signs with '\\'), numbers as Number, texts as String.
    def excel_code(code):
        out, quoted = "", False
        for ch in code:
            quoted = quoted != (ch == '"')
            out += "\\" + ch if ch in " -" and not quoted else ch
        return out

    styles = "".join('  <Style ss:ID="s%d"><NumberFormat ss:Format="%s"/></Style>\n'
                     % (i + 21, escape(excel_code(code), {'"': "&quot;"})) for i, (code, _) in enumerate(SECTIONS))
    rows = ['   <Row><Cell><Data ss:Type="String">code</Data></Cell>' + "".join(
        '<Cell><Data ss:Type="String">value %d</Data></Cell>' % i for i in range(1, 5)) + '</Row>\n']
    for i, (code, values) in enumerate(SECTIONS):
        cells = '<Cell><Data ss:Type="String">%s</Data></Cell>' % escape(code)
        for v in values:
            kind = "String" if isinstance(v, str) else "Number"
            cells += '<Cell ss:StyleID="s%d"><Data ss:Type="%s">%s</Data></Cell>' % (
                i + 21, kind, escape(v) if isinstance(v, str) else repr(float(v)))
        rows.append("   <Row>%s</Row>\n" % cells)
    text = ('<?xml version="1.0"?>\n<?mso-application progid="Excel.Sheet"?>\n'
            '<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet"\n'
            ' xmlns:o="urn:schemas-microsoft-com:office:office"\n'
            ' xmlns:x="urn:schemas-microsoft-com:office:excel"\n'
            ' xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">\n'
            ' <Styles>\n  <Style ss:ID="Default" ss:Name="Normal"><Font ss:FontName="Arial" ss:Size="10"/></Style>\n'
            + styles + ' </Styles>\n <Worksheet ss:Name="Cases">\n  <Table>\n' + "".join(rows)
            + '  </Table>\n </Worksheet>\n</Workbook>\n')
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def run(args, env):
    subprocess.run(args, check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    work = tempfile.mkdtemp()
    try:
        env = dict(os.environ, HOME=work, LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8")
        path = lambda name: os.path.join(HERE, name)  # noqa: E731
        write_implied(path("implied.xlsx"))
        write_sections(path("sections.xlsx"))
        write_excel_xml(path("sections.xml"))
        for target, name in (("xls:MS Excel 97", "sections.xls"), ("ods", "sections.ods")):
            run(["soffice", "--headless", "--convert-to", target, "--outdir", work, path("sections.xlsx")], env)
            shutil.copyfile(os.path.join(work, name), path(name))
        run(["ssconvert", "-T", "Gnumeric_Excel:excel_biff7", path("sections.xlsx"), path("sections-95.xls")], env)
        run(["ssconvert", "-T", "Gnumeric_OpenCalc:odf", path("sections.xlsx"), path("sections-gnumeric.ods")], env)
        exports = [("implied.xlsx", "implied-Cases.csv", "implied-Cases.csv"),
                   ("sections.xlsx", "sections-Cases.csv", "sections-xlsx-Cases.csv"),
                   ("sections.xls", "sections-Cases.csv", "sections-xls-Cases.csv"),
                   ("sections.ods", "sections-Cases.csv", "sections-ods-Cases.csv"),
                   ("sections-95.xls", "sections-95-Cases.csv", "sections-95-Cases.csv"),
                   ("sections-gnumeric.ods", "sections-gnumeric-Cases.csv", "sections-gnumeric-Cases.csv")]
        for source, exported, kept in exports:
            out = tempfile.mkdtemp(dir=work)
            run(["soffice", "--headless", "--convert-to", CSV_FILTER, "--outdir", out, path(source)], env)
            shutil.copyfile(os.path.join(out, exported), path(kept))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
