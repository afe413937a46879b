// The spell object: its Action and Restore lists in turn, its early end, its record for the
// clients, its saved state and its script variables.

#include <cmath>
#include <string>
#include <vector>

#include "../../gameserver/XmlFixture.h"
#include "Server/gameserver/AIServices.h"
#include "Server/player/GFlyMagic.h"
#include "Server/player/GSelectMagic.h"
#include "SpellTestSupport.h"
#include "core/XmlDocument.h"

namespace spells_test {
namespace {

// The tick length the AI manager holds.
class FixedStep final : public AIServices {
 public:
  // Installs itself on construction and puts the earlier services back on destruction. The old
  // pointer is read before SetAIServices replaces it. Instances must therefore end in the reverse
  // order of their creation, which local variables guarantee.
  explicit FixedStep(float step) : m_step(step), m_previous(GetAIServices()) { SetAIServices(this); }
  ~FixedStep() override { SetAIServices(m_previous); }
  // A copy would put the earlier services back when it was destroyed, while the first object was
  // still in use.
  FixedStep(const FixedStep&) = delete;
  FixedStep& operator=(const FixedStep&) = delete;
  uint16_t FindMatrix(const char*) override { return kNoMatrix; }
  void LoadMatrix(const char*) override {}
  float GetTimeStep() const override { return m_step; }

 private:
  float m_step;
  // Not owned: it is handed back, not deleted.
  AIServices* m_previous;
};

// A targeted spell on one enemy unit: its action hurts for 0.15 s every 0.1 s, its restore
// heals once.
class MagicTest : public SpellTest {
 protected:
  void SetUp() override {
    SpellTest::SetUp();
    // The times are chosen so that, with steps of 0.1 s, the first action acts in two updates and
    // the second in one. The two actions change different properties, so the order of the changes
    // shows which of them acted.
    m_model = AddSpellModel("burn", "GSelectMagic",
                            "<Model><Properties TargetClasses=\"GUnit\" TroopExtend=\"0\">"
                            "<Action target=\"enemy\" timeout=\"0.15\" period=\"0.1\" hp=\"- 1.0\"/>"
                            "<Action target=\"enemy\" timeout=\"0.05\" mana=\"- 1.0\"/>"
                            "<Restore target=\"enemy\" hp=\"+ 2.0\"/>"
                            "</Properties></Model>");
    m_target = AddUnit(4, CVector());
    m_spell = CreateSpell<GSelectMagic>(m_model, CVector(), -1, 1);
    m_spell->LaunchToID(m_target->m_ObjID);
  }

  // Lists the properties of the modifiers queued on the target, in order. Nothing in these tests
  // applies them, so the list grows from update to update unless a test clears it.
  std::string Changes() const {
    std::string text;
    for (const GModifier& modifier : m_target->m_Modifiers) text += std::string(modifier.PropertyName.c_str()) + " ";
    return text;
  }

