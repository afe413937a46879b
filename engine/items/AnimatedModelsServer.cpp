/*
 * Builds skeletal model items from an XML list and answers queries about their sounds, timing,
 * bounds and posed geometry. AddItem and Load both create items through ReadModel, which hands a
 * heap record to the item as an integer payload; RecordOf turns it back into a pointer and
 * DestroyItem deletes it. EndLoading has to run after loading, because only then do the link point
 * effects get their model numbers. Destroying an item shifts the indices of those behind it, so an
 * index is not a lasting handle.
 */
#include "engine/items/AnimatedModelsServer.h"

#include <strings.h>

#include <cstring>
#include <new>

#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "core/ref_ptr.h"
#include "engine/items/GameClientHooks.h"
#include "engine/items/ItemServerHost.h"
#include "engine/items/RequestedSounds.h"
#include "engine/scene/NodeRecords.h"

namespace {

constexpr const char* kRootElement = "AnimatedModels";
constexpr const char* kModelElement = "model";
// The model attributes of the user words that the list sets.
struct FlagAttribute {
  const char* name;
  int32_t word;
};
constexpr FlagAttribute kFlags[] = {{"shadow", 0}, {"windwavy", 1}, {"tessellate", 4}, {"trackland", 5}};
// Actions whose sound has four voice variants, one drawn at random.
constexpr int32_t kVoiceActions[] = {16, 20, 24};
// The variants sit in consecutive slots from the base action: 16 to 19, 20 to 23 and 24 to 27. All
// of these are below the 31 slots, so base plus variant stays inside the sound arrays.
constexpr int32_t kVoiceVariants = 4;

// A missing attribute reads as empty text, so callers can compare or copy the result without a
// null check.
const char* AttributeText(XmlNode* element, const char* name) {
  const char* text = element->GetAttribute(name);
  return text ? text : "";
}

int IntAttribute(XmlNode* element, const char* name, int fallback) {
  // The fallback goes in first and stands unless ReadXmlIntAttr overwrites it.
  int value = fallback;
  ReadXmlIntAttr(&value, element, name);
  return value;
}

// The action number of a name among the 31 action slots; -1 for any other name.
int32_t ActionNumber(const char* name) {
  for (int32_t slot = 0; slot < SAM_ACTION_SLOTS; ++slot) {
    if (std::strcmp(kSamActionSlots[slot].name, name) == 0) return slot;
  }
  return -1;
}

// The parsed list, or null after "ServerAnimatedModel: " and the reader's error.
ref_ptr<XmlDocument> ReadList(const char* path) {
  CStr error;
  ref_ptr<XmlDocument> document = ReadXmlFile(path, &error);
  if (!document) VOK_LOG(LOG_INFO, (CStr("ServerAnimatedModel: ") + error).c_str());
  return document;
}

ref_ptr<XmlNode> FirstChild(XmlNode* parent, const char* name) {
  // The cursor starts as an empty node; the loops in ReadModel end on IsNull, so an element
  // without such children gives no passes.
  ref_ptr<XmlNode> cursor = g_Kernel->CreateXmlDocument()->CreateNode(XML_NONE, nullptr);
  parent->FirstChild(cursor.get(), name);
  return cursor;
}

// A cursor on the first "model" under the root; a null cursor without either.
ref_ptr<XmlNode> FirstModel(XmlDocument& document) {
  ref_ptr<XmlNode> cursor = document.CreateNode(XML_NONE, nullptr);
  if (document.FirstChild(cursor.get(), kRootElement)) cursor->FirstChild(cursor.get(), kModelElement);
  return cursor;
}

// Lets Load tell a file that is no AnimatedModels list, where it stops, from a list that merely
// has no models.
bool HasRoot(XmlDocument& document) {
  ref_ptr<XmlNode> cursor = document.CreateNode(XML_NONE, nullptr);
  return document.FirstChild(cursor.get(), kRootElement);
}

// The path behind a "file:" source; null with "protocol is not supported <n>" otherwise.
const char* ListPath(DataServer& server, const char* source) {
  int32_t protocol = DS_PROTOCOL_OTHER;
  int32_t rest = 0;
  server.ParseItemSource(source ? source : "", protocol, rest);
  // The result points into the source text itself and is valid only as long as that text; Load
  // therefore copies it.
  if (protocol == DS_PROTOCOL_FILE) return source + rest;
  VOK_LOGF(LOG_INFO, "protocol is not supported %d", protocol);
  return nullptr;
}

bool IsVoiceAction(int32_t action) {
  for (int32_t voice : kVoiceActions) {
    if (voice == action) return true;
  }
  return false;
}

}  // namespace

AnimatedModelsServer::AnimatedModelsServer() : m_profile("animated") {}

