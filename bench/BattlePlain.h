#pragma once
// The plain version of a battle for the battle benchmark: the same two armies of units as plain
// records, each tick every living unit picks the nearest enemy (a bucket grid of 4-unit cells),
// runs at it, and strikes it on its attack delay within reach; a unit without hit points is
// gone. No decision files, events, modifiers, grids of passability or path searches.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/CVector.h"

namespace bench_support {

class PlainBattle {
 public:
  struct Unit {
    CVector Pos;
    int32_t Side = 0;
    float Hp = 100.0f;
    float Damage = 10.0f;
    float Cooldown = 0.0f;
    int32_t Target = -1;
  };

  static constexpr float kWorld = 128.0f;
  static constexpr float kCell = 4.0f;
  static constexpr int32_t kCells = static_cast<int32_t>(kWorld / kCell);
  static constexpr float kReach = 1.9f;
  static constexpr float kRunSpeed = 5.0f;
  static constexpr float kAttackDelay = 2.0f;

  // A unit of the side at the point, dealing the damage per blow.
  void Add(const CVector& pos, int32_t side, float hp, float damage) {
    Unit unit;
    unit.Pos = pos;
    unit.Side = side;
    unit.Hp = hp;
    unit.Damage = damage;
    m_units.push_back(unit);
  }

  void Tick(float dt) {
    Rebucket();
    for (size_t i = 0; i < m_units.size(); ++i) Step(static_cast<int32_t>(i), dt);
  }

  // The units of the side that still live.
  int32_t Living(int32_t side) const {
    return static_cast<int32_t>(
        std::count_if(m_units.begin(), m_units.end(), [side](const Unit& u) { return u.Side == side && u.Hp > 0.0f; }));
  }

 private:
  static int32_t CellOf(float v) { return std::clamp(static_cast<int32_t>((v + kWorld * 0.5f) / kCell), 0, kCells - 1); }

  void Rebucket() {
    m_buckets.assign(static_cast<size_t>(kCells) * kCells, {});
    for (size_t i = 0; i < m_units.size(); ++i) {
      const Unit& u = m_units[i];
      if (u.Hp > 0.0f) m_buckets[static_cast<size_t>(CellOf(u.Pos.y) * kCells + CellOf(u.Pos.x))].push_back(static_cast<int32_t>(i));
    }
  }

  // The nearest living enemy, searched ring by ring of cells; -1 when none.
  int32_t Nearest(const Unit& self) const {
    const int32_t cx = CellOf(self.Pos.x);
    const int32_t cy = CellOf(self.Pos.y);
    int32_t best = -1;
    float bestDistance = 1.0e9f;
    for (int32_t ring = 0; ring < kCells && best == -1; ++ring) {
      for (int32_t y = cy - ring; y <= cy + ring; ++y) {
        for (int32_t x = cx - ring; x <= cx + ring; ++x) {
          const bool onRing = std::abs(x - cx) == ring || std::abs(y - cy) == ring;
          if (!onRing || x < 0 || y < 0 || x >= kCells || y >= kCells) continue;
          for (int32_t other : m_buckets[static_cast<size_t>(y * kCells + x)]) {
            const Unit& o = m_units[static_cast<size_t>(other)];
            if (o.Side == self.Side) continue;
            const float d = (o.Pos - self.Pos).length();
            if (d < bestDistance) {
              bestDistance = d;
              best = other;
            }
          }
        }
      }
    }
    return best;
  }

  void Step(int32_t index, float dt) {
    Unit& u = m_units[static_cast<size_t>(index)];
    if (u.Hp <= 0.0f) return;
    if (u.Target == -1 || m_units[static_cast<size_t>(u.Target)].Hp <= 0.0f) u.Target = Nearest(u);
    if (u.Target == -1) return;
    Unit& target = m_units[static_cast<size_t>(u.Target)];
    const CVector to = target.Pos - u.Pos;
    const float distance = to.length();
    u.Cooldown -= dt;
    if (distance > kReach) {
      u.Pos = u.Pos + to * (std::min(kRunSpeed * dt, distance - kReach) / distance);
      return;
    }
    if (u.Cooldown > 0.0f) return;
    u.Cooldown = kAttackDelay;
    target.Hp -= u.Damage;
  }

  std::vector<Unit> m_units;
  std::vector<std::vector<int32_t>> m_buckets;
};

}  // namespace bench_support
