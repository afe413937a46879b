/*
 * Runs a level script when events the trigger listens for arrive. Loading reads the event list and
 * turns the script text into a function named after the trigger; the game start then subscribes to
 * the named objects and starts the period. Incoming events collect object ids and arm the trigger,
 * and its next Update calls the function once for all of them and clears the ids. The state links
 * these parts: it waits, is armed, or is off, and an off trigger cannot be armed. Loading must
 * therefore come before the game start event.
 */
#include "Server/sites/GTrigger.h"

#include <cctype>
#include <limits>

#include "Server/ai/ProcessManager.h"
#include "Server/gameserver/AIServices.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/XmlAttributes.h"
#include "Server/sites/GTriggerScript.h"
#include "Server/sites/SitesXml.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "script/ScriptError.h"
#include "script/ScriptSandbox.h"
#include "script/vokScriptServer.h"
#include "script/funcStack.h"

namespace {

GObjContainer* Container() { return GObjContainer::Instance(); }

CStr EventName(int32_t id) { return g_ProcessManager ? g_ProcessManager->GetEventName(id) : CStr("Unknown"); }

// 0 stands for no event: ReadEvents skips an entry whose name gives it.
int32_t EventId(const char* name) { return g_ProcessManager && name ? g_ProcessManager->GetEventId(CStr(name)) : 0; }

void PostEvent(int32_t eventId, int32_t recipient, int32_t sender, float timeOut, const GAIParam& param1) {
  GAIEvent event;
  event.EventID = eventId;
  event.RecipientID = recipient;
  event.SenderID = sender;
  event.TimeOut = timeOut;
  event.Param1 = param1;
  PostGameEvent(event);
}

void LogScriptError(int32_t code) {
  CStr text;
  FormatScriptError(text, code);
  VOK_LOG(LOG_ERROR, text.c_str());
}

}  // namespace

RT_IMPLEMENT_CLASS(GTrigger, GObj, GTriggerExportTable())

GTrigger::GTrigger() = default;

GTrigger::~GTrigger() = default;

// The copy is a fresh trigger; name, events and script are not carried over.
Object* GTrigger::Clone() const { return new GTrigger(); }

// Built on first use and shared by all triggers, so it does not depend on the order in which
// statics are initialised.
GObjPropertyTable& GTrigger::TriggerTable() {
  static GObjPropertyTable table;
  return table;
}

// These entries take precedence over GObj's, because the lookups below ask this table first; that
// is how the listed properties are kept out of a trigger's save.
void GTrigger::RegisterProperties() {
  GObjPropertyTable& table = TriggerTable();
  for (const auto& [name, id] : {std::pair<const char*, int32_t>{"pos", PROP_POS},
                                 {"Server_Pos", PROP_SERVER_POS},
                                 {"Angle", PROP_ANGLE},
                                 {"ModelName", PROP_MODEL_NAME},
                                 {"ModelNum", PROP_MODEL_NUM},
                                 {"Belong", PROP_BELONG}}) {
    table.Register(name, id, PROPERTY_SAVE_NEVER);
  }
  // The value and the default are both "GTrigger", so saving changed values alone would leave it
  // out.
  table.Register("ClassName", PROP_CLASS_NAME, PROPERTY_SAVE_ALWAYS);
}

bool GTrigger::GetPropertyById(int32_t id, GAIParam& out) {
  if (id != PROP_CLASS_NAME) return GObj::GetPropertyById(id, out);
  out = GAIParam(CStr("GTrigger"));
  return true;
}

bool GTrigger::GetDefaultProperty(int32_t id, GAIParam& out) {
  if (id != PROP_CLASS_NAME) return GObj::GetDefaultProperty(id, out);
  out = GAIParam(CStr("GTrigger"));
  return true;
}

int32_t GTrigger::GetPropertyFlag(int32_t id) {
  const int32_t flag = TriggerTable().GetFlag(id);
  // PROPERTY_SAVE_CHANGED is read as no entry of its own and passes the question to GObj, so
  // registering a property here with that flag has no effect.
  return flag != PROPERTY_SAVE_CHANGED ? flag : GObj::GetPropertyFlag(id);
}

