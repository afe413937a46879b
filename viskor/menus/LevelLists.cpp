// The list builders and the campaign queries of LevelTable.
#include <algorithm>

#include "Server/player/GProfile.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"
#include "viskor/menus/LevelTable.h"
#include "viskor/ui_game/XmlElements.h"

namespace {

constexpr const char* kCampaignsFile = "data\\campaigns.xml";

// The three vectors a level list fills in step, and the running heading of grouped lists.
class LevelLines {
 public:
  LevelLines(std::vector<CStr>& files, std::vector<CStrW>& captions, std::vector<CStr>& names, bool grouped)
      : m_Files(files), m_Captions(captions), m_Names(names), m_Grouped(grouped) {}

  // The row's line under the campaign's name for it (the row's own name in the single list).
  void Add(const LevelDesc& row, const CStr& name) {
    // Flat lists never get a heading; the group text goes into each caption instead.
    if (!m_Grouped) {
      Append(row.file, row.FlatCaption(), name);
      return;
    }
    // Only the last heading is remembered and the rows aren't sorted, so diz0 values A, A, B, A
    // give the headings A, B, A: seven lines for four rows. m_Heading starts empty, so leading
    // rows with an empty diz0 get no heading.
    if (!(row.diz0 == m_Heading)) {
      Append(CStr(), row.diz0, CStr());
      m_Heading = row.diz0;
    }
    Append(row.file, CStrW(u"   ") + row.diz1, name);
  }

 private:
  // Pushes to all three vectors together, so one index means the same line in each, provided the
  // caller passed them in with equal lengths.
  void Append(const CStr& file, const CStrW& caption, const CStr& name) {
    m_Files.push_back(file);
    m_Captions.push_back(caption);
    m_Names.push_back(name);
  }

  std::vector<CStr>& m_Files;
  std::vector<CStrW>& m_Captions;
  std::vector<CStr>& m_Names;
  bool m_Grouped;
  CStrW m_Heading;
};

// Any value except exactly "0" counts as a tutorial, even an empty one; an absent attribute does
// not.
bool IsTutorial(XmlNode* level) {
  const char* tutorial = level->GetAttribute("tutorial");
  return tutorial && CStr(tutorial) != CStr("0");
}

// The first campaign of that name; null when none.
ref_ptr<XmlNode> FindCampaign(XmlDocument* document, const CStr& campaign) {
  ref_ptr<XmlNode> campaigns = xmlwalk::TopElement(document, "Campaigns");
  if (!campaigns) return {};
  // One node serves as the cursor: the walk moves it from campaign to campaign, and on a match it
  // is returned standing on that campaign.
  ref_ptr<XmlNode> cursor = document->CreateNode(XML_NONE, nullptr);
  for (bool found = xmlwalk::FirstElement(campaigns.get(), cursor.get(), "Campaign"); found;
       found = xmlwalk::NextElement(cursor.get(), "Campaign")) {
    const char* name = cursor->GetAttribute("name");
    if (CStr(name ? name : "") == campaign) return cursor;
  }
  return {};
}

}  // namespace

bool LevelTable::ListSingleLevels(std::vector<CStr>& files, std::vector<CStrW>& captions, std::vector<CStr>& names,
                                  bool grouped) const {
  // The heading state lives in this local object, so each call starts its groups anew, even when
  // the vectors already hold lines.
  LevelLines lines(files, captions, names, grouped);
  for (const LevelDesc& row : m_Rows) {
    if (row.IsSingleLevel()) lines.Add(row, row.name);
  }
  return true;
}

