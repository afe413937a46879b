/*
 * Checks the text that describes script classes and natives, first as returned strings, then as a
 * written file, then as the output of console commands. The static class records and the native
 * map serve as input, and the expected texts beside them are shared by the string and file tests,
 * so a changed row needs a changed text. The command tests depend on process-wide state instead:
 * the classes registered with g_Kernel and, for single descriptions, a running script server that
 * must be started first and stopped afterwards.
 */
#include "engine/script/ClassDump.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ConsoleArgs.h"
#include "core/FileStream.h"
#include "core/Kernel.h"
#include "core/Object.h"
#include "core/ref_ptr.h"
#include "engine/script/ClassDumpCommands.h"
#include "engine/script/ObjectNatives.h"
#include "script/ScriptExport.h"
#include "script/ScriptServerSetup.h"
#include "support/EngineTest.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

// Gives the rows a function to point at; the expected texts come from the rows' strings, not from
// calling it.
int Nothing(ScriptContext&) { return 0; }

// Declared ahead because the derived records take its address before its definition below g_root.
rtClass* RootRecord();

// A root, a class with every shape of row, a class with an empty table and one with none.
const ExportRow kRootRows[] = {
    ExportMethod("Ping", Nothing, "int", "", "answers"),
    ExportEnd(),
};
const ExportRow kShapeRows[] = {
    ExportMethod("Move", Nothing, "bool", "float x, float y", "moves it"),
    ExportRow{"Stack", 1, Nothing, 0, "", "int n", ""},
    ExportRow{"Other", 7, Nothing, 0, nullptr, nullptr, nullptr},
    ExportEnd(),
};
const ExportRow kNoRows[] = {ExportEnd()};

// The fourth field reaches the base record through a function. It is null here, so the heading
// stops at the name; the three records below give RootRecord and get " : public DumpRoot".
rtClass g_root = {"DumpRoot", 8, nullptr, nullptr, -1, kRootRows, 0};
rtClass g_shapes = {"DumpShapes", 8, nullptr, &RootRecord, -1, kShapeRows, 0};
rtClass g_emptyTable = {"DumpEmpty", 8, nullptr, &RootRecord, -1, kNoRows, 0};
rtClass g_noTable = {"DumpNone", 8, nullptr, &RootRecord, -1, nullptr, 0};

rtClass* RootRecord() { return &g_root; }

// The texts end at the closing brace without a line feed; the blank line between classes belongs
// to the file writer.
constexpr const char* kRootText = "Class DumpRoot\n{\n\t[M] int Ping()   /* answers */\n}";
constexpr const char* kShapesText =
    "Class DumpShapes : public DumpRoot\n{\n"
    "\t[M] bool Move( float x, float y )   /* moves it */\n"
    "\t[N] ??? Stack( int n )\n"
    "\t??? Other()\n"
    "}";
// A table holding just the end row and a null table pointer must print the same body.
constexpr const char* kEmptyText = "Class DumpEmpty : public DumpRoot\n{\n\t[Empty export table so far]\n}";
constexpr const char* kNoneText = "Class DumpNone : public DumpRoot\n{\n\t[Empty export table so far]\n}";

vokScriptServer::NativeMap Natives() {
  vokScriptServer::NativeMap natives;
  natives.emplace("zeta", vokScriptServer::NativeInfo{"", "", ""});
  natives.emplace("Alpha", vokScriptServer::NativeInfo{"int", "int a, int b", "adds"});
  return natives;
}

// The type argument must bring its own line feed, because the Build line is joined straight after
// it. That Build line repeats the string the tests pass as the build name.
std::string Header(const char* type) {
  const std::string rule = "-==- -==- -==- -==- -==- -==- -==- -==- -==- -==- -==- -==- -==- -==- -==-\n";
  return rule + "-==\n-== Log category  : Generic export description\n-== Type\t\t  : " + type +
         "-== Build         : Test build v0\n-==\n"
         "-== Note, this is a run-time info, so some functions and classes might\n"
         "-== be unavailable if, for instance, server is not loaded yet...\n-==\n" +
         rule + "\n";
}

