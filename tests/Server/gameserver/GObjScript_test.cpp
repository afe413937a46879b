// The game objects' script methods, called from Lua chunks on the real script server.

#include <cmath>
#include <string>
#include <vector>

#include "support/EngineTest.h"
#include "ScriptFixture.h"
#include "Server/gameserver/GAIStateBase.h"
#include "Server/gameserver/GObjScript.h"
#include "Server/param/ObjectPlacer.h"
#include "Server/param/Repository.h"
#include "script/ScriptExport.h"

namespace {

// Stands in for an AI state by recording each pushed command instead of acting on it. The three
// lists grow together, so one index describes one command until a test clears some of them. The
// fourth parameter is not kept.
struct RecordingAIState final : GAIStateBase {
  void PushCommand(int32_t command, const GAIParam& param1, const GAIParam& param2, const GAIParam&) override {
    Commands.push_back(command);
    Params1.push_back(param1);
    Params2.push_back(param2);
  }
  std::vector<int32_t> Commands;
  std::vector<GAIParam> Params1;
  std::vector<GAIParam> Params2;
};

// Hands out an AI state held as its own member, so the pointer stays valid as long as the object
// does. With it, a script's order ends up as a recorded command instead of moving the object.
class ThinkingObj : public GObj {
 public:
  GAIStateBase* GetAIState() override { return &State; }
  RecordingAIState State;
};

// Gives a game object a repository, held by value, so that AddThing and GiveUpThing have somewhere
// to work. It leaves PrepareDrop alone, which makes it the object that keeps its things on
// DropAll.
class StoreObj : public GObj {
 public:
  Repository* GetRepository() override { return &Store; }
  Repository Store;
};

// A class that drops its things at a place of its own.
class DroppingObj : public StoreObj {
 public:
  bool PrepareDrop(CVector& place) override {
    place = CVector(5.0f, 6.0f, 0.0f);
    return true;
  }
};

// Installs itself as the global object placer for its own lifetime and records what is placed.
// Only one may exist at a time, since the destructor sets the global to null whatever it held
// before. Copying is deleted for the same reason.
class RecordingPlacer final : public IObjectPlacer {
 public:
  RecordingPlacer() { g_ObjectPlacer = this; }
  ~RecordingPlacer() { g_ObjectPlacer = nullptr; }
  RecordingPlacer(const RecordingPlacer&) = delete;
  RecordingPlacer& operator=(const RecordingPlacer&) = delete;
  int32_t CreateNewObject(int32_t modelNum, const CStr&, const CVector& position, float, int32_t, int32_t) override {
    Models.push_back(modelNum);
    Places.push_back(position);
    // The ids returned are 1, 2, 3 and so on, so an id is never zero or negative.
    return static_cast<int32_t>(Models.size());
  }
  void SetChestAmount(int32_t, int32_t amount) override { Amounts.push_back(amount); }
  // Returning the wanted position unchanged means that any offset seen in Places comes from the
  // caller and not from a search for free ground.
  CVector FindFreePlace(const CVector& position, float) override { return position; }
  std::vector<int32_t> Models;
  std::vector<int32_t> Amounts;
  std::vector<CVector> Places;
};

// The table carries no length: a row with a null name ends it, and that row is not collected.
std::vector<std::string> Names(const ExportRow* rows) {
  std::vector<std::string> names;
  for (; rows->name; ++rows) names.emplace_back(rows->name);
  return names;
}

TEST(GObjExports, TheTableHoldsTheFiftyTwoMethodsInOrder) {
  const std::vector<std::string> expected = {
      "GetName",        "GetID",          "SetTo",          "SetSize",       "SetDeletedStatus", "setColPos",
      "setColRadius",   "getColPos",      "getColRadius",   "Remove",        "MoveTo",           "SetRotation",
      "GetAngle",       "SetAngle",       "SetScale",       "IsAlive",       "GetChild",         "AddChild",
      "AddModifier",    "Send",           "GetPlayer",      "GetParent",     "GetOwner",         "GetBelong",
      "WalkToName",     "WalkToObj",      "WalkToID",       "WalkToPos",     "AttackWalk",       "AttackObj",
      "AttackID",       "HoldPosition",   "Stop",           "Hide",          "Show",             "StackOpen",
      "StackClose",     "StackLoop",      "Ressurection",   "PlayAnimation", "GetThingAmount",   "AddThing",
      "GiveUpThing",    "DropAll",        "GetType",        "GetProperty",   "PutEffect",        "PutEffectToPos",
      "SetTTL",         "SetWalkTime",    "SetNewEngineModel", "SetToMap"};
  EXPECT_EQ(Names(GObjExportTable()), expected);
  // Compares pointers, not contents: the class record must refer to this very table, or scripts
  // would see other rows than the ones checked above.
  EXPECT_EQ(GObj::GetClassRecord()->m_exports, GObjExportTable());
  // Counting from zero, row 27 is WalkToPos and row 4, below, is SetDeletedStatus.
  const ExportRow& walk = GObjExportTable()[27];
  EXPECT_STREQ(walk.returnType, "virtual void");
  EXPECT_STREQ(walk.arguments, "const CVector& Pos, const CVector& LookToPos");
  EXPECT_STREQ(GObjExportTable()[4].description, "set DELETED flag");
}

// SetWalkTime has to come before the order. Client x 670 is server x 670 / 10 - 64 = 3, and client
// y 640 is server y 0, so the dummy has 3 units to cover in 3 seconds and gains 1 unit in each
// update.
TEST_F(GObjScriptTest, ADummyMadeWithFalseWalksOverTheWalkTimeSetBeforeTheOrder) {
  // Level size 4: client = (server + 64) x 10.
  ASSERT_EQ(Run("id = C:CreateDummy('tree', 'dummy', CVector(0, 0, 0), 0, 1, -1, 1000, 10, false)\n"
                "local o = C:GetEntityByObjID(id)\n"
                "o:SetWalkTime(3)\n"
                "o:WalkToPos(CVector(670, 640, 0), CVector(700, 640, 0))"),
            SCRIPT_SUCCESS);
  GObj* dummy = Find(EvalInt("id"));
  ASSERT_NE(dummy, nullptr);
  // The final false in CreateDummy leaves the lifetime countdown off, so the time set by
  // SetWalkTime serves the walk and does not run out as a lifetime.
  EXPECT_FALSE(dummy->m_TTLActive);
  for (float expected : {1.0f, 2.0f, 3.0f}) {
    dummy->Update(1.0f, 2);
    EXPECT_NEAR(dummy->m_Pos.x, expected, 1e-3f);
  }
  // The arrival is posted once, on the third update, and the fixture's queue has recorded it.
  EXPECT_EQ(m_events.Of(GE_TARGET_REACHED).size(), 1u);
}

// Lua itself counts 0 as true, so the flag can't be read by Lua's own truth rule: zero has to be
// turned into false on the way in. A string such as 'yes' still counts as true.
TEST_F(GObjScriptTest, TheEraseFlagReadsFalseNilAndZeroAsFalse) {
  const std::pair<const char*, bool> cases[] = {{"false", false}, {"nil", false}, {"0", false},
                                                {"true", true},   {"1", true},    {"'yes'", true}};
  for (const auto& [flag, expected] : cases) {
    ASSERT_EQ(Run(std::string("id = C:CreateDummy('tree', 'd', CVector(0, 0, 0), 0, 1, -1, 1000, 2, ") + flag + ")"),
              SCRIPT_SUCCESS);
    GObj* dummy = Find(EvalInt("id"));
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->m_TTLActive, expected) << flag;
  }
}

