#include "sheet/formats/ods/OdsReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "app/DateUtils.h"
#include "app/SysUtils.h"
#include "app/Utf8Counter.h"
#include "sheet/EmbeddedObj.h"
#include "sheet/HashAlgorithm.h"
#include "sheet/MemoryStream.h"
#include "sheet/NumFormat.h"
#include "sheet/PageLayout.h"
#include "sheet/SheetUtils.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/XmlScanner.h"
#include "sheet/XmlUtils.h"
#include "sheet/ZipArchive.h"
#include "sheet/formats/TextLineErrors.h"

TsSpreadFormatID sfidOpenDocument = sfidUnknown;

TsSpreadFormatID RegisterOpenDocumentFormat() {
  if (sfidOpenDocument == sfidUnknown || !FormatEntryOfId(sfidOpenDocument))
    sfidOpenDocument = RegisterSpreadFormat(sfOpenDocument, SpreadReaderClassOf<TsSpreadOpenDocReader>(), false,
                                            "OpenDocument", "ODS", {".ods"});
  return sfidOpenDocument;
}

namespace {

[[maybe_unused]] const bool registered = (RegisterOpenDocumentFormat(), true);

// The namespaces of the package's parts under the prefixes the reader knows
// them by, as office programs write them.
TXmlNamespaceTable OdsNamespaces() {
  static constexpr TXmlNamespace known[] = {
      {"urn:oasis:names:tc:opendocument:xmlns:office:1.0", "office"},
      {"urn:oasis:names:tc:opendocument:xmlns:style:1.0", "style"},
      {"urn:oasis:names:tc:opendocument:xmlns:text:1.0", "text"},
      {"urn:oasis:names:tc:opendocument:xmlns:table:1.0", "table"},
      {"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0", "draw"},
      {"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0", "fo"},
      {"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0", "number"},
      {"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0", "svg"},
      {"urn:oasis:names:tc:opendocument:xmlns:config:1.0", "config"},
      {"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0", "manifest"},
      {"http://www.w3.org/1999/xlink", "xlink"},
      {"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0", "calcext"},
      {"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0", "loext"},
      {"http://openoffice.org/2009/table", "tableooo"},
  };
  return known;
}

int64_t IntPart(std::string_view text) {
  int64_t v = 0;
  if (!TryStrToInt64(text, v)) throw EConvertError(Format("\"%s\" is an invalid integer", std::string(text)));
  return v;
}

// A repeat or span count of the file, held to [1, cap]: a count from the
// file never makes more work than the sheet has places.
uint32_t CountAttr(std::string_view text, uint32_t cap) {
  if (text.empty()) return 1;
  return static_cast<uint32_t>(std::clamp<int64_t>(IntPart(text), 1, cap));
}

// A repeat count as the file means it (up to 2^32 - 1), for the places of
// what follows it beyond the grid.
uint64_t FileCountAttr(std::string_view text) { return CountAttr(text, UINT32_MAX); }


constexpr int CellFontMarker = -2;  // a run in the cell's own font

// A date of the form "yyyy-mm-dd" with a four-digit year, which nearly every
// date cell holds, read without the general date scanner; false for any
// other form.
bool TryPlainIsoDate(std::string_view t, double& v) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
  int parts[3] = {0, 0, 0};
  static constexpr int starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int k = 0; k < 3; ++k) {
    for (int i = starts[k]; i < starts[k] + lengths[k]; ++i) {
      if (t[i] < '0' || t[i] > '9') return false;
      parts[k] = parts[k] * 10 + (t[i] - '0');
    }
  }
  TDateTime date = 0;
  if (parts[0] < 1000 || !TryEncodeDate(parts[0], parts[1], parts[2], date)) return false;
  v = date;
  return true;
}

// Digits at the start of t, taken off it: at most `most`, at least one.
bool TakeNumber(std::string_view& t, size_t most, int64_t& v) {
  size_t n = 0;
  v = 0;
  while (n < t.size() && n < most && t[n] >= '0' && t[n] <= '9') v = v * 10 + (t[n++] - '0');
  t.remove_prefix(n);
  return n > 0;
}

// A date and time of the file, "yyyy-mm-dd" with an optional time
// "Thh:mm:ss" and fraction of a second (a trailing zone is dropped); the
// year may have any number of digits and the other parts one or two. Gives
// the days since 1899-12-30 and the year; false for any other text or a day
// the calendar does not have.
bool TryIsoDateTime(std::string_view t, double& v, int64_t& year) {
  const bool minus = t.starts_with('-');
  if (minus) t.remove_prefix(1);
  int64_t y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
  // The fraction of a second as digits over a power of ten; digits past
  // the nanosecond change nothing a format shows.
  int64_t fraction = 0, scale = 1;
  if (!TakeNumber(t, 12, y) || !t.starts_with('-')) return false;
  t.remove_prefix(1);
  if (!TakeNumber(t, 2, m) || !t.starts_with('-')) return false;
  t.remove_prefix(1);
  if (!TakeNumber(t, 2, d)) return false;
  if (minus) y = -y;
  if (!t.empty() && (t[0] == 'T' || t[0] == 't' || t[0] == ' ')) {
    t.remove_prefix(1);
    if (!TakeNumber(t, 2, hh) || !t.starts_with(':')) return false;
    t.remove_prefix(1);
    if (!TakeNumber(t, 2, mm)) return false;
    if (t.starts_with(':')) {
      t.remove_prefix(1);
      if (!TakeNumber(t, 2, ss)) return false;
      if (t.starts_with('.') || t.starts_with(',')) {
        t.remove_prefix(1);
        for (; !t.empty() && t[0] >= '0' && t[0] <= '9'; t.remove_prefix(1))
          if (scale < 1'000'000'000) fraction = fraction * 10 + (t[0] - '0'), scale *= 10;
      }
    }
    if (t == "Z" || ((t.starts_with('+') || t.starts_with('-')) && t.size() <= 6)) t = {};
  }
  static constexpr int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (!t.empty() || m < 1 || m > 12 || d < 1 || d > monthDays[m - 1] || hh > 23 || mm > 59 || ss > 59) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (m == 2 && d == 29 && !leap) return false;
  static const int64_t base = DaysFromCivil(1899, 12, 30);
  v = static_cast<double>(DaysFromCivil(y, static_cast<int>(m), static_cast<int>(d)) - base) +
      (static_cast<double>(hh * 3600 + mm * 60 + ss) + static_cast<double>(fraction) / static_cast<double>(scale)) /
          86400.0;
  year = y;
  return true;
}

// An ISO 8601 duration as LibreOffice and others write a time cell:
// "[-]P[nD][T[nH][nM][n[.n]S]]" ("PT36H30M00S", "-PT24H00M00S", "P1DT2H").
// Gives the days it stands for; false for any other text (years and
// months, whose length varies, among them).
bool TryIsoDuration(std::string_view t, double& days) {
  const bool minus = t.starts_with('-');
  if (minus) t.remove_prefix(1);
  if (!t.starts_with('P')) return false;
  t.remove_prefix(1);
  static constexpr std::pair<char, double> units[] = {{'D', 86400}, {'H', 3600}, {'M', 60}, {'S', 1}};
  size_t next = 0;  // the first unit that may still follow
  bool time = false, any = false;
  double seconds = 0;
  while (!t.empty()) {
    if (t[0] == 'T' && !time) {
      time = true;
      next = std::max<size_t>(next, 1);
      t.remove_prefix(1);
      continue;
    }
    size_t digits = 0;
    while (digits < t.size() && t[digits] >= '0' && t[digits] <= '9') ++digits;
    size_t end = digits;
    if (end < t.size() && (t[end] == '.' || t[end] == ',')) {
      ++end;
      while (end < t.size() && t[end] >= '0' && t[end] <= '9') ++end;
    }
    if (digits == 0 || end >= t.size()) return false;
    size_t k = next;
    while (k < std::size(units) && units[k].first != t[end]) ++k;
    // Days stand before "T", hours, minutes and seconds after it; only
    // seconds have a fraction.
    if (k == std::size(units) || (k == 0) == time || (end > digits && units[k].first != 'S')) return false;
    // A decimal comma read as a point, in a copy on the stack.
    char number[64];
    if (end > sizeof number) return false;
    std::copy_n(t.data(), end, number);
    std::replace(number, number + end, ',', '.');
    double v = 0;
    const auto [p, ec] = std::from_chars(number, number + end, v);
    if (ec != std::errc() || p != number + end) return false;
    seconds += v * units[k].second;
    next = k + 1;
    any = true;
    t.remove_prefix(end + 1);
  }
  days = (minus ? -seconds : seconds) / 86400.0;
  return any && std::isfinite(days);
}

// A boolean's value as ODF names it (office:boolean-value), else as pandas
// writes it (office:value), else as the cell shows it (TRUE, FALSE).
std::string_view BooleanText(std::string_view booleanValue, std::string_view value, std::string_view shown) {
  return !booleanValue.empty() ? booleanValue : !value.empty() ? value : shown;
}

}  // namespace

