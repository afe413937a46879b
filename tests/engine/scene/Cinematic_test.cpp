// Cinematic camera paths: path files, the padded current path, the point times, playback along
// the spline with its angles or aimed, and the script methods.

#include "engine/scene/Cinematic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../script/ScriptTestSupport.h"
#include "SceneTestSupport.h"
#include "support/EngineTest.h"

namespace {

using testing_support::LogCapture;
using testing_support::TempDir;

constexpr float kPi = 3.14159265358979f;

// Both attributes go in as raw text, so a test can vary the separators or leave the angle empty.
std::string Point(const std::string& coord, const std::string& angle) {
  return "<Point coord=\"" + coord + "\" angle=\"" + angle + "\"/>";
}

std::string PathXml(const std::string& name, const std::vector<std::string>& points) {
  std::string text = "<Path name=\"" + name + "\">";
  for (const std::string& point : points) text += point;
  return text + "</Path>";
}

// The root element must be named Paths: a file with another root is refused by Load, as
// BadFilesAreRefusedWithTheirLogLines checks.
std::string Paths(const std::string& paths) { return "<?xml version=\"1.0\" ?><Paths>" + paths + "</Paths>"; }

void ExpectVector(const CVector& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-4f);
  EXPECT_NEAR(v.y, y, 1e-4f);
  EXPECT_NEAR(v.z, z, 1e-4f);
}

void ExpectCamera(const LevelCamera& camera, float x, float y, float z) {
  EXPECT_NEAR(camera.x, x, 1e-3f);
  EXPECT_NEAR(camera.y, y, 1e-3f);
  EXPECT_NEAR(camera.z, z, 1e-3f);
}

// Each test starts with a CCinematic that has no paths and with its own temporary folder. Paths go
// through a real file and Load, so the XML reading is exercised along with the playback. Files
// loaded one after another in a test add to the same object.
class CinematicTest : public ::testing::Test {
 protected:
  // Writes the text as a path file and loads it.
  bool LoadText(const std::string& text, const std::string& name = "paths.xml") {
    m_dir.Write(name, text);
    return m_cinematic.Load(m_dir.File(name).c_str());
  }
  // Loads the points as the path "fly" and selects it.
  void Select(const std::vector<std::string>& points) {
    // ASSERT_TRUE needs a function returning void, so Select hands back no result.
    ASSERT_TRUE(LoadText(Paths(PathXml("fly", points))));
    m_cinematic.SetPath("fly");
  }

  TempDir m_dir;
  CCinematic m_cinematic;
  LevelCamera m_camera;
};

TEST_F(CinematicTest, TwoPointPathPlayedOverTwoSecondsIsHalfwayAtOneSecond) {
  // The two points are padded to c0 c0 c1 c1, which gives the four times 0 0 2 2. The second point
  // mixes comma and semicolon separators and brackets, and must still read as (10, 0, 0) and (1,
  // 2, 0).
  Select({Point("0 0 0", "0 0 0"), Point("10, 0, 0", "(1; 2; 0)")});
  ASSERT_EQ(m_cinematic.CurrentPoints().size(), 4u);
  m_cinematic.Play(2.0f);
  EXPECT_EQ(m_cinematic.PointTimes(), (std::vector<float>{0, 0, 2, 2}));

  // Update places the camera at the time reached so far and adds its step afterwards. The three
  // calls therefore show 0, 1.0 and 2.5 seconds, although their steps are 1.0, 1.5 and 1.0.
  m_cinematic.Update(m_camera, 1.0);  // at 0
  ExpectCamera(m_camera, 0, 0, 0);
  m_cinematic.Update(m_camera, 1.5);  // at 1
  ExpectCamera(m_camera, 5, 0, 0);
  // Segment 1 runs from padded point 1 to 2, the stretch that takes time. One second of two is
  // halfway, so x is 5, and the angle text (1; 2; 0) gives yaw 0.5 and pitch 1.0: its first number
  // is the yaw, its second the pitch.
  EXPECT_EQ(m_cinematic.m_currentSegment, 1);
  EXPECT_NEAR(m_camera.yaw, 0.5f, 1e-4f);
  EXPECT_NEAR(m_camera.pitch, 1.0f, 1e-4f);
  EXPECT_TRUE(m_cinematic.IsPlaying());

  m_cinematic.Update(m_camera, 1.0);  // at 2.5: the end
  ExpectCamera(m_camera, 10, 0, 0);
  EXPECT_NEAR(m_camera.yaw, 1.0f, 1e-4f);
  EXPECT_FALSE(m_cinematic.IsPlaying());
  // The update that finds the end does not add its own step, otherwise this would be 3.5.
  EXPECT_DOUBLE_EQ(m_cinematic.GetElapsed(), 2.5);
}

