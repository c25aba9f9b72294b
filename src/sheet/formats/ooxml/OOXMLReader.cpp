#include "sheet/formats/ooxml/OOXMLReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

#include "app/SysUtils.h"
#include "sheet/MemoryStream.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/Workbook.h"
#include "sheet/XmlScanner.h"
#include "sheet/XmlUtils.h"
#include "sheet/formats/BuiltInBiffFormats.h"
#include "sheet/formats/ExcelDateTime.h"
#include "sheet/formats/StandInFormulas.h"
#include "sheet/formats/ole/OLEStorage.h"
#include "sheet/formats/TextLineErrors.h"
#include "sheet/formats/ooxml/OOXMLUtils.h"

TsSpreadFormatID sfidOOXML = sfidUnknown;

TsSpreadFormatID RegisterOOXMLFormat() {
  if (sfidOOXML == sfidUnknown || !FormatEntryOfId(sfidOOXML))
    sfidOOXML = RegisterSpreadFormat(sfOOXML, SpreadReaderClassOf<TsSpreadOOXMLReader>(), false, "Excel 2007+ XML",
                                     "OOXML", {".xlsx", ".xlsm"});
  return sfidOOXML;
}

bool TXmlAttrs::Find(std::string_view name, std::string_view& value) const {
  if (FScanner) return FScanner->FindAttribute(name, value);
  for (pugi::xml_attribute a = FNode.first_attribute(); a; a = a.next_attribute()) {
    if (name == a.name()) {
      value = a.value();
      return true;
    }
  }
  return false;
}

// --- helpers shared by the OOXML units ---

TXmlNamespaceTable OoxNamespaces() {
  static constexpr TXmlNamespace known[] = {
      {"http://schemas.openxmlformats.org/spreadsheetml/2006/main", "x", true, true},
      {"http://purl.oclc.org/ooxml/spreadsheetml/main", "x", true, true},
      {"http://schemas.openxmlformats.org/package/2006/relationships", "", true, true},
      {"http://schemas.openxmlformats.org/package/2006/content-types", "", true, true},
      {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r"},
      {"http://purl.oclc.org/ooxml/officeDocument/relationships", "r"},
      {"http://schemas.openxmlformats.org/drawingml/2006/main", "a"},
      {"http://purl.oclc.org/ooxml/drawingml/main", "a"},
  };
  return known;
}

pugi::xml_node OoxChild(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && name == c.name()) return c;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && c.name()[0] == 'x' && c.name()[1] == ':' && name == c.name() + 2) return c;
  return {};
}

bool OoxIsTrue(std::string_view v) { return v == "1" || SameText(v, "true"); }
bool OoxIsFalse(std::string_view v) { return v == "0" || SameText(v, "false"); }

std::string OoxResolvePath(std::string_view baseDir, std::string_view target) {
  std::string path;
  if (!target.empty() && target[0] == '/') {
    path = std::string(target.substr(1));
  } else {
    path = std::string(baseDir);
    path += target;
  }
  // Fold "." and ".." parts.
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += '/';
    out += p;
  }
  return out;
}

namespace {

// The value of the four hexadecimal digits at p; -1 when one is none.
int32_t Hex4(const char* p) {
  int32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = p[i];
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                         : -1;
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// The code point of an escape "_xHHHH_" at text[at]; -1 when none stands
// there.
int32_t EscapeAt(std::string_view text, size_t at) {
  if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') return -1;
  return Hex4(text.data() + at + 2);
}

}  // namespace

void OoxAppendXString(std::string& out, std::string_view text, TOoxDropped& dropped) {
  size_t at = text.find("_x");
  const bool nul = text.find('\0') != std::string_view::npos;
  if (at == std::string_view::npos && !nul) {
    out.append(text);
    return;
  }
  const size_t start = out.size();
  size_t from = 0;
  while (at != std::string_view::npos) {
    int32_t cp = EscapeAt(text, at);
    if (cp < 0) {
      at = text.find("_x", at + 1);
      continue;
    }
    out.append(text.substr(from, at - from));
    size_t end = at + 7;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      // A high surrogate makes a character with the low one after it.
      const int32_t low = EscapeAt(text, end);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        end += 7;
      }
    }
    if (cp == 0) dropped.Nul = true;
    else if (cp >= 0xD800 && cp <= 0xDFFF) dropped.Surrogate = true;
    else AppendUtf8(out, static_cast<uint32_t>(cp));
    from = end;
    at = text.find("_x", end);
  }
  out.append(text.substr(from));
  if (nul) {
    // A raw NUL is no XML character at all, but it is what the part holds.
    const auto kept = std::remove(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '\0');
    dropped.Nul = dropped.Nul || kept != out.end();
    out.erase(kept, out.end());
  }
}

