#pragma once
// The towns as the town key sees them: where each town the server reported stands, what the
// client holds of a town for its window, and the camera view of the last town opened with
// the key. The client's mirrors of the server's packets keep the towns and the player and
// answer through TownLookup (MirrorTowns).

#include <cstdint>
#include <vector>

#include "core/CVector.h"

struct TownSpot {
  int32_t townId = -1;
  CVector position;
};

// What the town window needs of a town record.
struct TownRecord {
  // As the server's packet gave it; checked against the model table before use.
  int32_t modelNum = -1;
  uint8_t flags = 0;
};

struct LastTownView {
  int32_t townId = -1;
  CVector position;
  float yaw = 0.0f;
  float pitch = 0.0f;
  float roll = 0.0f;
};

class TownLookup {
 public:
  virtual ~TownLookup() = default;
  // In the order of their first report.
  virtual std::vector<TownSpot> TownPositions() const = 0;
  // False when the client holds no record of the town.
  virtual bool FindTown(int32_t townId, TownRecord& record) const = 0;
  // The local player's object, through whose peer the last town's view comes back; -1 before
  // the server named it.
  virtual int32_t PlayerObjectId() const = 0;
};

class ClientMirrors;

// The towns as the client's mirrors hold them, and the player the server named.
class MirrorTowns final : public TownLookup {
 public:
  explicit MirrorTowns(const ClientMirrors& mirrors) : m_mirrors(mirrors) {}
  std::vector<TownSpot> TownPositions() const override;
  bool FindTown(int32_t townId, TownRecord& record) const override;
  int32_t PlayerObjectId() const override;

 private:
  const ClientMirrors& m_mirrors;
};

// The town nearest to the point by horizontal distance, a later town winning a tie, when it
// lies below the reach; -1 otherwise.
int32_t NearestTown(const std::vector<TownSpot>& towns, const CVector& from, float reach);
