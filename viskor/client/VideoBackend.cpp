/*
 * Forwards to the application's video player, fetched anew for each query; without a player
 * nothing plays and Play returns false.
 */
#include "viskor/client/VideoBackend.h"

#include "engine/app/vokApplication.h"
#include "engine/video/VideoPlayer.h"

bool AppVideoBackend::IsPlaying() {
  VideoPlayer* player = m_app.GetVideoPlayer();
  return player && player->IsPlaying();
}

bool AppVideoBackend::Play(const CStr& file) {
  VideoPlayer* player = m_app.GetVideoPlayer();
  return player && player->Play(file) != 0;
}

void AppVideoBackend::ClearScreen() { m_app.ClearScreen(); }
