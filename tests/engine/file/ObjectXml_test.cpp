/*
 * Checks how object trees are saved to XML elements and read back, including children that refer
 * to a prefab in another file. Small test classes are registered with the Kernel so that reading
 * can create them by class name; their shared base counts live instances. A test builds a tree,
 * writes it or reads text into it, and compares a one-line description of the result. Failure
 * cases also compare the log and the instance count, since a failed read must destroy what it
 * created. Extern cases put their own file system into the Kernel for the length of a test.
 */
#include "core/ObjectXml.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "FileTestHelpers.h"
#include "XmlTestHelpers.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Object.h"
#include "support/EngineTest.h"

using testing_support::LogCapture;
using xml_tests::Cursor;
using xml_tests::XmlFiles;

namespace {

// Counts live instances, so that tests see what a failed read destroyed.
class Crate : public Object {
  RT_DECLARE_CLASS(Crate)
 public:
  Crate() { ++s_live; }
  ~Crate() override { --s_live; }
  // Shared by the derived classes too, so one number covers each test object except a plain
  // Object.
  static int s_live;
};
int Crate::s_live = 0;
RT_IMPLEMENT_CLASS(Crate, Object, nullptr)

class Barrel : public Crate {
  RT_DECLARE_CLASS(Barrel)
};
RT_IMPLEMENT_CLASS(Barrel, Crate, nullptr)

// Answers the item property as model-bearing scene objects do.
class Model : public Crate {
  RT_DECLARE_CLASS(Model)
 public:
  // Answers the item id itself and passes other ids to Object. The saving code can ask this to
  // decide whether the object is worth writing: an item of -1 keeps it out of the file.
  int GetProperty(int id, void* result) override {
    if (id != OBJECT_PROP_ITEM) return Object::GetProperty(id, result);
    *static_cast<int*>(result) = m_item;
    return 1;
  }
  int m_item = 0;
};
RT_IMPLEMENT_CLASS(Model, Crate, nullptr)

// Refuses its item, which must cost it its place in the tree.
class Fussy : public Crate {
  RT_DECLARE_CLASS(Fussy)
 public:
  // The result 0 means failure, so the reader gives up on this element and destroys the new
  // object.
  int ReadItemFromXmlNode(XmlDocument*, XmlNode*) override { return 0; }
};
RT_IMPLEMENT_CLASS(Fussy, Crate, nullptr)

// Takes no children at all.
class Closed : public Crate {
  RT_DECLARE_CLASS(Closed)
 public:
  // Refuses at the moment of attaching, after the child was created, which leaves the reader to
  // destroy a child that has no parent.
  int AddChild(Object*) override { return 0; }
};
RT_IMPLEMENT_CLASS(Closed, Crate, nullptr)

void RegisterTestClasses() {
  // The Kernel is shared by the tests of a process, so the records are registered for the first
  // one and the call does nothing afterwards.
  static bool done = false;
  if (done) return;
  done = true;
  for (rtClass* record : {Crate::GetClassRecord(), Barrel::GetClassRecord(), Model::GetClassRecord(),
                          Fussy::GetClassRecord(), Closed::GetClassRecord()}) {
    g_Kernel->RegisterClass(record);
  }
}

using testing_support::DescribeTree;

// Takes the first child off its parent until none is left, so the loop ends only if RemoveChild
// really unlinks it. Each child is detached before it is deleted, and the object itself goes last.
void DeleteTree(Object* object) {
  while (Object* child = object->m_firstChild) {
    object->RemoveChild(child);
    DeleteTree(child);
  }
  delete object;
}

// Owns a tree built or read by a test.
struct Tree {
  Tree() : root(new Crate()) { root->m_name = "root"; }
  ~Tree() { DeleteTree(root); }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  // The name is set before the child is attached. The tree owns the child from then on, and the
  // returned pointer is for setting further fields.
  template <class T>
  T* Add(Object* parent, const char* name) {
    T* child = new T();
    child->m_name = name;
    parent->AddChild(child);
    return child;
  }

