// The heap is shared by the main thread and the plug-ins' threads (the input plug-in polls on
// its own thread): blocks may be checked, allocated and freed from any of them at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <memory>
#include <cstddef>
#include <thread>
#include <vector>

#include "engine/core/MemoryManager.h"

namespace {

// Sizes from every pool and from pages of their own, so pages come and go during a walk.
constexpr std::size_t kSizes[] = {8, 24, 40, 100, 300, 700, 1000, 3000};
constexpr int kHeld = 24;

// Allocates and frees blocks of every size until told to stop (or a bounded number of rounds).
void Churn(MemoryManager& heap, const std::atomic<bool>& stop, int maxRounds) {
  std::vector<void*> held(kHeld, nullptr);
  for (int round = 0; round < maxRounds && !stop.load(std::memory_order_relaxed); ++round) {
    void*& slot = held[static_cast<std::size_t>(round) % kHeld];
    if (slot) heap.Free(slot);
    slot = heap.Alloc(kSizes[static_cast<std::size_t>(round) % std::size(kSizes)], "churn.cpp", round);
  }
  for (void* p : held) {
    if (p) heap.Free(p);
  }
}

TEST(MemoryThreads, BlockCheckWalksSafelyWhileAnotherThreadAllocates) {
  MemoryManager heap;
  std::atomic<bool> stop{false};
  std::thread poller([&] { Churn(heap, stop, 2000000); });
  for (int walk = 0; walk < 3000; ++walk) heap.CheckBlocks("memory.log");
  stop = true;
  poller.join();
  heap.CheckBlocks("memory.log");
}

// The plug-ins free on their thread what the program allocated on its own, and back.
TEST(MemoryThreads, BlocksFreedOnAnotherThreadAreCountedAndReused) {
  MemoryManager heap;
  std::vector<void*> made;
  for (std::size_t size : kSizes) made.push_back(heap.Alloc(size, "main.cpp", 1));
  std::thread([&] {
    for (void* p : made) heap.Free(p);
    EXPECT_EQ(heap.BlockCount(), 0);
    EXPECT_EQ(heap.BytesInUse(), 0);
    // The freed slots serve this thread's next requests of the same pools, the last freed
    // first (the largest size had a page of its own, which is gone).
    std::vector<void*> again;
    for (std::size_t i = std::size(kSizes) - 1; i-- > 0;) {
      again.push_back(heap.Alloc(kSizes[i], "plugin.cpp", 2));
      EXPECT_EQ(again.back(), made[i]) << kSizes[i];
    }
    for (void* p : again) heap.Free(p);
  }).join();
  EXPECT_EQ(heap.BlockCount(), 0);
  EXPECT_EQ(heap.BytesInUse(), 0);
}

TEST(MemoryThreads, CountsAddUpWhileThreadsHoldBlocks) {
  MemoryManager heap;
  constexpr int kThreads = 3;
  constexpr int kEach = 500;
  std::atomic<int> holding{0};
  std::atomic<bool> release{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      std::vector<void*> held;
      for (int i = 0; i < kEach; ++i) held.push_back(heap.Alloc(static_cast<std::size_t>(1 + i % 900), "held.cpp", i));
      ++holding;
      for (int wait = 0; !release && wait < 100000; ++wait) std::this_thread::yield();
      for (void* p : held) heap.Free(p);
    });
  }
  for (int wait = 0; holding < kThreads && wait < 100000; ++wait) std::this_thread::yield();
  ASSERT_EQ(holding, kThreads);
  int64_t bytes = 0;
  for (int i = 0; i < kEach; ++i) bytes += 1 + i % 900;
  EXPECT_EQ(heap.BlockCount(), kThreads * kEach);
  EXPECT_EQ(heap.BytesInUse(), kThreads * bytes);
  heap.CheckBlocks("memory.log");
  release = true;
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(heap.BlockCount(), 0);
  EXPECT_EQ(heap.BytesInUse(), 0);
}

