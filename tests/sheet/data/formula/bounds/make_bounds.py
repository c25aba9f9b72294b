#!/usr/bin/python3
"""Writes the workbooks of this folder by hand, part by part, as the Office
Open XML package layout describes them: workbooks whose writer marks every
formula to be calculated when the workbook is opened
(<calcPr fullCalcOnLoad="1"/>) and stores a result beside each formula, as
openpyxl, XlsxWriter and POI do. Each stored result is one a calculation
would not give, so that a cell showing it kept the value the file holds.

circle.xlsx  (sheet "Ring")
  A1:A250  a circle of 250 formulas, each its neighbour below plus 1, the
           last A1 plus 1; stored: the row number
  B1       A1*2, a formula that refers into the circle; stored 7
  C1       C1+1, a formula that refers to itself; stored 5
  D1, D2   D2 and D1, a circle of two; stored 11 and 12
  E1       1+2, calculated; stored 0
  F1:F4    references to another workbook, by its name, by the index of
           the file's external link, by its path, and a range of it;
           stored 42, 84, 43 and 100
  G1       F1+E1, a formula that refers to one of them; stored 45
deep.xlsx  (sheet "Deep")
  A1:A200  a circle of 200 formulas, each its neighbour below plus 1 a
           hundred times over, the last A1 and a hundred +1; stored 7
  B1       0 and 4,000 times +1; stored 0
  B2       1 inside 600 brackets; stored 9
chain.xlsx  (sheet "Chain")
  A1:A200  each its neighbour below and 1,000 times +0 (400 KB of formula
           text); A201 holds 1; stored 0
reasons.xlsx  five sheets, each with formulas that keep the value the file
           holds for a reason of its own and one that is calculated, a
           sheet without formulas, and four sheets whose formulas are all
           calculated (see REASONS below)
work.xlsx  a formula whose range covers more cells than a calculation may
           read (see work() below)

Run: python3 make_bounds.py OUTDIR
"""
import os
import sys
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "http://schemas.openxmlformats.org/package/2006/content-types"


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def cell(ref, value=None, formula=None, kind=None):
    """One <c>: a number or text value, a formula with its stored result."""
    t = ""
    if kind:
        t = ' t="%s"' % kind
    elif isinstance(value, str):
        t = ' t="str"' if formula is not None else ' t="inlineStr"'
    body = ""
    if formula is not None:
        body += "<f>%s</f>" % esc(formula)
    if value is not None:
        if isinstance(value, str) and formula is None:
            body += "<is><t>%s</t></is>" % esc(value)
        else:
            body += "<v>%s</v>" % esc(str(value))
    return '<c r="%s"%s>%s</c>' % (ref, t, body)


def col_name(col):
    name = ""
    col += 1
    while col:
        col, rest = divmod(col - 1, 26)
        name = chr(65 + rest) + name
    return name


def split_ref(ref):
    letters = "".join(c for c in ref if c.isalpha())
    return letters, int(ref[len(letters):])


def sheet_xml(cells):
    """cells: {ref: <c> xml}; written row by row, column by column."""
    rows = {}
    for ref, xml in cells.items():
        letters, row = split_ref(ref)
        col = 0
        for c in letters:
            col = col * 26 + ord(c) - 64
        rows.setdefault(row, []).append((col, xml))
    out = []
    for row in sorted(rows):
        out.append('<row r="%d">%s</row>' % (row, "".join(x for _, x in sorted(rows[row]))))
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<worksheet xmlns="%s" xmlns:r="%s"><sheetData>%s</sheetData></worksheet>' % (MAIN, REL, "".join(out)))


def write_xlsx(path, sheets, external=None):
    """sheets: [(name, {ref: <c> xml})]; external: the file name an external
    link part names, referred to by formulas as [1]."""
    ct = ['<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>',
          '<Default Extension="xml" ContentType="application/xml"/>',
          '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.'
          'spreadsheetml.sheet.main+xml"/>']
    rels = []
    entries = []
    for i, (name, _) in enumerate(sheets, 1):
        ct.append('<Override PartName="/xl/worksheets/sheet%d.xml" ContentType="application/vnd.openxmlformats-'
                  'officedocument.spreadsheetml.worksheet+xml"/>' % i)
        rels.append('<Relationship Id="rId%d" Type="%s/worksheet" Target="worksheets/sheet%d.xml"/>' % (i, REL, i))
        entries.append('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (esc(name), i, i))
    refs = ""
    parts = {}
    if external:
        n = len(sheets) + 1
        ct.append('<Override PartName="/xl/externalLinks/externalLink1.xml" ContentType="application/vnd.'
                  'openxmlformats-officedocument.spreadsheetml.externalLink+xml"/>')
        rels.append('<Relationship Id="rId%d" Type="%s/externalLink" Target="externalLinks/externalLink1.xml"/>'
                    % (n, REL))
        refs = '<externalReferences><externalReference r:id="rId%d"/></externalReferences>' % n
        parts["xl/externalLinks/externalLink1.xml"] = (
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<externalLink xmlns="%s" xmlns:r="%s"><externalBook r:id="rId1"><sheetNames>'
            '<sheetName val="Sheet1"/></sheetNames><sheetDataSet><sheetData sheetId="0"><row r="1">'
            '<cell r="A1"><v>42</v></cell></row></sheetData></sheetDataSet></externalBook></externalLink>'
            % (MAIN, REL))
        parts["xl/externalLinks/_rels/externalLink1.xml.rels"] = (
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/externalLinkPath" Target="%s" '
            'TargetMode="External"/></Relationships>' % (PKG, REL, esc(external)))
    parts["[Content_Types].xml"] = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                                    '<Types xmlns="%s">%s</Types>' % (CT, "".join(ct)))
    parts["_rels/.rels"] = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                            '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument" '
                            'Target="xl/workbook.xml"/></Relationships>' % (PKG, REL))
    parts["xl/_rels/workbook.xml.rels"] = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                                           '<Relationships xmlns="%s">%s</Relationships>' % (PKG, "".join(rels)))
    parts["xl/workbook.xml"] = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                                '<workbook xmlns="%s" xmlns:r="%s"><sheets>%s</sheets>%s'
                                '<calcPr calcId="191029" fullCalcOnLoad="1"/></workbook>'
                                % (MAIN, REL, "".join(entries), refs))
    for i, (_, cells) in enumerate(sheets, 1):
        parts["xl/worksheets/sheet%d.xml" % i] = sheet_xml(cells)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name in ["[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels"]:
            z.writestr(zipfile.ZipInfo(name, (2024, 3, 5, 0, 0, 0)), parts.pop(name), zipfile.ZIP_DEFLATED)
        for name in sorted(parts):
            z.writestr(zipfile.ZipInfo(name, (2024, 3, 5, 0, 0, 0)), parts[name], zipfile.ZIP_DEFLATED)


