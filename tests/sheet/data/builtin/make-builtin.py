#!/usr/bin/python3
"""Writes the workbooks of Excel's built-in number formats and their texts.

openpyxl writes builtin.xlsx: one row per built-in format (its id, its code
as openpyxl knows it, then the same values in that format). openpyxl names
these formats by id only, as Excel does, so a reader must know each id's
code. Gnumeric turns it into builtin-95.xls (Excel 95), which names most of
them by id too. LibreOffice exports each file "as shown" as CSV
(<file>-Builtin.csv): the texts a reader must show.

Needs openpyxl, LibreOffice and Gnumeric (Debian: python3-openpyxl
libreoffice-calc-nogui gnumeric), which only the machine that makes the
fixtures has; CI only reads the committed files. Run from any folder:
  /usr/bin/python3 make-builtin.py
"""
import os
import shutil
import subprocess
import tempfile

from openpyxl import Workbook
from openpyxl.styles.numbers import BUILTIN_FORMATS

HERE = os.path.dirname(os.path.abspath(__file__))
IDS = list(range(1, 23)) + list(range(37, 50))
DATE_TIME_IDS = set(range(14, 23)) | {45, 46, 47}
# Numbers, and for the date and time formats days and times (no negative ones).
NUMBERS = [1234.5, -1234.567, 0, 0.25, 45000.6543]
DATES = [1234.5, 0.4321, 0, 0.25, 45000.6543]
CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1"


def write_xlsx(path):
    wb = Workbook()
    ws = wb.active
    ws.title = "Builtin"
    ws.append(["id", "code"] + ["value %d" % (i + 1) for i in range(len(NUMBERS))])
    for i in IDS:
        values = DATES if i in DATE_TIME_IDS else NUMBERS
        ws.append([i, BUILTIN_FORMATS[i]] + values)
        for col in range(3, 3 + len(values)):
            ws.cell(ws.max_row, col).number_format = BUILTIN_FORMATS[i]
    wb.save(path)


def main():
    work = tempfile.mkdtemp()
    try:
        env = dict(os.environ, HOME=work, LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8")
        xlsx = os.path.join(HERE, "builtin.xlsx")
        xls = os.path.join(HERE, "builtin-95.xls")
        write_xlsx(xlsx)
        subprocess.run(["ssconvert", "-T", "Gnumeric_Excel:excel_biff7", xlsx, xls], check=True, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["soffice", "--headless", "--convert-to", CSV_FILTER, "--outdir", work, xlsx, xls],
                       check=True, env=env, stdout=subprocess.DEVNULL)
        for name in ("builtin-Builtin.csv", "builtin-95-Builtin.csv"):
            shutil.copyfile(os.path.join(work, name), os.path.join(HERE, name))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
