/*
 * Checks how the session object factory and session manager behave with the memory-backed models,
 * the recording UI and the batch creator that the fixture registers. Session files are recognised
 * by extension, and a session file's kind and type keys are either resolved or refused. Each
 * convert type gets its own source, destination and item-map objects, and the factory asks the UI
 * for wizard pages in a set order. The manager asks before saving and hands a saved session to a
 * batch creator. Most errors are compared by their whole message text through MessageOf, so the
 * wording of each factory error is pinned here. A local factory subclass fills in the N To N
 * objects so that one session can be driven item by item.
 */
#include <gtest/gtest.h>

#include "SessionTestSupport.h"
#include "app/FileUtils.h"
#include "app/SysUtils.h"
#include "engine/BatchFileCreator.h"
#include "engine/ConvertSessionExecutor.h"
#include "engine/ConvertTypeOptions.h"
#include "engine/DestSetOptions.h"
#include "engine/ItemMapOptions.h"
#include "engine/LogConvertOutputer.h"
#include "engine/SourceSetOptions.h"

namespace {
// Runs the work and returns the Message of any Exception it throws, or "(no error)" when it
// returns normally. Exceptions of other types are not caught here, so a wrong error type still
// surfaces in the test.
std::string MessageOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no error)";
}

// Builds convert-type options from a convert-type name. The caller owns the result and passes it
// by reference to the factory builders below.
std::unique_ptr<TConvertTypeOptions> Types(const std::string& convertType) {
  return TConvertTypeOptions::CreateByConvertType(convertType);
}

// Writes each call into the list it was given instead of showing a window. Execute always reports
// success, so the creator's flow goes on past it.
class RecordingBatchDialog : public TBatchFileDialog {
public:
  explicit RecordingBatchDialog(std::vector<std::string>& calls) : FCalls(calls) {}
  void SetSessionFile(const std::string& fileName) override { FCalls.push_back("SetSessionFile " + fileName); }
  bool Execute() override {
    FCalls.push_back("Execute");
    return true;
  }

private:
  // Refers to the creator's Calls, so calls from the dialog and from the creator land in one
  // ordered list. The creator must outlive every dialog it returns.
  std::vector<std::string>& FCalls;
};

// Records NewDialog and hands its own list to the new dialog, so a test sees the whole sequence,
// e.g. NewDialog, SetSessionFile, Execute.
class RecordingBatchFileCreator : public TBatchFileCreator {
public:
  std::unique_ptr<TBatchFileDialog> NewDialog() override {
    Calls.push_back("NewDialog");
    return std::make_unique<RecordingBatchDialog>(Calls);
  }
  std::vector<std::string> Calls;
};
}  // namespace

using SessionFactoryTest = SessionTest;

// Only lowercase .xlf and .xln count as session files. A capital extension, a trailing .bak, no
// extension, an extension on a directory part and .xls are refused, while a dotted name in a
// deeper path is accepted. GetKindByExtension does accept ".XLF". Unknown extensions and kinds
// give empty strings.
TEST_F(SessionFactoryTest, SessionFilesByExtension) {
  const std::pair<const char*, bool> cases[] = {{"a.xlf", true},      {"a.xln", true},  {"a.XLF", false},
                                                {"a.xlf.bak", false}, {"a", false},     {"dir.xlf/a", false},
                                                {"/x/y.b.xln", true}, {"a.xls", false}};
  for (const auto& [name, expected] : cases) EXPECT_EQ(Factory.IsSessionFile(name), expected) << name;
  EXPECT_EQ(Factory.GetKindByExtension(".XLF"), "ExcelToTable");
  EXPECT_EQ(Factory.GetKindByExtension(".xln"), "ExcelSetToTable");
  EXPECT_EQ(Factory.GetKindByExtension(".txt"), "");
  EXPECT_EQ(Factory.GetFileSetting("ExcelSetToTable").Filter, "N To 1 Excel Load Session (*.xln)|*.xln");
  EXPECT_EQ(Factory.GetFileSetting("ExcelSetToTable").Section, "Load");
  EXPECT_EQ(Factory.GetFileSetting("Other").DefaultExt, "");
}

