/*
 * Tests a pooled heap from outside: blocks are requested, resized and released, and the results
 * are read from the header that HeaderOf finds for a block and from the heap's page, block and
 * byte counts. Cases that damage memory or release twice run in a death-test child, because the
 * heap answers them with SIGTRAP; FreeAfterOverrun corrupts one byte and then releases the block.
 * The KernelHooks tests that count blocks use the heap in g_Kernel, which must already exist and
 * may hold other blocks, so they compare with a count taken first.
 */
#include "engine/core/MemoryManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/Kernel.h"

namespace {

struct PoolCase {
  std::size_t size;
  int pool;  // -1: a page of its own
};

class MemoryPoolRouting : public ::testing::TestWithParam<PoolCase> {};

// A request that equals a pool's size moves on to the next pool: 15 bytes stay in pool 0, 16 go to
// pool 1. The last pool also takes its own full size, so 1024 shares pool 6 with 512, and 1025
// gets a page of its own. The header must hold the size asked for, not the slot's.
TEST_P(MemoryPoolRouting, LandsInTheSmallestPoolStrictlyLargerThanTheRequest) {
  MemoryManager mm;
  const PoolCase& c = GetParam();
  void* p = mm.Alloc(c.size, "pool_test.cpp", 7);
  ASSERT_NE(p, nullptr);
  const MemoryManager::Slot* slot = MemoryManager::HeaderOf(p);
  EXPECT_EQ(slot->link.pool, c.pool);
  EXPECT_EQ(slot->size, c.size);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
  mm.Free(p);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MemoryPoolRouting,
                         ::testing::Values(PoolCase{1, 0}, PoolCase{15, 0}, PoolCase{16, 1}, PoolCase{17, 1},
                                           PoolCase{511, 5}, PoolCase{512, 6}, PoolCase{1024, 6},
                                           PoolCase{1025, -1}));

// A request for nothing still yields a real block that has to be freed. A null source name is
// recorded as an empty string.
TEST(MemoryManager, ZeroBytesGetsABlockOfRecordedSizeOne) {
  MemoryManager mm;
  void* p = mm.Alloc(0, nullptr, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(MemoryManager::HeaderOf(p)->size, 1u);
  EXPECT_STREQ(MemoryManager::HeaderOf(p)->source, "");
  mm.Free(p);
}

TEST(MemoryManager, RecordsTheLast15CharactersOfTheSourceFileAndTheLine) {
  MemoryManager mm;
  void* p = mm.Alloc(40, "engine/core/some_long_file_name.cpp", 123);
  EXPECT_STREQ(MemoryManager::HeaderOf(p)->source, "g_file_name.cpp");
  EXPECT_EQ(MemoryManager::HeaderOf(p)->line, 123);
  mm.Free(p);
}

TEST(MemoryManager, SecondPageOfThe16BytePoolAppearsWhenTheFirstPagesLastSlotIsHandedOut) {
  MemoryManager mm;
  const int pagesAtStart = mm.m_pageCount;
  std::vector<void*> blocks;
  for (int i = 0; i < 1023; ++i) blocks.push_back(mm.Alloc(8, nullptr, 0));
  EXPECT_EQ(mm.m_pageCount, pagesAtStart);
  // This request takes the last of the page's 1024 slots, and the next page must be there when it
  // returns, not one request later.
  blocks.push_back(mm.Alloc(8, nullptr, 0));
  EXPECT_EQ(mm.m_pageCount, pagesAtStart + 1);
  EXPECT_EQ(mm.BlockCount(), 1024);
  // Requested sizes are summed, not slot sizes: 1024 blocks of 8 bytes count as 8192.
  EXPECT_EQ(mm.BytesInUse(), 1024 * 8);
  for (void* p : blocks) mm.Free(p);
  EXPECT_EQ(mm.BlockCount(), 0);
  EXPECT_EQ(mm.BytesInUse(), 0);
}

// Requests of 100 and 120 bytes share a pool, so the second must get the address the first gave
// back. The header stays readable after the release because a pooled slot's page is kept.
TEST(MemoryManager, FreedSlotIsReusedFirstByItsOwnPool) {
  MemoryManager mm;
  void* a = mm.Alloc(100, nullptr, 0);
  mm.Free(a);
  EXPECT_STREQ(MemoryManager::HeaderOf(a)->source, "<freed>");
  void* b = mm.Alloc(120, nullptr, 0);
  EXPECT_EQ(a, b);
  mm.Free(b);
}

// 2000 bytes exceed the largest pool, so the block gets a page of one header plus one slot stride,
// and its release takes exactly that off m_pageBytes. m_pageCount does not go down, so it is not
// the number of pages held now.
TEST(MemoryManager, LargeBlockPageIsReturnedOnFreeWhilePageCountStays) {
  MemoryManager mm;
  const int64_t bytesBefore = mm.m_pageBytes;
  void* p = mm.Alloc(2000, nullptr, 0);
  const int pages = mm.m_pageCount;
  const int64_t pageBytes = static_cast<int64_t>(MemoryManager::kPageHeader + MemoryManager::SlotStride(2000));
  EXPECT_EQ(mm.m_pageBytes, bytesBefore + pageBytes);
  mm.Free(p);
  EXPECT_EQ(mm.m_pageBytes, bytesBefore);
  EXPECT_EQ(mm.m_pageCount, pages);
}

// A null block with size 0 allocates nothing, and with size 10 it acts as Alloc. Shrinking to 4
// and growing to 3000 both keep the first four bytes, and size 0 at the end frees the block, which
// brings the block count back to its start.
TEST(MemoryManager, ReallocRules) {
  MemoryManager mm;
  const int64_t blocks = mm.BlockCount();
  EXPECT_EQ(mm.Realloc(nullptr, 0, nullptr, 0), nullptr);
  EXPECT_EQ(mm.BlockCount(), blocks);

  auto* p = static_cast<char*>(mm.Realloc(nullptr, 10, nullptr, 0));
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "abcdefghij", 10);
  auto* smaller = static_cast<char*>(mm.Realloc(p, 4, "shrink.cpp", 3));
  EXPECT_NE(smaller, p) << "a reallocated block always moves";
  EXPECT_EQ(std::string(smaller, 4), "abcd");
  EXPECT_EQ(MemoryManager::HeaderOf(smaller)->size, 4u);

  auto* larger = static_cast<char*>(mm.Realloc(smaller, 3000, nullptr, 0));
  EXPECT_EQ(std::string(larger, 4), "abcd");
  EXPECT_EQ(mm.Realloc(larger, 0, nullptr, 0), nullptr);
  EXPECT_EQ(mm.BlockCount(), blocks);
}

// Returning from CheckBlocks is the pass, since damage would trap. The 10-byte block lies in a
// pool and the 5000-byte one on its own page, so the walk meets both kinds.
TEST(MemoryManager, CheckBlocksPassesIntactBlocks) {
  MemoryManager mm;
  void* a = mm.Alloc(10, nullptr, 0);
  void* b = mm.Alloc(5000, nullptr, 0);
  mm.CheckBlocks("memory.log");
  mm.Free(a);
  mm.Free(b);
}

// The report goes to standard output; the death test reads standard error, so the child
// sends one to the other before the block is freed.
void FreeAfterOverrun(std::size_t size, int offset) {
  MemoryManager mm;
  auto* p = static_cast<unsigned char*>(mm.Alloc(size, "tests/engine/core/overrun_checker.cpp", 42));
  // The offset counts from the end of the request: with size 20, offset 0 hits p[20] and -21 hits
  // p[-1]. Flipping all bits changes the byte whatever it held.
  p[static_cast<int>(size) + offset] ^= 0xFF;
  dup2(STDERR_FILENO, STDOUT_FILENO);
  mm.Free(p);
}

TEST(MemoryManagerDeathTest, OneBytePastTheRequestIsReportedWithSourceAndLine) {
  EXPECT_EXIT(FreeAfterOverrun(20, 0), ::testing::KilledBySignal(SIGTRAP),
              "Free\\(\\): END OF MEM BLOCK CORRUPTED: src=run_checker.cpp, line=42");
}

TEST(MemoryManagerDeathTest, DamagedStartGuardIsReported) {
  EXPECT_EXIT(FreeAfterOverrun(20, -21), ::testing::KilledBySignal(SIGTRAP),
              "Free\\(\\): START OF MEM BLOCK CORRUPTED: src=run_checker.cpp, line=42");
}

// A stray write past the previous slot reaches the pool index and the size before the start
// guard; either steered the release into another pool's list or far past the page.
struct HeaderDamage {
  const char* name;
  int offset;  // from the user address
  friend void PrintTo(const HeaderDamage& damage, std::ostream* out) { *out << damage.name; }
};

class MemoryHeaderDamageDeathTest : public ::testing::TestWithParam<HeaderDamage> {};

TEST_P(MemoryHeaderDamageDeathTest, ReleaseReportsTheStartWithSourceAndLine) {
  // FreeAfterOverrun counts from the end of the 20 bytes, so 20 is taken off first: -48 becomes
  // -68, and 20 - 68 is -48 again.
  EXPECT_EXIT(FreeAfterOverrun(20, GetParam().offset - 20), ::testing::KilledBySignal(SIGTRAP),
              "Free\\(\\): START OF MEM BLOCK CORRUPTED: src=run_checker.cpp, line=42");
}

TEST_P(MemoryHeaderDamageDeathTest, CheckBlocksTraps) {
  auto check = [offset = GetParam().offset] {
    MemoryManager mm;
    auto* p = static_cast<unsigned char*>(mm.Alloc(20, nullptr, 0));
    p[offset] ^= 0xFF;
    mm.CheckBlocks(nullptr);
  };
  EXPECT_EXIT(check(), ::testing::KilledBySignal(SIGTRAP), "");
}

INSTANTIATE_TEST_SUITE_P(Fields, MemoryHeaderDamageDeathTest,
                         ::testing::Values(HeaderDamage{"PoolIndex", -48}, HeaderDamage{"SizeHighByte", -37}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryManagerDeathTest, ASecondReleaseOfABlockIsReportedAsFreed) {
  auto twice = [] {
    MemoryManager mm;
    void* p = mm.Alloc(20, "twice.cpp", 9);
    mm.Free(p);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    mm.Free(p);
  };
  EXPECT_EXIT(twice(), ::testing::KilledBySignal(SIGTRAP), "Free\\(\\): START OF MEM BLOCK CORRUPTED: src=<freed>, line=0");
}

TEST(MemoryManagerDeathTest, CheckBlocksTrapsOnADamagedGuard) {
  auto check = [] {
    MemoryManager mm;
    auto* p = static_cast<unsigned char*>(mm.Alloc(64, nullptr, 0));
    // This is the first byte past the request. Writing 0 counts as damage only because the guard
    // byte there is not 0.
    p[64] = 0;
    mm.CheckBlocks(nullptr);
  };
  EXPECT_EXIT(check(), ::testing::KilledBySignal(SIGTRAP), "");
}

// The recorded size equals sizeof(int), so operator new passes its size on without adding a prefix
// of its own.
TEST(KernelHooks, ReleaseHookIgnoresNullAndOperatorNewGoesThroughTheHooks) {
  MemoryManager& mm = *g_Kernel->m_memory;
  g_Kernel->m_fnFree(nullptr);
  const int64_t before = mm.BlockCount();
  auto* value = new int(5);
  EXPECT_EQ(mm.BlockCount(), before + 1);
  EXPECT_EQ(MemoryManager::HeaderOf(value)->size, sizeof(int));
  delete value;
  EXPECT_EQ(mm.BlockCount(), before);
}

// An alignment of 64 selects the aligned forms of new and delete. The count returning to its start
// shows that delete gave back the block that new had taken.
TEST(KernelHooks, OverAlignedNewIsAlignedAndFreed) {
  struct alignas(64) Wide {
    char bytes[64];
  };
  const int64_t before = g_Kernel->m_memory->BlockCount();
  auto* w = new Wide();
  EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 64, 0u);
  delete w;
  EXPECT_EQ(g_Kernel->m_memory->BlockCount(), before);
}

}  // namespace

