// What the player buys in a town: a troop, one unit for a troop standing in the town, and a
// troop's upgrade to its next model. The gold goes into the town's repository. Every check
// runs before the first change; a refusal shows the client's message box, with the low-gold
// or low-leadership sound where the player is short.

#include <cmath>
#include <cstdint>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/MagicSupport.h"
#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/GameServer.h"
#include "Server/param/Repository.h"
#include "Server/player/GPlayer.h"
#include "Server/sites/GTown.h"
#include "Server/units/GTroop.h"
#include "Server/units/GTroopModelProperties.h"
#include "Server/units/GUnit.h"
#include "core/Log.h"

namespace {

// The client's player sounds.
constexpr uint8_t kSoundLowGold = 0;
constexpr uint8_t kSoundLowLeadership = 1;

// The client's message boxes.
constexpr int32_t kTextNoGold = 9904;
constexpr int32_t kTextNoLeadership = 9905;
constexpr int32_t kTextNoUpgrade = 9910;
constexpr int32_t kTextUpgradeNotHere = 9911;
constexpr int32_t kTextUpgradeNotServed = 9912;
constexpr int32_t kTextRecruit = 9913;
constexpr int32_t kTextUpgradeHostile = 9914;
constexpr int32_t kTextFull = 9915;
constexpr int32_t kTextNoTown = 9916;
constexpr int32_t kTextNotServed = 9917;
constexpr int32_t kTextHostile = 9918;

// The prices the town puts on a troop: not on offer, not served, hostile.
constexpr int32_t kPriceNotOnOffer = -1;
constexpr int32_t kPriceNotServed = -2;
constexpr int32_t kPriceHostile = -3;

// The record of a model of class "GTroop"; none for any other model.
const GTroopModelProperties* TroopModel(int32_t modelNum) {
  const GModelEntry* entry = GPlayer::ModelEntry(modelNum);
  if (!entry || entry->Class != CStr("GTroop")) return nullptr;
  return dynamic_cast<const GTroopModelProperties*>(entry->Properties);
}

void PayTown(GTown& town, int32_t gold) {
  if (Repository* repository = town.GetRepository()) repository->AddItem(RepositoryItem::FromResourceType(0, gold));
}

}  // namespace

void GPlayer::ShowBox(int32_t textId, int32_t kind) {
  if (const GObjContainer* container = GObjContainer::Instance()) container->MessageBox(kind, textId, this);
}

bool GPlayer::CanPay(int32_t price) {
  if (Gold >= price) return true;
  ShowBox(kTextNoGold);
  SendSound(SRV_CMD_PLAYER_SOUND, kSoundLowGold);
  return false;
}

void GPlayer::BuyTroop(int32_t townId, int32_t modelNum) {
  const GModelEntry* entry = ModelEntry(modelNum);
  if (!entry) {
    VOK_LOGF(LOG_INFO, "Incorrect ModelNum for buying of Troop in Town");
    return;
  }
  const GTroopModelProperties* model = TroopModel(modelNum);
  if (!model || model->Price < 0) return;
  if (static_cast<int64_t>(GetUsedLP()) + model->lp > LP) {
    ShowBox(kTextNoLeadership);
    SendSound(SRV_CMD_PLAYER_SOUND, kSoundLowLeadership);
    return;
  }
  if (!CanPay(model->Price)) return;
  GTown* town = RT_DYNCAST(magic::FindObject(townId), GTown);
  if (!town) return;
  Gold -= model->Price;
  PayTown(*town, model->Price);
  if (GTroop* troop = RT_DYNCAST(magic::FindObject(town->CreateTroop(modelNum, m_Belong)), GTroop)) AddChild(troop);
  SendLogLine(entry->ModelName, "buyT");
}

GTroop* GPlayer::OwnTroopById(int32_t troopId) const {
  GTroop* troop = RT_DYNCAST(magic::FindObject(troopId), GTroop);
  // A troop removed earlier in the frame waits for the container, but is no longer the player's.
  const bool live = troop && (troop->m_Flags & GOBJ_DELETED) == 0;
  return live && troop->m_Belong == m_Belong ? troop : nullptr;
}

