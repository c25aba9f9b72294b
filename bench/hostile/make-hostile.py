#!/usr/bin/env python3
"""Writes the damaged and hostile input files that run-hostile.sh feeds to
the program, one file per shape, into the folder given (default: hostile/
beside this script); further arguments name the shapes to make (default:
all). Python's standard library only; the large files are
compressed as they are made, so that none is held whole in memory. Files
that exist are kept (remove the folder to make them anew).

Shapes, by the kind of fault:
  rows     xlsx row and cell numbers past the grid
  part     a worksheet part that is missing or outside the package
  markup   damaged Excel 2003 XML and HTML documents
  dropped  values a reader drops (numbers that are none, bad dates, cells
           past the last column or row)
  biff     BIFF8 records shorter than their layout, a shared formula over
           10,000 x 256 cells, workbooks cut inside their signature
  nul      a CSV holding NUL bytes
  spans    merged and spanned ranges of a billion cells
  repeat   an .ods row repeated 100,000 times holding 1,000 repeated cells
  package  parts that unpack to gigabytes, a picture listed six times, a
           directory entry claiming 2,000,000,000 bytes
  text     very large text inputs (one 200 MB CSV cell, 5,000,000 fields on
           one line, 100,000 nested and 10,000 sibling HTML tables)
  extent   a 3-row table with rowspan 10^9, an .xls ROW record at row 65535
           holding only formatting
  damaged  damaged .xlsx packages (checksum, ratio, entity, nesting, style)
  hspans   HTML colspan and rowspan of 10^9 with cells after and under them
  utf16    damaged UTF-16 CSV (a stray or missing byte, an odd byte count,
           half a surrogate pair; one 100 MB with the damage near its end)
  named    text files whose content or extension names a reader that
           refuses them (misspelt root, unclosed XML declaration, a wiki
           file that is no wiki table, an HTML span that is no number)
  htmlcut  HTML cut inside an end tag, comments by the HTML rules, a
           comment and a script left open, markup inside a script
  source   a directory, a FIFO, /dev/zero and a symbolic link loop given
           as the source
  styles   xlsx styles parts of 3,000,000 cell or number formats and of
           tens of millions of empty records
  rowrepeat  an .ods row of 1,000 cells repeated 49,000 and 19,000 times, one
           of 20 cells repeated 999,000 times
  sheets   100,000 HTML tables, Excel 2003 XML worksheets, xlsx sheets and
           .ods tables
  zipnames an .xlsx and an .ods holding a part twice
  reasons  .xls and .xlsx files naming formats and shared strings they do
           not define, and a FORMAT record after its XF
  attrs    1,000,000 attributes on one xlsx cell and cell format, .ods
           cell, Excel 2003 XML cell and HTML cell
  runs     one cell of 1,000,000 formatting runs (xlsx shared and inline
           strings, .ods spans, HTML, Excel 2003 XML), 100,000 runs in
           fonts of their own
  links    1,000,000 xlsx hyperlinks through relationships
  cellsize .ods cells and comments of 10,000 and 100,000 spaces elements
           of 65,535 each, Excel 2003 XML cells of 100 and 150 MB, xlsx
           shared and inline strings of 40 runs of 1 MB
  blanklines a CSV of 52,000,000 empty lines between two rows
  textbytes a text of 1 MB repeated by .ods repeats and comments, a 10 MiB
           xlsx shared string used by 200 cells, values repeated to the
           sheet's right edge and last row
  textmade texts a number format makes ("@" 2,000 times over a 100 KB text in
           xlsx and .ods), .ods cells of 16 space elements of 65,535 (300 and
           2,000 cells), an xlsx of 10 sheets and an .ods of 10 tables each
           near the text limit read as Sheet=ALL, an .ods of 10 tables each
           of its own cells of space elements near the text limit
  longtexts a CSV of 240 rows of a text of 1 MiB, held to a memory bound of
           its own
"""
import os
import random
import struct
import sys
import zipfile
import zlib

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "hostile")
ONLY = sys.argv[2:]  # shape names; none: every shape
os.makedirs(OUT, exist_ok=True)
RNG = random.Random(39)


def path(name):
    return os.path.join(OUT, name)


def wanted(name):
    return not os.path.exists(path(name))


# --- packages ---

CT = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
      '<Default Extension="xml" ContentType="application/xml"/></Types>')
RELS = ('<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
        'Target="xl/workbook.xml"/></Relationships>')
WB = ('<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>'
      '<sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>')
STYLES = ('<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
          '<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy\\-mm\\-dd"/></numFmts>'
          '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
          '<fills count="1"><fill><patternFill patternType="none"/></fill></fills><borders count="1"><border/></borders>'
          '<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>'
          '<xf numFmtId="164" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/></cellXfs></styleSheet>')


def wb_rels(target="worksheets/sheet1.xml", sst=True):
    r = ('<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
         '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
         'Target="%s"/>' % target)
    if sst:
        r += ('<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
              'sharedStrings" Target="sharedStrings.xml"/>')
    return r + '</Relationships>'


def sheet_xml(rows):
    return ('<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            '<sheetData>' + rows + '</sheetData></worksheet>')


GOOD_ROWS = ('<row r="1"><c r="A1" t="inlineStr"><is><t>id</t></is></c><c r="B1" t="inlineStr"><is><t>name</t></is></c></row>'
             '<row r="2"><c r="A2"><v>1</v></c><c r="B2" t="inlineStr"><is><t>Ann</t></is></c></row>')


def xlsx(name, rows="", extra=None, sheet=None, target="worksheets/sheet1.xml", with_sheet=True, styles=STYLES,
         streamed=None, workbook=WB):
    """streamed: (member, head, chunks, tail) of a member written in chunks."""
    if not wanted(name):
        return
    with zipfile.ZipFile(path(name), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CT)
        z.writestr("_rels/.rels", RELS)
        z.writestr("xl/workbook.xml", workbook)
        z.writestr("xl/_rels/workbook.xml.rels", wb_rels(target, sst=False))
        if styles is not None:
            z.writestr("xl/styles.xml", styles)
        if with_sheet:
            z.writestr("xl/worksheets/sheet1.xml", sheet if sheet is not None else sheet_xml(GOOD_ROWS + rows))
        for member, data in (extra or {}).items():
            z.writestr(member, data)
        if streamed:
            zip_member_stream(z, *streamed)


def ods(name, content_body, pictures=None, automatic_styles=""):
    """An .ods package; pictures: (member name, writer function) whose data
    is written in chunks."""
    if not wanted(name):
        return
    content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content '
               'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
               'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">' + automatic_styles +
               '<office:body><office:spreadsheet>' + content_body + '</office:spreadsheet></office:body>'
               '</office:document-content>')
    manifest = ('<?xml version="1.0" encoding="UTF-8"?><manifest:manifest '
                'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">'
                '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
                '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>')
    with zipfile.ZipFile(path(name), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet",
                   compress_type=zipfile.ZIP_STORED)
        z.writestr("META-INF/manifest.xml", manifest)
        z.writestr("content.xml", content)
        for member, write in (pictures or []):
            with z.open(member, "w", force_zip64=False) as f:
                write(f)