// IsSessionFile refuses "a.XLF", yet OpenSession still takes the ExcelToTable kind from the
// capital extension when the file's only section is unrelated, and it builds 1 To 1 item-map
// options.
TEST_F(SessionFactoryTest, OpenSessionFindsTheKindOfACapitalExtension) {
  MemoryFiles()[""] = MakeTable(1, 1);
  std::string file = Path("a.XLF");
  WriteFileText(file, "[Other]\n");
  std::unique_ptr<TTaskSession> session = Factory.OpenSession(file);
  auto* convert = dynamic_cast<TConvertSession*>(session.get());
  ASSERT_NE(convert, nullptr);
  EXPECT_EQ(convert->ConvertTypeOptions()->ConvertType, "ExcelToTable");
  EXPECT_NE(dynamic_cast<T1To1ItemMapOptions*>(convert->ItemMapOptions()), nullptr);

  // An unknown extension without a recognised section names no source type.
  std::string other = Path("a.txt");
  WriteFileText(other, "[Other]\n");
  // The message ends right after the colon because no source type name is found to append.
  EXPECT_EQ(MessageOf([&] { Factory.OpenSession(other); }), "TCorbeloSessionObjectFactory.NewSourceOptions Error: ");
}

// A hand-written session's kind and types are the program's in any letter
// case; any other is refused by its key with the kinds there are.
TEST_F(SessionFactoryTest, ASessionOfAKindTheProgramDoesNotHaveIsRefusedByItsKey) {
  MemoryFiles()[""] = MakeTable(1, 1);
  std::string file = Path("a.xlf");
  // Values in any letter case must come back in the program's own spelling, as the expectations
  // below show.
  WriteFileText(file, "[Load]\nConvertType=exceltotable\nSourceType=EXCEL\nDestType=table\n");
  std::unique_ptr<TTaskSession> session = Factory.OpenSession(file);
  auto* convert = dynamic_cast<TConvertSession*>(session.get());
  ASSERT_NE(convert, nullptr);
  EXPECT_EQ(convert->ConvertTypeOptions()->ConvertType, "ExcelToTable");
  EXPECT_EQ(convert->ConvertTypeOptions()->SourceType, "Excel");
  EXPECT_EQ(convert->ConvertTypeOptions()->DestType, "Table");
  // Each refused case rewrites the same file. The error names the key whose value is unknown and
  // lists that key's accepted values. The last case has no ConvertType line, and its error is
  // still about DestType.
  const std::pair<const char*, const char*> refused[] = {
      {"ConvertType=ExcelToTabel\nSourceType=Excel\nDestType=Table\n",
       "Unknown value \"ExcelToTabel\" of the session key \"ConvertType\". The accepted values are: ExcelToTable, "
       "ExcelSetToTable (in any letter case)."},
      {"ConvertType=ExcelToTable\nSourceType=Exel\nDestType=Table\n",
       "Unknown value \"Exel\" of the session key \"SourceType\". The accepted values are: Excel, ExcelSet (in any "
       "letter case)."},
      {"SourceType=Excel\nDestType=Tables\n",
       "Unknown value \"Tables\" of the session key \"DestType\". The accepted values are: Table (in any letter case)."},
  };
  for (const auto& [lines, message] : refused) {
    WriteFileText(file, std::string("[Load]\n") + lines);
    EXPECT_EQ(MessageOf([&] { Factory.OpenSession(file); }), message) << lines;
  }
}

// A 1 To 1 type builds single-item source and destination sets. An N To 1 type builds a set of
// Excel items, a single destination, N To 1 item-map options and six models.
TEST_F(SessionFactoryTest, ShapesOfASession) {
  auto oneToOne = NewSession("ExcelToTable");
  EXPECT_NE(dynamic_cast<T1ItemSourceSetOptions*>(oneToOne->SourceSetOptions()), nullptr);
  EXPECT_NE(dynamic_cast<T1ItemDestSetOptions*>(oneToOne->DestSetOptions()), nullptr);
  EXPECT_EQ(oneToOne->CurrentSourceOptions()->SetType, "SetType1To1");

  auto folder = NewSession("ExcelSetToTable");
  auto* set = dynamic_cast<TNItemSourceSetOptions*>(folder->SourceSetOptions());
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetItemType(), "Excel");
  EXPECT_EQ(set->GetSetType(), "SetTypeNTo1");
  EXPECT_EQ(folder->CurrentSourceOptions()->SetType, "SetTypeNTo1");
  EXPECT_NE(dynamic_cast<T1ItemDestSetOptions*>(folder->DestSetOptions()), nullptr);
  EXPECT_NE(dynamic_cast<TNTo1ItemMapOptions*>(folder->ItemMapOptions()), nullptr);
  EXPECT_EQ(folder->Models().size(), 6u);

  // ExcelToTableSet has no set shape in this factory. Each of the three builders refuses it with
  // the same types text, which shows an empty SourceStoreType.
  const std::string types = "ConvertType: ExcelToTableSet, SourceType: Excel, DestType: TableSet, SourceStoreType: ";
  auto bad = Types("ExcelToTableSet");
  EXPECT_EQ(MessageOf([&] { Factory.NewSourceSetOptions(*bad); }),
            "TConvertSessionObjectFactory.NewSourceSetOptions Error ConvertTypeOptions: " + types);
  EXPECT_EQ(MessageOf([&] { Factory.NewDestSetOptions(*bad); }),
            "TConvertSessionObjectFactory.NewDestSetOptions Error ConvertTypeOptions: " + types);
  EXPECT_EQ(MessageOf([&] { Factory.NewItemMapOptions(*bad); }),
            "TConvertSessionObjectFactory.NewItemMapOptions Error ConvertTypeOptions: " + types);
  // This product offers no N To N session.
  EXPECT_THROW(NewSession("ExcelSetToTableSet"), ENotSupportedError);
}

