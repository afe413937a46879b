#pragma once
// WndStation: the root of the window toolkit and the router of every event the application
// takes from its ring. The application object is the station (its third base).
//
// This is the station's first shape: it has no windows yet, so it takes the handler-change
// events and hands the game's own events (AE_USER and up) to OnUserEvent. The window tree,
// focus, capture, modal windows, tooltips and the UI server join it with the toolkit.

#include <cstdint>

#include "core/AppEvent.h"

class WndStation {
 public:
  WndStation() = default;
  virtual ~WndStation() = default;
  WndStation(const WndStation&) = delete;
  WndStation& operator=(const WndStation&) = delete;

  // Loads the user interface from the string file and the schema; 1 whatever the loads did.
  int Create(const char* resourcePath, const char* schemaPath);
  // Tears the user interface down; 1.
  int Destroy();

  // Nonzero when the station took the event; user events reach OnUserEvent after the
  // station's own handling, whose result stays the answer.
  int HandleEvent(const AppEvent& event);
  // The game's events; the result is not used.
  virtual int OnUserEvent(const AppEvent& event) = 0;

  bool IsCreated() const { return m_created; }

 private:
  bool m_created = false;
};
