/*
 * Exercises a StaticModelsServer against real files in a temporary folder and a FakeRenderer that
 * records each call as a name and an argument string. The usual path is to write model files, name
 * them in an XML list, add items by "file:" source and id, then query properties or send
 * RenderItem a DS_ code or an item index. Drawing is bracketed by DS_BEGIN_BATCH and DS_END_BATCH,
 * and the checks compare recorded argument strings, buffer contents and captured log lines. The
 * fixture puts its own FileSystem into the global kernel for each test and puts the old one back
 * afterwards, so tests share nothing but the kernel and its configuration.
 */
#include "engine/items/StaticModelsServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/CMatrix.h"
#include "core/EngineCfg.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"
#include "engine/items/GSModel.h"
#include "engine/scene/NodeRecords.h"
#include "support/EngineTest.h"
#include "support/FakeRenderer.h"
#include "tools/modelgen/GsmWriter.h"

namespace {

using testing_support::LogCapture;

// A model of vertexCount vertices on a line and faceCount faces over the first three.
gsm::Mesh Strip(uint32_t vertexCount, uint32_t faceCount) {
  gsm::Mesh mesh;
  mesh.texture = "strip.bmp";
  mesh.vertices.resize(vertexCount);
  // Only x varies, so the faces have no area. That is enough here, because these meshes are used
  // to test how vertex and index counts fill buffers.
  for (uint32_t i = 0; i < vertexCount; ++i) mesh.vertices[i].position[0] = static_cast<float>(i);
  // Each face adds three indexes, so 12000 faces give 36000. The mesh needs at least three
  // vertices for these indexes to be valid.
  for (uint32_t f = 0; f < faceCount; ++f) mesh.indexes.insert(mesh.indexes.end(), {0, 1, 2});
  return mesh;
}

// Members are destroyed in reverse order, so the server goes before the renderer it points to, and
// the temporary folder goes last. Keep m_server declared after m_renderer.
class StaticServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = g_Kernel->m_fileSystem;
    // The kernel holds a plain pointer to a member of this fixture, so TearDown has to replace it
    // before the fixture is destroyed.
    g_Kernel->m_fileSystem = &m_fileSystem;
  }
  void TearDown() override {
    g_Kernel->m_fileSystem = m_previous;
    EngineCfg& cfg = g_Kernel->GetEngineCfg();
    // The configuration outlives the test, and the tessellation tests change this level. Resetting
    // it to "0.0" keeps tessellation off for whichever test runs next.
    cfg.m_vidNPatchLevel.SetValue("0.0");
  }

  std::string WriteModel(const std::string& name, const gsm::Mesh& mesh, int32_t version = 3) {
    const std::string path = m_dir.File(name);
    // An EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand
    // in a function that returns a string.
    EXPECT_TRUE(gsm::WriteTagged(path, gsm::TaggedChunks(mesh, version), version));
    return path;
  }

  // A StaticModels list of {id, model file, extra attributes}; its "file:" source.
  struct Entry {
    std::string id;
    std::string file;
    std::string attributes;
  };
  std::string WriteList(const std::vector<Entry>& entries, const std::string& name = "static.xml") {
    std::string text = "<StaticModels>\n";
    for (const Entry& e : entries) {
      // Ids, paths and attributes go into the XML unescaped, so callers must pass text that is
      // already valid there. The attributes string holds whole name="value" pairs.
      text += "<model id=\"" + e.id + "\" file=\"" + e.file + "\" " + e.attributes + "/>\n";
    }
    m_dir.Write(name, text + "</StaticModels>\n");
    return "file:" + m_dir.File(name);
  }

  // One model "Cube" of a unit cube, with a list.
  std::string CubeList(const std::string& attributes = "") {
    // The list has its own name, so a test can use it beside a WriteList file with the default
    // name, as the Load test does.
    return WriteList({{"Cube", WriteModel("cube.gsm", gsm::Cube("cube.bmp")), attributes}}, "cube.xml");
  }

  std::vector<std::string> Args(const std::string& name) const {
    std::vector<std::string> args;
    // Calls come back in the order they were made, so a test can compare the whole sequence, and
    // an empty vector means the call was not recorded.
    for (const FakeRenderer::Call& call : m_renderer.CallsNamed(name)) args.push_back(call.args);
    return args;
  }

  testing_support::TempDir m_dir;
  FileSystem m_fileSystem;
  FileSystem* m_previous = nullptr;
  FakeRenderer m_renderer;
  StaticModelsServer m_server{&m_renderer, nullptr};
};

// ---- Adding items ----

struct AddCase {
  const char* name;
  const char* preload;  // an id added first from the list, or null
  const char* request;
  bool listGone;        // the list file is removed before the request
  // The result of AddItem: the index of the item, whether new or already present, or -1 on
  // failure.
  int expected;
};

class StaticAddTest : public StaticServerTest, public ::testing::WithParamInterface<AddCase> {};

