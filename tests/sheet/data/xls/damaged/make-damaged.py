#!/usr/bin/env python3
"""Writes hand-built Excel 97-2003 and Excel 95 files whose records are
damaged, which no spreadsheet program writes, and their raw workbook streams
as fuzz seeds.

Each file is a compound file (one FAT sector, one directory sector) holding
a "Workbook" stream (Excel 95: "Book") padded with zeros to 4096 bytes, as
compound files keep small streams in whole sectors. The stream holds one
sheet "Sheet1" with the numbers 1, 2 / 3, 4 in A1:B2, then the damaged
record, then the sheet's EOF:

- short-number.xls: a NUMBER record for A1 whose length says 4 bytes (row
  and column only, no format index and no number);
- overlong-number.xls: the same record with the length 0xFFFF, which runs
  past the end of the stream;
- cut-label-95.xls (Excel 95): a LABEL record for C1 whose text says 3000
  bytes; the record holds 2072 of them and one CONTINUE record 500 more,
  and then the sheet's EOF follows.

Run from any folder:  python3 make-damaged.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "..", "..", "..", "..", "..", "fuzz", "corpus")
SECTOR = 512
END_OF_CHAIN, FAT_SECTOR, FREE, NO_STREAM = 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF, 0xFFFFFFFF


def record(rid, data, length=None):
    return struct.pack("<HH", rid, len(data) if length is None else length) + data


def bof(kind, version=0x0600):
    return record(0x0809, struct.pack("<HH", version, kind) + bytes(4 if version == 0x0500 else 12))


def number(row, col, value, xf=15):
    return record(0x0203, struct.pack("<HHHd", row, col, xf, value))


def workbook_stream(damaged, excel95=False):
    name = b"Sheet1"
    if excel95:
        # No XF records: cells of unknown XFs are unformatted.
        globals_ = bof(0x0005, 0x0500) + record(0x0085, struct.pack("<IBBB", 0, 0, 0, len(name)) + name)
    else:
        xfs = b"".join(record(0x00E0, struct.pack("<HHHBBBBIIH", 0, 0, 1, 0x20, 0, 0, 0, 0, 0, 0x20C0))
                       for _ in range(16))
        globals_ = bof(0x0005) + xfs + record(0x0085, struct.pack("<IBBBB", 0, 0, 0, len(name), 0) + name)
    globals_ += record(0x000A, b"")
    sheet = bof(0x0010, 0x0500 if excel95 else 0x0600)
    sheet += number(0, 0, 1) + number(0, 1, 2) + number(1, 0, 3) + number(1, 1, 4) + damaged
    sheet += record(0x000A, b"")
    # The BOUNDSHEET's offset of the sheet's BOF.
    offset = len(globals_)
    at = globals_.index(b"\x85\x00") + 4
    globals_ = globals_[:at] + struct.pack("<I", offset) + globals_[at + 4:]
    stream = globals_ + sheet
    return stream + bytes(max(0, 4096 - len(stream)))


def dir_entry(name, kind, child, start, size):
    encoded = (name + "\0").encode("utf-16-le")
    return (encoded.ljust(64, b"\0") + struct.pack("<HBB", len(encoded), kind, 1) +
            struct.pack("<III", NO_STREAM, NO_STREAM, child) + bytes(16) + bytes(4) + bytes(16) +
            struct.pack("<III", start, size, 0))


def compound_file(stream, stream_name="Workbook"):
    sectors = (len(stream) + SECTOR - 1) // SECTOR
    # Sector 0 the FAT, sector 1 the directory, then the stream.
    fat = [FAT_SECTOR, END_OF_CHAIN] + [3 + i for i in range(sectors - 1)] + [END_OF_CHAIN]
    fat += [FREE] * (SECTOR // 4 - len(fat))
    header = (bytes.fromhex("D0CF11E0A1B11AE1") + bytes(16) +
              struct.pack("<HHHHH", 0x003E, 0x0003, 0xFFFE, 9, 6) + bytes(6) +
              struct.pack("<IIIIIIIII", 0, 1, 1, 0, 4096, END_OF_CHAIN, 0, END_OF_CHAIN, 0) +
              struct.pack("<I", 0) + struct.pack("<I", FREE) * 108)
    directory = (dir_entry("Root Entry", 5, 1, END_OF_CHAIN, 0) + dir_entry(stream_name, 2, NO_STREAM, 2, len(stream)))
    directory = directory.ljust(SECTOR, b"\0")
    data = stream.ljust(sectors * SECTOR, b"\0")
    return header + struct.pack("<%dI" % (SECTOR // 4), *fat) + directory + data


def cut_label():
    text = b"".join(b"w%05d " % i for i in range(500))[:2572]
    return (record(0x0204, struct.pack("<HHHH", 0, 2, 0, 3000) + text[:2072]) +
            record(0x003C, text[2072:]))


def main():
    cases = {
        "short-number": (record(0x0203, struct.pack("<HH", 0, 0)), False),
        "overlong-number": (record(0x0203, struct.pack("<HH", 0, 0), length=0xFFFF), False),
        "cut-label-95": (cut_label(), True),
    }
    for name, (damaged, excel95) in cases.items():
        stream = workbook_stream(damaged, excel95)
        with open(os.path.join(HERE, name + ".xls"), "wb") as f:
            f.write(compound_file(stream, "Book" if excel95 else "Workbook"))
        with open(os.path.join(CORPUS, "biff5" if excel95 else "biff8", name + ".bin"), "wb") as f:
            f.write(stream)


if __name__ == "__main__":
    main()