// Unknown type names are refused with the name appended. Lowercase "excel" is refused by
// NewSourceSetChoiceOptions, so that lookup depends on letter case.
TEST_F(SessionFactoryTest, ProductObjectsByType) {
  EXPECT_EQ(MessageOf([&] { Factory.NewSourceOptions("Txt"); }), "TCorbeloSessionObjectFactory.NewSourceOptions Error: Txt");
  EXPECT_EQ(MessageOf([&] { Factory.NewSourceSetChoiceOptions("excel"); }),
            "TCorbeloSessionObjectFactory.NewSourceSetChoiceOptions Error: excel");
  EXPECT_EQ(MessageOf([&] { Factory.NewDestOptions("TableSet"); }),
            "TCorbeloSessionObjectFactory.NewDestOptions Error: TableSet");
  EXPECT_EQ(MessageOf([&] { Factory.NewDestDataViewer("Txt"); }),
            "TCorbeloSessionObjectFactory.NewDestDataViewerError DestType: Txt");
  // A TableSet viewer is still built, although NewDestOptions refuses the same name.
  EXPECT_NE(Factory.NewDestDataViewer("TableSet"), nullptr);
  EXPECT_EQ(Factory.NewFileDestObject(nullptr), nullptr);

  // Without the registered models the product's objects are not available yet.
  RegisterCorbeloModelMakers(TCorbeloModelMakers());
  // With empty makers, an Excel source fails with an Exception naming the class it lacks, while
  // Table destinations and Excel set choices throw ENotSupportedError. SetUp registers the makers
  // again for each test.
  EXPECT_EQ(MessageOf([&] { Factory.NewSourceOptions("Excel"); }),
            "TCorbeloSessionObjectFactory.NewSourceOptions: TExcelSourceOptions is not available yet.");
  EXPECT_THROW(Factory.NewDestOptions("Table"), ENotSupportedError);
  EXPECT_THROW(Factory.NewSourceSetChoiceOptions("Excel"), ENotSupportedError);
}

// Only the N To 1 folder type gets a source-set page; the 1 To 1 type is refused with its full
// types text, including the SourceStoreType set here. UI.Calls lists the pages in call order: the
// folder page with its filter, the Excel open page for both shapes, the table target page, a
// preview summary for ExcelToTable but a simple one for ExcelToTxt, and a different output page
// for each shape.
TEST_F(SessionFactoryTest, WizardPages) {
  auto oneToOne = Types("ExcelToTable");
  oneToOne->SourceStoreType = "File";
  auto folder = Types("ExcelSetToTable");
  EXPECT_EQ(MessageOf([&] { Factory.NewSourceSetDlg(*oneToOne); }),
            "TCorbeloSessionObjectFactory.NewSourceSetDlg Error: ConvertType: ExcelToTable, SourceType: Excel, "
            "DestType: Table, SourceStoreType: File");
  Factory.NewSourceSetDlg(*folder);
  Factory.NewOpenSourceDlg(*oneToOne);
  Factory.NewOpenSourceDlg(*folder);
  Factory.NewSetTargetDlg(*folder);
  Factory.NewSummaryDlg(*oneToOne);
  Factory.NewSummaryDlg(*Types("ExcelToTxt"));
  Factory.NewOutputDlg(*oneToOne);
  Factory.NewOutputDlg(*folder);
  Factory.NewItemMapDlg();
  EXPECT_EQ(UI.Calls, (std::vector<std::string>{"TOpenFolderDlg *.*", "TOpenExcelDlg",
                                                 "TOpenExcelDlg", "TSetTableDlg", "TPreviewSummaryDlg",
                                                 "TSimpleSummaryDlg", "TOutputDlg", "TOutputAllDlg", "TItemMapDlg"}));
  auto txt = Types("TxtToTxt");
  EXPECT_EQ(MessageOf([&] { Factory.NewOpenSourceDlg(*txt); }),
            "TCorbeloSessionObjectFactory.NewOpenSourceDlg Error: " + txt->GetTypesText());
  EXPECT_EQ(MessageOf([&] { Factory.NewSetTargetDlg(*txt); }),
            "TCorbeloSessionObjectFactory.NewSetTargetDlg Error: " + txt->GetTypesText());
  // The N To 1 folder type gets no target-set page.
  EXPECT_THROW(Factory.NewSetTargetSetDlg(*folder), ENotSupportedError);

  // The command line has no windows.
  SetSessionUI(nullptr);
  // With no session UI registered, asking for a page throws ENotSupportedError.
  EXPECT_THROW(Factory.NewOpenSourceDlg(*oneToOne), ENotSupportedError);
}