def compressible(total, unit, noise_every):
    """Chunks of total bytes: unit repeated, a random letter every
    noise_every bytes (in place of an "x" of a text unit, so that markup
    stays well-formed), so that deflate stays well below its 1032:1
    ceiling."""
    # Whole units only, so that markup stays well-formed across blocks.
    block = bytearray(unit * max(1, (1 << 20) // len(unit)))
    binary = unit[0:1] == b"\0"
    for i in range(0, len(block), noise_every):
        if binary:
            block[i] = RNG.randrange(1, 256)
            continue
        j = block.find(b"x", i) if b"x" in unit else i
        if 0 <= j < len(block):
            block[j] = RNG.randrange(ord("a"), ord("z") + 1)
    block = bytes(block)
    left = total - total % len(unit)
    while left > 0:
        n = min(left, len(block))
        yield block[:n]
        left -= n


def zip_member_stream(z, member, head, chunks, tail):
    with z.open(member, "w", force_zip64=False) as f:
        f.write(head)
        for c in chunks:
            f.write(c)
        f.write(tail)


def write_text(name, chunks):
    if not wanted(name):
        return
    with open(path(name), "wb") as f:
        for c in chunks:
            f.write(c if isinstance(c, bytes) else c.encode("utf-8"))


# --- BIFF8 in a compound file ---

def rec(rid, data):
    return struct.pack("<HH", rid, len(data) & 0xFFFF) + data


def bof(kind):
    return rec(0x0809, struct.pack("<HH", 0x0600, kind) + b"\0" * 12)


def xf():
    return rec(0x00E0, struct.pack("<HHH", 0, 0, 1) + bytes([0x20, 0, 0, 0]) + struct.pack("<IIH", 0, 0, 0x20C0))


def number(row, col, value):
    return rec(0x0203, struct.pack("<HHHd", row, col, 0, value))


def biff8(sheet_records):
    s = bof(0x0005) + xf() + rec(0x0085, struct.pack("<I", 0) + bytes([0, 0, 4, 0]) + b"Data") + rec(0x000A, b"")
    return s + bof(0x0010) + sheet_records + rec(0x000A, b"")


def compound(stream):
    """A version-3 compound file holding one stream "Workbook" (padded to the
    4096 bytes below which a stream would go to the mini stream)."""
    return compound_streams([("Workbook", stream)])


def compound_streams(streams):
    """A version-3 compound file holding the named streams (name, bytes) at
    its root, each padded to the 4096 bytes below which a stream would go to
    the mini stream."""
    free, end, fat = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD
    body, chain, starts, sizes = b"", [], [], []
    sector = 2
    for _, data in streams:
        data = data + b"\0" * max(0, 4096 - len(data))
        data += b"\0" * (-len(data) % 512)
        n = len(data) // 512
        starts.append(sector)
        sizes.append(len(data))
        chain += [sector + i + 1 for i in range(n - 1)] + [end]
        sector += n
        body += data
    assert sector <= 128
    header = bytearray(512)
    header[0:8] = bytes.fromhex("D0CF11E0A1B11AE1")
    struct.pack_into("<HHHHH", header, 24, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into("<IIIIIIIII", header, 40, 0, 1, 1, 0, 4096, end, 0, end, 0)
    struct.pack_into("<I", header, 76, 0)
    for i in range(1, 109):
        struct.pack_into("<I", header, 76 + 4 * i, free)
    fat_sector = [fat, end] + chain
    fat_sector += [free] * (128 - len(fat_sector))

    def entry(name, kind, left, right, child, start, size):
        e = bytearray(128)
        n = name.encode("utf-16-le") + b"\0\0" if name else b""
        e[0:len(n)] = n
        struct.pack_into("<HBB", e, 64, len(n), kind, 1)
        struct.pack_into("<III", e, 68, left, right, child)
        struct.pack_into("<II", e, 116, start, size)
        return bytes(e)
    entries = [entry("Root Entry", 5, free, free, 1, end, 0)]
    for i, (name, data) in enumerate(streams):
        entries.append(entry(name, 2, free, i + 2 if i + 1 < len(streams) else free, free, starts[i], sizes[i]))
    entries += [entry("", 0, free, free, free, 0, 0)] * (-len(entries) % 4)
    assert len(entries) == 4
    return bytes(header) + struct.pack("<128I", *fat_sector) + b"".join(entries) + body


def write_bytes(name, data):
    if wanted(name):
        with open(path(name), "wb") as f:
            f.write(data)


# --- the shapes ---

def rows():
    xlsx("rows-2147483648.xlsx", '<row r="2147483648"><c r="A2147483648"><v>2</v></c></row>')
    xlsx("rows-4294967295.xlsx", '<row r="4294967295"><c><v>2</v></c></row>')
    xlsx("rows-cell-A2147483648.xlsx", '<row r="3"><c r="A2147483648"><v>2</v></c></row>')
    xlsx("rows-2147483647.xlsx", '<row r="2147483647"><c><v>2</v></c></row>')


def part():
    xlsx("part-nothere.xlsx", target="nothere.xml")
    xlsx("part-removed.xlsx", with_sheet=False)
    xlsx("part-workbook-itself.xlsx", target="workbook.xml")
    xlsx("part-etc-passwd.xlsx", target="../../etc/passwd")


XML2003_HEAD = ('<?xml version="1.0"?>\n<?mso-application progid="Excel.Sheet"?>\n'
                '<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" '
                'xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">\n<Worksheet ss:Name="Data"><Table>\n')
XML2003_TAIL = '</Table></Worksheet></Workbook>\n'


def xml_row(*cells):
    return '<Row>' + ''.join('<Cell><Data ss:Type="%s">%s</Data></Cell>' % c for c in cells) + '</Row>\n'


def markup():
    good = xml_row(("String", "id"), ("String", "name")) + xml_row(("Number", "1"), ("String", "Ann"))
    write_text("markup-xml2003-truncated.xml", [XML2003_HEAD + good + '<Row><Cell><Data ss:Type="Str'])
    write_text("markup-xml2003-entity.xml",
               ['<?xml version="1.0"?>\n<!DOCTYPE Workbook [<!ENTITY big "aaaaaaaaaaaaaaaa">]>\n' +
                XML2003_HEAD.split("\n", 2)[2] + good + xml_row(("String", "&big;")) + XML2003_TAIL])
    write_text("markup-xml2003-1e999999.xml", [XML2003_HEAD + good + xml_row(("Number", "1e999999"), ("String", "x")) +
                                               XML2003_TAIL])
    write_text("markup-html-truncated.html",
               ['<!DOCTYPE html>\n<html><body><table><tr><td>id</td><td>name</td></tr><tr><td>1</td><td>An'])
    write_text("markup-html-rowspan-2147483648.html",
               ['<!DOCTYPE html>\n<html><body><table><tr><td>id</td><td>name</td></tr>'
                '<tr><td rowspan="2147483648">1</td><td>Ann</td></tr></table></body></html>\n'])


def dropped():
    xlsx("dropped-values.xlsx",
         '<row r="3"><c r="A3"><v>1e999999</v></c><c r="B3"><v>nan</v></c></row>'
         '<row r="4"><c r="A4" s="1" t="d"><v>10004-01-01T23:59:59</v></c><c r="XFE4"><v>5</v></c></row>')
    write_text("dropped-xml2003-rows-past-grid.xml",
               [XML2003_HEAD + xml_row(("String", "id")) +
                '<Row ss:Index="1048577"><Cell><Data ss:Type="Number">2</Data></Cell></Row>\n' + XML2003_TAIL])


def biff():
    good = number(0, 0, 1.0) + number(0, 1, 2.0) + number(1, 0, 3.0) + number(1, 1, 4.0)
    short = struct.pack("<HHHH", 0x0203, 4, 2, 0)
    write_bytes("biff-number-length-4.xls", compound(biff8(good + short)))
    huge = struct.pack("<HHHH", 0x0203, 0xFFFF, 2, 0)
    write_bytes("biff-number-length-ffff.xls", compound(biff8(good + huge)))
    # A shared formula over 10,000 rows of 256 columns that one formula
    # cell refers to: a 6 KB file whose range makes no cells.
    exp = bytes([0x01]) + struct.pack("<HH", 0, 2)
    formula = rec(0x0006, struct.pack("<HHHdHIH", 0, 2, 0, 3.0, 0, 0, len(exp)) + exp)
    plus = bytes([0x44, 0, 0, 0, 0xC0, 0x1E, 1, 0, 0x03])  # A1 + 1, relative
    shared = rec(0x04BC, struct.pack("<HHBBBBH", 0, 9999, 2, 255, 0, 1, len(plus)) + plus)
    write_bytes("biff-shared-formula-range.xls", compound(biff8(good + formula + shared)))
    # Workbooks cut inside their container's signature.
    write_bytes("biff-cut-in-signature.xls", b"\xD0\xCF\x11\xE0")
    write_bytes("zip-cut-in-signature.xlsx", b"PK")


def nul():
    write_text("nul-in-csv.csv", [b"id;name\n1;al\0pha\n2;beta\n"])


def spans():
    cell = ('<table:table-cell table:number-columns-spanned="1000000000" table:number-rows-spanned="1000000000" '
            'office:value-type="float" office:value="1"><text:p>1</text:p></table:table-cell>')
    ods("spans-billion.ods", '<table:table table:name="Data"><table:table-row>' + cell +
        '</table:table-row></table:table>')
    write_text("spans-xml2003-merge.xml",
               [XML2003_HEAD + '<Row><Cell ss:MergeAcross="1000000000" ss:MergeDown="1000000000">'
                '<Data ss:Type="Number">1</Data></Cell></Row>\n' + XML2003_TAIL])


def repeat():
    ods("repeat-rows-cells.ods",
        '<table:table table:name="Data"><table:table-row table:number-rows-repeated="100000">'
        '<table:table-cell table:number-columns-repeated="1000" office:value-type="float" office:value="1">'
        '<text:p>1</text:p></table:table-cell></table:table-row></table:table>')


def package():
    name = "package-sharedstrings-1.9GB.xlsx"
    if wanted(name):
        head = ('<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
                '<si><t>text</t></si>').encode()
        with zipfile.ZipFile(path(name), "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
            z.writestr("[Content_Types].xml", CT)
            z.writestr("_rels/.rels", RELS)
            z.writestr("xl/workbook.xml", WB)
            z.writestr("xl/_rels/workbook.xml.rels", wb_rels())
            z.writestr("xl/worksheets/sheet1.xml", sheet_xml('<row r="1"><c r="A1" t="s"><v>0</v></c></row>'))
            zip_member_stream(z, "xl/sharedStrings.xml", head,
                              compressible(1900 * 1000 * 1000, b"<si><t>x</t></si>", 1500), b"</sst>")

    def picture(total):
        def write(f):
            f.write(b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + b"IHDR" + struct.pack(">IIBBBBB", 1000, 1000, 8, 2, 0, 0, 0)
                    + b"\0\0\0\0")
            for c in compressible(total, b"\0", 2500):
                f.write(c)
        return write
    table = ('<table:table table:name="Data"><table:table-row><table:table-cell office:value-type="float" '
             'office:value="1"><text:p>1</text:p></table:table-cell></table:table-row></table:table>')
    ods("package-picture-1.5GB.ods", table, [("Pictures/big.png", picture(1500 * 1000 * 1000))])
    name = "package-picture-listed-6-times.ods"
    if wanted(name):
        ods(name, table, [("Pictures/big.png", picture(300 * 1000 * 1000))])
        # Five more central-directory entries for the same local entry.
        data = open(path(name), "rb").read()
        eocd = data.rfind(b"PK\x05\x06")
        n, cd_size, cd_off = struct.unpack_from("<HII", data, eocd + 10)
        cd = data[cd_off:cd_off + cd_size]
        pos = cd.find(b"Pictures/big.png") - 46
        entry_len = 46 + sum(struct.unpack_from("<HHH", cd, pos + 28))
        entry = cd[pos:pos + entry_len]
        cd += entry * 5
        tail = bytearray(data[eocd:eocd + 22])
        struct.pack_into("<HHII", tail, 8, n + 5, n + 5, len(cd), cd_off)
        open(path(name), "wb").write(data[:cd_off] + cd + bytes(tail))
    name = "package-claim-2000000000.xlsx"
    if wanted(name):
        sst = ('<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">' +
               ''.join('<si><t>%d</t></si>' % RNG.randrange(10 ** 9) for _ in range(100000)) + '</sst>')
        with zipfile.ZipFile(path(name), "w") as z:
            z.writestr("[Content_Types].xml", CT)
            z.writestr("_rels/.rels", RELS)
            z.writestr("xl/workbook.xml", WB)
            z.writestr("xl/_rels/workbook.xml.rels", wb_rels())
            z.writestr("xl/worksheets/sheet1.xml", sheet_xml('<row r="1"><c r="A1" t="s"><v>0</v></c></row>'))
            z.writestr(zipfile.ZipInfo("xl/sharedStrings.xml"), sst, compress_type=zipfile.ZIP_STORED)
        data = bytearray(open(path(name), "rb").read())
        for sig, offset in ((b"PK\x03\x04", 22), (b"PK\x01\x02", 24)):
            at = 0
            while True:
                at = data.find(sig, at)
                if at < 0:
                    break
                name_len = struct.unpack_from("<H", data, at + (26 if sig == b"PK\x03\x04" else 28))[0]
                start = at + (30 if sig == b"PK\x03\x04" else 46)
                if bytes(data[start:start + name_len]) == b"xl/sharedStrings.xml":
                    struct.pack_into("<I", data, at + offset, 2000000000)
                at += 4
        open(path(name), "wb").write(bytes(data))


def text():
    write_text("text-csv-200MB-cell.csv", [b"id;name\n1;"] + list(compressible(200 * 1000 * 1000, b"abcdefgx", 1000 ** 3)) +
               [b"\n"])
    write_text("text-csv-5M-fields.csv", [b"id;name\n"] + [b"1;" * 1000000] * 5 + [b"\n"])
    write_text("text-wiki-5M-fields.wikitable_pipes", [b"|| id || name ||\n"] + [b"| 1 " * 1000000] * 5 + [b"|\n"])
    # At the read limit of fields per line: read, then refused by the table's 20 columns.
    write_text("text-csv-1M-fields.csv", [b"id;name\n"] + [b"1;" * 999999 + b"1\n"])
    write_text("text-wiki-1M-fields.wikitable_pipes", [b"|| id || name ||\n"] + [b"| 1 " * 1000000 + b"\n"])
    write_text("text-html-5M-cells-row.html", [b"<html><body><table><tr><td>id</td><td>name</td></tr><tr>"] +
               [b"<td>1</td>" * 1000000] * 5 + [b"</tr></table></body></html>\n"])
    # A first row whose spans cover 999,000 columns for the rows below: each
    # later row's cell moves past them.
    write_text("text-html-covered-columns.html", [b"<html><body><table><tr>"] +
               [b"<td colspan=1000 rowspan=65534>x</td>" * 999] + [b"</tr>"] + [b"<tr><td>1</td></tr>\n"] * 65000 +
               [b"</table></body></html>\n"])
    write_text("text-html-nested-100k.html",
               [b"<!DOCTYPE html>\n<html><body>"] + [b"<table><tr><td>"] * 100000 + [b"x"] +
               [b"</td></tr></table>"] * 100000 + [b"</body></html>\n"])
    write_text("text-html-siblings-10k.html",
               [b"<!DOCTYPE html>\n<html><body>"] + [b"<table><tr><td>1</td><td>2</td></tr></table>\n"] * 10000 +
               [b"</body></html>\n"])


def extent():
    write_text("extent-html-rowspan-1e9.html",
               ['<!DOCTYPE html>\n<html><body><table><tr><td rowspan="1000000000">id</td><td>name</td></tr>'
                '<tr><td>Ann</td></tr><tr><td>Bob</td></tr></table></body></html>\n'])
    row = rec(0x0208, struct.pack("<HHHHHHHH", 65535, 0, 0, 600, 0, 0, 0x0140, 0x0F))
    write_bytes("extent-xls-row-65535.xls", compound(biff8(number(0, 0, 1.0) + number(1, 0, 2.0) + row)))


def damaged():
    base = sheet_xml(GOOD_ROWS)
    name = "damaged-checksum.xlsx"
    if wanted(name):
        xlsx(name)
        data = bytearray(open(path(name), "rb").read())
        at = data.find(b"PK\x01\x02")
        while at >= 0:
            name_len = struct.unpack_from("<H", data, at + 28)[0]
            if bytes(data[at + 46:at + 46 + name_len]) == b"xl/worksheets/sheet1.xml":
                struct.pack_into("<I", data, at + 16, struct.unpack_from("<I", data, at + 16)[0] ^ 1)
            at = data.find(b"PK\x01\x02", at + 4)
        at = data.find(b"PK\x03\x04")
        while at >= 0:
            name_len = struct.unpack_from("<H", data, at + 26)[0]
            if bytes(data[at + 30:at + 30 + name_len]) == b"xl/worksheets/sheet1.xml":
                struct.pack_into("<I", data, at + 14, struct.unpack_from("<I", data, at + 14)[0] ^ 1)
            at = data.find(b"PK\x03\x04", at + 4)
        open(path(name), "wb").write(bytes(data))
    name = "damaged-ratio.xlsx"
    if wanted(name):
        with zipfile.ZipFile(path(name), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
            z.writestr("[Content_Types].xml", CT)
            z.writestr("_rels/.rels", RELS)
            z.writestr("xl/workbook.xml", WB)
            z.writestr("xl/_rels/workbook.xml.rels", wb_rels(sst=False))
            z.writestr("xl/worksheets/sheet1.xml", base[:-len("</worksheet>")] + " " * 50000000 + "</worksheet>")
    xlsx("damaged-entity.xlsx", sheet=base.replace("<sheetData>", "<sheetData><row r=\"5\"><c r=\"A5\" t=\"inlineStr\">"
                                                   "<is><t>&undefined;</t></is></c></row>", 1))
    xlsx("damaged-nesting.xlsx", sheet=base.replace("</sheetData>", "</sheetData>" + "<x>" * 300 + "</x>" * 300, 1))
    xlsx("damaged-style-index.xlsx", '<row r="3"><c r="A3" s="99"><v>1</v></c></row>')


# --- reading HTML tables, decoding text, choosing the reader, the source ---

HTML_HEAD = '<!DOCTYPE html>\n<html><body><table>\n'
HTML_TAIL = '</table></body></html>\n'


def hspans():
    write_text("hspans-colspan-1e9.html",
               [HTML_HEAD + '<tr><td>id</td><td>name</td></tr>\n<tr><td colspan="1000000000">alpha</td><td>1</td></tr>\n' +
                HTML_TAIL])
    write_text("hspans-both-1e9.html",
               [HTML_HEAD + '<tr><td>id</td><td>name</td><td>x</td></tr>\n'
                '<tr><td colspan="1000000000" rowspan="1000000000">alpha</td><td>1</td></tr>\n'
                '<tr><td>2</td><td>3</td></tr>\n<tr><td>4</td><td>5</td><td>6</td></tr>\n' + HTML_TAIL])


def utf16_lines(count):
    return ''.join('%d;name %d;%d.%02d\r\n' % (i, i % 977, i % 10007, i % 100) for i in range(count))


def utf16():
    le = b'\xff\xfe' + ('id;name;amount\r\n' + utf16_lines(8)).encode('utf-16-le')
    at = le.index('name 5'.encode('utf-16-le'))
    write_bytes("utf16-stray-byte.csv", le[:at] + b'\x41' + le[at:])
    be = b'\xfe\xff' + ('id;name;amount\r\n' + utf16_lines(8)).encode('utf-16-be')
    at = be.index('name 5'.encode('utf-16-be'))
    write_bytes("utf16-missing-byte-be.csv", be[:at] + be[at + 1:])
    write_bytes("utf16-odd-count.csv", le + b'\x41')
    write_bytes("utf16-lone-surrogate.csv", le + b'\x3d\xd8' + 'x\r\n'.encode('utf-16-le'))
    name = "utf16-stray-byte-late-100MB.csv"
    if wanted(name):
        lines = 2500000
        with open(path(name), "wb") as f:
            f.write(b'\xff\xfe' + 'id;name;amount\r\n'.encode('utf-16-le'))
            step = 100000
            for start in range(0, lines, step):
                chunk = utf16_lines(step).encode('utf-16-le')
                if start + step >= lines:
                    at = chunk.index(b'\n\0', len(chunk) - 200) + 2
                    chunk = chunk[:at] + b'\x41' + chunk[at:]
                f.write(chunk)


def named():
    sheet = ('<Worksheet ss:Name="Data"><Table>' + xml_row(("String", "id"), ("String", "name")) +
             xml_row(("Number", "1"), ("String", "Ann")) + '</Table></Worksheet>\n')
    ns = ('xmlns="urn:schemas-microsoft-com:office:spreadsheet" '
          'xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"')
    decl = '<?xml version="1.0"?>\n<?mso-application progid="Excel.Sheet"?>\n'
    write_text("named-xml2003-misspelt-root.csv", [decl + '<Wobrkook %s>\n' % ns + sheet + '</Wobrkook>\n'])
    write_text("named-xml2003-misspelt-start-tag.txt", [decl + '<Wobrkook %s>\n' % ns + sheet + '</Workbook>\n'])
    write_text("named-xml2003-unclosed-declaration.csv",
               ['<?xml version="1.0"\n<Workbook %s>\n' % ns + sheet + '</Workbook>\n'])
    write_text("named-wiki-not-a-table.wikitable_pipes", ["|| id || name ||\n| 1 | Ann |\nthis line is prose\n| 2 | Bob |\n"])
    write_text("named-html-span-not-a-number.html",
               [HTML_HEAD + '<tr><td>id</td><td>name</td></tr>\n<tr><td colspan="two">1</td><td>Ann</td></tr>\n' + HTML_TAIL])


def htmlcut():
    rows = '<tr><td>id</td><td>name</td></tr>\n<tr><td>1</td><td>Ann</td></tr>\n'
    write_text("htmlcut-end-tag.html", [HTML_HEAD + rows + '<tr><td>alpha</td><td>beta</td'])
    write_text("htmlcut-comment-bang.html",
               [HTML_HEAD + rows + '<!--- a comment --!>\n<tr><td>2</td><td>Bob</td></tr>\n' + HTML_TAIL])
    write_text("htmlcut-comment-open.html", [HTML_HEAD + rows + '<!-- never closed\n<tr><td>2</td><td>Bob</td></tr>\n' +
                                             HTML_TAIL])
    write_text("htmlcut-script-open.html", [HTML_HEAD + rows + '<script>var x = 1;\n<tr><td>2</td><td>Bob</td></tr>\n' +
                                            HTML_TAIL])
    write_text("htmlcut-script-markup.html",
               [HTML_HEAD + rows + '<tr><td>2<script>document.write("</td><td>x</td></tr><tr><td>");</script></td>'
                '<td>Bob</td></tr>\n' + HTML_TAIL])


def source():
    def make(name, fn):
        if not os.path.lexists(path(name)):
            fn(path(name))
    make("source-directory.xlsx", os.mkdir)
    make("source-fifo.csv", os.mkfifo)
    make("source-dev-zero.xls", lambda p: os.symlink("/dev/zero", p))
    make("source-symlink-loop.xlsx", lambda p: os.symlink(os.path.basename(p), p))


SHAPES = dict(rows=rows, part=part, markup=markup, dropped=dropped, biff=biff, nul=nul, spans=spans, repeat=repeat,
              package=package, text=text, extent=extent, damaged=damaged, hspans=hspans, utf16=utf16, named=named,
              htmlcut=htmlcut, source=source)


# --- styles, repeated rows, many sheets, ZIP names, reasons ---

def styles_package(name, styles_head, unit, count, styles_tail, rows, noise_every=1500):
    """An xlsx whose styles part streams count copies of unit (a random
    letter every noise_every bytes keeps deflate below its ceiling) between
    head and tail."""
    xlsx(name, rows, styles=None, streamed=("xl/styles.xml", styles_head.encode(),
                                            compressible(count * len(unit), unit, noise_every), styles_tail.encode()))


STYLE_HEAD = '<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'


def styles():
    # 3,000,000 cell formats; the cells use the first two.
    styles_package("styles-3M-xf.xlsx", STYLE_HEAD + '<fonts count="1"><font><sz val="11"/></font></fonts>'
                   '<cellXfs count="3000000">', b'<xf numFmtId="14" fontId="0" fillId="0" borderId="0"/>', 3000000,
                   '</cellXfs></styleSheet>', '<row r="3"><c r="A3" s="1"><v>45000</v></c></row>')
    # 3,000,000 number formats of distinct ids; a cell uses the one of id 1000163.
    def numfmts():
        chunk = []
        for i in range(3000000):
            chunk.append('<numFmt numFmtId="%d" formatCode="0.%s"/>' % (164 + i, "0" * (1 + i % 7)))
            if len(chunk) == 50000:
                yield "".join(chunk).encode()
                chunk = []
    xlsx("styles-3M-numfmt.xlsx", '<row r="3"><c r="A3" s="1"><v>2.5</v></c></row>', styles=None,
         streamed=("xl/styles.xml", (STYLE_HEAD + '<numFmts count="3000000">').encode(), numfmts(),
                   b'</numFmts><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="1000163" '
                   b'applyNumberFormat="1"/></cellXfs></styleSheet>'))
    # The smallest records there are, as many as the part's cap lets in.
    styles_package("styles-50M-empty-xf.xlsx", STYLE_HEAD + '<cellXfs>', b'<xf/>', 50000000, '</cellXfs></styleSheet>',
                   '', noise_every=700)
    styles_package("styles-30M-empty-font.xlsx", STYLE_HEAD + '<fonts>', b'<font/>', 30000000,
                   '</fonts></styleSheet>', '', noise_every=700)


def rowrepeat():
    # A row of 1,000 cells repeated 49,000 times (beyond the read's cells),
    # 19,000 times (within them), and a row of 20 cells repeated 999,000
    # times: a load of 19,980,000 cells.
    for rows, cols in ((49000, 1000), (19000, 1000), (999000, 20)):
        ods("rowrepeat-%dx%d.ods" % (rows, cols),
            '<table:table table:name="Data"><table:table-row table:number-rows-repeated="%d">'
            '<table:table-cell table:number-columns-repeated="%d" office:value-type="float" office:value="1">'
            '<text:p>1</text:p></table:table-cell></table:table-row></table:table>' % (rows, cols))


def sheets():
    n = 100000
    write_text("sheets-100k-tables.html", [b"<!DOCTYPE html>\n<html><body>"] +
               [b"<table><tr><td>%d</td></tr></table>\n" % i for i in range(n)] + [b"</body></html>\n"])
    write_text("sheets-100k-worksheets.xml", [XML2003_HEAD.split("<Worksheet")[0]] +
               ['<Worksheet ss:Name="S%d"><Table><Row><Cell><Data ss:Type="Number">%d</Data></Cell></Row></Table>'
                '</Worksheet>\n' % (i, i) for i in range(n)] + ['</Workbook>\n'])
    xlsx("sheets-100k.xlsx", workbook=(
        '<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>' +
        ''.join('<sheet name="S%d" sheetId="%d" r:id="rId1"/>' % (i, i + 1) for i in range(n)) + '</sheets></workbook>'))
    ods("sheets-100k.ods", "".join(
        '<table:table table:name="T%d"><table:table-row><table:table-cell office:value-type="float" '
        'office:value="%d"><text:p>%d</text:p></table:table-cell></table:table-row></table:table>' % (i, i, i)
        for i in range(n)))


def zipnames():
    # The worksheet part twice: the first copy holds "first", the second "second".
    name = "zipnames-sheet-twice.xlsx"
    if wanted(name):
        import warnings
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            with zipfile.ZipFile(path(name), "w", zipfile.ZIP_DEFLATED) as z:
                z.writestr("[Content_Types].xml", CT)
                z.writestr("_rels/.rels", RELS)
                z.writestr("xl/workbook.xml", WB)
                z.writestr("xl/_rels/workbook.xml.rels", wb_rels(sst=False))
                z.writestr("xl/styles.xml", STYLES)
                for word in ("first", "second"):
                    z.writestr("xl/worksheets/sheet1.xml", sheet_xml(
                        '<row r="1"><c r="A1" t="inlineStr"><is><t>%s</t></is></c></row>' % word))
    name = "zipnames-content-twice.ods"
    if wanted(name):
        import warnings
        ods(name, '<table:table table:name="Data"><table:table-row><table:table-cell office:value-type="string">'
            '<text:p>first</text:p></table:table-cell></table:table-row></table:table>')
        second = open(path(name), "rb").read()
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            with zipfile.ZipFile(path(name), "a", zipfile.ZIP_DEFLATED) as z:
                z.writestr("content.xml", zipfile.ZipFile(__import__("io").BytesIO(second)).read("content.xml")
                           .replace(b"first", b"second"))


def biff8_globals(globals_records, sheet_records):
    s = bof(0x0005) + globals_records + rec(0x0085, struct.pack("<I", 0) + bytes([0, 0, 4, 0]) + b"Data") + \
        rec(0x000A, b"")
    return s + bof(0x0010) + sheet_records + rec(0x000A, b"")


def xf_format(fmt):
    return rec(0x00E0, struct.pack("<HHH", 0, fmt, 1) + bytes([0x20, 0, 0, 0]) + struct.pack("<IIH", 0, 0, 0x20C0))


def format_record(index, text):
    return rec(0x041E, struct.pack("<HHB", index, len(text), 0) + text.encode("latin-1"))


def number_xf(row, col, xf, value):
    return rec(0x0203, struct.pack("<HHHd", row, col, xf, value))


def reasons():
    cells = number_xf(0, 0, 0, 1.0) + number_xf(1, 0, 0, 2.0)
    # An XF naming the undefined format 65535, used by no cell, then by one.
    write_bytes("reasons-xls-xf-format-65535-unused.xls", compound(biff8_globals(xf() + xf_format(65535), cells)))
    write_bytes("reasons-xls-xf-format-65535-used.xls",
                compound(biff8_globals(xf() + xf_format(65535), cells + number_xf(2, 0, 1, 3.5))))
    # The FORMAT record of format 200 after the XF that names it.
    write_bytes("reasons-xls-format-after-xf.xls",
                compound(biff8_globals(xf() + xf_format(200) + format_record(200, "0.000"),
                                       cells + number_xf(2, 0, 1, 3.5))))
    # A number format of an id above 65535 that the part defines, used by a cell.
    xlsx("reasons-xlsx-numfmt-1000163.xlsx", '<row r="3"><c r="A3" s="1"><v>2.5</v></c></row>',
         styles=STYLES.replace('numFmtId="164"', 'numFmtId="1000163"').replace(
             '<xf numFmtId="164"', '<xf numFmtId="1000163"'))
    # A number format no part defines, used by a cell; a font no part defines, used by no cell.
    xlsx("reasons-xlsx-numfmt-undefined.xlsx", '<row r="3"><c r="A3" s="1"><v>2.5</v></c></row>',
         styles=STYLES.replace('<xf numFmtId="164"', '<xf numFmtId="999"').replace(
             '</cellXfs>', '<xf numFmtId="0" fontId="99" applyFont="1"/></cellXfs>'))
    # A shared-string index of 2^31.
    name = "reasons-xlsx-sst-2147483648.xlsx"
    xlsx(name, '<row r="3"><c r="A3" t="s"><v>2147483648</v></c></row>',
         extra={"xl/sharedStrings.xml": '<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/'
                'spreadsheetml/2006/main"><si><t>only</t></si></sst>'})


SHAPES.update(styles=styles, rowrepeat=rowrepeat, sheets=sheets, zipnames=zipnames, reasons=reasons)


# --- other encodings, encrypted files, ZIP layouts, reasons of xls damage ---
#   encodings  UTF-16 text workbooks (Excel 2003 XML with a byte-order mark LE
#              or BE or none, HTML and .htm pages, a wiki table; one damaged),
#              a short UTF-8 CSV with one stray byte, an HTML page in
#              windows-1252 without a charset
#   layout     xlsx workbook relationships listing one Id twice, .ods values
#              past the grid's last row and column, an HTML <tfoot> before
#              its <tbody>
#   encrypted  an .xls with a FILEPASS record, an encrypted .xlsx (an OLE
#              compound file holding EncryptionInfo), an .ods with encrypted
#              parts
#   zipform    a bzip2 member, local headers whose name or method differ
#              from the directory's, two packages back to back
#   xlsreason  .xls damage: a shared-string index past the table, a text
#              without its CONTINUE record, a record cut by the end of the
#              stream, a sector chain that ends early, an empty stream
#   sessions   session and workspace files that are a folder, a FIFO or a
#              device, UTF-16 or binary, and sessions of column numbers 0
#              and -1 (run as sessions, not as sources, by run-hostile.sh)

def utf16(text, codec, bom):
    return (bom if bom else b"") + text.encode(codec)


XML2003_DOC = (XML2003_HEAD + xml_row(("String", "alpha"), ("Number", "1")) + xml_row(("String", "beta"), ("Number", "2")) +
               XML2003_TAIL)


def encodings():
    doc = XML2003_DOC.replace('<?xml version="1.0"?>', '<?xml version="1.0" encoding="UTF-16"?>', 1)
    write_bytes("enc-xml2003-utf16le-bom.xml", utf16(doc, "utf-16-le", b"\xff\xfe"))
    write_bytes("enc-xml2003-utf16be-bom.xml", utf16(doc, "utf-16-be", b"\xfe\xff"))
    write_bytes("enc-xml2003-utf16le-nobom.xml", utf16(doc, "utf-16-le", None))
    # Named for the CSV reader: the content still says Excel 2003 XML.
    write_bytes("enc-xml2003-utf16le-bom.csv", utf16(doc, "utf-16-le", b"\xff\xfe"))
    damaged = utf16(doc, "utf-16-le", b"\xff\xfe")
    at = damaged.index("beta".encode("utf-16-le"))
    write_bytes("enc-xml2003-utf16-stray-byte.xml", damaged[:at] + b"\x41" + damaged[at:])
    page = ('<html><head><meta charset="utf-16"></head><body><table>\n<tr><td>alpha</td><td>1</td></tr>\n'
            '<tr><td>b\u00e9ta</td><td>2</td></tr>\n</table></body></html>\n')
    write_bytes("enc-html-utf16le-bom.html", utf16(page, "utf-16-le", b"\xff\xfe"))
    rows = '<table>\n<tr><td>alpha</td><td>1</td></tr>\n<tr><td>beta</td><td>2</td></tr>\n</table>\n'
    write_bytes("enc-html-rows-utf16le-bom.htm", utf16(rows, "utf-16-le", b"\xff\xfe"))
    write_bytes("enc-html-rows-utf16be-nobom.html", utf16(rows, "utf-16-be", None))
    write_bytes("enc-wiki-utf16le-bom.wikitable_pipes", utf16("|alpha|1\n|beta|2\n", "utf-16-le", b"\xff\xfe"))
    write_bytes("enc-csv-utf8-stray-byte.csv", "\u00e4lpha;1\n\u00e9t\u00e9;3\n4\u20ac;4\n".encode() + b"x\xff;5\n")
    write_bytes("enc-csv-utf8-stray-byte-first.csv", b"x\xff;5\n" + "\u00e4lpha;1\n\u00e9t\u00e9;3\n".encode())
    write_bytes("enc-html-cp1252-no-charset.html",
                b"<html><body><table><tr><td>\xe4lpha</td><td>1</td></tr><tr><td>\x80 5</td><td>2</td></tr>"
                b"</table></body></html>\n")


def layout():
    wb2 = WB.replace('</sheets>', '<sheet name="Second" sheetId="2" r:id="rId1"/></sheets>')
    rels = ('<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
            'worksheet" Target="worksheets/sheet1.xml"/>'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
            'worksheet" Target="worksheets/sheet2.xml"/></Relationships>')
    name = "layout-rels-id-twice.xlsx"
    if wanted(name):
        with zipfile.ZipFile(path(name), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("[Content_Types].xml", CT)
            z.writestr("_rels/.rels", RELS)
            z.writestr("xl/workbook.xml", wb2)
            z.writestr("xl/_rels/workbook.xml.rels", rels)
            z.writestr("xl/worksheets/sheet1.xml", sheet_xml(
                '<row r="1"><c r="A1" t="inlineStr"><is><t>first</t></is></c></row>'))
            z.writestr("xl/worksheets/sheet2.xml", sheet_xml(
                '<row r="1"><c r="A1" t="inlineStr"><is><t>second</t></is></c></row>'))
    cell = '<table:table-cell office:value-type="float" office:value="%d"><text:p>%d</text:p></table:table-cell>'
    ods("layout-ods-row-past-grid.ods",
        '<table:table table:name="Data"><table:table-row>' + cell % (1, 1) + '</table:table-row>'
        '<table:table-row table:number-rows-repeated="1000000000"><table:table-cell/></table:table-row>'
        '<table:table-row>' + cell % (2, 2) + '</table:table-row></table:table>')
    ods("layout-ods-cell-past-grid.ods",
        '<table:table table:name="Data"><table:table-row>' + cell % (1, 1) +
        '<table:table-cell table:number-columns-repeated="20000"/>' + cell % (2, 2) +
        '</table:table-row></table:table>')
    write_text("layout-html-tfoot-first.html",
               [HTML_HEAD + '<thead><tr><td>id</td><td>name</td></tr></thead>\n'
                '<tfoot><tr><td>total</td><td>2</td></tr></tfoot>\n'
                '<tbody><tr><td>1</td><td>Ann</td></tr>\n<tr><td>2</td><td>Bob</td></tr></tbody>\n' + HTML_TAIL])


def encrypted():
    filepass = rec(0x002F, struct.pack("<HHH", 1, 1, 1) + bytes(48))
    stream = biff8(number(0, 0, 1.0))
    at = len(bof(0x0005))
    write_bytes("encrypted-xls-filepass.xls", compound(stream[:at] + filepass + stream[at:]))
    info = struct.pack("<HHI", 4, 4, 0x40) + b"<?xml version=\"1.0\"?><encryption/>"
    write_bytes("encrypted-xlsx-ole.xlsx", compound_streams([("EncryptionInfo", info),
                                                             ("EncryptedPackage", bytes(range(256)) * 16)]))
    name = "encrypted-ods-parts.ods"
    if wanted(name):
        manifest = ('<?xml version="1.0" encoding="UTF-8"?><manifest:manifest '
                    'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">'
                    '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
                    '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml" manifest:size="900">'
                    '<manifest:encryption-data manifest:checksum-type="SHA1/1K" manifest:checksum="AAAA">'
                    '<manifest:algorithm manifest:algorithm-name="Blowfish CFB" manifest:initialisation-vector="AAAA"/>'
                    '<manifest:key-derivation manifest:key-derivation-name="PBKDF2" manifest:key-size="16" '
                    'manifest:iteration-count="1024" manifest:salt="AAAA"/></manifest:encryption-data>'
                    '</manifest:file-entry></manifest:manifest>')
        with zipfile.ZipFile(path(name), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet",
                       compress_type=zipfile.ZIP_STORED)
            z.writestr("META-INF/manifest.xml", manifest)
            z.writestr(zipfile.ZipInfo("content.xml"), bytes(RNG.randrange(256) for _ in range(900)),
                       compress_type=zipfile.ZIP_STORED)


def zipform():
    name = "zipform-bzip2-member.xlsx"
    if wanted(name):
        with zipfile.ZipFile(path(name), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("[Content_Types].xml", CT)
            z.writestr("_rels/.rels", RELS)
            z.writestr("xl/workbook.xml", WB)
            z.writestr("xl/_rels/workbook.xml.rels", wb_rels(sst=False))
            z.writestr("xl/styles.xml", STYLES)
            z.writestr(zipfile.ZipInfo("xl/worksheets/sheet1.xml"), sheet_xml(GOOD_ROWS),
                       compress_type=zipfile.ZIP_BZIP2)

    def local_changed(name, change):
        if not wanted(name):
            return
        xlsx(name)
        data = bytearray(open(path(name), "rb").read())
        at = data.find(b"PK\x03\x04")
        while at >= 0:
            n = struct.unpack_from("<H", data, at + 26)[0]
            if bytes(data[at + 30:at + 30 + n]) == b"xl/worksheets/sheet1.xml":
                change(data, at)
                break
            at = data.find(b"PK\x03\x04", at + 4)
        open(path(name), "wb").write(bytes(data))

    def rename(data, at):
        data[at + 30 + len("xl/worksheets/")] = ord("S")

    def method(data, at):
        struct.pack_into("<H", data, at + 8, 0)
    local_changed("zipform-local-name-differs.xlsx", rename)
    local_changed("zipform-local-method-differs.xlsx", method)
    name = "zipform-two-packages.xlsx"
    if wanted(name):
        parts = []
        for word in ("first", "second"):
            buf = __import__("io").BytesIO()
            with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
                z.writestr("[Content_Types].xml", CT)
                z.writestr("_rels/.rels", RELS)
                z.writestr("xl/workbook.xml", WB)
                z.writestr("xl/_rels/workbook.xml.rels", wb_rels(sst=False))
                z.writestr("xl/worksheets/sheet1.xml", sheet_xml(
                    '<row r="1"><c r="A1" t="inlineStr"><is><t>%s</t></is></c></row>' % word))
            parts.append(buf.getvalue())
        write_bytes(name, b"".join(parts))


def xlsreason():
    cells = number(0, 0, 1.0) + number(1, 0, 2.0)
    sst = rec(0x00FC, struct.pack("<II", 1, 1) + struct.pack("<HB", 4, 0) + b"only")
    label_sst = lambda row, index: rec(0x00FD, struct.pack("<HHHI", row, 1, 0, index))
    s = bof(0x0005) + xf() + sst + rec(0x0085, struct.pack("<I", 0) + bytes([0, 0, 4, 0]) + b"Data") + rec(0x000A, b"")
    s += bof(0x0010) + cells + label_sst(0, 0) + label_sst(1, 0xFFFFFFFF) + rec(0x000A, b"")
    write_bytes("xlsreason-sst-index-ffffffff.xls", compound(s))
    label = rec(0x0204, struct.pack("<HHHH", 0, 1, 0, 10) + b"\0abc")
    write_bytes("xlsreason-text-without-continue.xls", compound(biff8(cells + label)))
    cut = biff8(cells)
    write_bytes("xlsreason-record-cut.xls", compound(cut[:-4] + struct.pack("<HH", 0x0203, 14) + b"\0" * 6))
    whole = bytearray(compound(biff8(cells)))
    # The stream's chain ends after its first sector (of 8).
    struct.pack_into("<I", whole, 512 + 4 * 2, 0xFFFFFFFE)
    write_bytes("xlsreason-chain-ends-early.xls", bytes(whole))
    empty = bytearray(compound(b""))
    struct.pack_into("<I", empty, 512 + 512 + 128 + 120, 0)
    write_bytes("xlsreason-empty-stream.xls", bytes(empty))


def sessions():
    """Session and workspace files of their own: run-hostile.sh runs a file
    named session-* as the session and workspace-* as the workspace, the
    database given on the command line."""
    source = path("session-source.csv")
    write_text("session-source.csv", ["id;name\n1;Ann\n2;Bob\n"])
    keys = ('[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\nSourceFile=%s\r\nSheet=\r\n'
            'Header=0\r\nDestTable=t\r\nLoadType=0\r\n' % os.path.abspath(source))
    write_text("session-columns-0.xlf", [keys + "Columns=1|0\r\n"])
    write_text("session-columns-minus-1.xlf", [keys + "Columns=1|-1\r\n"])
    write_bytes("session-utf16.xlf", utf16(keys, "utf-16-le", b"\xff\xfe"))
    write_bytes("session-binary.xlf", bytes(range(256)) * 4)
    for name, fn in (("session-directory.xlf", os.mkdir), ("session-fifo.xlf", os.mkfifo),
                     ("session-device.xlf", lambda p: os.symlink("/dev/zero", p)),
                     ("workspace-directory.txt", os.mkdir)):
        if not os.path.lexists(path(name)):
            fn(path(name))
    write_bytes("workspace-utf16.txt", utf16(os.path.abspath(path("session-columns-0.xlf")) + "\r\n", "utf-16-le",
                                             b"\xff\xfe"))


SHAPES.update(encodings=encodings, layout=layout, encrypted=encrypted, zipform=zipform, xlsreason=xlsreason,
              sessions=sessions)


# --- quadratic and runaway reads: many attributes on one element, runs of
# formatting in one cell, hyperlinks, cells that grow while they are built,
# empty lines ---

SST_HEAD = '<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
SST_CELL = '<row r="3"><c r="A3" t="s"><v>0</v></c></row>'
ODS_CELL = '<table:table table:name="Data"><table:table-row>%s</table:table-row></table:table>'
HTML_CELL = HTML_HEAD + '<tr><td>id</td><td>name</td></tr>\n<tr><td>1</td><td>%s</td></tr>\n' + HTML_TAIL


def many_attrs(count, prefix="a"):
    return "".join(' %s%d="1"' % (prefix, i) for i in range(count))


def attrs():
    # 1,000,000 distinct attributes on one element of each XML reader's
    # cells and styles, and the same on an HTML cell.
    n = 1000000
    xlsx("attrs-xlsx-cell-1M.xlsx", '<row r="3"><c r="A3"%s><v>7</v></c></row>' % many_attrs(n))
    xlsx("attrs-xlsx-xf-1M.xlsx", '<row r="3"><c r="A3" s="1"><v>45000</v></c></row>',
         styles=STYLES.replace('<xf numFmtId="164"', '<xf numFmtId="164"' + many_attrs(n)))
    ods("attrs-ods-cell-1M.ods", ODS_CELL % ('<table:table-cell office:value-type="float" office:value="7"%s>'
                                             '<text:p>7</text:p></table:table-cell>' % many_attrs(n)))
    write_text("attrs-xml2003-cell-1M.xml", [XML2003_HEAD + xml_row(("String", "id")) +
                                             '<Row><Cell%s><Data ss:Type="Number">7</Data></Cell></Row>\n' %
                                             many_attrs(n) + XML2003_TAIL])
    write_text("attrs-html-cell-1M.html", [HTML_CELL.replace("<td>1</td>", "<td%s>1</td>" % many_attrs(n))])
    # One attribute twice after 100,000 others: refused naming it.
    xlsx("attrs-xlsx-cell-twice.xlsx", '<row r="3"><c r="A3"%s a7="2"><v>7</v></c></row>' % many_attrs(100000))


def runs():
    # One cell of 1,000,000 bold runs (xlsx shared string and inline string,
    # .ods spans, HTML, Excel 2003 XML rich text).
    n = 1000000
    xlsx("runs-xlsx-sst-1M.xlsx", SST_CELL, extra={"xl/sharedStrings.xml": SST_HEAD + '<si>' +
                                                   '<r><rPr><b/></rPr><t>a</t></r>' * n + '</si></sst>'})
    xlsx("runs-xlsx-inline-1M.xlsx", '<row r="3"><c r="A3" t="inlineStr"><is>' +
         '<r><rPr><b/></rPr><t>a</t></r>' * n + '</is></c></row>')
    # 100,000 runs each in a font of its own size.
    xlsx("runs-xlsx-sst-100k-fonts.xlsx", SST_CELL, extra={"xl/sharedStrings.xml": SST_HEAD + '<si>' + "".join(
        '<r><rPr><sz val="%d.%03d"/><rFont val="Arial"/></rPr><t>a</t></r>' % (1 + i // 1000, i % 1000)
        for i in range(100000)) + '</si></sst>'})
    ods("runs-ods-spans-1M.ods",
        ODS_CELL % ('<table:table-cell office:value-type="string"><text:p>' +
                    '<text:span text:style-name="T1">a</text:span>b' * n + '</text:p></table:table-cell>'),
        automatic_styles='<office:automatic-styles><style:style style:name="T1" style:family="text" '
        'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
        'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0">'
        '<style:text-properties fo:font-weight="bold"/></style:style></office:automatic-styles>')
    write_text("runs-html-td-1M.html", [HTML_CELL % ('<b>a</b>b' * n)])
    write_text("runs-xml2003-data-1M.xml", [XML2003_HEAD.replace('xmlns:ss=', 'xmlns:html="http://www.w3.org/TR/REC-html40" '
                                                                 'xmlns:ss=') + xml_row(("String", "id")) +
                                            '<Row><Cell><ss:Data ss:Type="String">' + '<html:B>a</html:B>b' * n +
                                            '</ss:Data></Cell></Row>\n' + XML2003_TAIL])


def links():
    # 1,000,000 cells each with a hyperlink through a relationship of its own.
    n = 1000000
    name = "links-xlsx-1M.xlsx"
    if wanted(name):
        cells = "".join('<row r="%d"><c r="A%d"><v>%d</v></c></row>' % (i + 1, i + 1, i) for i in range(n))
        sheet = sheet_xml(cells).replace('</worksheet>', '<hyperlinks>' + "".join(
            '<hyperlink ref="A%d" r:id="rId%d"/>' % (i + 1, i + 10) for i in range(n)) + '</hyperlinks></worksheet>')
        sheet = sheet.replace('<worksheet ', '<worksheet xmlns:r="http://schemas.openxmlformats.org/officeDocument/'
                              '2006/relationships" ', 1)
        rels = ('<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
                'relationships">' + "".join(
                    '<Relationship Id="rId%d" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                    'relationships/hyperlink" Target="http://x.example/%d" TargetMode="External"/>' % (i + 10, i)
                    for i in range(n)) + '</Relationships>')
        xlsx(name, sheet=sheet, extra={"xl/worksheets/_rels/sheet1.xml.rels": rels})


def cellsize():
    # An .ods cell of 10,000 and 100,000 space elements of 65,535 spaces
    # each (655 MB and 6.5 GB of text), and the same in a cell's comment.
    for count, label in ((10000, "10k"), (100000, "100k")):
        ods("cellsize-ods-spaces-%s.ods" % label,
            ODS_CELL % ('<table:table-cell office:value-type="string"><text:p>a' + '<text:s text:c="65535"/>' * count +
                        '</text:p></table:table-cell>'))
    ods("cellsize-ods-comment-spaces-10k.ods",
        ODS_CELL % ('<table:table-cell office:value-type="string"><office:annotation><text:p>' +
                    '<text:s text:c="65535"/>' * 10000 + '</text:p></office:annotation><text:p>a</text:p>'
                    '</table:table-cell>'))
    # An xlsx shared string and an inline string of 40 runs of 1 MB each.
    # A random letter every 200 bytes keeps the parts well below the
    # package's ratio limit.
    run = '<r><t>' + b"".join(compressible(1000000, b"abcdefgx", 200)).decode()[:1000000] + '</t></r>'
    xlsx("cellsize-xlsx-sst-runs-40MB.xlsx", SST_CELL, extra={"xl/sharedStrings.xml": SST_HEAD + '<si>' + run * 40 +
                                                              '</si></sst>'})
    xlsx("cellsize-xlsx-inline-runs-40MB.xlsx", '<row r="3"><c r="A3" t="inlineStr"><is>' + run * 40 + '</is></c></row>')
    # An Excel 2003 XML cell of 100 MB and of 150 MB.
    for mb in (100, 150):
        write_text("cellsize-xml2003-data-%dMB.xml" % mb,
                   [XML2003_HEAD + xml_row(("String", "id")) + '<Row><Cell><Data ss:Type="String">'] +
                   list(compressible(mb * 1000 * 1000, b"abcdefgx", 1000 ** 3)) + ['</Data></Cell></Row>\n' +
                                                                                    XML2003_TAIL])


def blanklines():
    # 52,000,000 empty lines between two rows of a CSV file.
    write_text("blanklines-csv-52M.csv", [b"id;name\n1;Ann\n"] + [b"\n" * 1000000] * 52 + [b"2;Bob\n"])


SHAPES.update(attrs=attrs, runs=runs, links=links, cellsize=cellsize, blanklines=blanklines)


# --- texts that repeats and shared strings multiply, values repeated to the
# sheet's edges ---

def textbytes():
    # A text of 1 MB (16 space elements of 65,535) in 20 repeated columns of
    # 1,000 repeated rows, and the same text as a repeated cell's comment:
    # a file of about a kilobyte standing for 20 GB of text.
    mb = '<text:p>a' + '<text:s text:c="65535"/>' * 16 + '</text:p>'
    ods("textbytes-ods-1MB-text-repeated.ods",
        '<table:table table:name="Data"><table:table-row table:number-rows-repeated="1000">'
        '<table:table-cell table:number-columns-repeated="20" office:value-type="string">' + mb +
        '</table:table-cell></table:table-row></table:table>')
    ods("textbytes-ods-1MB-comment-repeated.ods",
        '<table:table table:name="Data"><table:table-row table:number-rows-repeated="1000">'
        '<table:table-cell table:number-columns-repeated="20" office:value-type="float" office:value="1">'
        '<office:annotation>' + mb + '</office:annotation></table:table-cell></table:table-row></table:table>')
    # One shared string of 10 MiB in 200 cells: 10 rows of 20.
    text = b"".join(compressible(10 << 20, b"abcdefgx", 200)).decode()
    cells = "".join('<row r="%d">%s</row>' % (r, "".join('<c r="%s%d" t="s"><v>0</v></c>' % (chr(65 + c), r)
                                                          for c in range(20))) for r in range(3, 13))
    xlsx("textbytes-xlsx-10MiB-sst-200-cells.xlsx", cells,
         extra={"xl/sharedStrings.xml": SST_HEAD + '<si><t>' + text + '</t></si></sst>'})
    # A number in every column of a row (as LibreOffice writes it: one cell
    # repeated 16,384 times), that row repeated to the sheet's end, and a
    # number in column A of every row.
    ods("textbytes-ods-value-to-right-edge.ods",
        '<table:table table:name="Data"><table:table-row><table:table-cell table:number-columns-repeated="16384" '
        'office:value-type="float" office:value="7"/></table:table-row></table:table>')
    ods("textbytes-ods-value-row-to-sheet-end.ods",
        '<table:table table:name="Data"><table:table-row table:number-rows-repeated="1048576">'
        '<table:table-cell table:number-columns-repeated="16384" office:value-type="float" office:value="7"/>'
        '</table:table-row></table:table>')
    ods("textbytes-ods-value-column-to-sheet-end.ods",
        '<table:table table:name="Data"><table:table-row table:number-rows-repeated="1048576">'
        '<table:table-cell office:value-type="float" office:value="7"/>'
        '<table:table-cell table:number-columns-repeated="16383"/></table:table-row></table:table>')


SHAPES.update(textbytes=textbytes)

# --- texts a number format, a space element or a sheet after sheet makes ---

def all_sheets_session(session, name):
    """A session loading every sheet of the file made as name."""
    write_text(session, [
        '[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\nSourceFile=%s\r\n'
        'Sheet=ALL\r\nHeader=0\r\nDestTable=t\r\nLoadType=0\r\n' % os.path.abspath(path(name))])


def textmade():
    # A text section repeating its text 2,000 times ("@" x 2,000) over a text
    # of 100 KB: one cell (200 MB shown) and ten.
    styles = STYLES.replace('formatCode="yyyy\\-mm\\-dd"', 'formatCode="' + "@" * 2000 + '"')
    text = b"".join(compressible(100000, b"abcdefgx", 200)).decode()
    for count in (1, 10):
        cells = "".join('<row r="%d"><c r="A%d" s="1" t="inlineStr"><is><t>%s</t></is></c></row>' % (r, r, text)
                        for r in range(3, 3 + count))
        xlsx("textmade-xlsx-format-2000-at-%d-cells.xlsx" % count, cells, styles=styles)
    ods("textmade-ods-text-style-2000-at.ods",
        ODS_CELL % ('<table:table-cell table:style-name="ce1" office:value-type="string"><text:p>' + text +
                    '</text:p></table:table-cell>'),
        automatic_styles=('<office:automatic-styles><number:text-style style:name="N100" '
                          'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
                          'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0">' +
                          '<number:text-content/>' * 2000 + '</number:text-style>'
                          '<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N100" '
                          'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"/>'
                          '</office:automatic-styles>'))
    # Cells of 16 space elements of 65,535 each (1 MB of text from 400 bytes
    # of the file): 300 cells and 2,000.
    mb = '<table:table-cell office:value-type="string"><text:p>a' + '<text:s text:c="65535"/>' * 16 + '</text:p></table:table-cell>'
    for count in (300, 2000):
        ods("textmade-ods-spaces-1MB-%d-cells.ods" % count,
            '<table:table table:name="Data">' + '<table:table-row>%s</table:table-row>' % mb * count + '</table:table>')
    # Ten sheets, each a 10 MiB shared string of two formatting runs in 24
    # cells (240 MiB, below a sheet's text limit), read as Sheet=ALL by a
    # session of its own.
    name = "textmade-xlsx-10-sheets-240MiB-each.xlsx"
    sst = b"".join(compressible(10 << 20, b"abcdefgx", 200)).decode()
    rows = "".join('<row r="%d">%s</row>' % (r, "".join('<c r="%s%d" t="s"><v>0</v></c>' % (chr(65 + c), r)
                                                          for c in range(4))) for r in range(1, 7))
    if wanted(name):
        with zipfile.ZipFile(path(name), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("[Content_Types].xml", CT)
            z.writestr("_rels/.rels", RELS)
            z.writestr("xl/workbook.xml", (
                '<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>' +
                "".join('<sheet name="S%d" sheetId="%d" r:id="rId%d"/>' % (i, i, i) for i in range(1, 11)) +
                '</sheets></workbook>'))
            z.writestr("xl/_rels/workbook.xml.rels", (
                '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
                "".join('<Relationship Id="rId%d" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                        'relationships/worksheet" Target="worksheets/sheet%d.xml"/>' % (i, i) for i in range(1, 11)) +
                '<Relationship Id="rId99" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
                'sharedStrings" Target="sharedStrings.xml"/></Relationships>'))
            z.writestr("xl/styles.xml", STYLES)
            z.writestr("xl/sharedStrings.xml", SST_HEAD + '<si><r><rPr><b/></rPr><t>bold </t></r><r><t>' + sst +
                       '</t></r></si></sst>')
            for i in range(1, 11):
                z.writestr("xl/worksheets/sheet%d.xml" % i, sheet_xml(rows))
    all_sheets_session("session-textmade-xlsx-10-sheets-all.xlf", name)
    # The same in .ods: ten tables, each of 24 repeated cells of 10 MiB made
    # by 160 space elements of 65,535 (240 MiB, below a sheet's text limit),
    # read as Sheet=ALL by a session of its own.
    name = "textmade-ods-10-tables-240MiB-each.ods"
    big = ('<table:table-row table:number-rows-repeated="6"><table:table-cell table:number-columns-repeated="4" '
           'office:value-type="string"><text:p>a' + '<text:s text:c="65535"/>' * 160 +
           '</text:p></table:table-cell></table:table-row>')
    ods(name, "".join('<table:table table:name="T%d">%s</table:table>' % (i, big) for i in range(1, 11)))
    all_sheets_session("session-textmade-ods-10-tables-all.xlf", name)
    # The same tables of 24 cells each of its own 10 MiB of space elements
    # (each table below its sheet's limit, 2.4 GB of spaces in all from 4 KB),
    # as the first sheet and as Sheet=ALL.
    name = "textmade-ods-10-tables-240MiB-own-cells.ods"
    own = ('<table:table-row>' + ('<table:table-cell office:value-type="string"><text:p>a' +
                                  '<text:s text:c="65535"/>' * 160 + '</text:p></table:table-cell>') * 4 +
           '</table:table-row>') * 6
    ods(name, "".join('<table:table table:name="T%d">%s</table:table>' % (i, own) for i in range(1, 11)))
    all_sheets_session("session-textmade-ods-10-tables-own-cells-all.xlf", name)


SHAPES.update(textmade=textmade)

# --- a load of long texts of the file's own ---

def longtexts():
    # 240 rows of a text of 1 MiB each (240 MiB): the sheet holds them once,
    # and the load writes its rows every 64 MiB of texts rather than a
    # batch of them whole; run-hostile.sh holds it to a bound of its own.
    # Each text differs from the others (a reader keeps one copy of equal
    # texts).
    write_text("longtexts-csv-240MiB.csv",
               (b"%d;%s\n" % (r, b"".join(compressible(1 << 20, b"abcdefgx", 4096))) for r in range(240)))


SHAPES.update(longtexts=longtexts)

if __name__ == "__main__":
    for shape, fn in SHAPES.items():
        if not ONLY or shape in ONLY:
            fn()
