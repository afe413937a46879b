#pragma once
// A level for the profile tests: a container with a small model table, and stand-ins for the
// classes of the later libraries (the player, troops and units) registered under their class
// names, beside an army class of the tests' own. Each stand-in holds children and has one
// property of each save flag and a repository.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/net/SmartNetManager.h"
#include "Server/param/Repository.h"
#include "Server/player/GProfile.h"
#include "Server/support/StubServerEngine.h"
#include "Server/support/TestClasses.h"

class TestHolder : public GObj {
 public:
  // Hp is saved when it differs from the default 10, Rank always, Secret never; the repository
  // has the game's own id.
  enum : int32_t { PROP_HP = 20, PROP_RANK = 21, PROP_SECRET = 22, PROP_REPOSITORY = 38 };

  int32_t GetPropertyId(const CStr& name) override;
  CStr GetPropertyName(int32_t id) override;
  int32_t GetPropertyFlag(int32_t id) override;
  void CollectPropertyIds(PropertyIdSet& ids) override;
  bool GetPropertyById(int32_t id, GAIParam& out) override;
  bool GetDefaultProperty(int32_t id, GAIParam& out) override;
  bool SetPropertyById(int32_t id, const GAIParam& value) override;
  Repository* GetRepository() override { return &m_Repository; }
  GObj* GetChild(int index) override;
  int AddChild(GObj* child) override;
  bool RemoveChild(GObj* child) override;
  void CreateZones() override { ZoneOrder().push_back(m_ObjID); }

  // The ids of the objects whose zones were made, in call order.
  static std::vector<int32_t>& ZoneOrder();

  float m_Hp = 10.0f;
  int32_t m_Rank = 0;
  int32_t m_Secret = 0;
  Repository m_Repository;
  // Whether the object was quiet at each property set.
  std::vector<bool> m_QuietSets;
  std::vector<int32_t> m_Children;
};

// A stand-in registered under the class name of a later library's class.
template <const char* Name>
class StandIn : public TestHolder {
 public:
  static rtClass* GetClassRecord() {
    static rtClass record = {Name, static_cast<int32_t>(sizeof(StandIn)), &StandIn::CreateInstance,
                             &GObj::GetClassRecord, -1, nullptr, 0};
    return &record;
  }
  static Object* CreateInstance() { return new StandIn(); }
  rtClass* GetClass() const override { return GetClassRecord(); }
};

inline constexpr char kPlayerClass[] = "GPlayer";
// The profile keeps any tree of objects: its army need not be the unit library's.
inline constexpr char kArmyClass[] = "HostArmy";
inline constexpr char kTroopClass[] = "GTroop";
inline constexpr char kUnitClass[] = "GUnit";
using TestPlayer = StandIn<kPlayerClass>;
using TestArmy = StandIn<kArmyClass>;
using TestTroop = StandIn<kTroopClass>;
using TestUnit = StandIn<kUnitClass>;

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh level: a new container with the same models, nothing in it.
  void NewLevel();
  // An object of the model made as a level makes it, added to the parent when one is given.
  TestHolder* Make(const char* model, const char* name, TestHolder* parent = nullptr);
  TestHolder* Find(int32_t id) const;
  int32_t Model(const char* name) const { return m_container->m_Models.GetModelNum(name); }
  // Takes the commands of every packet the server sent to the local view.
  std::vector<uint8_t> TakeCommands();

  std::unique_ptr<GObjContainer> m_container;
  SmartNetManager m_net;
  StubServerEngine m_engine;
};

// "Class Model 'name' [children]" of a saved tree and of a live one, for comparing the two.
std::string DescribeSaved(const GProfileObject& saved);
std::string DescribeLive(GObj* object);
// "name=value ..." of every attribute of a saved object, in map order.
std::string DescribeAttributes(const GProfileObject& saved);
