#pragma once
// Test doubles for the session and converter tests: a rejected-rows file in
// memory, source and destination options over in-memory "files" and tables,
// a folder choice over those files, recording user-interface hooks, and a
// fixture that registers them with this product's session factory.
#include <map>
#include <optional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MemoryRows.h"
#include "app/MemoryLogAppender.h"
#include "engine/CustomBadFileCreator.h"
#include "engine/ConvertSession.h"
#include "engine/CorbeloSessionObjectFactory.h"
#include "engine/DateFormatMatcher.h"
#include "engine/DestOptions.h"
#include "engine/FilterDataReader.h"
#include "engine/ProgressControls.h"
#include "engine/SessionManager.h"
#include "engine/SessionUI.h"
#include "engine/SourceOptions.h"
#include "engine/SourceSetChoiceOptions.h"
#include "support/TempDir.h"

// Lists print as their comma text in test failures.
inline void PrintTo(const TStringList& list, std::ostream* os) { *os << "{" << list.CommaText() << "}"; }

// ---- in-memory "files" ----

struct TMemoryTable {
  TStringList Columns;
  TSampleRows Rows;
  int FailNextAtRow = -1;  // 1-based row whose Next moves on and then fails
  int FailValueAtRow = -1;  // 1-based row whose FilteredValue of FailValueColumn fails
  int FailValueColumn = -1;
  int ReportedRowCount = -2;  // -2: the rows held
  bool Estimated = false;     // the reported count is an estimate
  int RowsPerPart = 0;        // > 0: the rows make parts of this many (the sheets of a workbook)
};

// The files the test sources read, by name ("folder/name.xls").
std::map<std::string, TMemoryTable>& MemoryFiles();
// n rows "r<i>c<j>" under columns "A", "B", ...
TMemoryTable MakeTable(int columnCount, int rowCount);

// ---- the rejected-rows file ----

// What every memory bad-file creator did, shared so tests can look at it.
struct TBadFileRecord {
  std::string FileName;
  TSampleRows Rows;  // raw rows added
  std::string AppendedText;
  int StartCount = 0;
  int EndCount = 0;
};
TBadFileRecord& BadFileRecord();

class TMemoryBadFileCreator : public TCustomBadFileCreator {
public:
  void SetDataReader(TDataReader* reader) override;
  void StartCreate() override;
  void AddBadRow() override;
  void AddBadRow(const std::vector<std::string>& values) override;
  void AppendBadText(const std::string& text) override;
  void EndCreate() override;
  std::string GetFileName() const override { return BadFileRecord().FileName; }
  bool HasBadRows() const override { return FHasBadRows; }

private:
  TDataReader* FReader = nullptr;
  bool FHasBadRows = false;
};

// ---- source options over memory files ----

// Reads whichever memory file the options point at; stays one object so that
// the column selector built over it remains valid.
class TMemoryFileReader : public TFilterDataReader {
public:
  TMemoryFileReader() : TFilterDataReader(nullptr) {}
  void SetFile(const std::string& fileName, bool hasHeader);
  void Next() override;
  std::string FilteredValue(int columnIndex) override;
  int64_t CurrentPart() override;
  void OpenFirst(int) override { Open(); }
  bool IsRowCountEstimated() override { return FMemory->IsRowCountEstimated(); }
  TMemoryDataReader* Inner() const { return FMemory.get(); }

private:
  std::unique_ptr<TMemoryDataReader> FMemory;
  TMemoryTable FSettings;
};

// A workbook-like source: one memory file, its text carrying " sheet: Sheet1".
class TMemorySourceOptions : public TSourceOptions {
public:
  std::string SourceFile;
  bool Header = true;

  std::unique_ptr<TDataReader> CreateDataReader() override;
  void ConfigDataReader() override;
  bool HasHeader() const override { return Header; }
  std::string GetSourceText() const override { return SourceFile + " sheet: Sheet1"; }
  std::string GetSourceShortName() const override;
  void SetSourceItem(const std::string& name) override { SourceFile = name; }
  void SetSourceProperty(const std::string& name, const std::string& value) override;
  std::string GetSourceProperty(const std::string& name) const override;
  bool IsEqualItemSettings(const TSourceOptions& other) const override;

  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool IsEqual(const TDataConvertModel& other) const override;
};

// ---- destination options over a memory table ----

