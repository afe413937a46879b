#pragma once
// An AI manager that knows the decision files of a list and records what it was asked to load.
// Installed as the server's AI services for the life of the object.

#include <string>
#include <vector>

#include "Server/gameserver/AIServices.h"

class StubAIServices final : public AIServices {
 public:
  StubAIServices() : m_previous(GetAIServices()) { SetAIServices(this); }
  ~StubAIServices() override { SetAIServices(m_previous); }
  StubAIServices(const StubAIServices&) = delete;
  StubAIServices& operator=(const StubAIServices&) = delete;

  // Decision files that load; any other name fails to load but still takes an index.
  std::vector<std::string> Files;
  // The names in the order they were loaded; a matrix's index is its place here.
  std::vector<std::string> Loaded;
  std::vector<bool> HasMatrix;

  uint16_t FindMatrix(const char* name) override {
    for (std::size_t i = 0; i < Loaded.size(); ++i) {
      if (Loaded[i] == name && HasMatrix[i]) return static_cast<uint16_t>(i);
    }
    return kNoMatrix;
  }

  void Dump() const override { ++Dumps; }
  mutable int Dumps = 0;

  void LoadMatrix(const char* name) override {
    for (const std::string& loaded : Loaded) {
      if (loaded == name) return;
    }
    Loaded.push_back(name);
    bool known = false;
    for (const std::string& file : Files) known = known || file == name;
    HasMatrix.push_back(known);
  }

 private:
  AIServices* m_previous;
};
