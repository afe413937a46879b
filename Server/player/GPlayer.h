#pragma once
// GPlayer: a player of the game, human or computer, as one game object: the player's mage
// avatar and purse at once. It holds mana and its regeneration, the spell book and the
// quick-spell bar with their charges, experience and score, gold and leadership, the perks
// bought, the prices of the statistics and the player's armies. Each tick it regenerates mana
// inside the field of its own and allied units, towns and lairs (and loses it outside), keeps
// the client's music in step with its armies' fights, warns of attacks out of sight, and
// tells its client what changed (GPlayerPackets.cpp).
//
// Every packet of the player goes to m_PeerId, the network peer of the player's client.

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "Server/gameserver/GAllocObj.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "Server/param/GPerk.h"

class GArmy;
struct GModelEntry;
class GTown;
class GTroopModelProperties;
class GMagicModelProperties;
class GTroop;
class GPlayerModelProperties;
class GameRules;
class GProfile;

// Property ids of GPlayer.
enum GPlayerPropertyId : int32_t {
  PLAYER_PROP_MANA = 8,
  PLAYER_PROP_MAX_MANA = 9,
  PLAYER_PROP_MPR = 10,
  PLAYER_PROP_MAGIC_LIST = 11,
  PLAYER_PROP_SPELLS = 12,
  PLAYER_PROP_MAGIC_SKILL = 13,
  PLAYER_PROP_QUICK_SPELL_SIZE = 14,
  PLAYER_PROP_SCHOOL_RANK = 15,
  PLAYER_PROP_COMBAT_SKILL = 16,
  PLAYER_PROP_LP = 17,
  PLAYER_PROP_GOLD = 18,
  PLAYER_PROP_CUR_EXP = 19,
  PLAYER_PROP_CUR_SCORE = 20,
  PLAYER_PROP_ELAPSED_TIME = 21,
  PLAYER_PROP_MANA_FOV = 22,
  PLAYER_PROP_FLY_SPEED = 23,
  PLAYER_PROP_EXP_MULT = 24,
  PLAYER_PROP_PERKS = 25,
};

class GPlayer : public GAllocObj {
  RT_DECLARE_CLASS(GPlayer)

 public:
  // The music states are the commands that switch the client's music.
  static constexpr int32_t kMusicFight = SRV_CMD_MUS_ATTACK;
  static constexpr int32_t kMusicTravel = SRV_CMD_MUS_FLY;
  // The client's player sound that warns of an attack.
  static constexpr uint8_t kSoundUnderAttack = 3;
  // The message box of a perk that costs more experience than the player has.
  static constexpr int32_t kTextNoExperience = 9906;

  GPlayer();
  ~GPlayer() override;

  // A new player in the constructor's state; nothing is copied.
  Object* Clone() const override;
  int InitFromProperties() override;

  bool GetPropertyById(int32_t id, GAIParam& out) override;
  bool GetDefaultProperty(int32_t id, GAIParam& out) override;
  void CollectPropertyNames(PropertyNameMap& names) override;
  void CollectPropertyIds(PropertyIdSet& ids) override;
  int32_t GetPropertyId(const CStr& name) override;
  CStr GetPropertyName(int32_t id) override;
  bool SetPropertyById(int32_t id, const GAIParam& value) override;

  int OnEvent(const GAIEvent& event) override;
  void Update(float dt, int32_t kind) override;
  // The player checks its packets every tick: it always asks to be replicated.
  bool NeedsSend() const override { return true; }
  void SendState() override;
  // The commands of the player's client (GPlayerCommands.cpp).
  void HandleClientCommand(const CClientPacket& packet) override;
  void MoveStep(float dt) override;
  int ApplyModifier(const GModifier& modifier) override;
  // The army at the index of m_Armies; none out of range.
  GObj* GetChild(int index) override;
  // Save games add the charges and a few run-time fields; a level file's element may set the
  // mage's values (told apart by the scene's version).
  void SaveToXML(XmlDocument* document, XmlNode* element) override;
  void SaveState(XmlDocument* document, XmlNode* element) override;
  void LoadState(XmlDocument* document, XmlNode* element) override;
  void LoadFromXML(XmlDocument* document, XmlNode* element) override;
  int AddChild(GObj* child) override;
  // A mage that becomes another player (the server's debug key, a dead player) lets go of the
  // armies of its former owner; they stay in the game without it.
  void SetBelong(int32_t playerId) override;
  bool RemoveChild(GObj* child) override;

