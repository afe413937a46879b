#pragma once
// AnimatedModelsServer: the item server of the skeletal models (units, monsters, heroes,
// animated props). Each item is one SAM model with what the game attaches to its actions:
// the sound of each action, the attack frames and the effects shown at named link points
// of the skeleton. The items come from an AnimatedModels list:
//
//   <AnimatedModels>
//     <model id="Soldier" file="data\models\units\soldier.sam" shadow="1" windwavy="0"
//            tessellate="0" trackland="1">
//       <sound action="ATTACK1" id="sword_swing" looped="0"/>
//       <action name="ATTACK1" startAttackFrame="3" endAttackFrame="5">
//         <lp id="lp_hand" effect_id="spark" restartOnAnimationChange="0"/>
//       </action>
//     </model>
//   </AnimatedModels>
//
// Action names are the 31 action slots of the SAM models (STAND1 = 0 .. UNREACH1RUS = 30),
// compared exactly; others ("ALLFRAMES" among them) are ignored. The flags are the item's
// user words 0 (shadow), 1 (windwavy), 4 (tessellate) and 5 (trackland). The sound names of
// every model loaded or kept go to the requested sounds (engine/items/RequestedSounds.h).
//
// Per node (NodeAnimatedModel, NodeGameUnit) the server keeps an animation state and the
// effect nodes hung at link points; properties 1 and 2 of the node hold the instance's
// handle while it has a state and an effect list. Setting an action (0x2200) plays it and
// swaps the effect nodes of the old action for those of the new one, keeping those both
// share; every update advances and poses the model and moves the effect nodes to their
// link points; drawing sets the material, the model texture and the owner's team colour.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/stringvok.h"
#include "engine/app/DataServer.h"
#include "engine/items/AnimatedModel.h"
#include "engine/items/AnimationState.h"
#include "engine/items/EmitterMeshQuery.h"
#include "engine/items/ServerProfile.h"
#include "engine/scene/ActionRecords.h"

class Node;
class XmlNode;

// Item properties beyond the user words; records through GetInstanceProperty.
enum AnimatedModelProperty : int32_t {
  AMP_BOUNDING_BOX = 0x3000,       // ModelBoxQuery (engine/scene/NodeRecords.h)
  AMP_ACTION_SOUND = 0x3001,       // AnimatedSoundRecord
  AMP_ACTION_LOOPED = 0x3006,      // int32_t: the action in, its looped flag out
  AMP_ACTION_LENGTH = 0x3008,      // AnimatedTimeRecord
  AMP_ATTACK_TIME = 0x3009,        // AnimatedTimeRecord (seconds only)
  AMP_MESH_GEOMETRY = kEmitterMeshQuery,  // EmitterMeshQuery; 0x4008 gives it back
  AMP_MESH_RELEASE = kEmitterMeshRelease,
  AMP_SET_ACTION = 0x2200,         // ActionRecord (engine/scene/NodeRecords.h)
};

// The game units ask through the scene's records: one layout on both sides. The sound name is
// the model's text, valid while the item lives.
using AnimatedSoundRecord = ActionSoundQuery;
using AnimatedTimeRecord = ActionTimeQuery;

struct LinkPointEffect {
  CStr linkPoint;
  CStr effect;
  int32_t linkPointIndex = -1;
  // The engine model number of the effect, set by EndLoading.
  int32_t modelNumber = -1;
  uint8_t restart = 0;
};

struct AnimatedActionRecord {
  std::vector<LinkPointEffect> effects;
  int32_t startAttackFrame = -1;
  int32_t endAttackFrame = -1;
};

struct AnimatedModelRecord {
  CStr soundNames[SAM_ACTION_SLOTS];
  int32_t soundLooped[SAM_ACTION_SLOTS] = {};
  std::unique_ptr<AnimatedModel> model;
  AnimatedActionRecord actions[SAM_ACTION_SLOTS];
};

// One effect node at a link point. The key (link point, model number) is copied so a later
// EndLoading never leaves the node's list pointing into a changed record.
struct LinkPointEffectEntry {
  int32_t linkPointIndex = -1;
  int32_t modelNumber = -1;
  Node* node = nullptr;
};

class AnimatedModelsServer final : public DataServer {
 public:
  AnimatedModelsServer();
  ~AnimatedModelsServer() override;

  // Destroys every record and item; 1.
  int Done() override;
  // The model of that id from the AnimatedModels list of a "file:" source; an item of that
  // name (in any case) is returned as it is. -1 when it cannot be had.
  int AddItem(const char* source, const char* name) override;
  // Keeps the items the list names, drops the others, and loads the new ones from the one
  // AnimatedModels list the entries name.
  void Load(std::vector<DataServerPendingItem>& pending) override;
  // The user words and AMP_ACTION_LOOPED (one word in and out).
  int GetItemProperty(int item, int id, int32_t& value) override;
  // The user words; AMP_SET_ACTION and AMP_MESH_RELEASE take their record from the word's
  // address.
  int SetItemProperty(int item, int id, const int32_t& value) override;
  int GetInstanceProperty(int item, int id, void* record) override;
  int RenderItem(int item, void* record) override;
  int UpdateItem(int item, DataServerUpdate* record) override;
  void AttachNode(Node* node) override;
  void DetachNode(Node* node) override;
  int SaveToXml() override { return 1; }
  // Resolves the effect names to engine model numbers; those that do not resolve go.
  void EndLoading() override;

  const AnimatedModelRecord* GetRecord(int item) const;
  // The node's animation state; null for a node the server does not know.
  AnimationState* GetState(Node* node) const;
  // The node's effect entries; null without a list.
  const std::vector<LinkPointEffectEntry>* GetEffects(Node* node) const;

 private:
  struct Instance {
    int32_t handle = 0;
    AnimationState state;
    const AnimatedModel* boundModel = nullptr;
    bool hasEffects = false;
    int32_t item = -1;
    std::vector<LinkPointEffectEntry> effects;
  };

  // Reads a "model" element into a new item; its index, or -1 when the model does not load.
  int ReadModel(XmlNode* element, const char* id, const CStr& listFile);
  void RequestSounds(const AnimatedModelRecord& record) const;
  void DestroyItem(std::size_t index);
  void DestroyAllItems();
  // Unbinds every instance of the model, which is about to go.
  void ForgetModel(const AnimatedModel* model);
  AnimatedModelRecord* RecordOf(int item) const;
  Instance* InstanceOf(Node* node) const;
  void SetAction(Node* node, int32_t action);
  void MoveEffectNodes(Node* node, Instance& instance);
  void DrawItem(int item, void* record);
  rend::VbHandle StreamVb();
  void ReleaseStreamVb();

  ServerProfile m_profile;
  std::map<Node*, std::unique_ptr<Instance>> m_instances;
  int32_t m_nextHandle = 1;
  rend::VbHandle m_streamVb = rend::INVALID_HANDLE;
  IRenderer* m_streamRenderer = nullptr;
};

// The quaternion (x, y, z, w) of the upper 3 by 3 part of a rotation matrix, by the trace.
void RotationQuaternion(const CMatrix& m, float q[4]);
