/*
 * Fills the level table from the level list and the separate description files, and looks rows up
 * by name or file. LoadLevels collects rows in a local vector, lets LoadDescriptions append to it
 * and then moves it into m_Rows; both add through AddRow, which enforces the row limit. Lookups
 * return pointers into m_Rows, so they must not be kept across a later successful load.
 */
#include "viskor/menus/LevelTable.h"

#include <memory>
#include <utility>

#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"
#include "engine/app/Codepage.h"
#include "engine/ui/MessageBoxDlg.h"
#include "viskor/ui_game/XmlElements.h"

namespace {

constexpr const char* kLevelsFile = "data\\levels.xml";
constexpr const char* kDescriptionExtension = "map";
constexpr int32_t kOkButton = 1;

CStrW Wide(const CStr& text) {
  CStrW wide;
  wide.FromCStr(text, GetEngineCodepage());
  return wide;
}

}  // namespace

// The fallback is settled here, so the other methods call m_MessageBox without a null test.
LevelTable::LevelTable(MessageBoxFunction messageBox) : m_MessageBox(messageBox ? messageBox : &ShowMessageBox) {}

bool LevelTable::LoadLevels(const std::function<void()>& disableSingleLevels) {
  CStr error;
  ref_ptr<XmlDocument> document = ReadXmlFile(kLevelsFile, &error);
  if (!document) {
    m_MessageBox(CStrW(u"Error"), Wide(CStr("File levels.xml is missing (error: ") + error), kOkButton);
    VOK_LOG(LOG_INFO, CStr("ERROR: missing levels.xml, error: ") + error);
    return false;
  }
  std::vector<LevelDesc> rows;
  int32_t singleLevels = 0;
  // A readable file without a "Levels" element is no failure: it adds no rows, and the
  // descriptions are still loaded.
  if (ref_ptr<XmlNode> levels = xmlwalk::TopElement(document.get(), "Levels")) {
    ref_ptr<XmlNode> item = document->CreateNode(XML_NONE, nullptr);
    for (bool found = xmlwalk::FirstElement(levels.get(), item.get(), "Item"); found;
         found = xmlwalk::NextElement(item.get(), "Item")) {
      LevelDesc row = LevelDesc::FromElement(item.get());
      // Read before the move below, which gives the row's texts away. The level is counted only if
      // AddRow took it.
      const bool single = row.IsSingleLevel();
      if (AddRow(rows, std::move(row)) && single) ++singleLevels;
    }
  }
  singleLevels += LoadDescriptions(rows);
  m_Rows = std::move(rows);
  // Runs after m_Rows is replaced, so the callback already sees the new table.
  if (singleLevels == 0 && disableSingleLevels) disableSingleLevels();
  return true;
}

int32_t LevelTable::LoadDescriptions(std::vector<LevelDesc>& rows) const {
  FileSystem* fileSystem = Kernel::Instance()->GetFileSystem();
  std::unique_ptr<FileFinder> finder = fileSystem ? fileSystem->CreateFinder() : nullptr;
  if (!finder) return 0;
  int32_t singleLevels = 0;
  FileFindRecord record{};
  for (bool found = finder->FindFirst(kDescriptionExtension, record); found; found = finder->FindNext(record)) {
    const CStr path(record.name);
    ref_ptr<XmlDocument> document = ReadXmlFile(path.c_str(), nullptr);
    // An unreadable description is passed over without a Warn; the two cases below do warn, and
    // all three go on with the next file.
    if (!document) continue;
    ref_ptr<XmlNode> element = xmlwalk::TopElement(document.get(), "AdditionalMap");
    if (!element) {
      Warn("Cannot locate level description for ", path);
      continue;
    }
    LevelDesc row = LevelDesc::FromElement(element.get());
    // Only description rows are tested for their level file; rows from the level list are added
    // without this check.
    if (!fileSystem->Exists(row.file.c_str())) {
      Warn("Cannot find level description file for ", path);
      continue;
    }
    const bool single = row.IsSingleLevel();
    if (AddRow(rows, std::move(row)) && single) ++singleLevels;
  }
  return singleLevels;
}

bool LevelTable::AddRow(std::vector<LevelDesc>& rows, LevelDesc row) const {
  if (rows.size() >= kMaxRows) {
    VOK_LOG(LOG_INFO, CStr("ERROR: too many levels, ") + row.name + " left out");
    return false;
  }
  rows.push_back(std::move(row));
  return true;
}

void LevelTable::Warn(const char* words, const CStr& path) const {
  const CStr text = CStr(words) + path;
  m_MessageBox(CStrW(u"Warning"), Wide(text), kOkButton);
  VOK_LOG(LOG_INFO, text);
}

// The first match wins, and list rows stand before description rows, so a description reusing a
// list row's name is not found here.
const LevelDesc* LevelTable::FindByName(const CStr& name) const {
  for (const LevelDesc& row : m_Rows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

const LevelDesc* LevelTable::FindByFile(const CStr& file) const {
  for (const LevelDesc& row : m_Rows) {
    if (row.file == file) return &row;
  }
  return nullptr;
}