TEST_F(GObjScriptTest, OrdersOfAnObjectWithAnAIStateBecomeCommands) {
  // The object's own name is the target of the WalkToName case below, so that lookup finds
  // something. Id 7 in the other cases is passed on as a plain id.
  ThinkingObj* unit = AddObject<ThinkingObj>(-1, "thinker");
  struct Case {
    const char* call;
    int32_t command;
    GAIParamKind target;
  };
  // Several methods share a command number and differ in the kind of the first parameter:
  // AttackWalk gives 7 with a vector for a position and 7 with an id for a number. Hide and Show
  // both give 5 with no target.
  const Case cases[] = {
      {"WalkToPos(CVector(670, 650, 0), CVector(680, 650, 0))", 1, GAIPARAM_VECTOR},
      {"WalkToID(7)", 1, GAIPARAM_ID},
      {"WalkToName('thinker')", 1, GAIPARAM_ID},
      {"AttackWalk(CVector(670, 640, 0), CVector(680, 640, 0))", 7, GAIPARAM_VECTOR},
      {"AttackWalk(7, 0)", 7, GAIPARAM_ID},
      {"AttackID(7)", 2, GAIPARAM_ID},
      {"HoldPosition()", 10, GAIPARAM_UNDEFINE},
      {"Stop()", 4, GAIPARAM_UNDEFINE},
      {"Hide()", 5, GAIPARAM_UNDEFINE},
      {"Show()", 5, GAIPARAM_UNDEFINE},
      {"StackLoop()", 17, GAIPARAM_UNDEFINE},
  };
  for (const Case& c : cases) {
    // Clearing before each call lets the size check below prove that this one call pushed exactly
    // one command. Params2 is not cleared and keeps growing, which is why the later checks read it
    // with back().
    unit->State.Commands.clear();
    unit->State.Params1.clear();
    ASSERT_EQ(Run("local o = " + Obj(unit->m_ObjID) + "\no:" + c.call), SCRIPT_SUCCESS) << c.call;
    ASSERT_EQ(unit->State.Commands.size(), 1u) << c.call;
    EXPECT_EQ(unit->State.Commands[0], c.command) << c.call;
    EXPECT_EQ(unit->State.Params1[0].GetKind(), c.target) << c.call;
  }
  // The walk's target and look direction arrive in server coordinates and tenths.
  ASSERT_EQ(Run("local o = " + Obj(unit->m_ObjID) + "\no:WalkToPos(CVector(670, 650, 0), CVector(680, 650, 0))"),
            SCRIPT_SUCCESS);
  // Target x is 670 / 10 - 64 = 3 and y is 650 / 10 - 64 = 1. The look direction is relative to
  // the target: (680 - 670) / 10 = 1, with no shift by 64.
  EXPECT_NEAR(unit->State.Params1.back().GetVector().x, 3.0f, 1e-4f);
  EXPECT_NEAR(unit->State.Params1.back().GetVector().y, 1.0f, 1e-4f);
  EXPECT_NEAR(unit->State.Params2.back().GetVector().x, 1.0f, 1e-4f);
  ASSERT_EQ(Run("local o = " + Obj(unit->m_ObjID) + "\no:StackOpen()"), SCRIPT_SUCCESS);
  // StackOpen and StackClose switch a flag on the state, unlike StackLoop, which pushes command
  // 17.
  EXPECT_TRUE(unit->State.m_OpenQueue);
  ASSERT_EQ(Run("local o = " + Obj(unit->m_ObjID) + "\no:StackClose()"), SCRIPT_SUCCESS);
  EXPECT_FALSE(unit->State.m_OpenQueue);
}

