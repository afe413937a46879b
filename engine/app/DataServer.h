#pragma once
// DataServer: the base of the item servers. A server owns the loaded, shareable items of one
// kind of scene content (static and animated models, lights, sprites, particle systems,
// sounds, selection indicators) and loads, updates and draws them for the scene nodes that
// use them; a node holds only an item index (-1 for none) and its own instance data.
//
// Items are appended by AddItem and named case-insensitively; an index stays valid until the
// kind's Load, Done or destruction drops its items.

#include <cstdint>
#include <vector>

#include "core/stringvok.h"

class CStrW;
class Node;
class XmlDocument;
class XmlNode;

struct DataServerItem {
  // The kind's handle of the loaded thing: a sound id, or a model, light or particle record.
  intptr_t payload = 0;
  CStr name;
  // The source text behind its protocol prefix.
  CStr source;
  // Written back as the "file" attribute when the server list is saved.
  CStr file;
  // Readable and writable by everybody through the property ids 0 to 5.
  int32_t user[6] = {};
  // The kind's own per-item words.
  int32_t reserved[10] = {};
};

// One entry of a server list element, as LoadFromXml hands it to Load.
struct DataServerPendingItem {
  CStr name;
  CStr source;  // "file:" + the "file" attribute
  uint8_t done = 0;
};

struct DataServerUpdate {
  Node* node = nullptr;
  int32_t elapsedMs = 0;
};

// Called once per pending item while a server loads.
using DataServerProgress = void (*)(int32_t percent, const CStrW* text);

enum DataServerProtocol : int32_t {
  DS_PROTOCOL_OTHER = 0,  // a protocol no kind loads
  DS_PROTOCOL_FILE = 1,   // the rest is a file path
  DS_PROTOCOL_NEW = 2,    // the rest names an empty item to create
};

// Negative item codes of RenderItem.
enum DataServerRenderCode : int32_t {
  DS_BEGIN_BATCH = -2,  // record: null or five ints of state overrides
  DS_END_BATCH = -3,
  DS_PRECACHE = -4,
};

class DataServer {
 public:
  static constexpr int32_t kUserWords = 6;

  DataServer() = default;
  virtual ~DataServer() = default;
  DataServer(const DataServer&) = delete;
  DataServer& operator=(const DataServer&) = delete;

  virtual int GetItemCount();
  // Once after construction; 1.
  virtual int Init();
  // Drops what the kind must drop; 1.
  virtual int Done();
  // The new item's index, -1 when it cannot be made.
  virtual int AddItem(const char* source, const char* name) = 0;
  virtual void Load(std::vector<DataServerPendingItem>& pending) = 0;
  // Ids 0 to 5 are the item's user words: 1 answered, 0 for other ids and unknown items.
  virtual int GetItemProperty(int item, int id, int32_t& value);
  virtual int SetItemProperty(int item, int id, const int32_t& value);
  virtual int GetInstanceProperty(int item, int id, void* record) = 0;
  // item: an index, or a DataServerRenderCode.
  virtual int RenderItem(int item, void* record) = 0;
  virtual int UpdateItem(int item, DataServerUpdate* record);
  virtual void AttachNode(Node* node);
  virtual void DetachNode(Node* node);
  // Around a device reset: the kind lets go of what lives in device memory, then remakes it.
  virtual void BeforeReset();
  virtual void AfterReset();
  // Sets "id" and "file" of the element from the item; 1, or 0 for an unknown item.
  virtual int WriteItemXml(int item, XmlDocument* document, XmlNode* element);
  virtual int SaveToXml() = 0;
  virtual void EndLoading();

  // The first item whose name equals name ignoring case; -1 for none or a null name.
  int GetItemByName(const char* name) const;
  // Empty for an unknown item.
  CStr GetItemName(int item) const;
  // 1 with the protocol and the offset of the text behind the first colon; 0 with the last
  // error "No protocol found" when the source is shorter than 3 characters or has no colon.
  int ParseItemSource(const char* source, int32_t& protocol, int32_t& restOffset);
  // Loads the "Item" children of a server list element through Load; 1.
  int LoadFromXml(XmlDocument* document, XmlNode* element);

  bool IsInitialised() const { return m_initialised != 0; }
  const CStr& GetLastError() const { return m_lastError; }
  // Valid only while the server list loads: the text is the caller's.
  void SetProgress(const CStrW* text, DataServerProgress callback);

 protected:
  bool IsItem(int item) const { return item >= 0 && item < static_cast<int>(m_items.size()); }
  // Appends an item named name whose source and file are the source behind its protocol;
  // its index, or -1 (and the last error) for a source without a protocol.
  int AppendItem(const char* source, const char* name);

  std::vector<DataServerItem> m_items;
  std::vector<DataServerPendingItem> m_pending;
  int32_t m_initialised = 0;
  CStr m_lastError;
  const CStrW* m_progressText = nullptr;
  DataServerProgress m_progressCallback = nullptr;
};