struct TsSpreadOpenDocReader::TCellAttrs {
  std::string StyleName, ValueType, Value, DateValue, TimeValue, BooleanValue, Formula, CalcValueType, StringValue;
  bool HasStringValue = false;
  uint32_t Repeat = 1;      // held to the grid
  uint64_t FileRepeat = 1;  // as the file says
  uint32_t ColSpan = 0;  // columns beyond the first
  uint32_t RowSpan = 0;

  void Read(const TXmlScanner& x) {
    StyleName.clear(), ValueType.clear(), Value.clear(), DateValue.clear(), TimeValue.clear();
    BooleanValue.clear(), Formula.clear(), CalcValueType.clear(), StringValue.clear();
    HasStringValue = false;
    Repeat = 1, FileRepeat = 1, ColSpan = 0, RowSpan = 0;
    for (const TXmlAttribute& a : x.Attributes()) {
      const std::string_view n = a.Name;
      if (n == "table:style-name") StyleName = a.Value;
      else if (n == "office:value-type") ValueType = a.Value;
      else if (n == "office:value") Value = a.Value;
      else if (n == "office:date-value") DateValue = a.Value;
      else if (n == "office:time-value") TimeValue = a.Value;
      else if (n == "office:boolean-value") BooleanValue = a.Value;
      else if (n == "table:formula") Formula = a.Value;
      else if (n == "calcext:value-type") CalcValueType = a.Value;
      else if (n == "office:string-value") StringValue = a.Value, HasStringValue = true;
      else if (n == "table:number-columns-repeated")
        FileRepeat = FileCountAttr(a.Value), Repeat = CountAttr(a.Value, MaxCols);
      else if (n == "table:number-columns-spanned") ColSpan = CountAttr(a.Value, MaxCols) - 1;
      else if (n == "table:number-rows-spanned") RowSpan = CountAttr(a.Value, MaxRows) - 1;
    }
  }
};

struct TsSpreadOpenDocReader::TCellContent {
  struct TSpan {
    int32_t FirstIndex;
    int32_t Style;  // text style in the style list, CellFontMarker for plain text after a span
  };
  std::string Text;
  TUtf8Counter TextLength;
  std::vector<TSpan> Spans;
  std::string Link;
  std::string FirstParaText;  // the first text node of the first paragraph
  bool HasFirstPara = false;
  std::string Comment;
  bool HasComment = false;
  pugi::xml_document Images;  // the cell's image elements, copied
  bool HasImages = false;

  // The character after the end of Text, from 1, where a run starts.
  int32_t NextCharacter() { return static_cast<int32_t>(TextLength.CountOf(Text) + 1); }

  void Clear() {
    Text.clear(), Spans.clear(), Link.clear(), FirstParaText.clear(), Comment.clear();
    TextLength.Reset();
    HasFirstPara = HasComment = false;
    if (HasImages) Images.reset();
    HasImages = false;
  }
};

struct TsSpreadOpenDocReader::TRowState {
  uint64_t Row = 0;
  bool FirstRow = true;
  bool HeaderRows = false;
  std::vector<int> ColFormats;
  size_t LiveColFormats = 0;  // entries not yet -1
};

TsSpreadOpenDocReader::TsSpreadOpenDocReader(TsWorkbook& workbook)
    : TsCustomSpreadReader(workbook), FAttrs(std::make_unique<TCellAttrs>()),
      FContent(std::make_unique<TCellContent>()) {
  FLimits.MaxRowCount = MaxRows;
  FLimits.MaxColCount = MaxCols;
  FPointSettings = DefaultFormatSettings();
  FPointSettings.DecimalSeparator = '.';
  FPointSettings.ListSeparator = ';';
}

TsSpreadOpenDocReader::~TsSpreadOpenDocReader() = default;

bool TsSpreadOpenDocReader::AcceptsStream(std::istream& stream) { return StreamStartsWithZipSignature(stream); }

void TsSpreadOpenDocReader::RegisterStandardNumberFormats() {
  FNumFormats.clear();
  FNumFormatIndexByName.clear();
  AddNumFormat("N0", "");
}

int TsSpreadOpenDocReader::StyleIndexOfName(std::string_view name) const {
  if (FLastStyleIndex != NoLastStyle && name == FLastStyleName) return FLastStyleIndex;
  auto it = FStyleIndexByName.find(name);
  const int idx = it != FStyleIndexByName.end() ? it->second : -1;
  FLastStyleName = name;
  FLastStyleIndex = idx;
  return idx;
}

int TsSpreadOpenDocReader::AddCellStyle(const TsCellFormat& fmt) {
  const int idx = FCellStyles.AddUnique(fmt);
  // A name found stays the first record's, as the list's own lookup finds it.
  if (FStyleIndexByName.try_emplace(fmt.Name, idx).second && fmt.Name == FLastStyleName)
    FLastStyleIndex = NoLastStyle;
  return idx;
}

int TsSpreadOpenDocReader::FindCellStyleIndex(std::string_view name, uint32_t col) const {
  if (!name.empty()) {
    if (const int idx = StyleIndexOfName(name); idx >= 0) return idx;
  }
  if (col < FColumnDefaultStyle.size() && FColumnDefaultStyle[col] != -1) return FColumnDefaultStyle[col];
  return 0;
}

int TsSpreadOpenDocReader::StyleFormatIndex(int styleIndex) {
  if (styleIndex < 0 || styleIndex >= FCellStyles.Count()) return -1;
  if (FStyleFormatCache.size() < static_cast<size_t>(FCellStyles.Count()))
    FStyleFormatCache.resize(static_cast<size_t>(FCellStyles.Count()), -1);
  int& idx = FStyleFormatCache[static_cast<size_t>(styleIndex)];
  if (idx < 0) idx = FWorkbook.RegisterCellFormat(*FCellStyles.ItemPointer(styleIndex));
  return idx;
}

void TsSpreadOpenDocReader::ApplyStyleToCell(TCell* cell, int styleIndex) {
  if (!cell || styleIndex < 0 || styleIndex >= FCellStyles.Count()) return;
  if (styleIndex == 0 && cell->Flags.Contains(flHyperlink)) {
    TsCellFormat fmt = *FCellStyles.ItemPointer(0);
    fmt.FontIndex = 1;
    fmt.UsedFormattingFields.Include(uffFont);
    FSheet->WriteCellFormat(cell, fmt);
    return;
  }
  FSheet->WriteCellFormat(cell, StyleFormatIndex(styleIndex));
}

double TsSpreadOpenDocReader::DateOffset() const { return FNullDate; }

// An elapsed format, also one of several sections ('[h]:mm;-[h]:mm', whose
// kind is no time interval): its durations count from 0, never from the
// null date.
bool TsSpreadOpenDocReader::IsElapsedFormat(const TsCellFormat& format) const {
  return format.NumberFormat == nfTimeInterval ||
         IsTimeIntervalFormat(FWorkbook.NumberFormatAt(format.NumberFormatIndex));
}

// Days from the null date as the date-time a format shows: a value from 0
// to below one day is a time of day, unless the format shows a date (0.5
// under 'yyyy-mm-dd hh:mm' of a 1904 workbook is 1904-01-01 12:00); any
// other, negative ones too (1903-12-31 22:30 is -0.0625 in a 1904 workbook),
// a day from the null date.
double TsSpreadOpenDocReader::SerialOfDays(double days, const TsNumFormatParams* params) const {
  const bool showsDate = IsDateOrTimeFormat(params) && !IsTimeOnlyFormat(params);
  return days >= 0 && days < 1 && !showsDate ? days : days + DateOffset();
}

