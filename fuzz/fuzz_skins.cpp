// Skins and schema: the input is read as frames.xml (the four sections of "Themes") and as
// the UI schema ("resource" / "schema"), through the engine's XML reader from memory.
// Without a renderer no texture loads, so every path of the readers runs on the text alone.
#include <cstddef>
#include <cstdint>

#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/Skin.h"
#include "fuzz/FuzzInput.h"

namespace {

constexpr const char* kInput = "frames.xml";

// Looks up what the reader left, as the drawing and the scroll bars do.
void Query(const GfxServer& server) {
  for (const char* name : {"defaultWnd", "defaultBtn", "line3", ""}) {
    const SkinPane* pane = server.FindPane(name);
    if (!pane) continue;
    for (int32_t variant = -1; variant <= SKIN_VARIANT_COUNT; ++variant) {
      volatile const void* seen = pane->FrameFor(variant);
      seen = pane->BackgroundFor(variant);
      (void)seen;
    }
  }
  volatile const void* scroll = server.FindScroll("Scroll1");
  (void)scroll;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance();
  fuzzing::ServeFile(kInput, data, size);

  GfxServer server;
  CStr error;
  ref_ptr<XmlDocument> document = ReadXmlFile(kInput, &error);
  if (document) server.ReadFrames(document.get(), CStr(kInput));
  Query(server);
  server.ReleaseSkins();
  server.SetSchema(CStr(kInput));
  Query(server);
  return 0;
}