TEST_F(GObjScriptTest, FieldsReadAndWrittenByScriptsRoundTrip) {
  GObj* player = AddObject<GPlayer>(-1, "P");
  GObj* object = AddObject(-1, "stone");
  object->m_Belong = 3;
  // The player is the direct parent, so GetPlayer, GetParent and GetOwner all lead to "P" below.
  object->m_ParentID = player->m_ObjID;
  object->m_TTL = 2.0f;
  // Cleared by hand so that the check after the setters shows whether one of them raised it again.
  object->m_Changed = false;
  // The variable o is global here because the later Run and Eval calls are separate chunks, and a
  // local would be gone by then.
  ASSERT_EQ(Run("o = " + Obj(object->m_ObjID) +
                "\no:SetAngle(PI / 2)\n"
                "o:SetScale(2)\n"
                "o:setColRadius(4)\n"
                "o:setColPos(CVector(1, 2, 3))\n"
                "o:PlayAnimation(7, 2.5)\n"
                "o:SetWalkTime(5)\n"),
            SCRIPT_SUCCESS);
  const auto values = Eval(
      "o:GetAngle(), o:getColRadius(), o:getColPos().y, o:GetName(), o:GetID(), o:GetBelong(), o:GetType(), "
      "(o:IsAlive() and 'y' or 'n'), o:GetPlayer():GetName(), o:GetParent():GetName(), o:GetOwner():GetName(), "
      "o:GetProperty('name').AsString, o:GetChild(0)");
  ASSERT_EQ(values.size(), 13u);
  // SetAngle takes radians but GetAngle answers in degrees: PI / 2 goes in and 90 comes out.
  EXPECT_NEAR(values[0].GetFloat(), 90.0f, 1e-3f);
  EXPECT_FLOAT_EQ(values[1].GetFloat(), 4.0f);
  EXPECT_FLOAT_EQ(values[2].GetFloat(), 2.0f);
  EXPECT_STREQ(values[3].GetString(), "stone");
  EXPECT_EQ(IntOf(values[4]), object->m_ObjID);
  EXPECT_EQ(IntOf(values[5]), 3);
  EXPECT_STREQ(values[6].GetString(), "Undefined");
  EXPECT_STREQ(values[7].GetString(), "y");
  EXPECT_STREQ(values[8].GetString(), "P");
  EXPECT_STREQ(values[9].GetString(), "P");
  EXPECT_STREQ(values[10].GetString(), "P");
  EXPECT_STREQ(values[11].GetString(), "stone");
  // An object without children answers GetChild(0) with a null object, not with a script error.
  EXPECT_EQ(values[12].GetObject(), nullptr);
  EXPECT_FLOAT_EQ(object->m_Scale, 2.0f);
  EXPECT_FALSE(object->m_Changed);
  EXPECT_EQ(object->m_AnimationID, 7);
  EXPECT_FLOAT_EQ(object->m_AnimationTime, 2.5f);
  // SetWalkTime writes the same field as SetTTL, so the 2 seconds set at the start are replaced by
  // 5.
  EXPECT_FLOAT_EQ(object->m_TTL, 5.0f);

  // The alive result is stored before SetDeletedStatus runs, so the 'n' comes from Hide alone and
  // not from the deleted flag.
  ASSERT_EQ(Run("o:Hide()\nalive = o:IsAlive() and 'y' or 'n'\no:Send(nil, 'Belong', '=5')\n"
                "C:GetEntityByObjName('P'):Send(o, 'Belong', '=5')\no:SetDeletedStatus(123)"),
            SCRIPT_SUCCESS);
  EXPECT_STREQ(Eval("alive")[0].GetString(), "n");
  // Two Send calls were made, yet just one modifier may end up on this object.
  EXPECT_EQ(object->m_Modifiers.size(), 1u);
  EXPECT_NE(object->m_Flags & GOBJ_DELETED, 0u);
}