  int32_t GetUsedLP() const;
  int32_t GetLP() const { return LP; }
  // Ignored out of range; otherwise stored and sent to the client.
  void SetStatCost(int32_t index, int32_t cost);
  // Calls the cost script of every player statistic with this player; a failing script is
  // logged and the others still run.
  void RunStatScripts();
  // False for an owned perk, or (when paying) one whose limitations the mage fails or that
  // costs more experience than there is.
  bool AddPerk(const GPerk& perk, bool pay);
  bool AddPerkByName(const CStr& name);
  // The next SendState sends the info, resource and charge packets whatever they hold.
  void ResendState();
  // The profile's level applied to this player (its troops placed at the "StartLocation");
  // false without a profile or a saved level.
  bool ApplyProfile(const CStr& levelName, bool withChildren);
  // The running spells ended and every object's modifiers applied, then the level stored in
  // the profile and the profile saved; false without a profile or when it cannot be saved.
  bool SaveProfile(const CStr& levelName, bool withChildren);
  // Rewrites the PlayerID of the model's record, which every player of the model shares.
  void SetModelPlayerId(int32_t playerId);
  // Ends a spell object's effect on the world; nothing for an object that is no spell.
  static void EndSpellEffect(GObj& spell);

  // The profile the client attached; the player never owns it.
  void SetProfile(GProfile* profile) { m_Profile = profile; }
  GProfile* GetProfile() const { return m_Profile; }
  const GPlayerModelProperties* GetModelProperties() const { return m_Props; }
  const std::vector<GArmy*>& GetArmies() const { return m_Armies; }
  const std::vector<GObj*>& GetMagicObjects() const { return m_MagicObjects; }
  const std::vector<GPerk>& GetPerks() const { return m_Perks; }
  const std::vector<int32_t>& GetStatCosts() const { return m_StatCosts; }

  // The entry of the model table; none for a number outside it.
  static const GModelEntry* ModelEntry(int32_t modelNum);
  static void RegisterProperties();
  // Truncation toward zero that stays defined for every float: NaN gives ifNaN, values
  // beyond the int32 range give its ends.
  static int32_t Truncated(float value, int32_t ifNaN = 0);

  int32_t m_CrossEffect = -1;
  int32_t MusicState = kMusicTravel;
  int32_t m_ArmyModelNum = -1;
  bool m_RebuildPending = true;
  float FlySpeed = 1.0f;
  float ManaFOV = 50.0f;
  // Seconds.
  float m_ScanTimer = 0.0f;
  float UnderAttackNotificationTimeOut = 3.0f;
  int32_t m_PeerId = 0;
  float Mana = 0.0f;
  float mpr = 0.0f;
  float MaxMana = 0.0f;
  int32_t Magic_Skill = 0;
  int32_t QuickSpell_Size = 0;
  int32_t School_Rank = 0;
  int32_t Combat_Skill = 0;
  int32_t LP = 0;
  // The quick-spell bar; entry i has the charge m_QuickCharges[i] of m_QuickMaxCharges[i].
  std::vector<int32_t> MagicList;
  std::vector<float> m_QuickMaxCharges;
  std::vector<float> m_QuickCharges;
  // One per common spell of the model.
  std::vector<float> m_CommonCharges;
  std::vector<float> m_CommonMaxCharges;
  std::vector<int32_t> Spells;
  bool m_SpellBookOpen = false;
  int32_t m_School = 0;
  // Mana per second now; negative while it drains.
  float mprMult = 0.0f;
  float Cur_Exp = 0.0f;
  float Cur_Score = 0.0f;
  // Whole seconds of play.
  int32_t ElapsedTime = 0;
  uint32_t m_LastTimeMark = 0;
  float Exp_Mult = 1.0f;
  int32_t Gold = 0;
  // The client shows its own avatar (third-person view).
  int32_t tpv = 0;
  int32_t prev_tpv = 0;
  bool m_ForceChargeSend = false;

