#pragma once
// GObj: the base of every server-side game object (units, troops, armies, players, spells,
// buildings, chests, locations, triggers and plain visual dummies). It carries the object's
// id, model, owner, parent, place and facing, its state flags, a time to live, a timed walk,
// an animation time-out, its event subscribers and the modifiers waiting to be applied, and
// gives every operation the server calls on an object a default that a plain object uses.
//
// Positions are server coordinates, centred on the map; scripts, scenes and packets use
// client coordinates (ServerToClient, ClientToServer). The facing is a direction vector:
// angle 0 faces -y.

#include <cstdint>
#include <vector>

#include "Server/gameserver/GObjPropertyTable.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "Server/param/GAIParam.h"
#include "Server/param/GModifier.h"
#include "Server/param/PerkTarget.h"
#include "core/CVector.h"
#include "core/Object.h"
#include "core/stringvok.h"

struct EffectRef;
class GAIStateBase;
class GPerk;
class Repository;
struct GAIEvent;
class XmlDocument;
class XmlNode;

// State bits of GObj::m_Flags.
enum GObjFlag : uint32_t {
  // The object has an engine model: only such objects are replicated.
  GOBJ_VISIBLE = 0x1,
  // The next server packet creates the object on the clients instead of updating it.
  GOBJ_CREATE_PENDING = 0x2,
  GOBJ_DELETED = 0x4,
  GOBJ_HIDDEN = 0x8,
  GOBJ_SELECTED = 0x10,
  GOBJ_TIMEOUT_RUNNING = 0x40,
  GOBJ_DESTROYED = 0x80,
  GOBJ_POS_STATE_4 = 0x100,
  GOBJ_IN_CINEMATIC = 0x200,
};

// One event's subscribers.
struct GObjSubscription {
  int32_t EventID = 0;
  std::vector<int32_t> Objects;
};

// Property ids of GObj; subclasses number theirs from 8 up.
enum GObjPropertyId : int32_t {
  PROP_POS = 0,
  PROP_SERVER_POS = 1,
  PROP_BELONG = 2,
  PROP_MODEL_NAME = 3,
  PROP_MODEL_NUM = 4,
  PROP_ANGLE = 5,
  PROP_NAME = 6,
  PROP_PREV_MODEL_NAME = 7,
  PROP_CLASS_NAME = 70,
};

class GObj : public Object, public IPerkTarget {
  RT_DECLARE_CLASS(GObj)

 public:
  static constexpr int32_t kNoPlayer = 1000;

  GObj();
  ~GObj() override;

  // The engine's generic child list and numeric properties stay reachable beside the game's.
  using Object::AddChild;
  using Object::GetProperty;
  using Object::RemoveChild;
  using Object::SetProperty;

  // A new object of the same class with the constructor's defaults; nothing is copied.
  Object* Clone() const override;

  virtual bool IsInCinematicList() const { return (m_Flags & GOBJ_IN_CINEMATIC) != 0; }
  virtual bool NeedsSend() const;
  virtual void Remove();
  virtual int InitFromProperties();
  virtual Repository* GetRepository();
  virtual GAIStateBase* GetAIState();

  // Properties by id and by name; each class handles its own ids and passes the rest down.
  virtual bool GetPropertyById(int32_t id, GAIParam& out);
  virtual bool GetDefaultProperty(int32_t id, GAIParam& out);
  virtual int32_t GetPropertyFlag(int32_t id);
  virtual void CollectPropertyNames(PropertyNameMap& names);
  virtual void CollectPropertyIds(PropertyIdSet& ids);
  virtual GAIParam GetProperty(const CStr& name);
  virtual GAIParam GetDefaultPropertyByName(const CStr& name);
  virtual GAIParam GetDefaultPropertyValue(int32_t id);
  virtual GAIParam GetPropertyValue(int32_t id);
  virtual int32_t GetPropertyId(const CStr& name);
  virtual CStr GetPropertyName(int32_t id);
  virtual bool SetPropertyById(int32_t id, const GAIParam& value);
  virtual bool SetProperty(const CStr& name, const GAIParam& value);

