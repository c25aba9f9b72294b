"""Workbooks whose formatting reaches beyond their data, made by openpyxl
(rowheight.xlsx: a row height at row 10 and a filled empty cell and a column
width right of the data; lastrow.xlsx: a row height at the last row of an
.xls sheet) and converted by LibreOffice (lastrow.xls), and the source of
workbooks whose cells right of and below the data hold empty texts
(emptytext.fods, which LibreOffice saves as emptytext.xlsx, .ods and .xls).
Run by make-fixtures.sh, which also writes LibreOffice's "as shown" CSV of
each."""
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

# Empty texts right of and below the data, as pasting the values of
# =IF(...;"";...) leaves them: a string cell with an empty paragraph, which
# LibreOffice keeps as a cell holding an empty text and saves as a cell that
# points to an empty shared string (.xlsx), a string cell with an empty
# paragraph (.ods) and a LABELSST of an empty string (.xls). Inside the data,
# B3 and C2 hold empty texts too.
def cell(value=None, repeat=1):
    attr = ' table:number-columns-repeated="%d"' % repeat if repeat > 1 else ""
    if value is None:
        return "<table:table-cell%s/>" % attr
    if isinstance(value, int):
        return '<table:table-cell%s office:value-type="float" office:value="%d"/>' % (attr, value)
    text = "<text:p>%s</text:p>" % value if value else "<text:p/>"
    return '<table:table-cell%s office:value-type="string">%s</table:table-cell>' % (attr, text)


def row(*cells, repeat=1):
    attr = ' table:number-rows-repeated="%d"' % repeat if repeat > 1 else ""
    return "<table:table-row%s>%s</table:table-row>\n" % (attr, "".join(cells))


rows = (row(cell("id"), cell("name"), cell("note"), cell("")) +
        row(cell(1), cell("Ann"), cell(""), cell("")) +
        row(cell(2), cell(""), cell("x"), cell(), cell("")) +
        row(cell("", repeat=5)) +
        row(cell(""), repeat=2) +
        row(cell(repeat=6), cell("")))
with open("emptytext.fods", "w") as f:
    f.write('''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet><table:table table:name="Data">
''' + rows + "</table:table></office:spreadsheet></office:body></office:document>\n")
