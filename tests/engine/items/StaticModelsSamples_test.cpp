// The sample game's static props under data/models: the committed files are what the
// generator writes, the server lists load them into the static-model server, and every one
// is in a current form (the old plain form is the tests' fixture, not the sample's).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "engine/app/ServerList.h"
#include "engine/items/GSModel.h"
#include "engine/items/StaticModelsServer.h"
#include "engine/scene/NodeRecords.h"
#include "support/EngineTest.h"
#include "support/FakeRenderer.h"
#include "tools/modelgen/SampleModels.h"

namespace {

namespace fs = std::filesystem;

// The committed originals. Fixture tests work on a copy, so they can add files without touching
// these.
const fs::path kModels = fs::path(VISKORD_SOURCE_DIR) / "data" / "models";

// A game folder holding a copy of data/models, entered while the test runs, its files the
// only ones the file system sees.
class SampleDataTest : public ::testing::Test {
 protected:
  // The order counts: the old folder is noted and the copy made before the working directory
  // changes, and the global file system is swapped before the list is loaded. If the final
  // assertion fails, the test body is skipped but TearDown still runs, and both saved values are
  // already set by then.
  void SetUp() override {
    m_previousDir = fs::current_path().string();
    fs::create_directories(fs::path(m_dir.Path()) / "data");
    fs::copy(kModels, fs::path(m_dir.Path()) / "data" / "models", fs::copy_options::recursive);
    fs::current_path(m_dir.Path());
    m_previous = g_Kernel->m_fileSystem;
    g_Kernel->m_fileSystem = &m_fileSystem;
    ASSERT_EQ(m_fileSystem.LoadList("0\ndata\n", false), 0);
  }
  // Both the file system pointer and the working directory belong to the whole process. They are
  // restored here, before the members are destroyed, so the kernel never points at a dead
  // FileSystem and the temporary folder is no longer the current one when it goes.
  void TearDown() override {
    g_Kernel->m_fileSystem = m_previous;
    fs::current_path(m_previousDir);
  }

  bool LoadList(const char* name) {
    // Only slot 1, the static models, has a server. The other slots are null, so a list may name
    // other kinds of items and only the props are loaded.
    DataServer* servers[kServerListCount] = {nullptr, &m_server, nullptr, nullptr, nullptr, nullptr};
    return LoadServerList(servers, name, ServerListTexts(), nullptr);
  }