namespace {

TEST(MemoryManager, TwoThreadsAllocatingAtOnceKeepTheCountsExact) {
  MemoryManager mm;
  auto work = [&mm] {
    std::vector<void*> held;
    for (int round = 0; round < 2000; ++round) {
      // Sizes run from 8 to 1507 bytes, so both threads use the pools as well as pages of their
      // own.
      held.push_back(mm.Alloc(static_cast<std::size_t>(8 + round % 1500), "thread.cpp", round));
      // At most 16 blocks stay live per thread between rounds; the 17th pushes out the oldest.
      if (held.size() > 16) {
        mm.Free(held.front());
        held.erase(held.begin());
      }
    }
    for (void* p : held) mm.Free(p);
  };
  std::thread other(work);
  work();
  other.join();
  EXPECT_EQ(mm.BlockCount(), 0);
  EXPECT_EQ(mm.BytesInUse(), 0);
  mm.CheckBlocks(nullptr);
}

}  // namespace

namespace {

// A block just under 2 GiB needs a slot stride beyond 31 bits: it gets a page of the right
// size, or nothing, but never a page whose stride wrapped.
TEST(MemoryManagerLimits, BlockJustUnderTwoGigabytesWorksOrIsRefused) {
  MemoryManager mm;
  const std::size_t size = (std::size_t{1} << 31) - 16;
  const int64_t pageBytes = mm.m_pageBytes;
  auto* p = static_cast<unsigned char*>(mm.Alloc(size, "huge.cpp", 1));
  // A refusal is accepted, but it must leave the page bytes as they were.
  if (!p) {
    EXPECT_EQ(mm.m_pageBytes, pageBytes);
    return;
  }
  EXPECT_EQ(MemoryManager::HeaderOf(p)->size, size);
  EXPECT_EQ(mm.m_pageBytes - pageBytes, static_cast<int64_t>(MemoryManager::kPageHeader + MemoryManager::SlotStride(size)));
  EXPECT_GT(MemoryManager::SlotStride(size), size);
  // Writing the first and last byte shows that the page really spans the request, and the check
  // that follows shows that the guards survived it.
  p[0] = 1;
  p[size - 1] = 2;
  mm.CheckBlocks(nullptr);
  mm.Free(p);
  EXPECT_EQ(mm.m_pageBytes, pageBytes);
}

// Cut to 32 bits, a size of 2^32 would become 0, and SIZE_MAX - 40 plus 48 bytes of overhead would
// wrap to 7. Such sizes must be refused before any page is made.
TEST(MemoryManagerLimits, SizesBeyondTheRecordedWidthAreRefused) {
  MemoryManager mm;
  const int64_t pageBytes = mm.m_pageBytes;
  const int pages = mm.m_pageCount;
  for (std::size_t size : {std::size_t{1} << 31, std::size_t{1} << 32, SIZE_MAX - 40, SIZE_MAX}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(mm.Alloc(size, nullptr, 0), nullptr);
    void* kept = mm.Alloc(10, nullptr, 0);
    // A refused Realloc leaves the old block alive and still owned by the caller, so it is freed
    // afterwards.
    EXPECT_EQ(mm.Realloc(kept, size, nullptr, 0), nullptr);
    mm.Free(kept);
  }
  EXPECT_EQ(mm.m_pageBytes, pageBytes);
  EXPECT_EQ(mm.m_pageCount, pages);
}

// Adding the alignment of 64 to SIZE_MAX - 8 would wrap to 55, a size that could be served; the
// request must fail with bad_alloc instead.
TEST(KernelHooks, OverAlignedNewOfAnUnrepresentableSizeThrows) {
  // Read at run time, so the compiler does not refuse the call itself.
  volatile std::size_t size = SIZE_MAX - 8;
  EXPECT_THROW(static_cast<void>(::operator new(size, std::align_val_t{64})), std::bad_alloc);
}

}  // namespace
