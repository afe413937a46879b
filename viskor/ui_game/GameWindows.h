#pragma once
// GameWindows: the in-game windows as the client reaches them. It owns the heads-up windows
// and dialogs of a game (made when the game's interface is built, gone when it is taken down)
// and answers the client's calls by handing each to the window it concerns. A window not made
// yet, or whose dialog file failed, leaves the call's default answer.
//
// Each family of windows keeps its own block of members and overrides below.

#include <memory>

#include "viskor/client/InGameWindows.h"

class CVokaris;
class CommandLabelRow;
class DebugWnd;
class DirShowerEffect;
class IconTable;
class PlayerInfo;
class PlayerWnd;
class ObjectHintWnd;
class ServerHintFacts;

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

  // ---- The player panels, the command labels, the debug window, the direction marker, the hint ----
 public:
  // Made with the game's interface; the panel from its dialog file.
  void MakePlayerPanels(const IconTable* icons);
  DirShowerEffect* GetDirection() const { return m_direction.get(); }
  PlayerWnd* GetPlayerWnd() const { return m_playerWnd.get(); }
  ObjectHintWnd* GetObjectHint() const { return m_hint.get(); }
  PlayerInfo* GetPlayerInfo() const { return m_playerInfo.get(); }
  CommandLabelRow* GetCommandLabels() const { return m_commandLabels.get(); }
  DebugWnd* GetDebugWnd() const { return m_debugWnd.get(); }
  void UpdatePlayerInfo() override;
  void RefreshPlayerWnd() override;
  bool IsCommandLabelShown(int32_t index) const override;
  void ShowCommandLabel(int32_t index) override;
  int32_t GetCommandLabelTownId(int32_t index) const override;
  void SetCommandLabelFlashing(int32_t index, bool on) override;
  void UpdateFrame() override;
  void ShowDebugWindow(bool shown) override;
  void RenderAfterScene() override;
  bool DirectionHasNode() override;
  void StartDirection(int32_t x, int32_t y) override;
  void UpdateDirection(int32_t x, int32_t y) override;
  void StopDirection() override;
  CVector Direction() override;

 private:
  std::unique_ptr<PlayerInfo> m_playerInfo;
  std::unique_ptr<PlayerWnd> m_playerWnd;
  std::unique_ptr<CommandLabelRow> m_commandLabels;
  std::unique_ptr<DebugWnd> m_debugWnd;
  std::unique_ptr<DirShowerEffect> m_direction;
  std::unique_ptr<ServerHintFacts> m_hintFacts;
  std::unique_ptr<ObjectHintWnd> m_hint;
};
