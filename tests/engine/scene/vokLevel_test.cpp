// The level object: what a level file's sections and keys fill, the defaults of missing keys,
// the failures that leave the object alone, and the two script methods.

#include "engine/scene/vokLevel.h"

#include <gtest/gtest.h>

#include <string>

#include "../script/ScriptTestSupport.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "LevelFileText.h"
#include "support/EngineTest.h"

namespace {

using testing_support::LogCapture;
using testing_support::TempDir;

using level_text::Ini;
using level_text::Key;
using level_text::Section;

class LevelFile : public ::testing::Test {
 protected:
  // Loads the text as a level file; the camera starts with non-zero values to see it set.
  int Load(const std::string& text) {
    m_dir.Write("level.ssl", text);
    m_camera = LevelCamera{1, 2, 3, 4, 5, 6};
    return m_level.LoadLevel(CStr(m_dir.File("level.ssl").c_str()), m_camera);
  }
  // For cases that need nothing but the LEVEL section; the keys go in as ready-made text.
  int LoadLevelKeys(const std::string& keys) { return Load(Ini(Section("LEVEL", keys))); }

  TempDir m_dir;
  vokLevel m_level;
  LevelCamera m_camera;
};

// An Ini without sections is a valid level file: the load returns 1 and each field checked here
// gets its default.
TEST_F(LevelFile, AnEmptyIniGivesEveryDefault) {
  ASSERT_EQ(Load(Ini("")), 1);
  const EngineCfg& cfg = g_Kernel->GetEngineCfg();
  EXPECT_STREQ(m_level.m_path.c_str(), "");
  EXPECT_STREQ(m_level.m_levelName.c_str(), "");
  EXPECT_STREQ(m_level.m_heightMap.c_str(), "");
  EXPECT_STREQ(m_level.m_cameraMap.c_str(), "cameraMap.raw");
  EXPECT_STREQ(m_level.m_colorMap.c_str(), "colormap.raw");
  EXPECT_STREQ(m_level.m_modelNames.c_str(), "data\\if\\diz\\model_names.xml");
  EXPECT_STREQ(m_level.m_objectNames.c_str(), "object_names.xml");
  EXPECT_EQ(m_level.m_levelSize, 0);
  EXPECT_FLOAT_EQ(m_level.m_maxHeight, 2500.0f);
  EXPECT_FLOAT_EQ(m_level.m_minSafeX, 100.0f);
  EXPECT_FLOAT_EQ(m_level.m_minSafeY, 100.0f);
  // The upper safe limit follows from the level's size: 0 cells x 320 units - 100 = -100.
  EXPECT_FLOAT_EQ(m_level.m_maxSafeX, -100.0f);
  EXPECT_FLOAT_EQ(m_level.m_maxSafeY, -100.0f);
  EXPECT_FLOAT_EQ(m_level.m_sunAzimuth, 45.0f);
  EXPECT_FLOAT_EQ(m_level.m_sunAscention, 53.0f);
  EXPECT_FLOAT_EQ(m_level.m_skyScrollSpeed, 1.0f);
  EXPECT_FLOAT_EQ(m_level.m_skyRotateSpeed, 1.0f);
  EXPECT_STREQ(m_level.m_weatherType.c_str(), "none");
  EXPECT_EQ(m_level.m_fogColor, 0xFF000000u);
  EXPECT_EQ(m_level.m_fogColorBase, 0xFF000000u);
  EXPECT_EQ(m_level.m_skyColor, 0xFFFFFFFFu);
  // The light colours have no fixed default. They come from the engine configuration, so they are
  // compared with it and not with a number.
  EXPECT_EQ(m_level.m_modelAmbient, cfg.m_modelAmbient.GetColor());
  EXPECT_EQ(m_level.m_modelAmbientBase, cfg.m_modelAmbient.GetColor());
  EXPECT_EQ(m_level.m_modelDiffuse, cfg.m_modelDiffuseLight.GetColor());
  EXPECT_EQ(m_level.m_lsColor, cfg.m_lsColor.GetColor());
  EXPECT_EQ(m_level.m_lsDiffuse, cfg.m_lsDiffuse.GetColor());
  EXPECT_TRUE(m_level.m_musicAmbient.empty());
  EXPECT_TRUE(m_level.m_musicWeather.empty());
  // Without a CAMERA section the caller's record is set to zero, not left at the 1 to 6 that Load
  // put there.
  const float camera[6] = {m_camera.x, m_camera.y, m_camera.z, m_camera.yaw, m_camera.pitch, m_camera.roll};
  for (float value : camera) EXPECT_EQ(value, 0.0f);
}

TEST_F(LevelFile, OnlyTheLevelSectionGivesTheDefaultsOfTheOtherSections) {
  ASSERT_EQ(LoadLevelKeys(Key("LEVELSIZE", "16") + Key("LEVELNAME", "Greenvale")), 1);
  EXPECT_EQ(m_level.m_levelSize, 16);
  // 16 cells x 320 units - 100 = 5020, the same margin of 100 as at the lower edge.
  EXPECT_FLOAT_EQ(m_level.m_maxSafeX, 5020.0f);
  EXPECT_FLOAT_EQ(m_level.m_maxSafeY, 5020.0f);
  EXPECT_STREQ(m_level.m_levelName.c_str(), "Greenvale");
  EXPECT_EQ(m_level.m_fogColor, 0xFF000000u);
  EXPECT_EQ(m_level.m_demoStartup, 0);
}

// One row of the float table. The pointer to member names the field to check, so a single test
// body serves for all of them.
struct FloatCase {
  const char* name;
  const char* keys;
  float vokLevel::*field;
  float expected;
};

class LevelFloats : public LevelFile, public ::testing::WithParamInterface<FloatCase> {};

TEST_P(LevelFloats, ReadAsTheKeySays) {
  ASSERT_EQ(LoadLevelKeys(GetParam().keys), 1);
  EXPECT_FLOAT_EQ(m_level.*GetParam().field, GetParam().expected);
}

// A zero in the file is normally kept, as for MINSAFEX and SUN_AZIMUTH. The rotate speed is the
// exception: zero becomes 1, and since 0.000 does so too, the number counts and not its spelling.
// A key in lower case is not recognized, so MAXHEIGHT keeps its default of 2500.
INSTANTIATE_TEST_SUITE_P(
    Keys, LevelFloats,
    ::testing::Values(FloatCase{"MinSafeXZeroKeepsZero", "<Key name=\"MINSAFEX\">0</Key>", &vokLevel::m_minSafeX, 0.0f},
                      FloatCase{"RotateSpeedZeroIsOne", "<Key name=\"ENV_SKY_ROTATE_SPEED\">0</Key>",
                                &vokLevel::m_skyRotateSpeed, 1.0f},
                      FloatCase{"RotateSpeedZeroDecimalsIsOne", "<Key name=\"ENV_SKY_ROTATE_SPEED\">0.000</Key>",
                                &vokLevel::m_skyRotateSpeed, 1.0f},
                      FloatCase{"ScrollSpeedKept", "<Key name=\"ENV_SKY_SCROLL_SPEED\">2.5</Key>",
                                &vokLevel::m_skyScrollSpeed, 2.5f},
                      FloatCase{"SunAzimuthZeroKeepsZero", "<Key name=\"SUN_AZIMUTH\">0</Key>", &vokLevel::m_sunAzimuth,
                                0.0f},
                      FloatCase{"MaxHeight", "<Key name=\"MAXHEIGHT\">1800</Key>", &vokLevel::m_maxHeight, 1800.0f},
                      FloatCase{"LowerCaseKeyIsAnotherKey", "<Key name=\"maxheight\">1800</Key>",
                                &vokLevel::m_maxHeight, 2500.0f}),
    [](const ::testing::TestParamInfo<FloatCase>& info) { return std::string(info.param.name); });

// One row of the colour table; the key also decides in the test which field is compared.
struct ColorCase {
  const char* name;
  const char* key;
  const char* text;
  uint32_t expected;  // 0: the configuration variable's colour with the text's three channels
};

class LevelColors : public LevelFile, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(LevelColors, TakeMissingChannelsFromTheDefault) {
  ASSERT_EQ(Load(Ini(Section("ILLUMINATION", Key(GetParam().key, GetParam().text)))), 1);
  // The ambient colour's alpha comes from the configuration, so it is read from there and joined
  // with the three channels the row expects.
  const uint32_t alpha = g_Kernel->GetEngineCfg().m_modelAmbient.GetColor() & 0xFF000000u;
  const uint32_t fog = m_level.m_fogColor;
  const uint32_t ambient = m_level.m_modelAmbient;
  if (std::string(GetParam().key) == "FOG_COLOR") {
    EXPECT_EQ(fog, GetParam().expected);
    // Loading fills the current fog colour and its base from the same key.
    EXPECT_EQ(m_level.m_fogColorBase, GetParam().expected);
  } else {
    EXPECT_EQ(ambient, alpha | GetParam().expected);
  }
}

// Text gives red, green, blue and then alpha, and each number is held to 0 to 255. So 300 -5 7 9
// becomes 255, 0, 7 with alpha 9, which is 0x09FF0007. With three numbers the fog takes alpha 0xFF
// from its default of opaque black, and 10 20 30 gives the channels 0x0A141E.
INSTANTIATE_TEST_SUITE_P(Keys, LevelColors,
                         ::testing::Values(ColorCase{"FogThreeNumbers", "FOG_COLOR", "255 0 0", 0xFFFF0000u},
                                           ColorCase{"FogClamped", "FOG_COLOR", "300 -5 7 9", 0x09FF0007u},
                                           ColorCase{"AmbientAlphaFromConfig", "MODEL_AMBIENT", "10 20 30",
                                                     0x000A141Eu}),
                         [](const ::testing::TestParamInfo<ColorCase>& info) { return std::string(info.param.name); });

TEST_F(LevelFile, WeatherIsStoredLowerCased) {
  for (const char* text : {"Rain", "RAIN"}) {
    ASSERT_EQ(LoadLevelKeys(Key("WEATHERTYPE", text)), 1);
    EXPECT_STREQ(m_level.m_weatherType.c_str(), "rain");
  }
}

// Reading counts up from TRACK00 and stops at the first number that is not there. The ambient list
// has 00, 01 and 03, so it ends with two tracks. The combat list starts at 01 and therefore stays
// empty.
TEST_F(LevelFile, PlayListsEndAtTheFirstMissingNumber) {
  const std::string ambient = Section("MUSICAMBIENT", Key("TRACK00", "a.ogg") + Key("TRACK01", "b.ogg") +
                                                          Key("TRACK03", "d.ogg"));
  const std::string combat = Section("MUSICCOMBAT", Key("TRACK01", "x.ogg"));
  const std::string events = Section("MUSICEVENTS", Key("TRACK00", "e.ogg"));
  ASSERT_EQ(Load(Ini(ambient + combat + events)), 1);
  ASSERT_EQ(m_level.m_musicAmbient.size(), 2u);
  EXPECT_STREQ(m_level.m_musicAmbient[1].c_str(), "b.ogg");
  EXPECT_TRUE(m_level.m_musicCombat.empty());
  ASSERT_EQ(m_level.m_musicEvents.size(), 1u);
  EXPECT_STREQ(m_level.m_musicEvents[0].c_str(), "e.ogg");
}

// A long list is read in one pass over its section; a repeated key keeps its first text.
TEST_F(LevelFile, PlayListsOfThousandsOfTracksReadInFileOrderWithTheFirstOfARepeatedKey) {
  std::string tracks = Key("TRACK00", "first.ogg") + Key("TRACK00", "second.ogg");
  // %02d is a least width and not a limit, so numbers from 100 on simply get longer: TRACK100,
  // TRACK7999. Together with TRACK00 that makes 8000 different keys, the repeated one counted
  // once.
  for (int n = 1; n < 8000; ++n) tracks += Key(CStr::format_("TRACK%02d", n).c_str(), "t" + std::to_string(n) + ".ogg");
  ASSERT_EQ(Load(Ini(Section("MUSICWEATHER", tracks))), 1);
  ASSERT_EQ(m_level.m_musicWeather.size(), 8000u);
  EXPECT_STREQ(m_level.m_musicWeather[0].c_str(), "first.ogg");
  EXPECT_STREQ(m_level.m_musicWeather[7999].c_str(), "t7999.ogg");
}

TEST_F(LevelFile, BackdropIsReadOnlyWithSkyTypeZero) {
  ASSERT_EQ(LoadLevelKeys(Key("ENV_SKY_Z_POS", "sky_up.png") + Key("ENV_BDROP_X_POS", "hills_e.png")), 1);
  EXPECT_STREQ(m_level.m_envTextures[ENV_SKY_Z_POS].c_str(), "sky_up.png");
  EXPECT_STREQ(m_level.m_envTextures[ENV_BDROP_X_POS].c_str(), "hills_e.png");

  // The second load goes into the same object. The sky key is missing now, so its texture falls
  // back to empty, while with sky type 1 the backdrop keys are not read at all and the texture of
  // the first load remains.
  ASSERT_EQ(LoadLevelKeys(Key("SKYTYPE", "1") + Key("ENV_BDROP_X_POS", "other.png")), 1);
  EXPECT_STREQ(m_level.m_envTextures[ENV_SKY_Z_POS].c_str(), "");
  EXPECT_STREQ(m_level.m_envTextures[ENV_BDROP_X_POS].c_str(), "hills_e.png");
}

// A second section of the same name is neither merged nor allowed to override: the size stays 4
// and does not become 9.
TEST_F(LevelFile, OnlyTheFirstLevelSectionCounts) {
  ASSERT_EQ(Load(Ini(Section("LEVEL", Key("LEVELSIZE", "4")) + Section("LEVEL", Key("LEVELSIZE", "9")))), 1);
  EXPECT_EQ(m_level.m_levelSize, 4);
}

TEST_F(LevelFile, CameraSectionFillsTheCallersRecord) {
  // The angles have one-letter keys: A fills yaw, B pitch and G roll.
  const std::string keys =
      Key("X", "10") + Key("Y", "20") + Key("Z", "30") + Key("A", "0.5") + Key("B", "-1") + Key("G", "2");
  ASSERT_EQ(Load(Ini(Section("CAMERA", keys))), 1);
  EXPECT_FLOAT_EQ(m_camera.x, 10.0f);
  EXPECT_FLOAT_EQ(m_camera.z, 30.0f);
  EXPECT_FLOAT_EQ(m_camera.yaw, 0.5f);
  EXPECT_FLOAT_EQ(m_camera.pitch, -1.0f);
  EXPECT_FLOAT_EQ(m_camera.roll, 2.0f);
}

TEST_F(LevelFile, FailuresLogAndLeaveTheObjectAlone) {
  // Gives the object a known name first, so that the failed loads have something they could spoil.
  ASSERT_EQ(LoadLevelKeys(Key("LEVELNAME", "kept")), 1);
  LogCapture log;
  EXPECT_EQ(m_level.LoadLevel(CStr(m_dir.File("missing.ssl").c_str()), m_camera), 0);
  EXPECT_TRUE(log.Contains("Error: could't open " + m_dir.File("missing.ssl") + " file"));
  // The text ends before its sections are closed. This overwrites the good level.ssl and sets the
  // camera to 1 to 6 again, which is why x is expected to be 1 afterwards.
  EXPECT_EQ(Load("<Ini><Section name=\"LEVEL\">"), 0);
  EXPECT_TRUE(log.Contains("Error: Parse error file " + m_dir.File("level.ssl") + " err "));
  EXPECT_STREQ(m_level.m_levelName.c_str(), "kept");
  EXPECT_FLOAT_EQ(m_camera.x, 1.0f);
}

// One backslash is put between the two parts whatever they hold, so an empty folder gives a
// leading one and an empty name a trailing one.
TEST(LevelFilePath, JoinsFolderAndNameWithABackslash) {
  vokLevel level;
  EXPECT_STREQ(level.GetFilePath("world.xml").c_str(), "\\world.xml");
  level.m_path = "data\\maps\\greenvale";
  EXPECT_STREQ(level.GetFilePath("").c_str(), "data\\maps\\greenvale\\");
  level.m_path = "data\\maps\\greenvale\\";
  EXPECT_STREQ(level.GetFilePath("a.raw").c_str(), "data\\maps\\greenvale\\\\a.raw");
}

TEST(LevelSize, FitsTheGridAndTheReplicatedPositions) {
  EXPECT_FALSE(vokLevel::IsLevelSizeValid(0));
  EXPECT_TRUE(vokLevel::IsLevelSizeValid(1));
  // 51 x 320 x 4 = 65280 still fits into 16 bits, whose largest value is 65535.
  EXPECT_TRUE(vokLevel::IsLevelSizeValid(51));
  // 52 cells reach 52 x 320 x 4 = 66560 quarter units, past a 16-bit position.
  EXPECT_FALSE(vokLevel::IsLevelSizeValid(52));
}

// Clone makes an object of the same class but copies neither the name nor the tracks. The caller
// owns the result and deletes it.
TEST(LevelClone, IsANewEmptyLevel) {
  vokLevel level;
  level.m_levelName = "x";
  level.m_musicAmbient.push_back("a.ogg");
  Object* clone = level.Clone();
  auto* copy = RT_DYNCAST(clone, vokLevel);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->m_levelName.c_str(), "");
  EXPECT_TRUE(copy->m_musicAmbient.empty());
  delete clone;
}

