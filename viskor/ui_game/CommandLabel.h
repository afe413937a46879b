#pragma once
// CommandLabel: the square picture buttons in a row at the top of the game screen, right of
// the centre. Label 0 ("OwnTower") turns the camera to the point the server sent for it;
// label 1 ("TalkWithTown") opens the talk with the town near the camera, or else with the
// last town visited, and disappears when there is neither. A label can blink: its picture
// alternates between its blink colour and schema colour 0 every blink period.
//
// CommandLabelRow keeps the two labels in their fixed order and lays out the shown ones from
// the right end of the row after every show or hide.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/ui/Wnd.h"

class CVokaris;
class CommandLabelRow;
class IconTable;

class CommandLabel final : public Wnd {
  RT_DECLARE_CLASS(CommandLabel)

 public:
  static constexpr float kSize = 48.0f;
  static constexpr float kGap = 4.0f;
  static constexpr float kRightMargin = 300.0f;
  static constexpr float kTop = 22.0f;
  static constexpr uint32_t kBlinkPeriodMs = 800;
  static constexpr int32_t kModeNearTown = 0;
  static constexpr int32_t kModeLastTown = 1;

  // A label made by class name: no index, no picture, no tooltip.
  CommandLabel();
  // Label 0 or 1 of the row, with its picture and tooltip.
  CommandLabel(int32_t index, CommandLabelRow* row, CVokaris* game, const IconTable* icons);
  ~CommandLabel() override;
  CommandLabel(const CommandLabel& other);
  CommandLabel& operator=(const CommandLabel&) = delete;
  Object* Clone() const override;

  void Show(bool show);
  bool IsShown() const { return m_Shown; }
  // Only while the label talks with a near town (label 0 always does).
  void SetBlink(bool blink);
  bool IsBlinking() const { return m_Blinking; }
  int32_t GetTownId() const { return m_TownId; }
  int32_t GetMode() const { return m_Mode; }
  rend::TexHandle GetIcon() const { return m_Icon; }
  uint32_t GetCurrentColour() const { return m_CurrentColour; }
  int OnLButton(int pressed, const CVector2& point) override;
  uint32_t Draw(const DrawContext& ctx) override;
  // One frame of label 1: near is the town by the camera, last the last visited (-1 none);
  // nearFlagged: the near town's record has its news flag set.
  void UpdateTownTalk(int32_t last, int32_t near, bool nearFlagged);

 private:
  void SetTip(const char* key);
  void Attach(bool shown);

  bool m_Shown = false;
  rend::TexHandle m_Icon = rend::INVALID_HANDLE;
  int32_t m_Index = -1;
  int32_t m_Mode = 0;
  int32_t m_TownId = -1;
  bool m_Blinking = false;
  uint32_t m_BlinkPeriod = kBlinkPeriodMs;
  uint32_t m_BlinkColour = 0xff00ffffu;
  uint32_t m_LastBlink = 0;
  uint32_t m_CurrentColour = 0;
  CommandLabelRow* m_Row = nullptr;
  CVokaris* m_Game = nullptr;
  const IconTable* m_Icons = nullptr;
};

class CommandLabelRow {
 public:
  CommandLabelRow(CVokaris& game, const IconTable* icons);
  CommandLabel& Label(int32_t index) { return *m_Labels[index == 0 ? 0 : 1]; }
  static bool IsIndex(int32_t index) { return index == 0 || index == 1; }
  // The shown labels from the right end of the row, label 0 first.
  void Layout();

 private:
  std::array<std::unique_ptr<CommandLabel>, 2> m_Labels;
};
