#pragma once
// What the tests of the client's packet handling share: game data from a small table,
// in-game windows that write their calls down, a counter box that does the same, and records
// of the server's packet types filled with their constructor defaults.

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Server/param/GPerk.h"
#include "viskor/client/ClientGameData.h"
#include "viskor/client/ClientMirrors.h"
#include "viskor/client/InGameWindows.h"

namespace client_tests {

std::string Narrow(const CStrW& text);

class TableGameData : public ClientGameData {
 public:
  CStr GetModelName(int32_t modelNum) const override;
  CStrW GetModelDisplayName(const CStr& name) const override;
  CStrW GetModelDisplayNameByNum(int32_t modelNum) const override;
  CStrW GetObjDisplayName(int32_t objId) const override;
  int32_t GetManaCost(int32_t modelNum) const override;
  const GPerk* FindPerk(int32_t id) const override;

  // Model number -> name; name -> display text; object id -> display text.
  std::map<int32_t, std::string> models;
  std::map<std::string, std::u16string> displayNames;
  std::map<int32_t, std::u16string> objects;
  std::vector<GPerk> perks;
};

class RecordingCounterBox : public CounterBox {
 public:
  explicit RecordingCounterBox(std::string& calls) : m_calls(calls) {}
  void SetCaptionText(const CStr& caption, const CStrW& text) override;
  void SetTextValue(const CStr& caption, int32_t value) override;
  void SetText(const CStrW& text) override;

 private:
  std::string& m_calls;
};

// Each call as one line "name args".
class RecordingWindows : public InGameWindows {
 public:
  void LogAddText(const CStrW& text) override { Note("log " + Narrow(text)); }
  void LogAddMessage(const CStr& key, const CStrW& argument, int32_t flag) override;
  void LogAddMessageById(int32_t id) override { Note("logId " + std::to_string(id)); }
  void SetQuestAlert(bool on) override { Note(std::string("questAlert ") + (on ? "1" : "0")); }
  void SetMapAlert(bool on) override { Note(std::string("mapAlert ") + (on ? "1" : "0")); }
  void AddMapMark(const MapMark& mark) override { Note("mark " + std::to_string(mark.objId) + " " + Narrow(mark.text)); }
  void RemoveMapMark(int32_t objId, int32_t questId) override;
  void RefreshTownUnits(int32_t townId) override { Note("townUnits " + std::to_string(townId)); }
  void AddTroopLabel(const TroopState& troop) override { Note("addLabel " + std::to_string(troop.troopId)); }
  void SetTroopLabelIcon(int32_t troopId, const CStr& name) override;
  void RemoveTroopLabel(int32_t troopId) override { Note("removeLabel " + std::to_string(troopId)); }
  void CloseTroopInventory(int32_t troopId) override { Note("closeInventory " + std::to_string(troopId)); }
  void SetCommandLabelFlashing(int32_t index, bool on) override;
  std::unique_ptr<CounterBox> CreateCounterBox() override;
  void SetUpWinLoss(int32_t id) override { Note("winLoss " + std::to_string(id)); }

  std::string Take();
  int countersMade = 0;

 private:
  void Note(const std::string& line) { m_calls += line + "\n"; }
  std::string m_calls;
};

// A record of type T with its defaults, the command and the object id.
template <class T>
T Record(uint8_t command, int32_t objId = -1) {
  T record;
  record.hdr.Command = command;
  record.hdr.ObjID = objId;
  return record;
}

template <class T>
std::vector<uint8_t> Bytes(const T& record) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  return std::vector<uint8_t>(bytes, bytes + sizeof(T));
}

}  // namespace client_tests

namespace client_tests {

// A troop, a town, a lair and a chest in the mirrors, as their packets bring them.
void FillLevelMirrors(ClientMirrors& mirrors);
// Whether the level's tables of the mirrors are empty.
bool LevelMirrorsEmpty(ClientMirrors& mirrors);

}  // namespace client_tests
