/*
 * Keeps one item's counters, texts and times. Time is read from a replaceable millisecond tick
 * source, and reports go out through optional std::function events; Start resets the counters,
 * stamps the start and fires, and Finish stamps the end and fires.
 */
#include "engine/ConvertStatus.h"

#include "app/DateUtils.h"
#include "app/SysUtils.h"

TConvertStatus::TConvertStatus() : FTicks([] { return GetTickCount64(); }) {}

double TConvertStatus::Now() const { return static_cast<double>(FTicks()); }

void TConvertStatus::Fire(const TConvertStatusEvent& event, TConvertStatus& status) {
  // An event that is not set is skipped, so callers need not test it.
  if (event) event(status);
}

void TConvertStatus::ResetCounts() {
  Converted = 0;
  Errors = 0;
  Unmatched = 0;
  Message.clear();
  ErrorText.clear();
}

void TConvertStatus::Start() {
  ResetCounts();
  StartTime = Now();
  Fire(OnItemStart, *this);
}

void TConvertStatus::Finish() {
  EndTime = Now();
  Fire(OnItemEnd, *this);
}

double TConvertStatus::ElapsedMs() const { return Now() - StartTime; }

void TConvertStatus::AdjustTotal() {
  // For example, a Total of 100 with 97 converted and no errors becomes 97; with any error, Total
  // keeps its value.
  if (Total != Converted && Errors == 0) Total = Converted;
}

void TConvertStatus::FireErrorText() { Fire(OnErrorText, *this); }
void TConvertStatus::FireMessage() { Fire(OnMessage, *this); }
void TConvertStatus::FireProgress() { Fire(OnProgress, *this); }

std::string TConvertStatus::UnmatchedText() const {
  if (Unmatched <= 0) return std::string();
  return IntToStr(Unmatched) + " rows found no row with their key (nothing updated for them).";
}
