#pragma once
// What the skin and cursor tests share: an application drawing through a FakeRenderer, a UI
// server, frames.xml documents written to a temporary folder, and the quads a drawing left in
// the renderer's stream buffer, decoded back into UI units with the texture bound for each.

#include <string>
#include <vector>

#include "engine/ui/GfxServer.h"
#include "support/EngineTest.h"
#include "support/FakeRenderer.h"
#include "support/NullApplication.h"
#include "support/ScreenQuads.h"

namespace skin_tests {

// The sections of a frames.xml; a null section is left out of the file.
struct ThemeSections {
  const char* frames = "";
  const char* backgrounds = "";
  const char* panes = "";
  const char* scrolls = "";
};
std::string ThemesXml(const ThemeSections& sections, const char* root = "Themes");

using DrawnQuad = testing_support::DrawnQuad;

// The renderer, the application on it and a UI server, torn down in the right order.
class SkinWorld {
 public:
  SkinWorld();
  ~SkinWorld();
  SkinWorld(const SkinWorld&) = delete;
  SkinWorld& operator=(const SkinWorld&) = delete;

  // Reads a frames.xml text through the server; its result.
  int LoadThemes(const std::string& xml);
  // Writes a file into the world's temporary folder; its absolute path.
  std::string WriteFile(const std::string& name, const std::string& text) const;
  // Forgets the calls recorded so far.
  void ClearCalls();
  // The quads drawn since the last ClearCalls, in order.
  std::vector<DrawnQuad> Quads();
  // The texture names requested with AddTexture, in order.
  std::vector<std::string> RequestedTextures() const;
  // The address modes (U, V) of the live texture loaded from that name; (-1, -1) when none.
  std::pair<int, int> AddressModes(const std::string& name) const;

  FakeRenderer fake;
  testing_support::NullApplication app;
  GfxServer gfx;

 private:
  testing_support::TempDir m_dir;
  testing_support::ScreenQuads m_screen{fake};
};

}  // namespace skin_tests
