/*
 * Builds a small game world on a real GameServer and records what it sends. Models go into the
 * container's table and objects are then made against their numbers. Troops and players remember
 * their children by object id, so an object has to be in the container before it is given to a
 * parent. Blocked-magic modifiers change a unit's own tally, which FakeMagicTargets reads back
 * when the spell code asks. TakePackets and TakeEffects drain the same queue, so whatever one call
 * takes is gone for the other.
 */
#include "SpellTestSupport.h"

#include <algorithm>
#include <cstring>

#include "../../gameserver/XmlFixture.h"
#include "Server/gameserver/GMagicModelProperties.h"
#include "Server/gameserver/GRelationship.h"
#include "Server/player/MagicClasses.h"
#include "core/Kernel.h"

namespace spells_test {

RT_IMPLEMENT_CLASS(GUnit, GAllocObj, nullptr)
RT_IMPLEMENT_CLASS(GTroop, GObj, nullptr)
RT_IMPLEMENT_CLASS(GPlayer, GAllocObj, nullptr)

int GUnit::ApplyModifier(const GModifier& modifier) {
  if (modifier.PropertyName != "blockedmagic") return GAllocObj::ApplyModifier(modifier);
  // Every operation but MO_SUB counts up, and a model listed twice counts twice: the list 7, 7
  // under MO_SUB lowers entry 7 by 2.
  for (int32_t model : modifier.Value.GetNumList()) BlockedMagic[model] += modifier.Operation == MO_SUB ? -1 : 1;
  return 1;
}

GObj* GTroop::GetChild(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= Units.size()) return nullptr;
  GObjContainer* container = GObjContainer::Instance();
  // Units holds ids, not pointers, so the container is asked anew on each call.
  return container ? container->GetEntityByObjID(static_cast<uint32_t>(Units[static_cast<std::size_t>(index)]))
                   : nullptr;
}

int GTroop::AddChild(GObj* child) {
  GObj::AddChild(child);
  child->m_ParentID = m_ObjID;
  Units.push_back(child->m_ObjID);
  return 1;
}

bool GTroop::RemoveChild(GObj* child) {
  // Drops every entry with this id; the result is true even if there was none.
  std::erase(Units, child->m_ObjID);
  return true;
}

int GPlayer::AddChild(GObj* child) {
  GObj::AddChild(child);
  child->m_ParentID = m_ObjID;
  Children.push_back(child->m_ObjID);
  return 1;
}

std::vector<std::string> DescribeModifiers(const std::vector<GModifier>& modifiers) {
  std::vector<std::string> texts;
  for (const GModifier& modifier : modifiers) {
    // The operation is printed as its enum's number, so expected texts depend on the MO_ values.
    texts.push_back(std::string(modifier.PropertyName.c_str()) + " " + std::to_string(modifier.Operation) + " " +
                    modifier.Value.ToString().c_str());
  }
  return texts;
}

int32_t FakeMagicTargets::GetBlockedMagicAmount(GObj& unit, int32_t magicModelNum) {
  auto* known = dynamic_cast<GUnit*>(&unit);
  if (!known) return 0;
  // Uses find, not the index operator, so that a query adds no entry to the tally a test may
  // compare.
  auto found = known->BlockedMagic.find(magicModelNum);
  return found == known->BlockedMagic.end() ? 0 : found->second;
}

int32_t FakeMagicTargets::GetUsedLP(GObj& player) {
  auto* known = dynamic_cast<GPlayer*>(&player);
  return known ? known->UsedLP : 0;
}

int32_t FakeMagicTargets::GetLP(GObj& player) {
  auto* known = dynamic_cast<GPlayer*>(&player);
  return known ? known->LP : 0;
}

void SpellTest::SetUp() {
  GameServer::RegisterGameClasses();
  RegisterMagicClasses();
  // The stand-ins of this program are the classes the Kernel knows by these names.
  for (rtClass* record : {GUnit::GetClassRecord(), GTroop::GetClassRecord(), GPlayer::GetClassRecord()}) {
    rtClass* known = g_Kernel->FindClass(record->m_name);
    if (known == record) continue;
    // A different class under the same name has to go first, so that lookups by name reach the one
    // defined here. A record left by an earlier test is kept.
    if (known) g_Kernel->UnregisterClass(known);
    g_Kernel->RegisterClass(record);
  }
  // On failure the test body is skipped but TearDown still runs, with m_server empty.
  ASSERT_TRUE(m_net.Start(SmartNetManager::MODE_LOCAL));
  SmartNetManager::g_NetManager = &m_net;
  m_engine.Level.LevelSize = 4;
  // The order matters: kFire, kHeal and kStart are the animated model base plus 0, 1 and 2.
  m_engine.AnimatedModels = {"fx_fire", "fx_heal", "fx_start"};
  // The clock reads m_now at each call, so a test moves time by changing that field.
  m_server = std::make_unique<GameServer>([this] { return m_now; });
  m_server->Init();
  XmlFixture relations(
      "<relationship MinPlayerID=\"0\" MaxPlayerID=\"5\" DefaultTolerance=\"enemy\">"
      "<set forwhom=\"1\" who=\"2\" tolerance=\"ally\"/><set forwhom=\"1\" who=\"3\" tolerance=\"neutral\"/>"
      "</relationship>");
  GameServer::GetRelationship()->Load(relations.Document(), relations.Root());
  // Drops the packets of the setup, so a test's first take holds only its own.
  TakePackets();
}

void SpellTest::TearDown() {
  // The server goes while the net manager is still reachable, for whatever its end sends.
  m_server.reset();
  SmartNetManager::g_NetManager = nullptr;
}

