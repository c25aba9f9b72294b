// The parts of an OOXML package that carry no cell values: sheet properties
// and views, protection, hyperlinks, comments, page setup, page breaks,
// headers and footers, and the defined names of print ranges and titles.
#include <array>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "app/SysUtils.h"
#include "sheet/HashAlgorithm.h"
#include "sheet/PageLayout.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/Workbook.h"
#include "sheet/XmlScanner.h"
#include "sheet/XmlUtils.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "sheet/formats/ooxml/OOXMLUtils.h"

namespace {

// Relationship Type values that ReadSheetRelations compares against each Relationship's Type
// attribute to pick out comments parts and hyperlink targets.
constexpr std::string_view RelHyperlink = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
constexpr std::string_view RelComments = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";



// Parses the whole text as an int; text that fails to parse throws EConvertError instead of
// yielding a default, so one bad attribute aborts the element's read.
int IntegerOf(std::string_view text) {
  int v = 0;
  if (!TryStrToInt(text, v)) throw EConvertError(Format("\"%s\" is not a valid integer value", text));
  return v;
}

// Same contract as IntegerOf, but for OOXML numbers as accepted by OoxTryNumber.
double NumberOf(std::string_view text) {
  double v = 0;
  if (!OoxTryNumber(text, v)) throw EConvertError(Format("\"%s\" is not a valid floating point value", text));
  return v;
}

// Each bare '\n' becomes "\r\n", so "a\nb" yields "a\r\nb"; reserve is only a lower bound, since
// every newline adds a byte.
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

}  // namespace

// Only the tabColor child is used; every other child of sheetPr is passed over by OoxForChildren.
void TsSpreadOOXMLReader::ReadSheetPr(TXmlScanner& x, TsWorksheet& sheet) {
  OoxForChildren(x, [&] {
    if (x.Name() == "tabColor") sheet.ChangeTabColor(ReadColor(x.Name(), TXmlAttrs(x)));
  });
}

// Several sheetView elements may appear; each applies its attributes in turn, so a later view
// overrides an earlier one where both set a value.
void TsSpreadOOXMLReader::ReadSheetViews(TXmlScanner& x, TsWorksheet& sheet) {
  OoxForChildren(x, [&] {
    if (!OoxIsName(x.Name(), "sheetView")) return;
    const TXmlAttrs a(x);
    // Grid lines and headers are only ever removed here, on an explicit false; an absent attribute
    // leaves the sheet's current options untouched.
    if (OoxIsFalse(a.Get("showGridLines"))) sheet.Options.Exclude(soGridLines);
    if (OoxIsFalse(a.Get("showRowColHeaders"))) sheet.Options.Exclude(soHeaders);
    if (OoxIsTrue(a.Get("tabSelected"))) FWorkbook.SelectSheet(&sheet);
    if (OoxIsTrue(a.Get("windowProtection"))) sheet.Options.Include(soPanesProtection);
    std::string_view v;
    // zoomScale is a percentage: "150" becomes a factor of 1.5. A non-numeric value throws through
    // NumberOf.
    if (a.Find("zoomScale", v)) sheet.ChangeZoomFactor(NumberOf(v) * 0.01);
    // An absent or false rightToLeft means left to right; a value that is neither true nor false
    // leaves the mode as it was.
    if (!a.Find("rightToLeft", v) || OoxIsFalse(v)) sheet.ChangeBiDiMode(bdLTR);
    else if (OoxIsTrue(v)) sheet.ChangeBiDiMode(bdRTL);
    OoxForChildren(x, [&] {
      const TXmlAttrs c(x);
      if (OoxIsName(x.Name(), "pane")) {
        // Only frozen panes are kept; a pane in any other state is ignored, so no split widths are
        // read for it.
        if (c.Get("state") != "frozen") return;
        sheet.Options.Include(soFrozenPanes);
        std::string_view s;
        // Splits are rounded to whole columns or rows and clamped at zero: "2.6" gives 3, "-1"
        // gives 0.
        if (c.Find("xSplit", s)) sheet.LeftPaneWidth = static_cast<uint32_t>(std::max(0.0, std::round(NumberOf(s))));
        if (c.Find("ySplit", s)) sheet.TopPaneHeight = static_cast<uint32_t>(std::max(0.0, std::round(NumberOf(s))));
      } else if (OoxIsName(x.Name(), "selection")) {
        uint32_t row, col;
        std::string_view s;
        // A missing or unparseable activeCell leaves the active cell unchanged.
        if (c.Find("activeCell", s) && OoxParseCellRef(s, row, col)) sheet.SetActiveCell(row, col);
      }
    });
  });
}

