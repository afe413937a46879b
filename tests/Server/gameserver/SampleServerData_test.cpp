// The sample level's server files, read as a level load reads them: every file opens, every
// model's visual is an item of the level's servers, and nothing is logged.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Server/gameserver/GModelProperties.h"
#include "Server/gameserver/GModelTable.h"
#include "Server/gameserver/GameDataFiles.h"
#include "Server/gameserver/GameRules.h"
#include "Server/param/GPerkTable.h"
#include "Server/support/StubServerEngine.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "support/EngineTest.h"
#include "support/SampleRoot.h"

namespace {

using testing_support::LogCapture;

// The sample level's server data, read as the server reads it.
class SampleServerData : public testing_support::SampleRootTest {
 protected:
  void SetUp() override {
    SampleRootTest::SetUp();
    ASSERT_TRUE(m_engine.AddServerList("data\\models\\servers.xml"));
    ASSERT_TRUE(m_engine.AddServerList("data\\models\\commonservers.xml"));
    ASSERT_TRUE(m_engine.AddPrefabList("data\\models\\prefabs.xml"));
    ASSERT_TRUE(m_engine.ReadLevelFile("data\\maps\\greenvale.ssl"));
    m_models.DefineGameConstants();
  }

  // In the order of a level load.
  void LoadAll() {
    const ServerLevelDescription& level = m_engine.GetLevel();
    GameDataFiles files({&m_models, &m_rules, &m_objectNames, &m_perks});
    files.LoadGlobalProperties(level.ServerGlobProp);
    files.LoadModels(level.ServerGameObj);
    files.LoadModelNames(level.ModelNames);
    files.LoadObjectNames(level.GetFilePath(level.ObjectNames));
  }

  bool IsServerItem(const std::string& name) const {
    for (const auto* items : {&m_engine.AnimatedModels, &m_engine.StaticModels, &m_engine.Sprites, &m_engine.Prefabs}) {
      if (std::find(items->begin(), items->end(), name) != items->end()) return true;
    }
    return false;
  }

  StubServerEngine m_engine;
  GModelTable m_models;
  GameRules m_rules;
  DisplayNameTable m_objectNames;
  GPerkTable m_perks;
};

TEST_F(SampleServerData, GreenvalesServerFilesLoadWithoutAWord) {
  LogCapture log;
  LoadAll();
  EXPECT_EQ(log.Messages(), std::vector<std::string>());

  ASSERT_GE(m_models.GetModelCount(), 1);
  EXPECT_EQ(m_models.GetModelNum("Player1"), 0);
  EXPECT_EQ(m_models.GetClassName(0), CStr("GPlayer"));
  for (const char* cls : {"GPlayer", "GObj", "GUnit", "GTroop", "GTown", "GMine", "GLair", "GChest"}) {
    bool found = false;
    for (int32_t i = 0; i < m_models.GetModelCount(); ++i) found = found || m_models.GetClassName(i) == CStr(cls);
    EXPECT_TRUE(found) << "no model of class " << cls;
  }
  for (int32_t i = 0; i < m_models.GetModelCount(); ++i) {
    const GModelEntry& model = m_models.GetModel(static_cast<uint32_t>(i));
    EXPECT_TRUE(IsServerItem(model.ModelFile.c_str())) << model.ModelName.c_str() << ": " << model.ModelFile.c_str();
    EXPECT_GT(model.Scale, 0.0f) << model.ModelName.c_str();
    EXPECT_NE(m_models.GetDisplayNameByNum(static_cast<uint32_t>(i)), CStrW()) << model.ModelName.c_str();
  }
  EXPECT_EQ(m_models.GetDisplayName("Town"), CStrW(u"Greenvale"));
  EXPECT_EQ(m_objectNames["Player1"], CStrW(u"Greenvale"));

  // The rules name effects the servers hold.
  EXPECT_EQ(m_rules.Effects[GameRules::EFFECT_BLOOD].EffectId, ServerEngineServices::kSpriteBase);
  EXPECT_EQ(m_rules.SpellCost, (std::vector<int32_t>{100, 200, 400, 800, 1600}));
  EXPECT_EQ(m_rules.PlayerStats.size(), 2u);
  EXPECT_EQ(m_perks.GetPerks().size(), 2u);
  EXPECT_NE(m_perks.FindByID(PERK_SPY), nullptr);
}

// The coarse passability grid covers the map's 32 units per cell side with cells of the level's
// cell size; its file holds one byte per cell, read through the level folder as the server does.
TEST_F(SampleServerData, GreenvalesPassabilityFileCoversTheWholeMap) {
  const ServerLevelDescription& level = m_engine.GetLevel();
  EXPECT_GE(level.LevelSize, 8);
  ASSERT_GT(level.PassMapSize, 0);
  ASSERT_EQ(level.LevelSize * 32 % level.PassMapSize, 0);
  const uint32_t side = static_cast<uint32_t>(level.LevelSize * 32 / level.PassMapSize);
  ref_ptr<FileStreamProxy> stream(m_fileSystem->CreateStream());
  ASSERT_TRUE(stream->Open(level.GetFilePath(level.PassMap).c_str(), cmn::FILE_MODE_READ)) << level.PassMap.c_str();
  EXPECT_EQ(stream->GetSize(), side * side);
}

}  // namespace
