#include "Server/gameserver/GAllocObj.h"

#include "core/Kernel.h"

RT_IMPLEMENT_CLASS(GAllocObj, GObj, nullptr)

GAllocObj::GAllocObj() : m_CellLinks(std::make_unique<GSpatialGrid::Links>()) {}

GAllocObj::~GAllocObj() { UnlinkFromGrid(); }

Object* GAllocObj::Clone() const { return new GAllocObj(); }

void GAllocObj::Update(float dt, int32_t kind) {
  UnlinkFromGrid();
  GObj::Update(dt, kind);
  LinkToGrid();
}

void GAllocObj::MoveTo(const CVector& pos) {
  UnlinkFromGrid();
  m_Pos = pos;
  LinkToGrid();
}

void GAllocObj::LinkToGrid() {
  GSpatialGrid* grid = GSpatialGrid::GetInstance();
  if (grid) grid->Link(this, *m_CellLinks);
}

void GAllocObj::UnlinkFromGrid() { GSpatialGrid::Unlink(*m_CellLinks); }

bool GAllocObj::CanPlaceAt(const CVector& p) const {
  const GSpatialGrid* grid = GSpatialGrid::GetInstance();
  if (!grid) return false;
  const float halfX = grid->GetExtentX() * 0.5f;
  const float halfY = grid->GetExtentY() * 0.5f;
  if (!(p.x >= -halfX && p.x <= halfX && p.y >= -halfY && p.y <= halfY)) return false;
  // Only units block; a level without the unit class has nothing that blocks.
  const rtClass* unitClass = g_Kernel ? g_Kernel->FindClass("GUnit") : nullptr;
  if (!unitClass) return true;
  const float r = m_ColRadius;
  const CVector box(r, r, r);
  return grid->VisitObjects(p - box, p + box, [&](GAllocObj* other) {
    if (other == this || other->GetClass() != unitClass || !other->IsAlive()) return true;
    return r < (other->m_Pos - p).length() - other->m_ColRadius;
  });
}
