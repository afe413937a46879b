#pragma once
// AIServices: what the game server and its model table use of the AI manager. The ai library's
// AIManager implements it and publishes itself here when it becomes the instance; the game
// server never names the ai library.

#include <cstdint>

class AIServices {
 public:
  static constexpr uint16_t kNoMatrix = 0xFFFF;

  virtual ~AIServices() = default;
  // The index of the decision matrix loaded under the name, kNoMatrix when there is none.
  virtual uint16_t FindMatrix(const char* name) = 0;
  // Loads the decision file of that name (a failed load still takes an index, with no matrix).
  virtual void LoadMatrix(const char* name) = 0;
  // The step length of the tick being run, in seconds; game objects count their time-outs
  // down by it. The manager stores it before the objects update.
  virtual float GetTimeStep() const { return 0.0f; }
  // Writes the registered functions and matrices to the log (a server debug key asks for it).
  virtual void Dump() const {}
};

// The process-wide AI manager, null outside a game. The caller keeps it alive while it is set.
void SetAIServices(AIServices* services);
AIServices* GetAIServices();