class LevelScript : public script_test::ScriptTest {};

TEST_F(LevelScript, CurrentLevelAnswersItsSizeAndName) {
  rtClass* record = vokLevel::GetClassRecord();
  // New finds the class by its name, so it has to be registered. It is registered only if the
  // kernel does not know it yet.
  if (!g_Kernel->FindClass(record->m_name)) g_Kernel->RegisterClass(record);
  auto* level = static_cast<vokLevel*>(g_Kernel->New("vokLevel"));
  ASSERT_NE(level, nullptr);
  level->m_levelSize = 12;
  level->m_levelName = "Greenvale";
  // The scripts below look the level up under exactly this name.
  g_Kernel->RegisterObject(level, "CurrentLevel");
  const auto values = Eval("GET_GLOBAL_OBJECT('CurrentLevel'):GetLandSize(), "
                           "GET_GLOBAL_OBJECT('CurrentLevel'):GetLevelName()");
  ASSERT_EQ(values.size(), 2u);
  // The script hands the whole number 12 back as a float.
  EXPECT_FLOAT_EQ(values[0].GetFloat(), 12.0f);
  EXPECT_STREQ(values[1].GetString(), "Greenvale");
  // The name is withdrawn before the level is deleted, so the kernel is not left with a pointer to
  // a dead object.
  g_Kernel->UnregisterObject("CurrentLevel");
  delete level;
}

}  // namespace