// The legacy password attribute wins over hashValue and is marked as algorithm 1; with hashValue,
// an unknown algorithm name is logged but the hash and salt are still stored with algorithm 0.
void TsSpreadOOXMLReader::ReadSheetProtection(TXmlScanner& x, TsWorksheet& sheet) {
  const TXmlAttrs a(x);
  TsCryptoInfo info;
  ClearCryptoInfo(info);
  std::string_view v;
  if (a.Find("password", v)) {
    info.PasswordHash = v;
    info.Algorithm = 1;
  } else if (a.Find("hashValue", v)) {
    info.PasswordHash = v;
    const std::string_view alg = a.Get("algorithmName");
    info.Algorithm = HashAlgorithmFromName(alg);
    if (info.Algorithm == 0)
      FWorkbook.LogErrorFormatted("Found unknown encryption algorithm \"%s\" for worksheet protection", alg);
    info.SaltValue = a.Get("saltValue");
    int spin = 0;
    // An absent or unparseable spinCount becomes 0.
    info.SpinCount = TryStrToInt(a.Get("spinCount"), spin) ? static_cast<uint32_t>(spin) : 0;
  }
  sheet.CryptoInfo = info;
  // Starts from a full set of protection bits, then sets or clears each named bit below, so every
  // listed option ends up decided by this element.
  TsWorksheetProtections p = TsWorksheetProtections::FromBits(2047);
  // Options that the file must switch on: an absent attribute clears the bit.
  auto addWhenTrue = [&](std::string_view name, uint8_t bit) {
    if (OoxIsTrue(a.Get(name))) p.Include(bit);
    else p.Exclude(bit);
  };
  // Options that the file must switch off: an absent attribute keeps the bit set.
  auto removeWhenFalse = [&](std::string_view name, uint8_t bit) {
    if (OoxIsFalse(a.Get(name))) p.Exclude(bit);
    else p.Include(bit);
  };
  addWhenTrue("sheet", spCells);
  addWhenTrue("selectLockedCells", spSelectLockedCells);
  addWhenTrue("selectUnlockedCells", spSelectUnlockedCells);
  addWhenTrue("objects", spObjects);
  removeWhenFalse("deleteColumns", spDeleteColumns);
  removeWhenFalse("deleteRows", spDeleteRows);
  removeWhenFalse("formatCells", spFormatCells);
  removeWhenFalse("formatColumns", spFormatColumns);
  removeWhenFalse("formatRows", spFormatRows);
  removeWhenFalse("insertColumns", spInsertColumns);
  removeWhenFalse("insertHyperlinks", spInsertHyperlinks);
  removeWhenFalse("insertRows", spInsertRows);
  removeWhenFalse("sort", spSort);
  sheet.Protection = p;
  // The mere presence of sheetProtection turns protection on, whatever its attributes say.
  sheet.ChangeProtection(true);
  // Attributes are all read from the start tag, so the element's remaining content is consumed
  // here to leave the scanner after it.
  x.SkipElement();
}

// Read from a DOM node, not the scanner. Unlike the sheet case, a legacy workbookPassword keeps
// the algorithm as ClearCryptoInfo left it.
void TsSpreadOOXMLReader::ReadWorkbookProtection(pugi::xml_node node) {
  TsCryptoInfo info;
  ClearCryptoInfo(info);
  if (node.attribute("workbookPassword")) {
    info.PasswordHash = XmlAttributeValue(node, "workbookPassword");
  } else if (node.attribute("workbookHashVal")) {
    info.PasswordHash = XmlAttributeValue(node, "workbookHashVal");
    const std::string_view alg = XmlAttributeValue(node, "workbookAlgorithmName");
    info.Algorithm = HashAlgorithmFromName(alg);
    if (info.Algorithm == 0)
      FWorkbook.LogErrorFormatted("Found unknown encryption algorithm \"%s\" for workbook protection", alg);
    info.SaltValue = XmlAttributeValue(node, "workbookSaltValue");
    int spin = 0;
    info.SpinCount = TryStrToInt(XmlAttributeValue(node, "workbookSpinCount"), spin) ? static_cast<uint32_t>(spin) : 0;
  }
  FWorkbook.CryptoInfo = info;
  // Each lock is set only on an explicit true; anything else leaves it off.
  TsWorkbookProtections p;
  if (OoxIsTrue(XmlAttributeValue(node, "lockStructure"))) p.Include(bpLockStructure);
  if (OoxIsTrue(XmlAttributeValue(node, "lockWindows"))) p.Include(bpLockWindows);
  if (OoxIsTrue(XmlAttributeValue(node, "lockRevision"))) p.Include(bpLockRevision);
  FWorkbook.Protection = p;
}

