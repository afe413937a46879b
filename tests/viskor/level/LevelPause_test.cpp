// Space in a local game on a level with its game server: while the game stands, nothing of the
// scene moves on, not even a troop that was walking, and the walk goes on once it resumes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "LevelGameView.h"
#include "core/XmlDocument.h"
#include "platform/input/ScanCodes.h"

namespace level_tests {
namespace {

// Each attribute of a saved scene as "<element path> name=value", in the file's order; the
// path numbers each element among its parent's children so that equal names stay apart.
void PausedSceneFields(XmlDocument* document, XmlNode* element, const std::string& path,
                       std::vector<std::string>& fields) {
  ref_ptr<XmlAttribute> attribute = element->CreateAttributeCursor();
  for (bool more = element->FirstAttribute(attribute.get()); more; more = attribute->Next(attribute.get())) {
    fields.push_back(path + " " + attribute->GetName() + "=" + (attribute->GetValue() ? attribute->GetValue() : ""));
  }
  ref_ptr<XmlNode> child = document->CreateNode(XML_NONE, nullptr);
  int index = 0;
  for (bool more = element->FirstChild(child.get(), nullptr); more; more = child->NextSibling(child.get(), nullptr)) {
    if (!child->IsKind(XML_ELEMENT)) continue;
    PausedSceneFields(document, child.get(), path + "/" + child->GetValue() + "#" + std::to_string(index++), fields);
  }
}

class LevelPause : public LevelGameView {
 protected:
  // The running game's whole scene, its events and its network state included, field by field.
  std::vector<std::string> SavedFields(const char* name) {
    const std::string path = m_saves.File(name);
    Objects().m_RuntimeSave = 1;
    EXPECT_TRUE(Server().SaveScene(CStr(path.c_str())));
    Objects().m_RuntimeSave = 0;
    CStr error;
    ref_ptr<XmlDocument> document = ReadXmlFile(path.c_str(), &error);
    std::vector<std::string> fields;
    if (!document) {
      ADD_FAILURE() << error.c_str();
      return fields;
    }
    ref_ptr<XmlNode> root = document->CreateNode(XML_NONE, nullptr);
    if (document->FirstChild(root.get(), "Scene")) PausedSceneFields(document.get(), root.get(), "Scene", fields);
    return fields;
  }
  void PressSpace() {
    m_game.GetState().quickSaveReady = true;
    Key(plat::DIK_SPACE, true);
    Key(plat::DIK_SPACE, false);
  }
  static float Travelled(const CVector& from, const CVector& to) { return std::hypot(to.x - from.x, to.y - from.y); }

  testing_support::TempDir m_saves;
};

TEST_F(LevelPause, APausedGameKeepsItsWholeSceneWhileFramesGoOn) {
  const GTroop& left = Troop("Left");
  const auto [ux, uy] = PixelOfUnit(UnitIds(left)[0]);
  Click(ux, uy);
  Frame();
  ASSERT_TRUE(Selected(left));
  const auto [gx, gy] = PixelOfGround(1700.0f, 700.0f);
  RightClick(gx, gy);
  const CVector start = ClientPos(left);
  Frames(10);
  ASSERT_GT(Travelled(start, ClientPos(left)), 1.0f) << "the troop is not walking";

  PressSpace();
  ASSERT_TRUE(m_game.GetState().pauseRequested);
  Frame();
  const std::vector<std::string> before = SavedFields("before.xml");
  ASSERT_FALSE(before.empty());
  const CVector paused = ClientPos(left);
  Frames(40);
  const std::vector<std::string> after = SavedFields("after.xml");
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]);
  EXPECT_EQ(Travelled(paused, ClientPos(left)), 0.0f);

  PressSpace();
  EXPECT_FALSE(m_game.GetState().pauseRequested);
  Frames(10);
  EXPECT_GT(Travelled(paused, ClientPos(left)), 1.0f) << "the walk did not go on after the pause";
}

}  // namespace
}  // namespace level_tests