  Crate* root;
};

class ObjectXmlTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestClasses(); }

  // The object's element as saved, without the declaration line.
  std::string Write(Object* object) {
    ref_ptr<XmlDocument> document = NewXmlDocument();
    ref_ptr<XmlNode> element = document->CreateNode(XML_ELEMENT, "Node");
    EXPECT_EQ(object->WriteToXmlNode(document.get(), element.get()), 1);
    document->LinkEndChild(element.get());
    // The document holds the element once it is linked, so the local reference can go before
    // saving.
    element = nullptr;
    std::string text = m_files.Save(document.get());
    // Cuts the text after its first line end, which removes the XML declaration and leaves the
    // element to compare.
    return text.substr(text.find('\n') + 1);
  }

  // Reads the first top-level "Node" of the text into object.
  int Read(Object* object, const std::string& text) {
    ref_ptr<XmlDocument> document = m_files.Load(text);
    ref_ptr<XmlNode> element = Cursor(document.get());
    // Moves the cursor to the first element called "Node". The object is then read from that
    // element, so the object must exist already and its class is not taken from the text.
    EXPECT_TRUE(document->FirstChild(element.get(), "Node"));
    return object->ReadFromXmlNode(document.get(), element.get());
  }

  XmlFiles m_files;
};

TEST_F(ObjectXmlTest, WritesNameClassAndSavedChildrenInOrder) {
  Tree tree;
  tree.Add<Barrel>(tree.root, "a");
  Crate* b = tree.Add<Crate>(tree.root, "b");
  tree.Add<Barrel>(b, "c");
  tree.Add<Object>(tree.root, "d");
  // Two children are left out below: this one has its m_saved flag cleared, and the next answers
  // -1 for its item. The Model with item 3 is written, though the item itself does not appear in
  // this element.
  tree.Add<Barrel>(tree.root, "hidden")->m_saved = 0;
  tree.Add<Model>(tree.root, "noItem")->m_item = -1;
  tree.Add<Model>(tree.root, "model")->m_item = 3;

  EXPECT_EQ(Write(tree.root),
            "<Node name=\"root\" class=\"Crate\">\n"
            "    <Node name=\"a\" class=\"Barrel\" />\n"
            "    <Node name=\"b\" class=\"Crate\">\n"
            "        <Node name=\"c\" class=\"Barrel\" />\n"
            "    </Node>\n"
            "    <Node name=\"d\" class=\"Object\" />\n"
            "    <Node name=\"model\" class=\"Model\" />\n"
            "</Node>\n");
}

TEST_F(ObjectXmlTest, WrittenTreeReadsBackTheSame) {
  Tree tree;
  tree.Add<Barrel>(tree.root, "a");
  Crate* b = tree.Add<Crate>(tree.root, "b");
  tree.Add<Barrel>(b, "c");
  tree.Add<Model>(b, "m");
  // An object without a name receives a default one while it is written. The original tree is
  // described after the write, so both descriptions contain that name.
  tree.Add<Object>(tree.root, "");
  const std::string text = Write(tree.root);

  Tree copy;
  ASSERT_EQ(Read(copy.root, text), 1);
  EXPECT_EQ(DescribeTree(copy.root), DescribeTree(tree.root));
}

TEST_F(ObjectXmlTest, UnnamedObjectsGetNumberedDefaultNames) {
  Tree tree;
  tree.Add<Barrel>(tree.root, "");
  tree.Add<Barrel>(tree.root, "");
  // Fixes the counter behind default names, so the two objects become Node500 and Node501 in the
  // order they are written.
  vok::SetObjectSerial(500);
  LogCapture log;
  // The text is not needed here; the names stay on the objects afterwards, and that is what is
  // checked.
  Write(tree.root);
  EXPECT_EQ(DescribeTree(tree.root), "root:Crate(Node500:Barrel,Node501:Barrel)");
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Warning: node have no name, added default",
                                                      "Warning: node have no name, added default"}));
}

TEST_F(ObjectXmlTest, ExternObjectWritesOnlyItsNameAndReference) {
  Tree tree;
  Crate* keg = tree.Add<Crate>(tree.root, "keg");
  keg->m_isExtern = 1;
  keg->m_externName = "data\\prefabs.xml:barrel";
  // This child is there to be left out: for an extern object neither the class nor the children
  // are written, since both come from the referenced prefab.
  tree.Add<Barrel>(keg, "tap");
  EXPECT_EQ(Write(keg), "<Node name=\"keg\" extern=\"data\\prefabs.xml:barrel\" />\n");
}

