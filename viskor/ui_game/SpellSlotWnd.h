#pragma once
// SpellSlotWnd: one spell place of the spell book's open page (a book slot) or one of the
// player's five quick-spell places shown in the book (a quick slot). It shows the spell's icon
// or, for an empty book place, a placeholder; a frame while the book has it selected; and
// overlays for mana the player lacks and for a quick spell still charging. Its tooltip names
// the spell with its cost, the spells it requires, or what the player needs before the place
// opens. Presses and drops reach the book as commands made from the window id the dialog
// file gives the place: the id (select, or click a quick place), the id + 5 (a drop on a quick
// place) and the id + 32 (cast from the book).
//
// The book makes and owns every slot. A spell being dragged is the process's one drag: its
// source slot and whether it was dropped on a quick place are shared with the book.

#include <cstdint>

#include "engine/ui/ImageWnd.h"

class GfxServer;
class SpellClient;

class SpellSlotWnd final : public ImageWnd {
 public:
  enum Mode : int32_t { MODE_BOOK = 0, MODE_QUICK = 1 };
  // m_State values.
  static constexpr int32_t kNoSpell = -1;
  static constexpr int32_t kLearnable = 0;
  static constexpr int32_t kLearnt = 100;
  static constexpr int32_t kDropOffset = 5;
  static constexpr int32_t kCastOffset = 32;
  static constexpr const char* kPlaceholderFile = "data\\if\\ico\\SpellBook\\MagicOff.tga";

  SpellSlotWnd(const CRect& rect, int32_t id, int32_t mode, int32_t requirement, int32_t index, SpellClient& client);
  SpellSlotWnd(const SpellSlotWnd&) = delete;
  SpellSlotWnd& operator=(const SpellSlotWnd&) = delete;
  ~SpellSlotWnd() override;

  // Shows the spell in the state; the same spell and state again change nothing. 1.
  int SetSpell(int32_t model, int32_t state);
  // Shows no spell; 1 when the placeholder picture was put in.
  int SetEmpty();
  bool HoldsSpell() const { return m_Model != -1 && m_State != kNoSpell; }
  CStrW GetTooltip() const { return m_tipText; }
  void SetTooltip(const CStrW& text);
  // "MSForQuickSpell" or "MSForSpell", a blank and the magic skill the place needs.
  CStrW ClosedPlaceText() const;

  uint32_t Draw(const DrawContext& ctx) override;
  int OnLButton(int pressed, const CVector2& point) override;
  int OnRButton(int pressed, const CVector2& point) override;

  int32_t m_Model = -1;
  rend::TexHandle m_Texture = -1;
  int32_t m_State = kNoSpell;
  int32_t m_Mode = MODE_BOOK;
  int32_t m_Index = -1;
  int32_t m_Requirement = 0;
  int32_t m_ManaCost = -1;

  // The slot a spell is dragged from; null when none.
  static SpellSlotWnd* s_DragSource;
  // The drag ended over a quick place.
  static bool s_Dropped;
  // Loaded the first time a book slot shows no spell, kept for the run.
  static rend::TexHandle s_Placeholder;

 private:
  void SetTexture(rend::TexHandle texture);
  void DrawQuickCharge(GfxServer& gfx, const DrawContext& ctx);

  SpellClient& m_client;
};

// "@fffed11b", the value and "@ffffffff": how a value stands in a UI text.
CStrW Highlighted(const CStrW& value);
// The UI string of the key; empty without a window station.
CStrW UiString(const char* key);
