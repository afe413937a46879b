/*
 * Handles the renderer object's life cycle: Create obtains the Direct3D object, and the final
 * DecRef runs the destructor, which tears down what the device made before letting the device go.
 */
#include "brantor/CDevice.h"

#include "brantor/VideoConfig.h"
#include "core/Kernel.h"
#include "platform/d3d/Device.h"
#include "platform/d3d/Direct3D.h"

CDevice::CDevice(Kernel* kernel) : m_kernel(kernel) {}

// Textures and buffers go before the device that made them, the device before the object it came from.
CDevice::~CDevice() {
  ReleaseAllTextures();
  m_ibs.ReleaseAll();
  m_vbs.ReleaseAll();
  ReleaseAllMeshes();
  SetGamma(0.5f, 0.5f, 0.5f);
  ReleaseRtPass();
  ReleaseRtDepthSurfaces();
  if (m_device) m_device->Release();
  if (m_d3d) m_d3d->Release();
}

void CDevice::DecRef() {
  if (--m_refCount > 0) return;
  // Copied to a local because m_kernel is gone once the destructor has run, and the memory must go
  // back through the kernel's own free function.
  Kernel* kernel = m_kernel;
  this->~CDevice();
  kernel->m_fnFree(this);
}

void CDevice::IncRef() { ++m_refCount; }

void* CDevice::QueryIface(const char*) { return nullptr; }

int CDevice::Create(rend::LogFunc log, Kernel* kernel) {
  m_log = log;
  if (kernel) m_kernel = kernel;
  if (m_d3d) m_d3d->Release();
  m_d3d = d3d::Direct3D::Create();
  return m_d3d ? 1 : 0;
}

void CDevice::Log(const CStr& line) const {
  if (m_log) m_log(line);
}

rend::VideoConfig CDevice::Config() const { return ReadVideoConfig(m_kernel); }