// Links are only collected here: ReadSheetRelations later fills in their targets by r:id, and
// ApplyHyperlinks writes them to cells and empties the list, so these three must run in that order
// for each sheet.
void TsSpreadOOXMLReader::ReadHyperlinks(TXmlScanner& x, TsWorksheet& sheet) {
  OoxForChildren(x, [&] {
    if (!OoxIsName(x.Name(), "hyperlink")) return;
    const TXmlAttrs a(x);
    THyperlinkListData d;
    d.CellRef = a.Get("ref");
    d.ID = a.Get("r:id");
    d.TextMark = a.Get("location");
    d.Display = a.Get("display");
    d.Tooltip = a.Get("tooltip");
    d.Worksheet = &sheet;
    FHyperlinkList.push_back(std::move(d));
  });
}

void TsSpreadOOXMLReader::ReadPrintOptions(TXmlScanner& x, TsWorksheet& sheet) {
  const TXmlAttrs a(x);
  if (OoxIsTrue(a.Get("headings"))) sheet.PageLayout().Options.Include(ploPrintHeadings);
  if (OoxIsTrue(a.Get("gridLines"))) sheet.PageLayout().Options.Include(ploPrintGridLines);
  x.SkipElement();
}

// Margins are converted to points with inches as the unit for bare numbers, then multiplied by
// millimetres per point: 54 points become 19.05.
void TsSpreadOOXMLReader::ReadPageMargins(TXmlScanner& x, TsWorksheet& sheet) {
  const TXmlAttrs a(x);
  TsPageLayout& pl = sheet.PageLayout();
  std::string_view v;
  auto margin = [&](std::string_view name, double& field) {
    if (a.Find(name, v)) field = LengthTextToPoints(v, "in") * 0.35277777777777775;
  };
  margin("left", pl.LeftMargin);
  margin("right", pl.RightMargin);
  margin("top", pl.TopMargin);
  margin("bottom", pl.BottomMargin);
  margin("header", pl.HeaderMargin);
  margin("footer", pl.FooterMargin);
  x.SkipElement();
}

void TsSpreadOOXMLReader::ReadPageSetup(TXmlScanner& x, TsWorksheet& sheet) {
  const TXmlAttrs a(x);
  TsPageLayout& pl = sheet.PageLayout();
  std::string_view v;
  // Paper codes outside 0..90 leave the page size unchanged; a non-integer code throws.
  if (a.Find("paperSize", v)) {
    const int n = IntegerOf(v);
    if (n >= 0 && n <= 90) {
      pl.PageWidth = PaperSizeTable[static_cast<size_t>(n)][0];
      pl.PageHeight = PaperSizeTable[static_cast<size_t>(n)][1];
    }
  }
  // Any orientation other than portrait or landscape, including none, keeps the current one.
  v = a.Get("orientation");
  if (v == "portrait") pl.Orientation = spoPortrait;
  else if (v == "landscape") pl.Orientation = spoLandscape;
  if (a.Find("scale", v)) pl.ChangeScalingFactor(IntegerOf(v));
  if (a.Find("fitToHeight", v)) pl.ChangeFitHeight(IntegerOf(v));
  if (a.Find("fitToWidth", v)) pl.ChangeFitWidth(IntegerOf(v));
  if (a.Find("firstPageNumber", v)) pl.ChangeStartPageNumber(IntegerOf(v));
  v = a.Get("useFirstPageNumber");
  // Accepts "1" or "true" in any case; every other value, or none, clears the option.
  if (v == "1" || SameText(v, "true")) pl.Options.Include(ploUseStartPageNumber);
  else pl.Options.Exclude(ploUseStartPageNumber);
  if (a.Get("pageOrder") == "overThenDown") pl.Options.Include(ploPagesByRows);
  if (OoxIsTrue(a.Get("blackAndWhite"))) pl.Options.Include(ploMonochrome);
  if (OoxIsTrue(a.Get("draft"))) pl.Options.Include(ploDraftQuality);
  x.SkipElement();
}