// --- the package ---

void TsSpreadOpenDocReader::ReadFile(const std::string& fileName, std::string_view password,
                                     const TsStreamParams& params) {
  // libzip reads the directory and the members straight from the file: the
  // package never has to sit in memory whole.
  if (FWorkbook.Options.Contains(woFileStream) || FWorkbook.Options.Contains(woBufferedStream)) {
    TsCustomSpreadReader::ReadFile(fileName, password, params);
    return;
  }
  TZipArchive zip(ReadLimits);
  zip.OpenFile(fileName);
  ReadPackage(zip);
}

void TsSpreadOpenDocReader::ReadFromStream(std::istream& stream, std::string_view, const TsStreamParams&) {
  // A memory stream's bytes are read in place.
  std::string storage;
  TZipArchive zip(ReadLimits);
  zip.OpenMemory(StreamRemainder(stream, storage));
  ReadPackage(zip);
}

void TsSpreadOpenDocReader::ReadPackage(TZipArchive& zip) {
  // A document saved with a password keeps its parts encrypted, as its
  // manifest says: read as plain, they would be taken for damage.
  bool encrypted = false;
  try {
    pugi::xml_document manifest;
    if (LoadXmlMember(manifest, zip, "META-INF/manifest.xml", OdsNamespaces()))
      for (pugi::xml_node entry : manifest.document_element().children("manifest:file-entry"))
        encrypted = encrypted || entry.child("manifest:encryption-data");
  } catch (const ESpreadsheetReadError&) {
    // A damaged manifest says nothing of the parts, which are read as they are.
  }
  if (encrypted) throw ESpreadsheetEncryptedError(EncryptedFileText(FWorkbook.FileName, "its parts are encrypted"));
  ReadPictures(zip);

  // Cells without a style take the first record: the default cell style,
  // which holds no number format until styles.xml gives its own.
  TsCellFormat defaultStyle;
  defaultStyle.Name = "DefaultStyle";
  AddCellStyle(defaultStyle);
  pugi::xml_document styles;
  if (LoadXmlMember(styles, zip, "styles.xml", OdsNamespaces())) {
    const pugi::xml_node root = styles.document_element();
    ReadFontFaces(root.child("office:font-face-decls"));
    const pugi::xml_node s = root.child("office:styles");
    ReadNumFormats(s);
    ReadStyles(s);
    ReadAutomaticStyles(root.child("office:automatic-styles"));
    ReadMasterStyles(root.child("office:master-styles"));
  }

  std::unique_ptr<TZipMemberReader> content = zip.OpenMember("content.xml");
  if (!content) throw ESpreadsheetReadError(Format("Defective internal structure of %s file.", "ods"));
  {
    TXmlScanner x(*content, "content.xml", ReadLimits);
    x.UseNamespaces(OdsNamespaces());
    ReadContent(x);
  }
  content.reset();

  pugi::xml_document settings;
  if (LoadXmlMember(settings, zip, "settings.xml", OdsNamespaces())) ReadSettings(settings.document_element().child("office:settings"));

  TsWorksheet* active = FActiveSheet.empty() ? FWorkbook.WorksheetAt(0) : SheetOfTable(FActiveSheet);
  FWorkbook.SelectSheet(active);
}

// Members directly in "Pictures" become the workbook's embedded objects;
// one above the picture cap (by its ZIP headers) is left out.
void TsSpreadOpenDocReader::ReadPictures(const TZipArchive& zip) {
  for (const std::string& name : zip.MemberNames()) {
    const size_t slash = name.find_last_of('/');
    if (slash == std::string::npos || std::string_view(name).substr(0, slash) != "Pictures") continue;
    TZipMemberInfo info;
    if (!zip.FindMember(name, info)) continue;
    if (info.Size > ReadLimits.MaxPictureSize) {
      FWorkbook.LogErrorFormatted("The picture \"%s\" is %s bytes, more than the limit of %s bytes; it is not loaded.",
                                  name, std::to_string(info.Size), std::to_string(ReadLimits.MaxPictureSize));
      continue;
    }
    std::string bytes;
    if (!zip.ReadMember(name, bytes)) continue;
    std::istringstream in(std::move(bytes));
    FWorkbook.AppendEmbeddedObject(in, std::string_view(name).substr(slash + 1));
  }
}

// Copies the element the scanner stands on, with all it holds, into the tree.
static void CopyElement(TXmlScanner& x, pugi::xml_node parent) { XmlCopyElement(x, parent); }

// Images anchored to the sheet.
void TsSpreadOpenDocReader::ReadShapes(TXmlScanner& x) {
  pugi::xml_document shapes;
  CopyElement(x, shapes);
  for (pugi::xml_node image : shapes.first_child().children()) ReadImage(image, -1, -1);
}

void TsSpreadOpenDocReader::ReadImage(pugi::xml_node node, int64_t row, int64_t col) {
  const std::string_view name = node.name();
  if (name == "draw:frame") {
    ReadFrame(node, row, col, {});
  } else if (name == "draw:a" && LowerCase(XmlAttributeValue(node, "xlink:type")) == "simple") {
    for (pugi::xml_node frame = node.child("draw:frame"); frame; frame = frame.next_sibling("draw:frame"))
      ReadFrame(frame, row, col, XmlAttributeValue(node, "xlink:href"));
  }
}

// Places each picture of the frame; an image in a cell is anchored in it,
// its position being the offset within the cell.
void TsSpreadOpenDocReader::ReadFrame(pugi::xml_node frame, int64_t row, int64_t col, std::string_view link) {
  const auto length = [&](const char* attr) {
    const std::string_view v = XmlAttributeValue(frame, attr);
    return v.empty() ? 0.0 : FWorkbook.ConvertSizeUnits(PtsToMM(LengthTextToPoints(v)), suMillimeters,
                                                        FWorkbook.Units());
  };
  const double x = length("svg:x"), y = length("svg:y"), w = length("svg:width"), h = length("svg:height");
  for (pugi::xml_node c = frame.first_child(); c; c = c.next_sibling()) {
    std::string_view href = XmlAttributeValue(c, "xlink:href");
    if (href.empty()) continue;
    if (const size_t slash = href.find_last_of('/'); slash != std::string_view::npos) href.remove_prefix(slash + 1);
    const int index = FWorkbook.IndexOfEmbeddedObject(href);
    uint32_t r = 0, k = 0;
    double offsetX = 0, offsetY = 0, scaleX = 1, scaleY = 1;
    if (index < 0 || !FSheet->CalcImageAnchor(index, x, y, w, h, r, k, offsetX, offsetY, scaleX, scaleY)) continue;
    if (row >= 0) {
      r = static_cast<uint32_t>(row);
      offsetY = y;
    }
    if (col >= 0) {
      k = static_cast<uint32_t>(col);
      offsetX = x;
    }
    const int placed = FSheet->PlaceImage(r, k, index, offsetX, offsetY, scaleX, scaleY);
    if (!link.empty()) FSheet->ImageAt(placed).HyperlinkTarget = std::string(link);
  }
}

void TsSpreadOpenDocReader::ReadContent(TXmlScanner& x) {
  bool body = false, spreadsheet = false;
  while (x.Next() != TXmlToken::EndDocument) {
    if (x.Token() != TXmlToken::StartElement) continue;
    const int depth = x.Depth();
    const std::string_view name = x.Name();
    if (depth == 1) continue;
    if (depth == 2) {
      if (name == "office:font-face-decls") {
        pugi::xml_document doc;
        CopyElement(x, doc);
        ReadFontFaces(doc.first_child());
      } else if (name == "office:automatic-styles") {
        FContentStyles.reset();
        CopyElement(x, FContentStyles);
        const pugi::xml_node s = FContentStyles.first_child();
        ReadNumFormats(s);
        ReadStyles(s);
      } else if (name == "office:body") {
        body = true;
      } else {
        x.SkipElement();
      }
    } else if (depth == 3 && name == "office:spreadsheet") {
      spreadsheet = true;
      ReadDocumentProtection(x);
    } else if (depth == 4 && name == "table:calculation-settings") {
      ReadNullDate(x);
    } else if (depth == 4 && name == "table:table") {
      ReadTable(x);
    } else {
      x.SkipElement();
    }
  }
  if (!body) throw ESpreadsheetReadError("[TsSpreadOpenDocReader.ReadFromStream] Node \"office:body\" not found.");
  if (!spreadsheet)
    throw ESpreadsheetReadError("[TsSpreadOpenDocReader.ReadFromStream] Node \"office:spreadsheet\" not found.");
}