// The check depends on letter case, and set, table and empty type names are not file sources.
TEST_F(SessionFactoryTest, FileSourceTypes) {
  for (const char* type : {"Txt", "Csv", "Tsv", "Ini", "Excel", "Xml", "Json", "Rdf"})
    EXPECT_TRUE(TConvertSessionObjectFactory::IsFileSourceType(type)) << type;
  for (const char* type : {"excel", "ExcelSet", "Table", ""})
    EXPECT_FALSE(TConvertSessionObjectFactory::IsFileSourceType(type)) << type;
}

TEST_F(SessionFactoryTest, ExecutorsAndOutputers) {
  EXPECT_NE(dynamic_cast<TConvertSessionExecutor*>(Factory.NewExecutor("x.xlf").get()), nullptr);
  std::unique_ptr<TOutputer> outputer = Factory.NewOutputer("x.xlf", "run.log");
  ASSERT_NE(dynamic_cast<TLogConvertOutputer*>(outputer.get()), nullptr);
  // The outputer keeps the log file name it was given.
  EXPECT_EQ(outputer->GetLogFile(), "run.log");
}

// A session with nothing filled in is not asked about. Once a source file and a table are set,
// PromptSaveChanges asks the UI and returns its answer. After saving to a file, an unchanged
// session is no longer asked about.
TEST_F(SessionFactoryTest, PromptSaveChanges) {
  MemoryFiles()["in/a.xls"] = MakeTable(2, 2);
  auto session = NewSession("ExcelToTable");
  EXPECT_FALSE(Manager->PromptSaveChanges(*session));  // empty: no question
  EXPECT_TRUE(UI.Calls.empty());

  SourceOf(*session).SourceFile = "in/a.xls";
  DestOf(*session).Table = "T";
  EXPECT_TRUE(Manager->PromptSaveChanges(*session));
  UI.AnswerYes = false;
  EXPECT_FALSE(Manager->PromptSaveChanges(*session));
  EXPECT_EQ(UI.Calls, (std::vector<std::string>{"AskSaveChanged", "AskSaveChanged"}));

  session->SaveToFile(Path("s.xlf"));
  UI.Calls.clear();
  EXPECT_FALSE(Manager->PromptSaveChanges(*session));  // saved and unchanged
  EXPECT_TRUE(UI.Calls.empty());
}

// With SaveAs empty the recording UI saves nothing, and SaveSessionAs returns false without
// reaching the batch creator. When a file is saved with the batch option ticked, the creator opens
// its dialog, gives it the saved file and executes it. Without the tick nothing is recorded. Show
// alone opens and executes a dialog with no session file.
TEST_F(SessionFactoryTest, SaveSessionAsWithBatchFile) {
  MemoryFiles()["in/a.xls"] = MakeTable(2, 2);
  RecordingBatchFileCreator batch;
  Manager->SetBatchFileCreator(&batch);
  auto session = NewFileSession("in/a.xls", {"A", "B"});

  EXPECT_FALSE(Manager->SaveSessionAs(*session));  // cancelled
  EXPECT_TRUE(batch.Calls.empty());

  UI.SaveAs = Path("s.xlf");
  UI.MakeBatchFile = true;
  EXPECT_TRUE(Manager->SaveSessionAs(*session));
  EXPECT_EQ(batch.Calls, (std::vector<std::string>{"NewDialog", "SetSessionFile " + Path("s.xlf"), "Execute"}));

  batch.Calls.clear();
  UI.MakeBatchFile = false;
  EXPECT_TRUE(Manager->SaveSessionAs(*session));
  EXPECT_TRUE(batch.Calls.empty());
  batch.Show();
  EXPECT_EQ(batch.Calls, (std::vector<std::string>{"NewDialog", "Execute"}));
}

// ---- N To N, with the objects this product does not supply ----

