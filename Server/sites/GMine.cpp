/*
 * Turns a troop's arrival into a timed stretch of work and shows it as an animation. OnEvent sets
 * or lengthens the timer, and Update derives m_ActionID from it. The animation number therefore
 * doubles as the flag by which OnEvent knows whether work is already running.
 */
#include "Server/sites/GMine.h"

#include <cmath>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/sites/GLocation.h"

namespace {

float HarvestSeconds() {
  const GObjContainer* container = GObjContainer::Instance();
  return container ? container->m_GameRules.ResourceHarvest : GameRules().ResourceHarvest;
}

}  // namespace

RT_IMPLEMENT_CLASS(GMine, GBuilding, nullptr)

GMine::GMine() = default;

GMine::~GMine() = default;

Object* GMine::Clone() const { return new GMine(); }

int GMine::OnEvent(const GAIEvent& event) {
  const int result = GBuilding::OnEvent(event);
  if (event.EventID != GE_OBJECT_ENTERS_OBJECT) return result;
  const float cycle = engine_services::AnimationLength(m_EngineModelID, kWorkAnimation);
  if (m_ActionID != 0) {
    m_TimeOut += cycle;
    return result;
  }
  // Whole cycles that fit into the loading time.
  const float cycles = cycle > 0.0f ? std::trunc(HarvestSeconds() / cycle) : 0.0f;
  // Ten seconds of loading and a 3 second cycle give trunc(3.33) = 3 cycles, a time-out of 9; an
  // animation of length zero gives 0.
  SetTimeOut(std::isfinite(cycles) ? cycle * cycles : 0.0f);
  return result;
}

void GMine::Update(float /*dt*/, int32_t /*kind*/) { m_ActionID = UpdateTimeOut() ? 0 : kWorkAnimation; }

void GMine::FillServerPacket(CServerPacket& packet) {
  GObj::FillServerPacket(packet);
  packet.NetClass = CLASS_GMINE;
  packet.Belong = static_cast<int16_t>(kNoPlayer);
}

void GMine::SendState() {
  if (m_ObjID != -1) SendServerRecord();
}

void GMine::CreateZones() {
  GBuilding::CreateZones();
  CVector modelEnter;
  if (FindLastZone("_enter", modelEnter)) return;
  GLocation* enter = NewZone(m_Name + CStr("_enter"), m_Pos, kEnterRadius);
  if (!enter) return;
  // This zone number comes back as the second parameter of the zone's events.
  enter->m_FeedBackParam = GAIParam(static_cast<int32_t>(ZONE_ENTER));
  AddChild(enter);
}
