#pragma once
// Reference counting shared by the device's resources. A resource keeps its device alive;
// the last Release destroys it and tells the device, which forgets any binding of it.

#include <cstdint>

#include "platform/d3d/D3dTypes.h"

namespace d3d {

class Device;

class Resource {
 public:
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;

  uint32_t AddRef() { return ++m_refs; }
  // The count after the release; the resource is gone at 0.
  uint32_t Release();
  Pool GetPool() const { return m_pool; }
  Device& GetDevice() const { return m_device; }

 protected:
  Resource(Device& device, Pool pool);
  virtual ~Resource();
  Device& m_device;

 private:
  uint32_t m_refs = 1;
  Pool m_pool;
};

}  // namespace d3d