void TsSpreadOpenDocReader::ReadNullDate(TXmlScanner& x) {
  std::string text = "1899-12-30";
  if (!x.IsEmptyElement()) {
    const int depth = x.Depth();
    while (x.Next() != TXmlToken::EndDocument) {
      if (x.Token() == TXmlToken::EndElement && x.Depth() < depth) break;
      if (x.Token() != TXmlToken::StartElement) continue;
      if (x.Depth() == depth + 1 && x.Name() == "table:null-date") text = x.AttributeValue("table:date-value");
      x.SkipElement();
    }
  } else {
    x.SkipElement();
  }
  // Any date serves, in any spelling of it ("1904-1-1" as Gnumeric writes).
  double v = 0;
  int64_t year = 0;
  if (!TryIsoDateTime(text, v, year) || year < 1 || year > 9999)
    throw ESpreadsheetReadError(Format("Spreadsheet file corrupt: cannot handle null-date format %s", text));
  FNullDate = std::floor(v);
  FWorkbook.SetDateShift(FNullDate);
}

void TsSpreadOpenDocReader::ReadDocumentProtection(const TXmlScanner& x) {
  if (x.AttributeValue("table:structure-protected") != "true") return;
  FWorkbook.Protection.Include(bpLockStructure);
  FWorkbook.CryptoInfo.PasswordHash = std::string(x.AttributeValue("table:protection-key"));
  FWorkbook.CryptoInfo.Algorithm =
      HashAlgorithmFromName(std::string(x.AttributeValue("table:protection-key-digest-algorithm")).substr(0, 255));
}

// --- tables ---

// The settings name tables as the file does, also those whose sheet got
// another name.
TsWorksheet* TsSpreadOpenDocReader::SheetOfTable(std::string_view tableName) const {
  for (const auto& [name, sheet] : FSheetOfTable)
    if (name == tableName) return sheet;
  return FWorkbook.WorksheetNamed(tableName);
}

void TsSpreadOpenDocReader::ReadTable(TXmlScanner& x) {
  const std::string name(x.AttributeValue("table:name"));
  const std::string styleName(x.AttributeValue("table:style-name"));
  const std::string printRanges(x.AttributeValue("table:print-ranges"));
  const bool isProtected = x.AttributeValue("table:protected") == "true";
  const std::string protectionKey(x.AttributeValue("table:protection-key"));
  const std::string protectionAlgorithm(x.AttributeValue("table:protection-key-digest-algorithm"));
  FSheet = AppendSheetOfFile(name);
  FSheetOfTable.emplace_back(name, FSheet);
  FColumns.clear();
  FColumnDefaultStyle.clear();
  FRepeatedRows[0] = FRepeatedRows[1] = FRepeatedCols[0] = FRepeatedCols[1] = -1;
  if (isProtected) FSheet->ChangeProtection(true);
  uint32_t sheetProtection = isProtected ? 0x7FF : 0;

  TRowState rows;
  uint32_t col = 0;
  bool linked = false;
  FPendingRows.clear();
  FRepeatedCells = 0;
  ReadTableChildren(x, rows, col, linked, sheetProtection);
  ReportOutsideGrid(*FSheet);
  ReportFormulasWithoutValues(*FSheet);
  // Rows of formatting only after the last values are none of the sheet's.
  FPendingRows.clear();
  if (linked) return;
  if (isProtected) {
    FSheet->Protection = TsWorksheetProtections::FromBits(static_cast<uint16_t>(sheetProtection));
    FSheet->CryptoInfo.PasswordHash = protectionKey;
    FSheet->CryptoInfo.Algorithm = HashAlgorithmFromName(protectionAlgorithm.substr(0, 255));
  }

  if (!rows.HeaderRows && rows.Row > EdgeRow && FSheet->Cells().Count() > 0) {
    // Columns to the right of the last value get no format: formatting
    // alone makes no column of the sheet.
    const size_t last = static_cast<size_t>(FSheet->MaxCellColumnIndex());
    for (size_t c = 0; c < rows.ColFormats.size() && c <= last; ++c)
      if (rows.ColFormats[c] > 0) FSheet->SetColFormatIndex(static_cast<int64_t>(c), rows.ColFormats[c]);
  }
  ApplyMasterPage(FContentStyles.first_child(), styleName, FSheet->PageLayout());
  FSheet->PageLayout().ChangeRepeatedRows(FRepeatedRows[0], FRepeatedRows[1]);
  FSheet->PageLayout().ChangeRepeatedCols(FRepeatedCols[0], FRepeatedCols[1]);
  ReadPrintRanges(printRanges, name, *FSheet);
  ApplyTableStyle(styleName);
  ApplyColWidths();
  NormalizeColumns(*FSheet);
  NormalizeRows(*FSheet);
}

// The children of a table or of a group in it. Rows and columns inside row
// and column groups are read like any other, so that later rows keep their
// place.
void TsSpreadOpenDocReader::ReadTableChildren(TXmlScanner& x, TRowState& rows, uint32_t& col, bool& linked,
                                              uint32_t& sheetProtection) {
  const int depth = x.Depth();
  while (x.Next() != TXmlToken::EndDocument) {
    if (x.Token() == TXmlToken::EndElement && x.Depth() < depth) return;
    if (x.Token() != TXmlToken::StartElement) continue;
    const std::string_view name = x.Name();
    if (linked) {
      x.SkipElement();
    } else if (name == "table:table-source") {
      linked = true;
      x.SkipElement();
    } else if (name == "table:table-column") {
      ReadColumnElement(x, col);
    } else if (name == "table:table-header-columns") {
      if (FRepeatedCols[0] == -1) FRepeatedCols[0] = static_cast<int32_t>(col);
      ReadTableChildren(x, rows, col, linked, sheetProtection);
      FRepeatedCols[1] = static_cast<int32_t>(col) - 1;
    } else if (name == "table:table-row") {
      ReadRow(x, rows, true);
    } else if (name == "table:table-header-rows") {
      if (FRepeatedRows[0] == -1) FRepeatedRows[0] = static_cast<int32_t>(std::min<uint64_t>(rows.Row, MaxRows));
      rows.HeaderRows = true;
      const int d = x.Depth();
      while (x.Next() != TXmlToken::EndDocument) {
        if (x.Token() == TXmlToken::EndElement && x.Depth() < d) break;
        if (x.Token() != TXmlToken::StartElement) continue;
        if (x.Name() == "table:table-row") ReadRow(x, rows, false);
        else x.SkipElement();
      }
      FRepeatedRows[1] = static_cast<int32_t>(std::min<uint64_t>(rows.Row, MaxRows)) - 1;
    } else if (name == "table:table-row-group" || name == "table:table-rows" ||
               name == "table:table-column-group" || name == "table:table-columns") {
      ReadTableChildren(x, rows, col, linked, sheetProtection);
    } else if (name == "table:shapes") {
      ReadShapes(x);
    } else if (name == "loext:table-protection") {
      if (x.AttributeValue("loext:select-protected-cells") != "true") sheetProtection |= 0x800;
      if (x.AttributeValue("loext:select-unprotected-cells") != "true") sheetProtection |= 0x1000;
      x.SkipElement();
    } else {
      x.SkipElement();
    }
  }
}

