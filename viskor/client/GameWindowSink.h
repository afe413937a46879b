#pragma once
// What the client's packet handling asks of the in-game windows, which a later library
// builds: the log panel, the two map views, the spell book, the player panels, the town and
// inventory windows, the labels and the counter box. Each call does nothing here, which is
// also what the client wants while a window does not exist; the in-game windows implement it.

#include <cstdint>
#include <memory>

#include "Server/net/packets/SimpleNetPacket.h"
#include "core/CVector.h"
#include "core/stringW.h"
#include "core/stringvok.h"

struct MagicLabelInfo;
struct TroopState;

// A marker of the full map and the minimap.
struct MapMark {
  CVector position;
  int32_t objId = -1;
  int32_t questId = -1;
  CStrW text;
  CStr image;
  int32_t townMark = 0;
};

// The small text window that the server fills: a text with either a second text or a number.
class CounterBox {
 public:
  virtual ~CounterBox() = default;
  virtual void SetCaptionText(const CStr& caption, const CStrW& text) = 0;
  virtual void SetTextValue(const CStr& caption, int32_t value) = 0;
  virtual void SetText(const CStrW& text) = 0;
};

// The two command labels.
enum CommandLabelIndex : int32_t {
  COMMAND_LABEL_OWN_TOWER = 0,
  COMMAND_LABEL_TALK_WITH_TOWN = 1,
};

class GameWindowSink {
 public:
  virtual ~GameWindowSink() = default;

  // The log panel.
  virtual void LogAddText(const CStrW&) {}
  // The argument replaces the first "%" of the key's string; flag 1: it is a model name.
  virtual void LogAddMessage(const CStr&, const CStrW&, int32_t) {}
  virtual void LogAddMessageById(int32_t) {}
  virtual void SetQuestAlert(bool) {}
  virtual void SetMapAlert(bool) {}
  // Both map views.
  virtual void AddMapMark(const MapMark&) {}
  virtual void RemoveMapMark(int32_t, int32_t) {}
  virtual void OnMagicInfo(const CMagicInfoPacket&) {}
  virtual void UpdateQuickSlots() {}
  virtual void UpdatePlayerInfo() {}
  virtual void RefreshPlayerWnd() {}
  // The town window's lists, when it is the shown modal window and shows that town.
  virtual void RefreshTownUnits(int32_t) {}
  virtual void RefreshTownQuests(int32_t) {}
  // Closes the inventory window when it is the shown modal window for that troop.
  virtual void CloseTroopInventory(int32_t) {}
  // The label of a quick-spell slot changed; null when the slot is empty now.
  virtual void SetQuickSpellLabel(int32_t, const MagicLabelInfo*) {}
  // The troop labels: made, given another model's icon, removed.
  virtual void AddTroopLabel(const TroopState&) {}
  virtual void SetTroopLabelIcon(int32_t, const CStr&) {}
  virtual void RemoveTroopLabel(int32_t) {}
  // The command labels by CommandLabelIndex.
  virtual bool IsCommandLabelShown(int32_t) const { return false; }
  virtual void ShowCommandLabel(int32_t) {}
  virtual int32_t GetCommandLabelTownId(int32_t) const { return -1; }
  virtual void SetCommandLabelFlashing(int32_t, bool) {}
  // A new counter box, null when none can be made.
  virtual std::unique_ptr<CounterBox> CreateCounterBox() { return nullptr; }
};
