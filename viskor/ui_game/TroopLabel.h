#pragma once
// TroopLabel: the button of one of the player's troops in the grid at the bottom right of the
// screen. It shows the troop's picture, a mark per unit of a full troop for its life, its
// rank, a life bar and a second bar (the first unit's time to live while it is limited, else
// the progress to the next promotion), and whether the troop is selected, followed by the
// camera, standing in a town that trades with it, or just hurt. A click selects the troop
// (with the order modifier it adds or removes it), a right click makes the camera follow it,
// and while a spell is aimed the label names its troop as the target under the mouse.
//
// The label keeps its troop's id and reads the troop's record from the client's mirrors
// whenever it draws or handles the mouse, so a record that went with its troop or with the
// level is never read.

#include <cstdint>

#include "core/IRenderer.h"
#include "engine/ui/Wnd.h"

class CVokaris;
class IconTable;
struct TroopState;

struct TroopLabelLayout {
  int32_t barCount = 2;
  float barHeight = 4.0f;
  uint32_t experienceColour = 0xffffffff;
  uint32_t chargeColour = 0xff0000ff;
  float rightMargin = 160.0f;
  float gap = 6.0f;
  int32_t columns = 11;
  const char* background = "TroopBg";
  const char* harm = "TroopHarmBg";
  const char* selected = "TroopSelectBg";
  const char* followed = "TroopFocusBg";
  const char* unselected = "TroopUnselectBg";
  const char* inTown = "TroopInTownBg";
  float pictureSize = 51.0f;
  float barMargin = 5.0f;
  uint32_t harmFlashMs = 200;
  float rankRightInset = 3.0f;
  float rankBottomInset = 3.0f;
  float markRightInset = 12.0f;
  float markTopInset = 3.0f;
  float rankSize = 15.0f;
  float markSize = 5.0f;
  float markPitch = 6.0f;
  // By the two-bit life state of a unit: 0 no life, 1 low, 2 medium, 3 high.
  const char* lifeMarks[4] = {"Dead", "LowLife", "MediumLife", "HighLife"};

  float BandHeight() const { return static_cast<float>(barCount) * barHeight + barMargin; }
  float LabelHeight() const { return BandHeight() + pictureSize; }
};

// One bar: its fill in per cent (0 to 100) and its colour.
struct TroopLabelBar {
  int32_t percent = 0;
  uint32_t colour = 0;
};

class TroopLabel final : public Wnd {
 public:
  static constexpr int32_t kLabelId = 0x1000;
  static constexpr uint32_t kLabelStyle = 0x210;

  // The application and the icon table outlive the label; icons may be null (no pictures).
  TroopLabel(CVokaris& game, const IconTable* icons);
  ~TroopLabel() override;
  TroopLabel(const TroopLabel&) = delete;
  TroopLabel& operator=(const TroopLabel&) = delete;

  void SetTroop(int32_t troopId) { m_TroopId = troopId; }
  int32_t GetTroopId() const { return m_TroopId; }
  // The troop's record; null when the mirrors hold none.
  const TroopState* GetTroop() const;
  // The troop model's picture (its first) and number.
  void SetModel(int32_t modelNum, rend::TexHandle icon);
  int32_t GetModelNum() const { return m_ModelNum; }
  rend::TexHandle GetIcon() const { return m_Icon; }

  // Cell k of the grid: column k mod 11 from the right, row k div 11 from the bottom.
  void PlaceInGrid(int32_t cell);
  // Height of the grid of that many labels.
  float GetGridHeight(int32_t count) const;
  // Names the troop to the server as the armed spell's target.
  void SendOverroll();

  // The two bars as the label draws them.
  static TroopLabelBar LifeBar(const TroopState& troop);
  TroopLabelBar SecondBar(const TroopState& troop) const;
  // The rectangle of unit i's life mark.
  CRect LifeMarkRect(int32_t unit) const;
  // The harm flash shows now (the state after the last draw).
  bool HarmFlashing(uint32_t now) const { return m_HarmStart != 0 && now - m_HarmStart < m_Layout.harmFlashMs; }

  uint32_t Draw(const DrawContext& ctx) override;
  int OnMouseMove(const CVector2& point, const CVector2& motion) override;
  int OnLButton(int pressed, const CVector2& point) override;
  int OnRButton(int pressed, const CVector2& point) override;

  TroopLabelLayout m_Layout;
  int32_t m_LastLife = 0;
  uint32_t m_HarmStart = 0;

 private:
  rend::TexHandle Icon(const char* name) const;
  void DrawIcon(const DrawContext& ctx, const CRect& rect, const char* name) const;
  void DrawBar(const DrawContext& ctx, float top, const TroopLabelBar& bar) const;
  // Starts, keeps or ends the harm flash; true while it shows.
  bool StepHarmFlash(int32_t life, uint32_t now);

  CVokaris& m_Game;
  const IconTable* m_Icons;
  int32_t m_TroopId = -1;
  rend::TexHandle m_Icon = rend::INVALID_HANDLE;
  int32_t m_ModelNum = -1;
};