bool LevelTable::ListCampaignLevels(const CStr& campaign, std::vector<CStr>& files, std::vector<CStrW>& captions,
                                    std::vector<CStr>& names, bool stopAtUnplayed, bool grouped) const {
  std::vector<CStr> levels;
  // The names are collected before anything is appended, so a failure leaves the caller's vectors
  // untouched.
  if (!GetCampaignLevels(campaign, &levels, stopAtUnplayed)) return false;
  LevelLines lines(files, captions, names, grouped);
  for (const CStr& level : levels) {
    // A name without a row is skipped before Add, so it can't cause a heading either. A level that
    // the campaign holds twice gives two lines.
    if (const LevelDesc* row = FindByName(level)) lines.Add(*row, level);
  }
  return true;
}

bool LevelTable::ListNetLevels(std::vector<CStr>& files, std::vector<CStrW>& captions,
                               std::vector<int32_t>& playerCounts, std::vector<CStrW>* descriptions,
                               std::vector<CStr>* names) const {
  // Nothing is filtered here: campaign levels and single-player rows are listed too, unlike in
  // ListSingleLevels.
  for (const LevelDesc& row : m_Rows) {
    files.push_back(row.file);
    captions.push_back(row.NetCaption());
    playerCounts.push_back(row.PlayersNumber);
    if (descriptions) descriptions->push_back(row.diz2);
    if (names) names->push_back(row.name);
  }
  return true;
}

bool LevelTable::GetCampaignLevels(const CStr& campaign, std::vector<CStr>* names, bool stopAtUnplayed) const {
  CStr error;
  ref_ptr<XmlDocument> document = ReadXmlFile(kCampaignsFile, &error);
  if (!document) {
    VOK_LOG(LOG_INFO, CStr("ERROR: missing campaigns.xml, error: ") + error);
    return false;
  }
  ref_ptr<XmlNode> found = FindCampaign(document.get(), campaign);
  if (!found) return true;
  ref_ptr<XmlNode> level = document->CreateNode(XML_NONE, nullptr);
  std::size_t count = 0;
  // The count is tested before each level is taken, so a longer campaign is cut at the limit and
  // the call still returns true.
  for (bool more = xmlwalk::FirstElement(found.get(), level.get(), "Level"); more && count < kMaxCampaignLevels;
       more = xmlwalk::NextElement(level.get(), "Level"), ++count) {
    const char* name = level->GetAttribute("name");
    const CStr levelName(name ? name : "");
    if (names) names->push_back(levelName);
    // The test comes after the push, so the level that stops the walk is still in the list. With A
    // played, T an unplayed tutorial, and B and C unplayed, the result is A, T, B.
    if (stopAtUnplayed && !IsTutorial(level.get()) && !IsPlayed(levelName)) break;
  }
  return true;
}

CStr LevelTable::GetNextCampaignLevel(const CStr& campaign, const CStr& level, bool stopAtUnplayed) const {
  return Neighbour(campaign, level, stopAtUnplayed, 1);
}

CStr LevelTable::GetPrevCampaignLevel(const CStr& campaign, const CStr& level, bool stopAtUnplayed) const {
  return Neighbour(campaign, level, stopAtUnplayed, -1);
}

// The search runs on the list as GetCampaignLevels cuts it. For A, B, C with only A played, no
// tutorials and stopAtUnplayed set, the level after A is B, but after B comes empty text.
CStr LevelTable::Neighbour(const CStr& campaign, const CStr& level, bool stopAtUnplayed, int step) const {
  std::vector<CStr> levels;
  if (!GetCampaignLevels(campaign, &levels, stopAtUnplayed)) return CStr();
  const auto place = std::find(levels.begin(), levels.end(), level);
  if (place == levels.end()) return CStr();
  // The index is signed, so a step of -1 from the first place gives -1, which the range test below
  // catches.
  const auto index = place - levels.begin() + step;
  if (index < 0 || index >= static_cast<std::ptrdiff_t>(levels.size())) return CStr();
  return levels[static_cast<std::size_t>(index)];
}

// Without a profile this is false for every level, so a walk with stopAtUnplayed ends at the first
// level that is not a tutorial.
bool LevelTable::IsPlayed(const CStr& level) const { return m_Profile && m_Profile->m_Levels.count(level) != 0; }
