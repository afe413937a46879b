#pragma once
// The object the device is made from: it answers which formats the hardware takes, what the
// device can do and which display mode the desktop is in, and creates the device. Creating
// it probes OpenGL once, on a hidden window of its own; without OpenGL there is no object.

#include <cstdint>

#include "platform/d3d/D3dTypes.h"

namespace d3d {

class Device;

class Direct3D {
 public:
  // Null when no OpenGL context with what the layer needs can be made.
  static Direct3D* Create();
  void Release();

  Direct3D(const Direct3D&) = delete;
  Direct3D& operator=(const Direct3D&) = delete;

  Result GetAdapterDisplayMode(uint32_t adapter, DisplayMode* mode) const;
  // Whether the display can run in a mode of that format with a back buffer of that format.
  Result CheckDeviceType(uint32_t adapter, uint32_t type, Format display, Format backBuffer, int windowed) const;
  Result CheckDeviceFormat(uint32_t adapter, uint32_t type, Format adapterFormat, uint32_t usage, uint32_t resource,
                           Format format) const;
  Result CheckDepthStencilMatch(uint32_t adapter, uint32_t type, Format adapterFormat, Format renderTarget,
                                Format depth) const;
  Result GetDeviceCaps(uint32_t adapter, uint32_t type, Caps* caps) const;
  Result CreateDevice(uint32_t adapter, uint32_t type, void* focusWindow, uint32_t behaviour, PresentParameters* params,
                      Device** device) const;

 private:
  Direct3D() = default;
  ~Direct3D() = default;
  bool Probe();
  bool Supports(Format format, uint32_t usage, uint32_t resource) const;

  Caps m_caps;
  bool m_compressed = false;
};

}  // namespace d3d