TEST_F(CinematicTest, SelectedPathsDoubleTheirEndsAndHaveAtLeastFourPoints) {
  ASSERT_TRUE(LoadText(Paths(PathXml("three", {Point("1 0 0", ""), Point("2 0 0", ""), Point("3 0 0", "")}) +
                             PathXml("one", {Point("7 8 9", "")}) + PathXml("", {Point("5 5 5", "")}) +
                             PathXml("none", {}))));
  // Four paths are in the file but the one with an empty name is not kept. The path without points
  // is kept, and selecting it is tested below.
  EXPECT_EQ(m_cinematic.Paths().size(), 3u);
  m_cinematic.SetPath("three");
  const std::vector<CVector>& points = m_cinematic.CurrentPoints();
  ASSERT_EQ(points.size(), 5u);
  const float xs[5] = {1, 1, 2, 3, 3};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(points[i].x, xs[i]);
  // Doubling both ends of a single point gives three points, one short of the minimum, so a fourth
  // copy is expected.
  m_cinematic.SetPath("one");
  ASSERT_EQ(m_cinematic.CurrentPoints().size(), 4u);
  for (const CVector& p : m_cinematic.CurrentPoints()) ExpectVector(p, 7, 8, 9);
  // A path without points, or one never loaded, empties the current path and does not play.
  m_cinematic.SetPath("none");
  EXPECT_TRUE(m_cinematic.CurrentPoints().empty());
  m_cinematic.Play(3.0f);
  EXPECT_FALSE(m_cinematic.IsPlaying());
}

TEST_F(CinematicTest, PlayFromAPointStartsAtItsPointAndTimesTheRestByChords) {
  Select({Point("0 0 0", ""), Point("10 0 0", ""), Point("20 0 0", ""), Point("50 0 0", "")});
  // The point number counts from one in the padded list, so 3 means c1 at index 2. The points up
  // to it get time 0. The 4 seconds are shared by chord length: 10 of 40 ends at 1, and the
  // remaining 30 at 4.
  m_cinematic.PlayFromPoint(4.0f, 3);
  ASSERT_TRUE(m_cinematic.IsPlaying());
  // Points c0 c0 c1 c2 c3 c3: from c1 (10) the chords are 10 and 30 of 40.
  EXPECT_EQ(m_cinematic.PointTimes(), (std::vector<float>{0, 0, 0, 1, 4, 4}));
  m_cinematic.Update(m_camera, 0.1);
  ExpectCamera(m_camera, 10, 0, 0);
  // The padded list has six points, so 0 and 7 are the nearest numbers outside it. The path is
  // still playing when the first call comes, so a refused start also ends the playback under way.
  for (int32_t outside : {0, 7}) {
    m_cinematic.PlayFromPoint(4.0f, outside);
    EXPECT_FALSE(m_cinematic.IsPlaying()) << outside;
  }
}

TEST_F(CinematicTest, CoincidentPointsHoldTheCameraForThePlayTime) {
  // The chords add up to zero here, so the play time cannot be shared out by length. The camera
  // has to stay at the point with finite values until the time is over.
  Select({Point("4 5 6", "0.5 0 0"), Point("4 5 6", "0.5 0 0")});
  m_cinematic.Play(3.0f);
  // Frames at 0, 0.5, ... 3.0 seconds.
  for (int frame = 0; frame < 7; ++frame) {
    m_cinematic.Update(m_camera, 0.5);
    ExpectCamera(m_camera, 4, 5, 6);
    EXPECT_FLOAT_EQ(m_camera.yaw, 0.5f);
  }
  // The seventh frame was drawn at exactly 3.0 seconds, which still counts as playing. The next
  // one is at 3.5, past the play time, and stops it.
  EXPECT_TRUE(m_cinematic.IsPlaying());
  m_cinematic.Update(m_camera, 0.5);
  EXPECT_FALSE(m_cinematic.IsPlaying());
  ExpectCamera(m_camera, 4, 5, 6);
}

