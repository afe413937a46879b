#pragma once
// NodeGameUnit: the node that shows a game unit (a troop, a monster, the player's mage) or an
// ambient creature. An animated model that the game client drives through properties: it
// plays the sound of each action through a sound-source child it makes itself, shows a marker
// sprite (a copy of the prefab "ET_UNIT") scaled to the unit's size, can be hidden or drawn
// highlighted, and can move by itself in one of four motion patterns ("guPattern" in the
// world file).
//
// Its class record names Node as the parent, as every scene class does: a kind-of test
// against NodeAnimatedModel is false for a game unit. Children it makes are named
// "autoLinked__..." and are never saved.

#include "engine/scene/NodeAnimatedModel.h"

enum GameUnitPropertyId : int32_t {
  NODE_PROP_ACTION_SOUND = 0x2201,
  NODE_PROP_UNIT_MARKER = 0x2300,
  NODE_PROP_UNIT_PATTERN = 0x2301,
  NODE_PROP_UNIT_HIDDEN = 0x2302,
  NODE_PROP_UNIT_HIGHLIGHT = 0x2303,
};

enum GameUnitPattern : int32_t {
  UNIT_PATTERN_NONE = 0,
  UNIT_PATTERN_CIRCLE_HIGH = 1,
  UNIT_PATTERN_CIRCLE_LOW = 2,
  UNIT_PATTERN_IDLE_FLICKER = 3,
  UNIT_PATTERN_WANDER = 4,
};

class NodeGameUnit : public NodeAnimatedModel {
  RT_DECLARE_CLASS(NodeGameUnit)

 public:
  static constexpr const char* kSoundChild = "autoLinked__soundSource";
  static constexpr const char* kOneOffSoundChild = "autoLinked__soundSource1";
  static constexpr const char* kMarkerChild = "autoLinked__sprite";
  static constexpr const char* kMarkerPrefab = "ET_UNIT";

  NodeGameUnit() = default;
  // Copies the unit's flags, pattern and velocity; the copy takes its own wandering home.
  NodeGameUnit(const NodeGameUnit& other);
  ~NodeGameUnit() override = default;

  Object* Clone() const override;
  int ReadFromXmlNode(XmlDocument* document, XmlNode* element) override;
  int WriteToXmlNode(XmlDocument* document, XmlNode* element) override;
  int SetProperty(int id, const void* value) override;
  int EnumProperties(void* sink) override;
  int Update(int32_t dt, int32_t now) override;
  int Render(int32_t flags, const CMatrix* pass, void* unused1, void* unused2) override;

  // The origin as the motion sets it: the node follows the terrain from there.
  void SetOrigin(const CVector& origin);

  int32_t m_marker = 0;
  int32_t m_pattern = UNIT_PATTERN_NONE;
  int32_t m_hidden = 0;
  int32_t m_highlight = 0;
  CVector m_velocity;
  CVector m_wanderTarget;
  CVector m_home;
  uint8_t m_homeSet = 0;

 protected:
  int32_t* PropertyField(int id) override;

 private:
  int SetActionSound(int32_t action);
  void UpdateMarker();
  // The marker's size: the unit's collision radius x 10 / selOrigin for a "GUnit" model of
  // the game's model table, else 1.
  float MarkerScale() const;
  Node* FindChildNamed(const char* name) const;
  Node* MakeSoundChild(const char* name);
  void Circle(int32_t dt, bool high);
  void Wander(int32_t dt);
  // Chooses the wandering action; false when the unit does not move this update.
  bool ChooseWanderAction(const CVector& position, int32_t action);
  void HeadAlongVelocity();
  void SetAction(int32_t action);
  void Replace();
};
