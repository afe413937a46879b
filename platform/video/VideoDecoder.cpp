/*
 * Reads, decodes and converts a file with FFmpeg on one thread, which sleeps until each picture is
 * due before handing it over. Open builds a State, SetSoundSink may add a resampler, Start
 * launches State::Run, and Stop joins the thread and frees everything. While the thread runs, the
 * FFmpeg objects and buffers are its own; other threads talk to it through the atomics stop and
 * complete. Sound is not timed here: it is delivered as soon as its packet is decoded, so its lead
 * over the picture depends on how the file interleaves the two.
 */
#include "platform/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/crash/ThreadSignalStack.h"

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;

// How often a thread waiting for a frame's time looks whether it should stop.
constexpr std::chrono::milliseconds kStopPoll{10};

}  // namespace

// All that belongs to one open file. Open fills it step by step, so after a failure some pointers
// are still null; the free functions in the destructor accept that.
struct VideoDecoder::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* scaler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  AVCodecContext* soundCodec = nullptr;
  SwrContext* resampler = nullptr;
  VideoSoundSink* soundSink = nullptr;
  // Reused for every block, so the samples a sink receives are overwritten by the next delivery.
  std::vector<int16_t> soundSamples;
  int stream = -1;
  int soundStream = -1;
  int width = 0;
  int height = 0;
  double timeBase = 0.0;
  // One picture of width * height * 4 bytes, overwritten by each frame; a sink that needs it
  // longer must copy it.
  std::vector<uint8_t> pixels;
  std::thread thread;
  std::atomic<bool> stop{false};
  std::atomic<bool> complete{false};
  VideoFrameSink* sink = nullptr;
  Clock::time_point start;
  // The first timestamp met, subtracted from the later ones so that a stream need not begin at 0.
  int64_t firstPts = AV_NOPTS_VALUE;

  ~State() {
    swr_free(&resampler);
    avcodec_free_context(&soundCodec);
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }

  // Waits until the frame's presentation time; false when told to stop meanwhile.
  bool WaitForTime(int64_t pts) {
    // A frame without a timestamp is shown at once, unless the thread is to stop.
    if (pts == AV_NOPTS_VALUE) return !stop;
    if (firstPts == AV_NOPTS_VALUE) firstPts = pts;
    // With a time base of 1/1000, firstPts 5000 and pts 5040, the frame is due 0.04 s after start.
    // The wait sleeps in slices of at most kStopPoll, so Stop is noticed within about 10 ms even
    // when the frame is far off.
    const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(VideoFrameDelay(pts, firstPts, timeBase)));
    while (!stop && Clock::now() < due) std::this_thread::sleep_for(std::min<Clock::duration>(due - Clock::now(), kStopPoll));
    return !stop;
  }

  // A frame of another size than the stream said is scaled to the stream's size.
  void Deliver() {
    if (!WaitForTime(frame->best_effort_timestamp)) return;
    // Returns the same scaler while size and pixel format stay the same and replaces it when they
    // change in mid-stream. After a failure scaler is null, and the next frame tries again.
    scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width,
                                  height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return;
    uint8_t* planes[4] = {pixels.data(), nullptr, nullptr, nullptr};
    // Rows follow each other without padding: a width of 640 gives 2560 bytes a row.
    const int strides[4] = {width * 4, 0, 0, 0};
    // The result is the number of rows written; an incomplete picture is not handed over.
    if (sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) != height) return;
    sink->DeliverFrame(pixels.data(), width, height, width * 4);
  }

  void ReceiveFrames() {
    // A packet may yield no frame or several, so the decoder is emptied here after each one;
    // otherwise it could refuse the next packet.
    while (!stop && avcodec_receive_frame(codec, frame) == 0) {
      Deliver();
      av_frame_unref(frame);
    }
  }

  void DeliverSound() {
    // An upper bound that includes samples the resampler held back from earlier calls; the number
    // really written comes from swr_convert.
    const int64_t most = swr_get_out_samples(resampler, frame->nb_samples);
    if (most <= 0) return;
    // Two channels, interleaved: 1024 frames need 2048 values.
    soundSamples.resize(static_cast<size_t>(most) * 2);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(soundSamples.data())};
    const int frames = swr_convert(resampler, out, static_cast<int>(most), const_cast<const uint8_t**>(frame->extended_data),
                                   frame->nb_samples);
    if (frames > 0) soundSink->DeliverSound(soundSamples.data(), frames);
  }

  void ReceiveSound() {
    // Uses the same frame object as ReceiveFrames. That works because both run on this thread, one
    // after the other, and release the frame's data after each delivery.
    while (!stop && avcodec_receive_frame(soundCodec, frame) == 0) {
      DeliverSound();
      av_frame_unref(frame);
    }
  }

  bool PlaysSound() const { return soundSink && resampler; }

  // Broken packets are skipped: the frames that decode are still shown and heard.
  void Run() {
    start = Clock::now();
    while (!stop && av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == stream && avcodec_send_packet(codec, packet) == 0) ReceiveFrames();
      if (PlaysSound() && packet->stream_index == soundStream && avcodec_send_packet(soundCodec, packet) == 0) {
        ReceiveSound();
      }
      // Each packet read holds a reference to its data, which must be dropped even when its stream
      // is not played.
      av_packet_unref(packet);
    }
    // A null packet makes a decoder give out the frames it still holds. Sound is drained first,
    // because draining the video waits for each picture's time and would delay the last samples.
    if (!stop && PlaysSound() && avcodec_send_packet(soundCodec, nullptr) == 0) ReceiveSound();
    if (!stop && avcodec_send_packet(codec, nullptr) == 0) ReceiveFrames();
    if (!stop) sink->EndOfStream();
    // Set last, so whoever sees it knows the sink will get no more calls; it is also set after a
    // stop, when EndOfStream is left out.
    complete = true;
  }
};