TEST(ClassDump, DescribesClassesRowByRow) {
  EXPECT_EQ(std::string(ClassDump::DescribeClass(&g_root).c_str()), kRootText);
  EXPECT_EQ(std::string(ClassDump::DescribeClass(&g_shapes).c_str()), kShapesText);
  EXPECT_EQ(std::string(ClassDump::DescribeClass(&g_emptyTable).c_str()), kEmptyText);
  EXPECT_EQ(std::string(ClassDump::DescribeClass(&g_noTable).c_str()), kNoneText);
  // A null record gives an empty string, unlike a class without rows, which still gets a heading
  // and a body.
  EXPECT_TRUE(ClassDump::DescribeClass(nullptr).empty());

  // Object's rows are attached before its record is described, since the expected text lists them.
  vok::script::AttachObjectExports();
  EXPECT_EQ(std::string(ClassDump::DescribeClass(Object::GetClassRecord()).c_str()),
            "Class Object\n{\n"
            "\t[M] int GetRefCount()   /* return the number of references held against this instance */\n"
            "\t[M] void GetClassName()   /* get object's class name */\n"
            "}");
}

TEST(ClassDump, DescribesNativesByExactName) {
  const vokScriptServer::NativeMap natives = Natives();
  const ClassDump dump(natives, "Test build v0");
  EXPECT_EQ(std::string(dump.DescribeNatives("Alpha").c_str()), "int Alpha( int a, int b )   /* adds */");
  EXPECT_EQ(std::string(dump.DescribeNatives("zeta").c_str()), "??? zeta()");
  // Lookup is case-sensitive: "alpha" does not find "Alpha", and a miss is an empty string.
  EXPECT_TRUE(dump.DescribeNatives("alpha").empty());
  EXPECT_TRUE(dump.DescribeNatives("").empty());
}

TEST(ClassDump, WritesTheWholeDescription) {
  const vokScriptServer::NativeMap natives = Natives();
  const ClassDump dump(natives, "Test build v0");
  // The expected text keeps this order; with skipEmpty set, the first two classes drop out and the
  // rest is unchanged.
  rtClass* const classes[] = {&g_emptyTable, &g_noTable, &g_root, &g_shapes};
  // Both cases share this part, because skipEmpty affects classes and not natives: zeta is listed
  // although it has no information.
  const std::string natText =
      "** Global native functions **\n\nint Alpha( int a, int b )   /* adds */\n\n??? zeta()\n\n";
  const struct {
    bool skipEmpty;
    std::string expected;
  } cases[] = {
      {true, Header("Skiping those classes w/ empty export map\n") + "** Classes **\n\n" + kRootText + "\n\n" +
                 kShapesText + "\n\n\n\n\n" + natText},
      {false, Header("All\n") + "** Classes **\n\n" + kEmptyText + "\n\n" + kNoneText + "\n\n" + kRootText + "\n\n" +
                  kShapesText + "\n\n\n\n\n" + natText},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.File(c.skipEmpty ? "skip.txt" : "all.txt");
    {
      // The inner block ends the reference to the file before ReadFile opens the same path.
      ref_ptr<RawFile> file(new RawFile(path.c_str(), cmn::FILE_MODE_WRITE, false));
      ASSERT_TRUE(file->IsOpen());
      EXPECT_EQ(dump.WriteClasses(*file, c.skipEmpty, classes, 4), 1);
    }
    EXPECT_EQ(ReadFile(path), c.expected) << c.skipEmpty;
  }
}

int NativeForTest(funcStack&) { return 0; }

// The returned string is built from the command's temporary CStr before that temporary is
// destroyed, so no pointer into it outlives the call.
std::string RunCommand(CStr (*command)(const ConsoleArgs&), const char* line) {
  ConsoleArgs args(line);
  return command(args).c_str();
}

