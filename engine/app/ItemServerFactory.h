#pragma once
// The item servers belong to a later subsystem than the application that keeps them: that
// subsystem installs a factory before an application starts. The application asks it for each
// server in creation order and tells it when it has destroyed them all. Without a factory an
// application cannot start.

#include <cstdint>

class DataServer;
class vokApplication;
enum ItemServerSlot : int32_t;

class ItemServerFactory {
 public:
  virtual ~ItemServerFactory() = default;
  // The server of the slot, made for the application; null when it cannot be made.
  virtual DataServer* Create(ItemServerSlot slot, vokApplication& app) = 0;
  // After the application has destroyed every server, also when it made none.
  virtual void Released() = 0;
};

// The factory of the applications that start from now on; null for none. It outlives them.
void SetItemServerFactory(ItemServerFactory* factory);
ItemServerFactory* GetItemServerFactory();