  int32_t m_model = -1;
  GUnit* m_target = nullptr;
  GSelectMagic* m_spell = nullptr;
};

TEST_F(MagicTest, TheRestoresRunOnceEveryActionHasFinishedAndThenTheSpellEnds) {
  // Update 1 runs both actions, leaving 0.05 s and -0.05 s. Update 2 runs the first action once
  // more and leaves it at -0.05 s. Update 3 finds both finished and runs the restore, the third
  // hp. Update 4 changes nothing and marks the spell deleted, which is why the flag is still clear
  // at the top of each pass.
  const char* expected[] = {"hp mana ", "hp mana hp ", "hp mana hp hp ", "hp mana hp hp "};
  for (const char* changes : expected) {
    EXPECT_EQ(m_spell->m_Flags & GOBJ_DELETED, 0u);
    m_spell->Update(0.1f, GameServer::kUpdateKind);
    EXPECT_EQ(Changes(), changes);
  }
  EXPECT_NE(m_spell->m_Flags & GOBJ_DELETED, 0u);
}

TEST_F(MagicTest, EndingEarlyRunsTheRestoresOnTheTargetsThatRemain) {
  // EndEffect takes no time step as an argument, so the test supplies one through the AI services.
  FixedStep step(0.25f);
  m_spell->Update(0.1f, GameServer::kUpdateKind);
  // The first action still has 0.05 s left, but the call goes straight to the restore. The spell
  // outlives this call, and a second one is needed to mark it deleted.
  m_spell->EndEffect();
  EXPECT_EQ(Changes(), "hp mana hp ");
  EXPECT_EQ(m_spell->m_Flags & GOBJ_DELETED, 0u);
  m_spell->EndEffect();
  EXPECT_NE(m_spell->m_Flags & GOBJ_DELETED, 0u);
  // A target marked deleted is left alone.
  GSelectMagic* second = CreateSpell<GSelectMagic>(m_model, CVector(), -1, 1);
  second->LaunchToID(m_target->m_ObjID);
  second->Update(0.1f, GameServer::kUpdateKind);
  // Emptied after the second spell has acted, so that any restore reaching the deleted target
  // would show up as text.
  m_target->m_Modifiers.clear();
  m_target->SetDeletedStatus(-1);
  second->EndEffect();
  EXPECT_EQ(Changes(), "");
}

TEST_F(MagicTest, TheScriptVariablesAndTargetListsAnswerScripts) {
  GUnit* other = AddUnit(4, CVector());
  // The id 999 belongs to no object. The unfiltered list returns it unchanged, since it is a plain
  // copy of the ids, while filtering by class has to look up the objects and so drops it.
  m_spell->Targets = {m_target->m_ObjID, 999, other->m_ObjID};
  other->SetDeletedStatus(-1);
  EXPECT_EQ(m_spell->GetObjList("All").GetNumList(), (std::vector<int32_t>{m_target->m_ObjID, 999, other->m_ObjID}));
  EXPECT_EQ(m_spell->GetObjList("").GetKind(), GAIPARAM_NUM_LIST);
  EXPECT_EQ(m_spell->GetObjList(nullptr).GetNumList().size(), 3u);
  // A filtered list keeps the objects that still exist (until the container drops them).
  EXPECT_EQ(m_spell->GetObjList("GUnit").GetNumList(), (std::vector<int32_t>{m_target->m_ObjID, other->m_ObjID}));
  EXPECT_TRUE(m_spell->GetObjList("GTroop").GetNumList().empty());

  // Asking for an unknown variable also creates it, undefined: "fresh" is never set, yet it turns
  // up among the saved variables below.
  EXPECT_EQ(m_spell->Var("fresh").GetKind(), GAIPARAM_UNDEFINE);
  GAIParam value;
  value.SetFloat(2.5f);
  m_spell->SetVar("power", value);
  EXPECT_FLOAT_EQ(m_spell->Var("power").GetFloat(), 2.5f);
  XmlFixture state("<Object/>");
  m_spell->SaveState(state.Document(), state.Root());
  // A blank node used as a cursor: FirstChild and NextSibling move it along the matching children.
  ref_ptr<XmlNode> variable = state.Document()->CreateNode(XML_NONE, nullptr);
  std::vector<std::string> names;
  for (bool more = state.Root()->FirstChild(variable.get(), "Variable"); more;
       more = variable->NextSibling(variable.get(), "Variable")) {
    names.emplace_back(variable->GetAttribute("name"));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"fresh", "power"}));
}

// The saved form of an element and its children, as text.
std::string Describe(XmlNode* element, XmlDocument* document) {
  std::string text = element->GetValue();
  ref_ptr<XmlAttribute> attribute = element->CreateAttributeCursor();
  // Attributes are written in the order they are stored, so comparing two texts also compares that
  // order.
  for (bool more = element->FirstAttribute(attribute.get()); more; more = attribute->Next(attribute.get())) {
    text += std::string(" ") + attribute->GetName() + "=" + attribute->GetValue();
  }
  // Each level of the recursion needs its own cursor; a shared one would lose the parent's place
  // among its children.
  ref_ptr<XmlNode> child = document->CreateNode(XML_NONE, nullptr);
  for (bool more = element->FirstChild(child.get(), nullptr); more; more = child->NextSibling(child.get(), nullptr)) {
    text += " [" + Describe(child.get(), document) + "]";
  }
  return text;
}

