/*
 * Writes frames.xml texts to a temporary folder, has the UI server read them, and decodes what the
 * fake renderer recorded back into quads and texture facts. A test loads its themes, calls
 * ClearCalls, draws, and then reads Quads, so that the quads come from that drawing alone.
 */
#include "SkinTestWorld.h"

#include "core/XmlDocument.h"
#include "engine/app/Vertex2D.h"

namespace skin_tests {

namespace {

std::string Section(const char* name, const char* items) {
  // Null drops the element, while the default empty string still writes an opening and a closing
  // tag.
  if (!items) return "";
  return std::string("  <") + name + ">" + items + "</" + name + ">\n";
}

}  // namespace

std::string ThemesXml(const ThemeSections& sections, const char* root) {
  return std::string("<?xml version=\"1.0\" ?>\n<") + root + ">\n" + Section("Frames", sections.frames) +
         Section("Backgrounds", sections.backgrounds) + Section("Panes", sections.panes) +
         Section("Scrolls", sections.scrolls) + "</" + root + ">\n";
}

SkinWorld::SkinWorld() { app.UseRenderer(&fake); }

// The body runs before the members are destroyed, so the skins are released while the renderer and
// the application still exist.
SkinWorld::~SkinWorld() { gfx.ReleaseSkins(); }

int SkinWorld::LoadThemes(const std::string& xml) {
  const std::string path = WriteFile("frames.xml", xml);
  CStr error;
  ref_ptr<XmlDocument> document = ReadXmlFile(path.c_str(), &error);
  // -1 means the file could not be read as XML; otherwise the caller gets the result of
  // ReadFrames.
  if (!document) return -1;
  return gfx.ReadFrames(document.get(), CStr(path.c_str()));
}

std::string SkinWorld::WriteFile(const std::string& name, const std::string& text) const {
  m_dir.Write(name, text);
  return m_dir.File(name);
}

void SkinWorld::ClearCalls() { m_screen.ClearCalls(); }

std::vector<DrawnQuad> SkinWorld::Quads() {
  std::vector<DrawnQuad> quads;
  const rend::Viewport viewport = fake.GetViewport();
  // A viewport 512 wide gives 1024 / 512 = 2, so pixel 50 becomes 100 in UI units.
  const float toUiX = 1024.0f / static_cast<float>(viewport.Width);
  const float toUiY = 768.0f / static_cast<float>(viewport.Height);
  for (const testing_support::ScreenQuad& drawn : m_screen.Read()) {
    if (drawn.writeVertices != 4) continue;
    // The strip runs bottom-left, top-left, bottom-right, top-right.
    const ScreenVertex& topLeft = drawn.v[1];
    const ScreenVertex& bottomRight = drawn.v[2];
    quads.push_back({m_screen.TextureName(drawn.writtenWith), topLeft.x * toUiX, topLeft.y * toUiY,
                     bottomRight.x * toUiX, bottomRight.y * toUiY, topLeft.u, topLeft.v, bottomRight.u, bottomRight.v,
                     topLeft.colour});
  }
  return quads;
}

std::vector<std::string> SkinWorld::RequestedTextures() const {
  std::vector<std::string> names;
  for (const FakeRenderer::Call& call : fake.CallsNamed("AddTexture"))
    names.push_back(call.args.substr(0, call.args.rfind(',')));
  // Cut at the last comma, so a comma inside the name itself survives.
  return names;
}

std::pair<int, int> SkinWorld::AddressModes(const std::string& name) const {
  for (const auto& [handle, texture] : fake.Textures()) {
    if (texture.name != name) continue;
    const auto u = texture.params.find(rend::TP_ADDRESS_U);
    const auto v = texture.params.find(rend::TP_ADDRESS_V);
    // -1 marks a mode with no entry among the texture's recorded parameters.
    return {u == texture.params.end() ? -1 : static_cast<int>(u->second),
            v == texture.params.end() ? -1 : static_cast<int>(v->second)};
  }
  return {-1, -1};
}

}  // namespace skin_tests
