/*
 * Passes sound calls on to vokSoundManager unless another library has been set. GetSoundLibrary
 * makes that choice on each call, so a replacement takes effect from the next call on.
 */
#include "engine/items/SoundLibrary.h"

#include "platform/sound/CVOKSoundManager.h"

namespace {

class ManagerSoundLibrary final : public SoundLibrary {
 public:
  int32_t AddSound(const CStr& path, bool effect) override {
    // The manager pointer is tested in every call and not kept, so the manager may appear or go
    // away while this object lives on.
    return vokSoundManager ? vokSoundManager->AddSound(path, effect) : -1;
  }
  void DeleteIdTableSound(int32_t soundId) override {
    if (vokSoundManager) vokSoundManager->DeleteIdTableSound(soundId);
  }
  int32_t PlaySound1(int32_t soundId, bool looped, bool interfaceSound, bool mayReplace) override {
    return vokSoundManager ? vokSoundManager->PlaySound1(soundId, looped, interfaceSound, mayReplace) : 0;
  }
  int32_t PlaySound3D(int32_t soundId, const CVector& position, bool looped, bool interfaceSound) override {
    return vokSoundManager ? vokSoundManager->PlaySound3D(soundId, position, looped, interfaceSound) : 0;
  }
  void SetPosition(int32_t channel, const CVector& position) override {
    if (vokSoundManager) vokSoundManager->SetPosition(channel, position);
  }
  void StopIDSound(int32_t channel) override {
    if (vokSoundManager) vokSoundManager->StopIDSound(channel);
  }
  void SetListenerPosition(const CVector& position, const CVector& velocity, const CVector& front,
                           const CVector& top) override {
    if (vokSoundManager) vokSoundManager->SetListenerPosition(position, velocity, front, top);
  }
};

ManagerSoundLibrary g_manager;
// Null selects g_manager. The pointer is borrowed: nothing here deletes it, so the setter has to
// pass null before destroying its object.
SoundLibrary* g_library = nullptr;

}  // namespace

SoundLibrary& GetSoundLibrary() { return g_library ? *g_library : g_manager; }

void SetSoundLibrary(SoundLibrary* library) { g_library = library; }