void TsSpreadOpenDocReader::ReadColumnElement(TXmlScanner& x, uint32_t& col) {
  const uint32_t n = CountAttr(x.AttributeValue("table:number-columns-repeated"), MaxCols);
  const std::string_view styleName = x.AttributeValue("table:style-name");
  int styleIndex = -1;
  for (size_t i = 0; i < FColumnStyles.size() && styleIndex < 0; ++i)
    if (FColumnStyles[i].Name == styleName) styleIndex = static_cast<int>(i);
  if (styleIndex >= 0) {
    TColumnData d;
    d.ColStyleIndex = styleIndex;
    d.Hidden = x.AttributeValue("table:visibility") == "collapse";
    d.PageBreak = FColumnStyles[static_cast<size_t>(styleIndex)].PageBreak;
    const std::string_view defaultStyle = x.AttributeValue("table:default-cell-style-name");
    d.DefaultCellStyleIndex = defaultStyle.empty() ? -1 : StyleIndexOfName(defaultStyle);
    if (!defaultStyle.empty() || d.Hidden || d.PageBreak) {
      const uint32_t count = d.DefaultCellStyleIndex != -1 || d.Hidden ? n : 1;
      for (uint32_t k = 0; k < count && col + k < MaxCols; ++k) {
        d.Col = static_cast<int32_t>(col + k);
        FColumns.push_back(d);
        if (FColumnDefaultStyle.size() <= col + k) FColumnDefaultStyle.resize(col + k + 1, -1);
        int& def = FColumnDefaultStyle[col + k];
        if (def == -1) def = d.DefaultCellStyleIndex;
      }
    }
  }
  col = std::min<uint32_t>(col + n, MaxCols);
  x.SkipElement();
}

bool TsSpreadOpenDocReader::HoldsContentOutsideGrid(TXmlScanner& x, const TCellAttrs& a) {
  FContent->Clear();
  if (x.IsEmptyElement()) x.SkipElement();
  else ReadCellContent(x, *FContent);
  return HoldsContent(a, *FContent);
}

void TsSpreadOpenDocReader::ReportCellsOutsideGrid(TXmlScanner& x, uint64_t row, uint64_t col) {
  if (x.IsEmptyElement()) {
    x.SkipElement();
    return;
  }
  const int depth = x.Depth();
  while (x.Next() != TXmlToken::EndDocument) {
    if (x.Token() == TXmlToken::EndElement && x.Depth() < depth) break;
    if (x.Token() != TXmlToken::StartElement) continue;
    const std::string_view name = x.Name();
    if (name == "table:table-cell") {
      TCellAttrs& a = *FAttrs;
      a.Read(x);
      if (HoldsContentOutsideGrid(x, a)) RefuseOutsideGrid(*FSheet, row, static_cast<int64_t>(col), MaxRows);
      col += a.FileRepeat;
    } else if (name == "table:covered-table-cell") {
      col += FileCountAttr(x.AttributeValue("table:number-columns-repeated"));
      x.SkipElement();
    } else {
      x.SkipElement();
    }
  }
}

void TsSpreadOpenDocReader::ReadRow(TXmlScanner& x, TRowState& state, bool body) {
  const uint64_t r64 = state.Row;
  // The rows the element stands for in the file, so that a value after
  // rows beyond the grid is named at its own row; held to the grid here.
  const uint64_t repeat = FileCountAttr(x.AttributeValue("table:number-rows-repeated"));
  const uint32_t m = static_cast<uint32_t>(std::min<uint64_t>(repeat, MaxRows));
  const bool hidden = x.AttributeValue("table:visibility") == "collapse";
  const std::string_view rowStyle = x.AttributeValue("table:style-name");
  const TRowStyleData* style = nullptr;
  for (const TRowStyleData& s : FRowStyles)
    if (s.Name == rowStyle) {
      style = &s;
      break;
    }
  const bool firstRow = state.FirstRow;
  state.Row += repeat;
  state.FirstRow = false;
  if (r64 >= MaxRows) {
    // Beyond the rows a sheet is read to: the empty rows office programs
    // write to the sheet's end, passed over; a value there is logged as lost.
    ReportCellsOutsideGrid(x, r64, 0);
    return;
  }
  const uint32_t r = static_cast<uint32_t>(r64);
  // The rows of the element in the grid.
  const uint32_t inGrid = std::min<uint32_t>(m, MaxRows - r);
  TPendingRow record;
  record.Row = r;
  record.Count = inGrid;
  record.Height = style ? static_cast<float>(style->RowHeight) : FSheet->GetDefaultRowHeightInUnits(FWorkbook.Units());
  record.HeightType = style ? style->RowHeightType : rhtDefault;
  record.Hidden = hidden;
  record.PageBreak = style && style->PageBreak;

  uint64_t c = 0;
  bool sameStyle = true;
  int firstStyle = -1;
  int lastStyle = 0;
  int uniformStyle = -1;  // the style of a row that runs uniformly to the right edge
  FPendingBlanks.clear();
  if (!x.IsEmptyElement()) {
    const int depth = x.Depth();
    while (x.Next() != TXmlToken::EndDocument) {
      if (x.Token() == TXmlToken::EndElement && x.Depth() < depth) break;
      if (x.Token() != TXmlToken::StartElement) continue;
      const std::string_view name = x.Name();
      if (name == "table:table-cell") {
        TCellAttrs& a = *FAttrs;
        a.Read(x);
        const uint32_t n = a.Repeat;
        const uint32_t cc = static_cast<uint32_t>(std::min<uint64_t>(c, MaxCols));
        const int s = FindCellStyleIndex(a.StyleName, cc);
        if (c >= MaxCols) {
          if (HoldsContentOutsideGrid(x, *FAttrs)) RefuseOutsideGrid(*FSheet, r64, static_cast<int64_t>(c), MaxRows);
        } else {
          FContent->Clear();
          FCellRow = r;
          FCellCol = cc;
          if (!x.IsEmptyElement()) ReadCellContent(x, *FContent);
          else x.SkipElement();
          if (HoldsContent(a, *FContent)) {
            StorePendingBlanks(r);
            StoreCell(r, cc, s, a, *FContent);
          } else {
            // An empty cell is formatting only: a styled one becomes a blank
            // cell when a value follows it in the row; a run of them, as
            // office programs write to the right edge, makes no cells.
            if (n == 1 && a.ValueType.empty() && s > 0 && !a.StyleName.empty())
              FPendingBlanks.push_back({cc, s});
            StoreMerge(r, cc, a);
          }
        }
        if (firstStyle < 0) firstStyle = s;
        else if (s != firstStyle && a.StyleName != "Default") sameStyle = false;
        if (body && sameStyle && c + n >= EdgeCol && r < EdgeRow && c < MaxCols) uniformStyle = s;
        // A run of a value is data to its end, also to the sheet's right
        // edge; only an empty run is filler.
        if (a.FileRepeat > 1 && c < MaxCols && FSheet->LookupCell(r, cc)) {
          RepeatCell(r, cc, static_cast<uint32_t>(std::min<uint64_t>(a.FileRepeat, MaxCols - c)), a.StyleName, s);
          if (a.FileRepeat > MaxCols - c) RefuseOutsideGrid(*FSheet, r64, MaxCols, MaxRows);
        }
        c += a.FileRepeat;
        lastStyle = s;
      } else if (name == "table:covered-table-cell") {
        c += FileCountAttr(x.AttributeValue("table:number-columns-repeated"));
        x.SkipElement();
      } else {
        x.SkipElement();
      }
    }
  } else {
    x.SkipElement();
  }

  const TCell* first = FSheet->LookupCell(r, 0) ? FSheet->LookupCell(r, 0) : FSheet->NextCellInRow(r, 0);
  if (uniformStyle >= 0) {
    const TCell* next = FSheet->NextCellInRow(r, 0);
    record.Format = next ? next->FormatIndex : std::max(StyleFormatIndex(uniformStyle), 0);
  }
  if (first) {
    // The rows before with formatting only are rows of the sheet after all.
    for (const TPendingRow& p : FPendingRows) StoreRowRecord(p, true);
    FPendingRows.clear();
    // A row with values is data in every row it stands for, also when it
    // runs to the sheet's end; only rows without values are filler.
    StoreRowRecord(record, true);
    if (inGrid > 1) RepeatRowCells(r, inGrid);
    if (repeat > inGrid) RefuseOutsideGrid(*FSheet, MaxRows, -1, MaxRows);
  } else if (r64 + m < EdgeRow) {
    // A row without values is kept back: it is a row of the sheet only when
    // a row with values follows, not when it ends the table.
    FPendingRows.push_back(record);
  }

  if (body) {
    const size_t cols = static_cast<size_t>(std::min<uint64_t>(c, MaxCols));
    if (firstRow) {
      state.ColFormats.resize(cols);
      for (size_t k = 0; k < cols; ++k) {
        const TCell* cell = FSheet->LookupCell(r, static_cast<uint32_t>(k));
        state.ColFormats[k] = cell ? cell->FormatIndex : StyleFormatIndex(lastStyle);
      }
      state.LiveColFormats = cols;
    } else if (state.LiveColFormats > 0) {
      // Looked up again: the copies above may have moved the row's cells.
      const TCell* start = FSheet->LookupCell(r, 0) ? FSheet->LookupCell(r, 0) : FSheet->NextCellInRow(r, 0);
      for (const TCell* cell = start; cell && cell->Col < state.ColFormats.size();
           cell = FSheet->NextCellInRow(r, cell->Col)) {
        int& format = state.ColFormats[cell->Col];
        if (format != -1 && cell->FormatIndex != format) {
          format = -1;
          --state.LiveColFormats;
        }
      }
    }
  }
}

