// A troop's records as the local view receives them: byte for byte against the layouts the
// clients read, and sent only when something changed.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Server/units/GTroop.h"
#include "Server/units/GTroopModelProperties.h"
#include "UnitTestSupport.h"
#include "core/Hooks.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The offsets where two records differ, for the failure messages.
std::string Differences(const Bytes& a, const Bytes& b) {
  // Checked first, because the loop below indexes both records with the length of the first.
  if (a.size() != b.size()) return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  std::string text;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) text += " @" + std::to_string(i) + ": " + std::to_string(a[i]) + " vs " + std::to_string(b[i]);
  }
  return text;
}

// Low byte first. Negative values come out in two's complement, so -2 is written as fe ff.
void Put16(Bytes& bytes, size_t at, int32_t value) {
  bytes[at] = static_cast<uint8_t>(value & 0xff);
  bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xff);
}

// Writes the lowest four bytes of the value, low byte first; the wider parameter also takes
// unsigned 32-bit values without a change of sign.
void Put32(Bytes& bytes, size_t at, int64_t value) {
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>((value >> (8 * i)) & 0xff);
}

// A record of the length with its header written.
Bytes Header(size_t length, int32_t objId, uint8_t command, uint8_t packType) {
  // Bytes 0 to 3 hold the object id, byte 4 the command and byte 5 the pack type. The rest is
  // zero, so a test has to write only the fields that differ from zero.
  Bytes bytes(length, 0);
  Put32(bytes, 0, objId);
  bytes[4] = command;
  bytes[5] = packType;
  return bytes;
}

class GTroopReplicationTest : public UnitTest {
 protected:
  // Archers of radius 1 and 100 hit points that shoot two spells, in troops of the amount,
  // with promotion levels at 0, 250 and 900 experience.
  GTroop* AddArcherTroop(int32_t amount, const CVector& pos) {
    // The amount belongs to the troop model, so each amount needs a model of its own, while all of
    // them share the one archer model. The checks below keep a second call from loading a model
    // again.
    const std::string troopModel = "archers" + std::to_string(amount);
    std::string models;
    if (!m_archerLoaded) {
      models += UnitModel("archer", "ColRadius=\"1\" WalkSpeed=\"2\" maxhp=\"100\" fov=\"30\" Attack=\"55\" "
                                    "Armor=\"20\" Resist=\"10 20 30\" MeleeDamage=\"4 9\" ShotDist=\"18\" "
                                    "AttackRadius=\"25\" AttackDelay=\"3\"");
      m_archerLoaded = true;
    }
    if (m_container.m_Models.GetModelNum(troopModel.c_str()) < 0) {
      models += "<Troop ModelName=\"" + troopModel +
                "\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GTroop\" Scale=\"1\">"
                "<Properties ChildModel=\"archer\" amount=\"" + std::to_string(amount) +
                "\" RANK_dist=\"3.5\" lp=\"3\"/><upgrade xp=\"250\"/><upgrade xp=\"900\"/></Troop>";
    }
    if (!models.empty()) LoadModels("<Models>" + models + "</Models>");
    const int32_t id =
        m_container.CreateNewObject(m_container.m_Models.GetModelNum(troopModel.c_str()), "troop", pos, 0.0f, -1, 2);
    return dynamic_cast<GTroop*>(m_container.GetEntityByObjID(static_cast<uint32_t>(id)));
  }

  GUnit& Unit(GTroop& troop, size_t i) { return *troop.GetUnits()[i].Unit; }

  // Every record the server sent to the local view, whole.
  std::vector<Bytes> Sent() {
    // Empties the queue. Each record is copied out before it is freed, because a popped packet
    // belongs to the caller and its bytes are gone after VOK_FREE.
    std::vector<Bytes> sent;
    while (!m_net.ServerToClient().Empty()) {
      SimpleNetPacket* packet = m_net.ServerToClient().Pop();
      const auto* bytes = reinterpret_cast<const uint8_t*>(packet);
      sent.emplace_back(bytes, bytes + GetPacketSize(packet));
      VOK_FREE(packet);
    }
    return sent;
  }

  // The records of one pass of the troop, after whatever its creation sent.
  std::vector<Bytes> Pass(GTroop& troop) {
    // Throws away what is still waiting, so that the result holds only the records of this one
    // SendState.
    Sent();
    troop.SendState();
    return Sent();
  }

