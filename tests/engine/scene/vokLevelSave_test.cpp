// Saving the level settings back to the level file: every setting and the camera, read back
// as they were saved; keys the settings do not cover survive; a failed write keeps the old file.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>


#include "engine/scene/vokLevel.h"
#include "LevelFileText.h"
#include "support/EngineTest.h"

namespace {

using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::TempDir;

using level_text::Ini;
using level_text::Key;
using level_text::Section;

// Checks that SaveLevel and LoadLevel agree on one level file in a temporary folder. A case puts
// text into the file, usually loads it into m_level, changes settings and saves over the same
// path. The result is then judged twice: as raw text, for the number format and the keys present,
// and through a second vokLevel, which can only know what the file told it. Saving merges into the
// old file, so what stood there before matters in the cases on foreign keys, shortened track lists
// and broken text.
class LevelSave : public ::testing::Test {
 protected:
  CStr Path() const { return CStr(m_dir.File("level.ssl").c_str()); }
  int Load(vokLevel& level, LevelCamera& camera) { return level.LoadLevel(Path(), camera); }
  int LoadText(const std::string& text) {
    m_dir.Write("level.ssl", text);
    return Load(m_level, m_camera);
  }
  std::string Saved() const { return ReadFile(m_dir.File("level.ssl")); }

