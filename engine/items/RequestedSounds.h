#pragma once
// The names of the sounds that the loaded animated models use, each held once: the
// animated-model server adds them as it loads models, the sounds server loads the deferred
// samples of these names and empties the set.

#include <set>
#include <string>

class RequestedSounds {
 public:
  void Insert(const char* name);
  bool Contains(const char* name) const;
  void Clear() { m_names.clear(); }
  bool Empty() const { return m_names.empty(); }

 private:
  std::set<std::string> m_names;
};

// The process's one set.
RequestedSounds& GetRequestedSounds();
