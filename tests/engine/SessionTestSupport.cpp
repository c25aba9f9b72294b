/*
 * Backs the session fixture with memory instead of files and windows. Tables live in one
 * process-wide map keyed by file name; source readers and folder choices resolve names through it.
 * A table writer collects written rows and has switches that make each stage throw, and rejected
 * rows go to one shared record. SetUp clears the shared state and registers these objects as the
 * makers, factory, UI, session manager and log appender the engine reaches through global setters.
 * TearDown unregisters them and restores the home environment variable, so every test starts from
 * empty global state.
 */
#include "SessionTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include "app/FileUtils.h"
#include "app/IniFile.h"
#include "app/Log.h"
#include "app/Utils.h"
#include "engine/ConvertTypeOptions.h"
#include "engine/DataReader.h"
#include "engine/DestSetOptions.h"
#include "engine/SourceSetOptions.h"

// A function-local static, so all readers and tests share one map. SetUp clears it, so its
// contents last for one test only.
std::map<std::string, TMemoryTable>& MemoryFiles() {
  static std::map<std::string, TMemoryTable> files;
  return files;
}

// Column names are single letters from "A", and each cell names its row and column counted from 1.
// MakeTable(2, 2) gives columns A and B with rows {r1c1, r1c2} and {r2c1, r2c2}.
TMemoryTable MakeTable(int columnCount, int rowCount) {
  TMemoryTable table;
  for (int c = 0; c < columnCount; ++c) table.Columns.Add(std::string(1, static_cast<char>('A' + c)));
  for (int r = 1; r <= rowCount; ++r) {
    TSampleRow row;
    for (int c = 1; c <= columnCount; ++c) row.push_back(Format("r%dc%d", r, c));
    table.Rows.push_back(row);
  }
  return table;
}

// ---- rejected rows ----

TBadFileRecord& BadFileRecord() {
  // Shared by all bad-file creators, so a test can read what was rejected after the creator is
  // gone. SetUp resets it.
  static TBadFileRecord record;
  return record;
}

// Keeps the reader for the no-argument AddBadRow, which dereferences it, so this must come first.
// It also records the bad file name the reader reports.
void TMemoryBadFileCreator::SetDataReader(TDataReader* reader) {
  FReader = reader;
  BadFileRecord().FileName = reader->GetBadFileName();
}

// StartCount and EndCount let tests check that starts and ends pair up. FHasBadRows resets on each
// start while the shared rows keep growing.
void TMemoryBadFileCreator::StartCreate() {
  FHasBadRows = false;
  ++BadFileRecord().StartCount;
}

void TMemoryBadFileCreator::AddBadRow() {
  TSampleRow row;
  // Copies the reader's current value for each of its columns into one rejected row.
  for (int c = 0; c < FReader->GetColumnCount(); ++c) row.push_back(FReader->GetValue(c));
  BadFileRecord().Rows.push_back(row);
  FHasBadRows = true;
}

void TMemoryBadFileCreator::AddBadRow(const std::vector<std::string>& values) {
  BadFileRecord().Rows.push_back(TSampleRow(values.begin(), values.end()));
  FHasBadRows = true;
}

void TMemoryBadFileCreator::AppendBadText(const std::string& text) {
  BadFileRecord().AppendedText += text;
  FHasBadRows = true;
}

void TMemoryBadFileCreator::EndCreate() { ++BadFileRecord().EndCount; }

// ---- memory files as a source ----

void TMemoryFileReader::SetFile(const std::string& fileName, bool hasHeader) {
  // Looks up the exact name in the memory map and throws EInOutError when it is not there.
  auto it = MemoryFiles().find(fileName);
  if (it == MemoryFiles().end()) throw EInOutError("Can not find file: " + fileName);
  // The bad file name comes from the short name, e.g. "in/a.xls" gives "a_bad.csv". The whole
  // table is copied into FSettings for its failure switches. The memory reader then becomes the
  // inner reader that the filter reads through.
  FMemory = std::make_unique<TMemoryDataReader>(it->second.Columns, it->second.Rows, "Memory file " + fileName);
  FMemory->BadFileName = ExtractFileNameNoExt(fileName) + "_bad.csv";
  FMemory->SetHasHeader(hasHeader);
  FMemory->ReportedRowCount = it->second.ReportedRowCount;
  FMemory->Estimated = it->second.Estimated;
  FSettings = it->second;
  FInnerReader = FMemory.get();
}

