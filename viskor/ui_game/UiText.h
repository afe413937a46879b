#pragma once
// How the windows that size themselves to their text measure it, and their rectangles by size: the UI server's measure in
// wrap mode 2 (between words) at a wrap width, (0, 0) while there is no UI server. Tests and
// tools give their own measure to lay windows out without fonts.

#include <cstdint>
#include <functional>

#include "core/CRect.h"
#include "core/CVector.h"
#include "core/stringW.h"
#include "engine/ui/GfxServer.h"

using TextMeasure = std::function<CVector2(const CStrW& text, int32_t font, int32_t wrapWidth)>;

inline CVector2 MeasureUiText(const CStrW& text, int32_t font, int32_t wrapWidth) {
  GfxServer* gfx = GetGfxServer();
  if (!gfx) return CVector2();
  return gfx->MeasureText(text, font, 2, wrapWidth, false, false);
}

// The rectangle at (x, y) of that width and height.
inline CRect SizedRect(float x, float y, float width, float height) { return CRect(x, y, x + width, y + height); }