// Repeats the clean-up of Done for a server destroyed without it; after Done there are no items
// left to destroy.
AnimatedModelsServer::~AnimatedModelsServer() {
  DestroyAllItems();
  ReleaseStreamVb();
}

int AnimatedModelsServer::Done() {
  DataServer::Done();
  DestroyAllItems();
  ReleaseStreamVb();
  return 1;
}

// Null for an index that is no item. The pointer is good until DestroyItem runs for that item.
AnimatedModelRecord* AnimatedModelsServer::RecordOf(int item) const {
  return IsItem(item) ? reinterpret_cast<AnimatedModelRecord*>(m_items[static_cast<std::size_t>(item)].payload) : nullptr;
}

const AnimatedModelRecord* AnimatedModelsServer::GetRecord(int item) const { return RecordOf(item); }

void AnimatedModelsServer::DestroyItem(std::size_t index) {
  auto* record = reinterpret_cast<AnimatedModelRecord*>(m_items[index].payload);
  if (!record) VOK_LOG(LOG_INFO, "Warning: Something goes wrong!");
  // Instances must let go of the model while it still exists, so this comes before the delete.
  if (record) ForgetModel(record->model.get());
  delete record;
  m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
}

// Goes from the back, so no remaining item has to move when one is erased.
void AnimatedModelsServer::DestroyAllItems() {
  while (!m_items.empty()) DestroyItem(m_items.size() - 1);
}

void AnimatedModelsServer::RequestSounds(const AnimatedModelRecord& record) const {
  for (const CStr& name : record.soundNames) GetRequestedSounds().Insert(name.c_str());
}

// ---- Loading ----

int AnimatedModelsServer::ReadModel(XmlNode* element, const char* id, const CStr& listFile) {
  const CStr file(AttributeText(element, "file"));
  auto record = std::make_unique<AnimatedModelRecord>();
  for (ref_ptr<XmlNode> sound = FirstChild(element, "sound"); !sound->IsNull(); sound->NextSibling(sound.get(), "sound")) {
    const int32_t action = ActionNumber(AttributeText(sound.get(), "action"));
    // Unknown action names are skipped without a message. If an action is named twice, the later
    // sound replaces the earlier one.
    if (action < 0) continue;
    record->soundNames[action] = AttributeText(sound.get(), "id");
    record->soundLooped[action] = IntAttribute(sound.get(), "looped", 0);
  }
  // Sounds are requested before the model file is read, so they stay requested even if the load
  // below fails.
  RequestSounds(*record);
  record->model = std::make_unique<AnimatedModel>(ItemRenderer());
  // Returning here frees the half-built record, as the unique_ptr still owns it and no item has
  // been added.
  if (!record->model->Load(file, true)) return -1;
  // Actions are read only after the model has loaded, because link point names are looked up in
  // its skeleton. A repeated action element replaces the attack frames but adds its effects to
  // those already there.
  for (ref_ptr<XmlNode> action = FirstChild(element, "action"); !action->IsNull();
       action->NextSibling(action.get(), "action")) {
    const int32_t number = ActionNumber(AttributeText(action.get(), "name"));
    if (number < 0) continue;
    AnimatedActionRecord& entry = record->actions[number];
    // -1 means no attack frame; GetInstanceProperty then reports an attack time of -1 seconds.
    entry.startAttackFrame = IntAttribute(action.get(), "startAttackFrame", -1);
    entry.endAttackFrame = IntAttribute(action.get(), "endAttackFrame", -1);
    for (ref_ptr<XmlNode> lp = FirstChild(action.get(), "lp"); !lp->IsNull(); lp->NextSibling(lp.get(), "lp")) {
      const char* linkPoint = AttributeText(lp.get(), "id");
      const int32_t index = record->model->FindLocatorNode(linkPoint);
      if (index < 0) {
        VOK_LOG(LOG_INFO, (CStr("model ") + id + ": there is no LP with name \"" + linkPoint + "\"").c_str());
        continue;
      }
      LinkPointEffect effect;
      effect.linkPoint = linkPoint;
      effect.effect = AttributeText(lp.get(), "effect_id");
      effect.linkPointIndex = index;
      effect.restart = IntAttribute(lp.get(), "restartOnAnimationChange", 0) == 1 ? 1 : 0;
      entry.effects.push_back(std::move(effect));
    }
  }
  DataServerItem item;
  // Ownership passes from the unique_ptr to the item here; from now on only DestroyItem frees the
  // record.
  item.payload = reinterpret_cast<intptr_t>(record.release());
  item.name = id;
  item.source = file;
  item.file = listFile;
  m_items.push_back(std::move(item));
  const int index = static_cast<int>(m_items.size()) - 1;
  // The flags need an index, so they are set once the item is in the list. An absent attribute
  // sets its word to 0.
  for (const FlagAttribute& flag : kFlags) SetItemProperty(index, flag.word, IntAttribute(element, flag.name, 0));
  return index;
}