// Names among the items ignore case, ids in the list do not; a name that is already an item
// reads no file at all.
TEST_P(StaticAddTest, FindsItemsIgnoringCaseAndListIdsExactly) {
  const AddCase& c = GetParam();
  const std::string source = WriteList({{"Rock", WriteModel("rock.gsm", gsm::Cube("rock.bmp")), ""}});
  if (c.preload) {
    ASSERT_EQ(m_server.AddItem(source.c_str(), c.preload), 0);
  }
  // Taken after the preload, so that an unchanged count later shows the second request loaded no
  // model.
  const int textures = m_renderer.Count("AddTexture");
  // With the list gone, a request for an existing item can succeed only if it is answered from the
  // items in memory.
  if (c.listGone) std::remove((m_dir.File("static.xml")).c_str());
  // Capture starts after the preload, so only messages from the request itself are seen.
  LogCapture log;
  EXPECT_EQ(m_server.AddItem(source.c_str(), c.request), c.expected);
  if (c.preload) {
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(m_renderer.Count("AddTexture"), textures);
    // The repeated request must return the existing item, not append a second one.
    EXPECT_EQ(m_server.GetItemCount(), 1);
  }
}

// With only the list to search, "rock" does not match the id "Rock" and gives -1. Once Rock is an
// item, "ROCK" finds it at index 0.
INSTANTIATE_TEST_SUITE_P(
    Names, StaticAddTest,
    ::testing::Values(AddCase{"ExactId", nullptr, "Rock", false, 0},
                      AddCase{"IdInOtherCase", nullptr, "rock", false, -1},
                      AddCase{"UnknownId", nullptr, "Boulder", false, -1},
                      AddCase{"ExistingItemInOtherCase", "Rock", "ROCK", true, 0},
                      AddCase{"ExistingItem", "Rock", "Rock", true, 0}),
    [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.name); });

TEST_F(StaticServerTest, GetItemByNameIgnoresCase) {
  ASSERT_EQ(m_server.AddItem(CubeList().c_str(), "Cube"), 0);
  EXPECT_EQ(m_server.GetItemByName("cUBE"), 0);
  EXPECT_EQ(m_server.GetItemByName("Sphere"), -1);
}

struct SourceErrorCase {
  const char* name;
  // Only the first "@" is replaced, in the source as in the message, so a case may use it at most
  // once in each.
  std::string source;  // "@" stands for the temporary folder
  const char* message;
};

class StaticSourceErrorTest : public StaticServerTest, public ::testing::WithParamInterface<SourceErrorCase> {};

