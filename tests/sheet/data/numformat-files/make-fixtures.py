#!/usr/bin/python3
"""Writes the workbooks of this folder and the texts LibreOffice shows for them.

- builtin.xlsx (openpyxl): one row per Excel built-in number format (its
  id, its code as openpyxl knows it, then values in that format). openpyxl
  names these formats by id only, as Excel does, so a reader must know each
  id's code. Gnumeric turns it into builtin-95.xls (Excel 95), which names
  most of them by id too.
- latedates.xlsx (openpyxl): serial numbers up to and after 9999-12-31 (day
  2958465) in several date formats; LibreOffice turns it into latedates.xls
  (Excel 97-2003).
- custom.xlsx (openpyxl): custom formats whose texts are easily another
  number: sections chosen by conditions with negative values, scientific
  formats with engineering steps, '#' and '?' placeholders and grouping, and
  fractions; one row per format (its code, then values in it). LibreOffice
  turns it into custom.xls (Excel 97-2003) and custom.html, whose cells hold
  the texts it shows ('132.6E-6'): what a reader of HTML meets.
- date1904.xlsx (openpyxl): a workbook of the 1904 date system with values
  below 1 and above under date, date-time, time and elapsed-time formats;
  LibreOffice turns it into date1904.xls.

LibreOffice exports each file "as shown" as CSV (<file>-<sheet>.csv, the
dot of the extension a '-' where an .xlsx and an .xls share a name): the texts a reader must
show.

Needs openpyxl, LibreOffice and Gnumeric (Debian: python3-openpyxl
libreoffice-calc-nogui gnumeric), which only the machine that makes the
fixtures has; CI only reads the committed files. Run from any folder:
  /usr/bin/python3 make-fixtures.py
"""
import os
import shutil
import subprocess
import tempfile

from openpyxl import Workbook
from openpyxl.utils.datetime import CALENDAR_MAC_1904
from openpyxl.styles.numbers import BUILTIN_FORMATS

HERE = os.path.dirname(os.path.abspath(__file__))
CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1"

BUILTIN_IDS = list(range(1, 23)) + list(range(37, 50))
DATE_TIME_IDS = set(range(14, 23)) | {45, 46, 47}
# Numbers, and for the date and time formats days and times (no negative ones).
NUMBERS = [1234.5, -1234.567, 0, 0.25, 45000.6543]
DATES = [1234.5, 0.4321, 0, 0.25, 45000.6543]

LATE_SERIALS = [45000.25, 2958465.5, 2958466, 2959927.99998843]

CUSTOM = [
    ('[>999999]0.00;[<-999999]-0.00;0.00', [-0.5, -104729.5, -2000000, 1234567]),
    ('[>=1000000]0.0,,"M";[>=1000]0.0,"K";0', [-5000, -2500000, 5000, 2500000]),
    ('0.00;(0.00)', [-0.5, 0.5, 0, -1234.5]),
    ('#,##0.0E+0', [0.000132626, 706397, 12345678, -5]),
    ('000E+00', [0.000132626, 706397, 3456, 0]),
    ('##0.0E+0', [0.000132626, 706397, 1234.5, -0.5]),
    ('0.##E+00', [3.14159, 3, 0.5, 123456]),
    ('# ??/??', [3.14159265358979, 2.675, 0.5, 2]),
    ('??/??', [3.14159265358979, 0, 0.93, 1.5]),
    ('# ?/?', [-811739.93, 0.93, 2.999, 0]),
    ('?/?', [0.93, -0.5, 0, 2.999]),
]

DATE1904_SERIALS = [0, 0.5, 0.999988425925926, 1.25, 43000.75]
DATE1904_FORMATS = ["d mmm yyyy hh:mm", "yyyy-mm-dd", "d mmm yyyy mm:ss.0", "hh:mm:ss", "[h]:mm"]
LATE_FORMATS = ["yyyy-mm-dd", "dddd, mmmm d, yyyy", "d-mmm-yy", "yyyy-mm-dd hh:mm:ss", "hh:mm"]