// Each row a repeated row stands for holds its cells. The copies are made
// row after row, so that each lands at the end of the cell store, and a cell
// that is only a value and a format is copied as such; one with a formula,
// comment, link, rich text or a merged range at it goes through the full
// copy.
void TsSpreadOpenDocReader::RepeatRowCells(uint32_t r, uint32_t m) {
  FRowCells.clear();
  const TCell* first = FSheet->LookupCell(r, 0) ? FSheet->LookupCell(r, 0) : FSheet->NextCellInRow(r, 0);
  for (const TCell* cell = first; cell; cell = FSheet->NextCellInRow(r, cell->Col))
    FRowCells.push_back({cell, IsPlainCell(*cell)});
  CountRepeatedCells(FRowCells.size() * uint64_t{m - 1});
  for (uint32_t k = 1; k < m; ++k)
    for (const auto& [cell, plain] : FRowCells) CopyCell(*cell, plain, r + k, cell->Col);
}

// The copies of a repeated cell get the style of their own column where the
// cell names none it has (a column's default cell style).
void TsSpreadOpenDocReader::RepeatCell(uint32_t r, uint32_t c, uint32_t n, std::string_view styleName, int style) {
  CountRepeatedCells(n - 1);
  const TCell& cell = *FSheet->LookupCell(r, c);
  const bool plain = IsPlainCell(cell);
  for (uint32_t k = c + 1; k < c + n; ++k) {
    TCell* copy = CopyCell(cell, plain, r, k);
    if (const int own = FindCellStyleIndex(styleName, k); own != style) ApplyStyleToCell(copy, own);
  }
}

bool TsSpreadOpenDocReader::IsPlainCell(const TCell& cell) const {
  uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  return cell.Flags.Empty() && FSheet->CellRichTextParams(cell).empty() &&
         !(FSheet->MergedCells().Count() > 0 && FSheet->FindMergedRange(&cell, r1, c1, r2, c2) && r1 == cell.Row &&
           c1 == cell.Col);
}

TCell* TsSpreadOpenDocReader::CopyCell(const TCell& cell, bool plain, uint32_t row, uint32_t col) {
  if (!plain) return FSheet->CloneCellAt(cell.Row, cell.Col, row, col);
  TCell* copy = FSheet->CreateCell(row, col);
  copy->FormatIndex = cell.FormatIndex;
  if (cell.ContentKind == ckText) {
    FSheet->HoldCellText(*copy, cell.Text().size());
    FSheet->StoreCellTextRef(*copy, cell.TextRef);
  } else {
    copy->ContentKind = cell.ContentKind;
    copy->NumberValue = cell.NumberValue;
  }
  return copy;
}

// Height, hidden mark, page break and format of a row element; the height
// and the hidden mark go to each row it stands for unless it runs to the
// sheet's end.
void TsSpreadOpenDocReader::StoreRowRecord(const TPendingRow& p, bool eachRow) {
  if (p.PageBreak) FSheet->MarkRowPageBreak(p.Row);
  if (p.Hidden) FSheet->MarkRowHidden(p.Row);
  if (eachRow) {
    for (uint32_t k = 0; k < p.Count; ++k) {
      FSheet->SetRowHeight(p.Row + k, p.Height, FWorkbook.Units(), p.HeightType);
      if (p.Hidden) FSheet->MarkRowHidden(p.Row + k);
    }
  }
  if (p.Format >= 0) FSheet->SetRowFormatIndex(p.Row, p.Format);
}

// Cells a row's content holds: a value, a formula, a comment or a picture.
bool TsSpreadOpenDocReader::HoldsContent(const TCellAttrs& a, const TCellContent& content) {
  if (!a.Formula.empty() || content.HasComment || content.HasImages) return true;
  const std::string_view t = a.ValueType;
  return t == "string" || t == "float" || t == "percentage" || t == "currency" || t == "date" || t == "time" ||
         t == "boolean";
}

void TsSpreadOpenDocReader::StorePendingBlanks(uint32_t row) {
  for (const auto& [col, style] : FPendingBlanks) {
    TCell* cell = FSheet->ObtainCell(row, col);
    FSheet->SetCellBlank(cell);
    ApplyStyleToCell(cell, style);
  }
  FPendingBlanks.clear();
}

// Cells made by repetition count against the sheet's limit, before they are
// made.
void TsSpreadOpenDocReader::CountRepeatedCells(uint64_t count) {
  const uint64_t limit = ReadLimits.MaxRepeatedCells;
  if (count > limit || FRepeatedCells > limit - count)
    throw ESpreadsheetReadError(
        Format("The sheet \"%s\" repeats its rows and cells into more than %s cells, the limit of a read.",
               FSheet->Name(), std::to_string(limit)));
  FRepeatedCells += count;
}

// --- cells ---

// A cell's text and comment are held to the read's cell limit as they grow:
// a space element stands for up to 65,535 spaces, so that a few kilobytes of
// them would otherwise make gigabytes.
void TsSpreadOpenDocReader::AppendCellText(std::string& out, std::string_view piece, size_t spaces) {
  const uint64_t limit = ReadLimits.MaxTextCellSize;
  if (out.size() + piece.size() + spaces > limit)
    throw ESpreadsheetReadLimitError(SheetCellTooLongError(FSheet->Name(), FCellRow, FCellCol, limit));
  out += piece;
  out.append(spaces, ' ');
}

// The spaces of a space element, as many as it stands for. Those beyond the
// first count against the sheet's text limit, as a repeated cell's copies
// do, and, as each cell holds its own, against the limit of every sheet's
// copies: a few bytes of the file stand for up to 65,535 of them.
void TsSpreadOpenDocReader::AppendSpaces(std::string& out, std::string_view count) {
  const size_t spaces = CountAttr(count, MaxCellTextLength);
  AppendCellText(out, {}, spaces);
  if (spaces > 1) FSheet->HoldCellCopyAt(FCellRow, FCellCol, spaces - 1);
}

void TsSpreadOpenDocReader::ReadTextContent(TXmlScanner& x, std::string& out) {
  if (x.IsEmptyElement()) {
    x.SkipElement();
    return;
  }
  const int depth = x.Depth();
  while (x.Next() != TXmlToken::EndDocument) {
    if (x.Token() == TXmlToken::EndElement && x.Depth() < depth) return;
    if (x.Token() == TXmlToken::Text) {
      AppendCellText(out, x.Text());
    } else if (x.Token() == TXmlToken::StartElement) {
      const std::string_view name = x.Name();
      if (name == "text:s") {
        AppendSpaces(out, x.AttributeValue("text:c"));
        x.SkipElement();
      } else if (name == "text:tab") {
        AppendCellText(out, "\t");
        x.SkipElement();
      } else if (name == "text:line-break") {
        AppendCellText(out, "\n");
        x.SkipElement();
      } else if (name == "office:annotation" || name == "draw:frame" || name == "text:ruby-text") {
        // A ruby's annotation (furigana) is no part of the text; its base is.
        x.SkipElement();
      }
    }
  }
}

