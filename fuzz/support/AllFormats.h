#pragma once
// The process's format registry as the program fills it at start-up, for
// the targets that go through the read path.
#include "sheet/formats/biff/BIFFFormats.h"
#include "sheet/formats/csv/CSVReader.h"
#include "sheet/formats/html/HTMLReader.h"
#include "sheet/formats/ods/OdsReader.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "sheet/formats/wiki/WikiTableReader.h"
#include "sheet/formats/xml2003/ExcelXMLReader.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

inline void RegisterAllFormatsOnce() {
  static const bool done = [] {
    RegisterBIFFFormats();
    RegisterExcelXMLFormat();
    RegisterOOXMLFormat();
    RegisterOpenDocumentFormat();
    RegisterCSVFormat();
    RegisterHTMLFormat();
    RegisterWikiTableFormats();
    return true;
  }();
  (void)done;
}

// The first byte picks the file's extension (the read path orders readers
// by it): its low three bits one of eight, its high bit the wiki table's;
// the rest are the file's bytes, written to a file of this process.
inline std::string WriteFuzzFile(const uint8_t* data, size_t size) {
  static const char* const extensions[] = {".xlsx", ".ods", ".xls", ".xml", ".csv", ".html", ".txt", ".dat"};
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("tallowin-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  const char* extension = size == 0 ? extensions[0] : (data[0] & 0x80) ? ".wikitable_pipes" : extensions[data[0] % 8];
  const std::string path = (dir / (std::string("input") + extension)).string();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (size > 1) out.write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
  return path;
}