void OoxForChildren(TXmlScanner& x, const std::function<void()>& onChild) {
  if (x.IsEmptyElement()) {
    x.Next();
    return;
  }
  const int depth = x.Depth();
  for (;;) {
    const TXmlToken t = x.Next();
    if (t == TXmlToken::EndDocument) return;
    if (t == TXmlToken::EndElement && x.Depth() < depth) return;
    if (t == TXmlToken::StartElement && x.Depth() == depth + 1) onChild();
  }
}

// --- the reader ---

TsSpreadOOXMLReader::TsSpreadOOXMLReader(TsWorkbook& workbook)
    : TsCustomSpreadReader(workbook), FZip(ReadLimits), FPointSettings(DefaultFormatSettings()) {
  FLimits.MaxRowCount = MaxRows;
  FLimits.MaxColCount = MaxCols;
  FLimits.MaxSheetNameLength = 31;
  FPointSettings.DecimalSeparator = '.';
  FPointSettings.ThousandSeparator = ',';
}

TsSpreadOOXMLReader::~TsSpreadOOXMLReader() = default;

void TsSpreadOOXMLReader::RegisterStandardNumberFormats() {
  AddBuiltInBiffFormats(FNumFormats, FWorkbook.FormatSettings(), 163);
}

double TsSpreadOOXMLReader::ToNumber(std::string_view text) const {
  double v = 0;
  if (!OoxTryNumber(text, v)) throw EConvertError(Format("\"%s\" is not a valid floating point value", text));
  return v;
}

int TsSpreadOOXMLReader::ToInteger(std::string_view text) const {
  int v = 0;
  if (!TryStrToInt(text, v)) throw EConvertError(Format("\"%s\" is not a valid integer value", text));
  return v;
}

bool OoxTryNumber(std::string_view text, double& v) {
  const char* b = text.data();
  const char* e = b + text.size();
  if (b != e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, v);
  // Infinities and NaN are no cell values ("nan", "inf", 1e999999).
  if (ec == std::errc() && p == e && b != e) return std::isfinite(v);
  TFormatSettings fs = DefaultFormatSettings();
  fs.DecimalSeparator = '.';
  fs.ThousandSeparator = ',';
  return TryStrToFloat(text, v, fs);
}

namespace {
// A workbook saved with a password to open it is no ZIP package but an OLE
// compound file holding the encryption's description and the encrypted
// package.
bool IsEncryptedPackage(std::istream& stream) { return OLEStreamHoldsStream(stream, "EncryptionInfo"); }

void CheckNotEncrypted(std::istream& stream, const std::string& fileName) {
  if (IsEncryptedPackage(stream))
    throw ESpreadsheetEncryptedError(EncryptedFileText(fileName, "an encrypted Excel 2007+ package"));
}
}  // namespace

bool TsSpreadOOXMLReader::AcceptsStream(std::istream& stream) {
  return StreamStartsWithZipSignature(stream) || IsEncryptedPackage(stream);
}

void TsSpreadOOXMLReader::ReadFile(const std::string& fileName, std::string_view password,
                                   const TsStreamParams& params) {
  {
    std::ifstream in(fileName, std::ios::binary);
    CheckNotEncrypted(in, fileName);
  }
  // libzip reads the directory and the members straight from the file: the
  // package never has to sit in memory whole.
  if (FWorkbook.Options.Contains(woFileStream) || FWorkbook.Options.Contains(woBufferedStream)) {
    TsCustomSpreadReader::ReadFile(fileName, password, params);
    return;
  }
  FZip.OpenFile(fileName);
  ReadPackage();
}

void TsSpreadOOXMLReader::ReadFromStream(std::istream& stream, std::string_view, const TsStreamParams&) {
  CheckNotEncrypted(stream, FWorkbook.FileName);
  const std::string_view bytes = StreamRemainder(stream, FPackageStorage);
  FZip.OpenMemory(bytes);
  ReadPackage();
}

