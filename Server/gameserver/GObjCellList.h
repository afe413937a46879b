#pragma once
// GObjCellPool: the lists of a spatial grid's cells, circular doubly-linked lists whose nodes
// all live in one array and link by index: list i's head is node i, the nodes after the heads
// hold the objects. The links of the nodes lie in an array of their own, beside what the
// nodes hold: relinking touches only that small one. A walk through a cell follows indices inside that compact array and reads
// an object only to test it; an object's move unlinks and relinks its nodes in constant time
// each, reusing freed nodes. Objects iterate in push order.
//
// The nodes by which an object is listed are named in its GObjCellLinks. An object stepping
// out for the span of its update marks its nodes away instead of taking them out: walks pass
// over them, and the relink that follows leaves each node that is still last in its cell
// where it is. A pool that goes away before its objects tells their links, so a later unlink
// changes nothing.
//
// Each node also keeps the first cell (lowest x, y and z) of the object's box of cells, so a
// walk over several cells tells the first one where it meets the object without a search.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

template <class T>
class GObjCellLinks;

// A cell's place in the grid, per axis.
struct GObjCellCorner {
  uint16_t X = 0;
  uint16_t Y = 0;
  uint16_t Z = 0;
};

// What a node holds; its links are kept apart (GObjCellPool).
template <class T>
struct GObjCellNode {
  T* Object = nullptr;                // null in heads and free nodes
  GObjCellLinks<T>* Owner = nullptr;  // the links naming the node
  GObjCellCorner First;               // the first cell of the object's box
  bool Away = false;                  // walks pass over it
};

template <class T>
class GObjCellPool {
 public:
  using Node = GObjCellNode<T>;

  explicit GObjCellPool(size_t lists = 0) { Reset(lists); }
  ~GObjCellPool() { Reset(0); }
  GObjCellPool(const GObjCellPool&) = delete;
  GObjCellPool& operator=(const GObjCellPool&) = delete;

  // Empty lists, as many as given; the links of every object listed so far forget it.
  void Reset(size_t lists) {
    for (size_t i = m_Lists; i < m_Nodes.size(); ++i) {
      if (m_Nodes[i].Owner) m_Nodes[i].Owner->Forget();
    }
    m_Nodes.assign(lists, Node());
    m_Links.resize(lists);
    for (size_t i = 0; i < lists; ++i) m_Links[i] = {static_cast<int32_t>(i), static_cast<int32_t>(i)};
    m_Lists = lists;
    m_Free.clear();
  }

  size_t Lists() const { return m_Lists; }
  bool IsEmpty(size_t list) const { return m_Links[list].Next == static_cast<int32_t>(list); }

  // A node holding the object last in the list, named by the links; -1 (and nothing added)
  // for a null object.
  int32_t Push(size_t list, T* object, GObjCellLinks<T>* owner, GObjCellCorner first = {}) {
    if (!object) return -1;
    int32_t node = 0;
    if (m_Free.empty()) {
      node = static_cast<int32_t>(m_Nodes.size());
      m_Nodes.emplace_back();
      m_Links.emplace_back();
    } else {
      node = m_Free.back();
      m_Free.pop_back();
    }
    m_Nodes[static_cast<size_t>(node)].Owner = owner;
    m_Nodes[static_cast<size_t>(node)].First = first;
    Append(node, list, object);
    return node;
  }

  // Moves the node last into the list, holding the object and back from away; a node last
  // there already stays.
  void MoveLast(int32_t node, size_t list, T* object, GObjCellCorner first = {}) {
    Node& n = m_Nodes[static_cast<size_t>(node)];
    n.First = first;
    if (m_Links[static_cast<size_t>(node)].Next == static_cast<int32_t>(list)) {
      n.Object = object;
      n.Away = false;
      return;
    }
    Detach(node);
    Append(node, list, object);
  }

  // Takes the node out of its list and frees it.
  void Unlink(int32_t node) {
    Detach(node);
    Node& n = m_Nodes[static_cast<size_t>(node)];
    n.Object = nullptr;
    n.Owner = nullptr;
    n.Away = false;
    m_Free.push_back(node);
  }