  testing_support::TempDir m_dir;
  std::string m_previousDir;
  FileSystem m_fileSystem;
  FileSystem* m_previous = nullptr;
  FakeRenderer m_renderer;
  // The server receives the renderer's address, so it is declared after the renderer and destroyed
  // before it.
  StaticModelsServer m_server{&m_renderer, nullptr};
};

TEST(SampleModelsTest, TheGeneratorRemakesTheCommittedFiles) {
  const std::vector<samples::SampleModel> models = samples::SampleModels();
  testing_support::TempDir dir;
  // Each model is written over the same temporary file and compared byte for byte with the
  // committed one, so any change to the generator's output shows up here until the data is
  // regenerated.
  for (const samples::SampleModel& model : models) {
    const std::string stem = (kModels / model.fileStem).string();
    EXPECT_EQ(testing_support::ReadFile(stem + ".bmp"), samples::BmpFile(model.texture)) << model.id;
    EXPECT_EQ(testing_support::ReadFile(stem + ".raw"), std::string(model.footprint.begin(), model.footprint.end()))
        << model.id;
    ASSERT_TRUE(samples::WriteGsm(model, dir.File("model.gsm")));
    EXPECT_EQ(testing_support::ReadFile(stem + ".gsm"), testing_support::ReadFile(dir.File("model.gsm"))) << model.id;
  }
  EXPECT_EQ(testing_support::ReadFile((kModels / "staticmodels.xml").string()),
            samples::StaticModelsXml(models, "data\\models"));
}

TEST_F(SampleDataTest, EveryPropLoadsWithoutALogLine) {
  testing_support::LogCapture log;
  ASSERT_TRUE(LoadList("data\\models\\servers.xml"));
  // The count guards the log check: an empty log would also result if nothing had been loaded.
  EXPECT_EQ(m_server.GetItemCount(), 4);
  for (const std::string& failure : log.Failures()) ADD_FAILURE() << failure;
}

// One row of expected values per prop. The rows stand in the order of the item indices, which the
// test relies on when it pairs them.
struct SampleCase {
  const char* id;
  int footprintSide;
  int shadow;
  int windwavy;
  uint32_t collisionFaces;
  uint32_t loadPoints;
};

TEST_F(SampleDataTest, TheServerListsLoadEveryProp) {
  ASSERT_TRUE(LoadList("data\\models\\servers.xml"));
  // The common list has no static models: the world's stay.
  ASSERT_TRUE(LoadList("data\\models\\commonservers.xml"));
  const SampleCase cases[] = {{"Rock", 12, 1, 0, 0, 0},
                              {"Tree", 8, 1, 1, 0, 0},
                              {"House", 16, 1, 0, 12, 2},
                              {"Chest", 4, 0, 0, 0, 0}};
  ASSERT_EQ(m_server.GetItemCount(), 4);
  for (int item = 0; item < 4; ++item) {
    const SampleCase& c = cases[item];
    EXPECT_STREQ(m_server.GetItemName(item).c_str(), c.id);
    // Starting from -1, which is neither flag value, shows that the first property call really
    // writes its result.
    int32_t flag = -1;
    m_server.GetItemProperty(item, 0, flag);
    EXPECT_EQ(flag, c.shadow) << c.id;
    m_server.GetItemProperty(item, 1, flag);
    EXPECT_EQ(flag, c.windwavy) << c.id;
    FootprintSnapshotQuery snapshot;
    ASSERT_EQ(m_server.GetInstanceProperty(item, SMP_FOOTPRINT_SNAPSHOT, &snapshot), 1);
    ASSERT_NE(snapshot.snapshot, nullptr) << c.id;
    // The first element of the snapshot holds the side length, for example 12 for the Rock.
    EXPECT_EQ(snapshot.snapshot[0], c.footprintSide) << c.id;
    const GSModel* model = m_server.GetModel(item);
    EXPECT_EQ(model->GetCollisionFaceCount(), c.collisionFaces) << c.id;
    EXPECT_EQ(model->GetLoadPointCount(), c.loadPoints) << c.id;
    EXPECT_NE(model->GetTexture(), rend::INVALID_HANDLE) << c.id;
  }
  const std::vector<FakeRenderer::Call> textures = m_renderer.CallsNamed("AddTexture");
  // Four props make four textures, in item order, so entry 2 is the House.
  ASSERT_EQ(textures.size(), 4u);
  EXPECT_EQ(textures[2].args, "data\\models\\house.bmp,2");
  m_server.RenderItem(DS_PRECACHE, nullptr);
  // After precaching, all four models share one vertex buffer.
  EXPECT_EQ(m_server.GetVbCount(), 1);
}

// The fixture legacy_chest.gsm is the chest in the old plain form of version 2, whose normals
// point inwards: loaded, they point out again.
TEST_F(SampleDataTest, TheLegacyChestsNormalsComeOutTurnedRound) {
  const samples::SampleModel chest = samples::LegacyChest();
  ASSERT_EQ(chest.form, samples::GsmForm::Plain2);
  const fs::path fixture = fs::path(VISKORD_SOURCE_DIR) / "tests" / "data" / "engine" / "items" / "legacy_chest.gsm";
  testing_support::TempDir written;
  ASSERT_TRUE(samples::WriteGsm(chest, written.File("legacy_chest.gsm")));
  // With this variable set, the fixture is rewritten first and the comparison below then reads the
  // new file. Without it, a difference fails the test.
  if (std::getenv("VISKORD_WRITE_REFERENCES")) {
    fs::copy_file(written.File("legacy_chest.gsm"), fixture, fs::copy_options::overwrite_existing);
  }
  ASSERT_EQ(testing_support::ReadFile(fixture.string()), testing_support::ReadFile(written.File("legacy_chest.gsm")))
      << "the generator remakes the fixture";
  fs::copy_file(fixture, fs::path(m_dir.Path()) / "data" / "models" / "legacy_chest.gsm");
  m_dir.Write("data/models/legacy.xml",
              "<StaticModels><model id=\"LegacyChest\" file=\"data\\models\\legacy_chest.gsm\" /></StaticModels>");
  // The file system took its list in SetUp, before the two legacy files were put in the folder. It
  // is cleared and loaded again so that it sees them.
  m_fileSystem.Clear();
  ASSERT_EQ(m_fileSystem.LoadList("0\ndata\n", false), 0);
  // The path names the XML list and the second argument picks the model in it by id.
  ASSERT_EQ(m_server.AddItem("file:data\\models\\legacy.xml", "LegacyChest"), 0);
  const GSModel* model = m_server.GetModel(0);
  ASSERT_EQ(model->GetVertexCount(), chest.mesh.vertices.size());
  for (std::size_t i = 0; i < chest.mesh.vertices.size(); ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      // Loading flips every component: a generator normal of (0, 0, -1) must be read back as (0,
      // 0, 1).
      ASSERT_FLOAT_EQ(model->GetVertices()[i].normal[axis], -chest.mesh.vertices[i].normal[axis]) << i;
    }
  }
  // Every face's normal points the way its winding faces.
  const GsmVertex* v = model->GetVertices();
  for (uint32_t f = 0; f < model->GetFaceCount(); ++f) {
    const GsmFace& face = model->GetFaces()[f];
    const float* a = v[face.index[0]].position;
    const float* b = v[face.index[1]].position;
    const float* c = v[face.index[2]].position;
    const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    // The cross product of two edges gives the direction the winding faces. For corners (0,0,0),
    // (1,0,0) and (0,1,0) it is (0, 0, 1); a stored normal of (0, 0, 1) makes the dot product
    // below 1, while an inward one would make it -1 and fail.
    const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float* stored = v[face.index[0]].normal;
    EXPECT_GT(n[0] * stored[0] + n[1] * stored[1] + n[2] * stored[2], 0.0f) << f;
  }
}

