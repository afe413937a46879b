/*
 * Matches each Item of a parsed sound table against the caller's names and leaves the meaning of
 * the item to the callback.
 */
#include "viskor/client/SoundTableFile.h"

#include "core/Log.h"
#include "viskor/client/ClientXml.h"

namespace sound_table {

bool Read(const CStr& path, const char* root, const char* const* names, int32_t count,
          const std::function<void(XmlNode& item, int32_t id)>& take) {
  CStr error;
  ref_ptr<XmlDocument> document = client_xml::Read(path, error);
  if (!document) {
    VOK_LOG(LOG_INFO, CStr("cannot load ") + path + " err: " + error);
    return false;
  }
  ref_ptr<XmlNode> table = client_xml::TopElement(*document, root);
  if (!table) return true;
  client_xml::ForEachChild(*document, *table, "Item", [&](XmlNode& item) {
    const CStr id = client_xml::Attribute(item, "id");
    for (int32_t i = 0; i < count; ++i) {
      if (CStr::my_strcmp(id.c_str(), names[i]) == 0) {
        take(item, i);
        // Leaves only the lambda, so later items are still visited. The first equal name wins, and
        // an unknown id is skipped without a log line.
        return;
      }
    }
  });
  return true;
}

}  // namespace sound_table
