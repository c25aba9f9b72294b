#pragma once
// Time texts shared by the session, the executor and the progress displays:
// elapsed and remaining times, date-time placeholders in file-name templates
// and the fixed timestamp texts.
#include <string>
#include <string_view>

#include "app/DateUtils.h"

// "hh:nn:ss", or "hh:nn:ss.zzz" with milliseconds. Hours grow beyond two
// digits when needed; a negative time shows as zero.
std::string FormatElapsedTime(double milliseconds, bool withMilliseconds);
// The time still needed at the pace so far: elapsed / (done / total) - elapsed;
// 0 when done or total is zero or the estimate would be negative (unknown total).
double EstimateRemainingTime(double elapsed, double done, double total);

// Replaces "#yyyy#", "#mm#", "#dd#", "#hh#", "#mi#", "#ss#" (any letter case) by
// the parts of the given (default: current) date and time; text without "#"
// is returned unchanged.
std::string ExpandDateTimeTemplate(std::string_view text);
std::string ExpandDateTimeTemplate(std::string_view text, TDateTime at);

std::string FormatFileTimeStamp(TDateTime at);  // "yyyy_mm_dd_hh_nn_ss"
std::string FormatDateText(TDateTime at);       // "yyyy-mm-dd"
std::string FormatTimeText(TDateTime at);       // "hh:nn:ss"
std::string FormatDateTimeText(TDateTime at);   // "yyyy-mm-dd hh:nn:ss"