TEST_F(GObjScriptTest, ThingsGoInAndOutThroughScripts) {
  AddModel("gold");
  StoreObj* store = AddObject<StoreObj>();
  GObj* plain = AddObject();
  // AddThing on the object without a repository is no script error; it simply stores nothing, and
  // its amount reads 0 below.
  ASSERT_EQ(Run("s = " + Obj(store->m_ObjID) + "\np = " + Obj(plain->m_ObjID) +
                "\ns:AddThing('gold', 10)\np:AddThing('gold', 10)\ngiven = s:GiveUpThing('gold', 4)"),
            SCRIPT_SUCCESS);
  const auto values = Eval("given, s:GetThingAmount('gold'), p:GetThingAmount('gold'), s:GetThingAmount('iron')");
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(IntOf(values[0]), 4);
  // 10 added less 4 given up leaves 6. For 'iron', which has no model in the table, the amount is
  // 0.
  EXPECT_EQ(IntOf(values[1]), 6);
  EXPECT_EQ(IntOf(values[2]), 0);
  EXPECT_EQ(IntOf(values[3]), 0);
}

TEST_F(GObjScriptTest, DropAllPutsTheThingsWhereTheClassSays) {
  const int32_t gold = AddModel("gold");
  DroppingObj* dropper = AddObject<DroppingObj>();
  StoreObj* keeper = AddObject<StoreObj>();
  dropper->AddThing("gold", 10);
  keeper->AddThing("gold", 10);
  {
    // No level places objects: the things stay where they are.
    testing_support::LogCapture log;
    // With no placer installed, DropAll must not empty the repository, or the things would be
    // lost. It logs its name and the chunk still succeeds.
    ASSERT_EQ(Run(Obj(dropper->m_ObjID) + ":DropAll()"), SCRIPT_SUCCESS);
    EXPECT_EQ(dropper->GetThingAmount("gold"), 10);
    EXPECT_TRUE(log.Contains("GObj::DropAll"));
  }
  // Declared after the first part on purpose: from here until the test ends the global placer is
  // set.
  RecordingPlacer placer;
  ASSERT_EQ(Run(Obj(dropper->m_ObjID) + ":DropAll()\n" + Obj(keeper->m_ObjID) + ":DropAll()"), SCRIPT_SUCCESS);
  // A single entry covers both objects: the dropper's ten pieces of gold become one placed object
  // with amount 10, and the keeper places nothing.
  ASSERT_EQ(placer.Models, std::vector<int32_t>{gold});
  EXPECT_EQ(placer.Amounts, std::vector<int32_t>{10});
  // The drop lands near the place from PrepareDrop but not exactly on it: the distance from (5, 6,
  // 0) lies above 0 and below 10.
  EXPECT_GT((placer.Places[0] - CVector(5.0f, 6.0f, 0.0f)).length(), 0.0f);
  EXPECT_LT((placer.Places[0] - CVector(5.0f, 6.0f, 0.0f)).length(), 10.0f);
  EXPECT_EQ(dropper->GetThingAmount("gold"), 0);
  EXPECT_EQ(keeper->GetThingAmount("gold"), 10);
}

