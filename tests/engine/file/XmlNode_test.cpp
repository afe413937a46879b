/*
 * Exercises nodes as cursors: objects that point at a place in a document's tree, can be moved
 * over it and may own a node that is not linked. The fixture loads a root with the children a, b
 * and c; tests edit, walk or save that tree and often compare the ordered list of the root's
 * children. Ownership runs through it all: creating or removing a node leaves it with its cursor,
 * and linking hands it to the tree. Refused calls return false and must leave the tree unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Hooks.h"
#include "core/XmlDocument.h"
#include "support/EngineTest.h"
#include "XmlTestHelpers.h"

using testing_support::AssertCapture;
using xml_tests::Cursor;
using xml_tests::XmlFiles;

namespace {

// The values of a node's children, in order; "#kind" for nodes without a value.
std::vector<std::string> Children(XmlDocument* document, XmlNode* parent) {
  std::vector<std::string> values;
  ref_ptr<XmlNode> child = Cursor(document);
  // The child cursor is both the starting point and the output of NextSibling, so one cursor makes
  // the whole walk and ends up empty.
  for (bool found = parent->FirstChild(child.get(), nullptr); found; found = child->NextSibling(child.get(), nullptr)) {
    const char* value = child->GetValue();
    // Only a null value gives the "#" form, with the number of XML_COMMENT for a comment and 0 for
    // any other kind.
    values.emplace_back(value ? value : "#" + std::to_string(child->IsKind(XML_COMMENT) ? XML_COMMENT : 0));
  }
  return values;
}

class XmlNodeTest : public ::testing::Test {
 protected:
  // A fatal failure in here keeps GoogleTest from running the test body, so tests may rely on
  // m_root standing on the root element.
  void SetUp() override {
    m_document = m_files.Load("<root><a/><b/><c/></root>");
    m_root = Cursor(m_document.get());
    ASSERT_TRUE(m_document->FirstChild(m_root.get(), "root"));
  }
  // Gives a new cursor on each call, so callers may move or release it without disturbing others.
  // The search result is not checked: an unknown name yields an empty cursor.
  ref_ptr<XmlNode> Child(const char* name) {
    ref_ptr<XmlNode> cursor = Cursor(m_document.get());
    m_root->FirstChild(cursor.get(), name);
    return cursor;
  }
  std::vector<std::string> RootChildren() { return Children(m_document.get(), m_root.get()); }

  // Members are destroyed in reverse order, so the root cursor goes before the document it points
  // into.
  XmlFiles m_files;
  ref_ptr<XmlDocument> m_document;
  ref_ptr<XmlNode> m_root;
};

TEST_F(XmlNodeTest, CreateNodeMakesTheKindsItSupports) {
  struct Case {
    int kind;
    const char* value;
    bool made;
    const char* expectedValue;
  };
  // Only elements and text take the value passed in; comments and unknown nodes are made without
  // one. For the document and declaration kinds, and for numbers outside the range, no cursor is
  // returned at all.
  const Case cases[] = {
      {XML_ELEMENT, "item", true, "item"}, {XML_ELEMENT, nullptr, true, nullptr},
      {XML_COMMENT, "ignored", true, nullptr}, {XML_UNKNOWN, "ignored", true, nullptr},
      {XML_TEXT, "words", true, "words"},   {XML_DOCUMENT, "x", false, nullptr},
      {XML_DECLARATION, "x", false, nullptr}, {7, "x", false, nullptr},
      {-1, "x", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ref_ptr<XmlNode> node = m_document->CreateNode(c.kind, c.value);
    ASSERT_EQ(static_cast<bool>(node), c.made);
    if (!node) continue;
    EXPECT_TRUE(node->IsKind(c.kind));
    if (c.expectedValue) {
      EXPECT_STREQ(node->GetValue(), c.expectedValue);
    } else {
      EXPECT_EQ(node->GetValue(), nullptr);
    }
  }
  // Unlike the refused kinds, XML_NONE does return a cursor, but one that points at no node and
  // matches no kind.
  ref_ptr<XmlNode> empty = m_document->CreateNode(XML_NONE, "x");
  EXPECT_TRUE(empty->IsNull());
  for (int kind = 0; kind <= 7; ++kind) EXPECT_FALSE(empty->IsKind(kind));
}

TEST_F(XmlNodeTest, EmptyCursorAnswersFalseOrNull) {
  ref_ptr<XmlNode> empty = Cursor(m_document.get());
  // Starts on a real node, so the test can see that a failed Parent call empties the output
  // instead of leaving the old position.
  ref_ptr<XmlNode> out = Child("a");
  ref_ptr<XmlAttribute> attribute = empty->CreateAttributeCursor();
  EXPECT_FALSE(empty->HasContent());
  EXPECT_FALSE(empty->Parent(out.get()));
  EXPECT_TRUE(out->IsNull());
  EXPECT_FALSE(empty->FirstChild(out.get(), nullptr));
  EXPECT_EQ(empty->GetValue(), nullptr);
  EXPECT_EQ(empty->GetAttribute("x"), nullptr);
  EXPECT_FALSE(empty->SetAttribute("x", "1"));
  EXPECT_FALSE(empty->RemoveAttribute("x"));
  EXPECT_FALSE(empty->FirstAttribute(attribute.get()));
  ref_ptr<XmlNode> orphan = m_document->CreateNode(XML_ELEMENT, "x");
  EXPECT_FALSE(empty->LinkEndChild(orphan.get()));
  // SetValue reports nothing, so the only thing to check is that the cursor stays empty.
  empty->SetValue("ignored");
  EXPECT_TRUE(empty->IsNull());
}

TEST_F(XmlNodeTest, InsertBeforeAndAfterPlaceTheNodeItself) {
  ref_ptr<XmlNode> first = m_document->CreateNode(XML_ELEMENT, "first");
  ref_ptr<XmlNode> middle = m_document->CreateNode(XML_ELEMENT, "middle");
  ref_ptr<XmlNode> last = m_document->CreateNode(XML_ELEMENT, "last");
  // The anchor comes first and the new node second. Each anchor is looked up again by name, so the
  // inserts before it do not matter.
  ASSERT_TRUE(m_root->InsertBeforeChild(Child("a").get(), first.get()));
  ASSERT_TRUE(m_root->InsertAfterChild(Child("a").get(), middle.get()));
  ASSERT_TRUE(m_root->InsertAfterChild(Child("c").get(), last.get()));
  EXPECT_EQ(RootChildren(), (std::vector<std::string>{"first", "a", "middle", "b", "c", "last"}));

  ref_ptr<XmlNode> cursor = Cursor(m_document.get());
  ASSERT_TRUE(m_root->LastChild(cursor.get(), nullptr));
  EXPECT_STREQ(cursor->GetValue(), "last");
  // Going back from "last", the named search passes over c and b to reach "middle".
  ASSERT_TRUE(cursor->PreviousSibling(cursor.get(), "middle"));
  // The cursor used for inserting still points at the linked node.
  ASSERT_TRUE(middle->SetAttribute("n", "2"));
  // Reading the attribute through another cursor shows that the node itself was linked; a copy
  // would not have it.
  EXPECT_STREQ(cursor->GetAttribute("n"), "2");
}

TEST_F(XmlNodeTest, DocumentLinksAtTheTopLevel) {
  ref_ptr<XmlNode> comment = m_document->CreateNode(XML_COMMENT, nullptr);
  // CreateNode ignores the value for comments, so the text has to be set afterwards.
  comment->SetValue(" top ");
  ASSERT_TRUE(m_document->InsertBeforeChild(m_root.get(), comment.get()));
  ref_ptr<XmlNode> tail = m_document->CreateNode(XML_ELEMENT, "tail");
  ASSERT_TRUE(m_document->InsertAfterChild(m_root.get(), tail.get()));
  ref_ptr<XmlNode> cursor = Cursor(m_document.get());
  ASSERT_TRUE(m_document->FirstChild(cursor.get(), nullptr));
  EXPECT_STREQ(cursor->GetValue(), " top ");
  ASSERT_TRUE(m_document->LastChild(cursor.get(), nullptr));
  EXPECT_STREQ(cursor->GetValue(), "tail");
  // The cursor now owns the removed "tail", and the next call moves it back onto the tree, where
  // "root" must again be the last child.
  ASSERT_TRUE(m_document->RemoveChild(cursor.get()));
  ASSERT_TRUE(m_document->LastChild(cursor.get(), nullptr));
  EXPECT_STREQ(cursor->GetValue(), "root");
}

// Run under ASan: a removed node is destroyed exactly once, with its cursor, unless it is
// linked again first.
TEST_F(XmlNodeTest, RemovedNodeBelongsToItsCursor) {
  {
    // The block ends b's cursor early, so the removed node is destroyed while the rest of the tree
    // is still in use.
    ref_ptr<XmlNode> b = Child("b");
    ASSERT_TRUE(m_root->RemoveChild(b.get()));
    EXPECT_EQ(RootChildren(), (std::vector<std::string>{"a", "c"}));
    EXPECT_STREQ(b->GetValue(), "b");
    // A removed node has no parent, though its value stays readable through the cursor.
    EXPECT_FALSE(b->Parent(Cursor(m_document.get()).get()));
  }
  ref_ptr<XmlNode> a = Child("a");
  ASSERT_TRUE(m_root->RemoveChild(a.get()));
  // Linking returns the node to the tree, at the end, hence the order c, a. Releasing the cursor
  // afterwards must not destroy it.
  ASSERT_TRUE(m_root->LinkEndChild(a.get()));
  a.reset();
  EXPECT_EQ(RootChildren(), (std::vector<std::string>{"c", "a"}));

  ref_ptr<XmlNode> c = Child("c");
  ASSERT_TRUE(m_root->RemoveChild(c.get()));
  // This cursor is a temporary, so the removed node dies at the end of the statement, while c
  // lives on with its own cursor until the test ends.
  ASSERT_TRUE(m_root->RemoveChild(Child("a").get()));
  EXPECT_TRUE(RootChildren().empty());
}

TEST_F(XmlNodeTest, MisplacedNodesAreRefusedWithAnAssertion) {
  // Catches the assertions raised by the refusals below, so that they can be counted at the end.
  AssertCapture asserts;
  ref_ptr<XmlNode> a = Child("a");
  ref_ptr<XmlNode> loose = m_document->CreateNode(XML_ELEMENT, "loose");
  ref_ptr<XmlNode> inner = m_document->CreateNode(XML_ELEMENT, "inner");
  ASSERT_TRUE(loose->LinkEndChild(inner.get()));
  ref_ptr<XmlNode> text = m_document->CreateNode(XML_TEXT, "t");

  EXPECT_FALSE(m_root->RemoveChild(loose.get()));            // not a child
  EXPECT_FALSE(m_document->RemoveChild(a.get()));            // a grandchild of the document
  EXPECT_FALSE(m_root->LinkEndChild(a.get()));               // still linked
  EXPECT_FALSE(inner->LinkEndChild(loose.get()));            // under its own child
  EXPECT_FALSE(loose->LinkEndChild(loose.get()));            // under itself
  // The cursor passed in is empty, so there is no node to link.
  EXPECT_FALSE(text->LinkEndChild(Cursor(m_document.get()).get()));
  EXPECT_FALSE(m_root->InsertBeforeChild(inner.get(), text.get()));  // anchor elsewhere
  EXPECT_FALSE(m_root->InsertAfterChild(a.get(), a.get()));
  ref_ptr<XmlNode> documentNode = Cursor(m_document.get());
  // The parent of the root element is the document node, which gives the next check a cursor
  // standing on it.
  ASSERT_TRUE(m_root->Parent(documentNode.get()));
  EXPECT_FALSE(loose->LinkEndChild(documentNode.get()));     // a document is never a child
  ref_ptr<XmlNode> other = m_document->CreateNode(XML_ELEMENT, "other");
  EXPECT_FALSE(text->LinkEndChild(other.get()));             // text holds no children

  // One assertion for each of the ten refused calls above; a refusal added or dropped changes this
  // number.
  EXPECT_EQ(asserts.Expressions().size(), 10u);
  EXPECT_EQ(RootChildren(), (std::vector<std::string>{"a", "b", "c"}));
}

// Walking a cursor that owns a new subtree into that subtree moves the cursor, not the
// ownership: releasing it destroys the subtree once, not the node it points at.
TEST_F(XmlNodeTest, NavigatingAnOwningCursorKeepsItsOwnership) {
  ref_ptr<XmlNode> branch = m_document->CreateNode(XML_ELEMENT, "branch");
  ref_ptr<XmlNode> leaf = m_document->CreateNode(XML_ELEMENT, "leaf");
  ASSERT_TRUE(branch->LinkEndChild(leaf.get()));
  // The leaf already belongs to branch, so releasing its cursor must leave it alive for the search
  // that follows.
  leaf.reset();
  // The cursor now stands on the leaf but still owns branch, so the reset has to destroy the
  // subtree from its top.
  ASSERT_TRUE(branch->FirstChild(branch.get(), "leaf"));
  branch.reset();

  ref_ptr<XmlNode> owner = m_document->CreateNode(XML_ELEMENT, "owner");
  // Here the owning cursor moves right out of its own node into the document. Releasing it must
  // destroy the loose "owner" and spare the root, as the listing shows.
  ASSERT_TRUE(m_document->FirstChild(owner.get(), "root"));
  owner.reset();
  EXPECT_EQ(RootChildren(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(XmlNodeTest, AttributesAreSetReadCopiedAndRemoved) {
  ref_ptr<XmlNode> a = Child("a");
  EXPECT_FALSE(a->HasContent());
  ASSERT_TRUE(a->SetAttribute("name", "first"));
  // A null value is stored as empty text. The attribute then exists and reads as "", while a
  // missing one reads as null.
  ASSERT_TRUE(a->SetAttribute("empty", nullptr));
  ASSERT_TRUE(a->SetAttribute("name", "second"));
  EXPECT_FALSE(a->SetAttribute("", "x"));
  EXPECT_FALSE(a->SetAttribute(nullptr, "x"));
  // Attributes alone count as content: a has no children, and its answer was false before they
  // were set.
  EXPECT_TRUE(a->HasContent());
  EXPECT_STREQ(a->GetAttribute("name"), "second");
  EXPECT_STREQ(a->GetAttribute("empty"), "");
  EXPECT_EQ(a->GetAttribute("Name"), nullptr);
  EXPECT_EQ(a->GetAttribute(nullptr), nullptr);

  char* copy = nullptr;
  int length = -1;
  // The caller receives a buffer of its own and must release it with VOK_FREE. The length leaves
  // out the terminator, so "second" gives 6.
  a->GetAttributeCopy("name", &copy, &length);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "second");
  EXPECT_EQ(length, 6);
  VOK_FREE(copy);
  // A missing attribute still yields an allocated empty string, so it must be freed as well. The
  // earlier buffer has to be freed first, because the pointer is overwritten.
  a->GetAttributeCopy("missing", &copy, &length);
  EXPECT_STREQ(copy, "");
  EXPECT_EQ(length, 0);
  VOK_FREE(copy);

  CStr value = "unchanged";
  EXPECT_TRUE(GetXmlAttribute(value, a.get(), "name"));
  EXPECT_STREQ(value.c_str(), "second");
  // The output is written only on success: after this miss, an empty cursor and a null node it
  // still holds "second".
  EXPECT_FALSE(GetXmlAttribute(value, a.get(), "missing"));
  EXPECT_FALSE(GetXmlAttribute(value, Cursor(m_document.get()).get(), "name"));
  EXPECT_FALSE(GetXmlAttribute(value, nullptr, "name"));
  EXPECT_STREQ(value.c_str(), "second");

  EXPECT_TRUE(a->RemoveAttribute("name"));
  // Removing an attribute that does not exist counts as success. False is kept for nodes that
  // cannot hold attributes, such as the text node below.
  EXPECT_TRUE(a->RemoveAttribute("never there"));
  EXPECT_EQ(a->GetAttribute("name"), nullptr);

  ref_ptr<XmlNode> text = m_document->CreateNode(XML_TEXT, "t");
  EXPECT_FALSE(text->SetAttribute("x", "1"));
  EXPECT_FALSE(text->RemoveAttribute("x"));
}

TEST_F(XmlNodeTest, AttributeCursorWalksInOrder) {
  ref_ptr<XmlDocument> document = m_files.Load("<e one=\"1\" two=\"2\" three=\"3\"/>");
  ref_ptr<XmlNode> e = Cursor(document.get());
  ASSERT_TRUE(document->FirstChild(e.get(), "e"));
  ref_ptr<XmlAttribute> attribute = e->CreateAttributeCursor();
  EXPECT_TRUE(attribute->IsNull());
  EXPECT_EQ(attribute->GetName(), nullptr);
  std::string seen;
  // Next writes into the cursor it is called on; the step past the last attribute returns false
  // and leaves the cursor empty.
  for (bool found = e->FirstAttribute(attribute.get()); found; found = attribute->Next(attribute.get())) {
    seen += std::string(attribute->GetName()) + "=" + attribute->GetValue() + ";";
  }
  EXPECT_EQ(seen, "one=1;two=2;three=3;");
  EXPECT_TRUE(attribute->IsNull());
  // The cursor may be used again for a node of another document; a has no attributes, so there is
  // no first one.
  EXPECT_FALSE(Child("a")->FirstAttribute(attribute.get()));
}

TEST_F(XmlNodeTest, EditsAreSaved) {
  ref_ptr<XmlNode> b = Child("b");
  // For an element the value is its tag name, so this renames <b>.
  b->SetValue("renamed");
  // Quotes, an ampersand and angle brackets must be escaped in the saved text and restored on
  // loading for the comparison below to hold.
  b->SetAttribute("k", "a \"quoted\" & <odd> value");
  ref_ptr<XmlNode> text = m_document->CreateNode(XML_TEXT, "body");
  ASSERT_TRUE(b->LinkEndChild(text.get()));
  // The removed c is destroyed together with its temporary cursor, before the save, so only a and
  // the renamed element come back.
  ASSERT_TRUE(m_root->RemoveChild(Child("c").get()));

  ref_ptr<XmlDocument> again = m_files.RoundTrip(m_document.get());
  ref_ptr<XmlNode> root = Cursor(again.get());
  ASSERT_TRUE(again->FirstChild(root.get(), "root"));
  EXPECT_EQ(Children(again.get(), root.get()), (std::vector<std::string>{"a", "renamed"}));
  ref_ptr<XmlNode> renamed = Cursor(again.get());
  ASSERT_TRUE(root->FirstChild(renamed.get(), "renamed"));
  EXPECT_STREQ(renamed->GetAttribute("k"), "a \"quoted\" & <odd> value");
  EXPECT_EQ(Children(again.get(), renamed.get()), (std::vector<std::string>{"body"}));
}

}  // namespace