TEST_P(StaticSourceErrorTest, RefusesWithTheLogLine) {
  const SourceErrorCase& c = GetParam();
  // The text stops in the middle of an attribute, so the file opens but cannot be parsed. This
  // separates the parse error from the open error.
  m_dir.Write("broken.xml", "<StaticModels><model id=");
  // The list is valid and holds the id, but its model file is never written, so the failure comes
  // at the last step, the model load.
  WriteList({{"Lost", m_dir.File("lost.gsm"), ""}}, "lost.xml");
  std::string source = c.source;
  if (const auto at = source.find('@'); at != std::string::npos) source.replace(at, 1, m_dir.Path());
  std::string message = c.message;
  if (const auto at = message.find('@'); at != std::string::npos) message.replace(at, 1, m_dir.Path());
  LogCapture log;
  EXPECT_EQ(m_server.AddItem(source.c_str(), "Lost"), -1);
  EXPECT_TRUE(log.Contains(message)) << message;
  // A failed add must leave no half-made item behind, even when the list entry was found and only
  // the model was missing.
  EXPECT_EQ(m_server.GetItemCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, StaticSourceErrorTest,
    ::testing::Values(SourceErrorCase{"NewProtocol", "new:Lost", "protocol is not supported 2"},
                      SourceErrorCase{"OtherProtocol", "http:Lost", "protocol is not supported 0"},
                      SourceErrorCase{"NoProtocol", "xy", "protocol is not supported 0"},
                      SourceErrorCase{"MissingList", "file:@/none.xml",
                                      "StaticModelsServer: ReadXmlFile: Cannot open file @/none.xml"},
                      SourceErrorCase{"BrokenList", "file:@/broken.xml",
                                      "StaticModelsServer: ReadXmlFile: Cannot parse file @/broken.xml"},
                      SourceErrorCase{"MissingModel", "file:@/lost.xml",
                                      "StaticModelsServer::AddItem: cannot load model @/lost.gsm"}),
    [](const ::testing::TestParamInfo<SourceErrorCase>& info) { return std::string(info.param.name); });

TEST_F(StaticServerTest, FlagsComeFromTheListOrTheirDefaults) {
  const std::string source = WriteList({{"Plain", WriteModel("a.gsm", gsm::Cube("a.bmp")), ""},
                                        {"Set", WriteModel("b.gsm", gsm::Cube("b.bmp")),
                                         "shadow=\"0\" windwavy=\"1\" trans=\"0\" twosided=\"1\" tessellate=\"1\" "
                                         "trackland=\"7\""}});
  ASSERT_EQ(m_server.AddItem(source.c_str(), "Plain"), 0);
  ASSERT_EQ(m_server.AddItem(source.c_str(), "Set"), 1);
  // Both arrays follow the order in which the attributes are written above: shadow, windwavy,
  // trans, twosided, tessellate, trackland. Property ids 0 to 5 are therefore a fixed numbering
  // that these loops depend on.
  const int32_t defaults[6] = {1, 0, 1, 0, 0, 0};
  const int32_t set[6] = {0, 1, 0, 1, 1, 7};
  for (int id = 0; id < 6; ++id) {
    // None of the expected values is -1, so a getter that returns 1 without writing the value is
    // caught.
    int32_t value = -1;
    ASSERT_EQ(m_server.GetItemProperty(0, id, value), 1);
    EXPECT_EQ(value, defaults[id]) << id;
    ASSERT_EQ(m_server.GetInstanceProperty(1, id, &value), 1);
    EXPECT_EQ(value, set[id]) << id;
  }
}

// ---- Load ----

TEST_F(StaticServerTest, LoadReplacesTheItemsByTheRequestedModelsInListOrder) {
  // The id A appears twice with different textures, so the recorded texture names reveal which of
  // the two models was loaded.
  const std::string source = WriteList({{"A", WriteModel("a.gsm", gsm::Cube("a.bmp")), ""},
                                        {"B", WriteModel("b.gsm", gsm::Cube("b.bmp")), ""},
                                        {"A", WriteModel("a2.gsm", gsm::Cube("a2.bmp")), ""},
                                        {"C", WriteModel("c.gsm", gsm::Cube("c.bmp")), ""}});
  ASSERT_EQ(m_server.AddItem(CubeList().c_str(), "Cube"), 0);
  std::vector<DataServerPendingItem> none;
  // An empty request is not a request for an empty set: the items already loaded stay.
  m_server.Load(none);
  EXPECT_EQ(m_server.GetItemCount(), 1);

  // The order here is C, A, Z, but the list has A before C, so A must become item 0 and C item 1.
  // Z is not in the list at all.
  std::vector<DataServerPendingItem> pending = {{CStr("C"), CStr(source.c_str()), 0},
                                                {CStr("A"), CStr(source.c_str()), 0},
                                                {CStr("Z"), CStr(source.c_str()), 0}};
  LogCapture log;
  m_server.Load(pending);
  ASSERT_EQ(m_server.GetItemCount(), 2);
  EXPECT_STREQ(m_server.GetItemName(0).c_str(), "A");
  EXPECT_STREQ(m_server.GetItemName(1).c_str(), "C");
  // The repeated id keeps the first model.
  const std::vector<std::string> textures = Args("AddTexture");
  // One texture from the earlier Cube, then one each for A and C. A fourth would mean that B or
  // the second A had been loaded as well.
  ASSERT_EQ(textures.size(), 3u);
  EXPECT_NE(textures[1].find("\\a.bmp,2"), std::string::npos) << textures[1];
  EXPECT_NE(textures[2].find("\\c.bmp,2"), std::string::npos) << textures[2];
  // The server marks in the caller's vector which entries it loaded. Z keeps 0 and is reported in
  // the log.
  EXPECT_EQ(pending[0].done, 1);
  EXPECT_EQ(pending[2].done, 0);
  EXPECT_TRUE(log.Contains("DataServer: cannot read file:" + source + " id = Z"));
}

// ---- Item properties ----

TEST_F(StaticServerTest, BoundingBoxCollisionAndLoadPointsAnswerFromTheModel) {
  gsm::Mesh mesh = gsm::Cube("cube.bmp");
  mesh.collisionVertices.assign(mesh.vertices.begin(), mesh.vertices.begin() + 4);
  // Two triangles over the four collision vertices. The last index, 3, is read back below as
  // faces[1].index[2].
  mesh.collisionIndexes = {0, 1, 2, 2, 1, 3};
  mesh.loadPoints = {gsm::LoadPoint{{1.0f, 2.0f, 3.0f}}, gsm::LoadPoint{{4.0f, 5.0f, 6.0f}}};
  ASSERT_EQ(m_server.AddItem(WriteList({{"Cube", WriteModel("cube.gsm", mesh), ""}}).c_str(), "Cube"), 0);

  float box[6] = {};
  StaticBoundsRecord bounds;
  // The record only carries a pointer, and the caller owns the six floats it points to. They are
  // filled with the minimum corner followed by the maximum corner.
  bounds.box = box;
  ASSERT_EQ(m_server.GetInstanceProperty(0, SMP_BOUNDING_BOX, &bounds), 1);
  const float expectedBox[6] = {-0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 1.0f};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(box[i], expectedBox[i]) << i;

  StaticCollisionCountsRecord counts;
  ASSERT_EQ(m_server.GetInstanceProperty(0, SMP_COLLISION_COUNTS, &counts), 1);
  EXPECT_EQ(counts.vertexCount, 4);
  EXPECT_EQ(counts.faceCount, 2);
  // The caller allocates the arrays, so the counts have to be asked for first and the arrays sized
  // to them: 4 vertices and 2 faces here.
  std::vector<GsmCollisionVertex> vertices(4);
  std::vector<GsmFace> faces(2);
  StaticCollisionDataRecord data{vertices.data(), faces.data()};
  ASSERT_EQ(m_server.GetInstanceProperty(0, SMP_COLLISION_DATA, &data), 1);
  EXPECT_FLOAT_EQ(vertices[3].position[0], 0.5f);
  EXPECT_EQ(faces[1].index[2], 3);

  LoadPointQuery point;
  // Load points are numbered from zero, so 1 selects the second one, at 4, 5, 6.
  point.number = 1;
  ASSERT_EQ(m_server.GetInstanceProperty(0, SMP_LOAD_POINT, &point), 1);
  EXPECT_FLOAT_EQ(point.position[0], 4.0f);
  EXPECT_FLOAT_EQ(point.position[2], 6.0f);
}

struct OutsideCase {
  const char* name;
  int item;
  int loadPoint;
};

class StaticOutsideTest : public StaticServerTest, public ::testing::WithParamInterface<OutsideCase> {};

// An item or load point that does not exist is answered without touching the record.
TEST_P(StaticOutsideTest, AnswersWithoutFollowingTheIndex) {
  const OutsideCase& c = GetParam();
  ASSERT_EQ(m_server.AddItem(CubeList().c_str(), "Cube"), 0);
  LoadPointQuery point;
  // A marker value: if it is still 9 after the call, the record was left alone.
  point.position[0] = 9.0f;
  point.number = c.loadPoint;
  // The answer is 1 even for a missing item or point, so a caller cannot tell from the return
  // value whether the record was filled.
  EXPECT_EQ(m_server.GetInstanceProperty(c.item, SMP_LOAD_POINT, &point), 1);
  EXPECT_FLOAT_EQ(point.position[0], 9.0f);
  StaticCollisionCountsRecord counts{-5, -5};
  EXPECT_EQ(m_server.GetInstanceProperty(c.item, SMP_COLLISION_COUNTS, &counts), 1);
  // Item 0 exists but has no collision mesh, so its count is written as 0. For a missing item the
  // marker -5 must survive.
  EXPECT_EQ(counts.vertexCount, c.item == 0 ? 0 : -5);
  StaticBoundsRecord bounds;
  EXPECT_EQ(m_server.GetInstanceProperty(c.item, SMP_BOUNDING_BOX, &bounds), 1);
}

INSTANTIATE_TEST_SUITE_P(Indexes, StaticOutsideTest,
                         ::testing::Values(OutsideCase{"ItemPastTheEnd", 1, 0}, OutsideCase{"NegativeItem", -1, 0},
                                           OutsideCase{"LoadPointOfAModelWithNone", 0, 0},
                                           OutsideCase{"NegativeLoadPoint", 0, -1}),
                         [](const ::testing::TestParamInfo<OutsideCase>& info) { return std::string(info.param.name); });

TEST_F(StaticServerTest, SnapshotOfAnItemOutsideIsAnErrorLine) {
  ASSERT_EQ(m_server.AddItem(CubeList().c_str(), "Cube"), 0);
  FootprintSnapshotQuery record;
  const uint8_t marker = 7;
  // The pointer itself is the marker. The later check compares addresses, so it proves that the
  // field was not replaced, not even by null.
  record.snapshot = &marker;
  LogCapture log;
  EXPECT_EQ(m_server.GetInstanceProperty(3, SMP_FOOTPRINT_SNAPSHOT, &record), 1);
  EXPECT_TRUE(log.Contains("Error: could't read snapshot for empty model"));
  EXPECT_EQ(record.snapshot, &marker);
  // An unknown property id gives 0, unlike a known property of a missing item, which gives 1.
  EXPECT_EQ(m_server.GetInstanceProperty(0, 777, &record), 0);
}

struct ModelSnapshotCase {
  const char* name;
  int rawBytes;  // -1: no ".raw" file
  // The side is the whole part of the square root of the byte count: 32 * 32 is 1024, while 1000
  // lies between 31 * 31 = 961 and 1024 and gives 31.
  int side;
};

class StaticSnapshotTest : public StaticServerTest, public ::testing::WithParamInterface<ModelSnapshotCase> {};

TEST_P(StaticSnapshotTest, TheRawFileBesideTheModelIsTheSnapshot) {
  const ModelSnapshotCase& c = GetParam();
  const std::string model = WriteModel("hut.gsm", gsm::Cube("hut.bmp"));
  if (c.rawBytes >= 0) m_dir.Write("hut.raw", std::string(static_cast<std::size_t>(c.rawBytes), '\x81'));
  ASSERT_EQ(m_server.AddItem(WriteList({{"Hut", model, ""}}).c_str(), "Hut"), 0);
  FootprintSnapshotQuery record;
  ASSERT_EQ(m_server.GetInstanceProperty(0, SMP_FOOTPRINT_SNAPSHOT, &record), 1);
  if (c.rawBytes < 0) {
    // A missing raw file is no error: the property is still answered with 1, and the snapshot
    // pointer is null.
    EXPECT_EQ(record.snapshot, nullptr);
    return;
  }
  ASSERT_NE(record.snapshot, nullptr);
  EXPECT_EQ(record.snapshot[0], c.side);
  EXPECT_EQ(record.snapshot[1], c.side);
  // Two side bytes come before the data, so the last raw byte sits at 2 + rawBytes - 1. For 1000
  // bytes that is index 1001, which shows that the bytes beyond 31 * 31 are kept too.
  EXPECT_EQ(record.snapshot[2 + c.rawBytes - 1], 0x81);
}

INSTANTIATE_TEST_SUITE_P(Files, StaticSnapshotTest,
                         ::testing::Values(ModelSnapshotCase{"Square1024", 1024, 32}, ModelSnapshotCase{"Bytes1000", 1000, 31},
                                           ModelSnapshotCase{"NoRawFile", -1, 0}),
                         [](const ::testing::TestParamInfo<ModelSnapshotCase>& info) { return std::string(info.param.name); });

// A model file named by three characters looks for its snapshot under those and ".raw".
TEST_F(StaticServerTest, AThreeCharacterModelPathFindsItsRawFileWhole) {
  const std::string previous = std::filesystem::current_path().string();
  // The list below names the model by the bare path "hut", which resolves only from inside this
  // folder.
  std::filesystem::current_path(m_dir.Path());
  ASSERT_TRUE(gsm::WriteTagged(m_dir.File("hut"), gsm::TaggedChunks(gsm::Cube("hut.bmp"), 3), 3));
  m_dir.Write("hut.raw", std::string(16, '\xff'));
  ASSERT_EQ(m_fileSystem.LoadList("0\nhut\nhut.raw\n", false), 0);
  // The result is kept and checked after the working directory is restored, so a failed add does
  // not leave later tests in the temporary folder.
  const int item = m_server.AddItem(WriteList({{"Hut", "hut", ""}}).c_str(), "Hut");
  std::filesystem::current_path(previous);
  ASSERT_EQ(item, 0);
  FootprintSnapshotQuery record;
  ASSERT_EQ(m_server.GetInstanceProperty(0, SMP_FOOTPRINT_SNAPSHOT, &record), 1);
  ASSERT_NE(record.snapshot, nullptr);
  // The 16 bytes of the raw file make a square of side 4.
  EXPECT_EQ(record.snapshot[0], 4);
}

// ---- The static batch ----

struct BatchCase {
  const char* name;
  std::vector<uint32_t> vertexCounts;
  uint32_t faces;  // of every model
  std::vector<std::string> vbSizes;  // AddVb arguments in order
  // A position in vbSizes, not a renderer handle.
  std::vector<int> drawnVbs;         // per model: the buffer it is drawn from, -1 none
  const char* message;
};

class StaticBatchTest : public StaticServerTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(StaticBatchTest, ModelsFillAtMostFourBuffersWithoutStraddling) {
  const BatchCase& c = GetParam();
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < c.vertexCounts.size(); ++i) {
    const std::string id = "M" + std::to_string(i);
    entries.push_back({id, WriteModel(id + ".gsm", Strip(c.vertexCounts[i], c.faces)), ""});
  }
  const std::string source = WriteList(entries);
  // The items must be added in list order, because the loop below uses the position in
  // vertexCounts as the item index.
  for (const Entry& e : entries) ASSERT_GE(m_server.AddItem(source.c_str(), e.id.c_str()), 0);
  LogCapture log;
  m_server.RenderItem(DS_PRECACHE, nullptr);
  // This has to be checked before the loop, where ClearCalls drops the recorded calls.
  EXPECT_EQ(Args("AddVb"), c.vbSizes);
  EXPECT_LE(m_renderer.Count("AddIb"), StaticModelsServer::kMaxBuffers);
  if (c.message) {
    EXPECT_TRUE(log.Contains(c.message));
  }
  for (std::size_t i = 0; i < c.drawnVbs.size(); ++i) {
    const CMatrix world;
    StaticDrawRecord record{&world, 1.0f, rend::CULL_CCW};
    m_renderer.ClearCalls();
    // Each model gets a batch run of its own, so the draw count is 0 or 1 and the buffer left on
    // stream 0 is the one used for that model.
    m_server.RenderItem(DS_BEGIN_BATCH, nullptr);
    m_server.RenderItem(static_cast<int>(i), &record);
    m_server.RenderItem(DS_END_BATCH, nullptr);
    EXPECT_EQ(m_renderer.Count("DrawIndexedPrimitive"), c.drawnVbs[i] < 0 ? 0 : 1) << i;
    // A refused model must simply not draw: it raises no error, and the models that did fit still
    // draw.
    if (c.drawnVbs[i] < 0) continue;
    // The buffer bound for the draw is the one created with that model's buffer size.
    const std::string& size = c.vbSizes[static_cast<std::size_t>(c.drawnVbs[i])];
    const FakeRenderer::Buffer* bound = m_renderer.FindVb(m_renderer.Stream0());
    ASSERT_NE(bound, nullptr);
    // Cuts off the leading "1," and the trailing ",0": "1,65536,0" has 9 characters, so 5 are
    // taken from position 2, giving "65536".
    EXPECT_EQ(std::to_string(bound->count), size.substr(2, size.size() - 4)) << i;
    // Several buffers may have the same size, as in the five-model case, so the size alone does
    // not identify the buffer. The model's own buffer number settles it.
    EXPECT_EQ(m_server.GetModel(static_cast<int>(i))->m_batchVb, c.drawnVbs[i]) << i;
  }
}

