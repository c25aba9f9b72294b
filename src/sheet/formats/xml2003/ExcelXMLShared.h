#pragma once
// Walking helpers of the Excel 2003 XML reader's units over the XML scanner.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/FormatSettings.h"
#include "sheet/XmlScanner.h"

// Whether an element's name is the spreadsheet element `local`: Excel writes
// it without prefix, other programs with the usual "ss:" or "x:" prefix of
// its namespace.
bool XmlIsElement(std::string_view name, std::string_view local);

// A finite number of the file, read with the settings' decimal separator
// (the plain form without copying it).
bool XmlTryNumber(std::string_view text, double& value, const TFormatSettings& settings);
// The same for a size kept single-precision: false when out of its range.
bool XmlTryFloatAttr(std::string_view text, float& value, const TFormatSettings& settings);

// After a StartElement: appends the text of all its descendants, tags left
// out, and moves to its EndElement; false, the scanner left inside the
// element, when out would grow beyond limit bytes.
bool XmlAppendAllText(TXmlScanner& x, std::string& out, uint64_t limit);

// After a StartElement: calls onChild at the start of each child element;
// onChild leaves the scanner at that child's EndElement (SkipElement when it
// reads nothing). Ends at the parent's EndElement.
template <class F>
void XmlForEachChild(TXmlScanner& x, F&& onChild) {
  if (x.IsEmptyElement()) {
    x.Next();
    return;
  }
  for (;;) {
    const TXmlToken t = x.Next();
    if (t == TXmlToken::StartElement) onChild();
    else if (t == TXmlToken::EndElement || t == TXmlToken::EndDocument) return;
  }
}
