/*
 * Reports each resource to its device on construction and destruction, and deletes it when its
 * count drops to zero.
 */
#include "platform/d3d/Resource.h"

#include "platform/d3d/Device.h"

namespace d3d {

Resource::Resource(Device& device, Pool pool) : m_device(device), m_pool(pool) { device.OnResourceCreated(*this); }

Resource::~Resource() { m_device.OnResourceDestroyed(*this); }

uint32_t Resource::Release() {
  const uint32_t refs = --m_refs;
  if (refs == 0) delete this;
  return refs;
}

}  // namespace d3d
