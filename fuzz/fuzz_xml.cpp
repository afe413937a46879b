// XML reader: the input is loaded through XmlDocument::Load from a file of the file system
// held in memory, as the engine reads its packed data; an accepted document is walked with
// cursors, queried as settings and saved again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "core/XmlHandle.h"
#include "core/ref_ptr.h"
#include "fuzz/FuzzInput.h"

namespace {

constexpr const char* kInput = "input.xml";

// Depth-first: the return value adds up the text lengths of the whole subtree, so an attribute
// a="xy" counts 1 + 2 = 3. Each level makes its own cursors, because the recursion would otherwise
// move the one its caller is still stepping through.
std::size_t Walk(XmlDocument* document, XmlNode* parent) {
  std::size_t seen = 0;
  ref_ptr<XmlNode> child = document->CreateNode(XML_NONE, nullptr);
  ref_ptr<XmlAttribute> attribute = parent->CreateAttributeCursor();
  for (bool more = parent->FirstAttribute(attribute.get()); more; more = attribute->Next(attribute.get())) {
    // Building a std::string reads the text up to its terminator, so every character is touched.
    seen += std::string(attribute->GetName()).size() + std::string(attribute->GetValue()).size();
  }
  for (bool more = parent->FirstChild(child.get(), nullptr); more; more = child->NextSibling(child.get(), nullptr)) {
    // A node may have no value; the null then counts as 1.
    const char* value = child->GetValue();
    seen += value ? std::string(value).size() : 1;
    seen += Walk(document, child.get());
  }
  return seen;
}

// Each call opens a new stream, so the second load does not depend on where the first stopped
// reading. ServeFile must have run before; a failed open traps.
ref_ptr<FileStreamProxy> Open() {
  ref_ptr<FileStreamProxy> stream(g_Kernel->GetFileSystem()->CreateStream());
  if (!stream->Open(kInput, cmn::FILE_MODE_READ)) __builtin_trap();
  return stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance();
  fuzzing::ServeFile(kInput, data, size);

  ref_ptr<XmlDocument> document = NewXmlDocument();
  if (document->Load(Open().get())) {
    ref_ptr<XmlNode> top = document->CreateNode(XML_NONE, nullptr);
    // Volatile keeps the compiler from dropping the sums.
    volatile std::size_t seen = 0;
    for (bool more = document->FirstChild(top.get(), nullptr); more; more = top->NextSibling(top.get(), nullptr)) {
      seen = seen + Walk(document.get(), top.get());
    }
    ref_ptr<fuzzing::StringSink> out(new fuzzing::StringSink());
    document->Save(out.get());
  }

  ref_ptr<XmlHandle> settings = NewXmlHandle();
  // Runs even when the document above was rejected.
  if (settings->Load(Open().get())) {
    volatile int value = settings->GetInt("Section", "Key") + settings->GetHex("a", "b");
    (void)value;
  }
  return 0;
}