  TempDir m_dir;
  vokLevel m_level;
  LevelCamera m_camera;
};

TEST_F(LevelSave, EmptyLevelSavesEveryDefaultAndReadsItBack) {
  // Sky type 1 is a level without a backdrop, and no tracks are given, which is why the saved text
  // is expected to hold neither ENV_BDROP nor MUSIC.
  ASSERT_EQ(LoadText(Ini(Section("LEVEL", Key("SKYTYPE", "1")))), 1);
  m_level.m_waterLevel = 24.5f;
  ASSERT_EQ(m_level.SaveLevel(Path(), m_camera), 1);
  const std::string text = Saved();
  for (const char* key : {"WEATHERTYPE", "CAMERAMAP", "MAXHEIGHT", "MAXSAFEY", "ENV_SKY_X_NEG", "SUN_ASCENTION",
                          "TILES", "STARTUP", "LS_TFACTOR", "FOG_COLOR"}) {
    EXPECT_NE(text.find(std::string("\"") + key + "\""), std::string::npos) << key;
  }
  EXPECT_EQ(text.find("ENV_BDROP"), std::string::npos);
  EXPECT_EQ(text.find("MUSIC"), std::string::npos);
  // Floats are written with three decimals; this one is the default of MAXHEIGHT.
  EXPECT_NE(text.find(">2500.000<"), std::string::npos);

  // A fresh object, so a value that was not saved cannot pass by still being in memory.
  vokLevel again;
  LevelCamera camera;
  ASSERT_EQ(Load(again, camera), 1);
  EXPECT_STREQ(again.m_cameraMap.c_str(), "cameraMap.raw");
  EXPECT_STREQ(again.m_weatherType.c_str(), "none");
  EXPECT_FLOAT_EQ(again.m_waterLevel, 24.5f);
  EXPECT_FLOAT_EQ(again.m_sunAzimuth, 45.0f);
  EXPECT_EQ(again.m_modelAmbient, m_level.m_modelAmbient);
  EXPECT_EQ(again.m_skyType, 1);
}

TEST_F(LevelSave, SettingsCameraColoursAndTracksRoundTrip) {
  // The old file has four ambient tracks and the new list two. The spare keys have to go from that
  // section, or the next load would read four tracks again.
  ASSERT_EQ(LoadText(Ini(Section("LEVEL", Key("LEVELSIZE", "4") + Key("ENV_BDROP_X_POS", "bd.dds")) +
                         Section("MUSICAMBIENT", Key("TRACK00", "a.ogg") + Key("TRACK01", "b.ogg") +
                                                     Key("TRACK02", "c.ogg") + Key("TRACK03", "d.ogg")))),
            1);
  // The base colour is what gets saved. Its bytes are alpha, red, green, blue, while the file puts
  // alpha last: 0x80FF0000 becomes 255 0 0 128.
  m_level.m_fogColorBase = 0x80FF0000u;
  m_level.m_lsDiffuse = 0x40102030u;
  m_level.m_sunAzimuth = 120.0f;
  m_level.m_lsTFactor = 0.75f;
  m_level.m_musicAmbient = {"x.ogg", "y.ogg"};
  m_level.m_musicCombat = {"c0.ogg", "c1.ogg", "c2.ogg"};
  const LevelCamera camera{100.0f, 200.0f, 300.0f, 1.23456f, -0.5f, 0.25f};
  ASSERT_EQ(m_level.SaveLevel(Path(), camera), 1);
  EXPECT_NE(Saved().find(">1.235<"), std::string::npos);
  EXPECT_NE(Saved().find(">255 0 0 128<"), std::string::npos);

  vokLevel again;
  LevelCamera read;
  ASSERT_EQ(Load(again, read), 1);
  EXPECT_EQ(again.m_levelSize, 4);
  EXPECT_STREQ(again.m_envTextures[ENV_BDROP_X_POS].c_str(), "bd.dds");
  EXPECT_EQ(again.m_fogColor, 0x80FF0000u);
  EXPECT_EQ(again.m_lsDiffuse, 0x40102030u);
  EXPECT_FLOAT_EQ(again.m_sunAzimuth, 120.0f);
  EXPECT_FLOAT_EQ(again.m_lsTFactor, 0.75f);
  EXPECT_FLOAT_EQ(read.x, 100.0f);
  // The yaw of 1.23456 was rounded to three decimals on its way through the file.
  EXPECT_FLOAT_EQ(read.yaw, 1.235f);
  EXPECT_FLOAT_EQ(read.roll, 0.25f);
  ASSERT_EQ(again.m_musicAmbient.size(), 2u);
  EXPECT_STREQ(again.m_musicAmbient[1].c_str(), "y.ogg");
  ASSERT_EQ(again.m_musicCombat.size(), 3u);
  EXPECT_STREQ(again.m_musicCombat[2].c_str(), "c2.ogg");
  // This key comes from the combat list with its three tracks; the search covers the whole text
  // and does not tell sections apart.
  EXPECT_NE(Saved().find("\"TRACK02\""), std::string::npos);
}

TEST_F(LevelSave, KeysThatAreNotSettingsAreKept) {
  // One foreign key sits among the settings in LEVEL and another in a section of its own, so both
  // places are covered.
  ASSERT_EQ(LoadText(Ini(Section("LEVEL", Key("AUTHOR", "Mira") + Key("LEVELNAME", "Old")) +
                         Section("EDITOR", Key("GRID", "on")))),
            1);
  m_level.m_levelName = "New";
  ASSERT_EQ(m_level.SaveLevel(Path(), m_camera), 1);
  const std::string text = Saved();
  EXPECT_NE(text.find(">Mira<"), std::string::npos);
  EXPECT_NE(text.find(">on<"), std::string::npos);
  EXPECT_NE(text.find(">New<"), std::string::npos);
  // The old name must be gone, which shows that the key's text was replaced and no second key was
  // added.
  EXPECT_EQ(text.find(">Old<"), std::string::npos);
}

TEST_F(LevelSave, FailedWriteKeepsTheOldFileAndReportsIt) {
  const std::string old = Ini(Section("LEVEL", Key("LEVELNAME", "Kept")));
  ASSERT_EQ(LoadText(old), 1);
  // Read-only for everyone, so the file can still be read but opening it for writing is refused.
  ASSERT_EQ(chmod(m_dir.File("level.ssl").c_str(), 0444), 0);
  LogCapture log;
  m_level.m_levelName = "Lost";
  EXPECT_EQ(m_level.SaveLevel(Path(), m_camera), 0);
  EXPECT_EQ(Saved(), old);
  EXPECT_TRUE(log.Contains("Error: could't open" + std::string(Path().c_str()) + " file"));
  // Writing is allowed again before the test ends, and the next save fails for another reason: its
  // folder does not exist.
  chmod(m_dir.File("level.ssl").c_str(), 0644);
  EXPECT_EQ(m_level.SaveLevel(CStr(m_dir.File("missing/level.ssl").c_str()), m_camera), 0);
}

TEST_F(LevelSave, BrokenOldFileIsReplacedByTheSettings) {
  // The text breaks off inside a tag. SaveLevel logs that the old file does not parse and then
  // writes a new one from the settings alone.
  m_dir.Write("level.ssl", "<Ini><Section name=");
  LogCapture log;
  m_level.m_levelName = "Fresh";
  ASSERT_EQ(m_level.SaveLevel(Path(), m_camera), 1);
  EXPECT_TRUE(log.Contains("does not parse"));
  vokLevel again;
  LevelCamera camera;
  ASSERT_EQ(Load(again, camera), 1);
  EXPECT_STREQ(again.m_levelName.c_str(), "Fresh");
}

}  // namespace
