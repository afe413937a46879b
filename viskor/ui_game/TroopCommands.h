#pragma once
// What the troop windows share: their command packets to the server, the firing of a key
// binding's impulse as a key press would, and the troop and unit model records they read from
// the game's model table. Model numbers come with the server's packets: every lookup checks
// them against the table and answers null past it.

#include <cstdint>

#include "core/IRenderer.h"
#include "core/stringW.h"
#include "core/stringvok.h"

class CVokaris;
class IconTable;
class Wnd;
class GChestModelProperties;
class GTroopModelProperties;
class GUnitModelProperties;
struct GModelEntry;
struct TroopState;

namespace troop_hud {

// The order modifier: while held, move and stop become attack-move and hold position.
inline constexpr int32_t kImpulseModifier = 11;
inline constexpr int32_t kImpulsePause = 43;
// The unit model's profession bits.
inline constexpr uint32_t kProfRange = 0x40000;
inline constexpr uint32_t kProfMage = 0x80000;

// A client command with object id -1 and the parameters at bytes 6, 10 and 14.
void PostTroopCommand(const CVokaris& game, uint8_t command, int32_t param1, int32_t param2 = 0, int32_t param3 = 0);
// The impulse pressed and released at once: its bound handler runs as for a key press.
void FireImpulse(CVokaris& game, int32_t impulse);
bool ModifierHeld(const CVokaris& game);
// The troop's record in the client's mirrors; null when they hold none.
const TroopState* FindTroop(CVokaris& game, int32_t troopId);

const GModelEntry* ModelEntry(int32_t modelNum);
const GTroopModelProperties* TroopModel(int32_t modelNum);
// The unit model of a troop model.
const GUnitModelProperties* UnitModel(const GTroopModelProperties& troop);
const GChestModelProperties* ChestModel(int32_t modelNum);

// Style bit 0x200 (shown) and 0x2 (disabled) of a window; the tooltip as a wide text.
void SetShown(Wnd* wnd, bool shown);
void SetEnabled(Wnd* wnd, bool enabled);
void SetTip(Wnd* wnd, const CStrW& tip);
// A picture of a model number: shown for one, hidden without its tooltip for -1 (its image is
// kept). True when shown.
bool ShowForModel(Wnd* picture, int32_t modelNum);
// The child named by the stem and the index in decimal ("Spell" 2: "Spell2"); null for none.
Wnd* NumberedChild(const Wnd& parent, const char* stem, int32_t index);
// The picture of the name at the index; -1 without a table.
rend::TexHandle IconOf(const IconTable* icons, const CStr& name, int index);
// The ranged weapon's tooltip: the "AttackFar" text, ":|" and the spell's display name; empty
// when the spell has no display name.
CStrW RangedAttackTip(const CVokaris& game, int32_t magicModel);

}  // namespace troop_hud