// columns selects colBreaks versus rowBreaks. Only manual breaks ("man" equal to "1") with a
// valid, non-negative id below the sheet's column or row limit are marked; all others are dropped
// silently.
void TsSpreadOOXMLReader::ReadPageBreaks(TXmlScanner& x, TsWorksheet& sheet, bool columns) {
  OoxForChildren(x, [&] {
    if (x.Name() != "brk") return;
    const TXmlAttrs a(x);
    int id = 0;
    if (!TryStrToInt(a.Get("id"), id) || id < 0 || a.Get("man") != "1") return;
    if (columns) {
      if (static_cast<uint32_t>(id) < MaxCols) sheet.MarkColPageBreak(static_cast<uint32_t>(id));
    } else if (static_cast<uint32_t>(id) < MaxRows) {
      sheet.MarkRowPageBreak(static_cast<uint32_t>(id));
    }
  });
}

void TsSpreadOOXMLReader::ReadHeaderFooter(TXmlScanner& x, TsWorksheet& sheet) {
  TsPageLayout& pl = sheet.PageLayout();
  const TXmlAttrs a(x);
  if (OoxIsTrue(a.Get("differentOddEven"))) pl.Options.Include(ploDifferentOddEven);
  if (OoxIsTrue(a.Get("differentFirst"))) pl.Options.Include(ploDifferentFirst);
  OoxForChildren(x, [&] {
    std::string_view n = x.Name();
    // Child names may carry an "x:" prefix, which is stripped so both spellings match.
    if (n.starts_with("x:")) n.remove_prefix(2);
    static constexpr std::array<std::string_view, 3> headers = {"firstHeader", "oddHeader", "evenHeader"};
    static constexpr std::array<std::string_view, 3> footers = {"firstFooter", "oddFooter", "evenFooter"};
    // Index 0 is the first page, 1 odd pages, 2 even pages, for headers and footers alike; unknown
    // children fall through and are ignored.
    for (int i = 0; i < 3; ++i) {
      if (n == headers[static_cast<size_t>(i)]) {
        pl.SetHeaderText(i, WithCrLf(x.ElementText()));
        return;
      }
      if (n == footers[static_cast<size_t>(i)]) {
        pl.SetFooterText(i, WithCrLf(x.ElementText()));
        return;
      }
    }
  });
}

void TsSpreadOOXMLReader::ReadSheetRelations(std::string_view relsMember, std::string_view sheetDir,
                                             TsWorksheet& sheet, std::string& commentsMember) {
  // Streamed, as a sheet's links may number a million: a document tree of
  // their relationships would cost several times the part's text.
  std::unique_ptr<TZipMemberReader> in = FZip.OpenMember(relsMember);
  // A sheet without a relationships part has no link targets or comments to resolve.
  if (!in) return;
  TXmlScanner x(*in, std::string(relsMember), ReadLimits);
  x.UseNamespaces(OoxNamespaces());
  // A relationship gives its target to the sheet's first link of its id,
  // found through a map: a sheet of a million links reads in linear time.
  struct TLinkOfId {
    THyperlinkListData* Link;
    bool Listed;  // a relationship of its Id was met
  };
  // Keys are views into each link's ID, which stay valid as FHyperlinkList is not changed while
  // this runs; try_emplace keeps the first link when several share an id.
  std::unordered_map<std::string_view, TLinkOfId> linkOfId;
  for (THyperlinkListData& d : FHyperlinkList)
    if (d.Worksheet == &sheet && !d.ID.empty()) linkOfId.try_emplace(d.ID, TLinkOfId{&d, false});
  // Two relationships of one Id leave open which target is meant, as for
  // the workbook's: the Ids of links are marked on them, the few others kept.
  std::unordered_set<std::string> otherIds;
  for (TXmlToken t = x.Next(); t != TXmlToken::EndDocument; t = x.Next()) {
    // The root's children alone.
    if (t != TXmlToken::StartElement || x.Depth() != 2) continue;
    if (!OoxIsName(x.Name(), "Relationship")) continue;
    const std::string_view id = x.AttributeValue("Id");
    const auto link = linkOfId.find(id);
    // std::exchange returns the previous Listed flag, so a link's id reports true on its second
    // appearance; ids of other relationships report a repeat when the set already holds them.
    const bool twice = link != linkOfId.end() ? std::exchange(link->second.Listed, true)
                                              : !otherIds.emplace(id).second;
    if (twice)
      throw ESpreadsheetReadError(
          Format("The part \"%s\" of the package is damaged: it lists the relationship Id \"%s\" twice.", relsMember,
                 id));
    const std::string_view type = x.AttributeValue("Type");
    // Only the first comments relationship counts, and its target is resolved against the sheet's
    // folder.
    if (type == RelComments && commentsMember.empty()) {
      commentsMember = OoxResolvePath(sheetDir, x.AttributeValue("Target"));
    } else if (type == RelHyperlink) {
      // Hyperlink relationships whose id no collected link uses are ignored.
      if (link == linkOfId.end()) continue;
      THyperlinkListData& d = *link->second.Link;
      const std::string_view target = x.AttributeValue("Target");
      if (!target.empty()) d.Target = target;
      // Unless the target is marked External, both the target and the in-document mark are
      // cleared.
      if (x.AttributeValue("TargetMode") != "External") {
        d.Target.clear();
        d.TextMark.clear();
      }
    }
  }
}