TEST_F(ObjectXmlTest, NameTakenByAnotherSiblingFailsTheRead) {
  Tree tree;
  tree.Add<Barrel>(tree.root, "a");
  Barrel* b = tree.Add<Barrel>(tree.root, "b");
  LogCapture log;
  EXPECT_EQ(Read(b, "<Node name=\"a\"><Node name=\"x\" class=\"Barrel\"/></Node>"), 0);
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"ReadFromXmlNode: name = a conflicts with another child"});
  // The new name is already in place when the conflict is found, so both siblings are now called
  // a. The read stops before the children, so x was never created.
  EXPECT_EQ(DescribeTree(tree.root), "root:Crate(a:Barrel,a:Barrel)");
}

// The search for a conflict has to leave out the object being read, or reading an element with an
// unchanged name would fail.
TEST_F(ObjectXmlTest, KeepingItsOwnNameIsNoConflict) {
  Tree tree;
  Barrel* a = tree.Add<Barrel>(tree.root, "a");
  EXPECT_EQ(Read(a, "<Node name=\"a\"/>"), 1);
}

// The messages are the complete log in order, and tree describes what may remain under the root
// after the failed read.
struct BadChildCase {
  const char* label;
  const char* children;
  std::vector<std::string> messages;
  const char* tree;
};

// GoogleTest prints parameters through this function, so a failure shows the label instead of raw
// bytes.
void PrintTo(const BadChildCase& c, std::ostream* os) { *os << c.label; }

class ObjectXmlBadChild : public ObjectXmlTest, public ::testing::WithParamInterface<BadChildCase> {};

TEST_P(ObjectXmlBadChild, StopsTheReadAndDestroysWhatFailed) {
  const BadChildCase& c = GetParam();
  // Taken before the tree exists and compared after it is gone. A higher count at the end means an
  // object was leaked, and a lower one that something was destroyed twice.
  const int live = Crate::s_live;
  {
    Tree tree;
    LogCapture log;
    EXPECT_EQ(Read(tree.root, std::string("<Node name=\"root\">") + c.children + "</Node>"), 0);
    EXPECT_EQ(log.Messages(), c.messages);
    EXPECT_EQ(DescribeTree(tree.root), c.tree);
  }
  EXPECT_EQ(Crate::s_live, live);
}

// Siblings read before the failure stay, and those after it are not read, so z is missing in the
// first case. In the deep case the failure passes upwards from bad through inner to outer with one
// message per level, and outer takes its finished child first with it. An absent class attribute
// is looked up as an empty class name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectXmlBadChild,
    ::testing::Values(
        BadChildCase{"SameNameTwice",
                     "<Node name=\"a\" class=\"Barrel\"/><Node name=\"a\" class=\"Crate\"/>"
                     "<Node name=\"z\" class=\"Crate\"/>",
                     {"ChildNodeFromXmlNode: node w/ same name already exists as a child! a"},
                     "root:Crate(a:Barrel)"},
        BadChildCase{"UnknownClass",
                     "<Node name=\"a\" class=\"Barrel\"/><Node name=\"u\" class=\"Unicorn\"/>",
                     {"Kernel::New -- class Unicorn is not registered ",
                      "ChildNodeFromXmlNode: Cannot load node: name = u"},
                     "root:Crate(a:Barrel)"},
        BadChildCase{"MissingClass",
                     "<Node name=\"u\"/>",
                     {"Kernel::New -- class  is not registered ", "ChildNodeFromXmlNode: Cannot load node: name = u"},
                     "root:Crate"},
        BadChildCase{"FailureDeepDown",
                     "<Node name=\"ok\" class=\"Barrel\"/>"
                     "<Node name=\"outer\" class=\"Crate\"><Node name=\"first\" class=\"Barrel\"/>"
                     "<Node name=\"inner\" class=\"Crate\"><Node name=\"bad\" class=\"Unicorn\"/></Node></Node>",
                     {"Kernel::New -- class Unicorn is not registered ",
                      "ChildNodeFromXmlNode: Cannot load node: name = bad",
                      "ChildNodeFromXmlNode: Cannot load node: name = inner",
                      "ChildNodeFromXmlNode: Cannot load node: name = outer"},
                     "root:Crate(ok:Barrel)"},
        BadChildCase{"ChildRefusedByItsParent",
                     "<Node name=\"c\" class=\"Closed\"><Node name=\"x\" class=\"Barrel\"/></Node>",
                     {"ChildNodeFromXmlNode: Cannot load node: name = x", "ChildNodeFromXmlNode: Cannot load node: name = c"},
                     "root:Crate"},
        BadChildCase{"ItemRefused",
                     "<Node name=\"f\" class=\"Fussy\"><Node name=\"inside\" class=\"Barrel\"/></Node>",
                     {"ChildNodeFromXmlNode: Cannot load node: name = f"},
                     "root:Crate"}),
    [](const ::testing::TestParamInfo<BadChildCase>& info) { return std::string(info.param.label); });

