/*
 * Gets the fonts for markup text from the UI server, and answers null or changes nothing when
 * there is no server.
 */
#include "engine/app/MarkupFonts.h"

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/app/MarkupText.h"
#include "engine/ui/GfxServer.h"

namespace markup {

bool HieroglyphicForced() { return g_Kernel->GetEngineCfg().m_forceHieroglyphicFont.GetInt() != 0; }

void SelectHieroglyphicFont() {
  GfxServer* gfx = GetGfxServer();
  if (!gfx) return;
  int32_t handle = gfx->GetHieroglyphicFont();
  gfx->SetFont(handle);
}

Font* CurrentFont() {
  GfxServer* gfx = GetGfxServer();
  return gfx ? gfx->GetCurrentFont() : nullptr;
}

Font* MeasuringFont(std::u16string_view text, int32_t handle) {
  GfxServer* gfx = GetGfxServer();
  if (!gfx) return nullptr;
  // The setting and a marker in the text are both needed; the handle is then ignored.
  if (HieroglyphicForced() && HasHieroglyphicMarker(text)) {
    Font* hieroglyphic = gfx->GetFont(gfx->GetHieroglyphicFont());
    return hieroglyphic ? hieroglyphic : gfx->GetCurrentFont();
  }
  // A named handle has no fallback: a null from GetFont goes to the caller, and MeasureLine
  // answers false for it.
  return handle == -1 ? gfx->GetCurrentFont() : gfx->GetFont(handle);
}

}  // namespace markup
