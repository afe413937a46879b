#pragma once
// PumpedApplication: a NullApplication whose event ring a test pumps by hand. Pump posts an
// event of its own after what waits in the ring and runs the main loop until that event
// arrives, so everything posted before it, and what that posts in turn, has been handled.
// Other user events go to OnTestEvent.

#include <cstdint>

#include "core/AppEvent.h"
#include "support/NullApplication.h"

namespace testing_support {

class PumpedApplication : public NullApplication {
 public:
  // Ends a pump; never reaches OnTestEvent.
  static constexpr int32_t kEndPump = AE_USER + 0x7FFF;

  void Pump() {
    PostEvent(kEndPump, 0, 0, 0, 0);
    RunModal();
  }

  int OnUserEvent(const AppEvent& event) override {
    if (event.type != kEndPump) return OnTestEvent(event);
    EndModalLoop();
    return 1;
  }

 protected:
  // A user event that is not the pump's end; its result is the event's.
  virtual int OnTestEvent(const AppEvent&) { return 0; }
};

}  // namespace testing_support
