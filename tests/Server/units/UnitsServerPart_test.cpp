/*
 * Checks what the units part adds to a level: classes, AI handlers, passability grids and the path
 * time of each tick. The test puts its own configuration into the Kernel and creates the AI level
 * state first, so that the AI manager exists when the handler names are registered. The two parts
 * live in an inner scope, so they are gone before the old configuration returns, and the console
 * setting must have vanished with them.
 */
#include "Server/units/UnitsServerPart.h"

#include <gtest/gtest.h>

#include "Server/ai/AIManager.h"
#include "Server/ai/AIServerPart.h"
#include "Server/gameserver/PassMap.h"
#include "Server/units/GUnit.h"
#include "Server/units/UnitPathBudget.h"
#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"

namespace {

TEST(UnitsServerPart, ALevelGetsTheUnitHandlersTheGridsAndTheTicksPathTime) {
  EngineCfg cfg;
  EngineCfg* previous = g_Kernel->m_engineCfg;
  g_Kernel->m_engineCfg = &cfg;
  {
    AIServerPart ai;
    UnitsServerPart units;
    ai.CreateLevelState();
    units.RegisterClasses();
    units.RegisterNames();
    ASSERT_NE(g_AIManager, nullptr);
    // Handler numbers follow the order of registration, and the troop handlers must come directly
    // after the last unit handler. Inserting or moving a handler shifts the numbers behind it.
    EXPECT_EQ(g_AIManager->FindFunction("UnitAIOnHide"), 12u);
    EXPECT_EQ(g_AIManager->FindFunction("TroopAIGetCurPos"), g_AIManager->FindFunction("UnitAIOnShot") + 1);
    EXPECT_NE(g_Kernel->FindClass("GUnit"), nullptr);
    PassMap coarse;
    PassMap fine;
    units.SetPassMaps(&coarse, &fine);
    EXPECT_EQ(GUnit::GetPassMap(), &coarse);
    EXPECT_EQ(GUnit::GetFinePassMap(), &fine);
    units.SetPassMaps(nullptr, nullptr);
    EXPECT_EQ(GUnit::GetFinePassMap(), nullptr);

    ASSERT_NE(cfg.m_console->FindVariable(UnitPathBudget::kSettingKey), nullptr);
    units.BeginTick(0.1f, 2);
    EXPECT_EQ(UnitPathBudget::GetTickMs(), UnitPathBudget::kDefaultTickMs);
    // The setting is read at the start of a tick, so a console change counts from the next
    // BeginTick. A value of 3 is taken as it is, while -2 falls back to the default.
    cfg.m_console->ExecuteLine("/unitPathTickMs 3");
    units.BeginTick(0.1f, 2);
    EXPECT_EQ(UnitPathBudget::GetTickMs(), 3u);
    EXPECT_EQ(UnitPathBudget::Remaining(), 3u);
    cfg.m_console->ExecuteLine("/unitPathTickMs -2");
    units.BeginTick(0.1f, 2);
    EXPECT_EQ(UnitPathBudget::GetTickMs(), UnitPathBudget::kDefaultTickMs);
    ai.DestroyLevelState();
  }
  EXPECT_EQ(cfg.m_console->FindVariable(UnitPathBudget::kSettingKey), nullptr);
  g_Kernel->m_engineCfg = previous;
}

}  // namespace
