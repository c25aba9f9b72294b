#!/usr/bin/python3
"""Writes the workbooks of years of three and more 'y' and of formats that
mix date and number sections in Excel's 1900 date system, and the texts their
producers show for them.

- years.xlsx (openpyxl): date formats with 'yyy', 'yyyyy' and 'yyyyyyy',
  which Excel (and Gnumeric) show as the four-digit year, beside 'y'; one row
  per format (its code, then dates in it). Gnumeric turns it into years.xls
  (Excel 97-2003) and years-95.xls (Excel 95); years.xml is the sheet in
  Excel 2003 XML, written by its documentation (a date as the day it shows).
- serials1900.xlsx (openpyxl): formats whose sections are chosen on serials
  below 61, where Excel's 1900 system counts 1 as 1900-01-01 and holds a
  1900-02-29 ('[>=45000]yyyy-mm-dd;0.00' of 30 is 30.00, '[<31]yyyy-mm-dd;0.00'
  of 30 is 1900-01-30), and formats whose numbers and dates load as their
  cells hold them ('yyyy-mm-dd;0.00' of -1234.5678, '[h]:mm:ss;0' of -7.25
  and of 23464.04, '[<45000]0.00;yyyy-mm-dd hh:mm' of 45000.5). Gnumeric turns
  it into serials1900.xls and serials1900-95.xls; LibreOffice into
  serials1900.ods; serials1900.xml is the sheet in Excel 2003 XML, a cell
  under a date format a DateTime where Excel's calendar has the day, else a
  Number.

LibreOffice shows neither: it reads 'yyy' as two digits and a 'y', and counts
the serials before 1900-03-01 from 1899-12-30. So Gnumeric, which shows both
as Excel does, exports the texts of the Excel files "as shown"
(<file>-<kind>-<sheet>.csv); LibreOffice those of its ods.

Needs openpyxl, LibreOffice and Gnumeric (Debian: python3-openpyxl
libreoffice-calc-nogui gnumeric), which only the machine that makes the
fixtures has; CI only reads the committed files. Run from any folder:
  /usr/bin/python3 make-serial-fixtures.py
"""
import datetime
import importlib.util
import os
import shutil
import tempfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("make_fixtures", os.path.join(HERE, "make-fixtures.py"))
make_fixtures = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(make_fixtures)
CSV_FILTER, run = make_fixtures.CSV_FILTER, make_fixtures.run

# 2004-08-01, 2023-03-15 12:00, 1903-05-18 13:37, 9999-12-31.
YEAR_DATES = [38200, 45000.5, 1234.5678, 2958465]
YEARS = [
    ('d mmmm yyy', YEAR_DATES),
    ('yyyyy-mm-dd', YEAR_DATES),
    ('yyy', YEAR_DATES),
    ('y', YEAR_DATES),
    ('yyyyyyy mmm', YEAR_DATES),
]

SERIALS_1900 = [
    ('[>=45000]yyyy-mm-dd;0.00', [30, 1, 59.5, 45000.5]),
    ('[>=45000]yyyy-mm-dd;0%', [1, 30, 60, 61]),
    ('[<31]yyyy-mm-dd;0.00', [30, 31, 1, 59]),
    ('[>=60]0.00;yyyy-mm-dd hh:mm', [30.25, 1, 59.5, 61]),
    ('yyyy-mm-dd;0.00', [-1234.5678, 30, 45000.25]),
    ('[h]:mm:ss;0', [-7.25, 1.5, 23464.041666666668]),
    ('[<45000]0.00;yyyy-mm-dd hh:mm', [45000.5, 1234.5678, 30.5]),
]

XML_HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n<?mso-application progid="Excel.Sheet"?>\n'
            '<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" '
            'xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">\n')


def excel_day(serial):
    """The day and time Excel shows for a serial of its 1900 system, as
    Excel 2003 XML writes a DateTime (1 is 1900-01-01, day 60 is none)."""
    day = datetime.datetime(1899, 12, 31) + datetime.timedelta(days=serial if serial < 60 else serial - 1)
    return day.strftime("%Y-%m-%dT%H:%M:%S.") + "%03d" % (day.microsecond // 1000)


def first_section_shows_date(code):
    return any(c in code.split(';')[0] for c in 'ydh')


def write_excel_xml(path, title, formats):
    styles, rows = [], []
    for i, (code, values) in enumerate(formats):
        styles.append('<Style ss:ID="s%d"><NumberFormat ss:Format="%s"/></Style>' % (i, escape(code, {'"': "&quot;"})))
        cells = ['<Cell><Data ss:Type="String">%s</Data></Cell>' % escape(code)]
        for v in values:
            if first_section_shows_date(code) and v >= 1 and int(v) != 60:
                data = '<Data ss:Type="DateTime">%s</Data>' % excel_day(v)
            else:
                data = '<Data ss:Type="Number">%r</Data>' % v
            cells.append('<Cell ss:StyleID="s%d">%s</Cell>' % (i, data))
        rows.append('<Row>' + ''.join(cells) + '</Row>')
    with open(path, 'w', encoding='utf-8') as f:
        f.write(XML_HEAD + '<Styles>' + ''.join(styles) + '</Styles>\n<Worksheet ss:Name="%s"><Table>\n' % title +
                '\n'.join(rows) + '\n</Table></Worksheet></Workbook>\n')


def write_xlsx(path, title, formats):
    make_fixtures.write_xlsx(path, title, ([code] + [(v, code) for v in values] for code, values in formats))


def gnumeric_csv(source, target, env):
    run(["ssconvert", "-O", "format=preserve separator=, eol=unix", "-T", "Gnumeric_stf:stf_assistant", source,
         target], env)


def main():
    work = tempfile.mkdtemp()
    try:
        env = dict(os.environ, HOME=work, LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8")
        path = lambda name: os.path.join(HERE, name)  # noqa: E731
        for name, title, formats in (("years", "Years", YEARS), ("serials1900", "Serials", SERIALS_1900)):
            write_xlsx(path(name + ".xlsx"), title, formats)
            write_excel_xml(path(name + ".xml"), title, formats)
            run(["ssconvert", "-T", "Gnumeric_Excel:excel_biff8", path(name + ".xlsx"), path(name + ".xls")], env)
            run(["ssconvert", "-T", "Gnumeric_Excel:excel_biff7", path(name + ".xlsx"), path(name + "-95.xls")], env)
            gnumeric_csv(path(name + ".xlsx"), path("%s-xlsx-%s.csv" % (name, title)), env)
            gnumeric_csv(path(name + ".xls"), path("%s-xls-%s.csv" % (name, title)), env)
            gnumeric_csv(path(name + "-95.xls"), path("%s-95-%s.csv" % (name, title)), env)
        run(["soffice", "--headless", "--convert-to", "ods", "--outdir", work, path("serials1900.xlsx")], env)
        shutil.copyfile(os.path.join(work, "serials1900.ods"), path("serials1900.ods"))
        out = tempfile.mkdtemp(dir=work)
        run(["soffice", "--headless", "--convert-to", CSV_FILTER, "--outdir", out, path("serials1900.ods")], env)
        shutil.copyfile(os.path.join(out, "serials1900-Serials.csv"), path("serials1900-ods-Serials.csv"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
