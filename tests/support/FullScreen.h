#pragma once
// FullScreen: the drawing context of the whole virtual 1024 by 768 screen, at its origin and
// clipped to it.

#include "core/CRect.h"
#include "engine/ui/GfxServer.h"

namespace testing_support {

inline DrawContext FullScreen() {
  DrawContext ctx;
  ctx.w = 1024.0f;
  ctx.h = 768.0f;
  ctx.clip = CRect(1024.0f, 768.0f);
  return ctx;
}

}  // namespace testing_support
