#!/usr/bin/python3
"""Writes the .xlsx workbooks that make-office-fixtures.sh hands to
LibreOffice and Gnumeric, which save them as .ods in their own way: number
formats become number styles with mapped conditions, texts with line breaks
become paragraphs, and every table ends with empty rows and cells repeated
to the sheet's edges.

  office-sources.py OUT_DIR   writes OUT_DIR/office.xlsx, OUT_DIR/office-1904.xlsx,
                              OUT_DIR/seconds.xlsx and OUT_DIR/textformat.xlsx
"""
import datetime
import sys

import openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904

out = sys.argv[1]

# Format, then the values shown in the columns beside it.
FORMATS = [
    ('[$-409]mmmm d, yyyy;@', [datetime.date(2023, 3, 15), datetime.date(1999, 12, 31), 'text']),
    ('[>=1000]#,##0,"K";0', [1234567, 5, -5]),
    ('[<0]"neg";[=0]"zero";"pos"', [-5, 0, 5]),
    ('[>100][Red]0;[<=100][Blue]0', [150, 50, -5]),
    ('[<=-5]0.0;[>5]0.00;0', [-10, 10, 1]),
    ('0;-0;0;@', [5, -5, 0, 'abc']),
    ('0.00;@', [1.5, -2, 'abc']),
    ('#,##0.00;[Red]-#,##0.00', [1234.5, -1234.5, 0]),
    ('00000-0000', [1235, 123456789, 0]),
    ('"$"#,##0.00_);("$"#,##0.00)', [1, -1, 1234.5]),
    ('#.##', [0.5, 12.345, 3]),
    ('0.0#', [0.5, 12.345, 3]),
    ('# ?/8', [1234.5, 0.125, 3]),
    ('# ??/??', [0.3333, 2.125, 5]),
    ('yyyy-mm-dd hh:mm:ss', [2959927.99998843, 2958465.5, 45000.25]),
]


def formats_sheet(ws):
    ws.title = 'Styles'
    ws.append(['Format', 'Value', 'Second', 'Third', 'Fourth'])
    for fmt, values in FORMATS:
        ws.append([fmt] + values)
        for cell in ws[ws.max_row][1:]:
            cell.number_format = fmt


def texts_sheet(ws):
    ws.append(['Kind', 'Text'])
    ws.append(['Two lines', 'one\ntwo'])
    ws.append(['Three lines', 'a\nb\nc'])
    ws.append(['Padded result', '="  padded  "&-13'])
    ws.append(['Line break result', '="line"&CHAR(10)&"break"&-8'])
    ws.append(['Number result', '=6*7'])


def wide_sheet(ws):
    ws['A1'] = 'first'
    ws.cell(1, 1015, 'col 1015')
    ws.cell(1, 1016, 'col 1016')
    ws.cell(2, 2000, 2000)
    ws.cell(3, 16384, 'last column')


wb = openpyxl.Workbook()
formats_sheet(wb.active)
texts_sheet(wb.create_sheet('Texts'))
wide_sheet(wb.create_sheet('Wide'))
wb.save(out + '/office.xlsx')

# The 1904 date system, which Gnumeric writes as the null date "1904-1-1".
wb = openpyxl.Workbook()
wb.epoch = CALENDAR_MAC_1904
ws = wb.active
ws.title = 'Dates'
ws.append(['Date', datetime.date(2024, 3, 5)])
ws.append(['Time', datetime.time(13, 45)])
ws.append(['Serial', 1.5])
ws['B1'].number_format = 'yyyy-mm-dd'
ws['B2'].number_format = 'hh:mm'
ws['B3'].number_format = 'yyyy-mm-dd hh:mm'
wb.save(out + '/office-1904.xlsx')

# Date-times with fractions of a second under formats that show them, and a
# time of day, which LibreOffice writes as "office:date-value" texts with
# decimals ("2023-03-15T13:34:39.12") and an "office:time-value" duration.
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Times'
ws.append(['Format', 'Value'])
for fmt, value in (('yyyy-mm-dd hh:mm:ss.000', datetime.datetime(2023, 3, 15, 13, 34, 39, 120000)),
                   ('yyyy-mm-dd hh:mm:ss.0', datetime.datetime(2023, 3, 15, 13, 34, 39, 500000)),
                   ('yyyy-mm-dd hh:mm:ss.00', datetime.datetime(2024, 2, 29, 23, 59, 59, 999000)),
                   ('d mmm yyyy h:mm:ss.00', datetime.datetime(1999, 12, 31, 8, 5, 9, 45000)),
                   ('hh:mm:ss.000', datetime.time(13, 34, 39, 120000))):
    ws.append([fmt, value])
    ws.cell(ws.max_row, 2).number_format = fmt
wb.save(out + '/seconds.xlsx')

# Numbers under the text format "@", which Gnumeric writes with their shown
# text in the paragraph, with U+2212 as the minus sign ("−0.64", "1E−07").
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Text'
ws.append(['Kind', 'Value'])
for kind, value in (('negative', -0.64), ('negative integer', -7), ('small', 1e-07),
                    ('negative small', -1.5e-20), ('sum', 0.1 + 0.2), ('integer', 42), ('text', 'abc')):
    ws.append([kind, value])
    ws.cell(ws.max_row, 2).number_format = '@'
wb.save(out + '/textformat.xlsx')
