/*
 * Plays a video by joining three objects: a decoder with its own thread, a TextureRenderer that
 * takes its pictures, and a sound stream that takes its samples. Play builds them in that order
 * and starts the decoder last; a failure on the way releases whatever was built. From then on the
 * main thread pulls pictures, through Render or through TakeFrame, DrawFrame and FrameDrawn in
 * that order. ReleaseGraph is the one way down, shared by the destructor, Play, IsPlaying and
 * Stop.
 */
#include "engine/video/VideoPlayer.h"

#include <cmath>

#include "core/EngineCfg.h"
#include "core/FileSystem.h"
#include "core/IRenderer.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "engine/app/vokApplication.h"
#include "engine/video/TextureRenderer.h"
#include "platform/fs/File.h"
#include "platform/sound/SoundStream.h"
#include "platform/video/VideoDecoder.h"

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr float kVirtualWidth = 1024.0f;
constexpr float kVirtualHeight = 768.0f;

// FFmpeg's error codes are negative; the log shows them as the 32-bit words they are.
CStr Code(int code) { return CStr::format_("%x", static_cast<unsigned int>(code)); }

// Videos are read from loose files, found as every data file is (any case, either slash).
std::string DiskPath(const CStr& fileName) {
  if (FileSystem* fileSystem = g_Kernel->GetFileSystem()) {
    const auto found = fileSystem->GetLooseFiles().find(LowerCase(fileName));
    if (found != fileSystem->GetLooseFiles().end()) return found->second.c_str();
  }
  std::string path = fileName.c_str();
  for (char& c : path) c = c == '\\' ? '/' : c;
  return plat::ResolvePathCase(path);
}

// In hundredths of a decibel, so -100 dB; VolumeGain turns this and anything lower into a factor
// of exactly 0.
constexpr int32_t kSilence = -10000;

}  // namespace

// Hands the decoder's sound to the mixer.
struct VideoPlayer::Sound final : plat::VideoSoundSink {
  snd::SoundStream stream;

  void DeliverSound(const int16_t* samples, int frames) override {
    // A negative count would become a huge size_t in the cast.
    if (frames > 0) stream.Queue(samples, static_cast<size_t>(frames));
  }
};

VideoPlayer::VideoPlayer(vokApplication& app) : m_app(app) {}

// Left to themselves the members would go in reverse order of declaration, the decoder last, while
// its thread may still use the other two.
VideoPlayer::~VideoPlayer() { ReleaseGraph(); }

bool VideoPlayer::Init() { return true; }

int VideoPlayer::Play(const CStr& fileName) {
  IRenderer* renderer = m_app.GetRenderer();
  if (!renderer) return 0;
  // Comes after the renderer check, so a call without a renderer leaves a video that is already
  // playing alone.
  ReleaseGraph();
  m_decoder = std::make_unique<plat::VideoDecoder>();
  if (!m_decoder->Open(DiskPath(fileName))) {
    if (m_decoder->FailedStep() == plat::VideoDecoder::OPEN_FILE) {
      VOK_LOG(LOG_INFO, CStr("Could not load specified video file: ") + fileName + " (hr = " +
                            Code(m_decoder->ErrorCode()) + ")");
    } else {
      VOK_LOG(LOG_INFO, CStr("FAILED(hr=") + Code(m_decoder->ErrorCode()) +
                            ") in RenderOutputPins( g_pGB, g_pReader )\n");
    }
    ReleaseGraph();
    return 0;
  }
  m_renderer = std::make_unique<TextureRenderer>(*renderer);
  // Must precede Start: DeliverFrame drops frames whose size differs from the one set here.
  if (!m_renderer->SetMediaType(m_decoder->Width(), m_decoder->Height())) {
    VOK_LOG(LOG_INFO, CStr("Could not create texture renderer object! hr = ") + Code(-1));
    ReleaseGraph();
    return 0;
  }
  StartSound();
  if (!m_decoder->Start(*m_renderer)) {
    VOK_LOG(LOG_INFO, CStr("Could not run the DirectShow graph! hr = ") + Code(-1));
    ReleaseGraph();
    return 0;
  }
  return 1;
}

bool VideoPlayer::IsPlaying() {
  if (!m_decoder) return false;
  if (!m_decoder->IsComplete()) return true;
  ReleaseGraph();
  return false;
}