  // The health codes of a troop whose units have the hit points (maximum 100).
  uint32_t HealthCodes(const std::vector<float>& hp) {
    // The troop gets as many units as there are values, and the hit points are set directly, so
    // the codes depend on nothing but the given numbers.
    GTroop* troop = AddArcherTroop(static_cast<int32_t>(hp.size()), CVector(0.0f, 0.0f, 0.0f));
    for (size_t i = 0; i < hp.size(); ++i) Unit(*troop, i).hp = hp[i];
    for (const Bytes& record : Pass(*troop)) {
      if (record[4] != SRV_CMD_TROOPLIFE) continue;
      // Copying the bytes into a packet object avoids reading them through a cast pointer, for
      // which a byte vector promises neither type nor alignment.
      CTroopLifePacket life;
      std::memcpy(&life, record.data(), sizeof(life));
      return life.HealthCodes;
    }
    ADD_FAILURE() << "no life record";
    return 0;
  }

  bool m_archerLoaded = false;
};

// The values are chosen to show the conversions: 77.9 is cut to 77, mana of -5 is sent as 0, and a
// strength of 40000 is held at 32000 to fit a signed 16-bit field. Prices keep their sign, so -2
// goes out as it is.
TEST_F(GTroopReplicationTest, FirstPassSendsLifePanelAndPositionByteForByteThenNothing) {
  GTroop* troop = AddArcherTroop(1, CVector(10.0f, 20.0f, 0.0f));
  ASSERT_NE(troop, nullptr);
  GUnit& archer = Unit(*troop, 0);
  ASSERT_FLOAT_EQ(archer.m_Pos.x, 10.0f);
  ASSERT_FLOAT_EQ(archer.m_Pos.y, 20.0f);
  troop->m_TotalHp = 77.9f;
  troop->Cur_Exp = 120.0f;
  troop->m_Strength = 40000.0f;
  troop->m_UpgradePrice = -2;
  troop->m_UnitPrice = 150;
  troop->Select();
  archer.hp = 77.9f;
  archer.Mana = -5.0f;
  archer.MaxMana = 40.0f;
  archer.CurMagic = 1;
  archer.RangeMagicList = {12, 13};
  const int32_t id = troop->m_ObjID;

  const std::vector<Bytes> sent = Pass(*troop);
  ASSERT_EQ(sent.size(), 4u);

  Bytes life = Header(15, id, 23, 9);
  // Byte 6 is the number of units, 7 the total hit points, 10 the health codes and 14 the
  // remaining life. 77.9 of 100 hit points gives code 3, and 255 is sent because this archer's
  // life has no limit.
  life[6] = 1;
  Put16(life, 7, 77);
  life[9] = 1;
  Put32(life, 10, 3);
  life[14] = 255;
  EXPECT_EQ(sent[0], life) << Differences(sent[0], life);

  Bytes info = Header(58, id, 24, 10);
  Put32(info, 6, troop->m_ModelNum);
  Put16(info, 10, 2);
  info[12] = 0;
  info[13] = 1;
  Put16(info, 14, 100);
  info[16] = 2;
  // Two state bits are set: 0x80 while disbanding is allowed and 0x01 while the troop is selected.
  // The position record carries the same byte.
  info[17] = 0x81;
  Put16(info, 18, 30);
  Put16(info, 20, -2);
  Put16(info, 22, 150);
  Put16(info, 24, 55);
  Put16(info, 26, 20);
  Put16(info, 28, 40);
  Put16(info, 30, 80);
  Put16(info, 32, 120);
  Put16(info, 34, 6);
  Put16(info, 36, 0);
  Put16(info, 38, 40);
  Put16(info, 40, 2);
  Put16(info, 42, 3);
  Put16(info, 44, 18);
  // The spells 12 and 13 fill the first two of three places; -1 marks the empty third.
  Put16(info, 46, 12);
  Put16(info, 48, 13);
  Put16(info, 50, -1);
  Put16(info, 52, 1);
  Put16(info, 54, 32000);
  Put16(info, 56, 3);
  EXPECT_EQ(sent[1], info) << Differences(sent[1], info);

  // Level size 4: half the extent is 64; client coordinates x 4.
  Bytes position = Header(13, id, 25, 7);
  // Half the extent is added so that coordinates start at zero, then the sum is scaled by 10 and
  // by 4: (10 + 64) x 40 = 2960.
  Put16(position, 6, (10 + 64) * 10 * 4);
  Put16(position, 8, (20 + 64) * 10 * 4);
  Put16(position, 10, 0);
  position[12] = 0x81;
  EXPECT_EQ(sent[2], position) << Differences(sent[2], position);

  // The goods it starts with, none here.
  Bytes goods = Header(39, id, 30, 8);
  // After the byte for the kind of list come eight model numbers from offset 7 and eight amounts
  // from offset 23, which makes 39 bytes. An empty place has model -1 and amount 0.
  for (size_t i = 0; i < 8; ++i) Put16(goods, 7 + 2 * i, -1);
  EXPECT_EQ(sent[3], goods) << Differences(sent[3], goods);

  // Nothing has changed since the last pass, so nothing is due, not even the position.
  EXPECT_TRUE(Pass(*troop).empty());
}