// Two models of 40000 vertices exceed 65536 together, so the second starts a new buffer. A buffer
// followed by another is expected at the full 65536, the last one only at what it holds: 30000 +
// 30000 + 10 gives 60010. Refused models take no room, so five models of 8 vertices with the last
// refused give 32, and a model of 70000 leaves buffer 0 to the next one.
INSTANTIATE_TEST_SUITE_P(
    Sizes, StaticBatchTest,
    ::testing::Values(BatchCase{"TwoOf40000", {40000, 40000}, 10, {"1,65536,0", "1,40000,0"}, {0, 1}, nullptr},
                      BatchCase{"SharedBuffer", {30000, 30000, 10}, 10, {"1,60010,0"}, {0, 0, 0}, nullptr},
                      BatchCase{"FifthVertexBufferRefused",
                                {40000, 40000, 40000, 40000, 40000},
                                10,
                                {"1,65536,0", "1,65536,0", "1,65536,0", "1,40000,0"},
                                {0, 1, 2, 3, -1},
                                "StaticModelsServer: the static batch is full at model M4"},
                      // 36000 indexes each: every model needs an index buffer of its own.
                      BatchCase{"FifthIndexBufferRefused", {8, 8, 8, 8, 8}, 12000, {"1,32,0"}, {0, 0, 0, 0, -1},
                                "StaticModelsServer: the static batch is full at model M4"},
                      BatchCase{"LargerThanABuffer", {70000, 8}, 10, {"1,8,0"}, {-1, 0},
                                "StaticModelsServer: model M0 is too large for the static batch"}),
    [](const ::testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.name); });

