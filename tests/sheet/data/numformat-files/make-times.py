#!/usr/bin/python3
"""Writes the time, date and exponent workbooks of this folder and the texts
their producers show for them.

- seconds.xlsx (openpyxl): elapsed seconds with decimals ('[ss].000',
  '[s].00', '[ss].0') beside the forms with minutes and hours, also of
  negative values. LibreOffice cannot read these formats (it shows the
  number), so Gnumeric shows them and writes seconds.xls (Excel 97-2003);
  seconds.xml is the same sheet in the form Excel writes Excel 2003 XML,
  seconds-95.xls Gnumeric's Excel 95 file of it.
- times.xlsx (openpyxl): negative elapsed times, negative serials under date
  and clock formats, date-times near the next second, minute and day under
  formats with and without seconds, AM/PM markers before the hour (sheet
  "Times"), and exponents written with '#' and '?' digits (sheet
  "Exponents"). LibreOffice turns it into times.xls and times.ods, Gnumeric
  into times-95.xls (Excel 95, which LibreOffice no longer writes); times.xml
  is the same workbook in the form Excel writes Excel 2003 XML (LibreOffice's
  own Excel 2003 XML export writes these formats as "Short Time" and the
  like, so it cannot serve).
- elapsed1904.xlsx (openpyxl): a workbook of the 1904 date system with
  elapsed formats of one and of two sections ('[h]:mm;-[h]:mm', '[h]:mm;@')
  and a date format, of positive, negative and small values; LibreOffice
  turns it into elapsed1904.xls and elapsed1904.ods, Gnumeric into
  elapsed1904-95.xls.

The expected texts: LibreOffice exports each .xlsx, .xls and .ods "as shown"
as CSV (<file>-<ext>-<sheet>.csv; <file>-95-<sheet>.csv of the Excel 95
files); times.xml holds the workbook of times.xlsx and shows its texts
(LibreOffice's Excel 2003 XML import loses custom formats). Gnumeric exports
seconds.* as shown (seconds-<ext>-Seconds.csv, seconds-95-Seconds.csv) and,
as a second opinion, times.xlsx (times-gnumeric-<sheet>.csv). Gnumeric
writes its minus signs as U+2212.

Needs openpyxl, LibreOffice and Gnumeric (Debian: python3-openpyxl
libreoffice-calc-nogui gnumeric), which only the machine that makes the
fixtures has; CI only reads the committed files. Run from any folder:
  /usr/bin/python3 make-times.py
"""
import os
import shutil
import subprocess
import tempfile
from datetime import datetime, timedelta
from xml.sax.saxutils import escape

from openpyxl import Workbook
from openpyxl.utils.datetime import CALENDAR_MAC_1904

HERE = os.path.dirname(os.path.abspath(__file__))
LO_CSV = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1"
SEC = 1 / 86400
DAY_END = 45000 + 86399.914 * SEC  # 2023-03-15 23:59:59.914

SECONDS = [
    ("[ss].000", [45000.5205, 2.75, 0.5 * SEC, -2.75]),
    ("[s].00", [45000.5205, 2.75, 1.2345 * SEC, 0]),
    ("[ss].0", [45000.5205, 2.75, 0.96 * SEC, -0.04 * SEC]),
    ("[s].000", [0.0625, 59.9996 * SEC, 1, -0.5]),
    ("[mm]:ss.000", [45000.5205, 2.75, -0.5, 0]),
    ("[h]:mm:ss.00", [1.5, 86399.996 * SEC, -0.25, 0]),
]

TIMES = [
    # Negative elapsed times keep their minus.
    ("[h]:mm:ss", [-1, -0.5, 1.5, -0.25 * SEC]),
    ("[mm]:ss.00", [-1, -0.5, 0.0625, -1.5 * SEC]),
    ("[ss]", [-1, -0.5, 0.0625, -0.2]),
    ("[h]:mm;@", [-1.5, 2.75, 0, -0.25]),
    # Negative serials count back from the base date.
    ("yyyy-mm-dd hh:mm", [-45000.25, -1, -0.5, 45000.25]),
    ("ddd yyyy-mm-dd", [-1, -2, -7, -45000]),
    ("hh:mm:ss", [-0.5, -1.25, -0.75, 0.5]),
    ("yyyy-mm-dd;-yyyy-mm-dd", [-1, -45000.25, 45000, 61]),
    # Rounded at the smallest unit of seconds shown, carrying upwards.
    ("yyyy-mm-dd hh:mm:ss", [DAY_END, 45000 + 59.6 * SEC, 45000 + 86399.4 * SEC, 45000 + 3599.6 * SEC]),
    ("hh:mm", [DAY_END, 0.5 + 59.6 * SEC, 0.5 + 29.4 * SEC, 0.5 + 89.5 * SEC]),
    ("yyyy-mm-dd", [45000.999995, 45000.99999, 45000.5, -0.00001]),
    ("ss.00", [0.5 + 59.996 * SEC, 0.5 + 1.234 * SEC, 0.5 + 1.2361 * SEC, 0]),
    ("hh:mm:ss.0", [45000 + 86399.96 * SEC, 0.5 + 0.95 * SEC, 0.5 + 0.949 * SEC, 0]),
    ("[h]:mm", [1 + 59.6 * SEC, 0.99999, 2.75, 0]),
    ("[h]:mm:ss", [0.9999999, 2.99999, 1 + 59.6 * SEC, 0]),
    ("[mm]:ss", [0.999999, -0.0001, 1.5, 0]),
    # An AM/PM marker makes a 12-hour clock, also before the hour.
    ("am/pm h:mm", [0.9993, 0.25, 0.5, 0]),
    ("AM/PM hh:mm:ss", [0.9993, 0.25, 0.5, 0.75]),
    ("h:mm am/pm", [0.75, 0.25, 0.9993, 0]),
    ("h AM/PM", [0.9993, 0.25, 0.5, 0.75]),
]