// A unit's code is 0 below one hit point, 1 below a quarter of the maximum, 2 below half and 3
// from half upward. For 100, 30 and 0 the codes are 3, 2 and 0, which gives 11 10 00. Values
// outside the range count as empty or full.
TEST_F(GTroopReplicationTest, HealthCodesTwoBitsPerUnitTheLastUnitLowest) {
  const struct {
    std::vector<float> hp;
    uint32_t codes;
  } cases[] = {
      {{100.0f, 30.0f, 0.0f}, 0b111000u},
      {{100.0f, 0.0f, 0.0f}, 0b110000u},
      {{0.5f}, 0u},
      {{1.0f}, 1u},
      {{24.9f}, 1u},
      {{25.0f}, 2u},
      {{49.0f}, 2u},
      {{50.0f}, 3u},
      {{-20.0f, 250.0f}, 0b0011u},
  };
  for (const auto& c : cases) EXPECT_EQ(HealthCodes(c.hp), c.codes) << c.hp.size() << " units, first " << c.hp[0];
}

// The codes are shifted into 32 bits, which hold 16 units. With 17, the first unit's code falls
// off the top, so its 30 hit points cannot be seen and the second unit takes the highest two bits.
TEST_F(GTroopReplicationTest, SeventeenUnitsShiftTheFirstUnitOut) {
  std::vector<float> hp(17, 100.0f);
  hp[0] = 30.0f;
  EXPECT_EQ(HealthCodes(hp), 0xffffffffu);
  hp[0] = 100.0f;
  // The second unit's code becomes 0, which clears the two top bits and leaves 0x3fffffff.
  hp[1] = 0.0f;
  EXPECT_EQ(HealthCodes(hp), 0x3fffffffu);
}

// Each record is compared with what was sent before, so a change causes only the records that
// carry it.
TEST_F(GTroopReplicationTest, ChangesSendOnlyTheirRecord) {
  GTroop* troop = AddArcherTroop(2, CVector(0.0f, 0.0f, 0.0f));
  ASSERT_NE(troop, nullptr);
  Pass(*troop);
  GUnit& archer = Unit(*troop, 0);

  // Mana changes do not make the panel due. The new values wait until something else does, here
  // the armor below.
  archer.Mana = 12.0f;
  archer.MaxMana = 30.0f;
  EXPECT_TRUE(Pass(*troop).empty()) << "mana alone is no news";

  archer.Armor = 35.0f;
  std::vector<Bytes> sent = Pass(*troop);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0][4], SRV_CMD_TROOPINFO);
  CTroopInfoPacket info;
  std::memcpy(&info, sent[0].data(), sizeof(info));
  EXPECT_EQ(info.Armor, 35);
  EXPECT_EQ(info.Mana, 12) << "the panel carries the mana of its time";

  // The second unit falls from code 3 to code 1, which touches the life record alone.
  Unit(*troop, 1).hp = 10.0f;
  sent = Pass(*troop);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0][4], SRV_CMD_TROOPLIFE);

  // Clears the 0x80 bit. As the troop is not selected either, the state byte becomes 0 in both
  // records.
  troop->DisbandAllow = 0;
  sent = Pass(*troop);
  ASSERT_EQ(sent.size(), 2u) << "the state bits are on the panel and on the position";
  EXPECT_EQ(sent[0][4], SRV_CMD_TROOPINFO);
  EXPECT_EQ(sent[1][4], SRV_CMD_TROOP_POSITION);
  EXPECT_EQ(sent[1][12], 0);
}