// Twenty prefabs, each a reference to the next: a chain of distinct references longer than
// the depth limit.
std::string DeepChain() {
  // Each deep prefab names the next, up to deep19, which names a deep20 that is not in the file.
  // The depth limit ends the chain before that gap matters.
  std::string text;
  for (int i = 0; i < 20; ++i) {
    text += "  <Node name=\"deep" + std::to_string(i) + "\" extern=\"data\\prefabs.xml:deep" + std::to_string(i + 1) +
            "\"/>\n";
  }
  return text;
}

// Extern references are read through the Kernel's file system from a data folder.
class ObjectXmlExtern : public ObjectXmlTest {
 protected:
  void SetUp() override {
    // Must come first, as it registers the classes that the prefabs name.
    ObjectXmlTest::SetUp();
    const testing_support::TempDir& dir = m_files.Dir();
    dir.Write("datasources.txt", "data\r\n");
    // The file is spelled Prefabs.xml on disk and prefabs.xml in most references, so reading it
    // relies on lookups that ignore case. Two prefabs, ping and pong, refer to each other with
    // different spellings of the path.
    dir.Write("data/Prefabs.xml",
              "<?xml version=\"1.0\"?>\n<!-- props -->\n<Prefabs>\n"
              "  <Node name=\"crate\" class=\"Crate\"/>\n"
              "  <Node name=\"barrel\" class=\"Barrel\"><Node name=\"tap\" class=\"Crate\"/></Node>\n"
              "  <Node name=\"loop\" extern=\"data\\prefabs.xml:loop\"/>\n"
              "  <Node name=\"ping\" extern=\"Data/Prefabs.xml:pong\"/>\n"
              "  <Node name=\"pong\" extern=\"data\\prefabs.xml:ping\"/>\n" +
                  DeepChain() + "</Prefabs>\n");
    dir.Write("data/wrong.xml", "<Props><Node name=\"barrel\" class=\"Barrel\"/></Props>");
    dir.Write("data/broken.xml", "<Prefabs>");
    // Stored before the assertions, because TearDown runs and puts it back even when one of them
    // fails.
    m_previous = g_Kernel->m_fileSystem;
    g_Kernel->m_fileSystem = &m_fileSystem;
    ASSERT_TRUE(m_cwd.Entered());
    ASSERT_EQ(m_fileSystem.Load("datasources.txt", false), 0);
  }
  // The Kernel outlives the fixture, so it must not keep a pointer to the fixture's own file
  // system.
  void TearDown() override { g_Kernel->m_fileSystem = m_previous; }

  file_tests::ScopedWorkingDirectory m_cwd{m_files.Dir().Path()};
  FileSystem m_fileSystem;
  FileSystem* m_previous = nullptr;
};

TEST_F(ObjectXmlExtern, ChildComesFromThePrefabFileAndIsWrittenAsAReference) {
  Tree tree;
  ASSERT_EQ(Read(tree.root,
                 "<Node name=\"root\">"
                 "<Node name=\"barrel7\" extern=\"data\\prefabs.xml:barrel\"><Node name=\"lid\" class=\"Crate\"/></Node>"
                 "<Node name=\"barrel8\" extern=\"data\\prefabs.xml:barrel\"/>"
                 "</Node>"),
            1);
  // The class and tap come from the prefab, while the name comes from the referencing element and
  // replaces "barrel". That element's own child, lid, is added after the prefab's children.
  EXPECT_EQ(DescribeTree(tree.root), "root:Crate(barrel7@Barrel(tap:Crate,lid:Crate),barrel8@Barrel(tap:Crate))");
  EXPECT_STREQ(tree.root->m_firstChild->m_externName.c_str(), "data\\prefabs.xml:barrel");

  // Both children are written as bare references, so neither tap nor lid appears in the text.
  EXPECT_EQ(Write(tree.root),
            "<Node name=\"root\" class=\"Crate\">\n"
            "    <Node name=\"barrel7\" extern=\"data\\prefabs.xml:barrel\" />\n"
            "    <Node name=\"barrel8\" extern=\"data\\prefabs.xml:barrel\" />\n"
            "</Node>\n");
}

