#pragma once
// Bounds on what one read of a package part or a text file may cost, so that
// a hostile or damaged file fails with a message instead of exhausting memory
// or the stack.
#include <cstdint>

struct TsReadLimits {
  // Uncompressed bytes of one ZIP member or one XML part.
  uint64_t MaxPartSize = uint64_t(2) << 30;
  // Uncompressed size over compressed size of a ZIP member (a zip bomb
  // reaches deflate's ceiling of about 1032:1; real parts stay far below).
  uint64_t MaxCompressionRatio = 1000;
  // Elements open at once in an XML part.
  int MaxXmlDepth = 256;

  // Package parts: a part read whole as a document tree (workbook,
  // relationships, settings; the large parts stream) or whose records all
  // stay in memory (an xlsx styles part), and a picture, each by the size its
  // ZIP headers give.
  uint64_t MaxTreePartSize = uint64_t(256) << 20;
  uint64_t MaxPictureSize = uint64_t(64) << 20;
  // One tag or text of a streamed XML part (an element's text included).
  uint64_t MaxXmlTokenSize = uint64_t(64) << 20;
  // Records of an xlsx styles part (fonts, fills, borders, palette colours,
  // number and cell formats): each stays in memory for the whole read, up
  // to some 70 bytes. Office programs write some thousands.
  uint64_t MaxStyleRecords = 4'000'000;

  // Cells one sheet's repeated rows and cells stand for (an OpenDocument
  // row repeated n times holds its cells n times), beyond those the file
  // writes itself. Each is a cell of the sheet in memory (24 bytes and its
  // share of the row index), so this many keep a read well inside a
  // gigabyte and seconds.
  uint64_t MaxRepeatedCells = 20'000'000;

  // Bytes of text one sheet's cells hold beyond those the file writes at
  // each: a text that cells share or repeat (an xlsx or xls shared string,
  // an OpenDocument repeated cell, comment or link, a link over a range)
  // counts at each cell beyond the first, with its formatting runs, since
  // each copy reaches the database on its own. A text the file writes at its
  // own cell counts nothing: a CSV or workbook of any size of its own texts
  // is held by the file's limits alone. A load of such copies holds a batch
  // of rows of them at once, some three times over, so this many keep it
  // inside a gigabyte; a file of a kilobyte that repeats a text of a
  // megabyte does not.
  uint64_t MaxSheetTextBytes = uint64_t(256) << 20;
  // Of those bytes, the ones held as a copy at each cell rather than once
  // for the cells that share them (an xlsx or xls shared string, an
  // OpenDocument repeated cell's text): an OpenDocument space element's
  // spaces, a repeated comment or link, a link or tip over a range. The
  // sheets of a file hold theirs together for the whole read, whichever
  // sheet loads, so that a file of a few kilobytes of ten sheets each near
  // its limit would be gigabytes: every sheet's together are held to this
  // many, as much as one sheet may make.
  uint64_t MaxCopiedTextBytes = uint64_t(256) << 20;

  // Sheets of one file (worksheets, HTML tables, OpenDocument tables). Each
  // costs the read some kilobytes whether it holds a cell or not; ten
  // thousand is as many as LibreOffice keeps.
  uint64_t MaxSheetCount = 10'000;

  // Text files (CSV, wiki tables, HTML): bytes of one cell, and of one line
  // of a CSV or wiki file. A larger one is an error of the file.
  uint64_t MaxTextCellSize = uint64_t(32) << 20;
  uint64_t MaxTextLineSize = uint64_t(256) << 20;
  // Fields (cells) of one line of a CSV or wiki file, cells of one row of
  // an HTML table: each is a column of the sheet, and every column costs the
  // load its name, its sample texts and its place in the selection, whether
  // it holds a value or not. No spreadsheet grid and no database table comes
  // near it.
  uint64_t MaxTextLineFields = 1'000'000;
};

// The caps every reader of packages and XML parts gets; set once at
// start-up.
const TsReadLimits& DefaultReadLimits();
void SetDefaultReadLimits(const TsReadLimits& limits);