// Comments stream through the scanner: the text of a comment is the text of
// its runs (comment > text > r > t).
void TsSpreadOOXMLReader::ReadComments(std::string_view member, TsWorksheet& sheet) {
  // A missing comments part leaves the sheet without comments.
  std::unique_ptr<TZipMemberReader> in = FZip.OpenMember(member);
  if (!in) return;
  TXmlScanner x(*in, std::string(member), ReadLimits);
  x.UseNamespaces(OoxNamespaces());
  bool inList = false;
  int listDepth = 0;
  std::string ref;
  std::string text;
  int commentDepth = -1;
  for (TXmlToken t = x.Next(); t != TXmlToken::EndDocument; t = x.Next()) {
    if (t == TXmlToken::EndElement) {
      // The scanner's depth on an end tag drops below the comment's depth once the comment closes;
      // only then is the collected text stored, and an empty text or bad ref drops the comment.
      if (commentDepth >= 0 && x.Depth() < commentDepth) {
        uint32_t row, col;
        if (!text.empty() && OoxParseCellRef(ref, row, col)) sheet.SetCellCommentAt(row, col, WithCrLf(text));
        commentDepth = -1;
      } else if (inList && x.Depth() < listDepth) {
        inList = false;
      }
      continue;
    }
    if (t != TXmlToken::StartElement) continue;
    const int depth = x.Depth();
    if (!inList) {
      // Any root child other than commentList, such as the authors list, is skipped whole.
      if (depth == 2 && OoxIsName(x.Name(), "commentList")) {
        inList = true;
        listDepth = depth;
      } else if (depth >= 2) {
        x.SkipElement();
      }
      continue;
    }
    // A direct child of commentList starts a new comment; one without a ref is skipped with its
    // contents.
    if (depth == listDepth + 1) {
      ref = x.AttributeValue("ref");
      text.clear();
      if (ref.empty()) {
        x.SkipElement();
        continue;
      }
      commentDepth = depth;
      if (x.IsEmptyElement()) continue;
    } else if (commentDepth >= 0 && depth == commentDepth + 3 && OoxIsName(x.Name(), "t")) {
      text += x.ElementText();
    } else if (commentDepth >= 0 && depth > commentDepth + 2) {
      x.SkipElement();
    }
  }
}

void TsSpreadOOXMLReader::ApplyHyperlinks(TsWorksheet& sheet) {
  for (const THyperlinkListData& d : FHyperlinkList) {
    if (d.Worksheet != &sheet) continue;
    std::string target;
    // The mark is joined to the target with '#': target "book.xlsx" and mark "Sheet2!A1" give
    // "book.xlsx#Sheet2!A1"; no target gives "#Sheet2!A1".
    if (d.Target.empty()) target = "#" + d.TextMark;
    else if (!d.TextMark.empty()) target = d.Target + "#" + d.TextMark;
    else target = d.Target;
    uint32_t r1, c1, r2, c2;
    // A ref with a colon is a range; a single cell becomes a one-cell range. Unparseable refs drop
    // the link.
    if (d.CellRef.find(':') != std::string::npos) {
      if (!TryParseCellRangeText(d.CellRef, r1, c1, r2, c2)) continue;
    } else {
      if (!OoxParseCellRef(d.CellRef, r1, c1)) continue;
      r2 = r1;
      c2 = c1;
    }
    // Corners are put in order, so a reversed range like "C5:A1" covers the same cells as "A1:C5".
    SortPair(r1, r2);
    SortPair(c1, c2);
    // Ranges that OoxCapRange rejects are dropped.
    if (OoxCapRange(r1, c1, r2, c2)) sheet.SetRangeHyperlink(r1, c1, r2, c2, target, d.Tooltip);
  }
  // The next sheet's links are its own.
  FHyperlinkList.clear();
}