void TsSpreadOpenDocReader::ReadCellContent(TXmlScanner& x, TCellContent& content) {
  const int depth = x.Depth();
  int paragraphs = 0;
  while (x.Next() != TXmlToken::EndDocument) {
    if (x.Token() == TXmlToken::EndElement && x.Depth() < depth) return;
    if (x.Token() != TXmlToken::StartElement) continue;
    const std::string_view name = x.Name();
    if (name == "text:p") {
      const bool first = paragraphs++ == 0;
      if (first) content.HasFirstPara = true;
      // Paragraphs are the lines of the text.
      if (!content.Text.empty()) AppendCellText(content.Text, "\n");
      if (x.IsEmptyElement()) {
        x.SkipElement();
        continue;
      }
      const int pDepth = x.Depth();
      bool firstChild = true;
      while (x.Next() != TXmlToken::EndDocument) {
        if (x.Token() == TXmlToken::EndElement && x.Depth() < pDepth) break;
        if (x.Token() == TXmlToken::Text) {
          if (first && firstChild) content.FirstParaText = x.Text();
          if (!content.Spans.empty()) content.Spans.push_back({content.NextCharacter(), CellFontMarker});
          AppendCellText(content.Text, x.Text());
        } else if (x.Token() == TXmlToken::StartElement) {
          const std::string_view child = x.Name();
          if (child == "text:a") {
            content.Link = x.AttributeValue("xlink:href");
            ReadTextContent(x, content.Text);
          } else if (child == "text:ruby") {
            if (!content.Spans.empty())
              content.Spans.push_back({static_cast<int32_t>(Utf8Length(content.Text) + 1), CellFontMarker});
            ReadTextContent(x, content.Text);
          } else if (child == "text:span") {
            const std::string_view spanStyle = x.AttributeValue("text:style-name");
            const int style = spanStyle.empty() ? -1 : StyleIndexOfName(spanStyle);
            const int32_t at = content.NextCharacter();
            ReadTextContent(x, content.Text);
            content.Spans.push_back({at, style});
          } else if (child == "text:line-break") {
            AppendCellText(content.Text, "\n");
            x.SkipElement();
          } else if (child == "text:s") {
            AppendSpaces(content.Text, x.AttributeValue("text:c"));
            x.SkipElement();
          } else if (child == "text:tab") {
            AppendCellText(content.Text, "\t");
            x.SkipElement();
          } else {
            x.SkipElement();
          }
        }
        firstChild = false;
      }
    } else if (name == "office:annotation") {
      const int aDepth = x.Depth();
      if (x.IsEmptyElement()) {
        x.SkipElement();
        continue;
      }
      bool anyPara = false;
      while (x.Next() != TXmlToken::EndDocument) {
        if (x.Token() == TXmlToken::EndElement && x.Depth() < aDepth) break;
        if (x.Token() != TXmlToken::StartElement) continue;
        if (x.Name() == "text:p") {
          if (anyPara) AppendCellText(content.Comment, "\r\n");
          anyPara = true;
          const size_t before = content.Comment.size();
          ReadTextContent(x, content.Comment);
          content.HasComment = content.HasComment || content.Comment.size() > before;
        } else {
          x.SkipElement();
        }
      }
    } else if (name == "draw:frame" || name == "draw:a") {
      CopyElement(x, content.Images);
      content.HasImages = true;
    } else {
      x.SkipElement();
    }
  }
}

void TsSpreadOpenDocReader::StoreCell(uint32_t row, uint32_t col, int style, const TCellAttrs& a,
                                      const TCellContent& content) {
  const std::string_view type = a.ValueType;
  TCell* cell = nullptr;
  if (!a.Formula.empty()) {
    cell = FSheet->ObtainCell(row, col);
    ApplyStyleToCell(cell, style);
    StoreFormulaResult(cell, a, content);
  } else if (type == "string") {
    cell = FSheet->ObtainCell(row, col);
    ApplyStyleToCell(cell, style);
    // LibreOffice writes the text a format's text section shows in the
    // paragraph and the cell's own text as its string value.
    StoreText(cell, content, a.HasStringValue && a.StringValue != content.Text ? &a.StringValue : nullptr);
  } else if (type == "float" || type == "percentage" || type == "currency") {
    cell = FSheet->ObtainCell(row, col);
    ApplyStyleToCell(cell, style);
    StoreNumber(cell, a, content);
  } else if (type == "date" || type == "time") {
    cell = FSheet->ObtainCell(row, col);
    ApplyStyleToCell(cell, style);
    const TsCellFormat* fmt = FWorkbook.GetPointerToCellFormat(cell->FormatIndex);
    const bool interval = IsElapsedFormat(*fmt);
    double v = 0;
    if (!ReadDateTimeValue(a, *fmt, v))
      StoreUnreadableDateTime(cell, a, content);
    // A style's date or time format is the cell's already; only a cell
    // without one (or with an interval format) gets its format made here.
    else if (!interval && IsDateOrTimeFormat(FWorkbook.NumberFormatAt(fmt->NumberFormatIndex)))
      FSheet->SetCellDateTime(cell, v);
    else
      FSheet->SetCellDateTimeWithFormat(cell, v, fmt->NumberFormat, fmt->NumberFormatStr);
  } else if (type == "boolean") {
    cell = FSheet->ObtainCell(row, col);
    ApplyStyleToCell(cell, style);
    StoreBooleanText(*FSheet, cell, BooleanText(a.BooleanValue, a.Value, content.Text), false);
  }
  if (content.HasComment) FSheet->SetCellCommentAt(row, col, content.Comment);
  if (content.HasImages)
    for (pugi::xml_node image : content.Images.children()) ReadImage(image, row, col);
  StoreMerge(row, col, a);
}

void TsSpreadOpenDocReader::StoreMerge(uint32_t row, uint32_t col, const TCellAttrs& a) {
  if (a.ColSpan || a.RowSpan)
    FSheet->MergeCellRange(row, col, std::min<uint32_t>(row + a.RowSpan, MaxRows - 1),
                           std::min<uint32_t>(col + a.ColSpan, MaxCols - 1));
}

bool TsSpreadOpenDocReader::TryNumberValue(std::string_view text, double& v) const {
  if (text.size() == 6 && UpperCase(text) == "1.#INF") {
    v = std::numeric_limits<double>::infinity();
    return true;
  }
  return TryStrToFloat(text, v, FPointSettings);
}

void TsSpreadOpenDocReader::StoreNumber(TCell* cell, const TCellAttrs& a, const TCellContent& content) {
  double v = 0;
  if (!TryNumberValue(a.Value, v)) {
    StoreUnreadableValue(cell, a.Value, "is no number", content);
    return;
  }
  const TsCellFormat* fmt = FWorkbook.GetPointerToCellFormat(cell->FormatIndex);
  const TsNumFormatParams* params = FWorkbook.NumberFormatAt(fmt->NumberFormatIndex);
  if (FWorkbook.KeepsSerialAsNumber(v, params)) {
    FSheet->SetCellNumber(cell, v);
  } else if (IsDateOrTimeFormat(params)) {
    if (!IsTimeIntervalFormat(params)) v = SerialOfDays(v, params);
    FSheet->SetCellDateTime(cell, v);
  } else if (IsPlainTextFormat(params)) {
    // Not the paragraph's text: Gnumeric writes its minus signs there as
    // U+2212, which no database reads as a number.
    StoreNumberAsText(*FSheet, cell, v);
  } else {
    FSheet->SetCellNumber(cell, v);
  }
}

void TsSpreadOpenDocReader::StoreText(TCell* cell, const TCellContent& content, const std::string* value) {
  TsRichTextParams params;
  if (value) {
    // The runs of the paragraph do not fit another text.
    FSheet->SetCellText(cell, *value);
  } else if (!content.Spans.empty()) {
    const TsFont* cellFont = FSheet->CellFontOf(cell);
    const int cellFontIndex = FWorkbook.CellFormatAt(cell->FormatIndex).FontIndex;
    for (const TCellContent::TSpan& span : content.Spans) {
      int fontIndex = cellFontIndex;
      if (span.Style >= 0) {
        const TsCellFormat* style = FCellStyles.ItemPointer(span.Style);
        if (style->FontIndex >= 0 && static_cast<size_t>(style->FontIndex) < FRichTextFonts.size() &&
            style->UsedFormattingFields.Contains(uffFont) && cellFont) {
          TsFont font = FRichTextFonts[static_cast<size_t>(style->FontIndex)];
          if (font.FontName.empty()) font.FontName = cellFont->FontName;
          if (font.Size == -1) font.Size = cellFont->Size;
          if (font.Style.Empty()) font.Style = cellFont->Style;
          if (font.Color == 0) font.Color = cellFont->Color;
          if (font.Position == 0) font.Position = cellFont->Position;
          fontIndex = WorkbookFontIndex(font);
        }
      }
      params.push_back({span.FirstIndex, fontIndex, -1});
    }
  }
  if (!value) FSheet->SetCellText(cell, content.Text, params);
  if (!content.Link.empty()) {
    std::string_view link = content.Link;
    if (link.starts_with("../")) link.remove_prefix(3);
    FSheet->SetCellHyperlink(cell, link);
    FSheet->SetCellFontIndex(cell, 1);
  }
}

