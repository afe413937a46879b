#pragma once
// GAllocObj: a game object that takes up room in the world. It is listed in every cell of the
// level's spatial grid that its collision sphere touches, so sphere queries and free-place
// tests find it, and it leaves the grid before every move and enters it again afterwards.
// Units, spells, players and buildings derive from it; armies, troops, locations and triggers
// do not.

#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GSpatialGrid.h"

class GAllocObj;
using GSpatialGrid = GSpatialGridOf<GAllocObj>;

class GAllocObj : public GObj {
  RT_DECLARE_CLASS(GAllocObj)

 public:
  GAllocObj();
  ~GAllocObj() override;

  // A new, unlinked object with the constructor's defaults; the first move or update links it.
  Object* Clone() const override;
  void Update(float dt, int32_t kind) override;
  void MoveTo(const CVector& pos) override;

  // Lists the object in the cells its sphere touches; nothing without a grid.
  void LinkToGrid();
  void UnlinkFromGrid();
  // Out of the grid's queries until the next LinkToGrid or UnlinkFromGrid; cheaper than
  // UnlinkFromGrid around an update that links it again.
  void StepOutOfGrid();
  // False outside the world box or where the sphere at p would overlap a living unit.
  bool CanPlaceAt(const CVector& p) const;

  size_t GetCellLinkCount() const { return m_CellLinks.Count(); }

 private:
  GSpatialGrid::Links m_CellLinks;
};