// The vertices of a model start at its base inside its buffer, and the index buffer holds
// its indexes offset by that base, once, however often the batch is rebuilt.
TEST_F(StaticServerTest, RebuildingTheBatchAddsNoOffsetTwice) {
  const std::string source = WriteList({{"A", WriteModel("a.gsm", gsm::Cube("a.bmp")), ""},
                                        {"B", WriteModel("b.gsm", gsm::Cube("b.bmp")), ""},
                                        {"C", WriteModel("c.gsm", gsm::Cube("c.bmp")), ""}});
  ASSERT_EQ(m_server.AddItem(source.c_str(), "A"), 0);
  ASSERT_EQ(m_server.AddItem(source.c_str(), "B"), 1);
  m_server.RenderItem(DS_PRECACHE, nullptr);
  // Adding an item after the batch was built makes the next precache build it again, with A and B
  // going through the offset step a second time.
  ASSERT_EQ(m_server.AddItem(source.c_str(), "C"), 2);
  m_server.RenderItem(DS_PRECACHE, nullptr);
  EXPECT_EQ(m_renderer.Count("AddIb"), 2);
  // Two builds create two index buffers, and the first must be released when the second replaces
  // it.
  EXPECT_EQ(m_renderer.Count("ReleaseIb"), 1);

  const GSModel* b = m_server.GetModel(1);
  // Each cube has 8 vertices and 36 indexes, so B starts right behind A at 8 and 36.
  EXPECT_EQ(b->GetBaseVertex(), 8);
  EXPECT_EQ(b->GetStartIndex(), 36);
  // The expected values come from a freshly made cube, not from the loaded model, so offsets
  // stored in the model by mistake cannot hide.
  const std::vector<uint16_t> file = gsm::Cube("b.bmp").indexes;
  // The index buffer of the second build holds B's indexes + 8 behind A's 36.
  const FakeRenderer::Buffer* indexes = m_renderer.FindIb(std::stoi(m_renderer.CallsNamed("LockIb").back().args));
  ASSERT_NE(indexes, nullptr);
  for (std::size_t i = 0; i < file.size(); ++i) {
    uint16_t value = 0;
    // Indexes are 16 bits wide, hence the factor 2 for the byte position. A file index of 3 must
    // read 11 here; 19 would mean the base was added twice.
    std::memcpy(&value, indexes->data.data() + (36 + i) * 2, 2);
    EXPECT_EQ(value, file[i] + 8) << i;
  }
  const FakeRenderer::VbWrite& vertices = m_renderer.VbWrites().back();
  float x = 0.0f;
  // A vertex takes 32 bytes in the buffer, so B's first one lies 8 * 32 = 256 bytes in, behind A's
  // eight.
  std::memcpy(&x, vertices.bytes.data() + 8 * 32, 4);
  EXPECT_FLOAT_EQ(x, gsm::Cube("b.bmp").vertices[0].position[0]);
}

