/*
 * Loads numbered dialog texts from XML into one table and looks them up by id. Reload empties the
 * table and reads the level's file before the common one, as later records overwrite earlier ones.
 */
#include "viskor/client/DialogStrings.h"

#include <cstdlib>

#include "core/Log.h"
#include "engine/app/Codepage.h"
#include "engine/scene/vokLevel.h"
#include "viskor/client/ClientXml.h"

namespace {

void ReadInt(int32_t& out, XmlNode& element, const char* name) {
  // A missing attribute keeps the record's default, such as -1 for parentId; a non-numeric one
  // gives 0.
  if (const char* value = element.GetAttribute(name)) out = std::atoi(value);
}

DialogString ReadRecord(XmlNode& element) {
  DialogString record;
  record.text.FromCStr(client_xml::Attribute(element, "value"), GetEngineCodepage());
  record.image = client_xml::Attribute(element, "image");
  record.sound = client_xml::Attribute(element, "sound");
  ReadInt(record.parentId, element, "parentId");
  ReadInt(record.dizId, element, "dizId");
  ReadInt(record.time, element, "time");
  ReadInt(record.mainquest, element, "mainquest");
  ReadInt(record.isTownMark, element, "isTownMark");
  record.modelName = client_xml::Attribute(element, "modelName");
  return record;
}

}  // namespace

bool DialogStrings::Load(const CStr& path) {
  CStr error;
  ref_ptr<XmlDocument> document = client_xml::Read(path, error);
  if (!document) {
    VOK_LOG(LOG_INFO, CStr("Load dialog strings: ") + error);
    return false;
  }
  ref_ptr<XmlNode> resource = client_xml::TopElement(*document, "resource");
  // Counts as loaded, so Reload still goes on to the common file.
  if (!resource) return true;
  client_xml::ForEachChild(*document, *resource, "string", [this](XmlNode& element) {
    m_strings[std::atoi(client_xml::Attribute(element, "id").c_str())] = ReadRecord(element);
  });
  return true;
}

bool DialogStrings::Reload(const vokLevel* level) {
  Clear();
  const CStr levelFile = level ? level->GetFilePath(level->m_dlgStrings) : CStr();
  return Load(levelFile) && Load(CStr(kCommonFile));
}

// The pointer leads into the table: it survives later insertions but not Clear() or Reload(), and
// a further Load() may change the record behind it.
const DialogString* DialogStrings::Find(int32_t id) const {
  auto found = m_strings.find(id);
  return found == m_strings.end() ? nullptr : &found->second;
}
