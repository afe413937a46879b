/*
 * Moves a window's layout between a live Wnd and an XML document. Loading parses the file, finds
 * the first Node under the top-level Prefabs element and lets the window read itself from it.
 * Saving has the window write itself into a fresh Node, wraps that in Prefabs and writes the
 * document out.
 */
#include "engine/ui/DialogFile.h"

#include "core/Kernel.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "core/ref_ptr.h"
#include "engine/ui/Wnd.h"

namespace {

constexpr const char* kPrefabsElement = "Prefabs";
constexpr const char* kNodeElement = "Node";

// The first top-level element; a declaration or comments before it do not count.
ref_ptr<XmlNode> FindDocumentElement(XmlDocument* document) {
  // An empty node used as a cursor: FirstChild and NextSibling point it at the node they find, so
  // one object walks the whole top level.
  ref_ptr<XmlNode> cursor = document->CreateNode(XML_NONE, nullptr);
  bool found = document->FirstChild(cursor.get(), nullptr);
  while (found && !cursor->IsKind(XML_ELEMENT)) found = cursor->NextSibling(cursor.get(), nullptr);
  if (!found) return {};
  return cursor;
}

// The dialog's "Node" element, or null when the document is not a dialog file.
ref_ptr<XmlNode> FindDialogElement(XmlDocument* document) {
  ref_ptr<XmlNode> root = FindDocumentElement(document);
  if (!root || CStr(root->GetValue()) != CStr(kPrefabsElement)) return {};
  ref_ptr<XmlNode> element = document->CreateNode(XML_NONE, nullptr);
  if (!root->FirstChild(element.get(), kNodeElement)) return {};
  return element;
}

}  // namespace

int LoadExistingDialog(Wnd* wnd, const CStr& path) {
  VOK_ASSERT(wnd);
  if (!wnd) return 0;
  CStr error;
  ref_ptr<XmlDocument> document = ReadXmlFile(path.c_str(), &error);
  if (!document) {
    VOK_LOG(LOG_INFO, CStr("LoadDialog: ") + error);
    return 0;
  }
  ref_ptr<XmlNode> element = FindDialogElement(document.get());
  // Null covers both a file that is not a dialog and a Node without a class; the two are handled
  // alike.
  const char* fileClass = element ? element->GetAttribute("class") : nullptr;
  if (!fileClass) {
    VOK_LOG(LOG_INFO,
            CStr("LoadExistingDialog (") + path + "): no \"Node\" with a \"class\" under \"Prefabs\", nothing read");
    // The file itself could be read, so this is 1 although the window is unchanged; only a null
    // window or a failed ReadXmlFile gives 0.
    return 1;
  }
  if (CStr(fileClass) != CStr(wnd->GetClassName())) {
    VOK_LOG(LOG_INFO, CStr("LoadExistingDialog (") + path + "): warning! classes mismatches, existing: " + fileClass +
                          " being loaded " + wnd->GetClassName());
  }
  wnd->ReadFromXmlNode(document.get(), element.get());
  return 1;
}

ref_ptr<XmlDocument> DialogDocument(Wnd* wnd) {
  VOK_ASSERT(wnd);
  if (!wnd) return {};
  ref_ptr<XmlDocument> document = g_Kernel->CreateXmlDocument();
  ref_ptr<XmlNode> root = document->CreateNode(XML_ELEMENT, kPrefabsElement);
  ref_ptr<XmlNode> element = document->CreateNode(XML_ELEMENT, kNodeElement);
  // Done before anything is linked, so a window that fails to write itself yields null and never a
  // half-filled document.
  if (!wnd->WriteToXmlNode(document.get(), element.get())) return {};
  root->LinkEndChild(element.get());
  document->LinkEndChild(root.get());
  return document;
}

int SaveDialog(Wnd* wnd, const CStr& path) {
  // A null window also arrives here as a null document and is reported by the same log line.
  ref_ptr<XmlDocument> document = DialogDocument(wnd);
  if (!document) {
    VOK_LOG(LOG_INFO, CStr("SaveDialog (") + path + "): the window could not be written");
    return 0;
  }
  CStr error;
  if (!WriteXmlFile(path.c_str(), document.get(), error)) {
    VOK_LOG(LOG_INFO, CStr("SaveDialog (") + path + "): " + error);
    return 0;
  }
  return 1;
}
