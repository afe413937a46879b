// The pieces of a crash report that need no crash: kinds, short names and number formats.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/crash/CrashText.h"
#include "platform/crash/ExceptionKinds.h"
#include "platform/crash/ModuleTable.h"
#include "platform/crash/SymbolNames.h"

namespace {

// The blank after "DBG CONTROL C" belongs to the text. The last code has a constant but no text in
// the table, so it reads like an unknown one.
TEST(ExceptionKinds, NamesEveryCodeOfTheTableAndNoOther) {
  EXPECT_STREQ(plat::ExceptionKindText(0xC0000005), "ACCESS VIOLATION");
  EXPECT_STREQ(plat::ExceptionKindText(0x40010005), "DBG CONTROL C ");
  EXPECT_STREQ(plat::ExceptionKindText(0xC00000FD), "STACK OVERFLOW");
  EXPECT_STREQ(plat::ExceptionKindText(0xC0000092), "FLT STACK CHECK");
  EXPECT_STREQ(plat::ExceptionKindText(0x12345678), "<unkown exception>");
  EXPECT_STREQ(plat::ExceptionKindText(plat::EXC_FATAL_APP_EXIT), "<unkown exception>");
}

TEST(ExceptionKinds, SignalsStandForTheirCodes) {
  // A bad address and a stack overflow can arrive as the same signal with the same detail; only
  // the last argument tells them apart.
  EXPECT_EQ(plat::ExceptionCodeFromSignal(SIGSEGV, SEGV_MAPERR, false), plat::EXC_ACCESS_VIOLATION);
  EXPECT_EQ(plat::ExceptionCodeFromSignal(SIGSEGV, SEGV_MAPERR, true), plat::EXC_STACK_OVERFLOW);
  EXPECT_EQ(plat::ExceptionCodeFromSignal(SIGFPE, FPE_INTDIV, false), plat::EXC_INT_DIVIDE_BY_ZERO);
  EXPECT_EQ(plat::ExceptionCodeFromSignal(SIGFPE, FPE_FLTDIV, false), plat::EXC_FLT_DIVIDE_BY_ZERO);
  EXPECT_EQ(plat::ExceptionCodeFromSignal(SIGBUS, BUS_ADRALN, false), plat::EXC_DATATYPE_MISALIGNMENT);
  EXPECT_EQ(plat::ExceptionCodeFromSignal(SIGILL, ILL_ILLOPN, false), plat::EXC_ILLEGAL_INSTRUCTION);
  EXPECT_EQ(plat::ExceptionCodeFromSignal(SIGTRAP, SI_TKILL, false), plat::EXC_BREAKPOINT);
}

// An empty shortName means that the linker name is one the reader gives up on.
struct NameCase {
  const char* linkerName;
  const char* shortName;
};

// In _ZN5Scene4DrawEv, N opens a qualified name, 5 and 4 are the lengths of Scene and Draw, and E
// closes it; the parameters after it are dropped, as is the K of a const method. C2 repeats the
// class name for a constructor and D0 adds "~" for a destructor. A template name, a length that
// runs past the end and a bare prefix give an empty result.
TEST(SymbolNames, ReadsTheQualifiedNameOfCommonManglings) {
  const NameCase cases[] = {
      {"main", "main"},
      {"_Z4Drawv", "Draw"},
      {"_ZN5Scene4DrawEv", "Scene::Draw"},
      {"_ZNK3gfx6Screen5WidthEv", "gfx::Screen::Width"},
      {"_ZN6WidgetC2Ev", "Widget::Widget"},
      {"_ZN6WidgetD0Ev", "Widget::~Widget"},
      {"_ZNSt6vectorIiSaIiEE9push_backERKi", ""},
      {"_ZN99Short", ""},
      {"_ZN", ""},
  };
  for (const NameCase& c : cases) {
    char out[64];
    plat::ShortSymbolName(c.linkerName, out, sizeof out);
    EXPECT_STREQ(out, c.shortName) << c.linkerName;
  }
  // Room for five characters and the terminator: "Scene::Draw" is cut, but still ends properly.
  char tiny[6];
  plat::ShortSymbolName("_ZN5Scene4DrawEv", tiny, sizeof tiny);
  EXPECT_STREQ(tiny, "Scene");
}

TEST(CrashText, FormatsAsThePrintfFormsOfTheReport) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  {
    // The inner block ends this object before the write end of the pipe is closed, so its
    // destructor still finds the descriptor open.
    plat::CrashText text(pipeEnds[1]);
    // Widths are minimums: 0 is padded to eight digits, while the twelve digits of 7F0012345678
    // are all kept.
    text.Hex(0, 8).Text("|").Hex(0xC0000005, 8).Text("|").Hex(0x7F0012345678, 8).Text("|");
    text.Signed(12).Text("|").Signed(0).Text("|").Signed(-3).Text("|").Unsigned(7, 3).Text("|");
    text.LowerHex(0xABC, 8).Text("|").Integer(5).Text("|").Integer(-5);
  }
  close(pipeEnds[1]);
  char buffer[256] = {};
  // One thread can write first and read later because the 58 characters fit in the pipe's own
  // buffer.
  const ssize_t length = read(pipeEnds[0], buffer, sizeof buffer - 1);
  close(pipeEnds[0]);
  EXPECT_EQ(std::string(buffer, length > 0 ? length : 0), "00000000|C0000005|7F0012345678|+12|+0|-3|  7|00000abc|5|-5");
  char number[8];
  plat::CrashText::FormatNumber(42, 4, number, sizeof number);
  EXPECT_STREQ(number, "0042");
}

TEST(ModuleTable, FindsThisProgramAndNamesItsExportedFunctions) {
  // Fills the table that Find searches, so it comes first.
  plat::ModuleTable::Refresh();
  const auto here = reinterpret_cast<uintptr_t>(&plat::ModuleTable::Refresh);
  const plat::CrashModule* module = plat::ModuleTable::Find(here);
  ASSERT_NE(module, nullptr);
  EXPECT_STREQ(module->name, "tests_platform_crash");
  plat::CrashSymbol symbol{};
  // One byte past the start stands for an address inside the function, as in a stack walk; the
  // symbol must still give the function's start.
  ASSERT_TRUE(plat::ModuleTable::Name(*module, here + 1, symbol));
  EXPECT_STREQ(symbol.name, "_ZN4plat11ModuleTable7RefreshEv");
  EXPECT_EQ(symbol.address, here);
  EXPECT_EQ(plat::ModuleTable::Find(0), nullptr);
}

}  // namespace