// Both units are dead, so their codes are 0 with two units and with one. The record must therefore
// also go out when only the unit count at byte 6 changes.
TEST_F(GTroopReplicationTest, LosingADeadUnitIsSent) {
  GTroop* troop = AddArcherTroop(2, CVector(0.0f, 0.0f, 0.0f));
  ASSERT_NE(troop, nullptr);
  Unit(*troop, 0).hp = 0.0f;
  Unit(*troop, 1).hp = 0.0f;
  Pass(*troop);
  // The codes and the total stay 0: only the number of units tells.
  troop->RemoveLastUnits(1);
  const std::vector<Bytes> sent = Pass(*troop);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0][4], SRV_CMD_TROOPLIFE);
  EXPECT_EQ(sent[0][6], 1);
}

// The expected values fit a full life of 60 seconds: 30 is 50 per cent, and 59.9 is cut down to
// 99. A negative time gives 0, and 600 would be 1000 per cent, so it is held at 255, the most a
// byte can carry.
TEST_F(GTroopReplicationTest, TimeToLiveInPerCentOfTheModelsFirstLevel) {
  GTroop* troop = AddArcherTroop(1, CVector(0.0f, 0.0f, 0.0f));
  ASSERT_NE(troop, nullptr);
  GUnit& archer = Unit(*troop, 0);
  // Only with this flag does the time count; without it the byte is 255, as in the first test.
  archer.LifeLimitedByTTL = true;
  const struct {
    float ttl;
    uint8_t percent;
  } cases[] = {{30.0f, 50}, {59.9f, 99}, {-4.0f, 0}, {600.0f, 255}};
  for (const auto& c : cases) {
    archer.m_TTL = c.ttl;
    const std::vector<Bytes> sent = Pass(*troop);
    ASSERT_FALSE(sent.empty()) << c.ttl;
    EXPECT_EQ(sent[0][4], SRV_CMD_TROOPLIFE);
    EXPECT_EQ(sent[0][14], c.percent) << c.ttl;
  }
}

// A deleted troop sends its destroy record, which is a bare header, at each pass and none of the
// other records. This is the one record here that repeats without a change.
TEST_F(GTroopReplicationTest, DeletedTroopSendsItsDestroyAtEveryPass) {
  GTroop* troop = AddArcherTroop(2, CVector(0.0f, 0.0f, 0.0f));
  ASSERT_NE(troop, nullptr);
  Pass(*troop);
  troop->m_Flags |= GOBJ_DELETED;
  const Bytes destroy = Header(6, troop->m_ObjID, 22, 1);
  for (int pass = 0; pass < 2; ++pass) {
    const std::vector<Bytes> sent = Pass(*troop);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], destroy) << Differences(sent[0], destroy);
  }
}

// The model has an amount but no ChildModel, so no units are made and there is no unit to take a
// position from.
TEST_F(GTroopReplicationTest, TroopWithoutUnitsSendsItsOwnPosition) {
  LoadModels("<Models><Troop ModelName=\"banner\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GTroop\" "
             "Scale=\"1\"><Properties amount=\"3\"/></Troop></Models>");
  const int32_t id =
      m_container.CreateNewObject(m_container.m_Models.GetModelNum("banner"), "troop", CVector(), 0.0f, -1, 1);
  auto* troop = dynamic_cast<GTroop*>(m_container.GetEntityByObjID(static_cast<uint32_t>(id)));
  ASSERT_NE(troop, nullptr);
  ASSERT_EQ(troop->GetAmount(), 0);
  Pass(*troop);
  // x is (-4 + 64) x 40 = 2400 and y is (6 + 64) x 40 = 2800. The height is scaled by 40 too, but
  // gets no offset.
  troop->m_Pos = CVector(-4.0f, 6.0f, 1.0f);
  const std::vector<Bytes> sent = Pass(*troop);
  ASSERT_EQ(sent.size(), 1u);
  Bytes position = Header(13, id, 25, 7);
  Put16(position, 6, 60 * 10 * 4);
  Put16(position, 8, 70 * 10 * 4);
  Put16(position, 10, 40);
  // Disbanding is allowed and the troop is not selected, so only the upper state bit is set.
  position[12] = 0x80;
  EXPECT_EQ(sent[0], position) << Differences(sent[0], position);
}

