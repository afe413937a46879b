#pragma once
// The units' fights on the unit fixture: stand-ins under the spells' class names, a spells'
// side that records what the units cast and launch, and helpers that deal a modifier or deliver
// a unit's own blow event.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Server/ai/GAIState.h"
#include "Server/gameserver/GAllocObj.h"
#include "Server/support/TestClasses.h"
#include "Server/units/UnitAIHandlers.h"
#include "Server/units/UnitMagicServices.h"
#include "UnitTestSupport.h"
#include "core/Random.h"

namespace combat_test {

inline constexpr char kMagicName[] = "GMagic";
inline constexpr char kFlyName[] = "GFlyMagic";
inline constexpr char kSelectName[] = "GSelectMagic";

class MagicStandIn : public NamedStandIn<MagicStandIn, kMagicName, GAllocObj> {};
class FlyStandIn : public NamedStandIn<FlyStandIn, kFlyName, MagicStandIn> {};
class SelectStandIn : public NamedStandIn<SelectStandIn, kSelectName, MagicStandIn> {};

// The spells' side: every spell may be cast unless its model is refused; launches are kept.
class RecordingMagic final : public UnitMagicServices {
 public:
  RecordingMagic() { SetUnitMagicServices(this); }
  ~RecordingMagic() override { SetUnitMagicServices(nullptr); }
  RecordingMagic(const RecordingMagic&) = delete;
  RecordingMagic& operator=(const RecordingMagic&) = delete;

  struct Launch {
    int32_t SpellID;
    int32_t TargetID;
    CVector From;
    CVector To;
  };

  bool CanCastOn(int32_t spellModelNum, GObj&, GObj&) override {
    for (int32_t refused : Refused) {
      if (refused == spellModelNum) return false;
    }
    return true;
  }
  bool LaunchAt(GObj& spell, const CVector& from, GObj& target) override {
    Launches.push_back({spell.m_ObjID, target.m_ObjID, from, target.m_Pos});
    return true;
  }
  bool LaunchTo(GObj& spell, const CVector& from, const CVector& to) override {
    Launches.push_back({spell.m_ObjID, -1, from, to});
    return true;
  }

  std::vector<int32_t> Refused;
  std::vector<Launch> Launches;
};

class CombatTest : public UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    UseTestClasses({MagicStandIn::GetClassRecord(), FlyStandIn::GetClassRecord(), SelectStandIn::GetClassRecord()});
    Random::Process().Seed(1);
  }

  // A unit model "<name>" of the figures, and one of its units of the owner at the position,
  // in a troop of its own.
  GUnit* AddFighter(const char* name, const std::string& properties, int32_t belong, const CVector& pos,
                    const std::string& more = "") {
    LoadModels("<Models>" + UnitModel(name, "ColRadius=\"0.5\" " + properties, more) + "</Models>");
    GUnit* unit = AddUnit(name, pos);
    unit->SetBelong(belong);
    AddTroop(*unit)->SetBelong(belong);
    return unit;
  }

  // A model of the class with no record; its number.
  int32_t AddSpellModel(const char* name, const char* className) {
    GModelEntry entry;
    entry.ModelName = name;
    entry.Class = className;
    entry.Scale = 1.0f;
    return m_container.m_Models.AddModel(entry);
  }

  // The unit takes the modifier at its next update's start.
  static void Deal(GUnit& unit, const char* name, int32_t operation, float value, int32_t senderId) {
    GModifier modifier;
    GAIParam param;
    param.SetFloat(value);
    modifier.Set(CStr(name), operation, param);
    modifier.SenderID = senderId;
    unit.PushModifier(modifier);
    unit.ApplyModifiers();
  }

  // Delivers the posted events of the id to their recipients and forgets them.
  int32_t Deliver(int32_t eventId) {
    std::vector<GAIEvent> due;
    std::vector<GAIEvent> kept;
    for (const GAIEvent& event : m_events.Events) (event.EventID == eventId ? due : kept).push_back(event);
    m_events.Events = kept;
    for (const GAIEvent& event : due) {
      if (GObj* recipient = m_container.GetEntityByObjID(static_cast<uint32_t>(event.RecipientID))) recipient->OnEvent(event);
    }
    return static_cast<int32_t>(due.size());
  }

  // The modifiers of the name waiting on the object.
  static std::vector<GModifier> Waiting(const GObj& object, const char* name) {
    std::vector<GModifier> found;
    for (const GModifier& modifier : object.m_Modifiers) {
      if (modifier.PropertyName == CStr(name)) found.push_back(modifier);
    }
    return found;
  }

  // Calls the handler until it gives a signal, at most 40 times: the signal (0 when none came)
  // and the calls it took.
  struct Run {
    int32_t Signal = 0;
    int32_t Calls = 0;
  };
  static Run RunUntilSignal(GAIParam (*handler)(GObj*), GUnit& unit) {
    Run run;
    while (run.Signal == 0 && run.Calls < 40) {
      run.Signal = handler(&unit).GetInt();
      ++run.Calls;
    }
    return run;
  }

  // Parameter 1 of the unit's inner top state becomes the target, as the approach leaves it.
  static void Aim(GUnit& unit, const GObj& target) {
    if (unit.m_Stack1.empty()) unit.m_Stack1.push_back(AIStackElement{});
    unit.SetState1Param(0, GAIParam(target.m_ObjID));
  }

  RecordingMagic m_magic;
};

}  // namespace combat_test
