#!/usr/bin/env python3
"""Writes numformats.xlsx (one row per case of numformats-cases.txt: the value
as exact text, the format code, and the value formatted by that code), lets
LibreOffice export it "as shown" to numformats-Cases.csv, and turns that CSV
into numformats-cases.inc, the table of expected texts the rendering test
compiles in.

Needs LibreOffice only here (Debian: libreoffice-calc-nogui); the tests use
the committed table. Run from any folder:  python3 make_numformats.py
"""
import csv
import os
import sys
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lo_xlsx import c_string, export_csv, table_rows, write_xlsx_package  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = os.path.join(HERE, "numformats-cases.txt")
XLSX = os.path.join(HERE, "numformats.xlsx")
CSV = os.path.join(HERE, "numformats-Cases.csv")
INC = os.path.join(HERE, "numformats-cases.inc")


def read_cases(path):
    # One case a line: value<TAB>format code; '#' starts a comment line.
    return table_rows(path, 2)


def inline(ref, text):
    return '<c r="%s" t="inlineStr"><is><t xml:space="preserve">%s</t></is></c>' % (ref, escape(text))


def write_xlsx(cases, path):
    codes = []
    for _, code in cases:
        if code not in codes:
            codes.append(code)
    numfmts = "".join('<numFmt numFmtId="%d" formatCode="%s"/>' % (164 + i, escape(c, {'"': "&quot;"}))
                      for i, c in enumerate(codes))
    xfs = '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>' + "".join(
        '<xf numFmtId="%d" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>' % (164 + i)
        for i in range(len(codes)))
    styles = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
              '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
              '<numFmts count="%d">%s</numFmts>'
              '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
              '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
              '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
              '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
              '<cellXfs count="%d">%s</cellXfs>'
              '</styleSheet>') % (len(codes), numfmts, len(codes) + 1, xfs)
    rows = []
    for r, (value, code) in enumerate(cases, start=1):
        style = 1 + codes.index(code)
        rows.append('<row r="%d">%s%s<c r="C%d" s="%d"><v>%s</v></c></row>'
                    % (r, inline("A%d" % r, value), inline("B%d" % r, code), r, style, value))
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
             '<sheetData>%s</sheetData></worksheet>') % "".join(rows)
    write_xlsx_package(path, sheet, styles)


def write_inc(csv_path, inc_path):
    with open(csv_path, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    with open(inc_path, "w", encoding="utf-8") as out:
        out.write("// Made by make_numformats.py from LibreOffice's \"as shown\" export of\n"
                  "// numformats.xlsx: value, format code, text shown.\n")
        for value, code, shown in rows:
            literal = value if any(c in value for c in ".eE") else value + ".0"  # a double
            out.write("{%s, %s, %s},\n" % (literal, c_string(code), c_string(shown)))


def main():
    cases = read_cases(sys.argv[1] if len(sys.argv) > 1 else CASES)
    write_xlsx(cases, XLSX)
    export_csv(XLSX, CSV, as_shown=True)
    write_inc(CSV, INC)
    with open(CSV, encoding="utf-8", newline="") as f:
        print(sum(1 for _ in csv.reader(f)), "rows written to", CSV, "and", INC)


if __name__ == "__main__":
    main()
