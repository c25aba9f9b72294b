#!/usr/bin/python3
"""Writes standins-xlsxwriter.xlsx with XlsxWriter, which computes no
formula: it stores 0 as each result (or the value given) and marks the
workbook to be calculated when it is opened (<calcPr fullCalcOnLoad="1"/>).

"Budget" is XlsxWriter's tutorial sheet with statistics of it beside; it
holds results of every kind (number, text, boolean, date), a chain of
formulas, a formula whose value is given, and formulas a calculation here
cannot give: a function newer than Excel 2007 and an array formula.
"Summary" refers to "Budget". Run: python3 make_xlsxwriter.py OUT.xlsx
"""
import sys

import xlsxwriter

wb = xlsxwriter.Workbook(sys.argv[1])
budget = wb.add_worksheet("Budget")
for row, (item, cost) in enumerate([("Rent", 1000), ("Gas", 100), ("Food", 300), ("Gym", 50)]):
    budget.write(row, 0, item)
    budget.write(row, 1, cost)
budget.write(4, 0, "Total")
budget.write_formula(4, 1, "=SUM(B1:B4)")

percent = wb.add_format({"num_format": "0.0%"})
day = wb.add_format({"num_format": "yyyy-mm-dd"})
stats = [
    ("Count", "=COUNT(B1:B4)", None, None),
    ("Average", "=AVERAGE(B1:B4)", None, None),
    ("Min", "=MIN(B1:B4)", None, None),
    ("Max", "=MAX(B1:B4)", None, None),
    ("Stdev", "=ROUND(STDEV(B1:B4),4)", None, None),
    ("Rent share", "=B1/B5", percent, None),
    ("Label", '=A5&": "&B5', None, None),
    ("Over 1000", "=B5>1000", None, None),
    ("Due", "=DATE(2024,3,5)+B4", day, None),
    ("Day after", "=E9+1", day, None),
    ("Given", "=B2*3", None, 7),
    ("Newer", "=_xlfn.STDEV.S(B1:B4)", None, None),
]
for row, (name, formula, fmt, value) in enumerate(stats):
    budget.write(row, 3, name)
    if value is None:
        budget.write_formula(row, 4, formula, fmt)
    else:
        budget.write_formula(row, 4, formula, fmt, value)
budget.write(len(stats), 3, "Array")
budget.write_array_formula(len(stats), 4, len(stats), 4, "{=SUM(B1:B4*2)}")

summary = wb.add_worksheet("Summary")
summary.write(0, 0, "Year")
summary.write_formula(0, 1, "=Budget!B5*12")
summary.write(1, 0, "Month")
summary.write_formula(1, 1, "=B1/12")
wb.close()