def write_xlsx(path, title, rows, epoch=None):
    # rows: lists of cells, each a value or a (value, number format) pair
    wb = Workbook()
    if epoch:
        wb.epoch = epoch
    ws = wb.active
    ws.title = title
    for r, row in enumerate(rows, start=1):
        for c, cell in enumerate(row, start=1):
            value, code = cell if isinstance(cell, tuple) else (cell, None)
            ws.cell(r, c, value)
            if code:
                ws.cell(r, c).number_format = code
    wb.save(path)


def builtin_rows():
    yield ["id", "code"] + ["value %d" % (i + 1) for i in range(len(NUMBERS))]
    for i in BUILTIN_IDS:
        values = DATES if i in DATE_TIME_IDS else NUMBERS
        yield [i, BUILTIN_FORMATS[i]] + [(v, BUILTIN_FORMATS[i]) for v in values]


def late_date_rows():
    yield ["serial"] + LATE_FORMATS
    for serial in LATE_SERIALS:
        yield [serial] + [(serial, code) for code in LATE_FORMATS]


def custom_rows():
    yield ["code", "value 1", "value 2", "value 3", "value 4"]
    for code, values in CUSTOM:
        yield [code] + [(v, code) for v in values]


def date1904_rows():
    yield ["serial"] + DATE1904_FORMATS
    for serial in DATE1904_SERIALS:
        yield [serial] + [(serial, code) for code in DATE1904_FORMATS]


def run(args, env):
    subprocess.run(args, check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    work = tempfile.mkdtemp()
    try:
        env = dict(os.environ, HOME=work, LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8")
        path = lambda name: os.path.join(HERE, name)  # noqa: E731
        write_xlsx(path("builtin.xlsx"), "Builtin", builtin_rows())
        write_xlsx(path("latedates.xlsx"), "Dates", late_date_rows())
        write_xlsx(path("custom.xlsx"), "Custom", custom_rows())
        write_xlsx(path("date1904.xlsx"), "Dates", date1904_rows(), CALENDAR_MAC_1904)
        run(["ssconvert", "-T", "Gnumeric_Excel:excel_biff7", path("builtin.xlsx"), path("builtin-95.xls")], env)
        for name in ("latedates", "custom", "date1904"):
            run(["soffice", "--headless", "--convert-to", "xls:MS Excel 97", "--outdir", work, path(name + ".xlsx")], env)
            shutil.copyfile(os.path.join(work, name + ".xls"), path(name + ".xls"))
        run(["soffice", "--headless", "--convert-to", "html:HTML (StarCalc)", "--outdir", work, path("custom.xlsx")], env)
        shutil.copyfile(os.path.join(work, "custom.html"), path("custom.html"))
        # One export at a time: the late dates' two files share a base name.
        exports = [("builtin.xlsx", "builtin-Builtin.csv", "builtin-Builtin.csv"),
                   ("builtin-95.xls", "builtin-95-Builtin.csv", "builtin-95-Builtin.csv"),
                   ("latedates.xlsx", "latedates-Dates.csv", "latedates-xlsx-Dates.csv"),
                   ("latedates.xls", "latedates-Dates.csv", "latedates-xls-Dates.csv"),
                   ("custom.xlsx", "custom-Custom.csv", "custom-xlsx-Custom.csv"),
                   ("custom.xls", "custom-Custom.csv", "custom-xls-Custom.csv"),
                   ("date1904.xlsx", "date1904-Dates.csv", "date1904-xlsx-Dates.csv"),
                   ("date1904.xls", "date1904-Dates.csv", "date1904-xls-Dates.csv")]
        for source, exported, kept in exports:
            out = tempfile.mkdtemp(dir=work)
            run(["soffice", "--headless", "--convert-to", CSV_FILTER, "--outdir", out, path(source)], env)
            shutil.copyfile(os.path.join(out, exported), path(kept))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