TEST_F(GObjScriptTest, TheEffectMethodsSendWhatTheObjectsOwnCallsSend) {
  const int32_t model = AddModel("banner");
  // Builds two objects in the same state, so a difference in the packets can only come from how
  // the calls were made.
  auto visible = [&]() {
    GObj* object = AddObject();
    object->m_ModelNum = model;
    object->m_EngineModelID = 0x2000;
    object->m_Flags |= GOBJ_VISIBLE;
    return object;
  };
  GObj* scripted = visible();
  GObj* direct = visible();
  ASSERT_EQ(Run("o = " + Obj(scripted->m_ObjID) +
                "\no:PutEffect('tree')\no:PutEffectToPos('tree', CVector(4, 0, 0))\no:SetNewEngineModel('banner')"),
            SCRIPT_SUCCESS);
  // Taking the packets here empties the queue, so the next take holds only those of the direct
  // calls.
  const std::vector<SentPacket> fromScript = TakePackets();
  direct->PutEffect("tree");
  direct->PutEffectToPos("tree", CVector(4.0f, 0.0f, 0.0f));
  direct->SetNewEngineModel("banner");
  const std::vector<SentPacket> fromCalls = TakePackets();
  // Without this check two empty lists would compare equal and the test would prove nothing.
  ASSERT_FALSE(fromCalls.empty());
  ASSERT_EQ(fromScript.size(), fromCalls.size());
  for (size_t i = 0; i < fromCalls.size(); ++i) {
    EXPECT_EQ(fromScript[i].Command, fromCalls[i].Command) << i;
    EXPECT_EQ(fromScript[i].PackType, fromCalls[i].PackType) << i;
  }
  EXPECT_EQ(scripted->m_EngineModelID, direct->m_EngineModelID);
  // Both objects started with 0x2000, so equal ids alone would also hold if neither call had
  // changed the model.
  EXPECT_NE(scripted->m_EngineModelID, 0x2000);
}

