/*
 * Encodes procedurally drawn pictures, and on request a sound track, into an ASF file built in
 * memory with FFmpeg's WMV2 and PCM encoders. EncodeVideo drives one Encoder: Open has to succeed
 * first, AddFrame then takes the indexes in rising order from 0, and Finish drains the codecs and
 * hands back the bytes. Each picture passes from RGB through the scaler into a reused frame, then
 * through the codec as packets, and through the muxer into MemoryFile. A failed step ends the run
 * with an empty string as the result.
 */
#include "tools/videogen/AsfEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/videogen/VideoArt.h"

namespace videogen {

namespace {

constexpr int kBitRate = 900000;
constexpr int kIoBufferBytes = 64 * 1024;

// A seekable file in memory: the ASF muxer goes back to its header at the end.
struct MemoryFile {
  std::string bytes;
  size_t position = 0;

  // Overwrites in place and grows the string only when the write passes its end: with 100 bytes
  // held, 20 written at position 90 replace 10 and extend the size to 110. This lets the muxer
  // patch its header without losing what follows.
  static int Write(void* opaque, uint8_t* data, int size) {
    auto& file = *static_cast<MemoryFile*>(opaque);
    if (file.position + static_cast<size_t>(size) > file.bytes.size()) file.bytes.resize(file.position + size);
    std::memcpy(file.bytes.data() + file.position, data, static_cast<size_t>(size));
    file.position += static_cast<size_t>(size);
    return size;
  }

  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto& file = *static_cast<MemoryFile*>(opaque);
    // AVSEEK_SIZE is a query, not a move, so the position stays as it was.
    if (whence == AVSEEK_SIZE) return static_cast<int64_t>(file.bytes.size());
    const int64_t base = whence == SEEK_CUR ? static_cast<int64_t>(file.position)
                         : whence == SEEK_END ? static_cast<int64_t>(file.bytes.size())
                                              : 0;
    if (base + offset < 0) return -1;
    file.position = static_cast<size_t>(base + offset);
    return static_cast<int64_t>(file.position);
  }
};

class Encoder {
 public:
  // Also runs after an Open that stopped halfway, as the FFmpeg free functions used here accept
  // pointers that are still null.
  ~Encoder() {
    sws_freeContext(m_scaler);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    av_frame_free(&m_audioFrame);
    avcodec_free_context(&m_audioCodec);
    if (m_format) {
      // The I/O buffer is freed through pb because avio may have replaced the one passed in, and
      // avio_context_free leaves it alone. Neither is released by avformat_free_context for a
      // custom pb, so both go first.
      if (m_format->pb) av_freep(&m_format->pb->buffer);
      avio_context_free(&m_format->pb);
    }
    avformat_free_context(m_format);
  }

  bool Open(bool withSound) {
    if (avformat_alloc_output_context2(&m_format, nullptr, "asf", nullptr) < 0) return Fail("no ASF muxer");
    m_format->flags |= AVFMT_FLAG_BITEXACT;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
    // The context keeps the address of m_file, so an Encoder must stay where it is once opened.
    m_format->pb = avio_alloc_context(buffer, kIoBufferBytes, 1, &m_file, nullptr, &MemoryFile::Write, &MemoryFile::Seek);
    if (!m_format->pb) return Fail("no output");
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMV2);
    if (!codec) return Fail("no WMV2 encoder");
    m_stream = avformat_new_stream(m_format, nullptr);
    m_codec = avcodec_alloc_context3(codec);
    if (!m_stream || !m_codec) return Fail("out of memory");
    m_codec->width = kWidth;
    m_codec->height = kHeight;
    m_codec->pix_fmt = AV_PIX_FMT_YUV420P;
    m_codec->time_base = AVRational{1, kFramesPerSecond};
    m_codec->framerate = AVRational{kFramesPerSecond, 1};
    m_codec->bit_rate = kBitRate;
    m_codec->gop_size = kFramesPerSecond;
    m_codec->thread_count = 1;
    m_codec->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(m_codec, codec, nullptr) < 0) return Fail("cannot open the encoder");
    if (avcodec_parameters_from_context(m_stream->codecpar, m_codec) < 0) return Fail("cannot describe the stream");
    // Only a request: writing the header may change the stream's time base, which is why Send
    // rescales every packet.
    m_stream->time_base = m_codec->time_base;
    // The sound stream has to exist before the header is written, since the header describes the
    // streams.
    if (withSound && !OpenAudio()) return false;
    if (avformat_write_header(m_format, nullptr) < 0) return Fail("cannot write the header");
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    m_scaler = sws_getContext(kWidth, kHeight, AV_PIX_FMT_RGB24, kWidth, kHeight, AV_PIX_FMT_YUV420P,
                              SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    if (!m_frame || !m_packet || !m_scaler) return Fail("out of memory");
    m_frame->format = AV_PIX_FMT_YUV420P;
    m_frame->width = kWidth;
    m_frame->height = kHeight;
    return av_frame_get_buffer(m_frame, 0) >= 0 || Fail("out of memory");
  }