int AnimatedModelsServer::AddItem(const char* source, const char* name) {
  const int existing = GetItemByName(name);
  if (existing >= 0) return existing;
  const char* path = ListPath(*this, source);
  if (!path || !name) return -1;
  ref_ptr<XmlDocument> document = ReadList(path);
  if (!document) return -1;
  for (ref_ptr<XmlNode> model = FirstModel(*document); !model->IsNull(); model->NextSibling(model.get(), kModelElement)) {
    // The first element with this id decides the result: if its model doesn't load, later ones are
    // not tried.
    if (std::strcmp(AttributeText(model.get(), "id"), name) == 0) return ReadModel(model.get(), name, CStr(path));
  }
  return -1;
}

// Works in two passes: the first keeps or destroys existing items, the second reads the list for
// entries still not done. An empty request returns at once and leaves the items as they are.
void AnimatedModelsServer::Load(std::vector<DataServerPendingItem>& pending) {
  if (pending.empty()) return;
  for (std::size_t index = 0; index < m_items.size();) {
    DataServerPendingItem* match = nullptr;
    for (DataServerPendingItem& entry : pending) {
      // An entry already taken can't keep a second item, so each kept item uses up one entry.
      if (!entry.done && entry.name == m_items[index].name) {
        match = &entry;
        break;
      }
    }
    if (!match) {
      // The erase moves the next item into this index, so the index must not advance.
      DestroyItem(index);
      continue;
    }
    match->done = 1;
    // Kept items don't pass through ReadModel again, so their sounds are requested here.
    if (const AnimatedModelRecord* record = RecordOf(static_cast<int>(index))) RequestSounds(*record);
    ++index;
  }
  int32_t unmatched = 0;
  for (const DataServerPendingItem& entry : pending) unmatched += entry.done ? 0 : 1;
  // With nothing left to load the list file isn't opened; this also keeps the divisor of the
  // progress figure above 0.
  if (unmatched == 0) return;
  DataServerPendingItem* first = nullptr;
  for (DataServerPendingItem& entry : pending) {
    if (!entry.done) {
      first = &entry;
      break;
    }
  }
  // The first open entry supplies the path, and all other open entries are looked up in that same
  // file.
  const char* path = ListPath(*this, first->source.c_str());
  if (!path) return;
  const CStr listFile(path);
  ref_ptr<XmlDocument> document = ReadList(path);
  if (!document || !HasRoot(*document)) return;
  int32_t handled = 0;
  for (ref_ptr<XmlNode> model = FirstModel(*document); !model->IsNull(); model->NextSibling(model.get(), kModelElement)) {
    // With 3 of 8 handled the callback gets 300 / 8 = 37. Models that were already items count as
    // handled too, so the first test is needed to keep the figure below 100.
    if (handled < unmatched && m_progressCallback) m_progressCallback(handled * 100 / unmatched, m_progressText);
    const char* id = AttributeText(model.get(), "id");
    if (GetItemByName(id) >= 0) {
      ++handled;
      continue;
    }
    for (DataServerPendingItem& entry : pending) {
      if (entry.done || std::strcmp(entry.name.c_str(), id) != 0) continue;
      if (ReadModel(model.get(), id, listFile) >= 0) {
        entry.done = 1;
        ++handled;
      }
      // Only the first open entry with this id is tried. If the model fails to load, the entry
      // stays open and is logged below.
      break;
    }
  }
  for (const DataServerPendingItem& entry : pending) {
    if (entry.done) continue;
    VOK_LOG(LOG_INFO, (CStr("DataServer: cannot read file:") + entry.source + " id = " + entry.name).c_str());
  }
}

void AnimatedModelsServer::EndLoading() {
  GameClientHooks* hooks = GetGameClientHooks();
  for (std::size_t index = 0; index < m_items.size(); ++index) {
    AnimatedModelRecord* record = RecordOf(static_cast<int>(index));
    if (!record) continue;
    for (AnimatedActionRecord& action : record->actions) {
      std::vector<LinkPointEffect> kept;
      for (LinkPointEffect& effect : action.effects) {
        // Without hooks each number is -1, so all effects are dropped. Dropping is final: a later
        // call sees only the effects kept here.
        effect.modelNumber = hooks ? hooks->GetModelNumberByName(effect.effect.c_str()) : -1;
        if (effect.modelNumber != -1) kept.push_back(std::move(effect));
      }
      action.effects = std::move(kept);
    }
  }
}

// ---- Item properties ----

int AnimatedModelsServer::GetItemProperty(int item, int id, int32_t& value) {
  // The same word carries the action in and the looped flag out, so the caller's value is
  // overwritten.
  if (id == AMP_ACTION_LOOPED) return GetInstanceProperty(item, id, &value);
  return DataServer::GetItemProperty(item, id, value);
}

