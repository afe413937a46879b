// Textures from files through the engine's file system: image files decoded by the texture
// helper layer, and animated texture description files that name numbered frame images.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "brantor/CDevice.h"
#include "brantor/D3dNames.h"
#include "brantor/TexShaderFile.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "core/XmlHandle.h"
#include "platform/d3dx/ImageFile.h"
#include "platform/d3dx/TextureLoader.h"

namespace {

// Animation frames load with triangle-filtered mips in the plain format, whatever the
// caller asked for.
constexpr unsigned int kFrameFlags = 2;

// A stream of the engine's file system, opened for reading and released on every path.
class EngineFile {
 public:
  // The reference taken right after creation is the one the destructor gives back. m_open stays
  // false if the kernel, file system or stream is missing or the open fails, so IsOpen covers all
  // these cases.
  EngineFile(Kernel* kernel, const CStr& name) {
    FileSystem* fileSystem = kernel ? kernel->GetFileSystem() : nullptr;
    m_stream = fileSystem ? fileSystem->CreateStream() : nullptr;
    if (!m_stream) return;
    m_stream->IncRef();
    m_open = m_stream->Open(name.c_str(), cmn::FILE_MODE_READ) != 0;
  }
  ~EngineFile() {
    if (m_stream) m_stream->DecRef();
  }
  EngineFile(const EngineFile&) = delete;
  EngineFile& operator=(const EngineFile&) = delete;

  bool IsOpen() const { return m_open; }
  cmn::FileStream* Stream() const { return m_stream; }

  // At most limit bytes from the start.
  bool Read(std::vector<uint8_t>& bytes, uint32_t limit) {
    if (!m_open) return false;
    // A file shorter than limit is a success with fewer bytes: 3 bytes read with limit 16 leave a
    // vector of 3, so a caller that needs a minimum must look at the size. After a short read the
    // result is false, but bytes keeps its new size.
    bytes.resize(std::min(m_stream->GetSize(), limit));
    return m_stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size())) == bytes.size();
  }

 private:
  FileStreamProxy* m_stream = nullptr;
  bool m_open = false;
};

// Holds one reference on an XML handle of the kernel. It may be empty, and the operators do not
// check, so test it before use.
class XmlHandleRef {
 public:
  explicit XmlHandleRef(Kernel* kernel) : m_xml(kernel ? kernel->CreateXmlHandle() : nullptr) {
    if (m_xml) m_xml->IncRef();
  }
  ~XmlHandleRef() {
    if (m_xml) m_xml->DecRef();
  }
  XmlHandleRef(const XmlHandleRef&) = delete;
  XmlHandleRef& operator=(const XmlHandleRef&) = delete;

  XmlHandle* operator->() const { return m_xml; }
  const XmlHandle& operator*() const { return *m_xml; }
  explicit operator bool() const { return m_xml != nullptr; }

 private:
  XmlHandle* m_xml;
};

bool IsDxt(d3d::Format format) {
  return format == d3d::FMT_DXT1 || format == d3d::FMT_DXT2 || format == d3d::FMT_DXT3 || format == d3d::FMT_DXT4 ||
         format == d3d::FMT_DXT5;
}

// Mip levels and filter (for the image and its mips) of the low two bits of the flags.
struct MipMode {
  uint32_t levels;
  uint32_t filter;
};

// Higher bits are ignored: flags 6 gives 6 & 3 = 2, the triangle filter, and the bit worth 4 is
// left to TexFormatChoice. Values 2 and 3 mean the same.
MipMode MipModeOf(unsigned int flags) {
  switch (flags & 3) {
    case 0:
      return {0, d3dx::FILTER_NONE};
    case 1:
      return {d3dx::DEFAULT, d3dx::FILTER_POINT};
    default:
      return {d3dx::DEFAULT, d3dx::FILTER_TRIANGLE};
  }
}

}  // namespace

bool CDevice::ReadTexFile(const CStr& name, std::vector<uint8_t>& bytes, uint32_t limit) {
  EngineFile file(m_kernel, name);
  return file.Read(bytes, limit);
}

// The temporary stream is released before the caller sees the result, and nothing is logged.
bool CDevice::TexFileOpens(const CStr& name) { return EngineFile(m_kernel, name).IsOpen(); }

uint32_t CDevice::AnimationClock() const {
  const Timer* timer = m_kernel ? m_kernel->GetTimer() : nullptr;
  return timer ? timer->m_time : 0;
}

