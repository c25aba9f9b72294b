#!/usr/bin/env python3
"""Writes Excel 95 files of Chinese and Korean Excel's code pages that name
their dates and times by format id alone, as those programs save them.

East Asian Excel 95 writes no FORMAT record for the ids 27 to 36: their codes
are those of the program's language, and a file without a COUNTRY record
tells that language only by its CODEPAGE record. Each file, implied-<page>-95.xls
(code pages 936 Simplified Chinese, 949 Korean, 950 Traditional Chinese),
holds one sheet "Data" with one row per id: the id in A (General) and in B,
under an XF that names the id, 23 March 1964 at 18:00 (23459.75).

The files follow the Excel 95 record layout (BIFF5: BOF, CODEPAGE, FONT, XF,
BOUNDSHEET with the offset of the sheet's BOF, EOF; the sheet's BOF, NUMBER
records and EOF) in a compound file of one FAT sector and one directory
sector holding the "Book" stream, padded to 4096 bytes. No program here
writes such a file: Gnumeric and LibreOffice write FORMAT records for every
id they use.

Run from any folder:  python3 make-implied-95.py
"""
import importlib.util
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
# The compound file of the damaged files' script holds the stream.
_spec = importlib.util.spec_from_file_location("make_damaged", os.path.join(HERE, "damaged", "make-damaged.py"))
make_damaged = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(make_damaged)
IDS = range(27, 37)


def record(rid, data):
    return struct.pack("<HH", rid, len(data)) + data


def bof(kind):
    return record(0x0809, struct.pack("<HHHH", 0x0500, kind, 0x0DBB, 0x07CC))


def font(name):
    # 10 points, no style, the window text colour, normal weight.
    return record(0x0031, struct.pack("<HHHHHBBBBB", 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0, len(name)) + name)


def xf(font_index, format_index, style):
    # Style XFs have no parent (0xFFF); cell XFs take the Normal style (XF 0).
    kind = 0xFFF4 if style else 0x0000
    return record(0x00E0, struct.pack("<HHHBBII", font_index, format_index, kind | 0x0001, 0x20, 0, 0, 0))


def number(row, col, xf_index, value):
    return record(0x0203, struct.pack("<HHHd", row, col, xf_index, value))


def workbook_stream(code_page):
    # XFs 0-15 are the style XFs every Excel file has; 16 is General, 17 on one per id.
    xfs = b"".join(xf(0, 0, True) for _ in range(16)) + xf(0, 0, False)
    xfs += b"".join(xf(0, i, False) for i in IDS)
    globals_ = (bof(0x0005) + record(0x0042, struct.pack("<H", code_page)) + record(0x0022, struct.pack("<H", 0)) +
                b"".join(font(b"Arial") for _ in range(4)) + xfs)
    name = b"Data"
    boundsheet_at = len(globals_)
    globals_ += record(0x0085, struct.pack("<IBBB", 0, 0, 0, len(name)) + name) + record(0x000A, b"")
    globals_ = globals_[:boundsheet_at + 4] + struct.pack("<I", len(globals_)) + globals_[boundsheet_at + 8:]
    sheet = bof(0x0010)
    for row, i in enumerate(IDS):
        sheet += number(row, 0, 16, i) + number(row, 1, 17 + row, 23459.75)
    sheet += record(0x000A, b"")
    stream = globals_ + sheet
    return stream + bytes(max(0, 4096 - len(stream)))


def main():
    for page in (936, 949, 950):
        with open(os.path.join(HERE, "implied-%d-95.xls" % page), "wb") as f:
            f.write(make_damaged.compound_file(workbook_stream(page), "Book"))


if __name__ == "__main__":
    main()