  virtual int AcceptPerk(const GPerk& perk, bool apply);
  // Answers GE_SUBSCRIBE and GE_UNSUBSCRIBE; 1 when the event was handled.
  virtual int OnEvent(const GAIEvent& event);
  virtual bool Intersects(const GObj& other) const;
  // dt in seconds; the server passes update kind 2.
  virtual void Update(float dt, int32_t kind);
  virtual void HandleClientCommand(const CClientPacket& packet);
  virtual void MoveStep(float dt);
  virtual void UpdateState(float dt);
  virtual void ApplyModifiers();
  // 1 when the modifier named a property of the object.
  virtual int ApplyModifier(const GModifier& modifier);
  virtual GObj* GetChild(int index);
  // Detaches the child from its old parent; classes that hold children then add it.
  virtual int AddChild(GObj* child);
  virtual void CreateChildren();
  virtual void LogDebugInfo();
  virtual void LoadFromXML(XmlDocument* document, XmlNode* element);
  virtual void LoadState(XmlDocument* document, XmlNode* element);
  virtual void SaveToXML(XmlDocument* document, XmlNode* element);
  virtual void SaveState(XmlDocument* document, XmlNode* element);
  virtual void CreateZones();
  virtual void SetBelong(int32_t playerId);
  // The first object up the parent chain (the object included) whose class is exactly GPlayer.
  virtual GObj* GetPlayer();
  virtual GObj* GetParent();
  // The top of the parent chain; none when the chain names an object that is gone.
  virtual GObj* GetOwner();
  virtual bool RemoveChild(GObj* child);
  // Turns the facing by the angle about the z axis.
  virtual void SetRotation(float radians);
  virtual void MoveTo(const CVector& pos);

  // Orders. Without an AI state the object acts on its own fields.
  virtual void WalkToName(const CStr& name);
  virtual void WalkToObj(GObj* target);
  virtual void WalkToID(int32_t id);
  // Both in client coordinates.
  virtual void WalkToPos(const CVector& pos, const CVector& lookToPos);
  // Param1: a VECTOR point (client coordinates), a FLOAT id, a STRING object name or any value
  // as it stands; Param2, when a VECTOR, the point to look towards.
  virtual void AttackWalk(const GAIParam& param1, const GAIParam& param2);
  // The target and facing parameters of an attack-walk order as AttackWalk reads them; false
  // when a name names no object.
  static bool AttackWalkParams(const GAIParam& param1, const GAIParam& param2, GAIParam& target, GAIParam& look);
  virtual void AttackObj(GObj* target);
  virtual void AttackID(int32_t id);
  virtual void HoldPosition();
  virtual void Stop();
  virtual void Hide();
  virtual void Show();
  virtual void StackOpen();
  virtual void StackClose();
  virtual void StackLoop();
  virtual void Ressurection();
  // Puts the repository's things on the ground as objects, at the place PrepareDrop gives.
  virtual void DropAll();
  // Readies the things for a drop (a troop takes off its artifacts) and gives where they go;
  // false for a class that drops nothing, as a plain object.
  virtual bool PrepareDrop(CVector& place);
  // Sets the time to live; the count-down is started by the creator.
  virtual void SetTTL(float seconds);
  virtual void SetWalkTime(float seconds);
  virtual void PlayAnimation(int32_t animationId, float seconds);
  // The amount of the model's item in the object's repository; 0 without either.
  virtual int GetThingAmount(const char* modelName);
  virtual void AddThing(const char* modelName, int32_t amount);
  // Takes up to the amount and returns what it took.
  virtual int GiveUpThing(const char* modelName, int32_t amount);