EXPONENTS = [
    ("#.##E+##", [1234.5678, 0.0625, 0.000123, 0]),
    ("0.0E+##", [0.0625, 1234.5678, 0.000123, -5]),
    ("##0.0E+#", [0.000132626, 1234.5678, 1e-20, 1e20]),
    ("0.00E+??", [1234.5678, 0.000123, 1e100, 5]),
    ("#E+#", [1234.5678, 0.5, 1e-20, 7]),
]

ELAPSED_1904 = [
    ("[h]:mm;-[h]:mm", [2.75, -1.5, 0.5, 0]),
    ("[h]:mm;@", [2.75, -1.5, 0.5, 0]),
    ("[h]:mm:ss;[Red]-[h]:mm:ss", [2.75, -1.5, 1.25, 0]),
    ("[mm]:ss;@", [2.75, -0.5, 0.5, 0]),
    ("[h]:mm", [2.75, -1.5, 0.5, 0]),
    ("yyyy-mm-dd hh:mm", [2.75, -1.5, 0.5, 1462]),
    ("yyyy-mm-dd hh:mm;@", [2.75, -1.5, 0.5, 1462]),
]


def write_xlsx(path, sheets, epoch=None):
    # sheets: (title, [(format code, values)]); a row holds the code and its values.
    wb = Workbook()
    if epoch:
        wb.epoch = epoch
    wb.remove(wb.active)
    for title, rows in sheets:
        ws = wb.create_sheet(title)
        for r, (code, values) in enumerate(rows, start=1):
            ws.cell(r, 1, code)
            for c, value in enumerate(values, start=2):
                ws.cell(r, c, value).number_format = code
    wb.save(path)


def excel_datetime(serial):
    # A serial as Excel writes a DateTime: to the millisecond, counted from
    # Excel's day 0, 1899-12-31, up to its 1900-02-29 (serial 60), and from
    # 1899-12-30 after it.
    days, ms = divmod(round(serial * 86400000), 86400000)
    base = datetime(1899, 12, 31) if days < 61 else datetime(1899, 12, 30)
    moment = base + timedelta(days=days, milliseconds=ms)
    return moment.strftime("%Y-%m-%dT%H:%M:%S.") + "%03d" % (moment.microsecond // 1000)


def write_excel_xml(path, sheets, date_sheets):
    # The workbook as Excel writes Excel 2003 XML: named styles with their
    # number formats (Excel escapes the literal characters of a format with
    # '\\'); the values of date and time formats as DateTime, except the
    # negative ones, which no date holds; other values as Number.
    codes = []
    for _, rows in sheets:
        for code, _ in rows:
            if code not in codes:
                codes.append(code)

    def excel_code(code):
        return "".join("\\" + ch if ch in " -" else ch for ch in code)

    styles = "".join('  <Style ss:ID="s%d"><NumberFormat ss:Format="%s"/></Style>\n'
                     % (i + 21, escape(excel_code(c), {'"': "&quot;"})) for i, c in enumerate(codes))
    out = ['<?xml version="1.0"?>\n<?mso-application progid="Excel.Sheet"?>\n'
           '<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet"\n'
           ' xmlns:o="urn:schemas-microsoft-com:office:office"\n'
           ' xmlns:x="urn:schemas-microsoft-com:office:excel"\n'
           ' xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"\n'
           ' xmlns:html="http://www.w3.org/TR/REC-html40">\n'
           ' <Styles>\n'
           '  <Style ss:ID="Default" ss:Name="Normal"><Alignment ss:Vertical="Bottom"/>'
           '<Font ss:FontName="Arial" ss:Size="10"/></Style>\n' + styles + ' </Styles>\n']
    for title, rows in sheets:
        out.append(' <Worksheet ss:Name="%s">\n  <Table>\n' % title)
        for code, values in rows:
            cells = '<Cell><Data ss:Type="String">%s</Data></Cell>' % escape(code)
            for v in values:
                if title in date_sheets and v >= 0:
                    data = '<Data ss:Type="DateTime">%s</Data>' % excel_datetime(v)
                else:
                    data = '<Data ss:Type="Number">%s</Data>' % repr(float(v))
                cells += '<Cell ss:StyleID="s%d">%s</Cell>' % (codes.index(code) + 21, data)
            out.append("   <Row>%s</Row>\n" % cells)
        out.append("  </Table>\n </Worksheet>\n")
    out.append("</Workbook>\n")
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join(out))


