// XML reader: the input is loaded through XmlDocument::Load from a mapped file, as the engine
// reads its data; an accepted document is walked with cursors, queried as settings and
// saved again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/FileStream.h"
#include "core/Kernel.h"
#include "fuzz/FuzzInput.h"
#include "core/XmlDocument.h"
#include "core/XmlHandle.h"
#include "core/ref_ptr.h"

namespace {

std::string InputPath() {
  static const std::string path = fuzzing::ScratchPath("fuzz_xml_", ".xml");
  return path;
}

std::size_t Walk(XmlDocument* document, XmlNode* parent) {
  std::size_t seen = 0;
  ref_ptr<XmlNode> child = document->CreateNode(XML_NONE, nullptr);
  ref_ptr<XmlAttribute> attribute = parent->CreateAttributeCursor();
  for (bool more = parent->FirstAttribute(attribute.get()); more; more = attribute->Next(attribute.get())) {
    seen += std::string(attribute->GetName()).size() + std::string(attribute->GetValue()).size();
  }
  for (bool more = parent->FirstChild(child.get(), nullptr); more; more = child->NextSibling(child.get(), nullptr)) {
    const char* value = child->GetValue();
    seen += value ? std::string(value).size() : 1;
    seen += Walk(document, child.get());
  }
  return seen;
}

ref_ptr<RawFile> Open(const std::string& path) {
  return ref_ptr<RawFile>(new RawFile(path.c_str(), cmn::FILE_MODE_READ, true));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance();
  const std::string path = InputPath();
  if (!fuzzing::WriteInput(path, data, size)) return 0;

  ref_ptr<XmlDocument> document = NewXmlDocument();
  if (document->Load(Open(path).get())) {
    ref_ptr<XmlNode> top = document->CreateNode(XML_NONE, nullptr);
    volatile std::size_t seen = 0;
    for (bool more = document->FirstChild(top.get(), nullptr); more; more = top->NextSibling(top.get(), nullptr)) {
      seen = seen + Walk(document.get(), top.get());
    }
    ref_ptr<RawFile> out(new RawFile("/dev/null", cmn::FILE_MODE_WRITE, false));
    document->Save(out.get());
  }

  ref_ptr<XmlHandle> settings = NewXmlHandle();
  if (settings->Load(Open(path).get())) {
    volatile int value = settings->GetInt("Section", "Key") + settings->GetHex("a", "b");
    (void)value;
  }
  return 0;
}