 protected:
  static GObjPropertyTable& PlayerPropertyTable();

 private:
  // The model's record, or a record of the defaults when the model has none.
  const GPlayerModelProperties& ModelValues() const;
  // The running game's rules, or the defaults outside a game.
  static const GameRules& Rules();
  // The game server's clock in milliseconds; 0 without a server.
  static uint32_t ClockMs();
  void ResetCharges(std::vector<float>& maxima, std::vector<float>& charges, const std::vector<int32_t>& spells,
                    bool full) const;
  void CutQuickBar(std::size_t length);
  void LoadSavedCharges(XmlNode* element);
  // charges: the quick charges before the element's properties were set.
  void LoadLevelValues(XmlNode* element, const std::vector<float>& charges);
  void SetMagicList(const std::vector<int32_t>& spells);
  void SetPerks(const GAIParam& value);
  void TakeModelPerks();
  bool Owns(int32_t perkId) const;
  int ApplyPlayerModifier(const GModifier& modifier);
  void ApplyMagicListModifier(const GModifier& modifier);
  // The credited share of a change of Cur_Exp to the value.
  void GainExperience(float value);
  float ExperienceMultiplier() const;

  void BuyPerk(int32_t perkId);
  void SetQuickSlot(int32_t spell, int32_t slot);
  void SwapQuickSlots(int32_t first, int32_t second);
  void DeleteQuickSlot(int32_t slot);
  // The slots that hold a spell, a charge and a maximum.
  std::size_t QuickBarLength() const;
  void BuyStatistic(int32_t index);
  void FollowCamera(const CClientPacket& packet);
  // Calls the global script function with this player; a failure is logged.
  void CallPlayerScript(const CStr& function);

  // The commands of one troop: its spell and its walk out of a town (GPlayerTroopCommands.cpp).
  void HandleTroopCommand(const CClientPacket& packet);
  void SubscribeTownQuest(int32_t townId, int32_t value, int32_t questId);
  // The goods and artifacts of one troop, and its disbanding (GPlayerInventoryCommands.cpp).
  void HandleInventoryCommand(const CClientPacket& packet);

  // The spell commands (GPlayerSpellCommands.cpp). The record of a spell model; none for a
  // number outside the model table or a model of no spell.
  static const GMagicModelProperties* SpellRecord(int32_t modelNum);
  void LearnSpell(int32_t spell);
  // The list a spell is armed from; none for an unknown source.
  const std::vector<int32_t>* SpellSource(int32_t source) const;
  void MarkSpellTargets(int32_t troopId, int32_t spell, int32_t source);

  // What the player buys in towns (GPlayerPurchases.cpp).
  void ShowBox(int32_t textId, int32_t kind = 0);
  // True when the player has the gold; otherwise the box and the sound of low gold.
  bool CanPay(int32_t price);
  void BuyTroop(int32_t townId, int32_t modelNum);
  void BuyUnit(int32_t troopId);
  void UpgradeTroop(int32_t troopId);
  // A troop of this player that is not already removed; null otherwise.
  GTroop* OwnTroopById(int32_t troopId) const;
  void SetTroopPrices(GTroop& troop, const GTown& town, const GTroopModelProperties& model) const;
  static void ChangeModel(GObj& object, const CStr& modelName);
  // The pair of texts that the client turns into a line of its message log.
  void SendLogLine(const CStr& first, const char* second) const;

