#pragma once
// The reference-counted base of the plug-ins' interfaces. The three operations come first in
// every interface table, in this order, on both sides of the plug-in boundary. The count
// starts at 0 when the object is built and the object destroys itself when DecRef takes it to
// 0 or below, so the one DecRef its owner makes at the end destroys it.

class RefIface {
 public:
  virtual void DecRef() = 0;
  virtual void IncRef() = 0;
  // No interface answers to any name: null for every name.
  virtual void* QueryIface(const char* name) = 0;

 protected:
  ~RefIface() = default;
};
