"""Workbooks whose formatting reaches beyond their data, made by openpyxl
(rowheight.xlsx: a row height at row 10 and a filled empty cell and a column
width right of the data; lastrow.xlsx: a row height at the last row of an
.xls sheet) and converted by LibreOffice (lastrow.xls). Run by
make-fixtures.sh, which also writes LibreOffice's "as shown" CSV of each."""
import openpyxl
from openpyxl.styles import PatternFill
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Data"
for r in [("id", "name", "amount"), (1, "Ann", 10.5), (2, "Bob", 20)]:
    ws.append(r)
ws.row_dimensions[10].height = 30
ws["E2"].fill = PatternFill("solid", fgColor="FFFF00")
ws.column_dimensions["H"].width = 20
wb.save("rowheight.xlsx")
wb2 = openpyxl.Workbook()
ws2 = wb2.active
ws2.title = "Data"
for r in [("id", "name"), (1, "Ann"), (2, "Bob")]:
    ws2.append(r)
ws2.row_dimensions[65536].height = 30
wb2.save("lastrow.xlsx")
