#pragma once
// The reference counting shared by the XML interface objects. The interfaces have no virtual
// destructor (their tables start with DecRef), so the last DecRef deletes the final class.
// No object answers QueryIface: the XML objects expose no further interfaces.

#include <cstdint>

template <class Interface, class Derived>
class XmlRefCounted : public Interface {
 public:
  void DecRef() override {
    if (--m_refCount > 0) return;
    delete static_cast<Derived*>(this);
  }
  void IncRef() override { ++m_refCount; }
  void* QueryIface(const char*) override { return nullptr; }

 protected:
  XmlRefCounted() = default;
  ~XmlRefCounted() = default;

 private:
  int32_t m_refCount = 0;
};
