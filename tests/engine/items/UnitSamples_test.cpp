// The sample units under data/models/units (the soldier, the peasant and the wolf) and their
// sounds under data/sounds: the committed files are what the generator writes, and the server
// lists load the models and their sounds.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/EngineCfg.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "engine/app/ServerList.h"
#include "engine/items/AnimatedModelsServer.h"
#include "engine/items/RequestedSounds.h"
#include "engine/items/SoundsServer.h"
#include "support/EngineTest.h"
#include "tests/engine/items/FakeSoundLibrary.h"
#include "tests/engine/items/ItemTestHost.h"
#include "tools/modelgen/SampleMusic.h"
#include "tools/modelgen/SampleUnits.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSampleData = fs::path(VISKORD_SOURCE_DIR) / "data";

TEST(UnitSamplesTest, TheGeneratorRemakesTheCommittedFiles) {
  testing_support::TempDir dir;
  ASSERT_TRUE(samples::WriteUnitSamples(dir.Path()));
  ASSERT_EQ(samples::UnitModelFiles().size(), 13u);
  for (const std::string& file : samples::UnitModelFiles()) {
    EXPECT_EQ(testing_support::ReadFile((kSampleData / file).string()), testing_support::ReadFile(dir.File(file))) << file;
  }
  for (const samples::SampleSound& sound : samples::UnitSounds()) {
    EXPECT_EQ(testing_support::ReadFile((kSampleData / sound.file).string()), sound.wav) << sound.file;
    // 16-bit mono PCM, short.
    EXPECT_EQ(sound.wav.compare(0, 4, "RIFF"), 0);
    EXPECT_LT(sound.wav.size(), 100000u);
  }
}

TEST(UnitSamplesTest, TheMusicAndTheClientSoundsAreWhatTheGeneratorMakes) {
  for (const auto& sounds : {samples::MusicTracks(), samples::ClientSounds()}) {
    for (const samples::SampleSound& sound : sounds) {
      EXPECT_EQ(testing_support::ReadFile((kSampleData / sound.file).string()), sound.wav) << sound.file;
    }
  }
}

// A game folder holding copies of data/models and data/sounds, entered while the test runs.
class UnitListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetRequestedSounds().Clear();
    m_soundSetting = g_Kernel->GetEngineCfg().m_sndEnable.GetText();
    g_Kernel->GetEngineCfg().m_sndEnable.SetValue("1");
    m_previousDir = fs::current_path().string();
    for (const char* part : {"models", "sounds"}) {
      fs::create_directories(fs::path(m_dir.Path()) / "data" / part);
      fs::copy(kSampleData / part, fs::path(m_dir.Path()) / "data" / part, fs::copy_options::recursive);
    }
    fs::current_path(m_dir.Path());
    m_previous = g_Kernel->m_fileSystem;
    g_Kernel->m_fileSystem = &m_fileSystem;
    ASSERT_EQ(m_fileSystem.LoadList("0\ndata\n", false), 0);
  }
  void TearDown() override {
    m_animated.Done();
    g_Kernel->m_fileSystem = m_previous;
    fs::current_path(m_previousDir);
    GetRequestedSounds().Clear();
    g_Kernel->GetEngineCfg().m_sndEnable.SetValue(m_soundSetting.c_str());
  }

  std::string m_soundSetting;
  testing_support::TempDir m_dir;
  std::string m_previousDir;
  FileSystem m_fileSystem;
  FileSystem* m_previous = nullptr;
  ItemTestHost m_host;
  FakeSoundLibrary m_library;
  AnimatedModelsServer m_animated;
  SoundsServer m_sounds;
};

TEST_F(UnitListsTest, TheServerListsLoadTheUnitsAndTheirSounds) {
  DataServer* servers[kServerListCount] = {&m_animated, nullptr, nullptr, nullptr, nullptr, &m_sounds};
  ASSERT_TRUE(LoadServerList(servers, "data\\models\\servers.xml", ServerListTexts(), nullptr));
  ASSERT_TRUE(LoadServerList(servers, "data\\models\\commonservers.xml", ServerListTexts(), nullptr));
  EndServerListLoading(servers);
  EndServerListLoading(servers);
  ASSERT_EQ(m_animated.GetItemCount(), 4);
  // The placeholder of a model the client does not have comes first: a crate on one node.
  EXPECT_EQ(m_animated.GetItemByName("Box"), 0);
  ASSERT_NE(m_animated.GetRecord(0), nullptr);
  EXPECT_EQ(m_animated.GetRecord(0)->model->GetNodeCount(), 1);
  const char* const models[] = {"Soldier", "Peasant", "Wolf"};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(m_animated.GetItemByName(models[i]), i + 1) << models[i];
    const AnimatedModelRecord* record = m_animated.GetRecord(i + 1);
    ASSERT_NE(record, nullptr) << models[i];
    EXPECT_EQ(record->model->GetNodeCount(), 9) << models[i];
    // Every model strikes on its fourth frame.
    EXPECT_EQ(record->actions[4].startAttackFrame, 3) << models[i];
  }
  // Each texture with its marker mask beside the model.
  std::vector<std::string> textures;
  for (const FakeRenderer::Call& call : m_host.m_renderer.CallsNamed("AddTexture")) textures.push_back(call.args);
  EXPECT_EQ(textures, (std::vector<std::string>{
                          "data\\models\\units\\box.bmp,2", "data\\models\\units\\box.mrk,2",
                          "data\\models\\units\\soldier.bmp,2", "data\\models\\units\\soldier.mrk,2",
                          "data\\models\\units\\peasant.bmp,2", "data\\models\\units\\peasant.mrk,2",
                          "data\\models\\units\\wolf.bmp,2", "data\\models\\units\\wolf.mrk,2"}));
  // No game client resolves "spark" here: the effect goes at the end of loading.
  EXPECT_TRUE(m_animated.GetRecord(1)->actions[4].effects.empty());
  EXPECT_EQ(m_sounds.GetItemCount(), 10);
  for (const samples::SampleSound& sound : samples::UnitSounds()) {
    EXPECT_GE(m_sounds.GetItemByName(sound.id.c_str()), 0) << sound.id;
  }
  int32_t looped = 2;
  m_animated.GetItemProperty(1, AMP_ACTION_LOOPED, looped);
  EXPECT_EQ(looped, 1);
}

}  // namespace
