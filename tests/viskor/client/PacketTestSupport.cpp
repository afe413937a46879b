/*
 * Supplies the client tests with game data and windows that need no real game or screen. A test
 * fills the tables of the game data, and a lookup that finds nothing gives empty text, zero or
 * null. The windows write each call as a line into one string, and the counter boxes they make
 * write into the same string, so the order of calls across both can be compared until Take empties
 * it. Two helpers fill the mirrors of a level and tell whether they are empty again.
 */
#include "PacketTestSupport.h"

#include <algorithm>

#include "viskor/client/ClientGlobals.h"

namespace client_tests {

// Each UTF-16 unit is cut to its low byte, so the result is readable for plain ASCII text alone.
// U+0416, for example, would become 0x16.
std::string Narrow(const CStrW& text) {
  std::string out;
  for (const char16_t* c = text.c_str(); *c; ++c) out += static_cast<char>(*c);
  return out;
}

CStr TableGameData::GetModelName(int32_t modelNum) const {
  const auto found = models.find(modelNum);
  return found == models.end() ? CStr() : CStr(found->second.c_str());
}

CStrW TableGameData::GetModelDisplayName(const CStr& name) const {
  const auto found = displayNames.find(name.c_str());
  return found == displayNames.end() ? CStrW() : CStrW(found->second.c_str());
}

CStrW TableGameData::GetModelDisplayNameByNum(int32_t modelNum) const { return GetModelDisplayName(GetModelName(modelNum)); }

CStrW TableGameData::GetObjDisplayName(int32_t objId) const {
  const auto found = objects.find(objId);
  return found == objects.end() ? CStrW() : CStrW(found->second.c_str());
}

// The cost is made up from the number so that tests can foresee it: model 7 costs 70, an unlisted
// model 0.
int32_t TableGameData::GetManaCost(int32_t modelNum) const { return models.count(modelNum) ? 10 * modelNum : 0; }

// The pointer leads into perks and is valid until that vector is changed in size.
const GPerk* TableGameData::FindPerk(int32_t id) const {
  for (const GPerk& perk : perks) {
    if (perk.ID == id) return &perk;
  }
  return nullptr;
}

void RecordingCounterBox::SetCaptionText(const CStr& caption, const CStrW& text) {
  m_calls += std::string("box caption ") + caption.c_str() + " " + Narrow(text) + "\n";
}

void RecordingCounterBox::SetTextValue(const CStr& caption, int32_t value) {
  m_calls += std::string("box value ") + caption.c_str() + " " + std::to_string(value) + "\n";
}

void RecordingCounterBox::SetText(const CStrW& text) { m_calls += "box text " + Narrow(text) + "\n"; }

void RecordingWindows::LogAddMessage(const CStr& key, const CStrW& argument, int32_t flag) {
  Note(std::string("logMessage ") + key.c_str() + " " + Narrow(argument) + " " + std::to_string(flag));
}

void RecordingWindows::RemoveMapMark(int32_t objId, int32_t questId) {
  Note("unmark " + std::to_string(objId) + " " + std::to_string(questId));
}

void RecordingWindows::SetTroopLabelIcon(int32_t troopId, const CStr& name) {
  Note("labelIcon " + std::to_string(troopId) + " " + name.c_str());
}

void RecordingWindows::SetCommandLabelFlashing(int32_t index, bool on) {
  Note("flash " + std::to_string(index) + " " + (on ? "1" : "0"));
}

std::unique_ptr<CounterBox> RecordingWindows::CreateCounterBox() {
  ++countersMade;
  // The box keeps a reference to m_calls and must not outlive these windows.
  return std::make_unique<RecordingCounterBox>(m_calls);
}

std::string RecordingWindows::Take() {
  std::string calls;
  // The swap empties the string but leaves the object in place, so boxes made earlier go on
  // writing to the right one.
  calls.swap(m_calls);
  return calls;
}

}  // namespace client_tests

namespace client_tests {

void FillLevelMirrors(ClientMirrors& mirrors) {
  auto troop = Record<CTroopInfoPacket>(SRV_CMD_TROOPINFO, 9);
  // The troop belongs to the local player because a label follows the owner, and the label table
  // should have an entry too.
  troop.Belong = m_LocalBelong;
  mirrors.ApplyTroopInfo(troop);
  mirrors.ApplyTownInfo(Record<CTownInfoPacket>(SRV_CMD_TOWNINFO, 20));
  mirrors.ApplyLairInfo(Record<CLairInfoPacket>(SRV_CMD_LAIRINFO, 30));
  mirrors.ApplyChestInfo(Record<CChestInfoPacket>(SRV_CMD_CHESTINFO, 40));
}

bool LevelMirrorsEmpty(ClientMirrors& mirrors) {
  return mirrors.Troops().empty() && mirrors.TroopLabels().empty() && mirrors.Towns().empty() &&
         mirrors.TownPositions().empty() && mirrors.Lairs().empty() && mirrors.LairIds().empty() &&
         mirrors.Chests().empty() && mirrors.QuestLog().empty() && mirrors.TownQuests().empty() &&
         std::none_of(mirrors.QuickSpellLabels().begin(), mirrors.QuickSpellLabels().end(),
                      [](const auto& label) { return label.has_value(); }) &&
         std::none_of(mirrors.ChargeLabels().begin(), mirrors.ChargeLabels().end(),
                      [](const auto& label) { return label.has_value(); });
}

}  // namespace client_tests
