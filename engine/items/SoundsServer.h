#pragma once
// SoundsServer: the item server of the sound samples, registered with the sound library
// (engine/items/SoundLibrary.h); its nodes are NodeSoundSource emitters, flat or positional,
// one-shot or looped.
//
// It decides which samples a level loads: those whose path holds "\effects" or "\places"
// at once, the others only when an animated model of the level asked for their name
// (engine/items/RequestedSounds.h). Those wait in a deferred list until the second
// EndLoading after the Load that listed them: the world's loading ends with one, the level
// loader calls the second once it has added the level's animated models. With "sndEnable"
// 0 no item is ever added and the library is never called.

#include <cstdint>
#include <vector>

#include "engine/app/DataServer.h"

class SoundsServer final : public DataServer {
 public:
  // 0 with sound off; else the item's index, or -1 when the sample cannot be added.
  int AddItem(const char* source, const char* name) override;
  // Forgets every sample; then, for a list with entries, loads what it can now and defers
  // the rest.
  void Load(std::vector<DataServerPendingItem>& pending) override;
  int GetInstanceProperty(int item, int id, void* record) override;
  // DS_END_BATCH moves the listener to the camera; an item starts or moves the sound of the
  // node of the record (SoundRenderRecord).
  int RenderItem(int item, void* record) override;
  void AttachNode(Node* node) override;
  // Stops the node's channel.
  void DetachNode(Node* node) override;
  int SaveToXml() override { return 1; }
  // The second call after a Load loads the deferred samples that were asked for meanwhile.
  void EndLoading() override;

  const std::vector<DataServerPendingItem>& GetDeferred() const { return m_deferred; }
  int32_t GetCountdown() const { return m_countdown; }

 private:
  void LoadLogged(const DataServerPendingItem& entry);
  void PlayNode(int item, Node* node);

  std::vector<DataServerPendingItem> m_deferred;
  int32_t m_countdown = 0;
};
