/*
 * Runs the loading loop and the drawing entry point that the derived servers share. Load passes
 * each pending entry to the derived AddItem, which can use FileSourcePath to get the path and
 * AppendFileItem to store the result. RenderItem times the call and passes it to BeginBatch,
 * DrawItem or EndBatch.
 */
#include "engine/items/DrawnItemServer.h"

#include <utility>

#include "core/Log.h"
#include "engine/items/ItemServerHost.h"

DrawnItemServer::DrawnItemServer(const char* profileName) : m_profile(profileName) {}

void DrawnItemServer::Load(std::vector<DataServerPendingItem>& pending) {
  const std::size_t count = pending.size();
  for (std::size_t i = 0; i < count; ++i) {
    const DataServerPendingItem& entry = pending[i];
    // The percentage counts finished entries: three entries report 0, 33 and 66, and 100 is not
    // reported.
    if (m_progressCallback) m_progressCallback(static_cast<int32_t>(100 * i / count), m_progressText);
    if (AddItem(entry.source.c_str(), entry.name.c_str()) == -1) {
      VOK_LOG(LOG_INFO, CStr("DataServer: cannot read ") + entry.source + " id = " + entry.name);
    }
  }
}

int DrawnItemServer::RenderItem(int item, void* record) {
  const ServerProfile::Scope timing(m_profile);
  IRenderer* renderer = ItemRenderer();
  if (!renderer) return 0;
  // The batch codes are tested before IsItem because they are not item indices and come without a
  // needed record.
  if (item == DS_BEGIN_BATCH) {
    BeginBatch(*renderer);
    return 1;
  }
  if (item == DS_END_BATCH) {
    EndBatch(*renderer);
    return 1;
  }
  if (!IsItem(item) || !record) return 0;
  return DrawItem(*renderer, item, record);
}

bool DrawnItemServer::FileSourcePath(const char* source, CStr& path) {
  int32_t protocol = DS_PROTOCOL_OTHER;
  int32_t rest = 0;
  ParseItemSource(source, protocol, rest);
  if (protocol != DS_PROTOCOL_FILE) {
    VOK_LOG(LOG_INFO, CStr("protocol is not supported ") + CStr(static_cast<int>(protocol)));
    return false;
  }
  path = source + rest;
  return true;
}

int DrawnItemServer::AppendFileItem(const CStr& path, const char* name, intptr_t payload) {
  DataServerItem item;
  item.payload = payload;
  item.name = name ? name : "";
  item.source = path;
  item.file = path;
  m_items.push_back(std::move(item));
  return static_cast<int>(m_items.size()) - 1;
}