void GTrigger::CollectPropertyNames(PropertyNameMap& names) {
  TriggerTable().CollectNames(names);
  GObj::CollectPropertyNames(names);
}

void GTrigger::CollectPropertyIds(PropertyIdSet& ids) {
  TriggerTable().CollectIds(ids);
  GObj::CollectPropertyIds(ids);
}

int32_t GTrigger::GetPropertyId(const CStr& name) {
  const int32_t id = TriggerTable().GetId(name);
  return id != GObjPropertyTable::kNoProperty ? id : GObj::GetPropertyId(name);
}

CStr GTrigger::GetPropertyName(int32_t id) {
  CStr name = TriggerTable().GetName(id);
  return name.empty() ? GObj::GetPropertyName(id) : name;
}

// Accepts "Gate_2" but not "gate-2" or an empty name. A leading digit is fine, because the
// function name puts "trigger" in front.
bool GTrigger::IsPlainName(const CStr& name) {
  if (name.empty()) return false;
  for (const char* p = name.c_str(); *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // Bytes from 0x80 up are refused first, since isalnum may accept them under some locales. The
    // unsigned cast above matters as well: isalnum is undefined for negative values.
    if (c >= 0x80 || !(std::isalnum(c) || c == '_')) return false;
  }
  return true;
}

const char* GTrigger::StateName(int32_t state) {
  switch (state) {
    case TS_EVENTWAIT: return "TS_EVENTWAIT";
    case TS_ACTION: return "TS_ACTION";
    case TS_OFF: return "TS_OFF";
    default: return "";
  }
}

// Stops at the int32 maximum instead of overflowing. Activate sets it back to 0.
int32_t GTrigger::IncCount() {
  if (m_Count < std::numeric_limits<int32_t>::max()) ++m_Count;
  return m_Count;
}

// An index out of range gives -1. The ids are there for the running script; Update clears them
// after the call.
int32_t GTrigger::GetTriggeredObjectID(int32_t num) const {
  if (num < 0 || num >= GetTriggeredObjectAmount()) return -1;
  return m_ObjectIDs[static_cast<std::size_t>(num)];
}

// The first recorded object that still exists decides, even if it has no player; later ones are
// not asked.
GObj* GTrigger::GetPlayer() {
  GObjContainer* container = Container();
  if (!container) return nullptr;
  for (int32_t id : m_ObjectIDs) {
    if (GObj* object = container->GetEntityByObjID(static_cast<uint32_t>(id))) return object->GetPlayer();
  }
  return nullptr;
}

// Used for subscribing and unsubscribing: eventId says which, and Param1 carries the event wanted.
// Periods are left out, since the trigger posts those to itself.
void GTrigger::SendSubscriptions(int32_t eventId, bool logMissing) const {
  GObjContainer* container = Container();
  for (const EventEntry& entry : m_Events) {
    if (entry.EventID == GE_TIME_PERIOD) continue;
    GObj* target = container ? container->GetEntityByObjName(entry.ObjName) : nullptr;
    if (target) {
      PostEvent(eventId, target->m_ObjID, m_ObjID, 0.0f, GAIParam(entry.EventID));
    } else if (logMissing) {
      VOK_LOGF(LOG_INFO, "error: object %s not found. Trigger %s can't subscribe for %s", entry.ObjName.c_str(),
               m_Name.c_str(), EventName(entry.EventID).c_str());
    }
  }
}

void GTrigger::Activate() {
  m_Count = 0;
  m_State = TS_EVENTWAIT;
  for (const EventEntry& entry : m_Events) {
    // The first period is due after m_Pause; OnPeriod posts each following one.
    if (entry.EventID == GE_TIME_PERIOD) PostEvent(GE_TIME_PERIOD, m_ObjID, m_ObjID, m_Pause, GAIParam());
  }
  SendSubscriptions(GE_SUBSCRIBE, true);
  NotifySubscribers(GE_OBJECT_ACTIVATED);
}

void GTrigger::Deactivate() {
  // A period event still queued is not taken back; OnPeriod ignores it while the trigger is off,
  // which ends the chain.
  m_State = TS_OFF;
  SendSubscriptions(GE_UNSUBSCRIBE, false);
  NotifySubscribers(GE_OBJECT_DEACTIVATED);
}