double VideoFrameDelay(int64_t pts, int64_t firstPts, double timeBase) {
  // The difference is taken in doubles: in integers it can overflow.
  const double seconds = (static_cast<double>(pts) - static_cast<double>(firstPts)) * timeBase;
  // Written as a negation so that a NaN also gives 0.
  if (!(seconds > 0.0)) return 0.0;
  // For example, a difference of 200000 in a time base of 1 second is cut to 86400.
  return std::min(seconds, kMaxVideoSeconds);
}

VideoDecoder::VideoDecoder() = default;

// Defined here because unique_ptr needs the complete State to delete it.
VideoDecoder::~VideoDecoder() { Stop(); }

bool VideoDecoder::Open(const std::string& path) {
  // Joins the thread of a file opened earlier before its State is replaced.
  Stop();
  m_state = std::make_unique<State>();
  State& s = *m_state;
  m_failedStep = OPEN_FILE;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  // On failure FFmpeg frees the context itself and sets s.format to null, so the destructor finds
  // nothing to close.
  m_errorCode = avformat_open_input(&s.format, path.c_str(), nullptr, &options);
  // The dictionary still holds the options FFmpeg did not consume, so it is freed on success and
  // failure alike.
  av_dict_free(&options);
  if (m_errorCode < 0) return false;
  m_errorCode = avformat_find_stream_info(s.format, nullptr);
  if (m_errorCode < 0) return false;
  m_failedStep = OPEN_DECODER;
  const AVCodec* decoder = nullptr;
  m_errorCode = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (m_errorCode < 0) return false;
  // The call above returns either a stream index or a negative error, so m_errorCode holds the
  // index for a while; it is set back to 0 at the end.
  s.stream = m_errorCode;
  const AVStream& stream = *s.format->streams[s.stream];
  s.codec = avcodec_alloc_context3(decoder);
  m_errorCode = s.codec ? avcodec_parameters_to_context(s.codec, stream.codecpar) : AVERROR(ENOMEM);
  if (m_errorCode < 0) return false;
  // The codec then decodes inside the calls made to it instead of starting worker threads.
  s.codec->thread_count = 1;
  m_errorCode = avcodec_open2(s.codec, decoder, nullptr);
  if (m_errorCode < 0) return false;
  // Checked before the buffer is sized: at the limit it takes 4096 * 4096 * 4 bytes, 64 MiB.
  if (s.codec->width <= 0 || s.codec->height <= 0 || s.codec->width > kMaxVideoSide ||
      s.codec->height > kMaxVideoSide) {
    m_errorCode = AVERROR_INVALIDDATA;
    return false;
  }
  s.width = s.codec->width;
  s.height = s.codec->height;
  s.timeBase = av_q2d(stream.time_base);
  s.pixels.assign(static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 4, 0);
  s.packet = av_packet_alloc();
  s.frame = av_frame_alloc();
  if (!s.packet || !s.frame) {
    m_errorCode = AVERROR(ENOMEM);
    return false;
  }
  // Its failures change neither the result nor the error code.
  OpenSound();
  m_failedStep = OPEN_OK;
  m_errorCode = 0;
  return true;
}