// The message is a whole log line. The test expects it to be the only one, so a failed reference
// is not followed by a second line about the node.
struct ExternCase {
  const char* label;
  const char* reference;
  std::string message;
};

void PrintTo(const ExternCase& c, std::ostream* os) { *os << c.label; }

class ObjectXmlBadExtern : public ObjectXmlExtern, public ::testing::WithParamInterface<ExternCase> {};

TEST_P(ObjectXmlBadExtern, LogsWhyAndAttachesNothing) {
  const ExternCase& c = GetParam();
  const int live = Crate::s_live;
  {
    Tree tree;
    LogCapture log;
    EXPECT_EQ(Read(tree.root, std::string("<Node name=\"root\"><Node name=\"x\" extern=\"") + c.reference +
                                  "\"/></Node>"),
              0);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(DescribeTree(tree.root), "root:Crate");
  }
  EXPECT_EQ(Crate::s_live, live);
}

// The loop case returns to itself at once. The ping case goes to Data/Prefabs.xml:pong and from
// there back to data\prefabs.xml:ping, where it is stopped. In the chain, deep0 to deep15 make
// sixteen nested references that are accepted, and deep16 is the first one refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectXmlBadExtern,
    ::testing::Values(
        ExternCase{"NoColon", "data\\prefabs.xml", "ChildNodeFromXmlFile: invalid 'extern' format :data\\prefabs.xml"},
        ExternCase{"MissingFile", "data\\missing.xml:barrel",
                   "ChildNodeFromXmlFile: ReadXmlFile: Cannot open file data\\missing.xml"},
        ExternCase{"NotXml", "data\\broken.xml:barrel",
                   "ChildNodeFromXmlFile: ReadXmlFile: Cannot parse file data\\broken.xml"},
        ExternCase{"WrongRoot", "data\\wrong.xml:barrel",
                   "ChildNodeFromXmlFile: Prefabs node should be root node in data\\wrong.xml:barrel"},
        ExternCase{"NoSuchNode", "data\\prefabs.xml:keg", "ChildNodeFromXmlFile: cannot find keg in data\\prefabs.xml"},
        ExternCase{"ReferenceLoop", "data\\prefabs.xml:loop",
                   "ChildNodeFromXmlFile: extern reference reaches itself: data\\prefabs.xml:loop"},
        ExternCase{"LoopThroughAnotherSpelling", "data\\prefabs.xml:ping",
                   "ChildNodeFromXmlFile: extern reference reaches itself: data\\prefabs.xml:ping"},
        ExternCase{"ChainPastTheDepthLimit", "data\\prefabs.xml:deep0",
                   "ChildNodeFromXmlFile: extern references nest too deeply at data\\prefabs.xml:deep16"}),
    [](const ::testing::TestParamInfo<ExternCase>& info) { return std::string(info.param.label); });

// The prefab itself is good, and the failure comes from the element's own child u. The object made
// from the prefab, with its tap, must therefore be taken off the root again and destroyed, as the
// count at the end confirms.
TEST_F(ObjectXmlExtern, FailedReadOfTheReferencingElementDetachesTheChild) {
  const int live = Crate::s_live;
  {
    Tree tree;
    LogCapture log;
    EXPECT_EQ(Read(tree.root,
                   "<Node name=\"root\"><Node name=\"b\" extern=\"data\\prefabs.xml:barrel\">"
                   "<Node name=\"u\" class=\"Unicorn\"/></Node></Node>"),
              0);
    EXPECT_TRUE(log.Contains("ChildNodeFromXmlNode: Cannot load node: name = b"));
    EXPECT_EQ(DescribeTree(tree.root), "root:Crate");
  }
  EXPECT_EQ(Crate::s_live, live);
}

}  // namespace
