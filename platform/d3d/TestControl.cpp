/*
 * Holds the shared control block, constructed on the first call.
 */
#include "platform/d3d/TestControl.h"

namespace d3d {

TestControl& Testing() {
  static TestControl control;
  return control;
}

}  // namespace d3d
