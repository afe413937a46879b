// Saved queue texts: the input is read as the "ServerBuffer" text of a save game. Whatever
// it holds, the records read back are whole records of known PackTypes, and writing them out
// and reading that text again gives the same records.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Server/net/NetQueueText.h"
#include "core/Kernel.h"

namespace {
void Trap(const CStr&, const CStr&) { __builtin_trap(); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance()->SetAssertHandler(Trap);
  const std::string text(reinterpret_cast<const char*>(data), size);
  PacketQueue queue;
  LoadPacketQueue(queue, text.c_str());
  std::string saved;
  SavePacketQueue(queue, saved);
  PacketQueue again;
  if (!LoadPacketQueue(again, saved.c_str())) __builtin_trap();
  if (again.Size() != queue.Size()) __builtin_trap();
  for (std::size_t i = 0; i < queue.Size(); ++i) {
    const int n = GetPacketSize(queue.At(i));
    if (n == 0 || GetPacketSize(again.At(i)) != n) __builtin_trap();
    if (std::memcmp(queue.At(i), again.At(i), static_cast<std::size_t>(n)) != 0) __builtin_trap();
  }
  return 0;
}