  void SetAway(int32_t node) { m_Nodes[static_cast<size_t>(node)].Away = true; }

  // Calls visit(object) in push order while it returns true, passing over nodes away; false
  // when a visit stopped it.
  template <class Visit>
  bool ForEach(size_t list, Visit visit) const {
    return ForEachNode(list, [&visit](const Node& node) { return visit(node.Object); });
  }

  // The same, handing the nodes.
  template <class Visit>
  bool ForEachNode(size_t list, Visit visit) const {
    const auto head = static_cast<int32_t>(list);
    for (int32_t i = m_Links[list].Next; i != head; i = m_Links[static_cast<size_t>(i)].Next) {
      const Node& node = m_Nodes[static_cast<size_t>(i)];
      if (!node.Away && !visit(node)) return false;
    }
    return true;
  }

  size_t Count(size_t list) const {
    size_t count = 0;
    ForEach(list, [&count](T*) { return ++count > 0; });
    return count;
  }

 private:
  struct Link {
    int32_t Prev = 0;
    int32_t Next = 0;
  };

  void Detach(int32_t node) {
    const Link& n = m_Links[static_cast<size_t>(node)];
    m_Links[static_cast<size_t>(n.Prev)].Next = n.Next;
    m_Links[static_cast<size_t>(n.Next)].Prev = n.Prev;
  }

  void Append(int32_t node, size_t list, T* object) {
    Node& n = m_Nodes[static_cast<size_t>(node)];
    n.Object = object;
    n.Away = false;
    Link& head = m_Links[list];
    m_Links[static_cast<size_t>(node)] = {head.Prev, static_cast<int32_t>(list)};
    m_Links[static_cast<size_t>(head.Prev)].Next = node;
    head.Prev = node;
  }

  std::vector<Node> m_Nodes;
  std::vector<Link> m_Links;
  std::vector<int32_t> m_Free;
  size_t m_Lists = 0;
};

// GObjCellLinks: the nodes by which one object is listed in its cells, the first few named in
// the object itself (most objects touch one to four cells).
template <class T>
class GObjCellLinks {
 public:
  using Pool = GObjCellPool<T>;
  static constexpr size_t kInline = 4;

  GObjCellLinks() = default;
  ~GObjCellLinks() { Clear(); }
  GObjCellLinks(const GObjCellLinks&) = delete;
  GObjCellLinks& operator=(const GObjCellLinks&) = delete;

  // The cells the object is listed in; none while it is away.
  size_t Count() const { return m_Away ? 0 : m_Count; }
  bool IsEmpty() const { return Count() == 0; }

  // Lists the object in count of the pool's lists, those lists(add) hands to add, in that
  // order: the nodes held are moved when they are as many in the same pool, else freed for
  // fresh ones.
  template <class Lists>
  void Link(Pool& pool, T* object, size_t count, GObjCellCorner first, Lists lists) {
    if (&pool == m_Pool && count == m_Count) {
      size_t i = 0;
      lists([&](size_t list) { pool.MoveLast(At(i++), list, object, first); });
      m_Away = false;
      return;
    }
    Clear();
    if (!object) return;
    m_Pool = &pool;
    if (count > kInline) m_Spill.resize(count - kInline);
    lists([&](size_t list) { At(m_Count++) = pool.Push(list, object, this, first); });
  }

  // The object is out of its cells until the next Link or Clear; its nodes stay put.
  void StepOut() {
    if (!m_Pool) return;
    m_Away = true;
    for (size_t i = 0; i < m_Count; ++i) m_Pool->SetAway(At(i));
  }

  // Takes every node out of its cell.
  void Clear() {
    for (size_t i = 0; i < m_Count; ++i) m_Pool->Unlink(At(i));
    Forget();
  }

  // The pool went away with the nodes.
  void Forget() {
    m_Pool = nullptr;
    m_Count = 0;
    m_Away = false;
  }

 private:
  int32_t& At(size_t i) { return i < kInline ? m_Inline[i] : m_Spill[i - kInline]; }

  Pool* m_Pool = nullptr;
  std::array<int32_t, kInline> m_Inline{};
  std::vector<int32_t> m_Spill;
  size_t m_Count = 0;
  bool m_Away = false;
};