  // The casts (GPlayerCasts.cpp).
  void Cast(const CClientPacket& packet);
  static float* FullCharge(const std::vector<int32_t>& spells, std::vector<float>& charges,
                           const std::vector<float>& maxima, int32_t spell);
  CVector CastStart() const;
  // False, with the log line "blockM" where a blocking spell bars it, when the spell may not
  // act on the target.
  bool CanCastOn(const GModelEntry& entry, const GMagicModelProperties& record, const CVector& start, GObj* target);
  // The spell object made, aimed and taken in; false when the model made no spell of its class.
  bool MakeSpell(const CClientPacket& packet, const CVector& start, GObj* target);
  // The avatar casts; a charge used up, or the mana cost paid.
  void PayForCast(float* charge, float cost);
  // The cross at the client point, shown to every client for a second.
  void SendAimMarker(const CVector& point) const;

  void ScanManaField();
  void UpdateMusic();
  void GrowCharges(float amount);
  void CountElapsedTime();
  void OnUnderAttack(int32_t senderId);
  void AdoptTroops();
  void AddSpellObject(GObj* spell);
  void AddTroop(GObj* troop);
  // The army orders of the client (GPlayerArmyCommands.cpp).
  GArmy* CurrentArmy() const;
  // A new army of the player holding the troop; none without the "Army" model.
  GArmy* NewArmyOf(GObj& troop);
  void SelectTroop(uint8_t command, int32_t objectId);
  // A troop of the player's own that nothing else holds: free on the map, or in an army that
  // is free or already the player's.
  bool IsFreeTroop(GObj& troop) const;
  void OrderArmy(const CClientPacket& packet);
  void Attack(GArmy& army, const CClientPacket& packet);
  void Move(GArmy& army, const CClientPacket& packet);
  void ArmyDebugKey(int32_t key);
  // The army joins m_Armies; false when it was there already.
  bool TakeArmy(GArmy* army);
  void OfferPerks(GObj* object) const;

  // A record of the type with every byte zero, then its defaults, then the header's fields.
  template <class Packet>
  static Packet NewPacket(int32_t objId, uint8_t command) {
    Packet packet;
    std::memset(static_cast<void*>(&packet), 0, sizeof(packet));
    InitPacket(&packet, sizeof(packet), Packet::kPackType);
    packet.hdr.ObjID = objId;
    packet.hdr.Command = command;
    return packet;
  }

  // The packets of GPlayerPackets.cpp.
  void Send(const SimpleNetPacket& packet) const;
  CPlayerInfoPacket BuildInfoPacket() const;
  CPlayerResourcePacket BuildResourcePacket() const;
  CPlayerChargePacket BuildChargePacket() const;
  CMagicInfoPacket BuildSpellSchoolPacket() const;
  void SendPerkPacket(int32_t objId, int32_t perkId) const;
  void SendMusic(int32_t command) const;
  void SendUnderAttackSound() const;
  // A player sound (SRV_CMD_PLAYER_SOUND) or an event sound (SRV_CMD_EVENT_SOUND) to the client.
  void SendSound(uint8_t command, uint8_t number) const;
  void SendAvatar();
  void RebuildPerks();
  // Every owned perk counts as applied: the values just read hold its modifiers.
  void TakePerksAsApplied();

  std::vector<GArmy*> m_Armies;
  std::vector<GObj*> m_MagicObjects;
  std::vector<GPerk> m_Perks;
  // The ids of the perks whose modifiers the mage's values hold.
  std::set<int32_t> m_AppliedPerks;
  GProfile* m_Profile = nullptr;
  CPlayerInfoPacket m_LastInfo;
  CPlayerChargePacket m_LastCharge;
  CPlayerResourcePacket m_LastResource;
  const GPlayerModelProperties* m_Props = nullptr;
  std::vector<int32_t> m_StatCosts;
};

// The spell model's ManaCost, 0 for a model without a spell record.
float SpellManaCost(int32_t modelNum);
// The spell model's MagicSchool, -1 for a model without a spell record.
int32_t SpellMagicSchool(int32_t modelNum);
