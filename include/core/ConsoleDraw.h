#pragma once
// What the console needs to draw itself. The engine core does not link the application,
// which sits above it and owns the renderer and the fonts: the application implements this
// interface and installs it on the console (vokConsole::SetDrawHost) once its device exists,
// and removes it before the renderer goes.
//
// Positions are pixels.

#include <cstdint>

#include "core/CVector.h"
#include "core/stringW.h"
#include "core/stringvok.h"

class IRenderer;

class ConsoleDraw {
 public:
  // The renderer for the console's render states; null when there is none.
  virtual IRenderer* GetRenderer() = 0;
  // Makes a system typeface the current font; false when it cannot be had.
  virtual bool SelectGdiFont(const CStr& face, float size, int32_t flags, int32_t charSet) = 0;
  // A rectangle from (x0, y0) to (x1, y1) with its texture coordinates, in colour.
  virtual void DrawTexRect(float x0, float y0, float tu0, float tv0, float x1, float y1, float tu1, float tv1,
                           uint32_t colour) = 0;
  // The extent of a text in the current font, in pixels.
  virtual CVector2 MeasureText(const CStrW& text) = 0;
  // Draws a text in the current font at (x, y).
  virtual void DrawText(float x, float y, uint32_t colour, const CStrW& text) = 0;
  // Bracket the console's texts, which come one character per call: the host may gather
  // what DrawText draws in between and put it on the screen by EndText. Inside a bracket the
  // console changes no render state and draws nothing but texts.
  virtual void BeginText() = 0;
  virtual void EndText() = 0;
  // Inside a bracket: the texts from here to EndText change with typing and the time (the
  // input line and its blinking cursor), so a host that keeps texts from frame to frame
  // does not keep these.
  virtual void MarkLiveTexts() {}
  // Narrow engine text in the application's code page.
  virtual CStrW ToWide(const CStr& text) = 0;

 protected:
  ~ConsoleDraw() = default;
};