// ---- Drawing ----

struct BeginCase {
  const char* name;
  bool withRecord;
  int32_t texturing;
  std::vector<std::string> stages;
  // The SetBlend calls of begin and end together, since they are read only after both have run.
  std::vector<std::string> blends;
};

class StaticBeginTest : public StaticServerTest, public ::testing::WithParamInterface<BeginCase> {};

TEST_P(StaticBeginTest, BeginAndEndSetTheRunsStates) {
  const BeginCase& c = GetParam();
  ASSERT_EQ(m_server.AddItem(CubeList().c_str(), "Cube"), 0);
  StaticBatchRecord record;
  record.texturing = c.texturing;
  record.stageOps[0] = rend::TS_MODULATE2X;
  // Building the batch beforehand and clearing the calls keeps buffer creation out of the begin
  // calls that are counted.
  m_server.RenderItem(DS_PRECACHE, nullptr);
  m_renderer.ClearCalls();
  m_server.RenderItem(DS_BEGIN_BATCH, c.withRecord ? &record : nullptr);
  EXPECT_EQ(Args("SetAlphaTest"), std::vector<std::string>{"32"});
  EXPECT_EQ(Args("SetStageState"), c.stages);
  EXPECT_EQ(Args("PushLighting"), std::vector<std::string>{"1"});
  EXPECT_EQ(Args("SetCull"), std::vector<std::string>{"2,0"});
  EXPECT_EQ(Args("SetTexture"), std::vector<std::string>{"1,-1,-1"});
  EXPECT_EQ(m_renderer.Count("SetToStream0"), 1);
  EXPECT_EQ(m_renderer.Count("SetIndices"), 1);
  m_server.RenderItem(DS_END_BATCH, c.withRecord ? &record : nullptr);
  // The calls accumulate from begin to end, so the second entry shows the alpha test being
  // switched off again.
  EXPECT_EQ(Args("SetAlphaTest"), (std::vector<std::string>{"32", "0"}));
  EXPECT_EQ(m_renderer.StackDepth("Lighting"), 0);
  EXPECT_EQ(Args("SetBlend"), c.blends);
}

