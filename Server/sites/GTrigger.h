#pragma once
// GTrigger: an invisible game object that runs a piece of the mission's Lua script when
// something happens on the map. The level's trigger document gives it the events it waits for
// (and the named objects that send them), an optional period and the script body, which
// becomes the global function "trigger<name>". At game start it subscribes to the named
// objects; every event it hears adds the ids it concerns to its list and arms it, and its next
// update calls the function with the trigger itself and empties the list. Scripts keep their
// state in the trigger's counter and named variables.

#include <cstdint>
#include <map>
#include <vector>

#include "Server/gameserver/GObj.h"

// Trigger states, saved by name.
enum GTriggerState : int32_t {
  TS_EVENTWAIT = 0,
  TS_ACTION = 1,
  TS_OFF = 2,
};

class GTrigger : public GObj {
  RT_DECLARE_CLASS(GTrigger)

 public:
  struct EventEntry {
    int32_t EventID;
    CStr ObjName;
  };

  GTrigger();
  ~GTrigger() override;

  Object* Clone() const override;
  bool IsInCinematicList() const override { return true; }

  bool GetPropertyById(int32_t id, GAIParam& out) override;
  bool GetDefaultProperty(int32_t id, GAIParam& out) override;
  int32_t GetPropertyFlag(int32_t id) override;
  void CollectPropertyNames(PropertyNameMap& names) override;
  void CollectPropertyIds(PropertyIdSet& ids) override;
  int32_t GetPropertyId(const CStr& name) override;
  CStr GetPropertyName(int32_t id) override;

  int OnEvent(const GAIEvent& event) override;
  // Runs the script when armed and ready.
  void Update(float dt, int32_t kind) override;
  // The trigger's element of the level's trigger document (or of a save game).
  void LoadFromXML(XmlDocument* document, XmlNode* element) override;
  void LoadState(XmlDocument* document, XmlNode* element) override;
  void SaveState(XmlDocument* document, XmlNode* element) override;
  // The player of the first listed object that still exists.
  GObj* GetPlayer() override;

  // Switches the trigger on: counter 0, subscriptions made, the period started.
  void Activate();
  // Switches it off and withdraws the subscriptions; a pending period event is dropped.
  void Deactivate();

  int32_t GetTriggeredObjectAmount() const { return static_cast<int32_t>(m_ObjectIDs.size()); }
  // -1 outside the list.
  int32_t GetTriggeredObjectID(int32_t num) const;
  void AddTriggeredObjectID(int32_t id) { m_ObjectIDs.push_back(id); }
  // Stops at the end of the int32 range.
  int32_t IncCount();
  // The variable of that name; a missing one is added undefined.
  GAIParam& Var(const CStr& name) { return m_Variables[name]; }

  // A name that can follow "trigger" in a Lua name: letters, digits and underscores only.
  static bool IsPlainName(const CStr& name);
  static const char* StateName(int32_t state);

  static void RegisterProperties();

  std::map<CStr, GAIParam> m_Variables;
  int32_t m_State = TS_EVENTWAIT;
  // A saved state was read: the level's "active" and the game start's activation do not
  // apply.
  bool m_StateLoaded = false;
  int32_t m_Count = 0;
  // Seconds between two period events.
  float m_Pause = 1.0f;
  int32_t m_ScriptReady = 0;
  CStr m_FunctionName;
  std::vector<int32_t> m_ObjectIDs;
  std::vector<EventEntry> m_Events;

 private:
  static GObjPropertyTable& TriggerTable();
  void Arm();
  void AddOnce(int32_t id);
  void AddParam(const GAIParam& param);
  void OnPeriod();
  void OnGameStart();
  // GE_SUBSCRIBE or GE_UNSUBSCRIBE to every named object of the event list.
  void SendSubscriptions(int32_t eventId, bool logMissing) const;
  void ReadEvents(XmlDocument* document, XmlNode* element);
  void ReadScript(XmlDocument* document, XmlNode* element);
  void CallScript();
  // The trigger as the sandbox's log line names its run.
  CStr RunName() const;

  // A period event was handled since the last update: a second one in the same delivery is
  // a duplicate chain and ends.
  bool m_PeriodHandled = false;
};
