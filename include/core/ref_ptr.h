/*
 * Holds one counted reference for as long as it points to an object. A raw pointer or a copy adds
 * a reference, a move hands over the existing one, and reset gives it back.
 */
#pragma once
// Intrusive reference-counting pointer. Works with any pointee that has AddRef/Release
// (Object) or IncRef/DecRef (streams, XML objects, plug-in interfaces).

#include <type_traits>
#include <utility>

#include "core/Assert.h"

namespace vok::detail {
// T must be complete here: for a merely declared class the test is false and the IncRef branch is
// chosen.
template <class T>
concept HasAddRef = requires(T* p) { p->AddRef(); };

template <class T>
void AddReference(T* p) {
  if constexpr (HasAddRef<T>) {
    p->AddRef();
  } else {
    p->IncRef();
  }
}

template <class T>
void DropReference(T* p) {
  if constexpr (HasAddRef<T>) {
    p->Release();
  } else {
    p->DecRef();
  }
}
}  // namespace vok::detail

template <class T>
class ref_ptr {
 public:
  ref_ptr() = default;
  ref_ptr(T* p) : m_ptr(p) {  // NOLINT: implicit, as raw pointers are handed in everywhere
    if (m_ptr) vok::detail::AddReference(m_ptr);
  }
  ref_ptr(const ref_ptr& other) : ref_ptr(other.m_ptr) {}
  ref_ptr(ref_ptr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  ref_ptr(const ref_ptr<U>& other) : ref_ptr(other.get()) {}  // NOLINT
  ~ref_ptr() { reset(); }

  ref_ptr& operator=(const ref_ptr& other) { return *this = other.m_ptr; }
  ref_ptr& operator=(ref_ptr&& other) noexcept {
    if (this != &other) {
      reset();
      m_ptr = std::exchange(other.m_ptr, nullptr);
    }
    return *this;
  }
  // Adds before dropping, so reassigning the sole held object takes its count 1, 2, 1 and never
  // through 0, which would destroy it.
  ref_ptr& operator=(T* p) {
    if (p) vok::detail::AddReference(p);
    reset();
    m_ptr = p;
    return *this;
  }

  // Clears m_ptr before the drop, so a destructor that leads back here finds null and cannot
  // release twice.
  void reset() {
    T* old = std::exchange(m_ptr, nullptr);
    if (old) vok::detail::DropReference(old);
  }

  T* operator->() const {
    VOK_ASSERT(0 != m_ptr);
    return m_ptr;
  }
  T& operator*() const {
    VOK_ASSERT(0 != m_ptr);
    return *m_ptr;
  }
  T* get() const { return m_ptr; }
  explicit operator bool() const { return m_ptr != nullptr; }

 private:
  T* m_ptr = nullptr;
};