TEST_F(CinematicTest, LookAtAnglesHeadFromTheYAxisAndPitchDownward) {
  // The result holds yaw in x and pitch in y, in radians, with z at 0. Yaw is pi toward +y and pi
  // / 2 toward +x. Pitch is positive when looking down: a drop of 10 over a distance of 10 gives
  // pi / 4.
  ExpectVector(CCinematic::LookAtAngles(CVector(), CVector(0, 10, 0)), kPi, 0, 0);
  ExpectVector(CCinematic::LookAtAngles(CVector(), CVector(10, 0, 0)), kPi / 2, 0, 0);
  ExpectVector(CCinematic::LookAtAngles(CVector(), CVector(0, 10, -10)), kPi, kPi / 4, 0);
  // Straight down and straight up have no horizontal heading, and neither has a target at the eye
  // itself. In these cases the yaw is pi, and the coincident target also gets pitch 0.
  ExpectVector(CCinematic::LookAtAngles(CVector(), CVector(0, 0, -3)), kPi, kPi / 2, 0);
  ExpectVector(CCinematic::LookAtAngles(CVector(), CVector(0, 0, 3)), kPi, -kPi / 2, 0);
  ExpectVector(CCinematic::LookAtAngles(CVector(1, 1, 1), CVector(1, 1, 1)), kPi, 0, 0);
}

TEST_F(CinematicTest, AimFollowsTheObjectsNodeAndKeepsItsLastPointWhenItGoes) {
  Select({Point("0 0 0", ""), Point("0 -10 0", "")});
  Node target;
  // The aim point is the middle of the box set on the node's world position. The box spans 0 to 20
  // in z, so the camera looks at (0, 100, 10).
  target.m_worldPos = CVector(0, 100, 0);
  target.m_groupBox = BBox{CVector(-1, -1, 0), CVector(1, 1, 20)};
  Node* alive = &target;
  // The finder captures the variable by reference, so setting alive to null later makes the object
  // vanish without installing another finder.
  m_cinematic.SetNodeFinder([&alive](int32_t id) { return id == 42 ? alive : nullptr; });
  m_cinematic.SetAimToId(42);
  m_cinematic.Play(1.0f);
  m_cinematic.Update(m_camera, 0.5);
  // From (0, 0, 0) to (0, 100, 10): straight ahead along +y, looking up a little.
  EXPECT_NEAR(m_camera.yaw, kPi, 1e-4f);
  EXPECT_NEAR(m_camera.pitch, std::asin(-10.0f / std::sqrt(10100.0f)), 1e-4f);
  alive = nullptr;
  // The camera is now halfway along its path at (0, -5, 0), still facing the remembered point. The
  // pitch is a little flatter than before, so just its sign is checked.
  m_cinematic.Update(m_camera, 0.1);
  EXPECT_NEAR(m_camera.yaw, kPi, 1e-3f);
  EXPECT_LT(m_camera.pitch, 0.0f);
}

TEST_F(CinematicTest, PathFilesAddUpAndAReloadedNameTakesTheNewPoints) {
  ASSERT_TRUE(LoadText(Paths(PathXml("a", {Point("1 1 1", "")}) + PathXml("b", {Point("2 2 2", "")})), "one.xml"));
  ASSERT_TRUE(LoadText(Paths(PathXml("a", {Point("3 3 3", ""), Point("4 4 4", "")})), "two.xml"));
  ASSERT_EQ(m_cinematic.Paths().size(), 2u);
  // The second file replaces the points of "a" instead of appending to them, which would give
  // three. "b" is left from the first file.
  EXPECT_EQ(m_cinematic.Paths().at("a").coords.size(), 2u);
  ExpectVector(m_cinematic.Paths().at("a").coords[0], 3, 3, 3);
  m_cinematic.Reset();
  EXPECT_TRUE(m_cinematic.Paths().empty());
}

TEST_F(CinematicTest, BadFilesAreRefusedWithTheirLogLines) {
  LogCapture log;
  EXPECT_FALSE(m_cinematic.Load("no/such/paths.xml"));
  EXPECT_TRUE(log.Contains("Error:Cinematic can't read file no/such/paths.xml"));
  EXPECT_FALSE(LoadText("<Paths><Path name=\"a\">", "broken.xml"));
  // The text is cut off inside an open element. The words after the bracket are not compared.
  EXPECT_TRUE(log.Contains("Error:Cinematic can't " + m_dir.File("broken.xml") + " ("));
  EXPECT_FALSE(LoadText("<?xml version=\"1.0\" ?><Routes/>", "other.xml"));
  EXPECT_TRUE(log.Contains("Error:Cinematic can't find root node Paths in file " + m_dir.File("other.xml")));
  // None of the refused files leaves a path behind, not even "a", whose opening tag was readable
  // in the broken file.
  EXPECT_TRUE(m_cinematic.Paths().empty());
}