def ring(column, count, plus, stored):
    """A circle of formulas down a column: each its neighbour below and
    `plus`, the last one the first and `plus`."""
    cells = {}
    for row in range(1, count + 1):
        below = row + 1 if row < count else 1
        ref = "%s%d" % (column, row)
        cells[ref] = cell(ref, stored(row), "%s%d%s" % (column, below, plus))
    return cells


def circle():
    cells = ring("A", 250, "+1", lambda row: row)
    cells["B1"] = cell("B1", 7, "A1*2")
    cells["C1"] = cell("C1", 5, "C1+1")
    cells["D1"] = cell("D1", 11, "D2")
    cells["D2"] = cell("D2", 12, "D1")
    cells["E1"] = cell("E1", 0, "1+2")
    cells["F1"] = cell("F1", 42, "'[prices.xlsx]Sheet1'!A1")
    cells["F2"] = cell("F2", 84, "[1]Sheet1!A1*2")
    cells["F3"] = cell("F3", 43, "'C:\\data\\[prices.xlsx]Sheet1'!A1+1")
    cells["F4"] = cell("F4", 100, "SUM([1]Sheet1!A1:A3)")
    cells["G1"] = cell("G1", 45, "F1+E1")
    return [("Ring", cells)]


def deep():
    cells = ring("A", 200, "+1" * 100, lambda row: 7)
    cells["B1"] = cell("B1", 0, "0" + "+1" * 4000)
    cells["B2"] = cell("B2", 9, "(" * 600 + "1" + ")" * 600)
    return [("Deep", cells)]


def chain():
    cells = {}
    for row in range(1, 201):
        ref = "A%d" % row
        cells[ref] = cell(ref, 0, "A%d%s" % (row + 1, "+0" * 1000))
    cells["A201"] = cell("A201", 1)
    return [("Chain", cells)]


# Each sheet: formulas in column A, the first calculated (stored 0), the
# others keeping the value the file holds (stored 42 and on) for a reason of
# the sheet's own; column B holds values, so that every sheet has two
# columns. "Plain" holds no formula.
REASONS = [
    ("Functions", [("1+1", 0, "f"), ("_xlfn.STDEV.S(1,2)", 42, "f"), ("_xlfn.STDEV.S(3,4)", 43, "f"),
                   ("VLOOKUP(1,B1:B3,1)", 44, "f")]),
    ("Columns", [("2+2", 0, 5), ("SUM(B:B)", 42, 6)]),
    ("Circle", [("3+3", 0, "c"), ("A3+1", 42, "c"), ("A2+1", 43, "c"), ("A2*2", 44, "c")]),
    ("Links", [("4+4", 0, "l"), ("'[prices.xlsx]Sheet1'!A1", 42, "l")]),
    ("Deep", [("5+5", 0, "d"), ("(" * 600 + "1" + ")" * 600, 42, "d")]),
    ("Plain", [(None, "no formula", "p")]),
] + [("More%d" % n, [("%d+%d" % (n, n), 0, "m"), ("A1*2", 0, "m")]) for n in range(1, 5)]


def reasons():
    sheets = []
    for name, rows in REASONS:
        cells = {}
        for row, (formula, value, other) in enumerate(rows, 1):
            cells["A%d" % row] = cell("A%d" % row, value, formula)
            cells["B%d" % row] = cell("B%d" % row, other)
        sheets.append((name, cells))
    return sheets


def work():
    """"Work": formulas over a range that covers the whole of sheet "Big",
    whose cells stand at its two far corners: more cells than a calculation
    may read."""
    cells = {"A1": cell("A1", 0, "7+7"), "A2": cell("A2", 42, "SUM(Big!A1:XFD1048576)")}
    big = {"A1": cell("A1", 1), "XFD1048576": cell("XFD1048576", 1)}
    return [("Work", cells), ("Big", big)]


def main():
    out = sys.argv[1]
    write_xlsx(os.path.join(out, "circle.xlsx"), circle(), external="prices.xlsx")
    write_xlsx(os.path.join(out, "deep.xlsx"), deep())
    write_xlsx(os.path.join(out, "chain.xlsx"), chain())
    write_xlsx(os.path.join(out, "reasons.xlsx"), reasons())
    write_xlsx(os.path.join(out, "work.xlsx"), work())


main()
