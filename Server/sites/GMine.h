#pragma once
// GMine: a building where troops load a resource. It keeps no stock: a harvesting troop goes
// to its enter point, announces itself (GE_OBJECT_ENTERS_OBJECT), waits the rules' loading
// time and adds the model's load of the resource to its own goods. The mine owns an enter zone
// (at its own position unless its model places one), plays its working animation while troops
// load and tells the clients its state as a mine that belongs to nobody.

#include <cstdint>

#include "Server/sites/GBuilding.h"

class GMine : public GBuilding {
  RT_DECLARE_CLASS(GMine)

 public:
  // The working animation, and the enter zone the mine makes when its model has none.
  static constexpr int32_t kWorkAnimation = 2;
  static constexpr float kEnterRadius = 3.0f;

  GMine();
  ~GMine() override;

  Object* Clone() const override;
  // A troop that announces itself starts the work, or lengthens it by one cycle.
  int OnEvent(const GAIEvent& event) override;
  // Works (animation 2) while the work's time runs; nothing else.
  void Update(float dt, int32_t kind) override;
  // Sent whether or not the mine has an engine model.
  void SendState() override;
  void FillServerPacket(CServerPacket& packet) override;
  // The building's zones, and an enter zone at the mine when none of them is one.
  void CreateZones() override;
};
