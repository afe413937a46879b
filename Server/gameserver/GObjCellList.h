#pragma once
// GObjCellList: a circular doubly-linked list with a sentinel, the list of one spatial-grid
// cell. Push stores the object in the current sentinel and links a fresh empty node after it
// as the new sentinel, so objects iterate in push order; the node returned is the handle by
// which the owner unlinks the entry later, in constant time. Iteration runs from First (the
// sentinel's Next) to the first node without an object.
//
// The same list type keeps each registered object's back-references: a list whose items are
// the cell nodes it occupies.

#include <cstddef>

template <class T>
struct GObjCellNode {
  GObjCellNode* Prev = nullptr;
  GObjCellNode* Next = nullptr;
  T* Object = nullptr;  // null only in the sentinel
};

template <class T>
class GObjCellList {
 public:
  using Node = GObjCellNode<T>;

  GObjCellList() : m_Sentinel(NewEmptyNode()) {}
  ~GObjCellList() {
    Clear();
    delete m_Sentinel;
  }
  GObjCellList(const GObjCellList&) = delete;
  GObjCellList& operator=(const GObjCellList&) = delete;

  Node* First() const { return m_Sentinel->Next; }
  bool IsEmpty() const { return First() == m_Sentinel; }

  // The node now holding the object; null (and nothing added) for a null object, which would
  // end every walk early.
  Node* Push(T* object) {
    if (!object) return nullptr;
    Node* holder = m_Sentinel;
    holder->Object = object;
    Node* fresh = NewEmptyNode();
    fresh->Prev = holder;
    fresh->Next = holder->Next;
    holder->Next->Prev = fresh;
    holder->Next = fresh;
    m_Sentinel = fresh;
    return holder;
  }

  // Takes a node returned by Push out of whatever list holds it and frees it.
  static void Unlink(Node* node) {
    node->Prev->Next = node->Next;
    node->Next->Prev = node->Prev;
    delete node;
  }

  void Clear() {
    Node* node = First();
    while (node->Object) {
      Node* next = node->Next;
      delete node;
      node = next;
    }
    m_Sentinel->Next = m_Sentinel;
    m_Sentinel->Prev = m_Sentinel;
  }

  // Calls visit(object) in push order while it returns true; false when a visit stopped it.
  template <class Visit>
  bool ForEach(Visit visit) const {
    for (Node* node = First(); node->Object; node = node->Next) {
      if (!visit(node->Object)) return false;
    }
    return true;
  }

  size_t Count() const {
    size_t count = 0;
    ForEach([&count](T*) { return ++count > 0; });
    return count;
  }

 private:
  static Node* NewEmptyNode() {
    Node* node = new Node();
    node->Prev = node;
    node->Next = node;
    return node;
  }

  Node* m_Sentinel;
};
