/*
 * Tests the reference count, the child list and the cloning of Object, and the ref_ptr that holds
 * such counts. Counted raises g_destroyed in its destructor, so a test that resets the counter
 * first can tell exactly when objects die. Parents link children by plain pointers without
 * counting them, which lets many tests use local objects, as long as these are unlinked before
 * they go out of scope. AssertCapture records failed assertions as text, so the calls under test
 * carry on after them.
 */
#include "core/Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Kernel.h"
#include "core/ref_ptr.h"
#include "support/EngineTest.h"

using testing_support::AssertCapture;

namespace {

int g_destroyed = 0;

class Counted : public Object {
 public:
  ~Counted() override { ++g_destroyed; }
};

// Follows the m_next links from the first child, so the result also shows the list's order.
std::vector<std::string> ChildNames(const Object& parent) {
  std::vector<std::string> names;
  for (Object* c = parent.m_firstChild; c; c = c->m_next) names.emplace_back(c->m_name.c_str());
  return names;
}

// The counter is shared by the whole process, so it is set first to make the names predictable. A
// Counted draws from the same sequence and gets the same Object prefix.
TEST(Object, DefaultNamesCountAcrossAllObjectsAndNegativeCounterRestartsAtZero) {
  vok::SetObjectSerial(-7);
  Object a;
  Counted b;
  Object c;
  EXPECT_STREQ(a.m_name.c_str(), "Object0");
  EXPECT_STREQ(b.m_name.c_str(), "Object1");
  EXPECT_STREQ(c.m_name.c_str(), "Object2");
}

// A new object starts with a count of 0, not 1: nobody holds it until the first AddRef.
TEST(Object, FreshObjectState) {
  Object o;
  EXPECT_EQ(o.GetRefCount(), 0);
  EXPECT_EQ(o.m_saved, 1);
  EXPECT_EQ(o.m_isExtern, 0);
  EXPECT_EQ(o.m_changed, 0);
  EXPECT_EQ(o.m_childCount, 0);
  EXPECT_STREQ(o.GetClassName(), "Object");
  EXPECT_EQ(o.ReadItemFromXmlNode(nullptr, nullptr), 1);
  EXPECT_EQ(o.SetProperty(0, nullptr), 0);
  EXPECT_EQ(o.GetProperty(0, nullptr), 0);
  EXPECT_EQ(o.EnumProperties(nullptr), 1);
}

TEST(Object, AddRefThenReleaseDestroys) {
  g_destroyed = 0;
  auto* o = new Counted();
  EXPECT_EQ(o->AddRef(), 1);
  EXPECT_EQ(o->AddRef(), 2);
  EXPECT_EQ(o->Release(), 1);
  EXPECT_EQ(g_destroyed, 0);
  // Release returns the remaining count, and reaching 0 deletes the object, so o must not be used
  // after this line.
  EXPECT_EQ(o->Release(), 0);
  EXPECT_EQ(g_destroyed, 1);
}

TEST(ObjectChildren, AppendUnlinkAndCount) {
  Object parent;
  Object a, b, c;
  a.m_name = "a";
  b.m_name = "b";
  c.m_name = "c";
  parent.AddChild(&a);
  parent.AddChild(&b);
  parent.AddChild(&c);
  EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(b.m_parent, &parent);
  EXPECT_EQ(b.GetRefCount(), 0) << "parents hold children by plain pointer";

  // The children leave from the middle, then the end, then as the last one left, so the neighbour
  // links and both ends of the list are each put to the test.
  parent.RemoveChild(&b);
  EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(a.m_next, &c);
  EXPECT_EQ(c.m_prev, &a);
  EXPECT_EQ(b.m_parent, nullptr);
  parent.RemoveChild(&c);
  EXPECT_EQ(parent.m_lastChild, &a);
  parent.RemoveChild(&a);
  EXPECT_EQ(parent.m_firstChild, nullptr);
  EXPECT_EQ(parent.m_lastChild, nullptr);
  EXPECT_EQ(parent.m_childCount, 0);
}

TEST(ObjectChildren, GrowthMarksAncestorsUpToTheFirstAlreadyMarked) {
  Object root, mid, leaf, child;
  root.AddChild(&mid);
  mid.AddChild(&leaf);
  EXPECT_EQ(root.m_changed, 1) << "mid's parent is marked when mid grows";
  EXPECT_EQ(mid.m_changed, 0) << "the receiver itself is not marked";

  // The marks are set by hand so that mid is marked and root is not. Adding to leaf starts at its
  // parent mid, finds it marked and stops, which leaves root at 0.
  root.m_changed = 0;
  mid.m_changed = 1;
  leaf.AddChild(&child);
  EXPECT_EQ(mid.m_changed, 1);
  EXPECT_EQ(root.m_changed, 0) << "marking stops at an ancestor already marked";
  EXPECT_EQ(leaf.m_changed, 0);

  // Unlinking from the bottom up leaves no parent pointing at a local object that is about to be
  // destroyed.
  leaf.RemoveChild(&child);
  mid.RemoveChild(&leaf);
  root.RemoveChild(&mid);
}

TEST(ObjectChildren, NullChildFailsTheAssertion) {
  AssertCapture asserts;
  Object parent;
  parent.AddChild(nullptr);
  parent.RemoveChild(nullptr);
  EXPECT_EQ(asserts.Expressions(), (std::vector<std::string>{"node", "node"}));
  EXPECT_EQ(parent.m_childCount, 0);
}

TEST(ObjectChildren, CloneCopiesChildrenInOrderWithFreshCounts) {
  g_destroyed = 0;
  Object source;
  source.m_name = "src";
  source.m_saved = 0;
  // The count of 1 lets the copy's 0 show that counts are not cloned. It is not released again,
  // because reaching 0 would delete a local object.
  source.AddRef();
  for (const char* n : {"x", "y", "z"}) {
    auto* child = new Counted();
    child->m_name = n;
    source.AddChild(child);
  }
  Object* copy = source.Clone();
  EXPECT_STREQ(copy->m_name.c_str(), "src");
  EXPECT_EQ(copy->m_saved, 0);
  EXPECT_EQ(copy->GetRefCount(), 0);
  EXPECT_EQ(copy->m_childCount, 3);
  EXPECT_EQ(ChildNames(*copy), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_NE(copy->m_firstChild, source.m_firstChild);
  EXPECT_EQ(copy->m_firstChild->m_parent, copy);

  copy->DeleteChildren();
  EXPECT_EQ(copy->m_childCount, 0);
  EXPECT_EQ(copy->m_firstChild, nullptr);
  delete copy;
  EXPECT_EQ(g_destroyed, 0) << "Object::Clone copies children as plain Objects";
  source.DeleteChildren();
  EXPECT_EQ(g_destroyed, 3);
}

TEST(RefPtr, HoldsAReferenceAndReleasesItOnDestruction) {
  g_destroyed = 0;
  auto* o = new Counted();
  {
    ref_ptr<Counted> a(o);
    EXPECT_EQ(o->GetRefCount(), 1);
    // Converting to a pointer to the base class takes a second reference. Clearing b drops it, and
    // the end of the block releases the last one, which destroys the object.
    ref_ptr<Object> b = a;
    EXPECT_EQ(o->GetRefCount(), 2);
    b = nullptr;
    EXPECT_EQ(o->GetRefCount(), 1);
  }
  EXPECT_EQ(g_destroyed, 1);
}

TEST(RefPtr, DereferencingAnEmptyPointerFailsTheAssertion) {
  AssertCapture asserts;
  ref_ptr<Object> empty;
  // The operator is called by name because the arrow form would go on to use the null pointer it
  // returns.
  EXPECT_EQ(empty.operator->(), nullptr);
  EXPECT_TRUE(asserts.Saw("0 != m_ptr"));
}

// Has no AddRef or Release, so ref_ptr has to pick the other pair of names. DecRef deletes
// nothing, which allows a local object here.
struct Stream {
  int refs = 0;
  void IncRef() { ++refs; }
  void DecRef() { --refs; }
};

TEST(RefPtr, WorksWithIncRefDecRefPointees) {
  Stream s;
  {
    ref_ptr<Stream> p(&s);
    ref_ptr<Stream> q(p);
    EXPECT_EQ(s.refs, 2);
  }
  EXPECT_EQ(s.refs, 0);
}

}  // namespace
