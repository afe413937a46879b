#pragma once
// A headless game server with the real AI, unit, troop, army and site classes on a small level
// whose models and scene a test writes: a town with enter, deploy and square zones and two
// levels, a wood mine, peasant and guard troops, and the goods. The clock moves by hand, a
// quarter second per tick unless a test sets its own step, and each tick replicates as the
// program's frame does; what the server sends to the local view is kept byte for byte.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Server/ai/AIServerPart.h"
#include "Server/gameserver/GameServer.h"
#include "Server/sites/GTown.h"
#include "Server/sites/SitesServerPart.h"
#include "Server/support/StubServerEngine.h"
#include "Server/units/UnitsServerPart.h"
#include "support/EngineTest.h"

class GTroop;

// One record the server sent, as it lay on the wire.
struct TownSent {
  std::vector<uint8_t> Bytes;
  int32_t ObjID() const;
  uint8_t Command() const { return Bytes[4]; }
  uint8_t PackType() const { return Bytes[5]; }
  int32_t Int(std::size_t offset) const;
  uint16_t Word(std::size_t offset) const;
};

class TownServerTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kTickMs = 250;

  void SetUp() override;
  void TearDown() override;

  // The Properties of the town model (zones and levels), replacing the default ones.
  void SetTownProperties(const std::string& properties) { m_townProperties = properties; }
  // Scene objects after the town and the mine.
  void AddSceneObjects(const std::string& objects) { m_sceneObjects += objects; }
  void StartLevel(const std::string& saveFile = std::string());
  void WriteLevel();
  void Tick(int count = 1);
  // Ticks until the game time since the level started reaches the seconds.
  void TickUntil(float seconds);
  void Save(const std::string& file);

  GObjContainer* Container() const { return m_server->GetContainer(); }
  GTown* Town() const;
  GObj* Find(const char* name) const;
  int32_t Model(const char* name) const;
  // A troop of the model made by the container at the server point.
  GTroop* AddTroop(const char* model, const CVector& pos, int32_t belong);
  // Every record sent since the last call.
  std::vector<TownSent> TakeSent();
  static std::vector<TownSent> Only(const std::vector<TownSent>& sent, uint8_t command);

  testing_support::TempDir m_dir;
  StubServerEngine m_engine;
  AIServerPart m_ai;
  UnitsServerPart m_units;
  SitesServerPart m_sites;
  std::unique_ptr<GameServer> m_server;
  uint32_t m_now = 1000;
  uint32_t m_tickMs = kTickMs;
  // Game seconds since the level started: the sum of the ticks' steps.
  float m_time = 0.0f;
  std::string m_townProperties;
  std::string m_sceneObjects;
  // The level's files are the sample level's, read from the source tree, not the test's own.
  bool m_sampleLevel = false;
};