TEST_F(MagicTest, ASavedSpellLoadsIntoAFreshOneOfItsModelAndSavesTheSameAgain) {
  // One update before saving moves the clocks away from their starting values, so a load that
  // ignored them would be noticed.
  m_spell->Update(0.1f, GameServer::kUpdateKind);
  GAIParam value;
  value.SetVector(CVector(1.0f, 2.0f, 3.0f));
  // "b" is set before "a", but the saved text is expected to list "a" first: the variables are
  // saved in the order of their names.
  m_spell->SetVar("b", value);
  m_spell->SetVar("a", GAIParam(7));
  m_spell->StartPos = CVector(1.0f, 2.0f, 3.0f);
  m_spell->TargetPos = CVector(-4.0f, 5.5f, 0.25f);
  m_spell->TargetObjID = 42;
  XmlFixture first("<Object/>");
  m_spell->SaveState(first.Document(), first.Root());
  XmlFixture again("<Object/>");
  // Saving the same spell twice must give the same text, which shows that saving does not alter
  // its state.
  m_spell->SaveState(again.Document(), again.Root());
  const std::string saved = Describe(first.Root(), first.Document());
  EXPECT_EQ(saved, Describe(again.Root(), again.Document()));
  EXPECT_NE(saved.find("StartPos=1.000 2.000 3.000 TargetPos=-4.000 5.500 0.250 TargetObjID=42"), std::string::npos);
  // After one step of 0.1 s the actions stand at 0.15 - 0.1 = 0.05 and 0.05 - 0.1 = -0.05. The
  // restore has not started, so its clocks are still zero.
  EXPECT_NE(saved.find("[Action TimeOut=0.050 Period=0.100] [Action TimeOut=-0.050 Period=1.000] "
                       "[Restore TimeOut=0.000 Period=0.000] [Variable name=a"),
            std::string::npos)
      << saved;

  // This spell is never launched. What it knows of its target comes from the loaded state, and it
  // must be of the same model because the saved actions are matched by position.
  GSelectMagic* loaded = CreateSpell<GSelectMagic>(m_model, CVector(), -1, 1);
  loaded->LoadState(first.Document(), first.Root());
  XmlFixture reloaded("<Object/>");
  loaded->SaveState(reloaded.Document(), reloaded.Root());
  EXPECT_EQ(Describe(reloaded.Root(), reloaded.Document()), saved);

  // Both spells go on alike: the actions' clocks came back with the state.
  m_target->m_Modifiers.clear();
  loaded->Update(0.1f, GameServer::kUpdateKind);
  const std::string fromLoaded = Changes();
  m_target->m_Modifiers.clear();
  m_spell->Update(0.1f, GameServer::kUpdateKind);
  EXPECT_EQ(Changes(), fromLoaded);
  // Only the first action has time left. Had the clocks started afresh, "mana" would appear too.
  EXPECT_EQ(fromLoaded, "hp ");
}

