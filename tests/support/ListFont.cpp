/*
 * Copies the item's strings unchanged into the attributes of one XML element and hands that to the
 * font; document and node are held by references until CreateFromXml has returned.
 */
#include "support/ListFont.h"

#include "core/XmlDocument.h"

namespace testing_support {

bool CreateListFont(Font& font, const ListFontItem& item) {
  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> node = document->CreateNode(XML_ELEMENT, "Item");
  node->SetAttribute("name", item.name.c_str());
  node->SetAttribute("height", item.height.c_str());
  node->SetAttribute("file", item.files.c_str());
  node->SetAttribute("abc", item.abc.c_str());
  node->SetAttribute("version", "2");
  node->SetAttribute("tcs", item.tcs.c_str());
  return font.CreateFromXml(node.get());
}

}  // namespace testing_support
