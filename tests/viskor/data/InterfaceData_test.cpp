// The sample game's interface data, as the windows and tables look it up: every dialog file
// of the table parses and carries the children and command ids its window finds; no caption
// names a string key the string table lacks (it would show "MISSING!"); the icon table holds
// every fixed icon name with pictures that exist; the level lists name level files that
// exist and the campaign "c1"; the shared messages hold the ids the win and loss dialog
// shows. The windows' issues extend the tables below with their dialog files.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"
#include "support/EngineTest.h"
#include "tools/skinart/IconArt.h"

namespace {

namespace fs = std::filesystem;

// A dialog file and what its window finds in it by name and by command id.
struct DialogRequirement {
  const char* file;  // below data/if/dialogs
  std::vector<const char*> children;
  std::vector<int> ids;
};

const std::vector<DialogRequirement>& Dialogs() {
  static const std::vector<DialogRequirement> dialogs = {
      {"sample.xml", {"text", "rule", "showAtStart", "ok", "cancel"}, {1, 2, 3}},
      {"selectplayer.xml",
       {"RedWizard", "GreenWizard", "BlueWizard", "Leader", "SelPortrait", "Diz"},
       {500600, 500601, 500602, 500603, 500604, 500605, 500606}},
  };
  return dialogs;
}

std::string Attribute(XmlNode* node, const char* name) {
  const char* value = node->GetAttribute(name);
  return value ? value : "";
}

// The string keys of the string table.
std::set<std::string> StringKeys(const fs::path& data) {
  std::set<std::string> keys;
  ref_ptr<XmlDocument> document = ReadXmlFile((data / "if/strings/uiEditStrings.xml").c_str(), nullptr);
  if (!document) return keys;
  ref_ptr<XmlNode> node = document->CreateNode(XML_NONE, nullptr);
  if (!document->FirstChild(node.get(), "resource")) return keys;
  for (bool found = node->FirstChild(node.get(), "string"); found; found = node->NextSibling(node.get(), "string")) {
    keys.insert(Attribute(node.get(), "id"));
  }
  return keys;
}

// What one dialog file holds: the names and ids of its windows and the keys its captions use.
struct DialogContent {
  std::set<std::string> names;
  std::set<int> ids;
  std::set<std::string> keys;

  void Read(XmlDocument* document, XmlNode* node) {
    names.insert(Attribute(node, "name"));
    const std::string id = Attribute(node, "id");
    if (!id.empty()) ids.insert(std::stoi(id));
    for (const char* text : {"caption", "tip"}) {
      const std::string caption = Attribute(node, text);
      for (std::size_t open = caption.find('^'); open != std::string::npos;) {
        const std::size_t close = caption.find('^', open + 1);
        if (close == std::string::npos) break;
        keys.insert(caption.substr(open + 1, close - open - 1));
        open = caption.find('^', close + 1);
      }
    }
    ref_ptr<XmlNode> cursor = document->CreateNode(XML_NONE, nullptr);
    for (bool found = node->FirstChild(cursor.get(), "Node"); found; found = cursor->NextSibling(cursor.get(), "Node")) {
      Read(document, cursor.get());
    }
  }
};

// The faults of the interface data below the data folder, one line each.
std::vector<std::string> LintInterfaceData(const fs::path& data) {
  std::vector<std::string> faults;
  const std::set<std::string> keys = StringKeys(data);
  if (keys.empty()) faults.push_back("the string table is missing or empty");
  for (const DialogRequirement& dialog : Dialogs()) {
    const fs::path path = data / "if/dialogs" / dialog.file;
    ref_ptr<XmlDocument> document = ReadXmlFile(path.c_str(), nullptr);
    ref_ptr<XmlNode> node = document ? document->CreateNode(XML_NONE, nullptr) : nullptr;
    if (!node || !document->FirstChild(node.get(), "Prefabs") || !node->FirstChild(node.get(), "Node")) {
      faults.push_back(std::string(dialog.file) + ": not a dialog file");
      continue;
    }
    DialogContent content;
    content.Read(document.get(), node.get());
    for (const char* child : dialog.children) {
      if (!content.names.count(child)) faults.push_back(std::string(dialog.file) + ": no child " + child);
    }
    for (int id : dialog.ids) {
      if (!content.ids.count(id)) faults.push_back(std::string(dialog.file) + ": no control has id " + std::to_string(id));
    }
    for (const std::string& key : content.keys) {
      if (!keys.count(key)) faults.push_back(std::string(dialog.file) + ": " + key + "MISSING!");
    }
  }
  return faults;
}

class InterfaceData : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = fs::current_path();
    fs::current_path(VISKORD_SOURCE_DIR);
    Kernel::Instance()->GetFileSystem()->Clear();
    Kernel::Instance()->GetFileSystem()->LoadList("data\n", false);
  }
  void TearDown() override {
    Kernel::Instance()->GetFileSystem()->Clear();
    fs::current_path(m_previous);
  }
  fs::path m_previous;
};