// Arguments are checked before anything is done: a chunk with a bad one ends in a runtime error,
// and the object, the container and the net stay as they were. The cases cover wrong types,
// missing arguments, an object of another class and a call without self.
TEST_F(GObjScriptTest, AWrongOrMissingArgumentIsAScriptErrorAndChangesNothing) {
  ThinkingObj* object = AddObject<ThinkingObj>(-1, "target");
  object->m_TTL = 2.0f;
  const char* calls[] = {
      "o:WalkToID({})",
      "o:WalkToPos(CVector(1, 2, 3))",
      "o:WalkToPos(1, 2)",
      "o.GetID()",
      "o:AttackObj(5)",
      "o:AttackObj(C)",
      "o:AddThing(nil, 1)",
      "o:SetTTL()",
      "o:SetWalkTime({})",
      "o:AttackWalk()",
      "o:SetTo(CVector(1, 1, 1))",
      "o:Send(o, 'Belong')",
      "o:SetNewEngineModel()",
      "o:SetDeletedStatus()",
      "C:CreateDummy('tree')",
      "C:CreateEntity(0, 'x', CVector(0, 0, 0))",
      "C:MessageBox(0)",
      "C:CounterBox(1, 'a', {}, 4)",
      "C:GetObjList(5, CVector(0, 0, 0), 1)",
      "C:GetTolerance(1)",
  };
  // Taken after the target was added, so a rejected CreateDummy or CreateEntity would show up as a
  // higher count.
  const std::size_t objects = m_container.GetObjects().size();
  for (const char* call : calls) {
    EXPECT_EQ(Run("o = " + Obj(object->m_ObjID) + "\n" + call), SCRIPT_RUNTIME_ERROR) << call;
  }
  EXPECT_EQ(m_container.GetObjects().size(), objects);
  EXPECT_TRUE(object->State.Commands.empty());
  EXPECT_FLOAT_EQ(object->m_TTL, 2.0f);
  EXPECT_EQ(object->m_Pos.length(), 0.0f);
  EXPECT_EQ(object->m_Flags & GOBJ_DELETED, 0u);
  EXPECT_TRUE(TakePackets().empty());
  // The server goes on running chunks.
  EXPECT_EQ(Eval(Obj(object->m_ObjID) + ":GetName()")[0].GetString(), std::string("target"));
}

