// The sample game's interface data, as the windows and tables look it up: every dialog file
// of the table parses and carries the children and command ids its window finds; no caption
// names a string key the string table lacks (it would show "MISSING!"); the icon table holds
// every fixed icon name with pictures that exist; the level lists name level files that
// exist and the campaign "c1"; the shared messages hold the ids the win and loss dialog
// shows; the description files hold a text for every help button, every unit, troop, spell and
// perk model of the sample level and every mage a new player picks; every splash picture,
// client sound, music track and skin pane the client loads by name loads. The windows' issues
// extend the tables below with their dialog files.
#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "core/FileStream.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"
#include "platform/d3dx/ImageFile.h"
#include "support/EngineTest.h"
#include "tools/skinart/IconArt.h"
#include "tools/skinart/SplashArt.h"
#include "viskor/data/DialogRequirements.h"

namespace {

namespace fs = std::filesystem;
using interface_data::DialogRequirement;
using interface_data::Dialogs;

std::string Attribute(XmlNode* node, const char* name) {
  const char* value = node->GetAttribute(name);
  return value ? value : "";
}

// A data path as the file system of the test's machine names it.
std::string Slashed(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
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

// The values of one attribute of the elements named child below the root of an XML file;
// false when the file does not parse or has no such root.
bool ReadAttributes(const fs::path& path, const char* root, const char* child, const char* attribute,
                    std::vector<std::string>& values) {
  ref_ptr<XmlDocument> document = ReadXmlFile(path.c_str(), nullptr);
  ref_ptr<XmlNode> node = document ? document->CreateNode(XML_NONE, nullptr) : nullptr;
  if (!node || !document->FirstChild(node.get(), root)) return false;
  for (bool found = node->FirstChild(node.get(), child); found; found = node->NextSibling(node.get(), child)) {
    values.push_back(Attribute(node.get(), attribute));
  }
  return true;
}

// The model names of the folders of the level's models file, in their order.
std::vector<std::string> ModelNames(const fs::path& data, const std::set<std::string>& folders) {
  std::vector<std::string> names;
  ref_ptr<XmlDocument> document = ReadXmlFile((data / "maps/greenvale/models.xml").c_str(), nullptr);
  ref_ptr<XmlNode> folder = document ? document->CreateNode(XML_NONE, nullptr) : nullptr;
  if (!folder || !document->FirstChild(folder.get(), "Models")) return names;
  ref_ptr<XmlNode> model = document->CreateNode(XML_NONE, nullptr);
  for (bool found = folder->FirstChild(folder.get(), "Folder"); found;
       found = folder->NextSibling(folder.get(), "Folder")) {
    if (!folders.count(Attribute(folder.get(), "Name"))) continue;
    for (bool more = folder->FirstChild(model.get(), nullptr); more; more = model->NextSibling(model.get(), nullptr)) {
      const std::string name = Attribute(model.get(), "ModelName");
      if (!name.empty()) names.push_back(name);
    }
  }
  return names;
}

// A description file and the ids its window looks its texts up by.
struct DescriptionRequirement {
  const char* file;  // below data/if/diz
  const char* root;
  std::vector<std::string> ids;
};

std::vector<DescriptionRequirement> Descriptions(const fs::path& data) {
  std::vector<std::string> perks;
  ReadAttributes(data / "maps/greenvale/properties.xml", "Properties", "Perk", "Name", perks);
  return {
      {"help_diz.xml", "Help", {"Inventory", "PlayerPanel", "TownPanel", "SpellBook"}},
      {"unit_diz.xml", "unit_description", ModelNames(data, {"Units", "Troops"})},
      {"spell_diz.xml", "magic_description", ModelNames(data, {"Spells"})},
      {"perk_diz.xml", "perk_description", perks},
      {"player_diz.xml", "player_description", {"RedWizard", "GreenWizard", "BlueWizard", "Leader"}},
  };
}

// The faults of the description files below the data folder, one line each.
std::vector<std::string> LintDescriptions(const fs::path& data) {
  std::vector<std::string> faults;
  for (const DescriptionRequirement& description : Descriptions(data)) {
    if (description.ids.empty()) faults.push_back(std::string(description.file) + ": the sample data names no ids");
    std::vector<std::string> ids, texts;
    const fs::path path = data / "if/diz" / description.file;
    if (!ReadAttributes(path, description.root, "Item", "id", ids) ||
        !ReadAttributes(path, description.root, "Item", "diz", texts)) {
      faults.push_back(std::string(description.file) + ": no " + description.root + " document");
      continue;
    }
    const std::set<std::string> present(ids.begin(), ids.end());
    for (const std::string& id : description.ids) {
      if (!present.count(id)) faults.push_back(std::string(description.file) + ": no text for " + id);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (texts[i].empty()) faults.push_back(std::string(description.file) + ": an empty text for " + ids[i]);
    }
  }
  return faults;
}

// The text of the key name of a cursor script's section "CURSOR"; empty when absent.
std::string CursorKey(const std::string& script, const char* name) {
  ref_ptr<XmlDocument> document = ReadXmlFile(script.c_str(), nullptr);
  ref_ptr<XmlNode> node = document ? document->CreateNode(XML_NONE, nullptr) : nullptr;
  if (!node || !document->FirstChild(node.get(), "Ini") || !node->FirstChild(node.get(), "Section")) return "";
  if (Attribute(node.get(), "name") != "CURSOR") return "";
  ref_ptr<XmlNode> key = document->CreateNode(XML_NONE, nullptr);
  for (bool found = node->FirstChild(key.get(), "Key"); found; found = key->NextSibling(key.get(), "Key")) {
    if (Attribute(key.get(), "name") != name) continue;
    ref_ptr<XmlNode> text = document->CreateNode(XML_NONE, nullptr);
    return key->FirstChild(text.get(), nullptr) && text->GetValue() ? text->GetValue() : "";
  }
  return "";
}

// ---- The media the client loads by name: splash pictures, sounds, music and skin panes ----

// The whole file through the game's file system, which finds a name in any case; empty when it
// cannot be read.
std::string GameFile(const std::string& name) {
  ref_ptr<cmn::FileStream> stream(Kernel::Instance()->GetFileSystem()->CreateStream());
  if (!stream || !stream->Open(name.c_str(), cmn::FILE_MODE_READ)) return "";
  std::string bytes(stream->GetSize(), '\0');
  bytes.resize(stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
  stream->Close();
  return bytes;
}

// Why a picture does not load at the size given (0: any size); empty when it does.
std::string PictureFault(const std::string& name, int width = 0, int height = 0) {
  const std::string bytes = GameFile(name);
  if (bytes.empty()) return name + ": missing";
  d3dx::LevelImage image;
  d3dx::ImageInfo info;
  if (d3dx::DecodeImageFile(bytes.data(), bytes.size(), image, info) != d3d::OK) {
    return name + ": " + d3dx::LastImageError();
  }
  if (width > 0 && (static_cast<int>(info.Width) != width || static_cast<int>(info.Height) != height)) {
    return name + ": " + std::to_string(info.Width) + " x " + std::to_string(info.Height);
  }
  return "";
}

// Why a sound does not decode as a WAV file with samples; empty when it does.
std::string SoundFault(const std::string& name) {
  const std::string bytes = GameFile(name);
  if (bytes.empty()) return name + ": missing";
  SDL_AudioSpec format;
  Uint8* samples = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, &format, &samples, &length)) {
    return name + ": " + SDL_GetError();
  }
  SDL_FreeWAV(samples);
  return length == 0 ? name + ": no samples" : "";
}

// The music files the level file's play lists name, as the world loads them.
std::vector<std::string> LevelMusic(const std::string& levelFile, std::vector<std::string>& faults) {
  std::vector<std::string> tracks;
  ref_ptr<XmlDocument> document = ReadXmlFile(levelFile.c_str(), nullptr);
  ref_ptr<XmlNode> section = document ? document->CreateNode(XML_NONE, nullptr) : nullptr;
  if (!section || !document->FirstChild(section.get(), "Ini")) {
    faults.push_back(levelFile + ": not a level file");
    return tracks;
  }
  bool ambient = false;
  ref_ptr<XmlNode> key = document->CreateNode(XML_NONE, nullptr);
  ref_ptr<XmlNode> text = document->CreateNode(XML_NONE, nullptr);
  for (bool found = section->FirstChild(section.get(), "Section"); found;
       found = section->NextSibling(section.get(), "Section")) {
    const std::string name = Attribute(section.get(), "name");
    if (!name.starts_with("MUSIC")) continue;
    ambient = ambient || name == "MUSICAMBIENT";
    for (bool more = section->FirstChild(key.get(), "Key"); more; more = key->NextSibling(key.get(), "Key")) {
      if (!Attribute(key.get(), "name").starts_with("TRACK")) continue;
      if (key->FirstChild(text.get(), nullptr) && text->GetValue()) tracks.push_back(std::string("data\\music\\") + text->GetValue());
    }
  }
  if (!ambient) faults.push_back(levelFile + ": no ambient music");
  return tracks;
}

// A skin pane the windows draw by name and the variants whose pictures must differ.
struct PaneRequirement {
  const char* name;
  int variants;  // 1: one look; 2 or more: that many distinct backgrounds
};

const std::vector<PaneRequirement>& Panes() {
  static const std::vector<PaneRequirement> panes = {
      {"defaultWnd", 1}, {"defaultBtn", 1}, {"defaultCheck", 2}, {"line3", 1},   {"wnd2", 1},
      {"wnd3", 2},       {"wnd31", 1},      {"wnd32", 1},        {"questLog", 2}, {"Wnd3VeryAlpha", 1},
      {"SmallBg", 1},    {"plusBtn", 2},    {"LogCheck", 3},
  };
  return panes;
}

// The named items of one section of frames.xml with their attributes.
std::map<std::string, std::map<std::string, std::string>> SkinSection(XmlDocument* document, XmlNode* themes,
                                                                     const char* name) {
  std::map<std::string, std::map<std::string, std::string>> items;
  ref_ptr<XmlNode> section = document->CreateNode(XML_NONE, nullptr);
  if (!themes->FirstChild(section.get(), name)) return items;
  ref_ptr<XmlNode> item = document->CreateNode(XML_NONE, nullptr);
  for (bool found = section->FirstChild(item.get(), "Item"); found; found = item->NextSibling(item.get(), "Item")) {
    auto& attributes = items[Attribute(item.get(), "name")];
    for (const char* attribute : {"file", "bar_l", "bar_t", "corner_tl", "frameOut", "frameDown", "frameOver",
                                  "frameDisable", "bgOut", "bgDown", "bgOver", "bgDisable", "scrollBody",
                                  "scrollThumb", "scrollUpUp", "scrollUpDown", "scrollDownUp", "scrollDownDown"}) {
      const std::string value = Attribute(item.get(), attribute);
      if (!value.empty()) attributes[attribute] = value;
    }
  }
  return items;
}

// The faults of the skin: every pane and scroll skin the windows name, each frame and
// background a pane names, each picture loading; the schema's sizes and slider pictures.
void LintSkin(std::vector<std::string>& faults) {
  ref_ptr<XmlDocument> document = ReadXmlFile("data\\if\\frames\\frames.xml", nullptr);
  ref_ptr<XmlNode> themes = document ? document->CreateNode(XML_NONE, nullptr) : nullptr;
  if (!themes || !document->FirstChild(themes.get(), "Themes")) {
    faults.push_back("frames.xml: no Themes document");
    return;
  }
  const auto frames = SkinSection(document.get(), themes.get(), "Frames");
  const auto backgrounds = SkinSection(document.get(), themes.get(), "Backgrounds");
  const auto panes = SkinSection(document.get(), themes.get(), "Panes");
  const auto scrolls = SkinSection(document.get(), themes.get(), "Scrolls");
  std::set<std::string> pictures;
  for (const auto& list : {frames, backgrounds, scrolls}) {
    for (const auto& [name, attributes] : list) {
      for (const auto& [attribute, value] : attributes) pictures.insert(value);
    }
  }
  for (const std::string& picture : pictures) {
    if (std::string fault = PictureFault(picture); !fault.empty()) faults.push_back(fault);
  }
  for (const PaneRequirement& required : Panes()) {
    const auto pane = panes.find(required.name);
    if (pane == panes.end()) {
      faults.push_back(std::string("pane ") + required.name + ": missing");
      continue;
    }
    std::set<std::string> looks;
    for (const auto& [attribute, value] : pane->second) {
      const bool frame = attribute.starts_with("frame");
      if (!(frame ? frames : backgrounds).count(value)) faults.push_back(std::string("pane ") + required.name + ": no " + value);
      if (!frame && attribute != "bgDisable") looks.insert(value);
    }
    if (required.variants > 1 && static_cast<int>(looks.size()) < required.variants) {
      faults.push_back(std::string("pane ") + required.name + ": " + std::to_string(looks.size()) + " looks");
    }
  }
  for (const char* scroll : {"Scroll1", "Scroll2"}) {
    if (!scrolls.count(scroll)) faults.push_back(std::string("scroll ") + scroll + ": missing");
  }
  ref_ptr<XmlDocument> schemaFile = ReadXmlFile("data\\if\\frames\\uiSchema2.xml", nullptr);
  ref_ptr<XmlNode> schema = schemaFile ? schemaFile->CreateNode(XML_NONE, nullptr) : nullptr;
  if (!schema || !schemaFile->FirstChild(schema.get(), "resource") || !schema->FirstChild(schema.get(), "schema")) {
    faults.push_back("uiSchema2.xml: no schema");
    return;
  }
  for (const char* size : {"btnWidth", "btnHeight", "sliderHeight"}) {
    if (std::atoi(Attribute(schema.get(), size).c_str()) <= 0) faults.push_back(std::string("schema: no ") + size);
  }
  for (const char* colour : {"clrDefault", "clrSelected", "clrMouseover", "clrWndDisable"}) {
    if (Attribute(schema.get(), colour).size() != 8) faults.push_back(std::string("schema: no ") + colour);
  }
  for (const char* slider : {"sliderBody", "sliderThumb", "sliderLeft", "sliderRight"}) {
    if (std::string fault = PictureFault(Attribute(schema.get(), slider)); !fault.empty()) faults.push_back(fault);
  }
}

// The faults of the media below the game folder's data, one line each: the splash pictures
// at their sizes, the client's sounds, every music track of the level files and the menu, and
// the skin.
std::vector<std::string> LintMedia() {
  std::vector<std::string> faults;
  for (const skinart::SplashFile& splash : skinart::SplashFiles()) {
    if (std::string fault = PictureFault("data\\splashes\\" + splash.name, splash.width, splash.height); !fault.empty()) {
      faults.push_back(fault);
    }
  }
  std::set<std::string> sounds = {"data\\sounds\\fstep1.wav", "data\\sounds\\Units\\Effects\\mp_lightning.wav"};
  std::vector<std::string> levels = {"data\\maps\\MainMenu.ssl"};
  if (!ReadAttributes("data/levels.xml", "Levels", "Item", "file", levels)) faults.push_back("levels.xml: no level list");
  for (const std::string& level : levels) {
    for (const std::string& track : LevelMusic(level, faults)) sounds.insert(track);
  }
  ref_ptr<XmlDocument> config = ReadXmlFile("data\\config.cfg", nullptr);
  ref_ptr<XmlNode> root = config ? config->CreateNode(XML_NONE, nullptr) : nullptr;
  if (root && config->FirstChild(root.get(), "config") && !Attribute(root.get(), "trackMenu").empty()) {
    sounds.insert(Attribute(root.get(), "trackMenu"));
  } else {
    faults.push_back("config.cfg: no menu track");
  }
  for (const std::string& sound : sounds) {
    if (std::string fault = SoundFault(sound); !fault.empty()) faults.push_back(fault);
  }
  LintSkin(faults);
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

TEST_F(InterfaceData, TheDescriptionFilesDescribeEverySampleModel) {
  EXPECT_EQ(LintDescriptions(fs::path(VISKORD_SOURCE_DIR) / "data"), std::vector<std::string>());
}

TEST_F(InterfaceData, ARemovedDescriptionIsFound) {
  testing_support::TempDir copy;
  const fs::path source = fs::path(VISKORD_SOURCE_DIR) / "data";
  const fs::path data = fs::path(copy.Path()) / "data";
  fs::create_directories(data / "maps/greenvale");
  fs::create_directories(data / "if");
  fs::copy(source / "if/diz", data / "if/diz", fs::copy_options::recursive);
  for (const char* file : {"models.xml", "properties.xml"}) {
    fs::copy(source / "maps/greenvale" / file, data / "maps/greenvale" / file);
  }
  const std::vector<DescriptionRequirement> descriptions = Descriptions(data);
  for (const DescriptionRequirement& description : descriptions) {
    SCOPED_TRACE(description.file);
    const fs::path path = data / "if/diz" / description.file;
    const std::string original = testing_support::ReadFile(path.string());
    std::string text = original;
    const std::string id = description.ids.back();
    const std::size_t start = text.find("<Item id=\"" + id + "\"");
    ASSERT_NE(start, std::string::npos);
    text.erase(start, text.find('\n', start) + 1 - start);
    fs::remove(path);
    copy.Write("data/if/diz/" + std::string(description.file), text);
    EXPECT_EQ(LintDescriptions(data), std::vector<std::string>{std::string(description.file) + ": no text for " + id});
    fs::remove(path);
    copy.Write("data/if/diz/" + std::string(description.file), original);
  }
}

// The client's cursor table and the map windows' cursor: every script names a picture that
// exists, a size and a hot spot inside it.
TEST_F(InterfaceData, EveryCursorScriptNamesItsPicture) {
  FileSystem* fileSystem = Kernel::Instance()->GetFileSystem();
  for (const char* name : {"arrow", "arrow_up", "arrow_dn", "arrow_lf", "arrow_rt", "rotate", "magic", "arrow_clk",
                           "attack", "gate", "move", "take", "not_move", "minimap", "default"}) {
    SCOPED_TRACE(name);
    const std::string script = std::string("data/cursors/") + name + ".cursor";
    const std::string face = CursorKey(script, "FACE");
    EXPECT_TRUE(!face.empty() && fileSystem->Exists(face.c_str())) << face;
    const int width = std::atoi(CursorKey(script, "SIZE_X").c_str());
    const int height = std::atoi(CursorKey(script, "SIZE_Y").c_str());
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    const int x = std::atoi(CursorKey(script, "SPOT_X").c_str());
    const int y = std::atoi(CursorKey(script, "SPOT_Y").c_str());
    EXPECT_TRUE(x >= 0 && x < width && y >= 0 && y < height) << x << ", " << y;
  }
}

// The video list: videos that exist, each level video on a level of the level table, and the
// credits the main menu plays.
TEST_F(InterfaceData, TheVideoListNamesVideosThatExist) {
  FileSystem* fileSystem = Kernel::Instance()->GetFileSystem();
  const fs::path data = fs::path(VISKORD_SOURCE_DIR) / "data";
  std::vector<std::string> levels, files, maps, common;
  ASSERT_TRUE(ReadAttributes(data / "levels.xml", "Levels", "Item", "name", levels));
  ASSERT_TRUE(ReadAttributes(data / "video/video.xml", "Video", "Item", "file", files));
  ASSERT_TRUE(ReadAttributes(data / "video/video.xml", "Video", "Item", "map", maps));
  ASSERT_TRUE(ReadAttributes(data / "video/video.xml", "Video", "Item", "common", common));
  EXPECT_FALSE(files.empty());
  for (const std::string& file : files) EXPECT_TRUE(fileSystem->Exists(file.c_str())) << file;
  for (const std::string& map : maps) {
    if (map.empty()) continue;
    EXPECT_NE(std::find(levels.begin(), levels.end(), map), levels.end()) << map;
  }
  EXPECT_NE(std::find(common.begin(), common.end(), "1"), common.end());
  EXPECT_TRUE(fileSystem->Exists("data\\video\\credits.wmv"));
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
    const std::string name = Attribute(item.get(), "name");
    const std::string file = Attribute(item.get(), "file");
    EXPECT_TRUE(fileSystem->Exists(file.c_str())) << name;
    EXPECT_TRUE(fileSystem->Exists(Attribute(item.get(), "image").c_str())) << name;
    // A level saves through its folder, the level file without ".ssl"; the lobby shows the
    // folder's picture.
    ASSERT_TRUE(file.ends_with(".ssl")) << name;
    const std::string folder = file.substr(0, file.size() - 4);
    EXPECT_NE(testing_support::ReadFile(Slashed(file)).find("<Key name=\"PATH\">" + folder + "</Key>"), std::string::npos) << name;
    EXPECT_TRUE(fileSystem->Exists(("data\\maps\\" + name + "\\minimap.dds").c_str())) << name;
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

TEST_F(InterfaceData, TheSplashPicturesAreWhatSkinartMakes) {
  const std::vector<skinart::PackedArtwork> art = skinart::SampleSplashArt();
  EXPECT_EQ(art.size(), skinart::SplashFiles().size());
  for (const skinart::PackedArtwork& file : art) {
    EXPECT_EQ(testing_support::ReadFile(std::string(VISKORD_SOURCE_DIR) + "/data/" + file.path), file.bytes) << file.path;
  }
}

TEST_F(InterfaceData, EverySplashSoundTrackAndSkinPaneLoads) { EXPECT_EQ(LintMedia(), std::vector<std::string>()); }

// One file removed or changed in a copy of the media, and the one fault that gives.
TEST_F(InterfaceData, AMissingSplashSoundTrackOrSkinPaneIsFound) {
  struct Change {
    const char* file;     // below the game folder
    const char* find;     // null: the file is removed; empty: it is replaced whole
    const char* replace;
    const char* fault;    // the start of the one fault
  };
  const Change changes[] = {
      {"data/splashes/l_start_7.dds", nullptr, nullptr, "data\\splashes\\l_start_7.dds: missing"},
      {"data/splashes/loadingBg.tga", "", "not a picture", "data\\splashes\\loadingBg.tga: "},
      {"data/sounds/units/effects/mp_lightning.wav", nullptr, nullptr, "data\\sounds\\Units\\Effects\\mp_lightning.wav: missing"},
      {"data/sounds/fstep1.wav", "", "RIFF", "data\\sounds\\fstep1.wav: "},
      {"data/music/combat_drums.wav", nullptr, nullptr, "data\\music\\combat_drums.wav: missing"},
      {"data/music/menu_theme.wav", nullptr, nullptr, "data\\music\\menu_theme.wav: missing"},
      {"data/if/frames/check_fail.tga", nullptr, nullptr, "data\\if\\frames\\check_fail.tga: missing"},
      {"data/if/frames/frames.xml", "name=\"SmallBg\"", "name=\"renamed\"", "pane SmallBg: missing"},
      {"data/if/frames/frames.xml", " bgDown=\"bgPlus\"", "", "pane plusBtn: 1 looks"},
      {"data/if/frames/frames.xml", "name=\"Scroll2\"", "name=\"renamed\"", "scroll Scroll2: missing"},
      {"data/if/frames/uiSchema2.xml", "sliderHeight=\"32\"", "", "schema: no sliderHeight"},
  };
  const fs::path source = fs::path(VISKORD_SOURCE_DIR) / "data";
  for (const Change& change : changes) {
    SCOPED_TRACE(std::string(change.file) + " " + (change.find ? change.find : "removed"));
    testing_support::TempDir copy;
    const fs::path data = fs::path(copy.Path()) / "data";
    for (const char* part : {"splashes", "sounds", "music", "if/frames", "maps"}) {
      fs::create_directories(data / part);
      fs::copy(source / part, data / part, fs::copy_options::recursive);
    }
    for (const char* file : {"levels.xml", "config.cfg"}) fs::copy(source / file, data / file);
    const fs::path changed = fs::path(copy.Path()) / change.file;
    ASSERT_TRUE(fs::exists(changed));
    std::string text = testing_support::ReadFile(changed.string());
    fs::remove(changed);
    if (change.find && !*change.find) copy.Write(change.file, change.replace);
    if (change.find && *change.find) {
      ASSERT_NE(text.find(change.find), std::string::npos);
      text.replace(text.find(change.find), std::string(change.find).size(), change.replace);
      copy.Write(change.file, text);
    }
    fs::current_path(copy.Path());
    Kernel::Instance()->GetFileSystem()->Clear();
    Kernel::Instance()->GetFileSystem()->LoadList("data\n", false);
    const std::vector<std::string> faults = LintMedia();
    ASSERT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
    EXPECT_TRUE(faults[0].starts_with(change.fault)) << faults[0];
  }
}

}  // namespace
