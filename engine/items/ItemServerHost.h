#pragma once
// ItemServerHost: what the item servers use of the application that owns them: its renderer,
// its named timing sections and its 3D line drawing. The application installs itself before
// it creates the servers and removes itself after it has destroyed them; with no host the
// servers load and draw nothing on screen but keep their items.

#include <cstdint>

#include "core/CVector.h"
#include "core/IRenderer.h"
#include "core/stringvok.h"

class IRenderer;
class Profiler;
struct WorldVertex;

class ItemServerHost {
 public:
  // What AddProfiler answers when no section could be made.
  static constexpr uint32_t kNoProfiler = 0xFFFF;

  virtual ~ItemServerHost() = default;

  // Null while there is no device.
  virtual IRenderer* GetRenderer() = 0;
  // A new named timing section of the application's profiler table; its id.
  virtual uint32_t AddProfiler(const CStr& name) = 0;
  // The section of an id AddProfiler gave.
  virtual Profiler* GetProfiler(uint32_t id) = 0;
  // One coloured segment in the current world transform.
  virtual void DrawLine3D(const CVector& from, const CVector& to, uint32_t colour) = 0;
  // The shared streaming buffer of world vertices (24 bytes each); -1 when there is none.
  virtual rend::VbHandle GetWorldStream() { return rend::INVALID_HANDLE; }
  // The world-space quad batch: begin, the four vertices of one more quad (null without a
  // batch), draw what is pending.
  virtual void BeginWorldQuads() {}
  virtual WorldVertex* AllocWorldQuad() { return nullptr; }
  virtual void FlushWorldQuads() {}
};

// Null removes the host. The caller keeps the object alive while it is set.
void SetItemServerHost(ItemServerHost* host);
ItemServerHost* GetItemServerHost();
// The host's renderer; null without a host.
IRenderer* ItemRenderer();