TEST_F(MagicTest, SurplusSavedActionsAreIgnoredAndMissingOnesKeepTheirState) {
  XmlFixture saved(
      "<Object><Action TimeOut=\"-1\" Period=\"2\"/><Action TimeOut=\"-1\"/><Action TimeOut=\"-1\"/>"
      "<Variable name=\"\" GAIParam_Type=\"GAIPARAM_ID\" GAIParam_Value=\"3\"/></Object>");
  GSelectMagic* loaded = CreateSpell<GSelectMagic>(m_model, CVector(), -1, 1);
  // The model has two actions and the state holds three, so the third has nowhere to go. The state
  // has no Restore, whose clocks stay at zero, and the variable with an empty name is not taken
  // over.
  loaded->LoadState(saved.Document(), saved.Root());
  XmlFixture state("<Object/>");
  loaded->SaveState(state.Document(), state.Root());
  const std::string text = Describe(state.Root(), state.Document());
  EXPECT_NE(text.find("[Action TimeOut=-1.000 Period=2.000] [Action TimeOut=-1.000 Period=0.000] "
                      "[Restore TimeOut=0.000 Period=0.000]"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Variable"), std::string::npos);
}

class MagicRecordTest : public SpellTest {
 protected:
  void SetUp() override {
    SpellTest::SetUp();
    // A flying spell is used because targeted ones send no record of themselves.
    m_model = AddSpellModel("bolt", "GFlyMagic", "<Model><Properties><Action target=\"enemy\"/></Properties></Model>");
    m_spell = CreateSpell<GFlyMagic>(m_model, CVector(1.0f, 2.0f, 3.0f), -1, 1);
    TakePackets();
  }

  // Takes the packets out of the queue, so a call returns just the records sent since the previous
  // one.
  std::vector<CServerPacket> Records() {
    std::vector<CServerPacket> records;
    for (const SentPacket& sent : TakePackets()) records.push_back(sent.Server());
    return records;
  }

  int32_t m_model = -1;
  GFlyMagic* m_spell = nullptr;
};

TEST_F(MagicRecordTest, TheRecordCarriesTheFlyingClassAndThePitchAndIsSentOnlyWhenItChanges) {
  const float up = 0.51f;  // 30.66 degrees up
  // The horizontal part is computed so that the direction has length 1, as asin(-z) needs.
  // asin(-0.51) is -30.66 degrees, which cut toward zero gives -30, whereas rounding would give
  // -31.
  m_spell->m_Dir = CVector(std::sqrt(1.0f - up * up), 0.0f, up);
  m_spell->SendState();
  std::vector<CServerPacket> sent = Records();
  ASSERT_EQ(sent.size(), 1u);
  // The unary plus makes a promoted copy, so the assertion binds no reference to the record's
  // field and prints small integers as numbers.
  EXPECT_EQ(+sent[0].hdr.Command, SRV_CMD_CREATEUNIT);
  EXPECT_EQ(+sent[0].NetClass, CLASS_GFLYMAGIC);
  // Offset 15: whole degrees of asin(-z), toward zero.
  EXPECT_EQ(+sent[0].Reserved, -30);
  EXPECT_EQ(+sent[0].ModelNum, m_model);
  EXPECT_EQ(+sent[0].TimeMs, 0);
  m_spell->SendState();
  EXPECT_TRUE(Records().empty());
  m_spell->m_Dir = CVector(0.0f, -1.0f, 0.0f);
  m_spell->SendState();
  sent = Records();
  ASSERT_EQ(sent.size(), 1u);
  // The clients already have the spell from the first record, so the change goes out as an update
  // rather than a second creation.
  EXPECT_EQ(+sent[0].hdr.Command, SRV_CMD_UPDATEUNIT);
  EXPECT_EQ(+sent[0].Reserved, 0);
}

TEST_F(MagicRecordTest, ADeletedSpellSendsItsLastRecordWithTheRemovalDelay) {
  m_spell->m_EngineModelID = -1;  // no engine model needed
  m_spell->SetDeletedStatus(-1);
  m_spell->SendState();
  const std::vector<CServerPacket> sent = Records();
  ASSERT_EQ(sent.size(), 1u);
  // A living spell sends 0 here; the 1000 is the delay in milliseconds before removal.
  EXPECT_EQ(+sent[0].TimeMs, 1000);
  EXPECT_EQ(m_spell->m_Flags & GOBJ_VISIBLE, 0u);
  // A new direction would normally cause another record. After the last one nothing more may be
  // sent.
  m_spell->m_Dir = CVector(1.0f, 0.0f, 0.0f);
  m_spell->SendState();
  EXPECT_TRUE(Records().empty());
}

}  // namespace
}  // namespace spells_test
