// A unit's blows and the modifiers it takes: strikes and shots when their events arrive, damage
// through armour and resistances, critical hits, vampirism, experience, statuses and mana.
#include <gtest/gtest.h>

#include <cmath>

#include "Server/units/UnitCombatRules.h"
#include "UnitCombatSupport.h"

namespace combat_test {
namespace {

// A string literal cannot be a template argument, so the name needs an array of its own with
// static storage.
inline constexpr char kPlayerName[] = "GPlayer";
// Stands for the player that owns a troop. The tests link it as the troop's parent and read the
// modifiers that wait on it.
class PlayerStandIn : public NamedStandIn<PlayerStandIn, kPlayerName, GObj> {};

// A spell model's record that costs mana.
class ManaSpellRecord final : public GModelProperties {
 public:
  explicit ManaSpellRecord(int32_t manaCost) : m_manaCost(manaCost) {}
  // Returns the cost through the reference and true for success. The power is a fixed 10, which no
  // test here checks.
  bool GetSpellStatistics(int32_t& manaCost, int32_t& power) const override {
    manaCost = m_manaCost;
    power = 10;
    return true;
  }

 private:
  int32_t m_manaCost;
};

// Sets two fighters of different owners 1.5 apart on the x axis. Blows are handed straight to the
// attacker's event handler, and their results are read from the target's waiting modifiers or from
// the recorded spell launches.
class UnitCombatTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    SetTimeStep(0.1f);
    // Equal damage bounds make a hit worth exactly 5, and Attack 100 makes it certain, so a single
    // blow can be checked without allowing for chance.
    m_attacker = AddFighter("swordsman", "MeleeDamage=\"5 5\" Attack=\"100\" maxhp=\"80\"", 1, CVector(0.0f, 0.0f, 0.0f));
    m_target = AddFighter("peasant", "maxhp=\"100\" Armor=\"0\"", 2, CVector(1.5f, 0.0f, 0.0f));
  }

  // Delivers one blow of the event from the attacker at the target.
  void Blow(int32_t eventId) {
    GAIEvent event;
    event.EventID = eventId;
    // The attacker is both sender and recipient, since the event tells a unit to carry out its own
    // blow. The target travels in Param1.
    event.RecipientID = m_attacker->m_ObjID;
    event.SenderID = m_attacker->m_ObjID;
    event.Param1 = GAIParam(m_target->m_ObjID);
    m_attacker->OnEvent(event);
  }

  int32_t AddManaSpell(const char* name, int32_t manaCost) {
    GModelEntry entry;
    entry.ModelName = name;
    entry.Class = "GFlyMagic";
    entry.Scale = 1.0f;
    entry.Properties = new ManaSpellRecord(manaCost);
    const int32_t model = m_container.m_Models.AddModel(entry);
    // The number is known only once AddModel has returned, so it is written into the record
    // afterwards through the pointer.
    entry.Properties->m_ModelNum = model;
    return model;
  }

  GUnit* m_attacker = nullptr;
  GUnit* m_target = nullptr;
};

TEST_F(UnitCombatTest, StrikeSendsTheTargetItsDamageByChanceOfHitAndCriticalHit) {
  Blow(GE_MAKE_STRIKE);
  // The blow changes no hit points itself. It leaves a modifier waiting on the target, which holds
  // the damage until modifiers are applied.
  std::vector<GModifier> sent = Waiting(*m_target, "hp_melee");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Operation, MO_SUB);
  EXPECT_FLOAT_EQ(sent[0].Value.GetFloat(), 5.0f);
  EXPECT_EQ(sent[0].SenderID, m_attacker->m_ObjID);

  // CriticalHit 150 counts as 90; Attack 0 as 10; a miss still sends a modifier of 0.
  const struct {
    float attack;
    float critical;
    int lowCritical, highCritical;
    int lowHits, highHits;
  } cases[] = {{100.0f, 150.0f, 160, 195, 200, 200}, {0.0f, 0.0f, 0, 0, 8, 35}};
  // A spread of 2 to 6 tells the two kinds of hit apart: a critical one deals the upper bound, 6,
  // and a plain one anything between.
  m_attacker->MeleeDamage[0] = 2.0f;
  m_attacker->MeleeDamage[1] = 6.0f;
  // The bounds leave room for chance around the mean of 200 blows. A critical chance of 90 percent
  // gives about 180, allowed 160 to 195; a hit chance of 10 percent gives about 20, allowed 8 to
  // 35.
  for (const auto& c : cases) {
    // Modifiers pile up on the target, so those of the previous case must go before counting.
    m_target->m_Modifiers.clear();
    m_attacker->Attack = c.attack;
    m_attacker->CriticalHit = c.critical;
    for (int i = 0; i < 200; ++i) Blow(GE_MAKE_STRIKE);
    const std::vector<GModifier> critical = Waiting(*m_target, "hp_critical");
    const std::vector<GModifier> melee = Waiting(*m_target, "hp_melee");
    // A blow sends one modifier, critical or melee, so the two lists together make 200.
    EXPECT_EQ(critical.size() + melee.size(), 200u);
    EXPECT_GE(static_cast<int>(critical.size()), c.lowCritical);
    EXPECT_LE(static_cast<int>(critical.size()), c.highCritical);
    int hits = static_cast<int>(critical.size());
    for (const GModifier& m : critical) EXPECT_FLOAT_EQ(m.Value.GetFloat(), 6.0f);
    for (const GModifier& m : melee) {
      const float damage = m.Value.GetFloat();
      // A damage of 0 is a miss and must not count as a hit.
      if (damage == 0.0f) continue;
      ++hits;
      EXPECT_GE(damage, 2.0f);
      EXPECT_LE(damage, 6.0f);
    }
    EXPECT_GE(hits, c.lowHits);
    EXPECT_LE(hits, c.highHits);
  }
}

