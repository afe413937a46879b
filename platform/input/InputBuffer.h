#pragma once
// The changes of a set of keys or buttons in the order they came, as a buffered input device
// keeps them between two reads of its state. A press and its release that both fall between
// two reads cancel out in the state; here each stays, so a reader reports both.
//
// States are arrays of bytes with bit 0x80 set for a held key or button, as the keyboard's
// 256 bytes are. A change that finds the buffer full is dropped; the state still holds it, and
// Follow reports it after the buffered ones.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace plat {

constexpr uint8_t kInputHeld = 0x80;

struct InputChange {
  uint8_t index;  // scan code, or button number
  bool down;
};

class InputBuffer {
 public:
  // As many changes as a keyboard buffer of 1023 entries holds.
  static constexpr std::size_t kCapacity = 1023;

  // False, with the change dropped, when the buffer is full; the buffer then counts as
  // overflowed until Clear.
  bool Push(InputChange change);
  // The oldest change goes; nothing happens when the buffer is empty.
  void Pop();
  void Clear();
  std::size_t Size() const { return m_size; }
  bool Empty() const { return m_size == 0; }
  // The change at position i, 0 being the oldest; i must be below Size().
  const InputChange& operator[](std::size_t i) const { return m_changes[(m_first + i) % kCapacity]; }

  // Turns state, the state after every buffered change, into the state before the first one.
  // Holds as long as each buffered change toggled its key, which the device guarantees.
  void Undo(std::span<uint8_t> state) const;

  // Leads a reader's view from what it saw last to now, calling report(index, down) for each
  // press and release in the order they happened: first the differences to the state before
  // the buffered changes (changes made while nothing was buffered), then each buffered change
  // that moves the view, then the differences to now (changes a full buffer dropped; after an
  // overflow every change that the buffer does not explain counts as dropped). A group of
  // differences sets the whole view before reporting them in index order, so each of them
  // sees the other keys of its group already held or let go. view and now have one size.
  template <typename Report>
  void Follow(std::span<uint8_t> view, std::span<const uint8_t> now, Report&& report) const;

 private:
  template <typename Report>
  static void CatchUp(std::span<uint8_t> view, std::span<const uint8_t> target, Report& report);

  std::array<InputChange, kCapacity> m_changes{};
  std::size_t m_first = 0;
  std::size_t m_size = 0;
  bool m_overflowed = false;
};

template <typename Report>
void InputBuffer::Follow(std::span<uint8_t> view, std::span<const uint8_t> now, Report&& report) const {
  if (!m_overflowed) {
    std::array<uint8_t, 256> before{};
    const std::span<uint8_t> start(before.data(), std::min(now.size(), before.size()));
    std::copy_n(now.begin(), start.size(), start.begin());
    Undo(start);
    CatchUp(view, start, report);
  }
  for (std::size_t i = 0; i < m_size; ++i) {
    const InputChange& change = (*this)[i];
    if (change.index >= view.size()) continue;
    const uint8_t value = change.down ? kInputHeld : 0;
    if ((view[change.index] & kInputHeld) == value) continue;
    view[change.index] = value;
    report(change.index, change.down);
  }
  CatchUp(view, now, report);
}

template <typename Report>
void InputBuffer::CatchUp(std::span<uint8_t> view, std::span<const uint8_t> target, Report& report) {
  std::array<uint8_t, 256> old{};
  const std::size_t count = std::min({view.size(), target.size(), old.size()});
  std::copy_n(view.begin(), count, old.begin());
  std::copy_n(target.begin(), count, view.begin());
  for (std::size_t i = 0; i < count; ++i) {
    if ((old[i] ^ target[i]) & kInputHeld) report(static_cast<uint8_t>(i), (target[i] & kInputHeld) != 0);
  }
}

}  // namespace plat
