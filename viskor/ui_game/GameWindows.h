#pragma once
// GameWindows: the in-game windows as the client reaches them. It owns the heads-up windows
// and dialogs of a game (made when the game's interface is built, gone when it is taken down)
// and answers the client's calls by handing each to the window it concerns. A window not made
// yet, or whose dialog file failed, leaves the call's default answer.
//
// Each family of windows keeps its own block of members and overrides below.

#include <memory>

#include "viskor/client/InGameWindows.h"
#include "viskor/ui_game/MessageAndMapWindows.h"

class CVokaris;

class GameWindows final : public InGameWindows {
 public:
  // The application outlives the windows; the windows join its station as children.
  explicit GameWindows(CVokaris& game);
  ~GameWindows() override;
  GameWindows(const GameWindows&) = delete;
  GameWindows& operator=(const GameWindows&) = delete;

  CVokaris& GetGame() const { return *m_game; }

 private:
  CVokaris* m_game;

  // ---- The log panel, the fading lines, the minimap and the full map, the counter box ----
 public:
  // The icons of the map views' units and marks; null: none. The table outlives the maps.
  void SetMapIcons(const IconTable* icons) { m_messages->SetIcons(icons); }
  LogMenu& GetLogMenu() const { return m_messages->Log(); }
  FadingMsgList& GetFadingMessages() const { return m_messages->Fading(); }
  MinimapWnd& GetMinimap() const { return m_messages->Minimap(); }
  MapWnd& GetFullMap() const { return m_messages->FullMap(); }
  // The counter box's window, null while the server shows none.
  TextMsgWnd* GetCounterBoxWnd() const { return m_messages->CounterBoxes()->Get(); }

  void LogAddText(const CStrW& text) override;
  void LogAddMessage(const CStr& key, const CStrW& argument, int32_t displayName) override;
  void LogAddMessageById(int32_t id) override;
  void SetQuestAlert(bool on) override;
  void SetMapAlert(bool on) override;
  void AddMapMark(const MapMark& mark) override;
  void RemoveMapMark(int32_t townId, int32_t taskId) override;
  std::unique_ptr<CounterBox> CreateCounterBox() override;
  void InitMapViews() override;
  void UpdateMessagesAndMaps() override;
  void CleanLevelWindows() override;

 private:
  std::unique_ptr<MessageAndMapWindows> m_messages = std::make_unique<MessageAndMapWindows>(*m_game);
};
