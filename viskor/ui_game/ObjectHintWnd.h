#pragma once
// ObjectHintWnd: while the player holds the hint key, a small panel at the mouse with facts
// about the object under it: a troop (in the game view or through its label), a town, a lair
// or mana pool, or a chest. A heading (picture and name), for troops a life bar, then lines of
// an icon and a text in one or two columns. What it tells depends on the relation to the
// object's owner and on the player's client-side perks. The content is built afresh every
// frame the key is held; a frame that finds nothing hides the panel.
//
// HintFacts is what the hint asks of the game's tables; ServerHintFacts answers from the
// local game server's, and tests give their own.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/CVector.h"
#include "core/stringW.h"
#include "engine/ui/Wnd.h"

class CVokaris;
class ClientMirrors;
class IconTable;
class Node;
class ViewScene;
struct TroopState;

struct HintTroopModel {
  CStr name;
  int32_t upgradeLevels = 1;
  // The unit model's TYPE_, GROUP_ and PROF_ bits.
  uint32_t unitFlags = 0;
};

struct HintLairModel {
  bool manaPool = false;
  float reproductTimeOut = 0.0f;
  // The model of the lair's "Troop" name exists.
  bool troopKnown = false;
};

class HintFacts {
 public:
  virtual ~HintFacts() = default;
  // Of the local player to the owner: 4 same player, 3 ally, 2 neutral, 1 enemy.
  virtual int32_t Relation(int32_t belong) const = 0;
  // False when the troop model or its unit model has no properties.
  virtual bool TroopModel(int32_t modelNum, HintTroopModel& out) const = 0;
  // The race bits of a town model; 0 when unknown.
  virtual uint32_t TownRace(int32_t modelNum) const = 0;
  virtual bool LairModel(int32_t modelNum, HintLairModel& out) const = 0;
  // The chest content's resource type (5 an item) and model name; false without properties.
  virtual bool ChestContent(int32_t modelNum, int32_t& resourceType, CStr& modelName) const = 0;
  virtual CStrW ObjDisplayName(int32_t objId) const = 0;
  virtual CStrW ModelDisplayName(const CStr& name) const = 0;
  virtual CStrW ModelDisplayNameByNum(int32_t modelNum) const = 0;
  virtual bool OwnsPerk(int32_t perkId) const = 0;
};

class ServerHintFacts final : public HintFacts {
 public:
  int32_t Relation(int32_t belong) const override;
  bool TroopModel(int32_t modelNum, HintTroopModel& out) const override;
  uint32_t TownRace(int32_t modelNum) const override;
  bool LairModel(int32_t modelNum, HintLairModel& out) const override;
  bool ChestContent(int32_t modelNum, int32_t& resourceType, CStr& modelName) const override;
  CStrW ObjDisplayName(int32_t objId) const override;
  CStrW ModelDisplayName(const CStr& name) const override;
  CStrW ModelDisplayNameByNum(int32_t modelNum) const override;
  bool OwnsPerk(int32_t perkId) const override;
};

struct HintLine {
  CStrW text;
  float iconSize = 0.0f;
  rend::TexHandle icon = rend::INVALID_HANDLE;
  bool fullWidth = false;
};

class ObjectHintWnd final : public Wnd {
 public:
  enum Kind : int32_t { KIND_NONE = -1, KIND_UNIT = 1, KIND_TROOP = 2, KIND_TOWN = 5, KIND_LAIR = 7, KIND_CHEST = 8 };
  static constexpr int32_t kHintImpulse = 30;
  static constexpr float kMargin = 15.0f;
  static constexpr float kIconGap = 5.0f;
  static constexpr float kRowGap = 3.0f;
  static constexpr float kLifeBarHeight = 12.0f;
  static constexpr float kEffectSide = 16.0f;
  static constexpr float kLineIcon = 16.0f;
  static constexpr float kTroopHeading = 32.0f;
  static constexpr float kSiteHeading = 42.0f;
  static constexpr float kTownLineIcon = 20.0f;

  // The troop whose label lies under the point (interface units), or null.
  using LabelAt = std::function<const TroopState*(const CVector2& point)>;

  ObjectHintWnd(CVokaris& game, const ClientMirrors& mirrors, const HintFacts& facts, const IconTable* icons);
  ~ObjectHintWnd() override;
  ObjectHintWnd(const ObjectHintWnd&) = delete;
  ObjectHintWnd& operator=(const ObjectHintWnd&) = delete;

  void SetLabelLookup(LabelAt labels) { m_Labels = std::move(labels); }
  // The frame's pick and rebuild.
  void Update();
  void Show(bool found);
  void Reset();
  // A label's troop, or with null the troop of m_ObjId.
  bool BuildTroopHint(const TroopState* labelTroop);
  bool BuildTownHint();
  bool BuildLairHint();
  bool BuildManaPoolHint();
  bool BuildChestHint();
  int Update(uint32_t time, uint32_t elapsed) override;
  uint32_t Draw(const DrawContext& ctx) override;
  // The panel at the mouse, kept from the right and bottom edges; false when its content has
  // no size (nothing is drawn then).
  bool Place();
  // The panel's size for its content; (0, 0) leaves it undrawn.
  CVector2 Measure() const;
  // Where each line goes: column and row.
  struct Cell {
    int32_t column = 0;
    int32_t row = 0;
  };
  std::vector<Cell> PlaceLines() const;

  bool IsShown() const { return m_Shown; }
  int32_t m_Kind = KIND_NONE;
  int32_t m_ObjId = -1;
  HintLine m_Heading;
  std::vector<HintLine> m_Lines;
  int32_t m_LifePercent = -1;
  int32_t m_CountPercent = -1;
  std::vector<int32_t> m_Effects;

 private:
  HintLine Line(int32_t key, const CStrW& text, bool fullWidth = false) const;
  rend::TexHandle Icon(const char* key) const;
  void SetHeading(const char* key, const CStrW& text, float size);
  Node* FindSiteNode(bool lairs, const CVector& from, const CVector& direction, int32_t& id) const;
  int32_t Columns() const;
  float CommonIconSize() const;

  CVokaris& m_Game;
  const ClientMirrors& m_Mirrors;
  const HintFacts& m_Facts;
  const IconTable* m_Icons;
  LabelAt m_Labels;
  bool m_Shown = false;
};