TEST_F(UnitCombatTest, ADyingHiddenOrDeletedUnitDealsNoBlow) {
  for (uint32_t flag : {GOBJ_DESTROYED, GOBJ_HIDDEN, GOBJ_DELETED}) {
    m_attacker->m_Flags |= flag;
    Blow(GE_MAKE_STRIKE);
    // The flag is taken off again so that the next round tests its own flag alone.
    m_attacker->m_Flags &= ~flag;
  }
  // One check serves the three rounds, because nothing clears the list between them.
  EXPECT_TRUE(m_target->m_Modifiers.empty());
}

TEST_F(UnitCombatTest, MeleeSpellsStrikeInsteadOfTheDamageWhenOneIsCast) {
  const int32_t fire = AddSpellModel("fire", "GFlyMagic");
  const int32_t curse = AddSpellModel("curse", "GSelectMagic");
  m_attacker->MeleeMagicList = {fire, curse};
  Blow(GE_MAKE_STRIKE);
  // Once a spell is cast the blow sends no damage of its own.
  EXPECT_TRUE(m_target->m_Modifiers.empty());
  ASSERT_EQ(m_magic.Launches.size(), 2u);
  ASSERT_EQ(m_attacker->m_Spells.size(), 2u);
  // Spells start one direction vector ahead of the attacker and 1.5 above it.
  const CVector from = m_attacker->m_Pos + m_attacker->m_Dir + CVector(0.0f, 0.0f, 1.5f);
  for (size_t i = 0; i < 2; ++i) {
    const RecordingMagic::Launch& launch = m_magic.Launches[i];
    EXPECT_EQ(launch.TargetID, m_target->m_ObjID);
    EXPECT_FLOAT_EQ(launch.From.z, from.z);
    EXPECT_FLOAT_EQ(launch.From.y, from.y);
    // The attacker keeps its spells in the order of the launches, so one index serves both lists.
    GObj* spell = m_attacker->m_Spells[i];
    EXPECT_EQ(spell->m_ObjID, launch.SpellID);
    EXPECT_EQ(spell->m_Name, CStr("strike"));
    EXPECT_EQ(spell->m_ParentID, m_attacker->m_ObjID);
    EXPECT_EQ(spell->m_Belong, 1);
  }

  // Spells the target refuses leave the blow to the sword.
  m_magic.Refused = {fire, curse};
  Blow(GE_MAKE_STRIKE);
  EXPECT_EQ(Waiting(*m_target, "hp_melee").size(), 1u);
  // Still the two launches of the first blow.
  EXPECT_EQ(m_magic.Launches.size(), 2u);
}

