/*
 * Reads the video table from XML and answers which videos may be listed or played. Load builds the
 * new table aside and moves it in at the end, so a failed read leaves the earlier one in use. The
 * list and find methods only read that table. The pointer FindLevelVideo returns leads into
 * m_Entries and must not be kept across a later Load.
 */
#include "viskor/menus/VideoList.h"

#include "Server/player/GProfile.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "core/ref_ptr.h"
#include "engine/app/Codepage.h"
#include "viskor/ui_game/XmlElements.h"

namespace {

CStr Attribute(XmlNode* element, const char* name) {
  const char* value = element->GetAttribute(name);
  return CStr(value ? value : "");
}

VideoEntry ReadEntry(XmlNode* element) {
  VideoEntry entry;
  entry.file = Attribute(element, "file");
  entry.diz.FromCStr(Attribute(element, "diz"), GetEngineCodepage());
  entry.map = Attribute(element, "map");
  ReadXmlIntAttr(&entry.common, element, "common");
  ReadXmlIntAttr(&entry.beforeGame, element, "beforeGame");
  return entry;
}

void Append(const VideoEntry& entry, std::vector<CStr>& files, std::vector<CStrW>& captions) {
  files.push_back(entry.file);
  captions.push_back(entry.diz);
}

}  // namespace

bool VideoList::Load() {
  CStr error;
  ref_ptr<XmlDocument> document = ReadXmlFile(kFile, &error);
  if (!document) {
    VOK_LOG(LOG_INFO, CStr("ERROR: cannot read video.xml, error: ") + error);
    return false;
  }
  std::map<CStr, VideoEntry> entries;
  std::vector<CStr> commonNames;
  ref_ptr<XmlNode> root = xmlwalk::TopElement(document.get(), "Video");
  ref_ptr<XmlNode> item = document->CreateNode(XML_NONE, nullptr);
  std::size_t count = 0;
  // Without a "Video" root the loop does not run, and Load still succeeds, leaving an empty table.
  for (bool found = root && xmlwalk::FirstElement(root.get(), item.get(), "Item"); found;
       found = xmlwalk::NextElement(item.get(), "Item")) {
    // Counted before it is read: item 4096 is still taken, item 4097 ends the walk.
    if (++count > kMaxItems) {
      VOK_LOG(LOG_INFO, "ERROR: video.xml holds too many videos, the rest are left out");
      break;
    }
    const CStr name = Attribute(item.get(), "name");
    VideoEntry entry = ReadEntry(item.get());
    // The mark is taken per item but the entry per name: if a common item is followed by an
    // unmarked one of the same name, the name stays listed and shows the later item's file and
    // caption.
    if (entry.common != 0) commonNames.push_back(name);
    entries[name] = std::move(entry);
  }
  m_Entries = std::move(entries);
  m_CommonNames = std::move(commonNames);
  return true;
}

void VideoList::ListCommon(std::vector<CStr>& files, std::vector<CStrW>& captions) const {
  static const VideoEntry kNone;
  for (const CStr& name : m_CommonNames) {
    const auto found = m_Entries.find(name);
    Append(found == m_Entries.end() ? kNone : found->second, files, captions);
  }
}

bool VideoList::ListProfile(const GProfile* profile, std::vector<CStr>& files, std::vector<CStrW>& captions) const {
  if (!profile || profile->m_Name.empty()) return false;
  for (const auto& [name, entry] : m_Entries) {
    if (!entry.map.empty() && profile->m_Levels.count(entry.map) != 0) Append(entry, files, captions);
  }
  return true;
}

// The videos of no level have an empty map: an empty level name finds none of them.
const VideoEntry* VideoList::FindLevelVideo(const CStr& level, bool beforeGame) const {
  if (level.empty()) return nullptr;
  for (const auto& [name, entry] : m_Entries) {
    // Any beforeGame other than 0 means before the level, so 2 matches like 1.
    if (entry.map == level && (entry.beforeGame != 0) == beforeGame) return &entry;
  }
  return nullptr;
}
