#pragma once
// MinimapMarkWnd: one mark of a map view, a small picture that scripts and quests place on
// the map, with the mark's text as its tooltip. Mouse input on it goes on to the map. A mark
// of kind 0 pulses for its first five seconds (ten periods of half a second): it grows to
// twice its size and back about its centre, then returns to its size.

#include <cstdint>

#include "engine/ui/ImageWnd.h"
#include "viskor/client/InGameWindows.h"

class IconTable;

class MinimapMarkWnd final : public ImageWnd {
 public:
  // The picture: kind other than 1 "MinimapMark"; kind 1 with style 1 "TownMark"; kind 1
  // otherwise the mark's own image, or "MinimapMark" when it names none. icons may be null.
  MinimapMarkWnd(const MapMark& info, const CRect& rect, int32_t kind, int32_t style, const IconTable* icons);
  ~MinimapMarkWnd() override;
  MinimapMarkWnd(const MinimapMarkWnd&) = delete;
  MinimapMarkWnd& operator=(const MinimapMarkWnd&) = delete;

  // The pulse, then the window's own update; time is the toolkit's real time.
  int Update(uint32_t time, uint32_t elapsed) override;

  const MapMark& Info() const { return m_Info; }

  MapMark m_Info;
  int32_t m_Kind = 1;
  float m_PulseScale = 2.0f;
  float m_PulsePeriod = 0.5f;
  int32_t m_PulseCount = 10;
  bool m_Pulsing = true;
  uint32_t m_PulseStart = 0;
  float m_BaseSize = 0.0f;

 private:
  // Width and height set to size about the rectangle's centre.
  void Resize(float size);
};