TEST_F(InterfaceData, TheSampleDialogsCarryWhatTheirWindowsFind) {
  EXPECT_EQ(LintInterfaceData(fs::path(VISKORD_SOURCE_DIR) / "data"), std::vector<std::string>());
}

TEST_F(InterfaceData, ARemovedChildIsFound) {
  testing_support::TempDir copy;
  const fs::path data = fs::path(copy.Path()) / "data";
  fs::create_directories(data / "if");
  fs::copy(fs::path(VISKORD_SOURCE_DIR) / "data/if/strings", data / "if/strings", fs::copy_options::recursive);
  fs::copy(fs::path(VISKORD_SOURCE_DIR) / "data/if/dialogs", data / "if/dialogs", fs::copy_options::recursive);
  const fs::path dialog = data / "if/dialogs" / Dialogs()[0].file;
  std::string text = testing_support::ReadFile(dialog.string());
  const std::string child = std::string("name=\"") + Dialogs()[0].children.back() + "\"";
  ASSERT_NE(text.find(child), std::string::npos);
  text.replace(text.find(child), child.size(), "name=\"renamed\"");
  fs::remove(dialog);
  copy.Write("data/if/dialogs/" + std::string(Dialogs()[0].file), text);
  const std::vector<std::string> faults = LintInterfaceData(data);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0], std::string(Dialogs()[0].file) + ": no child " + Dialogs()[0].children.back());
}

// The icon names the windows and the troop labels ask for, with pictures that exist.
TEST_F(InterfaceData, TheIconTableHoldsEveryNameWithItsPictures) {
  ref_ptr<XmlDocument> document = ReadXmlFile("data\\if\\ico\\ico.xml", nullptr);
  ASSERT_TRUE(document);
  ref_ptr<XmlNode> item = document->CreateNode(XML_NONE, nullptr);
  ASSERT_TRUE(document->FirstChild(item.get(), "troops_ico"));
  std::set<std::string> names;
  FileSystem* fileSystem = Kernel::Instance()->GetFileSystem();
  for (bool found = item->FirstChild(item.get(), "Item"); found; found = item->NextSibling(item.get(), "Item")) {
    names.insert(Attribute(item.get(), "id"));
    for (const char* file : {"file", "file1"}) {
      const std::string path = Attribute(item.get(), file);
      if (path.empty()) continue;
      EXPECT_TRUE(fileSystem->Exists(path.c_str())) << path;
    }
  }
  for (const std::string& name : skinart::SampleIconNames()) EXPECT_TRUE(names.count(name)) << name;
  for (const char* state : {"recruit", "veteran", "elite", "live", "dead"}) {
    EXPECT_TRUE(fileSystem->Exists((std::string("data\\if\\ico\\troop\\troop_states\\") + state + ".tga").c_str()));
  }
}

TEST_F(InterfaceData, TheLevelListsAndMessagesAreComplete) {
  FileSystem* fileSystem = Kernel::Instance()->GetFileSystem();
  ref_ptr<XmlDocument> levels = ReadXmlFile("data\\levels.xml", nullptr);
  ASSERT_TRUE(levels);
  ref_ptr<XmlNode> item = levels->CreateNode(XML_NONE, nullptr);
  ASSERT_TRUE(levels->FirstChild(item.get(), "Levels"));
  int count = 0;
  for (bool found = item->FirstChild(item.get(), "Item"); found; found = item->NextSibling(item.get(), "Item")) {
    ++count;
    EXPECT_TRUE(fileSystem->Exists(Attribute(item.get(), "file").c_str())) << Attribute(item.get(), "name");
  }
  EXPECT_GE(count, 3);
  EXPECT_TRUE(fileSystem->Exists("data\\maps\\MainMenu.ssl"));
  EXPECT_TRUE(fileSystem->Exists("data\\campaigns.xml"));

  ref_ptr<XmlDocument> messages = ReadXmlFile("data\\if\\diz\\dialogs.xml", nullptr);
  ASSERT_TRUE(messages);
  ref_ptr<XmlNode> entry = messages->CreateNode(XML_NONE, nullptr);
  ASSERT_TRUE(messages->FirstChild(entry.get(), "resource"));
  std::set<int> ids;
  for (bool found = entry->FirstChild(entry.get(), "string"); found;
       found = entry->NextSibling(entry.get(), "string")) {
    ids.insert(std::stoi(Attribute(entry.get(), "id")));
  }
  for (int id = 9900; id <= 9922; ++id) EXPECT_TRUE(ids.count(id)) << id;
}

}  // namespace
