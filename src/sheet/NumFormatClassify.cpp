// Classification of scanned format sections: what each section contains and
// which standard kind, if any, it is.
#include <cmath>

#include "app/SysUtils.h"
#include "sheet/NumFormatParser.h"
#include "sheet/NumFormatStrings.h"

// Classifies each section in order, then turns plain currency sections into red ones when the
// second section, the negative one, is red currency. This runs after the loop, so it sees the
// second section's final kind.
void TsNumFormatParser::ClassifySections() {
  for (int i = 0; i < SectionCount(); ++i) ClassifySection(i);
  // A red negative section makes the plain currency sections red as well.
  if (FSections.size() >= 2 && FSections[1].NumFormat == nfCurrencyRed)
    for (auto& s : FSections)
      if (s.NumFormat == nfCurrency) s.NumFormat = nfCurrencyRed;
}

void TsNumFormatParser::ClassifySection(int index) {
  // A scanning error, or an error from an earlier section, stops all further work. The error
  // returns below also leave NumFormat unassigned in this call.
  if (FStatus != psOK) return;
  TsNumFormatSection& section = FSections[static_cast<size_t>(index)];
  section.Kinds.Clear();
  // Only a lone 'General' format is nfGeneral. 'General' beside other sections or elements falls
  // through to the checks below.
  if (FSections.size() == 1 && section.Elements.size() == 1 && section.Elements[0].Kind == feGeneral) {
    section.NumFormat = nfGeneral;
    return;
  }
  // Clamps counts into 0..255 for the byte fields: a run of 300 gives 255 and a negative value
  // gives 0.
  auto clampByte = [](int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  // An AM/PM marker anywhere in the section, also before the hour
  // ('am/pm h:mm'), puts its hours on the 12-hour clock; elapsed hours stay.
  for (const auto& e : section.Elements) {
    if (e.Kind != feAmPm) continue;
    for (auto& h : section.Elements)
      if (h.Kind == feHour && h.IntValue > 0) h.TextValue = "AM";
    break;
  }
  // Length of the latest integer placeholder run. When a fraction bar follows, it becomes the
  // width of the whole-number part.
  int32_t lastIntDigits = 0;
  bool monthOrMinute = false;
  for (auto& e : section.Elements) {
    switch (e.Kind) {
      case feYear: case feMonth: case feDay: case feEra: case feEraYear: case feWeekday:
        section.Kinds.Include(skDate);
        break;
      case feHour: case feMinute: case feSecond: case feMilliseconds:
        section.Kinds.Include(skTime);
        // Negative lengths come from bracketed elapsed units ('[h]', '[mm]'), which make the
        // section a time interval.
        if (e.IntValue < 0) section.Kinds.Include(skTimeInterval);
        // Each time element overwrites Decimals, so the last one wins: in 'hh:mm:ss.000' the
        // milliseconds come last and give 3.
        section.Decimals = e.Kind == feMilliseconds ? clampByte(e.IntValue) : 0;
        break;
      case feAmPm:
        // A marker shows the half of the day, also without an hour ('AM/PM').
        if (e.TextValue.find('/') != std::string::npos) section.Kinds.Include(skTime);
        break;
      case feMonthOrMinute: monthOrMinute = true; break;
      // '#' and '?' runs only record their length; only zero runs below also set the minimum
      // number of integer digits.
      case feIntOptional: case feIntSpace: lastIntDigits = e.IntValue; break;
      case feIntZero:
        lastIntDigits = e.IntValue;
        section.MinIntDigits = clampByte(e.IntValue);
        break;
      case feIntGrouped: section.Kinds.Include(skThousands); break;
      case feDecZero: section.Decimals = clampByte(e.IntValue); break;
      case feExpChar:
        // A second exponent, fraction bar or currency symbol in one section is an error that ends
        // classification at once.
        if (section.Kinds.Contains(skExponent)) {
          FStatus = psErrMultipleExpChars;
          return;
        }
        section.Kinds.Include(skExponent);
        break;
      case fePercent: section.Kinds.Include(skPercent); break;
      case feScale:
        if (e.IntValue != 0) {
          // Each scaling comma divides by a thousand: two commas give a factor of 10^-6.
          e.FloatValue = std::pow(10.0, -3.0 * e.IntValue);
          section.Factor = e.FloatValue;
          section.Kinds.Include(skScale);
        }
        break;
      case feFractionBar:
        if (section.Kinds.Contains(skFraction)) {
          FStatus = psErrMultipleFracSymbols;
          return;
        }
        section.Kinds.Include(skFraction);
        // The integer run before the bar marks a mixed fraction. In '0 ?/?', the '0' gives FracInt
        // 1, and FracInt > 0 is passed on to the fraction comparison below.
        section.FracInt = lastIntDigits;
        break;
      case feNumSpace: case feNumZero: section.FracNumerator = e.IntValue; break;
      case feDenSpace: case feDenZero: section.FracDenominator = e.IntValue; break;
      // A fixed denominator is stored negated, so '?/16' gives -16, apart from the placeholder
      // widths stored as positive numbers.
      case feDenFixed: section.FracDenominator = -e.IntValue; break;
      case feCurrency:
        if (section.Kinds.Contains(skCurrency)) {
          FStatus = psErrMultipleCurrencySymbols;
          return;
        }
        section.Kinds.Include(skCurrency);
        section.CurrencySymbol = e.TextValue;
        break;
      case feColor:
        section.Kinds.Include(skColor);
        section.Color = static_cast<TsColor>(e.IntValue);
        break;
      case feTextAt: section.Kinds.Include(skText); break;
      default: break;
    }
  }

  // Date and time elements may not share a section with percent, exponent, currency or fraction
  // parts.
  bool dateTime = section.Kinds.Contains(skDate) || section.Kinds.Contains(skTime);
  if (dateTime && (section.Kinds.Contains(skPercent) || section.Kinds.Contains(skExponent) ||
                   section.Kinds.Contains(skCurrency) || section.Kinds.Contains(skFraction))) {
    FStatus = psErrMixedDateTimeNumber;
    return;
  }
  // Only a single section made of nothing but '@' is nfText. Any other kind beside skText keeps
  // the section custom.
  if (FSections.size() == 1 && section.Kinds == TsNumFormatKinds{skText}) {
    section.NumFormat = nfText;
    return;
  }

  TsNumberFormat kind = nfCustom;
  if (dateTime || monthOrMinute) {
    // Undecided 'm' runs are resolved before the section's format string is taken for comparison.
    FixMonthMinuteToken(section);
    std::string text = FormatString();
    if (section.Kinds.Contains(skTimeInterval)) {
      kind = nfTimeInterval;
    } else {
      // Tries each standard date/time kind in enum order, from nfShortDateTime to nfMonthYear; the
      // first match wins.
      for (int k = nfShortDateTime; k <= nfMonthYear; ++k) {
        auto nf = static_cast<TsNumberFormat>(k);
        std::string b = BuildDateTimeFormatSstring(nf, FFormatSettings);
        // First compares the built string as it is. The length check runs before the
        // case-insensitive compare.
        if (b.size() == text.size() && SameText(b, text)) {
          kind = nf;
          break;
        }
        // Then compares again with the settings' separators, and with 'n' read as 'm': with a '.'
        // date separator, a built 'd/m' becomes 'd.m'. The AM kinds keep their '/', which belongs
        // to the AM/PM marker.
        for (char& c : b) {
          if (c == '/' && nf != nfShortTimeAM && nf != nfLongTimeAM) c = FFormatSettings.DateSeparator;
          else if (c == ':') c = FFormatSettings.TimeSeparator;
          else if (c == 'n') c = 'm';
        }
        if (b.size() == text.size() && SameText(b, text)) {
          kind = nf;
          break;
        }
      }
    }
  } else {
    std::string text = FormatString();
    // The fraction form is checked first, from the widths gathered above. Then come the fixed,
    // thousands, exponent and percent kinds, built with the section's decimal count.
    if (SameText(text, MakeFractionFormatString(section.FracInt > 0, section.FracNumerator, section.FracDenominator))) {
      kind = nfFraction;
    } else {
      for (TsNumberFormat nf : {nfFixed, nfFixedTh, nfExp, nfPercentage}) {
        if (SameText(text, BuildNumberFormatString(nf, FFormatSettings, section.Decimals, 1))) {
          kind = nf;
          break;
        }
      }
    }
    // A currency section that matches no standard kind becomes nfCurrencyRed when its color is
    // red, and nfCurrency otherwise.
    if (kind == nfCustom && section.Kinds.Contains(skCurrency))
      kind = section.Color == scRed ? nfCurrencyRed : nfCurrency;
  }
  section.NumFormat = kind;
}

void TsNumFormatParser::FixMonthMinuteToken(TsNumFormatSection& section) {
  auto& el = section.Elements;
  // An undecided 'm' or 'mm' is decided by its nearest date/time neighbour
  // on either side, another 'm' run included: in 'd-mm mm:ss' the seconds
  // make the second run the minutes and leave the first the month's. A name
  // ('mmm' and longer) is always the month; 'n' is always the minute.
  auto isNeighbour = [](TsNumFormatToken k) {
    // Date/time kinds in the enum range feYear..feSecond, plus undecided runs and era parts. Text
    // and separators in between are skipped.
    return (k >= feYear && k <= feSecond) || k == feMonthOrMinute || k == feEra || k == feEraYear;
  };
  for (size_t i = 0; i < el.size(); ++i) {
    if (el[i].Kind != feMonthOrMinute) continue;
    // IntValue holds the run length, so 'mmm' gives 3.
    if (el[i].IntValue >= 3) {
      el[i].Kind = feMonth;
      section.Kinds.Include(skDate);
      continue;
    }
    // The scanner keeps the run's letter as TextValue, so an 'n' run can be told apart from an 'm'
    // run here.
    if (el[i].TextValue == "n" || el[i].TextValue == "N") {
      el[i].Kind = feMinute;
      section.Kinds.Include(skTime);
      continue;
    }
    // The next neighbour decides first. A year, day or era year after the run makes it the month
    // ('mm/dd'), and seconds make it the minute ('mm:ss'). Anything else falls through to the
    // backward search.
    size_t j = i + 1;
    while (j < el.size() && !isNeighbour(el[j].Kind)) ++j;
    if (j < el.size()) {
      TsNumFormatToken k = el[j].Kind;
      if (k == feYear || k == feDay || k == feEraYear) {
        el[i].Kind = feMonth;
        continue;
      }
      if (k == feSecond) {
        el[i].Kind = feMinute;
        continue;
      }
    }
    // Then the previous neighbour decides: after a day or year the run is the month ('dd/mm'), and
    // after an hour it is the minute ('h:mm').
    size_t p = i;
    while (p > 0 && !isNeighbour(el[p - 1].Kind)) --p;
    TsNumFormatToken prev = p > 0 ? el[p - 1].Kind : feGeneral;
    if (prev == feDay || prev == feYear || prev == feEraYear) {
      el[i].Kind = feMonth;
    } else if (prev == feHour) {
      el[i].Kind = feMinute;
    } else {
      // With no deciding neighbour, as in a lone 'mm', the run is the month and the section
      // becomes a date.
      el[i].Kind = feMonth;
      section.Kinds.Include(skDate);
    }
  }
}

// Reduces all sections to one kind for the whole format. A first section that is not plain
// currency is reported only when it stands alone, so '0.00;-0.00' is nfCustom.
TsNumberFormat TsNumFormatParser::DetectedKind() const {
  if (FSections.empty()) return nfGeneral;
  const auto& first = FSections[0];
  if (first.NumFormat != nfCurrency) return FSections.size() == 1 ? first.NumFormat : nfCustom;
  auto sameCurrency = [&](const TsNumFormatSection& s) {
    return s.CurrencySymbol == first.CurrencySymbol && (s.NumFormat == nfCurrency || s.NumFormat == nfCurrencyRed);
  };
  // Two or three sections give nfCurrency when each later one has the first one's symbol and is
  // currency or red currency.
  if (FSections.size() == 2 && sameCurrency(FSections[1])) return nfCurrency;
  if (FSections.size() == 3 && sameCurrency(FSections[1]) && sameCurrency(FSections[2])) return nfCurrency;
  return nfCustom;
}

// The same object is equal at once. Otherwise, only the fields that steer scanning and
// classification are compared.
bool SameFormatScanSettings(const TFormatSettings& a, const TFormatSettings& b) {
  // A quoted currency symbol is taken for one only with a currency string;
  // the standard date and time formats name the kinds.
  return &a == &b ||
         (a.CurrencyString.empty() == b.CurrencyString.empty() && a.DateSeparator == b.DateSeparator &&
          a.TimeSeparator == b.TimeSeparator && a.ShortDateFormat == b.ShortDateFormat &&
          a.LongDateFormat == b.LongDateFormat && a.ShortTimeFormat == b.ShortTimeFormat &&
          a.LongTimeFormat == b.LongTimeFormat);
}

// True as soon as any section holds a date or a time element.
bool TsNumFormatParser::HasDateTimeSection() const {
  for (const auto& s : FSections)
    if (s.Kinds.Contains(skDate) || s.Kinds.Contains(skTime)) return true;
  return false;
}

bool TsNumFormatParser::HasTimeSection() const {
  for (const auto& s : FSections)
    if (s.Kinds.Contains(skTime)) return true;
  return false;
}

std::string TsNumFormatParser::ComposeFormatString() const { return ComposeSectionsFormatString(FSections); }
