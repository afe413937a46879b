// The player's casts through the local view's queue: the source chooses what is paid, every
// refusal comes before anything is paid or made, and a flying cast shows its aim marker.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "Server/gameserver/GMagicModelProperties.h"
#include "Server/player/GFlyMagic.h"
#include "Server/player/GSelectMagic.h"
#include "Server/support/QueuedCommand.h"

namespace {

// Fire is a flying spell of 40 mana in the book and on the bar (slot 0 full, slot 1 of
// Spark half charged); Mana 100 of 100.
class CastTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    AddModel("Army", "GArmy");
    fire = Spell("Fire", "GFlyMagic");
    spark = Spell("Spark", "GFlyMagic");
    aim = Spell("Aim", "GSelectMagic");
    player = CreatePlainPlayer();
    ASSERT_NE(player, nullptr);
    m_server->LoadLevel(SmartNetManager::MODE_LOCAL, CStr());
    // The lists differ on purpose: Fire is in both, Aim only in the book and Spark only on the
    // bar, so a cast from the wrong list can be told from a valid one.
    player->Spells = {fire, aim};
    player->MagicList = {fire, spark};
    // Charges are matched to MagicList by index, so the three lists need the same order and
    // length.
    player->m_QuickCharges = {40.0f, 20.0f};
    player->m_QuickMaxCharges = {40.0f, 40.0f};
    player->Mana = 100.0f;
    player->MaxMana = 100.0f;
    player->LP = 5;
    // Drops what the set-up sent, so the first Describe reports only the test's own packets.
    TakePackets();
  }

  // All spells share one cost and one action, so that only class, list and source decide a result.
  // The returned model number is what a cast names.
  int32_t Spell(const char* name, const char* cls) {
    auto* record = new GMagicModelProperties();
    record->ManaCost = 40;
    record->Action.push_back(std::make_unique<GActionProperties>());
    record->Action.back()->AllTargets = true;
    return AddModel(name, cls, record);
  }

  // Source 0 pays with the slot's charge and 2 with mana. The queue is processed at once, so the
  // result can be read on return.
  void Cast(uint8_t command, int32_t spell, int32_t target, int32_t source) {
    QueueClientCommand(command, spell, target, source, CVector(2600.0f, 2600.0f, 0.0f));
    m_server->ProcessClientCommands();
  }

  // Mana, the bar's charges, the player's flying spells, the avatar's action and what was sent.
  std::string Describe() {
    std::string text = "mana=" + std::to_string(static_cast<int>(player->Mana)) + " bar=";
    for (float charge : player->m_QuickCharges) text += std::to_string(static_cast<int>(charge)) + ",";
    int spells = 0;
    // Counts only GFlyMagic objects, so a spell cast by Aim does not show here.
    for (GObj* object : Container().GetObjects()) spells += RT_DYNCAST(object, GFlyMagic) && object->m_ParentID == player->m_ObjID;
    text += " spells=" + std::to_string(spells) + " action=" + std::to_string(player->m_ActionID);
    // Taking the packets empties the list; each description covers what was sent since the one
    // before.
    for (const Sent& sent : TakePackets()) text += " sent" + std::to_string(sent.Command);
    return text;
  }

  GPlayer* player = nullptr;
  int32_t fire = -1;
  int32_t spark = -1;
  int32_t aim = -1;
};

// Built in the form Describe writes, leading space included, so the pieces can be joined in
// sending order.
const std::string kMarker = " sent" + std::to_string(SRV_CMD_CREATEUNIT);
const std::string kLog = " sent" + std::to_string(SRV_CMD_LOG_STAT);
const std::string kSound = " sent" + std::to_string(SRV_CMD_PLAYER_SOUND);

TEST_F(CastTest, TheSourceChoosesWhatIsPaid) {
  Cast(CNT_CMD_CAST_TO_DIR, fire, 0, 0);
  EXPECT_EQ(Describe(), "mana=100 bar=0,20, spells=1 action=5" + kMarker) << "a full slot is used up";
  // Spark has 20 of 40, so nothing is made or sent; action 5 is left over from the cast before.
  Cast(CNT_CMD_CAST_TO_DIR, spark, 0, 0);
  EXPECT_EQ(Describe(), "mana=100 bar=0,20, spells=1 action=5") << "a slot not fully charged";
  Cast(CNT_CMD_CAST_TO_AREA, fire, 0, 2);
  EXPECT_EQ(Describe(), "mana=60 bar=0,20, spells=2 action=4" + kMarker) << "the book costs mana";
  Cast(CNT_CMD_CAST_TO_AREA, fire, 0, 2);
  EXPECT_EQ(Describe(), "mana=20 bar=0,20, spells=3 action=4" + kMarker);
  // The 20 mana left after 100 - 40 - 40 do not cover 40. Unlike the uncharged slot, this refusal
  // sends a log entry and a sound.
  Cast(CNT_CMD_CAST_TO_AREA, fire, 0, 2);
  EXPECT_EQ(Describe(), "mana=20 bar=0,20, spells=3 action=4" + kLog + kSound) << "too little mana";
}

TEST_F(CastTest, ATargetedSpellIsCastOnAnObjectAndShowsNoAimMarker) {
  Cast(CNT_CMD_CAST_TO_ID, aim, player->m_ObjID, 2);
  EXPECT_EQ(Describe(), "mana=60 bar=40,20, spells=0 action=4");
  const std::vector<GObj*> objects = Container().GetObjects();
  // Describe leaves out GSelectMagic objects, so the made spell is counted here.
  const auto made = std::count_if(objects.begin(), objects.end(),
                                  [](GObj* object) { return RT_DYNCAST(object, GSelectMagic) != nullptr; });
  EXPECT_EQ(made, 1);
}

// One description serves all seven casts, as a single success would change the mana, the bar or
// the action. In turn: a flying spell on an object, a targeted one in a direction, a spell missing
// from the book, an unknown source, two numbers without a model and an unknown target.
TEST_F(CastTest, ASpellOfTheWrongClassSourceOrListIsNotCast) {
  Cast(CNT_CMD_CAST_TO_ID, fire, player->m_ObjID, 2);
  Cast(CNT_CMD_CAST_TO_DIR, aim, 0, 2);
  Cast(CNT_CMD_CAST_TO_DIR, spark, 0, 2);
  Cast(CNT_CMD_CAST_TO_DIR, fire, 0, 5);
  Cast(CNT_CMD_CAST_TO_DIR, -1, 0, 2);
  Cast(CNT_CMD_CAST_TO_DIR, 999, 0, 2);
  Cast(CNT_CMD_CAST_TO_ID, aim, 9999, 2);
  EXPECT_EQ(Describe(), "mana=100 bar=40,20, spells=0 action=0");
}

}  // namespace