TEST_F(UnitCombatTest, ShotLaunchesTheChosenRangedSpellAndSpendsTheMana) {
  const int32_t arrow = AddManaSpell("arrow", 4);
  const int32_t bolt = AddManaSpell("bolt", 10);
  m_attacker->RangeMagicList = {arrow, bolt};
  // The value is an index into RangeMagicList: 1 picks bolt, and MaxMana becomes 10, which is what
  // bolt costs.
  Deal(*m_attacker, "curmagic", MO_SET, 1.0f, -1);
  EXPECT_EQ(m_attacker->CurMagic, 1);
  EXPECT_FLOAT_EQ(m_attacker->MaxMana, 10.0f);
  // The list has two entries, so 7 is out of range and CurMagic stays at 1.
  Deal(*m_attacker, "curmagic", MO_SET, 7.0f, -1);
  EXPECT_EQ(m_attacker->CurMagic, 1);
  // Mana equal to the cost is enough for the shot and leaves 0.
  m_attacker->Mana = 10.0f;
  Blow(GE_MAKE_SHOT);
  EXPECT_FLOAT_EQ(m_attacker->Mana, 0.0f);
  ASSERT_EQ(m_magic.Launches.size(), 1u);
  EXPECT_EQ(m_container.GetEntityByObjID(static_cast<uint32_t>(m_magic.Launches[0].SpellID))->m_ModelNum, bolt);
  EXPECT_TRUE(m_target->m_Modifiers.empty());

  // A refused spell must cost nothing: the mana stays at 10 and the launch count at 1.
  m_magic.Refused = {bolt};
  m_attacker->Mana = 10.0f;
  Blow(GE_MAKE_SHOT);
  EXPECT_FLOAT_EQ(m_attacker->Mana, 10.0f);
  EXPECT_EQ(m_magic.Launches.size(), 1u);
}