// A table writer whose failures tests can arrange.
class TTestTableWriter : public TMemoryDataWriter {
public:
  TTestTableWriter() : TMemoryDataWriter(TStringList()) {}
  TStringList GetFieldNames() override { return FieldNames; }
  void BeginRow() override;
  void SetValue(int columnIndex, const std::string& value) override;
  void Write() override;
  void AfterWork() override;
  void CancelWork() override;
  void FlushBatch() override;
  int GetErrorCount() override { return BatchErrorCount; }
  std::string GetErrorText() override { return BatchErrorText; }
  std::string GetBadRowsText() override { return BatchBadRows; }
  std::vector<TRejectedRow> GetRejectedRows() override { return BatchRejected; }
  int64_t GetCommittedRows() override { return CommittedRows; }
  bool NeedReadSourceSample() override { return NeedsSamples; }
  void ReadSourceSample(const TSampleRows& rows) override { SamplesRead.push_back(rows); }

  TStringList FieldNames;
  bool NeedsSamples = false;              // the writer asks for the samples
  std::vector<TSampleRows> SamplesRead;  // every sample it was given
  int64_t CommittedRows = -1;  // what the writer says it committed (-1: it cannot tell)
  std::string FailSetValueOn;  // a value whose SetValue raises
  bool FailSetValueOutOfMemory = false;  // ... std::bad_alloc, as memory run out
  bool FailAfterWork = false;
  bool FailAfterWorkInLibrary = false;  // AfterWork raises the C++ library's own error
  int FailBeginRowAt = -1;  // 1-based row whose BeginRow raises FailBeginRowMessage
  std::string FailBeginRowMessage = "Connection lost";
  int RowsBegun = 0;
  // Batch mode: rows written wait in Pending until FlushBatch posts them;
  // FlushBatch raises (and drops them) when BatchErrorCount > 0 or FailFlush.
  int BatchErrorCount = 0;
  bool FailFlush = false;
  bool FailFlushOutOfMemory = false;  // FlushBatch raises std::bad_alloc
  TSampleRows Pending;
  std::string BatchErrorText;
  std::string BatchBadRows;
  std::vector<TRejectedRow> BatchRejected;  // the rows the failed batch names
  int FlushCount = 0;
  std::vector<size_t> FlushedRows;  // the rows each flush posted
  size_t RowsAtAfterWork = 0;  // rows posted when AfterWork last ran
  // The rows of BatchErrorCount are rejected by the commit at the end of the
  // work (AfterWork raises) rather than by the flush.
  bool RejectAtEnd = false;
  int CancelWorkCount = 0;

private:
  TSampleRow FCurrent;
};

// Takes fields whose names start with "d" for date fields.
class TTestDateMatcher : public TDateFormatMatcher {
public:
  bool IsDateField(const std::string& fieldName) override { return !fieldName.empty() && fieldName[0] == 'd'; }
};

class TMemoryDestOptions : public TDestOptions {
public:
  TMemoryDestOptions();

  std::string Table;
  bool WriteData = true;  // false: the run creates the structure only

  void CreateDataWriters() override;
  bool NeedWriteData() override { return WriteData; }
  void ConfigDataWriter() override;
  std::string GetDestText() override { return Table.empty() ? std::string() : "Memory table: " + Table; }
  std::string GetDestShortName() override { return Table; }
  void InitDestItemsFromFields() override {}

  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool IsEqual(const TDataConvertModel& other) const override;

  TTestTableWriter* Writer() const { return FWriter.get(); }
  int WriterCreations = 0;

private:
  std::unique_ptr<TTestTableWriter> FWriter;
};

// ---- the files of a "folder" ----

class TMemoryFolderChoiceOptions : public TSourceSetChoiceOptions {
public:
  std::string DataFolder;
  std::vector<std::string> Items;  // found by AfterLoad
  TStringList Processed;           // what ProcessConvertedItems received
  TStringList NotProcessed;        // what it answers: the items it could not process
  bool ScansAgain = false;         // ScanItemsAgain finds the items anew (else it keeps them)

  void AfterLoad() override;
  std::string GetFirstItem() override { return Items.empty() ? std::string() : Items.front(); }
  int GetItemCount() override { return static_cast<int>(Items.size()); }
  void ConfigSourceItem(TSourceOptions* sourceOptions, int index) override;
  int IndexOfItem(const std::string& item) override;
  TStringList GetItems() override { return TStringList(Items); }
  std::string GetRootText() override { return DataFolder; }
  TStringList ProcessConvertedItems(const TStringList& items) override {
    Processed = items;
    return NotProcessed;
  }
  void ScanItemsAgain() override {
    if (ScansAgain) AfterLoad();
  }

  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool IsEqual(const TDataConvertModel& other) const override;
};