void TMemoryFileReader::Next() {
  TFilterDataReader::Next();
  // Advances first, then throws when the new row index equals FailNextAtRow, so a read can be made
  // to fail at a chosen row.
  if (FMemory->GetRowIndex() == FSettings.FailNextAtRow)
    throw Exception(Format("Bad row %d", FSettings.FailNextAtRow));
}

int64_t TMemoryFileReader::CurrentPart() {
  // With rows counted from 1 and RowsPerPart 2, rows 1 and 2 are part 0 and row 3 is part 1. A
  // RowsPerPart of zero or less keeps every row in part 0.
  return FSettings.RowsPerPart > 0 ? (FMemory->GetRowIndex() - 1) / FSettings.RowsPerPart : 0;
}

std::string TMemoryFileReader::FilteredValue(int columnIndex) {
  // Throws for only the one cell at FailValueAtRow and FailValueColumn; every other value goes
  // through the filter.
  if (FMemory->GetRowIndex() == FSettings.FailValueAtRow && columnIndex == FSettings.FailValueColumn)
    throw Exception(Format("Bad cell %d", columnIndex));
  return TFilterDataReader::FilteredValue(columnIndex);
}

std::unique_ptr<TDataReader> TMemorySourceOptions::CreateDataReader() { return std::make_unique<TMemoryFileReader>(); }

void TMemorySourceOptions::ConfigDataReader() {
  // SetFile runs at configuration time, so a missing memory file fails here. The source and item
  // names both become the file's short name.
  static_cast<TMemoryFileReader*>(GetPlainDataReader())->SetFile(SourceFile, Header);
  SourceName = ExtractFileNameNoExt(SourceFile);
  ItemName = SourceName;
}

std::string TMemorySourceOptions::GetSourceShortName() const { return ExtractFileNameNoExt(SourceFile); }

void TMemorySourceOptions::SetSourceProperty(const std::string& name, const std::string& value) {
  // Compares the name in lowercase, so "DataFile" in any letter case sets SourceFile; other names
  // are ignored.
  if (LowerCase(name) == "datafile") SourceFile = value;
}

std::string TMemorySourceOptions::GetSourceProperty(const std::string& name) const {
  // Any name but "datafile", in any letter case, reads as an empty string.
  return LowerCase(name) == "datafile" ? SourceFile : std::string();
}

bool TMemorySourceOptions::IsEqualItemSettings(const TSourceOptions& other) const {
  auto* o = dynamic_cast<const TMemorySourceOptions*>(&other);
  // Equal only to another memory source that has equal base item settings and the same Header
  // flag.
  return o && TSourceOptions::IsEqualItemSettings(other) && Header == o->Header;
}

void TMemorySourceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  // Base fields are written first, then the same file is opened again to add SourceFile and Header
  // to the section.
  TSourceOptions::SaveToFile(fileName, section);
  TMemIniFile ini(fileName);
  ini.WriteString(section, "SourceFile", SourceFile);
  ini.WriteBool(section, "Header", Header);
  ini.UpdateFile();
}

void TMemorySourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TSourceOptions::LoadFromFile(fileName, section);
  TMemIniFile ini(fileName);
  SourceFile = ini.ReadString(section, "SourceFile", "");
  // A missing key loads Header as false and SourceFile as empty.
  Header = ini.ReadBool(section, "Header", false);
}

bool TMemorySourceOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const TMemorySourceOptions*>(&other);
  return o && TSourceOptions::IsEqual(other) && SourceFile == o->SourceFile && Header == o->Header;
}

// ---- memory table as a destination ----

