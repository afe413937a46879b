#pragma once
// DrawnItemServer: the base of the kinds whose items come from "file:" sources of the server
// lists and whose drawing is timed into a profiler section of their own (lights, sprites). A
// second list adds its items to those already there.

#include <cstdint>
#include <vector>

#include "core/stringvok.h"
#include "engine/app/DataServer.h"
#include "engine/items/ServerProfile.h"

class IRenderer;

class DrawnItemServer : public DataServer {
 public:
  // Registers the profiler section of that name.
  explicit DrawnItemServer(const char* profileName);

  // AddItem for each entry, the progress callback first with 100 * i / n; an entry AddItem
  // refuses is logged as "DataServer: cannot read <source> id = <name>" and skipped.
  void Load(std::vector<DataServerPendingItem>& pending) override;
  // Timed, batch codes included; nothing without a renderer. An item draws only for a record.
  int RenderItem(int item, void* record) final;

 protected:
  virtual void BeginBatch(IRenderer& renderer) = 0;
  virtual void EndBatch(IRenderer& renderer) = 0;
  // 1 when something was drawn.
  virtual int DrawItem(IRenderer& renderer, int item, const void* record) = 0;

  // The path behind a "file:" source. False, with "protocol is not supported " and the
  // protocol number logged, for any other protocol or a source without one.
  bool FileSourcePath(const char* source, CStr& path);
  // Appends an item whose source and file are the path; its index.
  int AppendFileItem(const CStr& path, const char* name, intptr_t payload);

 private:
  ServerProfile m_profile;
};
