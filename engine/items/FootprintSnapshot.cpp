#include "engine/items/FootprintSnapshot.h"

#include "core/FileStream.h"
#include "core/FileSystem.h"
#include "core/Hooks.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/ref_ptr.h"

namespace {

constexpr int kExtensionLength = 4;
// The side is stored in one byte.
constexpr uint32_t kMaxSide = 255;
constexpr uint32_t kSideBytes = 2;

// The side of a square of size bytes, or 0 when size is no square within the limit.
uint32_t SquareSide(uint32_t size) {
  for (uint32_t side = 1; side <= kMaxSide; ++side) {
    if (side * side == size) return side;
    if (side * side > size) return 0;
  }
  return 0;
}

}  // namespace

CStr FootprintSnapshotPath(const CStr& modelFile) {
  const int length = static_cast<int>(modelFile.length());
  if (length <= kExtensionLength - 1) return modelFile;
  return modelFile.substr(0, length - kExtensionLength) + ".raw";
}

uint8_t* ReadFootprintSnapshot(const CStr& modelFile) {
  const CStr path = FootprintSnapshotPath(modelFile);
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<cmn::FileStream> stream = fileSystem ? fileSystem->CreateStream() : nullptr;
  if (!stream || !stream->Open(path.c_str(), cmn::FILE_MODE_READ)) return nullptr;
  const uint32_t size = stream->GetSize();
  const uint32_t side = SquareSide(size);
  if (size > 0 && side == 0) {
    VOK_LOGF(LOG_INFO, "WARNING! footprint %s: %u bytes are no square of at most %u by %u", path.c_str(), size, kMaxSide,
             kMaxSide);
  }
  auto* snapshot = side ? static_cast<uint8_t*>(VOK_ALLOC(size + kSideBytes)) : nullptr;
  const bool read = snapshot && stream->Read(snapshot + kSideBytes, size) == size;
  stream->Close();
  if (!read) {
    if (snapshot) VOK_LOGF(LOG_INFO, "WARNING! footprint %s cannot be read", path.c_str());
    VOK_FREE(snapshot);
    return nullptr;
  }
  snapshot[0] = static_cast<uint8_t>(side);
  snapshot[1] = static_cast<uint8_t>(side);
  return snapshot;
}