int AnimatedModelsServer::SetItemProperty(int item, int id, const int32_t& value) {
  if (id == AMP_SET_ACTION) {
    // The reference is really the start of a whole record, so callers must pass a word that lies
    // at the front of one. The item index plays no part; the record names the node.
    const auto* record = reinterpret_cast<const ActionRecord*>(&value);
    SetAction(record->node, record->action);
    return 1;
  }
  if (id == AMP_MESH_RELEASE) {
    // The const is cast away because freeing also clears the pointers in the caller's record.
    auto* query = reinterpret_cast<EmitterMeshQuery*>(const_cast<int32_t*>(&value));
    AnimatedModel::FreeMeshArrays(query->arrays);
    return 1;
  }
  return DataServer::SetItemProperty(item, id, value);
}

// Returns 0 for a null record or an unknown id. A known id gives 1 even when nothing could be
// filled in, so callers should preset the fields they read back.
int AnimatedModelsServer::GetInstanceProperty(int item, int id, void* record) {
  if (!record) return 0;
  if (id >= 0 && id < kUserWords) return DataServer::GetItemProperty(item, id, *static_cast<int32_t*>(record));
  const AnimatedModelRecord* model = RecordOf(item);
  switch (id) {
    case AMP_BOUNDING_BOX: {
      float* box = static_cast<ModelBoxQuery*>(record)->box;
      if (!model || !box) return 1;
      const BBox& bounds = model->model->GetBounds();
      const float values[6] = {bounds.min.x, bounds.min.y, bounds.min.z, bounds.max.x, bounds.max.y, bounds.max.z};
      std::memcpy(box, values, sizeof(values));
      return 1;
    }
    case AMP_ACTION_SOUND: {
      auto* sound = static_cast<AnimatedSoundRecord*>(record);
      const int32_t action = sound->action;
      if (!model || action < 0 || action >= SAM_ACTION_SLOTS) return 1;
      int32_t chosen = action;
      if (IsVoiceAction(action)) {
        bool any = false;
        // At least one variant must have a name, or the drawing loop below would never end.
        for (int32_t v = 0; v < kVoiceVariants; ++v) any = any || !model->soundNames[action + v].empty();
        if (!any) return 1;
        do {
          // For action 20 a draw of 7 gives 20 + 7 % 4 = 23; an unnamed slot is drawn again.
          // Asking for 23 directly takes that slot without a draw.
          chosen = action + Random::Process().Next() % kVoiceVariants;
        } while (model->soundNames[chosen].empty());
      }
      if (model->soundNames[chosen].empty()) return 1;
      sound->sound = model->soundNames[chosen].c_str();
      sound->looped = model->soundLooped[chosen];
      return 1;
    }
    case AMP_ACTION_LOOPED: {
      auto* word = static_cast<int32_t*>(record);
      if (model && *word >= 0 && *word < SAM_ACTION_SLOTS) *word = model->soundLooped[*word];
      return 1;
    }
    case AMP_ACTION_LENGTH:
    case AMP_ATTACK_TIME: {
      auto* time = static_cast<AnimatedTimeRecord*>(record);
      const int32_t action = time->action;
      if (!model || action < 0 || action >= SAM_ACTION_SLOTS) return 1;
      const int32_t animation = model->model->GetActionAnimation(action);
      const SamAnimation* played = animation >= 0 ? &model->model->GetAnimations()[static_cast<std::size_t>(animation)] : nullptr;
      if (id == AMP_ATTACK_TIME) {
        const int32_t frame = model->actions[action].startAttackFrame;
        // Frame 3 at 40 ms per frame gives 0.12 seconds.
        time->seconds = frame < 0 || !played ? -1.0f : static_cast<float>(frame) * static_cast<float>(played->frameTime) * 0.001f;
        return 1;
      }
      // The length counts the steps between frames: 11 frames of 40 ms last 400 ms, matching
      // Advance, which ends a run on reaching the last frame.
      time->milliseconds = played ? (played->frameCount - 1) * played->frameTime : 0;
      time->seconds = static_cast<float>(time->milliseconds) * 0.001f;
      return 1;
    }
    case AMP_MESH_GEOMETRY: {
      auto* query = static_cast<EmitterMeshQuery*>(record);
      const Instance* instance = InstanceOf(query->node);
      // The instance's skinned vertices are laid out for the model it is bound to, so a node bound
      // to another model gets no geometry.
      if (!model || !instance || instance->boundModel != model->model.get()) return 1;
      model->model->GetMeshArrays(instance->state, query->arrays, &query->lastSkinned);
      return 1;
    }
    default:
      return 0;
  }
}