// ---- user-interface hooks ----

class TRecordingWizardDlg : public TWizardDlg {
public:
  explicit TRecordingWizardDlg(std::string name) : Name(std::move(name)) {}
  std::string Name;
};

class TRecordingDataViewer : public TDestDataViewer {};

class TRecordingSessionUI : public TSessionUI {
public:
  std::unique_ptr<TWizardDlg> NewOpenFolderDlg(const std::string& fileFilters) override;
  std::unique_ptr<TWizardDlg> NewOpenExcelDlg() override { return Page("TOpenExcelDlg"); }
  std::unique_ptr<TWizardDlg> NewSetTableDlg() override { return Page("TSetTableDlg"); }
  std::unique_ptr<TWizardDlg> NewItemMapDlg() override { return Page("TItemMapDlg"); }
  std::unique_ptr<TWizardDlg> NewPreviewSummaryDlg() override { return Page("TPreviewSummaryDlg"); }
  std::unique_ptr<TWizardDlg> NewSimpleSummaryDlg() override { return Page("TSimpleSummaryDlg"); }
  std::unique_ptr<TWizardDlg> NewOutputDlg() override { return Page("TOutputDlg"); }
  std::unique_ptr<TWizardDlg> NewOutputAllDlg() override { return Page("TOutputAllDlg"); }
  std::unique_ptr<TDestDataViewer> NewTableDestDataViewer() override;
  bool AskSaveChanged(TTaskSession& session) override;
  void ShowSaveDialog(TTaskSession& session, bool& makeBatchFile) override;

  std::vector<std::string> Calls;
  bool AnswerYes = true;
  std::string SaveAs;  // file the save dialog saves to; empty: the user cancels
  bool MakeBatchFile = false;

private:
  std::unique_ptr<TWizardDlg> Page(const std::string& name);
};

// ---- plain controls for the progress displays ----

class TPlainProgressBar : public TProgressBarControl {
public:
  void SetMax(int max) override { Max = max; }
  int GetMax() const override { return Max; }
  void SetPosition(int position) override { Position = position; }
  void Repaint() override { ++Repaints; }
  int Max = 100;
  int Position = 0;
  int Repaints = 0;
};

class TPlainLabel : public TLabelControl {
public:
  void SetCaption(const std::string& text) override { Caption = text; }
  std::string GetCaption() const override { return Caption; }
  void SetHint(const std::string& text) override { Hint = text; }
  void SetVisible(bool visible) override { Visible = visible; }
  void SetFontColor(uint32_t rgb) override { Color = rgb; }
  void Repaint() override {}
  std::string Caption;
  std::string Hint;
  bool Visible = false;
  uint32_t Color = 0;
};

class TPlainMemo : public TMemoControl {
public:
  void AddLine(const std::string& text) override { Lines.push_back(text); }
  void Clear() override { Lines.clear(); }
  std::vector<std::string> Lines;
};

// ---- the fixture ----

// A clock the tests move by hand.
struct TFakeClock {
  uint64_t Now = 1000000;
  std::function<uint64_t()> Source() {
    return [this] { return Now; };
  }
};

// Registers the memory models with this product's factory (which becomes the
// application's), the memory rejected-rows file and a recording window layer;
// captures the lines logged to "Global" while a test runs. Each test has a
// per-user folder of its own: the sessions an earlier test of the program
// saved are not in its recent list.
class SessionTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A new session of the kind ("ExcelToTable", "ExcelSetToTable") from the factory.
  std::unique_ptr<TConvertSession> NewSession(const std::string& convertType);
  // A 1 To 1 session from the memory file into the fields (no selection: all columns).
  std::unique_ptr<TConvertSession> NewFileSession(const std::string& file, const TStringList& fields,
                                                  const std::string& table = "T");
  static TMemorySourceOptions& SourceOf(TConvertSession& session);
  static TMemoryDestOptions& DestOf(TConvertSession& session);
  static TMemoryFolderChoiceOptions& FolderOf(TConvertSession& session);

  // The lines logged to "Global" at the level or above, without time stamps.
  std::vector<std::string> LoggedLines(int level) const;
  std::string Path(const std::string& name) const { return FDir.File(name); }

  TempDir FDir{"tallowin-engine"};
  std::optional<std::string> FProgramHome;  // the program's per-user folder, back at TearDown
  TCorbeloSessionObjectFactory Factory;
  TRecordingSessionUI UI;
  std::unique_ptr<TSessionManager> Manager;
  TMemoryLogAppender Log;
};
