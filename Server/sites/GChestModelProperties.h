#pragma once
// GChestModelProperties: the record of a chest model: what the chest holds (a resource or an
// item kind) and how much a new one holds, the effects shown when it lies down and when it is
// taken, and whether only the units of a player may take it. A chest is also the carried form
// of an artifact, so the record is a spell's record too: its Action and Restore lists work on
// the troop that carries it.

#include <cstdint>

#include "Server/gameserver/EffectRef.h"
#include "Server/gameserver/GMagicModelProperties.h"

// What a chest holds; 4 has no name.
enum ResourceType : int32_t {
  RT_NONE = -1,
  RT_GOLD = 0,
  RT_STONE = 1,
  RT_FOOD = 2,
  RT_WOOD = 3,
  RT_ARTIFACT = 5,
  RT_WEAPON = 6,
  RT_BANNER = 7,
  RT_ARMOUR = 8,
  RT_MISC = 9,
  RT_POTION = 10,
};

class GChestModelProperties : public GMagicModelProperties {
 public:
  // The spell's data first, then the chest's attributes of the "Properties" element.
  void LoadFromXML(XmlDocument* document, XmlNode* element) override;
  int32_t GetChestResourceType() const override { return ResourceType; }

  // RT_NONE for a name outside the table; names compare exactly.
  static int32_t ResourceTypeOf(const CStr& name);

  EffectRef PickUpEffect;
  EffectRef LieDownEffect;
  int32_t DefaultAmount = 0;
  // Kept from the model; nothing of the game reads it.
  float InfluenceRadius = 2.0f;
  int32_t ResourceType = RT_NONE;
  // Not 0: only units that have a player take the chest.
  int32_t PlayerPickUp = 0;
};

// Makes "GChest" models load a GChestModelProperties.
void RegisterChestModelProperties();