GObj* SpellTest::Find(int32_t id) const {
  // Without the check, -1 would be looked up as 4294967295.
  return id < 0 ? nullptr : Container().GetEntityByObjID(static_cast<uint32_t>(id));
}

namespace {

GModelEntry NewEntry(const char* name, const char* className, int32_t engineModel) {
  GModelEntry entry;
  entry.ModelName = name;
  entry.Class = className;
  entry.Scale = 1.0f;
  entry.TypeBits = 4;
  // Both values passed here lie outside kFire to kStart, so TakeEffects does not count objects of
  // these models as effects.
  entry.EngineModelID = engineModel;
  return entry;
}

}  // namespace

int32_t SpellTest::AddModel(const char* name, const char* className) {
  return Container().m_Models.AddModel(NewEntry(name, className, kOtherModel));
}

int32_t SpellTest::AddUnitModel(const char* name, int32_t typeMask) {
  const int32_t modelNum = AddModel(name, "GUnit");
  // The mask is kept only in the FakeMagicTargets table, not in the model.
  m_targets.TypeMasks[modelNum] = typeMask;
  return modelNum;
}

int32_t SpellTest::AddTroopModel(const char* name, int32_t unitModel, int32_t lp) {
  const int32_t modelNum = AddModel(name, "GTroop");
  m_targets.TroopUnits[modelNum] = unitModel;
  m_targets.TroopLP[modelNum] = lp;
  return modelNum;
}

int32_t SpellTest::AddSpellModel(const char* name, const char* className, const std::string& modelXml) {
  GModelEntry entry = NewEntry(name, className, kSpellModel);
  entry.Properties = CreateModelProperties(className);
  const int32_t modelNum = Container().m_Models.AddModel(entry);
  if (!entry.Properties) return modelNum;
  // The number exists only after AddModel. The stored entry points to this same record, so what is
  // loaded now shows up in SpellModel.
  entry.Properties->m_ModelNum = modelNum;
  XmlFixture model(modelXml);
  entry.Properties->LoadFromXML(model.Document(), model.Root());
  entry.Properties->ResolveModelNames();
  return modelNum;
}

const GMagicModelProperties& SpellTest::SpellModel(int32_t modelNum) const {
  // The number must belong to a model with a magic record, since the cast result is dereferenced
  // unchecked.
  return *dynamic_cast<const GMagicModelProperties*>(
      Container().m_Models.GetModel(static_cast<uint32_t>(modelNum)).Properties);
}

GPlayer* SpellTest::AddPlayer(int32_t belong, const CVector& pos) {
  auto* player = new GPlayer();
  player->AddRef();
  player->m_Belong = belong;
  Container().Add(player, -1);
  player->MoveTo(pos);
  return player;
}

GPlayer* SpellTest::AddHostPlayer(int32_t belong, const CVector& pos) {
  GPlayer* player = AddPlayer(belong, pos);
  // The name must be set before LoadLevel, which looks for the slot by it.
  player->m_Name = "Player1";
  m_server->LoadLevel(SmartNetManager::MODE_LOCAL, CStr());
  TakePackets();
  return player;
}

GTroop* SpellTest::AddTroop(int32_t belong, GObj* parent, int32_t modelNum) {
  auto* troop = new GTroop();
  troop->AddRef();
  troop->m_Belong = belong;
  troop->m_ModelNum = modelNum;
  Container().Add(troop, -1);
  // Comes after Add because AddChild copies the troop's id.
  if (parent) parent->AddChild(troop);
  return troop;
}

GUnit* SpellTest::AddUnit(int32_t belong, const CVector& pos, GTroop* troop, int32_t modelNum) {
  auto* unit = new GUnit();
  unit->AddRef();
  unit->m_Belong = belong;
  unit->m_ModelNum = modelNum;
  Container().Add(unit, -1);
  if (troop) troop->AddChild(unit);
  unit->MoveTo(pos);
  return unit;
}

CServerPacket SentPacket::Server() const {
  CServerPacket packet;
  EXPECT_EQ(Header().PackType, PACKET_SERVER);
  EXPECT_EQ(Bytes.size(), sizeof(packet));
  // A size mismatch is reported but does not stop the test, so the copy is limited to the shorter
  // length.
  std::memcpy(static_cast<void*>(&packet), Bytes.data(), std::min(Bytes.size(), sizeof(packet)));
  return packet;
}

std::vector<SentPacket> SpellTest::TakePackets() {
  std::vector<SentPacket> sent;
  while (!m_net.ServerToClient().Empty()) {
    SimpleNetPacket* packet = m_net.ServerToClient().Pop();
    const auto* bytes = reinterpret_cast<const uint8_t*>(packet);
    sent.push_back({std::vector<uint8_t>(bytes, bytes + GetPacketSize(packet))});
    // The popped packet belongs to this loop; its bytes are copied before it is freed.
    VOK_FREE(packet);
  }
  return sent;
}

std::vector<int32_t> SpellTest::TakeEffects() {
  std::vector<int32_t> effects;
  for (const SentPacket& sent : TakePackets()) {
    // Filters before calling Server, which would report a failure for other packet types.
    if (sent.Header().PackType != PACKET_SERVER || sent.Header().Command != SRV_CMD_CREATEUNIT) continue;
    const CServerPacket record = sent.Server();
    if (record.EngineModel >= kFire && record.EngineModel <= kStart) effects.push_back(record.EngineModel);
  }
  return effects;
}

}  // namespace spells_test
