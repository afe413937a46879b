// The scene file's reader and writer against what breaks them: objects whose parent is gone,
// the id counter across a save, ids and numbers no object can hold, files that cannot be
// opened or parsed, radii wider than the map, and saves too large for a walk per object.

#include <fstream>
#include <sstream>
#include <string>

#include "GameServerFixture.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/SceneObjectWriter.h"
#include "core/XmlDocument.h"
#include "support/EngineTest.h"

namespace {

using testing_support::LogCapture;

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Helpers for a round trip through a scene file: write one by hand or save a running game, then
// start a second server from it. The files lie in m_scratch, which TearDown removes.
class GameServerScene : public GameServerTest {
 protected:
  // A running game of the level with count more objects, saved with its run-time state.
  std::filesystem::path SaveRunningGame(GameServer& server) {
    const std::filesystem::path path = m_scratch / "save.xml";
    // The flag lives in the container and not in the call, so it is set just for this save and put
    // back to 0 afterwards.
    server.GetContainer()->m_RuntimeSave = 1;
    EXPECT_TRUE(server.SaveScene(path.c_str()));
    server.GetContainer()->m_RuntimeSave = 0;
    return path;
  }
  std::unique_ptr<GameServer> Loaded(const std::filesystem::path& save) {
    // The event queue belongs to the fixture and outlives each server; events the saved game left
    // pending would otherwise still be queued when the loaded one starts.
    m_events.Pending.clear();
    auto server = std::make_unique<GameServer>([this] { return m_now; });
    StartLevel(*server, save.c_str());
    return server;
  }
  std::filesystem::path Scene(const std::string& name, const std::string& text) {
    const std::filesystem::path path = m_scratch / name;
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // caller hands the path to a server.
    std::ofstream(path) << text;
    return path;
  }
};

// Dying units of a troop that was removed keep the troop's id as their parent.
TEST_F(GameServerScene, ObjectsWhoseParentIsGoneAreSavedAndCounted) {
  std::vector<int32_t> orphans;
  std::filesystem::path save;
  int32_t count = 0;
  {
    auto server = std::make_unique<GameServer>([this] { return m_now; });
    StartLevel(*server);
    for (int i = 0; i < 3; ++i) {
      CountingObj* object = AddCounting(*server, CVector(1.0f * i, 2.0f, 0.0f));
      // Two objects name a parent that does not exist and the third names itself. A walk from the
      // parentless objects down to their children would reach none of the three.
      object->m_ParentID = i == 2 ? object->m_ObjID : 99999;
      orphans.push_back(object->m_ObjID);
    }
    save = SaveRunningGame(*server);
    count = server->GetObjectCount();
    EXPECT_EQ(server->GetSavedObjectCount(), static_cast<int32_t>(Occurrences(ReadFile(save), "<object ")));
  }
  // The first server is gone by now, destroyed with the block above, so the objects found below
  // come from the file.
  auto loaded = Loaded(save);
  for (int32_t id : orphans) {
    const GObj* object = loaded->GetContainer()->GetEntityByObjID(static_cast<uint32_t>(id));
    ASSERT_NE(object, nullptr) << id;
    EXPECT_EQ(object->m_ParentID, -1) << id;
  }
  // Equal counts show that the load neither dropped an object nor created one twice.
  EXPECT_EQ(loaded->GetObjectCount(), count);
}

TEST_F(GameServerScene, IdsHandedOutBeforeASaveAreNotHandedOutAgainAfterTheLoad) {
  std::filesystem::path save;
  int32_t next = 0;
  {
    auto server = std::make_unique<GameServer>([this] { return m_now; });
    StartLevel(*server);
    // These twenty objects use up ids and are purged before the save, so no object in the file
    // shows that the ids were taken. Just the saved counter can carry that over.
    for (int i = 0; i < 20; ++i) AddCounting(*server, CVector(0.0f, 0.0f, 0.0f))->m_Flags |= GOBJ_DELETED;
    server->GetContainer()->RemoveDeleted();
    next = server->GetContainer()->m_NextObjID;
    save = SaveRunningGame(*server);
  }
  auto loaded = Loaded(save);
  // The loaded counter may be higher, as loading can hand out ids itself, but a lower one would
  // give out an old id again.
  EXPECT_GE(loaded->GetContainer()->m_NextObjID, next);
}

TEST_F(GameServerScene, IdsAndCountersNoObjectCanHoldAreRefusedWithALogLine) {
  // 2147483647 is the largest 32-bit signed value, so counting on from it would overflow; the
  // counter 99999999999 does not fit 32 bits at all.
  const std::filesystem::path scene =
      Scene("ids.xml",
            "<Scene NextObjectID=\"99999999999\"><object ObjectID=\"2147483647\" ClassName=\"CountingObj\" name=\"Last\"/>"
            "<object ObjectID=\"-5\" ClassName=\"CountingObj\" name=\"Negative\"/>"
            "<object ClassName=\"CountingObj\" name=\"Next\"/></Scene>");
  auto server = std::make_unique<GameServer>([this] { return m_now; });
  LogCapture log;
  StartLevel(*server, scene.c_str());
  GObjContainer* container = server->GetContainer();
  for (const char* name : {"Last", "Negative", "Next"}) {
    const GObj* object = container->GetEntityByObjName(name);
    ASSERT_NE(object, nullptr) << name;
    // The objects themselves survive a refused id: each is still found by name and holds a small
    // id from 0 to 99.
    EXPECT_GE(object->m_ObjID, 0) << name;
    EXPECT_LT(object->m_ObjID, 100) << name;
  }
  EXPECT_TRUE(log.Contains("ObjID=2147483647 is out of range"));
  EXPECT_TRUE(log.Contains("the saved counter NextObjectID \"99999999999\" is not a number"));
}

TEST_F(GameServerScene, NumbersAnObjectCannotHoldAreNamedWithTheFileAndTheObject) {
  // Each value of "Far" fails in its own way: an id beyond 32 bits, a position that is not a
  // number, an angle above the largest float (about 3.4e38) and 4294967296, which is 2 to the
  // power 32. "Fine" and "Saved" must load without a complaint, including the bracketed position
  // and the empty "()".
  const std::filesystem::path scene =
      Scene("numbers.xml",
            "<Scene><object ObjectID=\"99999999999\" ClassName=\"CountingObj\" name=\"Far\" pos=\"nan 0 0\""
            " Angle=\"1e39\" Belong=\"4294967296\"/><object ClassName=\"CountingObj\" name=\"Fine\" pos=\"1 2 0\""
            " Angle=\"90\" Belong=\"2\"/><object ClassName=\"CountingObj\" name=\"Saved\""
            " pos=\"(1.500,-2.000,0.250)\" Server_Pos=\"()\"/></Scene>");
  auto server = std::make_unique<GameServer>([this] { return m_now; });
  LogCapture log;
  StartLevel(*server, scene.c_str());
  std::vector<std::string> lines;
  for (const std::string& line : log.Messages()) {
    // Starting the level may log other lines as well; just those naming this scene file are
    // counted.
    if (line.find(scene.string()) != std::string::npos) lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 4u);
  for (const char* value : {"ObjectID \"99999999999\"", "pos \"nan 0 0\"", "Angle \"1e39\"", "Belong \"4294967296\""}) {
    bool found = false;
    // The value and the object's name must stand in the same line, so a message that names the
    // wrong object does not pass.
    for (const std::string& line : lines) found = found || (line.find(value) != std::string::npos &&
                                                            line.find("\"Far\"") != std::string::npos);
    EXPECT_TRUE(found) << value;
  }
}

TEST_F(GameServerScene, AFileThatCannotBeOpenedOrParsedIsNamedAsSuch) {
  const std::string missing = (m_scratch / "missing.xml").string();
  const std::string broken = Scene("broken.xml", "<Scene><object").string();
  auto server = NewServer();
  LogCapture log;
  // Two loads for each path give four lines in a fixed order: 0 and 1 for the missing file, 2 and
  // 3 for the broken one.
  for (const std::string& path : {missing, broken}) {
    server->LoadScene(path.c_str());
    server->LoadTriggers(path.c_str());
  }
  const std::vector<std::string> lines = log.Messages();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Error: cannot open " + missing);
  EXPECT_EQ(lines[1], "Error: cannot open " + missing);
  for (std::size_t i : {2u, 3u}) {
    // Searching backwards from position 0 can match just at the start, which makes this a prefix
    // test. The parser's own text in the brackets is left open.
    EXPECT_EQ(lines[i].rfind("Error: cannot parse " + broken + " (", 0), 0u) << lines[i];
    EXPECT_EQ(lines[i].substr(lines[i].size() - 2), ") ") << lines[i];
  }
  server->Shutdown();
}

TEST_F(GameServerScene, ACollisionRadiusWiderThanTheMapIsClampedOnLoad) {
  // Both radii are finite as floats, so they get past a check for unreadable numbers and only a
  // comparison with the map's size can catch them.
  const std::filesystem::path scene = Scene(
      "radius.xml",
      "<Scene><object ClassName=\"CountingObj\" name=\"Wide\"><Runtime Flags=\"0\" ColRadius=\"1e30\"/></object>"
      "<object ClassName=\"CountingObj\" name=\"Whole\"><Runtime Flags=\"0\" ColRadius=\"2147483647\"/></object>"
      "</Scene>");
  auto server = std::make_unique<GameServer>([this] { return m_now; });
  LogCapture log;
  StartLevel(*server, scene.c_str());
  const GSpatialGrid* grid = GSpatialGrid::GetInstance();
  ASSERT_NE(grid, nullptr);
  // The longer side of the map is the bound, so a radius may still exceed the shorter side.
  const float map = std::max(grid->GetExtentX(), grid->GetExtentY());
  for (const char* name : {"Wide", "Whole"}) {
    const GObj* object = server->GetContainer()->GetEntityByObjName(name);
    ASSERT_NE(object, nullptr) << name;
    EXPECT_LE(object->m_ColRadius, map) << name;
  }
  EXPECT_TRUE(log.Contains("is wider than the map"));
}

// The save sorts the objects by parent once; a walk over every object for each one grew with
// the square of their number.
TEST_F(GameServerScene, WritingASaveLooksAtEachObjectAFewTimes) {
  auto server = NewServer();
  GObjContainer* container = server->GetContainer();
  std::vector<CountingObj*> objects;
  for (int i = 0; i < 2000; ++i) {
    CountingObj* object = AddCounting(*server, CVector(0.0f, 0.0f, 0.0f));
    // Every tenth object holds the nine after it.
    if (i % 10 != 0) object->m_ParentID = objects[static_cast<std::size_t>(i - i % 10)]->m_ObjID;
    // The parent is already in the list when a child looks it up, since its index is lower: object
    // 27 takes objects[20].
    objects.push_back(object);
  }
  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> scene = document->CreateNode(XML_ELEMENT, "Scene");
  document->LinkEndChild(scene.get());
  // The writer is driven directly, without SaveScene, so that its visit counter can be read
  // afterwards.
  SceneObjectWriter writer(document.get(), *container);
  writer.Write(scene.get());
  EXPECT_EQ(writer.Written(), 2000);
  // Two visits per object allow 4000 in total, while a full walk for each object would need 2000
  // times 2000, or four million. Counting visits instead of time keeps the result independent of
  // the machine.
  EXPECT_LE(writer.Visits(), 2 * 2000);
  server->Shutdown();
}

}  // namespace