// The first load of a name decides its format and mip levels; later requests share it.
CDevice::CTexMap* CDevice::addTexMap(const CStr& name, unsigned int flags) {
  for (const std::unique_ptr<CTexMap>& map : m_texMaps) {
    if (CStr::my_strcmp(map->name.data(), name.data()) != 0) continue;
    // Each successful call leaves the caller with one map reference, added here for a shared map
    // and set by AddMap for a new one.
    ++map->refCount;
    return map.get();
  }
  std::vector<uint8_t> bytes;
  if (!ReadTexFile(name, bytes, std::numeric_limits<uint32_t>::max())) {
    Log(CStr("Cannot open ") + name);
    return nullptr;
  }
  d3dx::ImageInfo info;
  const bool known = !d3d::Failed(d3dx::GetImageInfoFromFileInMemory(bytes.data(), bytes.size(), &info));
  const d3d::Format choice = TexFormatChoice(flags);
  // An image is compressed only if it was recognised, is not compressed yet and the flags choose a
  // DXT format. Otherwise the unknown format lets D3DX keep the file's own, so a DXT1 file stays
  // DXT1 even when the choice is DXT5.
  const d3d::Format wanted = known && !IsDxt(info.format) && IsDxt(choice) ? choice : d3d::FMT_UNKNOWN;
  const MipMode mips = MipModeOf(flags);
  d3d::Texture* texture = nullptr;
  m_lastResult = d3dx::CreateTextureFromFileInMemoryEx(*m_device, bytes.data(), bytes.size(), d3dx::DEFAULT,
                                                       d3dx::DEFAULT, mips.levels, 0, wanted, d3d::POOL_MANAGED,
                                                       mips.filter, mips.filter, &info, &texture);
  if (d3d::Failed(m_lastResult)) {
    Log(CStr("D3DXCreateTextureFromFileInMemoryEx error: ") + getD3dErrorStr(m_lastResult) + " file: " + name);
    if (m_lastResult == d3d::ERR_INVALIDDATA)
      Log(CStr("ERROR! CDevice::addTexMap - ") + name + ": " + d3dx::LastImageError());
    return nullptr;
  }
  CTexMap* map = AddMap(texture, 0, d3d::POOL_MANAGED, name);
  map->imageWidth = info.Width;
  map->imageHeight = info.Height;
  return map;
}

rend::TexHandle CDevice::readShader(const CStr& name, unsigned int) {
  std::vector<uint8_t> head;
  // Only the magic is read at first, so an ordinary image ends here without a message and
  // AddTexture goes on to addTexMap. The parser below gets a second stream, which starts at the
  // beginning again.
  if (!ReadTexFile(name, head, kTexShaderMagicLength) || !IsTexShaderStart(head.data(), head.size())) {
    return rend::INVALID_HANDLE;
  }
  XmlHandleRef xml(m_kernel);
  EngineFile file(m_kernel, name);
  if (!xml || !file.IsOpen()) return rend::INVALID_HANDLE;
  if (!xml->Load(file.Stream())) {
    Log(CStr("parse error: file: ") + name + " err: " + xml->GetError());
    return rend::INVALID_HANDLE;
  }
  const TexShaderDesc desc = ReadTexShaderDesc(*xml);
  if (desc.frame.empty()) {
    Log(CStr("shader: ") + name + " tex frames are not specified");
    return rend::INVALID_HANDLE;
  }
  // The record counts as free until it has frames, so a failed loadTexMaps needs no cleanup.
  const int32_t index = FreeTextureRecord();
  CTexture& texture = m_textures[static_cast<size_t>(index)];
  if (!loadTexMaps(texture, desc.frame)) return rend::INVALID_HANDLE;
  // Mode 2 appends the frames in reverse: A B C becomes A B C C B A. Each slot must own a map
  // reference because DestroyTexture releases once per slot; without the increment a map would be
  // gone before its last slot was released.
  if (desc.loopMode == 2) {
    for (size_t i = texture.frames.size(); i-- > 0;) {
      texture.frames.push_back(texture.frames[i]);
      ++texture.frames[i]->refCount;
    }
  }
  // This resets everything but the frames, so the speed, loop mode and reference count have to be
  // set after it.
  SetTextureDefaults(texture, name, true, 0.0f);
  texture.fps = desc.fps;
  texture.loopMode = desc.loopMode;
  texture.addRef();
  return index;
}

// A numbered pattern stops silently at its first number that does not open.
int CDevice::loadTexMaps(CTexture& texture, const CStr& pattern) {
  const TexFramePattern frames(pattern);
  if (!frames.IsNumbered()) {
    if (CTexMap* map = addTexMap(pattern, kFrameFlags)) texture.frames.push_back(map);
    return texture.frames.empty() ? 0 : 1;
  }
  for (int number = 0; number < frames.Count(); ++number) {
    const CStr name = frames.Name(number);
    // Probing first keeps the normal end of a sequence out of the log, where addTexMap would
    // report a missing file. With files 0, 1 and 3 present the result is two frames.
    if (!TexFileOpens(name)) break;
    CTexMap* map = addTexMap(name, kFrameFlags);
    if (!map) break;
    texture.frames.push_back(map);
  }
  return texture.frames.empty() ? 0 : 1;
}