  // Replication to the clients and client-side effects (GObjReplication.cpp). Records are
  // built from their zero-filled defaults, so equal states send equal bytes.
  // Broadcasts the object's server record when it differs from the last one sent.
  virtual void SendState();
  // Fills the object's server record and broadcasts it when it differs from the last one sent.
  void SendServerRecord();
  virtual void FillServerPacket(CServerPacket& packet);
  // Writes the position part (offsets 0-14) of a PACKET_POSITION or PACKET_SERVER record.
  virtual void FillPositionPacket(SimpleNetPacket& packet);
  // Every byte but the PackType alike; a create followed by the same state as an update says
  // nothing new, the create carried all of it.
  static bool SameServerState(const CServerPacket& last, const CServerPacket& next);
  // A new client effect at the object, attached to it with flag 0x8 or 0x10; its id, or -1.
  int32_t ShowEffect(int32_t effectId, int32_t lifeMs, uint8_t flags);
  // The effect with its time and flags at the object; nothing for an effect no item server holds.
  void ShowEffect(const EffectRef& effect);
  // A new client effect at a server position, never attached; its id, or -1.
  int32_t ShowTimedEffect(int32_t effectId, const CVector& pos, int32_t lifeMs);
  // Ends the effect at once, or after the delay in seconds.
  void RemoveEffect(int32_t effectId, float delay);
  // "<effect> [time] [letters]" shown at the object, or at a server position.
  void PutEffect(const CStr& text);
  void PutEffectToPos(const CStr& text, const CVector& pos);
  // A plain object (GObj, GAllocObj) shows another engine model from its next SendState on.
  virtual void SetNewEngineModel(const CStr& name);

  // IPerkTarget.
  CStr GetPerkClassName() const override { return GetClassName(); }
  GAIParam GetPerkProperty(const CStr& name) override { return GetProperty(name); }
  void ApplyPerkModifier(const GModifier& modifier) override { ApplyModifier(modifier); }

  void SetTo(const CVector& pos, float scale);
  // The collision radius becomes half the size's length.
  void SetSize(const CVector& size);
  // A radius read from a model or a save that is wider than the map (or no number) becomes
  // the map's width, with a log line: it would link the object into every cell of the grid.
  void ClampColRadius();
  // Marks the object deleted and tells its subscribers and parent (GE_OBJECT_DIE).
  void SetDeletedStatus(int32_t senderId);
  void SetTimeOut(float seconds);
  // Counts the time-out down by the tick's step; true (and the time-out bit cleared) once it
  // has run out.
  bool UpdateTimeOut();
  bool IsTimeOutSet() const { return (m_Flags & GOBJ_TIMEOUT_RUNNING) != 0; }
  bool IsAlive() const { return (m_Flags & (GOBJ_DELETED | GOBJ_HIDDEN | GOBJ_DESTROYED)) == 0; }
  // The facing in degrees.
  float GetAngle() const;

  // A subscriber hears the event from this object; the parent always hears it anyway.
  void Subscribe(int32_t eventId, int32_t subscriberId);
  void Unsubscribe(int32_t eventId, int32_t subscriberId);
  int32_t FindSubscription(int32_t eventId) const;
  // Posts the event to every subscriber of it, then to the parent.
  void NotifySubscribers(int32_t eventId, float timeOut, const GAIParam& param1, const GAIParam& param2);
  void NotifySubscribers(int32_t eventId);

  // Puts the footprint of the object's scene node on the passability grids and tells the
  // clients; nothing when the scene has no footprint for the object.
  void SetToMap();
  // Sets the height to the ground's under the object.
  void SnapToGround();
  // The name of the model's type constant; "Undefined" for an object without a model.
  CStr GetType() const;
  // The debug label over the object: its id as an unsigned number and its time to live.
  CStr GetDebugIdText() const;

  // Modifiers waiting for ApplyModifiers.
  void AddModifier(const CStr& propertyName, const CStr& text);
  // The modifier, sent by this object, waits in the receiver's list.
  void Send(GObj* receiver, const CStr& propertyName, const CStr& text);
  void PushModifier(const GModifier& modifier);