void TsSpreadOOXMLReader::ReadRelationships(std::string_view member,
                                            std::unordered_map<std::string, std::pair<std::string, std::string>>& out) {
  pugi::xml_document doc;
  if (!LoadXmlMember(doc, FZip, member, OoxNamespaces())) return;
  for (pugi::xml_node r = doc.document_element().first_child(); r; r = r.next_sibling()) {
    if (r.type() != pugi::node_element || !OoxIsName(r.name(), "Relationship")) continue;
    // Two relationships of one Id leave open which part is meant (readers
    // differ: some take the first, some the last), as two parts of one name
    // in the package do: such a package is refused.
    const std::string_view id = XmlAttributeValue(r, "Id");
    if (!out.try_emplace(std::string(id), std::string(XmlAttributeValue(r, "Type")),
                         std::string(XmlAttributeValue(r, "Target")))
             .second)
      throw ESpreadsheetReadError(
          Format("The part \"%s\" of the package is damaged: it lists the relationship Id \"%s\" twice.", member, id));
  }
}

void TsSpreadOOXMLReader::ReadPackage() {
  // The workbook part is found through the package relationships; the usual
  // name when they do not say.
  {
    std::unordered_map<std::string, std::pair<std::string, std::string>> rels;
    ReadRelationships("_rels/.rels", rels);
    for (const auto& [id, rel] : rels) {
      if (rel.first.ends_with("/officeDocument")) {
        const std::string path = OoxResolvePath("", rel.second);
        if (FZip.HasMember(path)) FWorkbookMember = path;
        break;
      }
    }
  }
  const size_t slash = FWorkbookMember.rfind('/');
  const std::string baseDir = slash == std::string::npos ? std::string() : FWorkbookMember.substr(0, slash + 1);

  {
    pugi::xml_document theme;
    if (LoadXmlMember(theme, FZip, baseDir + "theme/theme1.xml", OoxNamespaces())) {
      pugi::xml_node te = theme.document_element().child("a:themeElements");
      if (te) ReadThemeColors(te);
    }
  }
  pugi::xml_document wb;
  if (!LoadXmlMember(wb, FZip, FWorkbookMember, OoxNamespaces()))
    throw ESpreadsheetReadError(Format("Defective internal structure of %s file.", "xlsx"));
  ReadWorkbook(wb.document_element(), baseDir);
  ReadStyles(baseDir + "styles.xml");
  FSharedStringsMember = baseDir + "sharedStrings.xml";
  ReadSharedStrings(FSharedStringsMember);
  for (size_t i = 0; i < FSheetList.size(); ++i) ReadWorksheet(i);
  if (FStandIns) FStandIns->Calculate();
  ReadDefinedNames(wb.document_element());
}

void TsSpreadOOXMLReader::ReadWorkbook(pugi::xml_node root, std::string_view baseDir) {
  if (pugi::xml_node pr = OoxChild(root, "workbookPr")) {
    if (OoxIsTrue(XmlAttributeValue(pr, "date1904"))) {
      FDateMode = 1;
      FWorkbook.SetDateShift(1462);
    }
  }
  FWorkbook.SetExcel1900Serials(FDateMode == edm1900);
  if (pugi::xml_node prot = OoxChild(root, "workbookProtection")) ReadWorkbookProtection(prot);
  // Writers that calculate nothing (XlsxWriter, openpyxl) store stand-ins as
  // their formulas' results and ask for the calculation so.
  if (pugi::xml_node calc = OoxChild(root, "calcPr"); calc && OoxIsTrue(XmlAttributeValue(calc, "fullCalcOnLoad")))
    FStandIns = std::make_unique<TsStandInFormulas>(FWorkbook);

  // Sheets are found through the workbook's relationships: a chart sheet or
  // a package whose parts are numbered differently keeps every sheet's data
  // with its own sheet.
  std::unordered_map<std::string, std::pair<std::string, std::string>> rels;
  std::string relsName = FWorkbookMember;
  relsName.insert(baseDir.size(), "_rels/");
  relsName += ".rels";
  ReadRelationships(relsName, rels);

  if (pugi::xml_node sheets = OoxChild(root, "sheets")) {
    int position = 0;
    for (pugi::xml_node s = sheets.first_child(); s; s = s.next_sibling()) {
      if (s.type() != pugi::node_element || !OoxIsName(s.name(), "sheet")) continue;
      ++position;
      TSheetData data;
      data.Name = XmlAttributeValue(s, "name");
      data.SheetID = XmlAttributeValue(s, "sheetID");
      data.Hidden = XmlAttributeValue(s, "state") == "hidden";
      const std::string rid(XmlAttributeValue(s, "r:id"));
      auto rel = rels.find(rid);
      if (!rid.empty() && rel != rels.end()) {
        data.Member = OoxResolvePath(baseDir, rel->second.second);
        data.IsChart = rel->second.first.ends_with("/chartsheet");
      } else {
        data.Member = Format("%sworksheets/sheet%d.xml", baseDir, position);
      }
      AppendSheetOfFile(data.Name);
      FSheetList.push_back(std::move(data));
    }
  }
  if (pugi::xml_node views = OoxChild(root, "bookViews")) {
    pugi::xml_node v = views.child("workbookView");
    if (!v) v = views.child("x:workbookView");
    int active = -1;
    if (v && TryStrToInt(XmlAttributeValue(v, "activeTab"), active)) FActiveSheetIndex = active;
  }
}