TEST_F(UnitCombatTest, LossesPassArmourAndResistances) {
  // A loss of 10 is dealt to 100 hit points. Resist holds the percentages for red, green and blue
  // in x, y and z: red 50 leaves 5 of the loss, blue 30 leaves 7, and green 150 counts as 90 and
  // leaves 1.
  const struct {
    const char* what;
    const char* name;
    float armor;
    CVector resist;
    bool fromSelf;
    float hpAfter;
  } cases[] = {
      {"melee without armour", "hp_melee", 0.0f, {0, 0, 0}, false, 90.0f},
      {"red resisted by half", "hp_red", 0.0f, {50, 0, 0}, false, 95.0f},
      {"green resisted at most 90 percent", "hp_green", 0.0f, {0, 150, 0}, false, 99.0f},
      {"blue resisted by 30 percent", "hp_blue", 0.0f, {0, 0, 30}, false, 93.0f},
      {"armour never takes red", "hp_red", 100.0f, {0, 0, 0}, false, 90.0f},
      {"any other hp name is plain", "hp_fall", 100.0f, {90, 90, 90}, false, 90.0f},
      {"a unit's own loss passes everything", "hp_red", 0.0f, {90, 0, 0}, true, 90.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The figures are set afresh for each case, since the one before has changed hit points,
    // attacker and messages.
    m_target->hp = 100.0f;
    m_target->Armor = c.armor;
    m_target->Resist = c.resist;
    m_target->LastAttackerID = -1;
    m_target->m_Messages1.clear();
    Deal(*m_target, c.name, MO_SUB, 10.0f, c.fromSelf ? m_target->m_ObjID : m_attacker->m_ObjID);
    EXPECT_NEAR(m_target->hp, c.hpAfter, 1e-4f);
    // A loss the unit deals itself names no attacker and sends no message.
    EXPECT_EQ(m_target->LastAttackerID, c.fromSelf ? -1 : m_attacker->m_ObjID);
    EXPECT_EQ(m_target->m_Messages1.size(), c.fromSelf ? 0u : 1u);
  }

  // Armour 100 blocks 90 in 100 melee and ranged blows.
  m_target->maxhp = 100000.0f;
  // Enough hit points that a thousand losses of 1 cannot bring the unit near death.
  m_target->hp = 100000.0f;
  m_target->Armor = 100.0f;
  for (int i = 0; i < 500; ++i) {
    Deal(*m_target, "hp_melee", MO_SUB, 1.0f, m_attacker->m_ObjID);
    Deal(*m_target, "hp_range", MO_SUB, 1.0f, m_attacker->m_ObjID);
  }
  // Of 1000 losses of 1, a tenth should pass, so about 100 are expected and 60 to 140 allowed.
  const float lost = 100000.0f - m_target->hp;
  EXPECT_GE(lost, 60.0f);
  EXPECT_LE(lost, 140.0f);
}

TEST_F(UnitCombatTest, AMissStillMarksTheAttackerAndWarnsTheUnit) {
  Deal(*m_target, "hp_melee", MO_SUB, 0.0f, m_attacker->m_ObjID);
  EXPECT_FLOAT_EQ(m_target->hp, 100.0f);
  EXPECT_EQ(m_target->LastAttackerID, m_attacker->m_ObjID);
  ASSERT_EQ(m_target->m_Messages1.size(), 1u);
  EXPECT_EQ(m_target->m_Messages1[0].ID, 1);
  // The warning names the attacker's parent, its troop, and not the unit that struck.
  ASSERT_EQ(m_events.Count(GE_UNDER_ATTACK), 1);
  for (const GAIEvent& event : m_events.Events) {
    if (event.EventID != GE_UNDER_ATTACK) continue;
    EXPECT_EQ(event.Param1.GetInt(), m_attacker->m_ParentID);
  }
  // A gain asks the AI for message 2 and stops at the maximum.
  m_target->hp = 50.0f;
  // 50 and 80 would make 130, but the gain stops at maxhp, 100.
  Deal(*m_target, "hp", MO_ADD, 80.0f, -1);
  EXPECT_FLOAT_EQ(m_target->hp, 100.0f);
  EXPECT_EQ(m_target->m_Messages1.back().ID, 2);
}

TEST_F(UnitCombatTest, TheAttackersTroopGainsExperienceByTheDamageDealtAndAVampireItsShare) {
  GObj* troop = m_attacker->GetParent();
  ASSERT_NE(troop, nullptr);
  const float combatValue = m_target->m_pProp->GetCombatValue(0);
  ASSERT_GT(combatValue, 0.0f);

  Deal(*m_target, "hp_melee", MO_SUB, 30.0f, m_attacker->m_ObjID);
  std::vector<GModifier> exp = Waiting(*troop, "cur_exp");
  ASSERT_EQ(exp.size(), 1u);
  EXPECT_EQ(exp[0].Operation, MO_ADD);
  // Experience is the target's combat value times the share of its maxhp that was lost, here 30 of
  // 100.
  EXPECT_FLOAT_EQ(exp[0].Value.GetFloat(), combatValue * 30.0f / 100.0f);

  // The killing blow counts only the hit points that were left; a vampire regains its share.
  troop->m_Modifiers.clear();
  // 70 hit points are left after the first blow, so 500 counts as 70 for the experience and for
  // the vampire's share.
  Deal(*m_target, "hp_vampire", MO_SUB, 500.0f, m_attacker->m_ObjID);
  EXPECT_LE(m_target->hp, 0.0f);
  exp = Waiting(*troop, "cur_exp");
  ASSERT_EQ(exp.size(), 1u);
  EXPECT_FLOAT_EQ(exp[0].Value.GetFloat(), combatValue * 70.0f / 100.0f);
  const std::vector<GModifier> drained = Waiting(*m_attacker, "hp");
  ASSERT_EQ(drained.size(), 1u);
  EXPECT_EQ(drained[0].Operation, MO_ADD);
  EXPECT_FLOAT_EQ(drained[0].Value.GetFloat(), 70.0f * m_container.m_GameRules.VampireMult);

  // Nothing more is dealt to a unit without hit points, and armour that blocks deals nothing.
  troop->m_Modifiers.clear();
  // The target is already at 0 or below, so this blow has nothing left to take and earns nothing.
  Deal(*m_target, "hp_melee", MO_SUB, 5.0f, m_attacker->m_ObjID);
  EXPECT_TRUE(Waiting(*troop, "cur_exp").empty());
}

TEST_F(UnitCombatTest, UnitsOfOnePlayerGiveEachOtherNoExperience) {
  auto* player = new PlayerStandIn();
  player->AddRef();
  m_container.Add(player, -1);
  player->SetBelong(1);
  GObj* troop = m_attacker->GetParent();
  // Experience climbs by m_ParentID from unit to troop to player, so the troop has to be linked to
  // the player by hand.
  troop->m_ParentID = player->m_ObjID;
  m_target->SetBelong(1);
  Deal(*m_target, "hp_melee", MO_SUB, 30.0f, m_attacker->m_ObjID);
  EXPECT_TRUE(Waiting(*troop, "cur_exp").empty());
  EXPECT_TRUE(Waiting(*player, "cur_exp").empty());
  EXPECT_EQ(m_events.Count(GE_UNDER_ATTACK), 0);

  // The same loss from a unit of another owner now pays both the troop and the player. The target
  // survives both blows, going from 100 to 70 to 40.
  m_target->SetBelong(2);
  Deal(*m_target, "hp_melee", MO_SUB, 30.0f, m_attacker->m_ObjID);
  EXPECT_EQ(Waiting(*troop, "cur_exp").size(), 1u);
  EXPECT_EQ(Waiting(*player, "cur_exp").size(), 1u);
}

TEST_F(UnitCombatTest, ACriticalKillGibsTheUnitAndOtherKillsLeaveItToTheStatusStep) {
  Deal(*m_target, "hp_melee", MO_SUB, 150.0f, m_attacker->m_ObjID);
  // The target has lost more than its 100 hit points, yet a plain kill gives no command at this
  // point.
  EXPECT_TRUE(m_target->m_Commands.empty());

  GUnit* other = AddFighter("victim", "", 2, CVector(-1.5f, 0.0f, 0.0f));
  Deal(*other, "hp_critical", MO_SUB, 150.0f, m_attacker->m_ObjID);
  ASSERT_EQ(other->m_Commands.size(), 1u);
  EXPECT_EQ(other->m_Commands[0].ID, GUnit::kDieCommand);
  // Parameter 1 marks the death by a critical hit; the death that the status step asks for carries
  // 0.
  EXPECT_EQ(other->m_Commands[0].Params[0].GetInt(), 1);

  // The status step of the first unit asks for the fall.
  m_target->UpdateState(0.1f);
  ASSERT_EQ(m_target->m_Commands.size(), 1u);
  EXPECT_EQ(m_target->m_Commands[0].Params[0].GetInt(), 0);
}

TEST_F(UnitCombatTest, StatusTimeOutsAreResistedAndBounded) {
  // Resistance is taken off first and the result then held within 120 either way: -300 halved is
  // -150, which becomes -120. Poisoning uses the y resistance, slowing and freezing the z. The
  // expected 12 is a tenth of 120, as a resistance of 200 counts as 90.
  const struct {
    const char* name;
    int32_t operation;
    float value;
    CVector resist;
    float GUnit::*field;
    float expected;
  } cases[] = {
      {"poisoning", MO_SET, 200.0f, {0, 50, 0}, &GUnit::PoisoningTimeout, 100.0f},
      {"poisoning", MO_SET, 500.0f, {0, 0, 0}, &GUnit::PoisoningTimeout, 120.0f},
      {"slowing", MO_ADD, 10.0f, {0, 90, 50}, &GUnit::SlowingTimeout, 5.0f},
      {"freezing", MO_SET, -300.0f, {0, 0, 50}, &GUnit::FreezingTimeout, -120.0f},
      {"freezing", MO_BACK, 0.0f, {0, 0, 200}, &GUnit::FreezingTimeout, 12.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The adding case needs a start at 0 to end at 5.
    m_target->PoisoningTimeout = m_target->SlowingTimeout = m_target->FreezingTimeout = 0.0f;
    m_target->Resist = c.resist;
    Deal(*m_target, c.name, c.operation, c.value, -1);
    EXPECT_FLOAT_EQ(m_target->*c.field, c.expected);
  }
}

TEST_F(UnitCombatTest, FiguresFallBackToTheFirstLevelAndTheAttackRadiusFollows) {
  // The current radius follows the attack radius down to 4, but stays there when MO_BACK restores
  // the attack radius to 10.
  Deal(*m_target, "attackradius", MO_SET, 4.0f, -1);
  EXPECT_FLOAT_EQ(m_target->AttackRadius, 4.0f);
  EXPECT_FLOAT_EQ(m_target->CurAttackRadius, 4.0f);
  Deal(*m_target, "attackradius", MO_BACK, 0.0f, -1);
  EXPECT_FLOAT_EQ(m_target->AttackRadius, 10.0f);
  EXPECT_FLOAT_EQ(m_target->CurAttackRadius, 4.0f);
  Deal(*m_target, "walkspeed", MO_ADD, 1.0f, -1);
  EXPECT_FLOAT_EQ(m_target->WalkSpeed, 3.0f);
  Deal(*m_target, "think_delay", MO_SET, 0.5f, -1);
  EXPECT_FLOAT_EQ(m_target->ThinkDelay, 0.5f);
  Deal(*m_target, "ttl", MO_SET, 1000.0f, -1);
  // A time to live of 1000 is cut to 360.
  EXPECT_FLOAT_EQ(m_target->m_TTL, 360.0f);
  // The switch takes the word on and not a number, so the modifier is built by hand, pushed and
  // then applied.
  GModifier on;
  on.Set(CStr("ttl_switch"), MO_SET, GAIParam(CStr("on")));
  m_target->PushModifier(on);
  m_target->ApplyModifiers();
  EXPECT_TRUE(m_target->LifeLimitedByTTL);
  // An unknown name is not the unit's.
  GModifier unknown;
  unknown.Set(CStr("nosuchthing"), MO_SET, GAIParam(CStr("1")));
  EXPECT_EQ(m_target->ApplyModifier(unknown), 0);
}

TEST_F(UnitCombatTest, GainedManaPassesItsShareToTheOwningPlayer) {
  auto* player = new PlayerStandIn();
  player->AddRef();
  m_container.Add(player, -1);
  // The mana's way up is the same as that of experience: unit, troop, then the troop's parent.
  m_attacker->GetParent()->m_ParentID = player->m_ObjID;
  m_attacker->MaxMana = 20.0f;
  m_attacker->Mana = 5.0f;
  m_attacker->ManaTransfer = 30.0f;
  Deal(*m_attacker, "mana", MO_ADD, 10.0f, -1);
  // 30 percent of the 10 gained, 3, goes to the player and 7 stay, so 5 becomes 12.
  EXPECT_FLOAT_EQ(m_attacker->Mana, 12.0f);
  const std::vector<GModifier> passed = Waiting(*player, "mana");
  ASSERT_EQ(passed.size(), 1u);
  EXPECT_FLOAT_EQ(passed[0].Value.GetFloat(), 3.0f);
  Deal(*m_attacker, "mana", MO_ADD, 100.0f, -1);
  // 70 of the 100 would stay and make 82, which is cut to MaxMana.
  EXPECT_FLOAT_EQ(m_attacker->Mana, 20.0f);
}

TEST_F(UnitCombatTest, AttackPositionIsTheFirstFreeSpotAheadBesideOrBehindTheTarget) {
  CVector spot;
  // Strike distance 0.9 x 0.95 plus both radii: 1.855 from the target toward the attacker.
  ASSERT_TRUE(m_target->FindAttackPosition(*m_attacker, spot));
  // That is x -0.355, close to the attacker itself at 0, so the attacker does not block its own
  // spot.
  EXPECT_NEAR(spot.x, 1.5f - 1.855f, 1e-4f);
  EXPECT_NEAR(spot.y, 0.0f, 1e-4f);
  // A unit standing there sends the attacker to the side.
  AddFighter("blocker", "", 2, CVector(1.5f - 1.855f, 0.0f, 0.0f));
  ASSERT_TRUE(m_target->FindAttackPosition(*m_attacker, spot));
  EXPECT_NEAR(spot.x, 1.5f, 1e-4f);
  // Either side will do, so only the distance is checked.
  EXPECT_NEAR(std::fabs(spot.y), 1.855f, 1e-4f);
  AddFighter("left", "", 2, CVector(1.5f, 1.855f, 0.0f));
  AddFighter("right", "", 2, CVector(1.5f, -1.855f, 0.0f));
  AddFighter("behind", "", 2, CVector(1.5f + 1.855f, 0.0f, 0.0f));
  // The blocker still holds the near spot, and these three take both sides and the back, so no
  // spot is left.
  EXPECT_FALSE(m_target->FindAttackPosition(*m_attacker, spot));
}

TEST_F(UnitCombatTest, BloodOfAnyLengthIsShownAndTheLossTaken) {
  // A blood effect of 1e30 seconds must not keep the loss from being applied.
  GUnit* bleeder = AddFighter("bleeder", "Blood=\"soldier 1e30\" BloodStain=\"soldier 2.5\"", 2, CVector(-3, 0, 0));
  Deal(*bleeder, "hp_melee", MO_SUB, 20.0f, m_attacker->m_ObjID);
  EXPECT_FLOAT_EQ(bleeder->hp, 80.0f);
  const struct {
    float seconds;
    int32_t ms;
  } cases[] = {{2.5f, 2500}, {1e30f, INT32_MAX}, {-1e30f, INT32_MIN}, {NAN, 0}};
  for (const auto& c : cases) {
    EffectRef effect;
    effect.TimeOut = c.seconds;
    // Converting a float outside the range of int32_t is undefined in C++, so LifeMs has to hold
    // the milliseconds at the limits and turn NaN into 0.
    EXPECT_EQ(unit_combat::LifeMs(effect), c.ms) << c.seconds;
  }
}

}  // namespace
}  // namespace combat_test