// Infinity and NaN have the right type, so the chunk succeeds, unlike with a wrong argument. The
// call itself is dropped and a message is logged.
TEST_F(GObjScriptTest, NumbersThatAreNotFiniteAreRefused) {
  ThinkingObj* object = AddObject<ThinkingObj>(-1, "target");
  object->m_TTL = 2.0f;
  const char* calls[] = {
      "o:SetTo(CVector(inf, 0, 0), 1)", "o:SetScale(nan)",       "o:SetAngle(inf)",
      "o:setColPos(CVector(0, nan, 0))", "o:setColRadius(-inf)",  "o:MoveTo(CVector(0, 0, inf))",
      "o:SetRotation(nan)",             "o:SetTTL(inf)",          "o:SetWalkTime(nan)",
      "o:WalkToPos(CVector(inf, 0, 0), CVector(0, 0, 0))",        "o:AttackWalk(CVector(nan, 0, 0), 0)",
      "o:AttackWalk(inf, 0)",           "o:PlayAnimation(1, nan)", "o:SetSize(CVector(inf, 1, 1))",
      "id = C:CreateDummy('tree', 'd', CVector(0, 0, 0), nan, 1, -1, 1000, 2, false)",
      "C:SetTolerance(1, 2, nan)",
  };
  testing_support::LogCapture log;
  for (const char* call : calls) {
    EXPECT_EQ(Run(std::string("inf = 1 / 0\nnan = 0 / 0\no = ") + Obj(object->m_ObjID) + "\n" + call), SCRIPT_SUCCESS)
        << call;
  }
  EXPECT_TRUE(log.Contains("not finite"));
  // The refused CreateDummy still returns a value, -1, so a script can tell that no dummy was
  // made.
  EXPECT_EQ(EvalInt("id"), -1);
  EXPECT_TRUE(object->State.Commands.empty());
  EXPECT_FLOAT_EQ(object->m_TTL, 2.0f);
  // From here on the expected values are those of an object that has not been changed, which shows
  // that no setter took part of its input. PlayAnimation(1, nan) leaves even the finite animation
  // id at -1.
  EXPECT_FLOAT_EQ(object->m_Scale, 1.0f);
  EXPECT_FLOAT_EQ(object->m_ColRadius, 0.5f);
  EXPECT_FLOAT_EQ(object->m_Dir.y, -1.0f);
  EXPECT_EQ(object->m_Pos.length(), 0.0f);
  EXPECT_EQ(object->m_AnimationID, -1);
}

TEST_F(GObjScriptTest, AnObjectMadeItsOwnParentHasNoOwnerAndNoPlayer) {
  const int32_t model = AddModel("stone");
  // A player exists, so the null results below come from the parent chain and not from a lack of
  // players.
  AddObject<GPlayer>(-1, "P");
  // The next free id is the new object's own.
  ASSERT_EQ(Run("id = C:CreateEntity(" + std::to_string(model) + ", 'loop', CVector(0, 0, 0), 0, C:GetSize(), -1)\n"
                "local o = C:GetEntityByObjID(id)\n"
                "owner = o:GetOwner()\nplayer = o:GetPlayer()\nparent = o:GetParent():GetName()"),
            SCRIPT_SUCCESS);
  const auto values = Eval("owner, player, parent");
  ASSERT_EQ(values.size(), 3u);
  // The climb to the owner has to stop although each parent leads back to the same object.
  // GetParent looks up one step only and so still finds "loop".
  EXPECT_EQ(values[0].GetObject(), nullptr);
  EXPECT_EQ(values[1].GetObject(), nullptr);
  EXPECT_STREQ(values[2].GetString(), "loop");
}

// Uses Lua 4.0 forms: tinsert and getn as globals, and % to capture an outer local's value when
// the function is made. One name is in the list, so rename() joins "old" and 1 into "old1".
TEST_F(GObjScriptTest, AScriptWrittenForLua40CallsTheMethods) {
  GObj* object = AddObject(-1, "old");
  ASSERT_EQ(Run("local o = " + Obj(object->m_ObjID) +
                "\nlocal names = {}\n"
                "tinsert(names, o:GetName())\n"
                "function rename() return %o:GetName() .. getn(%names) end\n"
                "o:SetTTL(4)\n"
                "if o:IsAlive() then result = rename() end\n"
                "id = C:CreateDummy('tree', 'd', CVector(0, 0, 0), 0, 1, -1, 1000, 2, nil)"),
            SCRIPT_SUCCESS);
  EXPECT_STREQ(Eval("result")[0].GetString(), "old1");
  EXPECT_FLOAT_EQ(object->m_TTL, 4.0f);
  GObj* dummy = Find(EvalInt("id"));
  ASSERT_NE(dummy, nullptr);
  EXPECT_FALSE(dummy->m_TTLActive);
}

}  // namespace