// A thread that ends hands its free slots back: its pages serve the next thread.
TEST(MemoryThreads, AThreadThatEndsLeavesItsSlotsToTheOthers) {
  MemoryManager heap;
  const int pages = heap.m_pageCount;
  for (int round = 0; round < 50; ++round) {
    std::thread([&] {
      std::vector<void*> held;
      for (int i = 0; i < 200; ++i) held.push_back(heap.Alloc(700, "round.cpp", i));
      for (void* p : held) heap.Free(p);
    }).join();
  }
  // 200 slots of the 1024-byte pool fill 13 pages; slots stranded in ended threads' caches
  // would need 13 more every round.
  EXPECT_LE(heap.m_pageCount, pages + 14);
  EXPECT_EQ(heap.BlockCount(), 0);
}

// A thread that allocates a burst of blocks and frees it keeps the slots for its next burst,
// whatever another thread allocates in between: its slots stay in its own processor cache,
// and no slot of one thread's bursts is written by the other's.
class MemoryBursts : public ::testing::TestWithParam<std::size_t> {};

TEST_P(MemoryBursts, AThreadsNextBurstGetsTheSlotsOfItsLastOne) {
  constexpr int kBurst = 256;
  MemoryManager heap;
  const std::size_t size = GetParam();
  auto burst = [&heap, size] {
    std::vector<void*> blocks;
    for (int i = 0; i < kBurst; ++i) blocks.push_back(heap.Alloc(size, "burst.cpp", i));
    return blocks;
  };
  for (void* p : burst()) heap.Free(p);
  std::vector<void*> mine = burst();
  for (void* p : mine) heap.Free(p);
  std::thread([&] {
    std::vector<void*> theirs = burst();
    for (void* p : theirs) EXPECT_EQ(std::count(mine.begin(), mine.end(), p), 0) << "a slot moved to the other thread";
    for (void* p : theirs) heap.Free(p);
  }).join();
  std::vector<void*> again = burst();
  std::sort(mine.begin(), mine.end());
  std::sort(again.begin(), again.end());
  EXPECT_EQ(again, mine);
  for (void* p : again) heap.Free(p);
  EXPECT_EQ(heap.BlockCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MemoryBursts, ::testing::Values(8, 24, 100, 500, 1000));

// Heaps made one after another at the same address must not share a thread's cache, and a
// thread that ends after its heap is gone must not touch it.
TEST(MemoryThreads, ThreadCachesNeverOutliveTheirHeap) {
  alignas(MemoryManager) unsigned char storage[sizeof(MemoryManager)];
  std::atomic<MemoryManager*> current{nullptr};
  std::atomic<int> used{0};
  std::atomic<bool> finish{false};
  std::thread user([&] {
    for (int seen = 0; seen < 3; ++seen) {
      for (int wait = 0; used != seen * 2 + 1 && wait < 1000000; ++wait) std::this_thread::yield();
      MemoryManager* heap = current;
      if (!heap) break;
      heap->Free(heap->Alloc(48, "user.cpp", seen));
      ++used;
    }
    for (int wait = 0; !finish && wait < 1000000; ++wait) std::this_thread::yield();
  });
  for (int round = 0; round < 3; ++round) {
    auto* heap = new (storage) MemoryManager();
    void* mine = heap->Alloc(48, "main.cpp", round);
    current = heap;
    ++used;
    for (int wait = 0; used != round * 2 + 2 && wait < 1000000; ++wait) std::this_thread::yield();
    EXPECT_EQ(used, round * 2 + 2);
    EXPECT_EQ(heap->BlockCount(), 1);
    heap->Free(mine);
    current = nullptr;
    heap->~MemoryManager();
  }
  finish = true;
  user.join();
}

void DamageOnAnotherThreadThenCheck() {
  MemoryManager heap;
  std::thread([&] {
    auto* block = static_cast<unsigned char*>(heap.Alloc(30, "other.cpp", 5));
    block[30] = 0;
  }).join();
  heap.CheckBlocks("memory.log");
}

TEST(MemoryThreadsDeathTest, TheBlockCheckSeesBlocksOfEveryThread) {
  EXPECT_EXIT(DamageOnAnotherThreadThenCheck(), ::testing::KilledBySignal(SIGTRAP), "");
}

}  // namespace