// A record replaces the first stage operation, seen as "0,1,4" instead of "0,1,3". A nonzero
// texturing value makes the server leave blending alone, so neither the set nor the reset appears.
INSTANTIATE_TEST_SUITE_P(
    Records, StaticBeginTest,
    ::testing::Values(BeginCase{"NoRecord", false, 0, {"0,1,3", "0,2,3", "1,1,15", "1,2,0"}, {"2,0", "0,0"}},
                      BeginCase{"TexturingOff", true, 0, {"0,1,4", "0,2,3", "1,1,15", "1,2,0"}, {"2,0", "0,0"}},
                      BeginCase{"TexturingLeavesBlending", true, 1, {"0,1,4", "0,2,3", "1,1,15", "1,2,0"}, {}}),
    [](const ::testing::TestParamInfo<BeginCase>& info) { return std::string(info.param.name); });

struct DrawCase {
  const char* name;
  float alpha;
  int32_t cull;
  bool seeThrough;
};

class StaticDrawTest : public StaticServerTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(StaticDrawTest, AnItemDrawsWithItsAlphaAndCull) {
  const DrawCase& c = GetParam();
  ASSERT_EQ(m_server.AddItem(CubeList().c_str(), "Cube"), 0);
  // There is no DS_PRECACHE before this, so the batch must have been built and bound by the end of
  // this call for the draw below to work.
  m_server.RenderItem(DS_BEGIN_BATCH, nullptr);
  m_renderer.ClearCalls();
  const CMatrix world;
  StaticDrawRecord record{&world, c.alpha, c.cull};
  m_server.RenderItem(0, &record);
  EXPECT_EQ(Args("SetCull"), std::vector<std::string>{std::to_string(c.cull) + ",0"});
  char material[64];
  // The %g format gives "0.6" and "1" without trailing zeros, which is the form the recorded calls
  // use.
  std::snprintf(material, sizeof(material), "1,1,1,%g", c.alpha);
  EXPECT_EQ(Args("MaterialSet"), std::vector<std::string>{material});
  EXPECT_EQ(Args("PushZbState"), c.seeThrough ? std::vector<std::string>{"2"} : std::vector<std::string>{});
  // The state pushed for a see-through item must be popped within the same call, so that it does
  // not affect the next item.
  EXPECT_EQ(m_renderer.StackDepth("ZbState"), 0);
  // The 8 and the 12 are the cube's vertex and face counts.
  EXPECT_EQ(Args("DrawIndexedPrimitive"), std::vector<std::string>{"3,0,8,0,12"});
  // The batch's first buffers are bound already.
  EXPECT_EQ(m_renderer.Count("SetToStream0"), 0);
}

