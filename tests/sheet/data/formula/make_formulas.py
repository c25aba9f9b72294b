#!/usr/bin/env python3
"""Writes formulas.xlsx: the data cells below, and one row per formula of
formula-cases.txt (the formula as text in column A, the formula itself in
column B, without a cached value); lets LibreOffice calculate it and export
the results to formulas-Cases.csv; and turns that CSV into
formula-cases.inc, the table of expected results the formula test compiles
in. Columns C to E ask LibreOffice for the result's number and whether it is
a text or a truth value, so that dates and times come out as day serials.

LibreOffice shows an invalid argument as "Err:502", which it saves as #NUM!
in Excel files; the table takes the Excel text.

Needs LibreOffice only here (Debian: libreoffice-calc-nogui); the tests use
the committed table. Run from any folder:  python3 make_formulas.py
"""
import csv
import os
import sys
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from lo_xlsx import c_string, export_csv, write_xlsx_package  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = os.path.join(HERE, "formula-cases.txt")
XLSX = os.path.join(HERE, "formulas.xlsx")
CSV = os.path.join(HERE, "formulas-Cases.csv")
INC = os.path.join(HERE, "formula-cases.inc")

# Data cells the formulas read: (cell, kind, value); kinds n number, s text,
# b truth value. The test puts the same cells into its workbook.
DATA = [
    ("H1", "n", "1"), ("H2", "n", "3"), ("H3", "n", "3"), ("H4", "n", "5"),
    ("I1", "n", "1"), ("I2", "s", "text"), ("I4", "n", "45000"),
    ("J1", "n", "1"), ("J2", "n", "5"), ("J3", "n", "10"),
    ("K1", "n", "100"), ("K2", "n", "200"), ("K3", "n", "300"),
    ("L1", "s", "abc"), ("L2", "s", "4"),
    ("M1", "b", "1"),
]
FIRST_CASE_ROW = 10
LO_ERRORS = {"Err:502": "#NUM!", "Err:504": "#VALUE!"}


def read_cases(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")]


def cell_xml(ref, kind, value):
    if kind == "s":
        return '<c r="%s" t="inlineStr"><is><t xml:space="preserve">%s</t></is></c>' % (ref, escape(value))
    if kind == "b":
        return '<c r="%s" t="b"><v>%s</v></c>' % (ref, value)
    if kind == "f":
        return '<c r="%s"><f>%s</f></c>' % (ref, escape(value))
    return '<c r="%s"><v>%s</v></c>' % (ref, value)


def row_of(ref):
    return int("".join(c for c in ref if c.isdigit()))


def write_xlsx(cases, path):
    rows = {}
    for ref, kind, value in DATA:
        rows.setdefault(row_of(ref), []).append(cell_xml(ref, kind, value))
    for i, formula in enumerate(cases):
        r = FIRST_CASE_ROW + i
        rows.setdefault(r, []).extend([
            cell_xml("A%d" % r, "s", formula),
            cell_xml("B%d" % r, "f", formula[1:]),
            cell_xml("C%d" % r, "f", "N(B%d)" % r),
            cell_xml("D%d" % r, "f", "ISTEXT(B%d)" % r),
            cell_xml("E%d" % r, "f", "ISLOGICAL(B%d)" % r),
        ])
    body = "".join('<row r="%d">%s</row>' % (r, "".join(sorted(cells, key=lambda c: (len(c.split('"')[1]), c))))
                   for r, cells in sorted(rows.items()))
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
             '<sheetData>%s</sheetData></worksheet>') % body
    write_xlsx_package(path, sheet)


def expected(shown, number, is_text, is_logical):
    # Kind letters: e error, s text, b truth value, n number, 0 empty.
    shown = LO_ERRORS.get(shown, shown)
    if shown.startswith("#"):
        return "e", shown
    if is_text == "TRUE":
        return "s", shown
    if is_logical == "TRUE":
        return "b", shown
    if shown == "":
        return "0", ""
    return "n", number


def write_inc(cases, csv_path, inc_path):
    with open(csv_path, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    with open(inc_path, "w", encoding="utf-8") as out:
        out.write("// Made by make_formulas.py from LibreOffice's results for formulas.xlsx:\n"
                  "// formula, kind of the result (e error, s text, b truth value, n number,\n"
                  "// 0 empty), and the result.\n")
        for i, formula in enumerate(cases):
            row = rows[FIRST_CASE_ROW - 1 + i] + [""] * 5
            assert row[0] == formula, (row[0], formula)
            kind, value = expected(row[1], row[2], row[3], row[4])
            out.write("{%s, '%s', %s},\n" % (c_string(formula), kind, c_string(value)))


def main():
    cases = read_cases(CASES)
    write_xlsx(cases, XLSX)
    export_csv(XLSX, CSV, as_shown=False)
    write_inc(cases, CSV, INC)
    print(len(cases), "cases written to", INC)


if __name__ == "__main__":
    main()
