/*
 * Fills a description table from an XML file, passing each item's text through the engine's code
 * page.
 */
#include "viskor/client/DescriptionTexts.h"

#include "engine/app/Codepage.h"
#include "viskor/client/ClientXml.h"

bool ReadDescriptionTexts(const CStr& path, const char* root, bool skipEmptyIds, DescriptionTable& table,
                          CStr& error) {
  ref_ptr<XmlDocument> document = client_xml::Read(path, error);
  if (!document) return false;
  ref_ptr<XmlNode> top = client_xml::TopElement(*document, root);
  if (!top) {
    // A missing root gets the parse error's wording, so callers always have a text to show.
    error = CStr("ReadXmlFile: Cannot parse file ") + path;
    return false;
  }
  client_xml::ForEachChild(*document, *top, "Item", [&](XmlNode& item) {
    const CStr id = client_xml::Attribute(item, "id");
    // Without skipEmptyIds, such items share the empty key.
    if (skipEmptyIds && id.empty()) return;
    CStrW text;
    text.FromCStr(client_xml::Attribute(item, "diz"), GetEngineCodepage());
    table[id.c_str()] = text;
  });
  return true;
}