// Several events before the next Update still give one script call, and a trigger that is off
// stays off.
void GTrigger::Arm() {
  if (m_State == TS_EVENTWAIT) m_State = TS_ACTION;
}

void GTrigger::AddOnce(int32_t id) {
  for (int32_t known : m_ObjectIDs) {
    if (known == id) return;
  }
  m_ObjectIDs.push_back(id);
}

void GTrigger::AddParam(const GAIParam& param) {
  // Unlike AddOnce this keeps duplicates; a parameter that is not set adds nothing.
  if (param.GetKind() != GAIPARAM_UNDEFINE) m_ObjectIDs.push_back(param.GetInt());
}

// A loaded game keeps its state, counter and running period (the saved queue holds it); only
// the subscriptions are made again, as locations do not save their subscribers.
void GTrigger::OnGameStart() {
  // No function name means there is no script to call, so the trigger makes no subscriptions at
  // all.
  if (m_FunctionName.empty()) m_State = TS_OFF;
  if (m_State == TS_OFF) return;
  if (m_StateLoaded) {
    SendSubscriptions(GE_SUBSCRIBE, true);
    return;
  }
  Activate();
}

// The period goes on while the trigger is on, whatever else armed it. The queue counts an
// event posted while it delivers down by the running step at once: the next one is posted a
// step longer, so that it comes due one period after this one and never in the same pass.
void GTrigger::OnPeriod() {
  // A second period event before the next Update is dropped and not posted again, so several
  // running periods merge into one.
  if (m_State == TS_OFF || m_PeriodHandled) return;
  m_PeriodHandled = true;
  const AIServices* ai = GetAIServices();
  // With a pause of 5 and a step of 0.1 it is posted with 5.1; the running pass takes 0.1 off at
  // once and 5 remain.
  PostEvent(GE_TIME_PERIOD, m_ObjID, m_ObjID, m_Pause + (ai ? ai->GetTimeStep() : 0.0f), GAIParam());
  Arm();
}

int GTrigger::OnEvent(const GAIEvent& event) {
  // The base class sees each event first, and its result is returned whatever the trigger does
  // with the event.
  const int handled = GObj::OnEvent(event);
  switch (event.EventID) {
    case GE_GAME_START: OnGameStart(); break;
    case GE_OBJECT_ENTERS_LOCATION:
    case GE_OBJECT_LEAVES_LOCATION:
    case GE_OBJECT_IN_LOCATION:
      // A location names the object by id; any other value names nobody.
      if (event.Param1.GetKind() != GAIPARAM_ID) break;
      AddOnce(event.Param1.GetInt());
      Arm();
      break;
    case GE_OBJECT_DIE:
    case GE_OBJECT_DIE_SENSE:
    case GE_TARGET_REACHED:
      // Here the sender is the object concerned, so its id is recorded rather than a parameter.
      AddOnce(event.SenderID);
      Arm();
      break;
    case GE_TIME_PERIOD: OnPeriod(); break;
    case GE_QUEST_SUBSCRIBE:
      // Both values are recorded as they come, without a check for duplicates or kind, so they
      // stay together as a pair in this order.
      m_ObjectIDs.push_back(event.Param1.GetInt());
      m_ObjectIDs.push_back(event.Param2.GetInt());
      Arm();
      break;
    default:
      AddParam(event.Param1);
      AddParam(event.Param2);
      Arm();
      break;
  }
  return handled;
}

void GTrigger::Update(float /*dt*/, int32_t /*kind*/) {
  m_PeriodHandled = false;
  // Without a usable script an armed trigger stays armed and its ids are kept.
  if (m_State != TS_ACTION || m_ScriptReady == 0) return;
  // Set before the call, so that a script which deactivates its trigger is not overruled
  // afterwards.
  m_State = TS_EVENTWAIT;
  // The script may let the container drop the trigger: it stays alive for the call.
  AddRef();
  CallScript();
  // Must follow the call, because the script reads these ids through the trigger.
  m_ObjectIDs.clear();
  Release();
}

CStr GTrigger::RunName() const { return CStr("the script of trigger ") + m_Name; }