TEST_F(SampleDataTest, TheHouseAnswersItsCollisionMeshAndLoadPoints) {
  ASSERT_EQ(m_server.AddItem("file:data\\models\\staticmodels.xml", "House"), 0);
  StaticCollisionCountsRecord counts;
  ASSERT_EQ(m_server.GetInstanceProperty(0, SMP_COLLISION_COUNTS, &counts), 1);
  EXPECT_EQ(counts.vertexCount, 8);
  // Twelve triangles on eight corners is what a closed box needs: six sides of two triangles each.
  EXPECT_EQ(counts.faceCount, 12);
  LoadPointQuery chimney;
  ASSERT_EQ(m_server.GetInstanceProperty(0, SMP_LOAD_POINT, &chimney), 1);
  EXPECT_GT(chimney.position[2], 3.0f);
  float box[6] = {};
  StaticBoundsRecord bounds;
  // The record only points at the caller's six floats, so the array has to outlive the query.
  // Element 2 is the lowest height and element 5 the highest, which puts the house on the ground
  // and over 3 units tall.
  bounds.box = box;
  ASSERT_EQ(m_server.GetInstanceProperty(0, SMP_BOUNDING_BOX, &bounds), 1);
  EXPECT_FLOAT_EQ(box[2], 0.0f);
  EXPECT_GT(box[5], 3.0f);
}

}  // namespace