  bool AddFrame(FrameArt draw, int index) {
    const std::vector<uint8_t> rgb = draw(index);
    // The codec may still hold a reference to the last picture; this gives the frame its own
    // buffer again before it is overwritten.
    if (av_frame_make_writable(m_frame) < 0) return Fail("frame busy");
    const uint8_t* planes[1] = {rgb.data()};
    const int strides[1] = {kWidth * 3};
    sws_scale(m_scaler, planes, strides, 0, kHeight, m_frame->data, m_frame->linesize);
    // Times count in units of the codec's time base, one frame each, so the index is the
    // timestamp.
    m_frame->pts = index;
    return Send(m_codec, m_stream, m_frame) && (!m_audioCodec || AddSound(index));
  }

  std::string Finish() {
    // A null frame tells a codec that no more input follows, so it releases the packets it still
    // holds. That has to happen before the trailer.
    if (!Send(m_codec, m_stream, nullptr) || (m_audioCodec && !Send(m_audioCodec, m_audioStream, nullptr)) ||
        av_write_trailer(m_format) < 0) return {};
    // Pushes what avio still buffers into m_file before it is copied out.
    avio_flush(m_format->pb);
    return m_file.bytes;
  }

 private:
  // The sound track: plain 16-bit PCM, which stores the samples as they are.
  bool OpenAudio() {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    if (!codec) return Fail("no PCM encoder");
    m_audioStream = avformat_new_stream(m_format, nullptr);
    m_audioCodec = avcodec_alloc_context3(codec);
    m_audioFrame = av_frame_alloc();
    if (!m_audioStream || !m_audioCodec || !m_audioFrame) return Fail("out of memory");
    m_audioCodec->sample_fmt = AV_SAMPLE_FMT_S16;
    m_audioCodec->sample_rate = kSampleRate;
    m_audioCodec->time_base = AVRational{1, kSampleRate};
    av_channel_layout_default(&m_audioCodec->ch_layout, 1);
    m_audioCodec->flags |= AV_CODEC_FLAG_BITEXACT;
    if (avcodec_open2(m_audioCodec, codec, nullptr) < 0) return Fail("cannot open the PCM encoder");
    if (avcodec_parameters_from_context(m_audioStream->codecpar, m_audioCodec) < 0) return Fail("cannot describe the sound");
    m_audioStream->time_base = m_audioCodec->time_base;
    m_audioFrame->format = AV_SAMPLE_FMT_S16;
    m_audioFrame->sample_rate = kSampleRate;
    // PCM has no frame size of its own, so a sound frame can cover the samples of one picture.
    m_audioFrame->nb_samples = kSamplesPerFrame;
    if (av_channel_layout_copy(&m_audioFrame->ch_layout, &m_audioCodec->ch_layout) < 0) return Fail("out of memory");
    return av_frame_get_buffer(m_audioFrame, 0) >= 0 || Fail("out of memory");
  }

  bool AddSound(int index) {
    const std::vector<int16_t> samples = SoundChunk(index);
    if (av_frame_make_writable(m_audioFrame) < 0) return Fail("sound frame busy");
    // The buffer was sized for kSamplesPerFrame samples, so SoundChunk must not return more.
    std::memcpy(m_audioFrame->data[0], samples.data(), samples.size() * sizeof(int16_t));
    m_audioFrame->pts = static_cast<int64_t>(index) * kSamplesPerFrame;
    return Send(m_audioCodec, m_audioStream, m_audioFrame);
  }

  // Passes one frame, or null to drain, and writes out the packets that are ready, which may be
  // none or several. For example, a timestamp of 3 in 1/25 s units becomes 120 in a stream
  // counting 1/1000 s.
  bool Send(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    if (avcodec_send_frame(codec, frame) < 0) return Fail("cannot encode");
    while (avcodec_receive_packet(codec, m_packet) == 0) {
      av_packet_rescale_ts(m_packet, codec->time_base, stream->time_base);
      m_packet->stream_index = stream->index;
      // The muxer takes over the packet's data and leaves m_packet blank, ready for the next
      // round.
      if (av_interleaved_write_frame(m_format, m_packet) < 0) return Fail("cannot write a packet");
    }
    return true;
  }

  static bool Fail(const char* why) {
    std::fprintf(stderr, "videogen: %s\n", why);
    return false;
  }

  MemoryFile m_file;
  AVFormatContext* m_format = nullptr;
  AVStream* m_stream = nullptr;
  AVCodecContext* m_codec = nullptr;
  AVFrame* m_frame = nullptr;
  AVPacket* m_packet = nullptr;
  SwsContext* m_scaler = nullptr;
  AVStream* m_audioStream = nullptr;
  // Stays null without sound; AddFrame and Finish test it to decide whether to handle audio.
  AVCodecContext* m_audioCodec = nullptr;
  AVFrame* m_audioFrame = nullptr;
};

}  // namespace

std::string EncodeVideo(FrameArt draw, bool withSound) {
  Encoder encoder;
  if (!encoder.Open(withSound)) return {};
  for (int i = 0; i < kFrameCount; ++i) {
    if (!encoder.AddFrame(draw, i)) return {};
  }
  return encoder.Finish();
}

std::string EncodeSampleVideo(bool withSound) { return EncodeVideo(DrawFrame, withSound); }

}  // namespace videogen
