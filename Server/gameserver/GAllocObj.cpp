#include "Server/gameserver/GAllocObj.h"

#include "core/Kernel.h"

RT_IMPLEMENT_CLASS(GAllocObj, GObj, nullptr)

GAllocObj::GAllocObj() = default;

GAllocObj::~GAllocObj() { UnlinkFromGrid(); }

Object* GAllocObj::Clone() const { return new GAllocObj(); }

void GAllocObj::Update(float dt, int32_t kind) {
  StepOutOfGrid();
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
  if (!grid) {
    UnlinkFromGrid();
    return;
  }
  grid->Link(this, m_CellLinks);
}

void GAllocObj::UnlinkFromGrid() { GSpatialGrid::Unlink(m_CellLinks); }

void GAllocObj::StepOutOfGrid() { GSpatialGrid::StepOut(m_CellLinks); }

bool GAllocObj::CanPlaceAt(const CVector& p) const {
  const GSpatialGrid* grid = GSpatialGrid::GetInstance();
  if (!grid) return false;
  const float halfX = grid->GetExtentX() * 0.5f;
  const float halfY = grid->GetExtentY() * 0.5f;
  if (!(p.x >= -halfX && p.x <= halfX && p.y >= -halfY && p.y <= halfY)) return false;
  const float r = m_ColRadius;
  const CVector box(r, r, r);
  // The distance first, the class only of a neighbour that close: most are not, and finding
  // the class record by name costs more than the walk.
  const rtClass* unitClass = nullptr;
  return grid->VisitObjects(p - box, p + box, [&](GAllocObj* other) {
    if (other == this || r < (other->m_Pos - p).length() - other->m_ColRadius) return true;
    // Only units block; a level without the unit class has nothing that blocks.
    if (!unitClass) unitClass = g_Kernel ? g_Kernel->FindClass("GUnit") : nullptr;
    return !unitClass || other->GetClass() != unitClass || !other->IsAlive();
  });
}