namespace {
// Maps "in/b.xls" to a new destination, every other item to "T_" + its short name.
class TestTranslator : public TItemTranslator {
public:
  std::string Translate(const std::string& itemName) override {
    return itemName == "in/b.xls" ? "to be created" : "T_" + ExtractFileNameNoExt(itemName);
  }
  void SaveToFile(const std::string&, const std::string&) override {}
  void LoadFromFile(const std::string&, const std::string&) override {}
  bool IsEqual(const TDataConvertModel&) const override { return true; }
};

// Writes each item's destination name into the memory destination's Table and records "source ->
// dest", so the test can check which pairs were selected and in what order.
class TestDestItemSet : public TDestItemSetObject {
public:
  void SelectDestItem(const TReferableItems& items, TDestOptions* dest) override {
    // Assumes the destination is the fixture's memory options, which SetUp registers as the table
    // destination maker.
    static_cast<TMemoryDestOptions*>(dest)->Table = items.DestName;
    Selected.push_back(items.SourceName + " -> " + items.DestName);
  }
  std::string GetDestText() override { return "tables"; }
  void SaveToFile(const std::string&, const std::string&) override {}
  void LoadFromFile(const std::string&, const std::string&) override {}
  bool IsEqual(const TDataConvertModel&) const override { return true; }
  std::vector<std::string> Selected;
};

// Supplies the destination item set and both translators that the product factory lacks, so an
// ExcelSetToTableSet session can be built instead of throwing ENotSupportedError as it does in
// ShapesOfASession.
class NToNFactory : public TCorbeloSessionObjectFactory {
public:
  std::unique_ptr<TDestItemSetObject> NewDestItemSetObject(const std::string&) override {
    return std::make_unique<TestDestItemSet>();
  }
  std::unique_ptr<TItemTranslator> NewSourceItemTranslator(const std::string&) override {
    return std::make_unique<TestTranslator>();
  }
  std::unique_ptr<TItemTranslator> NewDestItemTranslator(const std::string&) override {
    return std::make_unique<TestTranslator>();
  }
};
}  // namespace

// AfterLoad lists the three files under "in". The first is deselected, so ItemCount is 2 and
// SelectItem counts only selected entries: index 0 is in/b.xls and index 1 is in/c.xls. The
// translator turns in/c.xls into T_c, which lands both in the map item's DestName and in the
// destination set.
TEST_F(SessionFactoryTest, NToNSelectsEachSelectedItemWithItsOwnDestination) {
  for (const char* name : {"in/a.xls", "in/b.xls", "in/c.xls"}) MemoryFiles()[name] = MakeTable(2, 2);
  NToNFactory factory;
  auto session = factory.NewSession(Types("ExcelSetToTableSet"));
  FolderOf(*session).DataFolder = "in";
  FolderOf(*session).AfterLoad();
  auto& map = dynamic_cast<TNToNItemMapOptions&>(*session->ItemMapOptions());
  auto& set = dynamic_cast<TNItemSourceSetOptions&>(*session->SourceSetOptions());
  FillItemMapItems(map.Items(), set.GetSourceItemNames());
  map.Items()[0].Selected = false;
  EXPECT_EQ(session->ItemCount(), 2);

  session->SelectItem(0);
  EXPECT_EQ(SourceOf(*session).SourceFile, "in/b.xls");
  EXPECT_EQ(DestOf(*session).Table, "in/b.xls");  // "To Be Created": the item's short name
  EXPECT_TRUE(DestOf(*session).IsNToNMode);
  session->SelectItem(1);
  EXPECT_EQ(DestOf(*session).Table, "T_c");
  EXPECT_EQ(map.Items()[2].DestName, "T_c");
  auto& dests = dynamic_cast<TestDestItemSet&>(*dynamic_cast<TNItemDestSetOptions&>(*session->DestSetOptions()).GetDestItemSet());
  EXPECT_EQ(dests.Selected, (std::vector<std::string>{"in/b.xls -> in/b.xls", "in/c.xls -> T_c"}));
  // Index 2 is past the two selected items and is refused with the index in the message.
  EXPECT_EQ(MessageOf([&] { session->SelectItem(2); }), "TNToNItemMapOptions.GetOriginIndex(2)");

  // An empty destination name matches any other, but two different named destinations do not
  // match, and neither does a different Selected flag.
  TItemMapItem item{true, "a", ""};
  EXPECT_TRUE(item.IsEqual(TItemMapItem{true, "a", "X"}));  // no destination named: any
  EXPECT_FALSE((TItemMapItem{true, "a", "Y"}).IsEqual(TItemMapItem{true, "a", "X"}));
  EXPECT_FALSE(item.IsEqual(TItemMapItem{false, "a", ""}));
}
