#!/usr/bin/python3
"""Writes the workbooks of dates shown by other calendars and date systems,
and the texts their producers show for them.

- sections1904.xlsx (openpyxl): a workbook of the 1904 date system whose
  formats mix date and number sections, chosen by sign or by condition
  ('[>=45000]yyyy-mm-dd;0.00', '0.00;yyyy-mm-dd', 'yyyy-mm-dd;General'), and
  an elapsed format of two sections; one row per format (its code, then
  values in it). LibreOffice turns it into sections1904.xls (Excel 97-2003)
  and sections1904.ods (whose null date is 1904-01-01), Gnumeric into
  sections1904-95.xls (Excel 95).
- eastasian.xlsx (openpyxl): Japanese weekdays ('[$-411]m/d(aaa)', 'aaaa'),
  an AM/PM marker without an hour, the numeral tags '[DBNum1]' and
  '[DBNum3]', Japanese eras by locale code and by locale name ('[$-411]',
  '[$-ja-JP]', '[$-ja-JP-x-gannen]') and the years of the Republic of China
  by name ('[$-zh-TW]'). LibreOffice turns it into eastasian.xls and
  eastasian.ods, where the eras and Japanese weekdays are number:era and
  number:day-of-week elements of the "gengou" calendar.
- halfseconds.xlsx (openpyxl): date-times within a microsecond of a half
  second under formats that show no fraction of a second. LibreOffice cuts
  the seconds; Gnumeric rounds them, as Excel does, and its texts are kept
  (halfseconds-gnumeric-Times.csv).

LibreOffice exports each file "as shown" as CSV (<file>-<kind>-<sheet>.csv):
the texts a reader must show, apart from what the tests list as decided
otherwise.

Needs openpyxl, LibreOffice and Gnumeric (Debian: python3-openpyxl
libreoffice-calc-nogui gnumeric), which only the machine that makes the
fixtures has; CI only reads the committed files. Run from any folder:
  /usr/bin/python3 make-calendar-fixtures.py
"""
import importlib.util
import os
import shutil
import tempfile

from openpyxl.utils.datetime import CALENDAR_MAC_1904

HERE = os.path.dirname(os.path.abspath(__file__))
# The workbook writer and the runner of the folder's other fixtures.
_spec = importlib.util.spec_from_file_location("make_fixtures", os.path.join(HERE, "make-fixtures.py"))
make_fixtures = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(make_fixtures)
CSV_FILTER, run = make_fixtures.CSV_FILTER, make_fixtures.run

MIXED = [-1234.5678, 0, 0.5, 45000.25]
SECTIONS_1904 = [
    ('[>=45000]yyyy-mm-dd;0.00', [1234.5678, 45000.5, 0, -5]),
    ('[<45000]0.00;yyyy-mm-dd', [45000.5, 1234.5678, 0, -5]),
    ('yyyy-mm-dd;0.00', MIXED),
    ('yyyy-mm-dd hh:mm;0.00', MIXED),
    ('0.00;yyyy-mm-dd', MIXED),
    ('0.00;yyyy-mm-dd;"zero"', MIXED),
    ('yyyy-mm-dd;;0.00', MIXED),
    ('hh:mm;0.00', MIXED),
    ('yyyy-mm-dd;General', [-0.1, 0.1, -1234.5678, 45000]),
    ('[h]:mm;0.00', [1.5, -1.5, 0, 0.25]),
]