void GPlayer::BuyUnit(int32_t troopId) {
  GTroop* troop = OwnTroopById(troopId);
  const GTroopModelProperties* model = troop ? troop->GetModelProperties() : nullptr;
  if (!model) return;
  if (troop->GetAmount() >= model->Amount) return ShowBox(kTextFull);
  GTown* town = RT_DYNCAST(magic::FindObject(troop->m_TownID), GTown);
  const int32_t price = troop->m_UnitPrice;
  if (!town || price == kPriceNotOnOffer) return ShowBox(kTextNoTown);
  if (price == kPriceHostile) return ShowBox(kTextHostile);
  if (price == kPriceNotServed) return ShowBox(kTextNotServed);
  if (price < 0 || !CanPay(price)) return;
  Gold -= price;
  PayTown(*town, price);
  troop->AddNewUnits(1);
  SetTroopPrices(*troop, *town, *model);
}

// The price of one more unit while the troop is not full; the upgrade's price for an elite
// troop whose model has a next model.
void GPlayer::SetTroopPrices(GTroop& troop, const GTown& town, const GTroopModelProperties& model) const {
  const GameRules& rules = Rules();
  const GameServer* server = GameServer::Instance();
  const float relation = rules.RelationMult(server ? server->GetRelation(troop.m_Belong, town.m_Belong) : 0);
  const int32_t amount = troop.GetAmount();
  const float each = model.Amount > 0 ? static_cast<float>(model.Price) / static_cast<float>(model.Amount) : 0.0f;
  troop.m_UnitPrice = amount < model.Amount ? GameRules::PriceOf(each * relation * rules.LevelMult(troop.PromoLevel)) : kPriceNotOnOffer;
  const GTroopModelProperties* next = TroopModel(model.NextModelNum);
  if (!next || troop.PromoLevel != 2 || next->Amount <= 0) {
    troop.m_UpgradePrice = kPriceNotOnOffer;
    return;
  }
  const float step = static_cast<float>(next->Price - model.Price) / static_cast<float>(next->Amount);
  troop.m_UpgradePrice =
      GameRules::PriceOf(step * relation * rules.RecruitMult * rules.UpgradeMult * static_cast<float>(amount));
}

void GPlayer::UpgradeTroop(int32_t troopId) {
  GTroop* troop = OwnTroopById(troopId);
  const GTroopModelProperties* model = troop ? troop->GetModelProperties() : nullptr;
  if (!model) return;
  if (model->NextModelNum == -1) return ShowBox(kTextNoUpgrade);
  if (troop->PromoLevel < 2) return ShowBox(kTextRecruit);
  GTown* town = RT_DYNCAST(magic::FindObject(troop->m_TownID), GTown);
  if (!town) return ShowBox(kTextUpgradeNotHere);
  const GTroopModelProperties* next = TroopModel(model->NextModelNum);
  const GModelEntry* unitModel = next ? ModelEntry(next->UnitModelNum) : nullptr;
  if (!next || !unitModel) return;
  const int32_t price = troop->m_UpgradePrice;
  if (price == kPriceNotOnOffer) return ShowBox(kTextUpgradeNotHere);
  if (price == kPriceHostile) return ShowBox(kTextUpgradeHostile);
  if (price == kPriceNotServed) return ShowBox(kTextUpgradeNotServed);
  if (price < 0 || !CanPay(price)) return;
  Gold -= price;
  PayTown(*town, price);
  if (troop->GetAmount() > next->Amount) troop->RemoveLastUnits(troop->GetAmount() - next->Amount);
  for (const GTroop::UnitEntry& unit : troop->GetUnits()) ChangeModel(*unit.Unit, unitModel->ModelName);
  ChangeModel(*troop, model->NextLevel);
  // The artifacts are made anew, so that they work on the units of the new model.
  troop->RebuildArtifacts();
  troop->m_Perks.clear();
  OfferPerks(troop);
  if (const GTroopModelProperties* now = troop->GetModelProperties()) SetTroopPrices(*troop, *town, *now);
  troop->m_UpgradePrice = kPriceNotOnOffer;
}

void GPlayer::ChangeModel(GObj& object, const CStr& modelName) {
  GModifier change;
  change.Set("ModelName", MO_SET, GAIParam(modelName));
  object.PushModifier(change);
  object.ApplyModifiers();
}
