#include "engine/video/VideoPlayer.h"

bool VideoPlayer::Init() {
  m_playing = false;
  return true;
}

void VideoPlayer::Stop() { m_playing = false; }