// A level's scripts come from whoever made the level: they run in a sandbox.
void GTrigger::CallScript() {
  vokScriptServer* server = g_Kernel ? g_Kernel->GetScriptServer() : nullptr;
  if (!server) return;
  funcStack stack;
  // The trigger is the function's single argument, matching the parameter ReadScript declares.
  stack.AddIn().SetObject(this);
  // Has to stay in scope until the call returns, or the script would run outside it.
  ScriptSandbox sandbox(RunName());
  const int32_t code = server->CallFunction(m_FunctionName.c_str(), stack, 0);
  if (code != SCRIPT_SUCCESS) {
    LogScriptError(code);
    // A script that fails is not called again, so its error is logged once and not at each event.
    m_ScriptReady = 0;
  }
}

void GTrigger::LoadFromXML(XmlDocument* document, XmlNode* element) {
  GObj::LoadFromXML(document, element);
  const char* active = element->GetAttribute("active");
  // A state from a saved game wins over the level's "active" attribute.
  if (!m_StateLoaded && active && CStr(active) == CStr("0")) m_State = TS_OFF;
  ReadEvents(document, element);
  ReadScript(document, element);
}

void GTrigger::ReadEvents(XmlDocument* document, XmlNode* element) {
  ref_ptr<XmlNode> event = sites_xml::FindChild(document, element, "event");
  // The cursor moves itself to the next sibling and ends the loop by becoming null.
  for (; !event->IsNull(); event->NextSibling(event.get(), "event")) {
    const int32_t id = EventId(event->GetAttribute("eventid"));
    if (id == 0) continue;
    if (id == GE_TIME_PERIOD) {
      // The trigger has one period for all its entries: the last valid timeout wins, and a zero,
      // negative or NaN value leaves the earlier one.
      float pause = m_Pause;
      ReadFloatAttr(event.get(), "timeout", pause);
      if (pause > 0.0f) {
        m_Pause = pause;
      } else {
        VOK_LOGF(LOG_INFO, "Error: trigger %s: the period %s is not a positive number of seconds; it stays %.3f",
                 m_Name.c_str(), event->GetAttribute("timeout"), static_cast<double>(m_Pause));
      }
    }
    const char* objName = event->GetAttribute("ObjName");
    m_Events.push_back({id, CStr(objName ? objName : "")});
  }
}

// The name becomes part of the function's name inside the chunk, so only a plain name is
// taken: anything else could change what the chunk does.
void GTrigger::ReadScript(XmlDocument* document, XmlNode* element) {
  ref_ptr<XmlNode> script = sites_xml::FindChild(document, element, "script");
  // The function name stays empty, and OnGameStart then switches the trigger off.
  if (script->IsNull()) return;
  if (!IsPlainName(m_Name)) {
    VOK_LOGF(LOG_ERROR, "Error: trigger <%s>: a trigger name may hold only letters, digits and underscores; its script is not loaded",
             m_Name.c_str());
    m_FunctionName = CStr();
    m_ScriptReady = 0;
    return;
  }
  m_FunctionName = CStr("trigger") + m_Name;
  ref_ptr<XmlNode> body = document->CreateNode(XML_NONE, nullptr);
  if (!script->FirstChild(body.get(), nullptr) || !body->IsKind(XML_TEXT)) return;
  const char* text = body->GetValue();
  // For a trigger named Gate the chunk is "function triggerGate( trigger )", the script text, then
  // "end". Running it just defines the function; CallScript calls it later by the same name.
  const CStr chunk = CStr("function ") + m_FunctionName + "( trigger )\n" + (text ? text : "") + "\nend";
  vokScriptServer* server = g_Kernel ? g_Kernel->GetScriptServer() : nullptr;
  ScriptSandbox sandbox(RunName());
  // Without a script server this counts as a failure: it is logged, and the trigger never reaches
  // the call.
  const int32_t code = server ? server->RunString(chunk.c_str(), m_FunctionName.c_str()) : SCRIPT_NOT_INITIALISED;
  m_ScriptReady = code == SCRIPT_SUCCESS ? 1 : 0;
  if (code != SCRIPT_SUCCESS) LogScriptError(code);
}