  // GObj's property names; repeated calls change nothing.
  static void RegisterProperties();
  static void RegisterProperty(const CStr& name, int32_t id, int32_t flag);

  // Half the map's width: LEVELSIZE x 32 x 0.5 of the current level (0 without one).
  static float HalfLevelExtent();
  static CVector ServerToClient(const CVector& server);
  static CVector ClientToServer(const CVector& client);

  uint32_t m_Flags = GOBJ_CREATE_PENDING;
  CVector m_Dir{0.0f, -1.0f, 0.0f};
  CVector m_Up{0.0f, 0.0f, 1.0f};
  float m_Mass = 0.785f;
  float m_Velocity = 0.0f;
  float m_Scale = 1.0f;
  int32_t m_ModelNum = -1;
  int32_t m_PrevModelNum = -1;
  int32_t m_ActionID = 0;
  int32_t m_ObjID = -1;
  // -1: the object has no visual of its own.
  int32_t m_EngineModelID = -1;
  int32_t m_ParentID = -1;
  // The model's TYPE_, GROUP_ and PROF_ bits.
  int32_t m_Type = 0;
  // Seconds of the general count-down (GOBJ_TIMEOUT_RUNNING).
  float m_TimeOut = 0.0f;
  CStr m_Name;
  int32_t m_Belong = kNoPlayer;
  std::vector<GModifier> m_Modifiers;
  std::vector<GObjSubscription> m_Recipients;
  CServerPacket m_LastServerPacket;
  // True from creation until the end of the next Update.
  bool m_JustCreated = true;
  bool m_OnMap = false;
  // A loaded state asked for SetToMap; the next Update runs it.
  bool m_SetToMapPending = false;
  CStr m_EngineModelName;
  // The animation forced by PlayAnimation and its seconds left.
  int32_t m_AnimationID = -1;
  float m_AnimationTime = 0.0f;
  // Seconds of the timed walk (0: no walk) and seconds left.
  float m_WalkTime = 0.0f;
  float m_WalkLeft = 0.0f;
  // When the time to live runs out: delete the object, or hide it.
  bool m_EraseAfterTTL = false;
  CVector m_WalkTarget;
  // The object whose position ends the walk, -1 for the fixed point m_WalkTarget.
  int32_t m_WalkTargetID = -1;
  CVector m_WalkStart;
  bool m_TTLActive = false;
  // Seconds.
  float m_TTL = 0.0f;
  // Set while the level loader builds the object: a model change then sends no destroy.
  bool m_Loading = false;
  // The state changed since the last replication.
  bool m_Changed = true;
  CVector m_Pos;
  float m_ColRadius = 0.5f;

 protected:
  static GObjPropertyTable& PropertyTable();
  // The AI command of an attack order; units choose by their weapons.
  virtual int32_t GetAttackCommand() const;
  // An object of this very class (a class record compared by identity).
  bool IsExactly(const char* className) const;

 private:
  void UpdateAnimation(float dt);
  void UpdateTTL(float dt);
  void UpdateWalk(float dt);
  // A new model by property or modifier; tells the clients to drop the old visual first.
  void ChangeModel(int32_t modelNum);
  void SendDestroy() const;
  void ApplyModelModifier(const GModifier& modifier);
  // Starts a walk from here; the default walk time is the time to live.
  void BeginWalk();
  // A walk towards the object, or no walk for -1.
  void BeginWalkToID(int32_t id);
  bool PushOrder(int32_t command, const GAIParam& param1, const GAIParam& param2);
  // The repository and the model of the name, or false without either.
  bool FindThing(const char* modelName, Repository*& repository, int32_t& modelNum);
  void SaveRecipients(XmlDocument* document, XmlNode* runtime) const;
  void LoadRecipients(XmlDocument* document, XmlNode* runtime);
  void SaveModifiers(XmlDocument* document, XmlNode* runtime) const;
  void LoadModifiers(XmlDocument* document, XmlNode* runtime);
};
