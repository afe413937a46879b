#pragma once
// GameWindows: the in-game windows as the client reaches them. It owns the heads-up windows
// and dialogs of a game (made when the game's interface is built, gone when it is taken down)
// and answers the client's calls by handing each to the window it concerns. A window not made
// yet, or whose dialog file failed, leaves the call's default answer.
//
// Each family of windows keeps its own block of members and overrides below.

#include "viskor/client/InGameWindows.h"

#include <memory>

#include "viskor/ui_game/MessageBoxFunction.h"

class CVokaris;
class IconTable;
class QuestLog;
class TownWnd;
struct TownWindowContent;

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

  // ---- The quest log and the town window ----
 public:
  // Made from their dialog files; icons (may be null) outlives them, messageBox asks the
  // player (ShowMessageBox when none).
  void CreateQuestAndTownWindows(const IconTable* icons, MessageBoxFunction messageBox = nullptr);
  void DestroyQuestAndTownWindows();
  QuestLog* GetQuestLog() const { return m_questLog.get(); }
  TownWnd* GetTownWnd() const { return m_townWnd.get(); }
  // What the town window shows next; the level index comes from the client's town record.
  void SetTown(const TownWindowContent& town);
  // Runs the window modally; its result, 0 without the window.
  int32_t RunQuestLog();
  int32_t RunTownWindow();
  // A quest arrived: the open quest log shows it at once.
  void SetQuestAlert(bool on) override;
  void RefreshTownUnits(int32_t townId) override;
  void RefreshTownQuests(int32_t townId) override;

 private:
  // The town window when it runs modally for that town, else null.
  TownWnd* OpenTownWnd(int32_t townId) const;

  std::unique_ptr<QuestLog> m_questLog;
  std::unique_ptr<TownWnd> m_townWnd;
};