namespace {
// Whether a formula ("of:=[.A1]>1", "of:=TRUE()") gives a logical value: a
// comparison outside any bracket, text and reference, or a call of a
// function that gives one as the whole formula.
bool IsLogicalFormula(std::string_view f) {
  const size_t equals = f.find('=');
  if (equals == std::string_view::npos) return false;
  f.remove_prefix(equals + 1);
  int depth = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    if (c == '"') {
      i = f.find('"', i + 1);
      if (i == std::string_view::npos) return false;
    } else if (c == '[') {
      i = f.find(']', i + 1);
      if (i == std::string_view::npos) return false;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (depth == 0 && (c == '=' || c == '<' || c == '>')) {
      return true;
    }
  }
  size_t name = 0;
  while (name < f.size() && (std::isalnum(static_cast<unsigned char>(f[name])) || f[name] == '.' || f[name] == '_'))
    ++name;
  if (name == 0 || name >= f.size() || f[name] != '(' || f.back() != ')') return false;
  // The call's own brackets close at the end.
  depth = 0;
  for (size_t i = name; i < f.size(); ++i) {
    if (f[i] == '"' || f[i] == '[') {
      i = f.find(f[i] == '"' ? '"' : ']', i + 1);
      if (i == std::string_view::npos) return false;
    } else if (f[i] == '(') {
      ++depth;
    } else if (f[i] == ')' && --depth == 0 && i + 1 != f.size()) {
      return false;
    }
  }
  static constexpr std::string_view logical[] = {"TRUE",    "FALSE",     "AND",  "OR",        "NOT",      "XOR",
                                                 "ISBLANK", "ISERR",     "ISERROR", "ISEVEN", "ISODD",  "ISLOGICAL",
                                                 "ISNA",    "ISNONTEXT", "ISNUMBER", "ISREF", "ISTEXT", "ISFORMULA",
                                                 "EXACT"};
  const std::string upper = UpperCase(f.substr(0, name));
  return std::find(std::begin(logical), std::end(logical), upper) != std::end(logical);
}
}  // namespace

void TsSpreadOpenDocReader::StoreFormulaResult(TCell* cell, const TCellAttrs& a, const TCellContent& content) {
  const std::string_view type = a.ValueType;
  const TsCellFormat* fmt = FWorkbook.GetPointerToCellFormat(cell->FormatIndex);
  if (type == "float" || type == "percentage" || type == "currency") {
    // Percentage and currency results are numbers too, so that their format shows them.
    double v = 0;
    if (!TryNumberValue(a.Value, v)) {
      StoreUnreadableValue(cell, a.Value, "is no number", content);
    } else if ((v == 0 || v == 1) && type == "float" && fmt->NumberFormatIndex < 0 && IsLogicalFormula(a.Formula)) {
      // LibreOffice has no boolean values: it keeps a logical result (an
      // xlsx's TRUE, a comparison) as 1 or 0 of a formula that gives one,
      // and shows TRUE or FALSE.
      FSheet->SetCellBoolean(cell, v == 1);
    } else if (const TsNumFormatParams* params = FWorkbook.NumberFormatAt(fmt->NumberFormatIndex);
               FWorkbook.KeepsSerialAsNumber(v, params)) {
      FSheet->SetCellNumber(cell, v);
    } else if (IsDateTimeKind(fmt->NumberFormat) || IsDateOrTimeFormat(params)) {
      // As a value cell's: a date format of several sections too ('yyyy-mm-dd;@').
      if (!IsElapsedFormat(*fmt)) v = SerialOfDays(v, params);
      FSheet->SetCellDateTime(cell, v);
    } else {
      FSheet->SetCellNumber(cell, v);
    }
  } else if (type == "date" || type == "time") {
    double v = 0;
    if (ReadDateTimeValue(a, *fmt, v)) FSheet->SetCellDateTime(cell, v);
    else StoreUnreadableDateTime(cell, a, content);
  } else if (type == "string" && a.CalcValueType != "error") {
    // The result as the file states it, else as its paragraphs show it
    // (blanks written as space elements, line breaks).
    const std::string& text = a.HasStringValue ? a.StringValue : content.Text;
    if (!text.empty()) FSheet->SetCellText(cell, text);
  } else if (type == "boolean") {
    StoreBooleanText(*FSheet, cell, BooleanText(a.BooleanValue, a.Value, content.Text), false);
  } else if (a.CalcValueType == "error") {
    std::string_view f = a.Formula;
    if (f.starts_with("of:")) f.remove_prefix(3);
    if (!f.empty()) f.remove_prefix(1);
    TsErrorValue err = errOK;
    if (f.empty() || TryTextToErrorValue(f, err) ||
        (content.HasFirstPara && TryTextToErrorValue(content.FirstParaText, err)))
      FSheet->SetCellError(cell, err);
    else
      FSheet->SetCellText(cell, "ERROR");
  } else if (!a.Value.empty()) {
    FSheet->SetCellText(cell, a.Value);
  } else if (type.empty()) {
    NoteFormulaWithoutValue(cell->Row, cell->Col);
  }
}

bool TsSpreadOpenDocReader::ReadDateTimeValue(const TCellAttrs& a, const TsCellFormat& format, double& v) {
  v = 0;
  const bool interval = IsElapsedFormat(format);
  if (!a.DateValue.empty()) {
    int64_t year = 0;
    if (!TryPlainIsoDate(a.DateValue, v) && (!TryIsoDateTime(a.DateValue, v, year) || year < 1 || year > 9999))
      return false;
    // The cell states its date, also on the null date of the file
    // (1904-01-01T06:00 of a 1904 workbook is that morning, not a time of
    // day). An elapsed format shows the time since the null date, the
    // value the producer holds.
    if (interval) v -= DateOffset();
    return true;
  }
  if (a.TimeValue.empty()) return true;
  if (!TryIsoDuration(a.TimeValue, v)) return false;
  if (interval) return true;
  // Under a date or time format a duration counts from the null date, as
  // a number does.
  v = SerialOfDays(v, FWorkbook.NumberFormatAt(format.NumberFormatIndex));
  static const double first = static_cast<double>(DaysFromCivil(1, 1, 1) - DaysFromCivil(1899, 12, 30));
  static const double end = static_cast<double>(DaysFromCivil(10000, 1, 1) - DaysFromCivil(1899, 12, 30));
  return v >= first && v < end;
}

// A date or time the model cannot hold (a year beyond 9999, a text that is
// no date) is the cell's problem: it shows the text the file shows for it,
// and the log says so.
void TsSpreadOpenDocReader::StoreUnreadableDateTime(TCell* cell, const TCellAttrs& a, const TCellContent& content) {
  StoreUnreadableValue(cell, a.DateValue.empty() ? a.TimeValue : a.DateValue,
                       "is no date and time from 0001-01-01 to 9999-12-31", content);
}

// The same for any value: the cell's paragraphs, else the value as written.
void TsSpreadOpenDocReader::StoreUnreadableValue(TCell* cell, std::string_view written, std::string_view problem,
                                                 const TCellContent& content) {
  const std::string_view shown = content.HasFirstPara && !content.Text.empty() ? content.Text : written;
  // A cell of a type but without a value or a text shown is a formatted
  // empty cell: nothing is lost.
  if (shown.empty()) return;
  FWorkbook.LogErrorFormatted("Error reading cell %s!%s: \"%s\" %s; the cell holds the text \"%s\".", FSheet->Name(),
                              FormatCellAddress(cell->Row, cell->Col, rfAllRel), written, problem, shown);
  if (!shown.empty()) FSheet->SetCellText(cell, shown);
}