// The shared strings stream through the scanner as the worksheets do: a
// table of millions of strings never exists as a tree.
void TsSpreadOOXMLReader::ReadSharedStrings(std::string_view member) {
  std::unique_ptr<TZipMemberReader> in = FZip.OpenMember(member);
  if (!in) return;
  TXmlScanner x(*in, std::string(member), ReadLimits);
  x.UseNamespaces(OoxNamespaces());
  TXmlToken t;
  while ((t = x.Next()) != TXmlToken::StartElement)
    if (t == TXmlToken::EndDocument) return;
  if (x.IsEmptyElement()) {
    while (x.Next() != TXmlToken::EndDocument) {
    }
    return;
  }
  TsStringTable& table = FWorkbook.SharedStrings();
  // A table costs no more than its part's text, so an ordinary one stores
  // each string as it comes. A part beyond this size shares equal strings,
  // so that one string repeated a hundred million times costs a reference
  // each, not a copy each.
  constexpr uint64_t shareAbove = uint64_t{256} << 20;
  const bool share = in->Info().Size > shareAbove;
  std::string& text = FValueText;
  size_t textLength = 0;  // characters of text, counted as it grows: a run starts at the next one
  TsRichTextParams runs;
  TOoxDropped dropped;
  for (;;) {
    t = x.Next();
    if (t == TXmlToken::EndElement || t == TXmlToken::EndDocument) break;  // </sst>
    if (t != TXmlToken::StartElement) continue;
    if (!OoxIsName(x.Name(), "si")) {
      x.SkipElement();
      continue;
    }
    text.clear();
    textLength = 0;
    runs.clear();
    dropped = {};
    // A string is held to the cell limit of the other readers as its runs
    // are joined: each run's text is a token of its own.
    const auto append = [&](std::string_view piece) {
      const size_t before = text.size();
      OoxAppendXString(text, piece, dropped);
      if (text.size() > ReadLimits.MaxTextCellSize)
        throw ESpreadsheetReadLimitError(SharedStringTooLongError(
            member, static_cast<uint32_t>(FSharedStrings.size()), ReadLimits.MaxTextCellSize));
      textLength += Utf8Length(std::string_view(text).substr(before));
    };
    if (x.IsEmptyElement()) {
      x.Next();
    } else {
      for (;;) {
        t = x.Next();
        if (t == TXmlToken::EndElement || t == TXmlToken::EndDocument) break;  // </si>
        if (t != TXmlToken::StartElement) continue;
        const std::string_view n = x.Name();
        if (OoxIsName(n, "t")) {
          text.clear();
          textLength = 0;
          append(x.ElementText());
        } else if (OoxIsName(n, "r") && !x.IsEmptyElement()) {
          for (;;) {
            t = x.Next();
            if (t == TXmlToken::EndElement || t == TXmlToken::EndDocument) break;  // </r>
            if (t != TXmlToken::StartElement) continue;
            if (OoxIsName(x.Name(), "t")) {
              append(x.ElementText());
            } else if (OoxIsName(x.Name(), "rPr")) {
              TsRichTextParam p;
              p.FirstIndex = static_cast<int32_t>(textLength) + 1;
              p.FontIndex = RunFontIndex(x);
              p.HyperlinkIndex = -1;
              runs.push_back(p);
            } else {
              x.SkipElement();
            }
          }
        } else {
          x.SkipElement();
        }
      }
    }
    const uint32_t n = static_cast<uint32_t>(FSharedStrings.size());
    FSharedStrings.push_back(share ? table.Intern(text) : table.Add(text));
    FSharedStringUsed.push_back(false);
    if (!runs.empty()) FSharedRuns.emplace(n, std::make_shared<const TsRichTextParams>(runs));
    if (dropped.Nul || dropped.Surrogate)
      FDroppedStrings.push_back({n, static_cast<uint8_t>((dropped.Nul ? 1 : 0) | (dropped.Surrogate ? 2 : 0))});
  }
  // Read to the part's end, where its length and checksum are checked.
  while (t != TXmlToken::EndDocument) t = x.Next();
  text.clear();
}
