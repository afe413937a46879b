#include "brantor/VideoConfig.h"

rend::VideoConfig& StandInVideoConfig() {
  static rend::VideoConfig config;
  return config;
}

rend::VideoConfig ReadVideoConfig(const Kernel*) { return StandInVideoConfig(); }