// Goods are noticed by their content, while artifacts go out when their flag is set, here with an
// empty list.
TEST_F(GTroopReplicationTest, GoodsAndArtifactsGoOutWhenTheyChanged) {
  GTroop* troop = AddArcherTroop(1, CVector(0.0f, 0.0f, 0.0f));
  ASSERT_NE(troop, nullptr);
  Pass(*troop);
  troop->m_Repository.AddItem(RepositoryItem(7, -1, 40));
  troop->ArtifactListChanged = true;
  std::vector<Bytes> sent = Pass(*troop);
  ASSERT_EQ(sent.size(), 2u);
  Bytes goods = Header(39, troop->m_ObjID, 30, 8);
  // Byte 6 tells the two lists apart, which otherwise share one layout: 0 for goods and 1 for
  // artifacts.
  goods[6] = 0;
  Put16(goods, 7, 7);
  for (size_t i = 1; i < 8; ++i) Put16(goods, 7 + 2 * i, -1);
  Put16(goods, 23, 40);
  EXPECT_EQ(sent[0], goods) << Differences(sent[0], goods);
  Bytes artifacts = Header(39, troop->m_ObjID, 30, 8);
  artifacts[6] = 1;
  for (size_t i = 0; i < 8; ++i) Put16(artifacts, 7 + 2 * i, -1);
  EXPECT_EQ(sent[1], artifacts) << Differences(sent[1], artifacts);
  // The flag has done its work after one pass; a flag that stayed set would send the artifacts
  // again here.
  EXPECT_TRUE(Pass(*troop).empty());
}

// The marks sum up the whole troop. An effect counts while its timeout is above zero and is listed
// once however many units have it: poison is on two units here, and the slowing with -3 is left
// out.
TEST_F(GTroopReplicationTest, MagicMarksAreSentWhenTheyChangeAndClearedOnce) {
  GTroop* troop = AddArcherTroop(3, CVector(0.0f, 0.0f, 0.0f));
  ASSERT_NE(troop, nullptr);
  Pass(*troop);
  Unit(*troop, 1).PoisoningTimeout = 5.0f;
  Unit(*troop, 2).FreezingTimeout = 2.0f;
  Unit(*troop, 2).PoisoningTimeout = 5.0f;
  Unit(*troop, 0).SlowingTimeout = -3.0f;
  Unit(*troop, 0).AppliedMagic.AddItem(RepositoryItem(31, -1, 1));
  // An applied spell with amount 0 is no longer in force, so 32 is missing from the expected list.
  Unit(*troop, 0).AppliedMagic.AddItem(RepositoryItem(32, -1, 0));
  Unit(*troop, 0).AppliedMagic.AddItem(RepositoryItem(33, -1, 2));

  Bytes marks = Header(58, troop->m_ObjID, 52, 22);
  // The two negative numbers stand for the troop's timed effects, followed by the applied spells;
  // -1 fills the unused places.
  const int16_t entries[8] = {-2, -3, 31, 33, -1, -1, -1, -1};
  for (size_t i = 0; i < 8; ++i) Put16(marks, 6 + 2 * i, entries[i]);
  std::vector<Bytes> sent = Pass(*troop);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], marks) << Differences(sent[0], marks);
  EXPECT_TRUE(Pass(*troop).empty());

  // Both zero and a negative timeout end an effect. With the spells cleared too, no mark is left.
  Unit(*troop, 1).PoisoningTimeout = 0.0f;
  Unit(*troop, 2).FreezingTimeout = 0.0f;
  Unit(*troop, 2).PoisoningTimeout = -1.0f;
  Unit(*troop, 0).AppliedMagic.Clear();
  // The client keeps the marks it was last sent, so one record of empty places has to take them
  // away. The pass after it sends nothing.
  Bytes cleared = Header(58, troop->m_ObjID, 52, 22);
  for (size_t i = 0; i < 8; ++i) Put16(cleared, 6 + 2 * i, -1);
  sent = Pass(*troop);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], cleared) << Differences(sent[0], cleared);
  EXPECT_TRUE(Pass(*troop).empty());
}

}  // namespace