void TTestTableWriter::BeginRow() {
  ++RowsBegun;
  // The count goes up before the check, so FailBeginRowAt names the row by its running count. If
  // nothing throws, the current row is reset to one empty string per field name.
  if (RowsBegun == FailBeginRowAt) throw Exception(FailBeginRowMessage);
  FCurrent.assign(static_cast<size_t>(FieldNames.Count()), std::string());
}

void TTestTableWriter::SetValue(int columnIndex, const std::string& value) {
  // An empty FailSetValueOn turns the switch off. A matching value throws std::bad_alloc when
  // FailSetValueOutOfMemory is set, and EConvertError otherwise.
  if (!FailSetValueOn.empty() && value == FailSetValueOn) {
    if (FailSetValueOutOfMemory) throw std::bad_alloc();
    throw EConvertError("Bad value " + value);
  }
  // at throws std::out_of_range for a column beyond the row sized in BeginRow.
  FCurrent.at(static_cast<size_t>(columnIndex)) = value;
}

void TTestTableWriter::Write() {
  // OnWrite sees each row first. In batch mode the row then waits in Pending until FlushBatch;
  // otherwise it goes straight to Rows.
  if (OnWrite) OnWrite(FCurrent);
  (BatchMode ? Pending : Rows).push_back(FCurrent);
}

void TTestTableWriter::AfterWork() {
  TMemoryDataWriter::AfterWork();
  // RowsAtAfterWork is taken before any failure switch fires, so tests see how many rows reached
  // Rows. FailAfterWorkInLibrary throws std::out_of_range rather than an engine Exception. With
  // RejectAtEnd, batch errors surface here instead of in FlushBatch.
  RowsAtAfterWork = Rows.size();
  if (FailAfterWork) throw Exception("Commit failed");
  if (FailAfterWorkInLibrary) (void)std::vector<int>().at(3);
  if (RejectAtEnd && BatchErrorCount > 0) throw Exception("Write error at index: 1");
}

void TTestTableWriter::CancelWork() {
  ++CancelWorkCount;
  TMemoryDataWriter::CancelWork();
}

void TTestTableWriter::FlushBatch() {
  ++FlushCount;
  TSampleRows batch;
  // Pending is emptied before any failure switch is checked, so a failing flush leaves no rows
  // behind, and FlushedRows records every batch size even when the flush throws. Rows grows only
  // when no switch fires.
  batch.swap(Pending);
  FlushedRows.push_back(batch.size());
  if (FailFlushOutOfMemory) throw std::bad_alloc();
  if ((BatchErrorCount > 0 && !RejectAtEnd) || FailFlush) throw Exception("Batch failed");
  Rows.insert(Rows.end(), batch.begin(), batch.end());
}

// Every memory destination matches dates with the test date matcher.
TMemoryDestOptions::TMemoryDestOptions() { SetDateFormatMatcher(std::make_unique<TTestDateMatcher>()); }

void TMemoryDestOptions::CreateDataWriters() {
  ++WriterCreations;
  // WriterCreations counts the writers built, one per call.
  FWriter = std::make_unique<TTestTableWriter>();
}

void TMemoryDestOptions::ConfigDataWriter() {
  // The writer takes the destination's field names before it is registered; BeginRow relies on
  // them to size each row.
  FWriter->FieldNames = FieldNames;
  SetDataWriter(FWriter.get());
}

void TMemoryDestOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  std::vector<std::string> entries;
  // Fields are kept as one string: entries are joined by "|", each as "name*dateformat*nullif". A
  // field A with no format and no null text is stored as "A**".
  for (int i = 0; i < DestFieldCount(); ++i)
    entries.push_back(GetDestFieldName(i) + "*" + GetDestDateFormat(i) + "*" + GetDestNullIf(i));
  TMemIniFile ini(fileName);
  ini.WriteString(section, "DestTable", Table);
  ini.WriteString(section, "DestFields", JoinStrings(entries, "|"));
  ini.UpdateFile();
}

void TMemoryDestOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  Table = ini.ReadString(section, "DestTable", "");
  std::string fields = ini.ReadString(section, "DestFields", "");
  // An empty DestFields value loads no fields, leaving only the table name.
  if (fields.empty()) return;
  TStringList entries;
  SplitToStrings(fields, '|', entries);
  for (const auto& entry : entries) {
    std::vector<std::string> parts = SplitString(entry, "*");
    // resize(3) pads missing parts with empty strings and drops any past the third, so "A" alone
    // loads as field A with no date format and no null text.
    parts.resize(3);
    AddLoadedDestItem(TDestItemInfo{parts[0], parts[1], parts[2], false});
  }
}

bool TMemoryDestOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const TMemoryDestOptions*>(&other);
  return o && TDestOptions::IsEqual(other) && Table == o->Table;
}

// ---- a folder of memory files ----

void TMemoryFolderChoiceOptions::AfterLoad() {
  Items.clear();
  for (const auto& [name, table] : MemoryFiles()) {
    // Lists every memory file whose name starts with the folder and a slash, including deeper
    // paths, in the map's sorted key order. An empty DataFolder lists nothing.
    if (!DataFolder.empty() && StartsStr(DataFolder + "/", name)) Items.push_back(name);
  }
}

void TMemoryFolderChoiceOptions::ConfigSourceItem(TSourceOptions* sourceOptions, int index) {
  // at throws std::out_of_range for an index outside the listed items.
  sourceOptions->SetSourceItem(Items.at(static_cast<size_t>(index)));
}

int TMemoryFolderChoiceOptions::IndexOfItem(const std::string& item) {
  for (size_t i = 0; i < Items.size(); ++i) {
    // SameText makes the lookup ignore letter case. The result is -1 when the item is not listed.
    if (SameText(Items[i], item)) return static_cast<int>(i);
  }
  return -1;
}

void TMemoryFolderChoiceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  ini.WriteString(section, "DataFolder", DataFolder);
  ini.UpdateFile();
}

void TMemoryFolderChoiceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  DataFolder = ini.ReadString(section, "DataFolder", "");
  // Reloading rebuilds Items from whatever the memory map holds at that moment.
  AfterLoad();
}

bool TMemoryFolderChoiceOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const TMemoryFolderChoiceOptions*>(&other);
  // Only DataFolder is compared; two choices with the same folder are equal even if their item
  // lists differ.
  return o && DataFolder == o->DataFolder;
}

// ---- user interface ----

std::unique_ptr<TWizardDlg> TRecordingSessionUI::Page(const std::string& name) {
  // Logs every page by name and returns a recording dialog, so tests compare the order of page
  // names in Calls.
  Calls.push_back(name);
  return std::make_unique<TRecordingWizardDlg>(name);
}

std::unique_ptr<TWizardDlg> TRecordingSessionUI::NewOpenFolderDlg(const std::string& fileFilters) {
  return Page("TOpenFolderDlg " + fileFilters);
}

std::unique_ptr<TDestDataViewer> TRecordingSessionUI::NewTableDestDataViewer() {
  Calls.push_back("TTableDestDataViewer");
  return std::make_unique<TRecordingDataViewer>();
}

bool TRecordingSessionUI::AskSaveChanged(TTaskSession&) {
  Calls.push_back("AskSaveChanged");
  return AnswerYes;
}

void TRecordingSessionUI::ShowSaveDialog(TTaskSession& session, bool& makeBatchFile) {
  Calls.push_back("ShowSaveDialog");
  // Passes out the preset batch choice and saves the session only when SaveAs is set. An empty
  // SaveAs saves nothing.
  makeBatchFile = MakeBatchFile;
  if (!SaveAs.empty()) session.SaveToFile(SaveAs);
}

// ---- fixture ----