// A sound track that cannot be decoded leaves the video silent.
void VideoDecoder::OpenSound() {
  State& s = *m_state;
  const AVCodec* decoder = nullptr;
  // Passing the video stream makes FFmpeg prefer a sound track of the same programme.
  const int found = av_find_best_stream(s.format, AVMEDIA_TYPE_AUDIO, -1, s.stream, &decoder, 0);
  if (found < 0) return;
  s.soundCodec = avcodec_alloc_context3(decoder);
  if (!s.soundCodec || avcodec_parameters_to_context(s.soundCodec, s.format->streams[found]->codecpar) < 0 ||
      avcodec_open2(s.soundCodec, decoder, nullptr) < 0 || s.soundCodec->sample_rate <= 0 ||
      s.soundCodec->ch_layout.nb_channels <= 0) {
    // Also sets the pointer to null, which is what HasSound tests.
    avcodec_free_context(&s.soundCodec);
    return;
  }
  s.soundStream = found;
}

bool VideoDecoder::HasSound() const { return m_state && m_state->soundCodec; }

bool VideoDecoder::SetSoundSink(VideoSoundSink& sink, int rate) {
  // The thread reads the sink and resampler without a lock, so they must not change once it has
  // started. A thread that has finished still counts as joinable until Stop.
  if (!HasSound() || rate <= 0 || m_state->thread.joinable()) return false;
  State& s = *m_state;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  swr_free(&s.resampler);
  if (swr_alloc_set_opts2(&s.resampler, &stereo, AV_SAMPLE_FMT_S16, rate, &s.soundCodec->ch_layout,
                          s.soundCodec->sample_fmt, s.soundCodec->sample_rate, 0, nullptr) < 0 ||
      swr_init(s.resampler) < 0) {
    swr_free(&s.resampler);
    return false;
  }
  s.soundSink = &sink;
  return true;
}

int VideoDecoder::Width() const { return m_state ? m_state->width : 0; }

int VideoDecoder::Height() const { return m_state ? m_state->height : 0; }

bool VideoDecoder::Start(VideoFrameSink& sink) {
  // One start for each Open: even after the last frame the thread stays joinable, and only Stop
  // followed by a new Open allows another.
  if (!m_state || m_failedStep != OPEN_OK || m_state->thread.joinable()) return false;
  m_state->sink = &sink;
  try {
    // The bare pointer stays valid because Stop joins the thread before it releases the State.
    m_state->thread = std::thread([state = m_state.get()] {
      const ThreadSignalStack crashStack;
      state->Run();
    });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

// The order matters: the flag ends the loops, the join waits for the thread's last use of the
// State, and only then is it freed. Not to be called from a sink's methods, where the thread would
// join itself.
void VideoDecoder::Stop() {
  if (!m_state) return;
  m_state->stop = true;
  if (m_state->thread.joinable()) m_state->thread.join();
  m_state.reset();
}

// True with no file open, but false between Open and Start.
bool VideoDecoder::IsComplete() const { return !m_state || m_state->complete; }

}  // namespace plat