// Only the print area and print titles of a sheet are used; other defined names, and names without
// a usable localSheetId, are skipped, the latter with a logged error.
void TsSpreadOOXMLReader::ReadDefinedNames(pugi::xml_node root) {
  pugi::xml_node names = OoxChild(root, "definedNames");
  for (pugi::xml_node n = names.first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element || !OoxIsName(n.name(), "definedName")) continue;
    TsWorksheet* sheet = nullptr;
    if (n.attribute("localSheetId")) {
      int id = 0;
      if (!TryStrToInt(XmlAttributeValue(n, "localSheetId"), id)) {
        FWorkbook.LogErrorText("Invalid localSheetID in \"definedName\" node");
        continue;
      }
      sheet = FWorkbook.WorksheetAt(id);
    }
    const std::string_view name = XmlAttributeValue(n, "name");
    if (name != "_xlnm.Print_Area" && name != "_xlnm.Print_Titles") continue;
    if (!sheet) {
      FWorkbook.LogErrorFormatted("No localSheetID found for defined name \"%s\"", name);
      continue;
    }
    const std::string text(XmlNodeText(n));
    size_t start = 0;
    // Parts are split at commas: "Sheet1!$A$1:$B$2,Sheet1!$D$1:$E$2" yields two ranges. The <=
    // test still visits an empty last part after a trailing comma.
    while (start <= text.size()) {
      size_t end = text.find(',', start);
      if (end == std::string::npos) end = text.size();
      std::string part = text.substr(start, end - start);
      start = end + 1;
      // Quotes around sheet names such as 'My Sheet' are removed before parsing.
      std::erase(part, '\'');
      if (name == "_xlnm.Print_Area") {
        const size_t colon = part.find(':');
        if (colon == std::string::npos) {
          FWorkbook.LogErrorText("invalid cell range reference in \"definedName\" node");
          // A part without a colon stops reading the rest of this name, not just the part.
          break;
        }
        std::string s1, s2;
        uint32_t r1, c1, r2, c2;
        // The sheet names parsed from each corner are not checked; the range goes to the sheet
        // named by localSheetId.
        if (TryParseSheetCellText(part.substr(0, colon), '!', s1, r1, c1) &&
            TryParseSheetCellText(part.substr(colon + 1), '!', s2, r2, c2))
          sheet->PageLayout().AppendPrintRange(r1, c1, r2, c2);
      } else {
        // Titles look like "Sheet1!$1:$2" for rows or "$A:$B" for columns; after the sheet name
        // and dollar signs are removed, each half is tried as both column letters and a row
        // number.
        const size_t bang = part.find('!');
        if (bang != std::string::npos) part.erase(0, bang + 1);
        const size_t colon = part.find(':');
        const std::string a = part.substr(0, colon);
        const std::string b = colon == std::string::npos ? std::string() : part.substr(colon + 1);
        auto strip = [](std::string s) {
          std::erase(s, '$');
          return s;
        };
        // A half that parses as neither stays -1, so a title without a colon passes -1 as its end
        // value.
        uint32_t v1 = 0, v2 = 0;
        int32_t c1 = -1, c2 = -1, r1 = -1, r2 = -1;
        if (TryParseColumnLetters(strip(a), v1)) c1 = static_cast<int32_t>(v1);
        if (TryParseColumnLetters(strip(b), v2)) c2 = static_cast<int32_t>(v2);
        if (TryParseRowText(strip(a), v1)) r1 = static_cast<int32_t>(v1);
        if (TryParseRowText(strip(b), v2)) r2 = static_cast<int32_t>(v2);
        if (r1 >= 0) sheet->PageLayout().ChangeRepeatedRows(r1, r2);
        if (c1 >= 0) sheet->PageLayout().ChangeRepeatedCols(c1, c2);
      }
      // The last part has been read; without this the loop would start again past the end.
      if (end == text.size()) break;
    }
  }
}
