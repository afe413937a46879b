// The application object as the program builds it: its starting state, its configuration
// variables and what its media start-up installs.
#include "viskor/client/CVokaris.h"

#include <gtest/gtest.h>

#include "ClientTest.h"
#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/EventSound.h"
#include "viskor/client/PlayerSound.h"

namespace client_tests {
namespace {

using CVokarisTest = ClientTest;

// The console belongs to the kernel's configuration and not to the game object, so it can still be
// searched once the object is gone.
vokConsole& Console() { return *g_Kernel->GetEngineCfg().m_console; }

TEST_F(CVokarisTest, StartsWithTheDefaultCameraAndNothingBound) {
  EXPECT_FLOAT_EQ(m_game.GetState().cameraHeight, 235.0f);
  EXPECT_EQ(m_game.GetState().cinematicStage, CIN_IDLE);
  EXPECT_EQ(m_game.GetMusicState(), -1);
  EXPECT_EQ(GameMode, GS_SUSPENDED);
  EXPECT_FLOAT_EQ(g_viewCamera.fovX, 90.0f);
  EXPECT_FLOAT_EQ(g_viewCamera.fovY, 120.0f);
  EXPECT_EQ(m_LocalBelong, 1000);
  for (int32_t mode = 0; mode < GS_COUNT; ++mode) EXPECT_TRUE(m_game.GetBindings().GetKeyMap(mode).Entries().empty());
  // A value other than zero is put in first, so that the check below cannot pass on the starting
  // state.
  m_game.GetState().cameraMotion[1] = 3.0f;
  m_game.ResetMotion();
  EXPECT_FLOAT_EQ(m_game.GetState().cameraMotion[1], 0.0f);
}

// The text is compared character by character: "2.0" and "2" are different defaults here, although
// they are the same number.
struct VariableCase {
  const char* name;
  int32_t kind;
  const char* text;
};

// The same list is looked up before and after InitMedia. The first pass shows that nothing was
// registered earlier, so what the second finds comes from the start-up.
TEST_F(CVokarisTest, TheMediaStartUpRegistersTheConfigurationAndInstallsTheTables) {
  const VariableCase variables[] = {
      {"minDist", CVAR_FLOAT, "120"},
      {"maxDist", CVAR_FLOAT, "350"},
      {"camHeight", CVAR_FLOAT, "20"},
      {"camcolradius", CVAR_FLOAT, "30"},
      {"camSpeed", CVAR_FLOAT, "200"},
      {"maxAngle", CVAR_FLOAT, "0.55"},
      {"minAngle", CVAR_FLOAT, "0.2"},
      {"cinematicFadePeriod", CVAR_FLOAT, "2.0"},
      {"FadingMsgShowTime", CVAR_FLOAT, "5"},
      {"FadingMsgFadeTime", CVAR_FLOAT, "1"},
      {"FadingMsgNumOfMsg", CVAR_INT, "3"},
      {"PathToPlayerSound", CVAR_STRING, "data\\models\\PlayerSound.xml"},
      {"PathToEventSound", CVAR_STRING, "data\\models\\EventSound.xml"},
  };
  for (const VariableCase& c : variables) EXPECT_EQ(Console().FindVariable(c.name), nullptr) << c.name;
  ASSERT_TRUE(m_game.InitMedia());
  for (const VariableCase& c : variables) {
    const CVar* var = Console().FindVariable(c.name);
    // Stops the test here when the variable is missing, since the next lines go through the
    // pointer.
    ASSERT_NE(var, nullptr) << c.name;
    EXPECT_EQ(var->GetKind(), c.kind) << c.name;
    EXPECT_STREQ(var->GetText(), c.text) << c.name;
    EXPECT_EQ(var->GetFlags(), 0) << c.name;
  }
  // Two keys is the longest default chord, so this shows that the start-up also installed the
  // default bindings.
  EXPECT_EQ(m_game.GetBindings().GetKeyMap(GS_GAME).MaxKeys(), 2u);
  EXPECT_NE(m_game.GetEventSound(), nullptr);
  EXPECT_NE(m_game.GetPlayerSound(), nullptr);
}

// The value is set by name through the console and read back through the object's configuration,
// which shows that both work on the same variable.
TEST_F(CVokarisTest, TheConsoleSetsAClientVariable) {
  ASSERT_TRUE(m_game.InitMedia());
  Console().ExecuteLine(CStr("/camSpeed 450"));
  EXPECT_FLOAT_EQ(m_game.GetConfig().camSpeed.GetFloat(), 450.0f);
}

// A plain test without the fixture, because the object has to be destroyed before the console is
// searched. The inner block ends its life after DoneMedia.
TEST(CVokarisLifeTest, TheVariablesLeaveTheConsoleWithTheObject) {
  {
    RecordingVokaris game;
    ASSERT_TRUE(game.InitMedia());
    game.DoneMedia();
  }
  EXPECT_EQ(Console().FindVariable("minDist"), nullptr);
}

// Both files are written where the default path variables point, before InitMedia runs. The event
// table names its sound in "file", the player table in "file0". Each Play must reach the recording
// sound manager once, hence two calls.
TEST_F(CVokarisTest, TheSoundTablesReadTheFilesTheConfigurationNames) {
  RecordingSoundManager& sound = UseRecordingSound();
  WriteData("data/models/EventSound.xml", "<EventSound><Item id=\"OPEN_MAP\" file=\"map.wav\"/></EventSound>");
  WriteData("data/models/PlayerSound.xml", "<PlayerSound><Item id=\"LOW_MANA\" file0=\"mana.wav\"/></PlayerSound>");
  ASSERT_TRUE(m_game.InitMedia());
  EXPECT_TRUE(m_game.GetEventSound()->Play(ES_OPEN_MAP));
  EXPECT_TRUE(m_game.GetPlayerSound()->Play(PS_LOW_MANA));
  EXPECT_EQ(sound.CallsOf("PlaySound1").size(), 2u);
}

}  // namespace
}  // namespace client_tests
