// Which file that is already there the program may write over (or add to)
// without asking: one of the kind it writes there, or none.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/OutputFileKinds.h"
#include "support/TempDir.h"

namespace {
// The zip signature bytes followed by 40 zero bytes, which a plain string literal could not carry;
// the cases use it as binary content.
const std::string Zip = std::string("PK\x03\x04", 4) + std::string(40, '\0');
}  // namespace

TEST(OutputFileKinds, AFileIsOfTheKindWrittenThereOnlyWhenItLooksIt) {
  TempDir dir("tallowin-kinds");
  struct TCase {
    std::string Name;
    std::string Text;  // "<none>": no file
    TOutputFileKind Kind;
    bool OfKind;
  };
  // A script in the form the program writes: a shell line, a cd to the folder, then exec of
  // tallowin with session and logfile. The two shell scripts below lack that form and are not of
  // the kind.
  const std::string ourScript = "#!/bin/sh\ncd '/opt/t' || exit 1\nexec '/opt/t/tallowin' session='/s.xlf' logfile='/s.log'\n";
  // The cases show these rules. A missing or empty .xlf counts as a session, and so does text in
  // sections, with or without a byte order mark or CRLF line ends. An unclosed section header is
  // refused. A log needs a .log name with text, or a stamped line. A .sql name in either case
  // makes an SQL script.
  const TCase cases[] = {
      {"new.xlf", "<none>", TOutputFileKind::Session, true},
      {"empty.xlf", "", TOutputFileKind::Session, true},
      {"s.xlf", "\xEF\xBB\xBF[Load]\r\nConvertType=ExcelToTable\r\n[TargetDB]\r\nServer=x\r\n", TOutputFileKind::Session, true},
      {"s.xlf", "[convert]\nA = 1\n# note\n", TOutputFileKind::Session, true},
      {"book.xlsx", Zip, TOutputFileKind::Session, false},
      {"data.csv", "id;name\n1;Ann\n", TOutputFileKind::Session, false},
      {"keys.ini", "[DBImport]\nTargetDBType=SQLite\n", TOutputFileKind::Session, false},
      {"half.xlf", "[Load\nA=1\n", TOutputFileKind::Session, false},
      {"day.log", "anything at all\n", TOutputFileKind::Log, true},
      {"run.txt", "[2024-05-01 10.00.00.123] Start tallowin\r\n", TOutputFileKind::Log, true},
      {"notes.txt", "call Ann\n", TOutputFileKind::Log, false},
      {"book.xlsx", Zip, TOutputFileKind::Log, false},
      {"bin.log", Zip, TOutputFileKind::Log, false},
      {"out.sql", "insert into t values (1);\n", TOutputFileKind::SqlScript, true},
      {"OUT.SQL", "", TOutputFileKind::SqlScript, true},
      {"data.csv", "id;name\n", TOutputFileKind::SqlScript, false},
      {"s.sh", ourScript, TOutputFileKind::BatchFile, true},
      {"mine.sh", "#!/bin/bash\necho mine\n", TOutputFileKind::BatchFile, false},
      {"own.sh", "#!/bin/sh\necho mine\n", TOutputFileKind::BatchFile, false},
      {"book.xlsx", Zip, TOutputFileKind::BatchFile, false},
  };
  // Numbers the folders, one per case.
  int n = 0;
  for (const TCase& c : cases) {
    // Each case in a folder of its own: the same names come back with other texts.
    std::string folder = dir.File(std::to_string(n++));
    std::filesystem::create_directory(folder);
    std::string path = folder + "/" + c.Name;
    if (c.Text != "<none>") WriteFileText(path, c.Text);
    EXPECT_EQ(IsFileOfKind(path, c.Kind), c.OfKind) << c.Name << ": " << c.Text;
  }
  // A folder where the file would go is of no kind.
  EXPECT_FALSE(IsFileOfKind(dir.Path(), TOutputFileKind::Log));
}

// A path with no file and an existing session file both give empty text. Only a file of another
// kind is refused, with a message naming it in quotes.
TEST(OutputFileKinds, ASessionIsRefusedOnlyWhereAFileOfAnotherKindIsThere) {
  TempDir dir("tallowin-kinds");
  WriteFileText(dir.File("book.xlsx"), Zip);
  WriteFileText(dir.File("s.xlf"), "[Load]\nA=1\n");
  EXPECT_EQ(SessionFileRefusal(dir.File("new.xlf")), "");
  EXPECT_EQ(SessionFileRefusal(dir.File("s.xlf")), "");
  EXPECT_EQ(SessionFileRefusal(dir.File("book.xlsx")),
            "\"" + dir.File("book.xlsx") + "\" is not a session file, so the session is not saved into it; the file "
            "stays as it is. Please choose another file.");
}