TEST(ClassDumpCommands, PrintUsageDescriptionsOrNotFound) {
  ASSERT_NE(StartScriptServer(*g_Kernel), nullptr);
  // Registered before the cases run, because descNative looks names up in the live server; the
  // second lookup differs only in case and must miss.
  ASSERT_EQ(g_Kernel->GetScriptServer()->RegisterNative(NativeForTest, "dumpTestNative", "int", "", "for tests"), 0);
  using vok::script::DescClassCommand;
  using vok::script::DescNativeCommand;
  const struct {
    CStr (*command)(const ConsoleArgs&);
    const char* line;
    std::string printed;
  } cases[] = {
      {DescNativeCommand, "descNative", "Usage: /descNative <native function name>\n"},
      {DescNativeCommand, "descNative dumpTestNative", "\nDescription:\nint dumpTestNative()   /* for tests */\n\n"},
      {DescNativeCommand, "descNative DumpTestNative", "\nDescription:\nNo such native found...\n\n"},
      {DescClassCommand, "descClass", "Usage: /descClass <class name>\n"},
      {DescClassCommand, "descClass vokScriptServer",
       "\nDescription:\n" + std::string(ClassDump::DescribeClass(vokScriptServer::GetClassRecord()).c_str()) + "\n\n"},
      {DescClassCommand, "descClass object", "\nDescription:\nNo such class found...\n\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(RunCommand(c.command, c.line), c.printed) << c.line;
  // Matches only the beginning, so later rows of Object can change without breaking this test.
  EXPECT_NE(RunCommand(DescClassCommand, "descClass Object").find("Class Object\n{\n\t[M] int GetRefCount()"),
            std::string::npos);
  StopScriptServer(*g_Kernel);
}

TEST(ClassDumpCommands, DescExportWritesTheFileOrSaysWhyNot) {
  TempDir dir;
  const std::string path = dir.File("export.txt");
  const std::string skipPath = dir.File("skip.txt");
  // Nothing creates the directory "missing", so the file cannot be opened there.
  const std::string blocked = dir.File("missing/export.txt");
  auto run = [](const std::string& line) {
    ConsoleArgs args(line.c_str());
    return std::string(vok::script::DescExportCommand(args, "Test build v0").c_str());
  };
  EXPECT_EQ(run("descExport"), "Usage: /descExport <file name> [skip empty? (yes by default)]\n");
  EXPECT_EQ(run("descExport " + blocked), "Could not create file " + blocked + "\n");

  // A class with no rows of its own is listed only when the flag is given and is not 1.
  g_Kernel->RegisterClass(&g_noTable);
  EXPECT_EQ(run("descExport " + path + " 0"), "Export description is saved to " + path + "\n");
  const std::string all = ReadFile(path);
  // rfind with position 0 can match only at the start, which makes this a prefix check.
  EXPECT_EQ(all.rfind(Header("All\n") + "** Classes **\n\n", 0), 0u);
  EXPECT_NE(all.find("\n\nClass Object\n{\n"), std::string::npos);
  EXPECT_NE(all.find(std::string(kNoneText) + "\n\n"), std::string::npos);
  EXPECT_NE(all.find("\n\n\n\n\n** Global native functions **\n\n"), std::string::npos);

  // Leaving the flag out means skipping, so DumpNone, listed in the first file, must be absent
  // from this one.
  EXPECT_EQ(run("descExport " + skipPath), "Export description is saved to " + skipPath + "\n");
  const std::string skipped = ReadFile(skipPath);
  EXPECT_EQ(skipped.rfind(Header("Skiping those classes w/ empty export map\n") + "** Classes **\n\n", 0), 0u);
  EXPECT_EQ(skipped.find("Class DumpNone"), std::string::npos);
}

}  // namespace