TEST_F(CinematicTest, VectorTextsAndFolders) {
  ExpectVector(CCinematic::ParseVector("(1.5, -2;3)"), 1.5f, -2, 3);
  ExpectVector(CCinematic::ParseVector("7"), 7, 0, 0);
  // A word that is no number still takes its place as 0, so the numbers after it keep their
  // positions. Missing components are 0 as well.
  ExpectVector(CCinematic::ParseVector("x 2 3"), 0, 2, 3);
  // Values that are not finite become 0, and 1e39 is one of them because it exceeds the range of a
  // float. Finite values are clamped to one million either way, so 3e38 becomes 1e6 and -2e7
  // becomes -1e6.
  ExpectVector(CCinematic::ParseVector("nan inf 1e39"), 0, 0, 0);
  ExpectVector(CCinematic::ParseVector("3e38 -2e7 5"), 1e6f, -1e6f, 5);
  ExpectVector(CCinematic::ParseVector(nullptr), 0, 0, 0);
  // The folder is lower-cased, its backslashes become slashes and a closing slash is added. An
  // empty folder stays empty, since a lone slash would point at the root.
  m_cinematic.SetFolder("Data\\Levels\\M1");
  EXPECT_STREQ(m_cinematic.GetFolder().c_str(), "data/levels/m1/");
  m_cinematic.SetFolder("");
  EXPECT_STREQ(m_cinematic.GetFolder().c_str(), "");
}

class CinematicScript : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    RegisterSceneClasses();
    // The scripts reach this very object by its global name, so the tests can check its state from
    // C++ after a script has run.
    g_Kernel->RegisterObject(&m_cinematic, "TestCinematic");
  }
  void TearDown() override {
    // The registered object is a member of this fixture, so its name has to go before the fixture
    // is destroyed.
    g_Kernel->UnregisterObject("TestCinematic");
    ScriptTest::TearDown();
  }

  TempDir m_dir;
  CCinematic m_cinematic;
};

TEST_F(CinematicScript, ScriptsLoadSelectAndPlayFromAPoint) {
  m_dir.Write("p.xml", Paths(PathXml("fly", {Point("0 0 0", ""), Point("10 0 0", ""), Point("20 0 0", ""),
                                             Point("30 0 0", "")})));
  const std::string c = "GET_GLOBAL_OBJECT('TestCinematic')";
  // The four backslashes are halved by C++ and again by the script, so SetFolder receives A\B and
  // GetFolder answers a/b/.
  ASSERT_EQ(Run("local c = " + c + "\nloaded = c:Load('" + m_dir.File("p.xml") +
                "')\nc:SetPath('fly')\nc:SetID(9)\nc:PlayFromPoint(6.0, 3)\nc:SetFolder('A\\\\B')"),
            0);
  const auto values = Eval("loaded, " + c + ":InPlay(), " + c + ":GetID(), " + c + ":GetFolder()");
  ASSERT_EQ(values.size(), 4u);
  EXPECT_TRUE(m_cinematic.IsPlaying());
  EXPECT_DOUBLE_EQ(m_cinematic.GetPlayTime(), 6.0);
  EXPECT_FLOAT_EQ(m_cinematic.PointTimes().back(), 6.0f);
  EXPECT_FLOAT_EQ(m_cinematic.PointTimes()[2], 0.0f);
  EXPECT_EQ(m_cinematic.GetId(), 9);
  EXPECT_STREQ(values[3].GetString(), "a/b/");
  ASSERT_EQ(Run("local c = " + c + "\nc:SetPathFromPos(CVector(5, 6, 7), CVector(1, 0, 0), 'fly')\nc:Stop()"), 0);
  // SetPathFromPos selects the path but puts the given position at its start, in place of the
  // file's (0, 0, 0).
  ExpectVector(m_cinematic.CurrentPoints()[0], 5, 6, 7);
  EXPECT_EQ(m_cinematic.m_startOverridden, 1);
  EXPECT_FALSE(m_cinematic.IsPlaying());
}

}  // namespace
