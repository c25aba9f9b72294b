#include "sheet/NumFormatParser.h"

TsNumFormatParser::TsNumFormatParser(std::string_view formatString, const TFormatSettings& settings)
    : FFormatSettings(settings), FText(formatString) {
  AddSection();
  AddElement(feGeneral);
}

char TsNumFormatParser::NextChar() { return 0; }
char TsNumFormatParser::PrevChar() { return 0; }
int TsNumFormatParser::CountRun(char) { return 0; }
void TsNumFormatParser::Parse() {}
void TsNumFormatParser::AddSection() {
  FSections.emplace_back();
  FCurrSection = static_cast<int>(FSections.size()) - 1;
}
void TsNumFormatParser::AddElement(TsNumFormatToken kind, int32_t intValue, std::string text, double floatValue) {
  FSections[static_cast<size_t>(FCurrSection)].Elements.emplace_back(kind, intValue, std::move(text), floatValue);
}
void TsNumFormatParser::ScanFormat() {}
void TsNumFormatParser::ScanQuotedText() {}
void TsNumFormatParser::ScanGeneral() {}
void TsNumFormatParser::ScanAmPm() {}
void TsNumFormatParser::ScanDateTime() {}
void TsNumFormatParser::ScanNumber() {}
void TsNumFormatParser::ScanBracket() {}
void TsNumFormatParser::ScanColorWord(const std::string&) {}
std::string TsNumFormatParser::ReadUtf8Char() { return {}; }
void TsNumFormatParser::ClassifySections() {}
void TsNumFormatParser::ClassifySection(int) {}
void TsNumFormatParser::FixMonthMinuteToken(TsNumFormatSection&) {}
TsNumberFormat TsNumFormatParser::DetectedKind() const { return nfGeneral; }
bool TsNumFormatParser::HasDateTimeSection() const { return false; }
bool TsNumFormatParser::HasTimeSection() const { return false; }
std::string TsNumFormatParser::ComposeFormatString() const { return {}; }
