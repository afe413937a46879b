/*
 * Reads a whole XML file into a new document through the kernel's file system, and fetches single
 * attributes from its nodes. A failure gives an empty pointer and, if asked for, a message.
 */
#include "core/FileStream.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"

ref_ptr<XmlDocument> ReadXmlFile(const char* name, CStr* error) {
  const char* shown = name ? name : "";
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<cmn::FileStream> stream = fileSystem && name ? fileSystem->CreateStream() : nullptr;
  if (!stream || !stream->Open(name, cmn::FILE_MODE_READ)) {
    if (error) *error = CStr("ReadXmlFile: Cannot open file ") + shown;
    return {};
  }
  ref_ptr<XmlDocument> document = NewXmlDocument();
  document->Load(stream.get());
  stream->Close();
  // Load's result is not needed, as a failed load leaves an error here.
  if (document->GetError()) {
    if (error) *error = CStr("ReadXmlFile: Cannot parse file ") + shown;
    return {};
  }
  return document;
}

// Leaves out unchanged unless it returns true.
bool GetXmlAttribute(CStr& out, XmlNode* node, const char* name) {
  if (!node || node->IsNull()) return false;
  const char* value = node->GetAttribute(name);
  if (!value) return false;
  out = value;
  return true;
}