# 2023-03-15 (a Wednesday) to 17 and 19; 1903-05-18; Heisei 2; Reiwa's first day.
WEEKDAYS = [45000, 45001, 45002, 45004]
ERAS = [45000, 1234, 33000, 43586]
EAST_ASIAN = [
    ('[$-411]m/d(aaa)', WEEKDAYS),
    ('[$-411]aaaa', WEEKDAYS),
    ('[$-411]aaa', WEEKDAYS),
    ('aaaa', WEEKDAYS[:3]),
    ('AM/PM', [0.75, 0.25, 0.5, 45000.9]),
    ('[DBNum1][$-411]yyyy"年"m"月"d"日"', [1234.5678, 45000]),
    ('[DBNum1]0', [1234.5678, 45000, 0, 12]),
    ('[DBNum3]yyyy"年"m"月"d"日"', [1234.5678, 45000]),
    ('[$-411]ggge"年"m"月"d"日"', ERAS),
    ('[$-411]ge.m.d', ERAS),
    ('[$-411]gge.m.d', ERAS),
    ('[$-ja-JP]ggge"年"m"月"d"日"', ERAS),
    ('[$-ja-JP-x-gannen]ggge"年"m"月"d"日"', ERAS),
    ('[$-zh-TW]e/m/d', ERAS),
]

HALF = 0.5 / 86400
# 2024-01-01 23:59:59.4999996, 23:59:59.5 and 23:59:59.6; 2023-03-15 12:00:00.4999996.
TIMES = [45292 + 86399.4999996 / 86400, 45292 + 86399.5 / 86400, 45292 + 86399.6 / 86400,
         45000.5 + HALF - 0.0000004 / 86400]
HALF_SECONDS = [
    ('yyyy-mm-dd', TIMES),
    ('yyyy-mm-dd hh:mm:ss', TIMES),
    ('hh:mm:ss', TIMES),
    ('d mmm yyyy', TIMES),
]


def write_xlsx(path, title, formats, epoch=None):
    # One row per format: its code, then the values in it.
    make_fixtures.write_xlsx(path, title, ([code] + [(v, code) for v in values] for code, values in formats), epoch)


def main():
    work = tempfile.mkdtemp()
    try:
        env = dict(os.environ, HOME=work, LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8")
        path = lambda name: os.path.join(HERE, name)  # noqa: E731
        write_xlsx(path("sections1904.xlsx"), "Sections", SECTIONS_1904, CALENDAR_MAC_1904)
        write_xlsx(path("eastasian.xlsx"), "Cases", EAST_ASIAN)
        write_xlsx(path("halfseconds.xlsx"), "Times", HALF_SECONDS)
        run(["ssconvert", "-T", "Gnumeric_Excel:excel_biff7", path("sections1904.xlsx"),
             path("sections1904-95.xls")], env)
        for name in ("sections1904", "eastasian"):
            for target, ext in (("xls:MS Excel 97", "xls"), ("ods", "ods")):
                run(["soffice", "--headless", "--convert-to", target, "--outdir", work, path(name + ".xlsx")], env)
                shutil.copyfile(os.path.join(work, name + "." + ext), path(name + "." + ext))
        # One export at a time: the files of a workbook share a base name.
        exports = [("sections1904.xlsx", "sections1904-Sections.csv", "sections1904-xlsx-Sections.csv"),
                   ("sections1904.xls", "sections1904-Sections.csv", "sections1904-xls-Sections.csv"),
                   ("sections1904-95.xls", "sections1904-95-Sections.csv", "sections1904-95-Sections.csv"),
                   ("sections1904.ods", "sections1904-Sections.csv", "sections1904-ods-Sections.csv"),
                   ("eastasian.xlsx", "eastasian-Cases.csv", "eastasian-xlsx-Cases.csv"),
                   ("eastasian.xls", "eastasian-Cases.csv", "eastasian-xls-Cases.csv"),
                   ("eastasian.ods", "eastasian-Cases.csv", "eastasian-ods-Cases.csv")]
        for source, exported, kept in exports:
            out = tempfile.mkdtemp(dir=work)
            run(["soffice", "--headless", "--convert-to", CSV_FILTER, "--outdir", out, path(source)], env)
            shutil.copyfile(os.path.join(out, exported), path(kept))
        run(["ssconvert", "-O", "format=preserve separator=, eol=unix", "-T", "Gnumeric_stf:stf_assistant",
             path("halfseconds.xlsx"), path("halfseconds-gnumeric-Times.csv")], env)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