// An alpha of 0.6 still draws like an opaque item, while 0.5 pushes the separate depth state.
INSTANTIATE_TEST_SUITE_P(Alphas, StaticDrawTest,
                         ::testing::Values(DrawCase{"Opaque", 1.0f, rend::CULL_CCW, false},
                                           DrawCase{"AtTheLimit", 0.6f, rend::CULL_NONE, false},
                                           DrawCase{"SeeThrough", 0.5f, rend::CULL_CW, true}),
                         [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

struct TessellationCase {
  const char* name;
  const char* npatchLevel;
  float maxLevel;
  int recordByte;  // -1: no record
  int tessellateFlag;
  std::vector<std::string> levels;
};

class StaticTessellationTest : public StaticServerTest, public ::testing::WithParamInterface<TessellationCase> {};

TEST_P(StaticTessellationTest, TessellatesOnlyWhenEverythingAllowsIt) {
  const TessellationCase& c = GetParam();
  g_Kernel->GetEngineCfg().m_vidNPatchLevel.SetValue(c.npatchLevel);
  m_renderer.SetMaxNPatchLevel(c.maxLevel);
  ASSERT_EQ(m_server.AddItem(CubeList("tessellate=\"" + std::to_string(c.tessellateFlag) + "\"").c_str(), "Cube"), 0);
  StaticBatchRecord batch;
  // With -1 the cast yields 255, but that value is never used because a null record is passed in
  // that case.
  batch.tessellate = static_cast<uint8_t>(c.recordByte);
  m_server.RenderItem(DS_BEGIN_BATCH, c.recordByte < 0 ? nullptr : &batch);
  const CMatrix world;
  StaticDrawRecord record{&world, 1.0f, rend::CULL_CCW};
  m_server.RenderItem(0, &record);
  // End gets no record even when begin had one, and the level must still return to "0,0".
  m_server.RenderItem(DS_END_BATCH, nullptr);
  EXPECT_EQ(Args("SetNPatchLevel"), c.levels);
}

// Four things must agree: the configured level, the renderer's maximum, the record's byte if there
// is a record, and the model's own flag. Each case with no calls switches off exactly one of them.
INSTANTIATE_TEST_SUITE_P(
    Settings, StaticTessellationTest,
    ::testing::Values(TessellationCase{"DefaultLevelNeverTessellates", "0.0", 4.0f, -1, 1, {}},
                      TessellationCase{"Allowed", "2.0", 4.0f, -1, 1, {"2,0", "0,0"}},
                      TessellationCase{"RendererCannot", "2.0", 0.0f, -1, 1, {}},
                      TessellationCase{"RunForbidsIt", "2.0", 4.0f, 0, 1, {}},
                      TessellationCase{"RunAllowsIt", "2.0", 4.0f, 1, 1, {"2,0", "0,0"}},
                      TessellationCase{"ModelNotFlagged", "2.0", 4.0f, -1, 0, {}}),
    [](const ::testing::TestParamInfo<TessellationCase>& info) { return std::string(info.param.name); });

// ---- Saving ----

TEST_F(StaticServerTest, SavedListLoadsBackWithoutTessellateAndTrackland) {
  const std::string source = CubeList("shadow=\"0\" windwavy=\"1\" trans=\"0\" twosided=\"1\" tessellate=\"1\" trackland=\"1\"");
  ASSERT_EQ(m_server.AddItem(source.c_str(), "Cube"), 0);
  const std::string saved = m_dir.File("saved.xml");
  EXPECT_EQ(m_server.SaveToXml(saved.c_str()), 1);

  StaticModelsServer reloaded(&m_renderer, nullptr);
  ASSERT_EQ(reloaded.AddItem(("file:" + saved).c_str(), "Cube"), 0);
  // The first four flags return as saved. Tessellate and trackland were 1 but come back as their
  // default 0, because saving drops them.
  const int32_t expected[6] = {0, 1, 0, 1, 0, 0};
  for (int id = 0; id < 6; ++id) {
    int32_t value = -1;
    reloaded.GetItemProperty(0, id, value);
    EXPECT_EQ(value, expected[id]) << id;
  }
  // The attribute must be absent altogether, not written with the value 0, which would load back
  // the same way.
  EXPECT_EQ(testing_support::ReadFile(saved).find("tessellate"), std::string::npos);
}

TEST_F(StaticServerTest, SavingWhereNothingCanBeWrittenLeavesNoFileAndAnswers1) {
  ASSERT_EQ(m_server.AddItem(CubeList().c_str(), "Cube"), 0);
  const std::string path = m_dir.File("missing/folder/saved.xml");
  LogCapture log;
  // The answer is 1 even though the save failed, so only the log line tells a caller that nothing
  // was written.
  EXPECT_EQ(m_server.SaveToXml(path.c_str()), 1);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(log.Contains("StaticModelsServer: cannot save " + path));
  // Without a path: nothing written, and the same answer as every server's.
  DataServer& server = m_server;
  // Calling through the base reference looks up the overload without arguments in DataServer, not
  // in the derived class.
  EXPECT_EQ(server.SaveToXml(), 1);
}

TEST_F(StaticServerTest, DoneReleasesModelsTexturesAndBuffers) {
  ASSERT_EQ(m_server.AddItem(CubeList().c_str(), "Cube"), 0);
  // Without this step no batch buffers would exist yet, and the release checks below would have
  // nothing to count.
  m_server.RenderItem(DS_PRECACHE, nullptr);
  EXPECT_EQ(m_server.Done(), 1);
  EXPECT_EQ(m_server.GetItemCount(), 0);
  EXPECT_EQ(m_renderer.LiveTextureCount(), 0);
  EXPECT_EQ(Args("ReleaseVb").size(), 1u);
  EXPECT_EQ(Args("ReleaseIb").size(), 1u);
  EXPECT_FALSE(m_server.IsInitialised());
}

}  // namespace
