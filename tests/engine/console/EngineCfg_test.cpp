/*
 * Checks how the engine's configuration record owns its console and variables. The first tests use
 * the kernel's own record and the name it is published under; the others build local records, so
 * their consoles and defaults are independent of it. The lifetime and clone tests cover what a
 * console keeps once it is separated from a record: no registered variables.
 */
#include "core/EngineCfg.h"

#include <gtest/gtest.h>

#include <string>

#include "core/CVar.h"
#include "core/Console.h"
#include "core/Kernel.h"

namespace {

TEST(EngineCfgKernel, KernelPublishesItsConsoleAsClassOne) {
  EngineCfg& cfg = g_Kernel->GetEngineCfg();
  ASSERT_NE(cfg.m_console, nullptr);
  EXPECT_EQ(g_Kernel->FindObject("console"), cfg.m_console);
  EXPECT_EQ(vokConsole::GetClassRecord()->m_index, 1);
  EXPECT_EQ(cfg.m_console->GetRefCount(), 1);
  EXPECT_STREQ(cfg.m_console->GetClassName(), "vokConsole");
  EXPECT_EQ(cfg.m_mainWnd, nullptr);
}

// Both creating and destroying a second record must leave the name "console" alone; the last check
// runs after the second record's destructor.
TEST(EngineCfgKernel, ASecondRecordLeavesThePublishedConsole) {
  vokConsole* published = g_Kernel->GetEngineCfg().m_console;
  {
    EngineCfg second;
    EXPECT_NE(second.m_console, published);
    EXPECT_EQ(g_Kernel->FindObject("console"), published);
  }
  EXPECT_EQ(g_Kernel->FindObject("console"), published);
}

// The bits are what GetColor returns whatever the variable's type: 0.5 gives its float pattern
// 0x3F000000, 8 stays 8, and plain text gives 0. Colours are written red, green, blue, alpha and
// packed with alpha on top, so "0 0 255 0" becomes 0x000000FF.
struct DefaultCase {
  const char* name;
  const char* text;
  uint32_t bits;
};

TEST(EngineCfgDefaults, UnloadedRecordHoldsTheDeclaredDefaults) {
  EngineCfg cfg;
  const DefaultCase cases[] = {
      {"markerColor0", "0 0 0 0", 0},
      {"markerColor9", "0 0 255 0", 0x000000FF},
      {"markerColor8", "128 128 128 0", 0x00808080},
      {"conSize", "0.5", 0x3F000000},
      {"d3dVersion", "8", 8},
      {"codePageName", "windows-1251", 0},
      {"campaign", "c1", 0},
      {"netGameName", "New game", 0},
      {"pathToResource", "data\\if\\strings\\uiEditStrings.xml", 0},
      {"modelAmbient", "160 160 160 255", 0xFFA0A0A0},
      {"vidTexLodBias", "-1.0", 0xBF800000},
      {"minthunderperiod", "30000", 30000},
  };
  // Paired with the cases by index, so both lists must be kept in the same order and length.
  const CVar* vars[] = {&cfg.m_markerColor[0], &cfg.m_markerColor[9], &cfg.m_markerColor[8], &cfg.m_conSize,
                        &cfg.m_d3dVersion,     &cfg.m_codePageName,   &cfg.m_campaign,       &cfg.m_netGameName,
                        &cfg.m_pathToResource, &cfg.m_modelAmbient,   &cfg.m_vidTexLodBias,  &cfg.m_minthunderperiod};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_STREQ(vars[i]->GetName(), cases[i].name);
    EXPECT_STREQ(vars[i]->GetText(), cases[i].text) << cases[i].name;
    EXPECT_STREQ(vars[i]->GetDefault(), cases[i].text) << cases[i].name;
    EXPECT_EQ(vars[i]->GetColor(), cases[i].bits) << cases[i].name;
  }
  EXPECT_EQ(cfg.m_vidWidth.GetFlags(), CVAR_READONLY);
  EXPECT_EQ(cfg.m_conSize.GetFlags(), 0);
}

// The count covers the variables the console knows, so it has to change whenever one is registered
// or dropped. Those named in the loop are members of the record that the console cannot look up.
TEST(EngineCfgDefaults, ThunderAndMarkerKeysStayOutsideTheConsole) {
  EngineCfg cfg;
  EXPECT_EQ(cfg.m_console->GetVariables().size(), 113u);
  for (const char* name : {"minthunderperiod", "maxthunderduty", "markerColor0", "markerColor15"}) {
    EXPECT_EQ(cfg.m_console->FindVariable(name), nullptr) << name;
  }
  EXPECT_EQ(cfg.m_console->FindVariable("blurShadows"), &cfg.m_blurShadows);
  EXPECT_EQ(cfg.m_console->FindVariable("DoNotLoadMainmenuLevel"), &cfg.m_DoNotLoadMainmenuLevel);
}

TEST(EngineCfgLifetime, ConsoleHeldElsewhereForgetsTheVariables) {
  vokConsole* console = nullptr;
  {
    EngineCfg cfg;
    console = cfg.m_console;
    // The extra reference keeps the console alive past the record, whose variables are destroyed
    // with it. Running a line that names one of them must then find nothing to write to.
    console->AddRef();
  }
  EXPECT_TRUE(console->GetVariables().empty());
  console->ExecuteLine("/conSize 1");
  console->Release();
}

TEST(ConsoleClone, IsAFreshUninitialisedConsole) {
  EngineCfg cfg;
  cfg.m_console->Init(800, 600);
  Object* copy = cfg.m_console->Clone();
  auto* clone = RT_DYNCAST(copy, vokConsole);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetState(), vokConsole::STATE_NONE);
  EXPECT_TRUE(clone->GetVariables().empty());
  EXPECT_TRUE(clone->GetCommands().empty());
  EXPECT_EQ(clone->GetRefCount(), 0);
  // A clone starts with no references, so this pair takes the count to 1 and back to 0 to dispose
  // of it.
  clone->AddRef();
  clone->Release();
}

}  // namespace
