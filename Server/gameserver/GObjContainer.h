#pragma once
// GObjContainer: the one registry of the game's objects, by id, by name and by player. It
// creates objects from model numbers and owns the model table, the game rules and the perk
// table. The game server creates it by class name and publishes it as the process-wide
// container (Instance) and to scripts as "g_ObjContainer".
//
// The container holds one reference of each registered object: registering adds none,
// RemoveDeleted and Clear release it.

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "Server/gameserver/DisplayNames.h"
#include "Server/gameserver/GModelTable.h"
#include "Server/gameserver/GameRules.h"
#include "Server/param/GAIParam.h"
#include "Server/param/GPerkTable.h"
#include "core/CVector.h"
#include "core/Object.h"
#include "core/stringW.h"
#include "core/stringvok.h"

class GObj;

class GObjContainer : public Object {
  RT_DECLARE_CLASS(GObjContainer)

 public:
  GObjContainer();
  ~GObjContainer() override;

  // A new, empty container.
  Object* Clone() const override;

  // Registers the object under the id (-1: the next free one) and returns its id. A taken id
  // goes to a fresh one, with a warning, so that no two objects share an id.
  // An id outside 0 to kMaxObjID goes to a fresh one as well.
  int32_t Add(GObj* object, int32_t id);
  // The next free id; past kMaxObjID the lowest id no object holds.
  int32_t NewObjID();
  // Raises the next id to a save's counter, which holds ids of objects gone before the save.
  void RestoreNextObjID(int32_t saved) { m_NextObjID = std::max(m_NextObjID, std::min(saved, kMaxObjID + 1)); }

  static constexpr int32_t kMaxObjID = 0x7FFFFFFE;

  virtual GObj* GetEntityByObjID(uint32_t id) const;
  // The first object of that exact name.
  GObj* GetEntityByObjName(const CStr& name) const;
  // The first object of class exactly GPlayer owned by the player id.
  GObj* GetPlayer(int32_t playerId) const;
  CStrW GetObjectDisplayName(const CStr& name) const;
  void SetObjectDisplayName(const CStr& name, const CStrW& text) { m_ObjectNames[name] = text; }

  // The new object's id, -1 when the model or its class is unknown.
  int32_t CreateEntity(int32_t modelNum, const char* name, const CVector& pos, float angleDeg, int32_t parentId,
                       int32_t id);
  // CreateEntity under a fresh id, then the owner and the object's children.
  int32_t CreateNewObject(int32_t modelNum, const char* name, const CVector& pos, float angleDeg, int32_t parentId,
                          int32_t belongId);
  // A plain decoration showing an engine model, without a model number. With eraseAfterTtl
  // the time to live counts down: a positive one deletes the dummy at the end, else it hides.
  int32_t CreateDummy(const char* engineModelName, const char* name, const CVector& pos, float angleDeg,
                      float scale, int32_t parentId, int32_t belongId, float ttl, bool eraseAfterTtl);

  // What scripts ask of the container (bodies in GObjContainerScript.cpp). The ids of the
  // placed objects whose spheres meet the sphere, of exactly the class unless the name is
  // null, empty, "all" or "All"; a GAIPARAM_NUM_LIST, empty when none is near.
  GAIParam GetObjList(const char* className, const CVector& centre, float radius) const;
  // A message box (kind 0 message, 1 quest started, 2 done, 3 log, 4 log and message,
  // 5 failed) to the player's peer, or to every peer without a player.
  void MessageBox(int32_t kind, int32_t textId, GObj* player) const;
  // Shows (show != 0) or removes the counter box; texts longer than the packet's field are cut.
  void CounterBox(int32_t show, const char* text, const char* secondText, int32_t number, GObj* player) const;
  // Writes the unit and troop models' figures to the log.
  void UnitsStatistic() const;

  // Drops the objects marked deleted, keeping the order of the rest.
  void RemoveDeleted();
  // Drops every object, the model table and the display names; ids start again at 0.
  void Clear();

  const std::vector<GObj*>& GetObjects() const { return m_Objects; }
  const std::map<int32_t, GObj*>& GetObjectMap() const { return m_ObjectMap; }

  // The process-wide container, null outside a game; its model table becomes the game's model
  // catalogue while it is installed.
  static GObjContainer* Instance();
  static void SetInstance(GObjContainer* container);

  GModelTable m_Models;
  GameRules m_GameRules;
  GPerkTable m_Perks;
  // 1 while a save game is written: objects then write their ids and run-time state.
  int32_t m_RuntimeSave = 0;
  int32_t m_SceneVersion = 0;
  int32_t m_NextObjID = 0;

 private:
  // Takes a counted reference of a new object of the class, null when it cannot be made.
  GObj* NewObject(const CStr& className) const;
  // Facing, collision radius and InitFromProperties, the last steps of every creation.
  static void FinishCreation(GObj* object, float angleDeg);

  std::vector<GObj*> m_Objects;
  std::map<int32_t, GObj*> m_ObjectMap;
  // The same entries for finding by id, which every parent and target lookup does.
  std::unordered_map<int32_t, GObj*> m_ById;
  DisplayNameTable m_ObjectNames;
};

// Registers the game server's run-time classes (GObj, GObjContainer) and GObj's property
// names with the Kernel; repeated calls change nothing.
void RegisterGameServerClasses();