void SessionTest::SetUp() {
  // Keeps any existing home variable so TearDown can restore it, then points the variable at a
  // fresh "home" directory under FDir.
  if (const char* home = std::getenv("TALLOWIN_HOME")) FProgramHome = home;
  std::filesystem::create_directory(FDir.File("home"));
  setenv("TALLOWIN_HOME", FDir.File("home").c_str(), 1);
  MemoryFiles().clear();
  BadFileRecord() = TBadFileRecord();
  RegisterBadFileCreatorMaker([] { return std::make_unique<TMemoryBadFileCreator>(); });
  TCorbeloModelMakers makers;
  // Excel sources, folder choices and table destinations are built as this file's memory types;
  // the other makers stay empty.
  makers.ExcelSourceOptions = [] { return std::make_unique<TMemorySourceOptions>(); };
  makers.FolderChoiceOptions = [] { return std::make_unique<TMemoryFolderChoiceOptions>(); };
  makers.TableDestOptions = [] { return std::make_unique<TMemoryDestOptions>(); };
  RegisterCorbeloModelMakers(makers);
  SetSessionObjectFactory(&Factory);
  SetSessionUI(&UI);
  Manager = std::make_unique<TSessionManager>();
  SetSessionManager(Manager.get());
  TLog::GetGlobalLogger()->AddAppender(&Log);
}

void SessionTest::TearDown() {
  // Unregisters in reverse order of SetUp, and clears the global manager before destroying it, so
  // no global is left pointing at a destroyed object.
  TLog::GetGlobalLogger()->RemoveAppender(&Log);
  SetSessionManager(nullptr);
  Manager.reset();
  SetSessionUI(nullptr);
  SetSessionObjectFactory(nullptr);
  RegisterCorbeloModelMakers(TCorbeloModelMakers());
  RegisterBadFileCreatorMaker(nullptr);
  // Restores the saved home variable, or removes it if none was set before SetUp.
  if (FProgramHome)
    setenv("TALLOWIN_HOME", FProgramHome->c_str(), 1);
  else
    unsetenv("TALLOWIN_HOME");
}

std::vector<std::string> SessionTest::LoggedLines(int level) const {
  std::vector<std::string> lines;
  // Memory lines: time TAB tag TAB text.
  for (const auto& line : Log.Lines()) {
    // A line with no tab is taken whole as the tagged part.
    size_t tab = line.find('\t');
    std::string tagged = tab == std::string::npos ? line : line.substr(tab + 1);
    // The level starts at debug and becomes the last tag, from Info to Fatal, that the tagged part
    // starts with. Lines at or above the requested level are kept with tag and tab removed; a line
    // with no second tab is kept whole.
    int lineLevel = LogLevelDebug;
    for (int l = LogLevelInfo; l <= LogLevelFatal; ++l) {
      if (StartsStr(LogLevelTag(l), tagged)) lineLevel = l;
    }
    if (lineLevel >= level) lines.push_back(tagged.substr(tagged.find('\t') + 1));
  }
  return lines;
}

std::unique_ptr<TConvertSession> SessionTest::NewSession(const std::string& convertType) {
  return Factory.NewSession(TConvertTypeOptions::CreateByConvertType(convertType));
}

std::unique_ptr<TConvertSession> SessionTest::NewFileSession(const std::string& file, const TStringList& fields,
                                                             const std::string& table) {
  // Builds an ExcelToTable session on a memory file, with one destination field per name and no
  // date format or null text.
  auto session = NewSession("ExcelToTable");
  SourceOf(*session).SourceFile = file;
  TMemoryDestOptions& dest = DestOf(*session);
  dest.Table = table;
  for (const auto& field : fields) dest.AddDestItem(TDestItemInfo{field, "", "", false});
  return session;
}

TMemorySourceOptions& SessionTest::SourceOf(TConvertSession& session) {
  // dynamic_cast on a reference throws std::bad_cast if the session holds other option types. The
  // same holds for DestOf and FolderOf.
  return dynamic_cast<TMemorySourceOptions&>(*session.CurrentSourceOptions());
}

TMemoryDestOptions& SessionTest::DestOf(TConvertSession& session) {
  return dynamic_cast<TMemoryDestOptions&>(*session.CurrentDestOptions());
}

TMemoryFolderChoiceOptions& SessionTest::FolderOf(TConvertSession& session) {
  // The folder choice is reached through the N item source set, so this fits only folder-shaped
  // sessions.
  auto& set = dynamic_cast<TNItemSourceSetOptions&>(*session.SourceSetOptions());
  return dynamic_cast<TMemoryFolderChoiceOptions&>(*set.GetChoiceOptions());
}
