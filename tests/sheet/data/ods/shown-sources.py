#!/usr/bin/python3
"""Writes the .xlsx workbooks that make-shown-fixtures.sh hands to
LibreOffice, which saves them as .ods with number styles and time values of
its own: literal text beside the digits (a quoted " %"), text embedded
between the digits, the engineering form, grouped and zero-led fractions,
decimals padded with blanks, negative durations and, in a 1904 workbook,
date-times on the null date and a time of 00:00.

  shown-sources.py OUT_DIR   writes OUT_DIR/numbers.xlsx and OUT_DIR/durations-1904.xlsx
"""
import datetime
import sys

import openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904

out = sys.argv[1]


def rows(ws, formats):
    ws.append(['Format', 'Value', 'Second', 'Third'])
    for fmt, values in formats:
        ws.append([fmt] + values)
        for cell in ws[ws.max_row][1:]:
            cell.number_format = fmt


wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Numbers'
rows(ws, [
    ('0.00" %"', [1, 0.5, -2]),
    ('0.0%', [0.256, -1, 0]),
    ('###-####', [45000.52, 1234567, 12]),
    ('(###) ###-####', [1234567890.12, 5551234]),
    ('# ##0.00', [1234567.891, 12.5]),
    ('##0.0E+0', [0.000132626, 1234.5, 12345678]),
    ('#,##0 ?/?', [45000.52, 0.5, 1234567.25]),
    ('0 ?/?', [0.5, 3.25, -1.75]),
    ('0.???', [1, 1.5, 12.3456]),
])
wb.save(out + '/numbers.xlsx')

wb = openpyxl.Workbook()
wb.epoch = CALENDAR_MAC_1904
ws = wb.active
ws.title = 'Times'
rows(ws, [
    ('[h]:mm:ss', [-1, -0.5, 1.25]),
    ('[mm]:ss', [-0.5, 0.75, 2.5]),
    ('hh:mm:ss', [-0.0625, 0.25, 1.75]),
    ('yyyy-mm-dd hh:mm', [datetime.datetime(1904, 1, 1, 6, 0), datetime.datetime(1904, 1, 2, 12, 0),
                          datetime.datetime(2024, 3, 5, 13, 45)]),
    ('hh:mm', [datetime.time(6, 0), datetime.time(23, 30), datetime.time(0, 0)]),
])
wb.save(out + '/durations-1904.xlsx')
