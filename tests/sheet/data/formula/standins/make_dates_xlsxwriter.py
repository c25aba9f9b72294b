#!/usr/bin/python3
"""Writes a workbook of XlsxWriter's stand-in formulas on dates, in the date
system given (1900 or 1904): XlsxWriter computes no formula, stores 0 as each
result and marks the workbook to be calculated when it is opened.

"Dates" holds a date, a plain number, a small number, a date-time and a time
in column A, each formula's text in column B and the formula in column C:
formulas built from dates (=A1+1), plain numbers under date formats (=A2),
dates taken as numbers (=A1*1), DATE, TIME and TODAY, a format whose number
section shows a small serial, elapsed-time formats, and a date or a DATE
under General. make_dates_writeexcel.pl writes the same sheet.
Run: python3 make_dates_xlsxwriter.py OUT.xlsx 1904
"""
import datetime
import sys

import xlsxwriter

wb = xlsxwriter.Workbook(sys.argv[1], {"date_1904": sys.argv[2] == "1904"})
s = wb.add_worksheet("Dates")
day = wb.add_format({"num_format": "yyyy-mm-dd"})
stamp = wb.add_format({"num_format": "yyyy-mm-dd hh:mm"})
clock = wb.add_format({"num_format": "hh:mm"})
hours = wb.add_format({"num_format": "[h]:mm"})
split = wb.add_format({"num_format": "[>=45000]yyyy-mm-dd;0.00"})
s.write_datetime(0, 0, datetime.datetime(2024, 3, 5), day)
s.write_number(1, 0, 45000)
s.write_number(2, 0, 30)
s.write_datetime(3, 0, datetime.datetime(2024, 3, 5, 18, 0), stamp)
s.write_datetime(4, 0, datetime.time(6, 0), clock)
rows = [
    ("=A1+1", day), ("=A2", day), ("=A2*2-45000", day), ("=A3", day), ("=A1*1", None),
    ("=A1-DATE(2024,1,1)", None), ("=A1-DATE(2024,1,1)", day), ("=DATE(2024,3,5)", day),
    ("=TODAY()-TODAY()+1", day), ("=TODAY()-A1>0", None), ("=YEAR(A1)", None), ("=WEEKDAY(A1)", None),
    ("=DAY(A1+30)", None), ("=A2+0.5", stamp), ("=TIME(12,0,0)", clock), ("=A3", split), ("=A2", split),
    ("=MAX(A1:A2)", day), ('=COUNTIF(A1:A2,">"&DATE(2024,1,1))', None), ('=TEXT(A2,"yyyy-mm-dd")', None),
    ("=A4-A1", None), ("=A5*24", None), ("=A1+A5", stamp), ("=DATE(2024,3,5)-A1", None),
    ('="d"&DATE(2024,3,5)', None), ("=A1", stamp), ("=A4", hours), ("=A3", hours), ("=A1", None),
    ("=TIME(12,0,0)", stamp), ("=DATE(2024,3,5)", None),
]
for row, (formula, fmt) in enumerate(rows):
    s.write_string(row, 1, formula)
    s.write_formula(row, 2, formula, fmt)
wb.close()