bool VideoPlayer::Render() {
  IRenderer* renderer = m_app.GetRenderer();
  if (!renderer || !TakeFrame(TextureRenderer::kHandOverMs)) return false;
  renderer->BeginScene();
  renderer->ClearViewport(static_cast<rend::ClearFlags>(rend::CLEAR_TARGET | rend::CLEAR_ZBUFFER), kOpaqueBlack);
  DrawFrame();
  renderer->EndScene();
  renderer->PresentScene();
  // Lets DeliverFrame go on; without it the decoder would wait out its 30 ms on each further frame
  // and drop it.
  FrameDrawn();
  return true;
}

bool VideoPlayer::TakeFrame(uint32_t ms) { return m_renderer && m_renderer->TakeFrame(ms); }

void VideoPlayer::DrawFrame() {
  IRenderer* renderer = m_app.GetRenderer();
  if (!renderer || !m_renderer) return;
  renderer->PushBlend(rend::BM_OFF);
  renderer->PushZbState(rend::ZB_OFF);
  renderer->PushLighting(false);
  renderer->SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_TEXTURE);
  renderer->SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  renderer->SetTexture(0, m_renderer->Texture(), -1.0);
  int textureWidth = 0;
  int textureHeight = 0;
  renderer->GetDims(m_renderer->Texture(), textureWidth, textureHeight);
  // The corners span the whole virtual screen, so the picture is stretched to it whatever its own
  // proportions.
  float x0 = 0.0f, y0 = 0.0f, x1 = kVirtualWidth, y1 = kVirtualHeight;
  renderer->RelToAbs(x0, y0);
  renderer->RelToAbs(x1, y1);
  // The video fills only the top left of a power-of-two texture: 640x480 in 1024x512 gives u1 =
  // 0.625 and v1 = 0.9375, which keeps the unused texels off the screen.
  const float u1 = textureWidth > 0 ? static_cast<float>(m_renderer->Width()) / static_cast<float>(textureWidth) : 0.0f;
  const float v1 = textureHeight > 0 ? static_cast<float>(m_renderer->Height()) / static_cast<float>(textureHeight) : 0.0f;
  m_app.DrawTexRect(x0, y0, 0.0f, 0.0f, x1, y1, u1, v1, kOpaqueWhite);
  renderer->PopLighting();
  renderer->PopZbState();
  renderer->PopBlend();
}

void VideoPlayer::FrameDrawn() {
  if (m_renderer) m_renderer->FrameDrawn();
}

bool VideoPlayer::Stop() {
  m_lastResult = 0;
  ReleaseGraph();
  return true;
}

void VideoPlayer::Close() {
  if (m_decoder) Stop();
}

// The decoder goes first: its thread writes into the texture renderer and the sound.
int VideoPlayer::ReleaseGraph() {
  // Resetting an empty pointer does nothing, so a half-built graph or a second call is fine.
  m_decoder.reset();
  m_renderer.reset();
  m_sound.reset();
  return 1;
}

// Without a mixer, or with a mixer another stream holds, the video plays silently.
void VideoPlayer::StartSound() {
  if (!m_decoder->HasSound()) return;
  auto sound = std::make_unique<Sound>();
  if (!sound->stream.Open()) return;
  // The gain is read from the settings once per video; a later change of volume takes effect with
  // the next Play.
  sound->stream.SetGain(VolumeGain(VideoVolume()));
  if (!m_decoder->SetSoundSink(*sound, sound->stream.Rate())) return;
  // Moves only the pointer; the Sound stays at the address the decoder was given.
  m_sound = std::move(sound);
}

int32_t VideoPlayer::VideoVolume() {
  const EngineCfg& cfg = g_Kernel->GetEngineCfg();
  if (cfg.m_sndEnable.GetInt() == 0) return kSilence;
  // 100 gives 0 (full volume), 90 gives -1000, and 0 gives -10000, the same as kSilence.
  return (cfg.m_sndVolume.GetInt() - 100) * 100;
}

float VideoPlayer::VolumeGain(int32_t hundredthsDb) {
  if (hundredthsDb <= kSilence) return 0.0f;
  if (hundredthsDb >= 0) return 1.0f;
  // An amplitude falls tenfold every 20 dB, hence 2000 hundredths: -2000 gives 0.1 and -1000 about
  // 0.316.
  return static_cast<float>(std::pow(10.0, static_cast<double>(hundredthsDb) / 2000.0));
}

bool VideoPlayer::PlaysSound() const { return m_sound != nullptr; }

size_t VideoPlayer::QueuedSoundFrames() const { return m_sound ? m_sound->stream.QueuedFrames() : 0; }

float VideoPlayer::SoundGain() const { return m_sound ? m_sound->stream.Gain() : 0.0f; }
