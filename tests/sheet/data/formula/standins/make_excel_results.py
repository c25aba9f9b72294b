#!/usr/bin/python3
"""Writes excel-results-openpyxl.xlsx with openpyxl (Debian: python3-openpyxl)
from ../excel-results.txt: one sheet per case, named "Case N" after its place
among the cases, holding the case's input cells and its formula in its cell.
openpyxl calculates nothing: it writes each formula without a result and
marks the workbook to be calculated when it is opened
(<calcPr fullCalcOnLoad="1"/>).

It writes rows-openpyxl.xlsx too: a table whose rows a script numbers with
=ROW()-1, with a label and a date worked out from the other columns, as
scripts write them (Excel shows id 1 to 4, ANN-FALSE, none, CY-TRUE,
DEE-TRUE, and the first days of 2024-12 to 2025-03).

With --check, LibreOffice (libreoffice-calc-nogui) and Gnumeric (gnumeric)
calculate the workbook as well, and every result that differs from the
table's is printed, program by program (the table holds Excel's results;
where a program differs, the table stays).

Run: /usr/bin/python3 make_excel_results.py [--check]
"""
import datetime
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from lo_xlsx import table_rows  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "..", "excel-results.txt")
OUT = os.path.join(HERE, "excel-results-openpyxl.xlsx")
ROWS = os.path.join(HERE, "rows-openpyxl.xlsx")


def read_cases(path):
    return [(cell, formula, parse_inputs(inputs), result)
            for cell, formula, inputs, result in table_rows(path, 4)]


def parse_inputs(text):
    inputs = []
    for item in filter(None, text.split("; ")):
        ref, value = item.split("=", 1)
        inputs.append((ref, value))
    return inputs


def input_value(text):
    if text.startswith('"'):
        return text[1:-1]
    if text in ("TRUE", "FALSE"):
        return text == "TRUE"
    if text.startswith("#"):
        return text  # openpyxl stores an error value's text as that error
    if len(text) == 10 and text[4] == "-" and text[7] == "-":
        return datetime.date(int(text[:4]), int(text[5:7]), int(text[8:]))
    return float(text) if "." in text else int(text)


def write(cases, path):
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for i, (cell, formula, inputs, _) in enumerate(cases, 1):
        ws = wb.create_sheet("Case %d" % i)
        for ref, value in inputs:
            v = input_value(value)
            ws[ref] = v
            if isinstance(v, datetime.date):
                ws[ref].number_format = "yyyy-mm-dd"
        ws[cell] = formula
    wb.save(path)


def write_rows(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Rows"
    ws.append(["id", "name", "label", "due"])
    for r, name in enumerate(["Ann", None, "Cy", "dee"], 2):
        ws["A%d" % r] = "=ROW()-1"
        ws["B%d" % r] = name
        ws["C%d" % r] = '=IF(LEN(B%d),UPPER(B%d)&"-"&(A%d>1),"none")' % (r, r, r)
        ws["D%d" % r] = "=DATE(2024,11+A%d,1)" % r
        ws["D%d" % r].number_format = "yyyy-mm-dd"
    wb.save(path)


def serial(value):
    if isinstance(value, datetime.datetime):
        delta = value - datetime.datetime(1899, 12, 30)
        return delta.days + delta.seconds / 86400
    if isinstance(value, datetime.date):
        return (value - datetime.date(1899, 12, 30)).days
    return value


def agrees(expected, got):
    kind, want = expected.split(":", 1)
    if kind == "d":
        y, m, d = (int(p) for p in want.split("-"))
        kind, want = "n", str((datetime.date(y, m, d) - datetime.date(1899, 12, 30)).days)
    if kind == "n":
        if isinstance(got, bool) or not isinstance(serial(got), (int, float)):
            return False
        return abs(serial(got) - float(want)) <= 1e-9 * max(1.0, abs(float(want)))
    if kind == "b":
        return isinstance(got, bool) and got == (want == "TRUE")
    if kind == "s":
        return isinstance(got, str) and got == want
    return got == want


def results_of(program, path):
    work = tempfile.mkdtemp()
    try:
        out = os.path.join(work, "out.xlsx")
        env = dict(os.environ, HOME=work, LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8")
        if program == "LibreOffice":
            subprocess.run(["soffice", "--headless", "--convert-to", "xlsx", "--outdir", work, path], check=True,
                           env=env, stdout=subprocess.DEVNULL)
            shutil.move(os.path.join(work, os.path.basename(path)), out)
        else:
            subprocess.run(["ssconvert", "--recalc", path, out], check=True, env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return openpyxl.load_workbook(out, data_only=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def check(cases, path):
    for program in ("LibreOffice", "Gnumeric"):
        wb = results_of(program, path)
        differ = 0
        for i, (cell, formula, inputs, result) in enumerate(cases, 1):
            got = wb["Case %d" % i][cell].value
            if not agrees(result, got):
                differ += 1
                print("%s: Case %d %s %s: table %s, %s %r" % (program, i, formula,
                                                          "; ".join("%s=%s" % p for p in inputs), result,
                                                          program, got))
        print("%s: %d of %d differ" % (program, differ, len(cases)))


def main():
    cases = read_cases(TABLE)
    write(cases, OUT)
    print(len(cases), "cases written to", OUT)
    write_rows(ROWS)
    if "--check" in sys.argv:
        check(cases, OUT)


if __name__ == "__main__":
    main()
