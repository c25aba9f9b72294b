#!/usr/bin/python3
"""Writes names.xlsx, names.ods and names.xml: one workbook in three formats
whose sheet names no office program writes but a file can hold.

The sheets are named, in this order: "Q?1", "a:b", "[x]" (characters a
sheet name must not have), "" (no name), "Data", "DATA" (the same name in
another letter case), "a_b" (the name "a:b" is made into), 40 letters
(beyond Excel's 31, which other programs do not keep to) and twice 300
letters "é" (two bytes each in UTF-8). Sheet n holds "sheet n" in A1 and the
number n in B1, so that a test sees which sheet became which. The OpenDocument
file's settings make "DATA" the active table, and its first table has a
print range that names the table "Q?1".

The packages are put together with zipfile, with a fixed time stamp so that
running the script again writes the same bytes:
  python3 make-sheet-names.py
"""
import os
import zipfile
from xml.sax.saxutils import quoteattr

NAMES = ["Q?1", "a:b", "[x]", "", "Data", "DATA", "a_b", "L" * 40, "é" * 300, "é" * 300]
OUT = os.path.dirname(os.path.abspath(__file__))
STAMP = (2024, 1, 1, 0, 0, 0)


def write_zip(path, members):
    with zipfile.ZipFile(path, "w") as z:
        for name, body, method in members:
            info = zipfile.ZipInfo(name, STAMP)
            info.compress_type = method
            z.writestr(info, body.encode("utf-8"))


def xlsx():
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    pkg = "http://schemas.openxmlformats.org/package/2006/relationships"
    sheet_type = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"
    types = ('<?xml version="1.0" encoding="UTF-8"?>'
             '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Default Extension="xml" ContentType="application/xml"/>'
             '<Override PartName="/xl/workbook.xml" '
             'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>')
    sheets, rels, members = "", "", []
    for n, name in enumerate(NAMES, 1):
        types += f'<Override PartName="/xl/worksheets/sheet{n}.xml" ContentType="{sheet_type}"/>'
        sheets += f'<sheet name={quoteattr(name)} sheetId="{n}" r:id="rId{n}"/>'
        rels += f'<Relationship Id="rId{n}" Type="{rel}/worksheet" Target="worksheets/sheet{n}.xml"/>'
        members.append((f"xl/worksheets/sheet{n}.xml",
                        f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{main}"><sheetData>'
                        f'<row r="1"><c r="A1" t="inlineStr"><is><t>sheet {n}</t></is></c>'
                        f'<c r="B1"><v>{n}</v></c></row></sheetData></worksheet>', zipfile.ZIP_DEFLATED))
    types += "</Types>"
    head = [
        ("[Content_Types].xml", types, zipfile.ZIP_DEFLATED),
        ("_rels/.rels", f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{pkg}">'
         f'<Relationship Id="rId1" Type="{rel}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
         zipfile.ZIP_DEFLATED),
        ("xl/workbook.xml", f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{main}" xmlns:r="{rel}">'
         f"<sheets>{sheets}</sheets></workbook>", zipfile.ZIP_DEFLATED),
        ("xl/_rels/workbook.xml.rels", f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{pkg}">'
         f"{rels}</Relationships>", zipfile.ZIP_DEFLATED),
    ]
    write_zip(os.path.join(OUT, "names.xlsx"), head + members)


def ods():
    ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
          'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
          'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"')
    tables = ""
    for n, name in enumerate(NAMES, 1):
        # The first table's print range names the table as the file does.
        ranges = " table:print-ranges=\"'Q?1'.A1:'Q?1'.B1\"" if n == 1 else ""
        tables += (f"<table:table table:name={quoteattr(name)}{ranges}><table:table-row>"
                   f'<table:table-cell office:value-type="string"><text:p>sheet {n}</text:p></table:table-cell>'
                   f'<table:table-cell office:value-type="float" office:value="{n}"><text:p>{n}</text:p>'
                   "</table:table-cell></table:table-row></table:table>")
    content = (f'<?xml version="1.0" encoding="UTF-8"?><office:document-content {ns} office:version="1.2">'
               f"<office:body><office:spreadsheet>{tables}</office:spreadsheet></office:body>"
               "</office:document-content>")
    settings = ('<?xml version="1.0" encoding="UTF-8"?><office:document-settings '
                'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
                'xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0" office:version="1.2">'
                '<office:settings><config:config-item-set config:name="ooo:view-settings">'
                '<config:config-item-map-indexed config:name="Views"><config:config-item-map-entry>'
                '<config:config-item config:name="ActiveTable" config:type="string">DATA</config:config-item>'
                "</config:config-item-map-entry></config:config-item-map-indexed>"
                "</config:config-item-set></office:settings></office:document-settings>")
    mime = "application/vnd.oasis.opendocument.spreadsheet"
    manifest = ('<?xml version="1.0" encoding="UTF-8"?>'
                '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" '
                'manifest:version="1.2">'
                f'<manifest:file-entry manifest:full-path="/" manifest:media-type="{mime}"/>'
                '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
                '<manifest:file-entry manifest:full-path="settings.xml" manifest:media-type="text/xml"/>'
                "</manifest:manifest>")
    write_zip(os.path.join(OUT, "names.ods"), [
        ("mimetype", mime, zipfile.ZIP_STORED),
        ("META-INF/manifest.xml", manifest, zipfile.ZIP_DEFLATED),
        ("content.xml", content, zipfile.ZIP_DEFLATED),
        ("settings.xml", settings, zipfile.ZIP_DEFLATED),
    ])


def xml2003():
    sheets = ""
    for n, name in enumerate(NAMES, 1):
        sheets += (f"<Worksheet ss:Name={quoteattr(name)}><Table><Row>"
                   f'<Cell><Data ss:Type="String">sheet {n}</Data></Cell>'
                   f'<Cell><Data ss:Type="Number">{n}</Data></Cell></Row></Table></Worksheet>\n')
    with open(os.path.join(OUT, "names.xml"), "w", encoding="utf-8", newline="\n") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<?mso-application progid="Excel.Sheet"?>\n'
                '<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" '
                'xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">\n' + sheets + "</Workbook>\n")


xlsx()
ods()
xml2003()
