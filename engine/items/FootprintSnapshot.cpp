#include "engine/items/FootprintSnapshot.h"

#include "core/FileStream.h"
#include "core/FileSystem.h"
#include "core/Hooks.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/ref_ptr.h"

namespace {

constexpr int kExtensionLength = 4;
// The side is stored in one byte each for width and height.
constexpr uint32_t kMaxSide = 255;
constexpr uint32_t kSideBytes = 2;

// The whole part of the square root of size.
uint32_t SquareRootFloor(uint32_t size) {
  uint64_t low = 0;
  uint64_t high = 65536;
  while (low + 1 < high) {
    const uint64_t middle = (low + high) / 2;
    if (middle * middle <= size) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return static_cast<uint32_t>(low);
}

}  // namespace

CStr FootprintSnapshotPath(const CStr& modelFile) {
  const int length = static_cast<int>(modelFile.length());
  if (length <= kExtensionLength - 1) return modelFile + ".raw";
  return modelFile.substr(0, length - kExtensionLength) + ".raw";
}

// The side kept in bytes 0 and 1 never promises more than the file holds: it is the whole
// square root, cut to 8 bits, so a reader of side * side bytes stays inside the buffer.
uint8_t* ReadFootprintSnapshot(const CStr& modelFile) {
  const CStr path = FootprintSnapshotPath(modelFile);
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<cmn::FileStream> stream = fileSystem ? fileSystem->CreateStream() : nullptr;
  if (!stream || !stream->Open(path.c_str(), cmn::FILE_MODE_READ)) return nullptr;
  const uint32_t size = stream->GetSize();
  const uint32_t side = SquareRootFloor(size);
  if (size > 0 && (side * side != size || side > kMaxSide)) {
    VOK_LOGF(LOG_INFO, "WARNING! footprint %s: %u bytes are no square of at most %u by %u", path.c_str(), size, kMaxSide,
             kMaxSide);
  }
  auto* snapshot = size ? static_cast<uint8_t*>(VOK_ALLOC(static_cast<std::size_t>(size) + kSideBytes)) : nullptr;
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