def run(args, env):
    subprocess.run(args, check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def lo_convert(source, filter_name, ext, work, env):
    run(["soffice", "--headless", "--convert-to", filter_name, "--outdir", work, source], env)
    name = os.path.splitext(os.path.basename(source))[0]
    shutil.copyfile(os.path.join(work, name + "." + ext), os.path.join(HERE, name + "." + ext))


def lo_csv(source, sheets, kept_stem, work, env):
    # One CSV per sheet, named after the file and the sheet; kept as <stem>-<sheet>.csv.
    out = tempfile.mkdtemp(dir=work)
    run(["soffice", "--headless", "--convert-to", LO_CSV, "--outdir", out, source], env)
    name = os.path.splitext(os.path.basename(source))[0]
    for sheet in sheets:
        shutil.copyfile(os.path.join(out, "%s-%s.csv" % (name, sheet)),
                        os.path.join(HERE, "%s-%s.csv" % (kept_stem, sheet)))


def gnumeric_csv(source, sheets, kept_stem, env, importer=None):
    for index, sheet in enumerate(sheets):
        args = ["ssconvert"] + (["-I", importer] if importer else []) + [
            "--export-options", "sheet=%s format=preserve separator=, quoting-mode=auto eol=unix" % sheet,
            "-T", "Gnumeric_stf:stf_assistant", source, os.path.join(HERE, "%s-%s.csv" % (kept_stem, sheet))]
        run(args, env)


def main():
    work = tempfile.mkdtemp()
    try:
        env = dict(os.environ, HOME=work, LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8")
        path = lambda name: os.path.join(HERE, name)  # noqa: E731

        write_xlsx(path("seconds.xlsx"), [("Seconds", SECONDS)])
        run(["ssconvert", "-T", "Gnumeric_Excel:excel_biff8", path("seconds.xlsx"), path("seconds.xls")], env)
        write_excel_xml(path("seconds.xml"), [("Seconds", SECONDS)], ["Seconds"])
        gnumeric_csv(path("seconds.xlsx"), ["Seconds"], "seconds-xlsx", env)
        gnumeric_csv(path("seconds.xls"), ["Seconds"], "seconds-xls", env)
        gnumeric_csv(path("seconds.xml"), ["Seconds"], "seconds-xml", env, "Gnumeric_Excel:excel_xml")
        run(["ssconvert", "-T", "Gnumeric_Excel:excel_biff7", path("seconds.xlsx"), path("seconds-95.xls")], env)
        gnumeric_csv(path("seconds-95.xls"), ["Seconds"], "seconds-95", env)

        sheets = [("Times", TIMES), ("Exponents", EXPONENTS)]
        names = [s for s, _ in sheets]
        write_xlsx(path("times.xlsx"), sheets)
        lo_convert(path("times.xlsx"), "xls:MS Excel 97", "xls", work, env)
        lo_convert(path("times.xlsx"), "ods", "ods", work, env)
        write_excel_xml(path("times.xml"), sheets, ["Times"])
        run(["ssconvert", "-T", "Gnumeric_Excel:excel_biff7", path("times.xlsx"), path("times-95.xls")], env)
        for ext in ("xlsx", "xls", "ods"):
            lo_csv(path("times." + ext), names, "times-" + ext, work, env)
        lo_csv(path("times-95.xls"), names, "times-95", work, env)
        gnumeric_csv(path("times.xlsx"), names, "times-gnumeric", env)

        write_xlsx(path("elapsed1904.xlsx"), [("Elapsed", ELAPSED_1904)], CALENDAR_MAC_1904)
        lo_convert(path("elapsed1904.xlsx"), "xls:MS Excel 97", "xls", work, env)
        lo_convert(path("elapsed1904.xlsx"), "ods", "ods", work, env)
        run(["ssconvert", "-T", "Gnumeric_Excel:excel_biff7", path("elapsed1904.xlsx"), path("elapsed1904-95.xls")],
            env)
        for ext in ("xlsx", "xls", "ods"):
            lo_csv(path("elapsed1904." + ext), ["Elapsed"], "elapsed1904-" + ext, work, env)
        lo_csv(path("elapsed1904-95.xls"), ["Elapsed"], "elapsed1904-95", work, env)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
