#!/usr/bin/python3
"""Writes special.xlsx: what LibreOffice and Gnumeric do not write.

openpyxl makes a workbook of a worksheet "Data", a chart sheet "Chart" and a
worksheet "More", with ISO 8601 ("d") date cells; the package is then
rewritten with zipfile: "Data" gets rows of inline strings (one of them rich),
the error texts #SPILL! and #CALC!, cells without a reference and a row
without a number; and the two worksheet parts swap names, so that only the
workbook's relationships tell which part belongs to which sheet.
"""
import datetime
import re
import sys
import zipfile

from openpyxl import Workbook
from openpyxl.chart import BarChart, Reference

out = sys.argv[1]
tmp = out + ".tmp"

wb = Workbook()
wb.iso_dates = True
data = wb.active
data.title = "Data"
data["A1"] = "date"
data["B1"] = datetime.datetime(2024, 3, 5)
data["B1"].number_format = "yyyy-mm-dd"
data["A2"] = "datetime"
data["B2"] = datetime.datetime(2023, 7, 14, 8, 30)
data["B2"].number_format = "yyyy-mm-dd hh:mm"
chart_sheet = wb.create_chartsheet("Chart")
more = wb.create_sheet("More")
more["A1"] = "more"
more["B1"] = 3
more["A2"] = "second"
more["B2"] = 4
chart = BarChart()
chart.add_data(Reference(more, min_col=2, min_row=1, max_row=2))
chart_sheet.add_chart(chart)
wb.save(tmp)

extra = (
    '<row r="4"><c r="A4" t="inlineStr"><is><t>inline</t></is></c>'
    '<c r="B4" t="inlineStr"><is><r><rPr><b/></rPr><t>rich </t></r><r><t>inline</t></r></is></c></row>'
    '<row r="5"><c r="A5" t="e"><v>#SPILL!</v></c><c r="B5" t="e"><v>#CALC!</v></c>'
    '<c r="C5" t="e"><v>#DIV/0!</v></c></row>'
    '<row r="6"><c t="inlineStr"><is><t>no ref</t></is></c><c><v>7</v></c>'
    '<c r="E6"><v>8</v></c><c><v>9</v></c></row>'
    '<row><c t="inlineStr"><is><t>next row</t></is></c></row>'
)

with zipfile.ZipFile(tmp) as src, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as dst:
    names = {"xl/worksheets/sheet1.xml": "xl/worksheets/sheet2.xml",
             "xl/worksheets/sheet2.xml": "xl/worksheets/sheet1.xml",
             "xl/worksheets/_rels/sheet1.xml.rels": "xl/worksheets/_rels/sheet2.xml.rels",
             "xl/worksheets/_rels/sheet2.xml.rels": "xl/worksheets/_rels/sheet1.xml.rels"}
    for item in src.infolist():
        body = src.read(item.filename)
        name = names.get(item.filename, item.filename)
        if item.filename == "xl/worksheets/sheet1.xml":
            text = body.decode("utf-8")
            text = re.sub(r"<dimension[^>]*/>", "", text)
            text = text.replace("</sheetData>", extra + "</sheetData>")
            body = text.encode("utf-8")
        elif item.filename in ("xl/_rels/workbook.xml.rels", "[Content_Types].xml"):
            text = body.decode("utf-8")
            text = text.replace("worksheets/sheet1.xml", "worksheets/@@.xml")
            text = text.replace("worksheets/sheet2.xml", "worksheets/sheet1.xml")
            text = text.replace("worksheets/@@.xml", "worksheets/sheet2.xml")
            body = text.encode("utf-8")
        dst.writestr(name, body)
