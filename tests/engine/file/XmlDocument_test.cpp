/*
 * Pins down how XML documents are saved, parsed, walked and read from a path. Most tests feed a
 * string through the XmlFiles helper, then compare the saved text or move a cursor node over the
 * parsed tree. Whole texts are compared where the layout matters, fragments where it does not. The
 * last test goes through ReadXmlFile, so its fixture first puts a file system of its own into the
 * global kernel and afterwards puts the old one back.
 */
#include "core/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>

#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "XmlTestHelpers.h"

using xml_tests::Cursor;
using xml_tests::XmlFiles;

namespace {

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\" ?>";

// The opening and closing tags balance, so a refusal can only come from the depth: Nested(2) gives
// "<a><a></a></a>".
std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<a>";
  for (int i = 0; i < depth; ++i) text += "</a>";
  return text;
}

TEST(XmlDocumentSave, NewDocumentGetsTheDefaultDeclaration) {
  XmlFiles files;
  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> root = document->CreateNode(XML_ELEMENT, "config");
  ASSERT_TRUE(document->LinkEndChild(root.get()));
  bool saved = false;
  // The whole text is compared, so the line ends and the space before "/>" are part of the
  // expected format.
  EXPECT_EQ(files.Save(document.get(), &saved), std::string(kDeclaration) + "\n<config />\n");
  EXPECT_TRUE(saved);

  // Nobody set a declaration here, yet the values reported after the save must match the line that
  // was written.
  CStr version, encoding, standalone;
  document->GetDeclaration(&version, &encoding, &standalone);
  EXPECT_STREQ(version.c_str(), "1.0");
  EXPECT_STREQ(encoding.c_str(), "windows-1251");
  EXPECT_STREQ(standalone.c_str(), "yes");
}

TEST(XmlDocumentSave, EmptyDocumentHoldsOnlyTheDeclaration) {
  XmlFiles files;
  ref_ptr<XmlDocument> document = NewXmlDocument();
  // A document without a root element still saves, as one declaration line with its line end.
  EXPECT_EQ(files.Save(document.get()), std::string(kDeclaration) + "\n");
}

TEST(XmlDocumentSave, DeclarationValuesCanBeChangedOneByOne) {
  XmlFiles files;
  ref_ptr<XmlDocument> document = files.Load("<?xml version=\"1.0\"?><root/>");
  // The source has no encoding, and the preset text shows that a missing value leaves the output
  // alone instead of clearing it. The null arguments skip values the caller does not want.
  CStr encoding = "untouched";
  document->GetDeclaration(nullptr, &encoding, nullptr);
  EXPECT_STREQ(encoding.c_str(), "untouched");
  // A null argument keeps the present value: the version stays "1.0" in the saved line.
  document->SetDeclaration(nullptr, "utf-8", "no");
  const std::string text = files.Save(document.get());
  EXPECT_EQ(text.substr(0, text.find('\n')), "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\" ?>");
}

TEST(XmlDocumentSave, StopsAfterTheRootElement) {
  XmlFiles files;
  bool loaded = false;
  // Loading succeeds with the trailing comment in place, so its absence from the saved text below
  // is not the result of a parse error.
  ref_ptr<XmlDocument> document = files.Load("<!-- before --><root><a/></root><!-- after -->", &loaded);
  ASSERT_TRUE(loaded);
  const std::string text = files.Save(document.get());
  EXPECT_NE(text.find("<!-- before -->"), std::string::npos);
  EXPECT_NE(text.find("<a />"), std::string::npos);
  EXPECT_EQ(text.find("after"), std::string::npos);
}

TEST(XmlDocumentSave, TextKeepsItsSpacesLineBreaksAndMarkup) {
  XmlFiles files;
  // Leading, trailing and doubled spaces, a CR LF pair, a tab and markup characters: condensing
  // white space, normalising line ends or leaving out the escapes would each change this text.
  const std::string text = "  two spaces,\r\n\ta tab & <markup>\n  ";
  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> root = document->CreateNode(XML_ELEMENT, "root");
  ref_ptr<XmlNode> item = document->CreateNode(XML_ELEMENT, "item");
  ref_ptr<XmlNode> content = document->CreateNode(XML_TEXT, text.c_str());
  ASSERT_TRUE(document->LinkEndChild(root.get()));
  ASSERT_TRUE(root->LinkEndChild(item.get()));
  ASSERT_TRUE(item->LinkEndChild(content.get()));

  ref_ptr<XmlDocument> again = files.RoundTrip(document.get());
  ref_ptr<XmlNode> cursor = Cursor(again.get());
  // One cursor serves for the whole descent. Each call searches below the node it stands on and
  // puts the result back into it, so every step must succeed before the next. A null name accepts
  // any child, which is how the unnamed text node is reached.
  ASSERT_TRUE(again->FirstChild(cursor.get(), "root"));
  ASSERT_TRUE(cursor->FirstChild(cursor.get(), "item"));
  ASSERT_TRUE(cursor->FirstChild(cursor.get(), nullptr));
  ASSERT_TRUE(cursor->IsKind(XML_TEXT));
  EXPECT_EQ(std::string(cursor->GetValue()), text);
}

// The printer adds no white space inside an element that holds text, so mixed content
// survives any number of save and load cycles.
TEST(XmlDocumentSave, MixedContentSurvivesRepeatedCycles) {
  XmlFiles files;
  const std::string body = "<root><line>Press <b>Enter</b> to <i>go <u>on</u></i>.</line><empty/></root>";
  ref_ptr<XmlDocument> document = files.Load(body);
  std::string first = files.Save(document.get());
  // White space added by a save would pile up with each cycle, so three rounds are compared with
  // the text saved before the first.
  for (int cycle = 0; cycle < 3; ++cycle) document = files.RoundTrip(document.get());
  EXPECT_EQ(files.Save(document.get()), first);
  EXPECT_NE(first.find("<line>Press <b>Enter</b> to <i>go <u>on</u></i>.</line>"), std::string::npos);
}

TEST(XmlDocumentSave, FailsWithoutWritingWhenTheDocumentHoldsAParseError) {
  XmlFiles files;
  bool loaded = true;
  // The open element is never closed, so parsing fails, but a document object still comes back and
  // carries the error.
  ref_ptr<XmlDocument> document = files.Load("<root><open></root>", &loaded);
  EXPECT_FALSE(loaded);
  // Preset to the opposite of the expected result, so a flag that is never written fails the test.
  bool saved = true;
  EXPECT_EQ(files.Save(document.get(), &saved), "");
  EXPECT_FALSE(saved);
}

TEST(XmlDocumentSave, FailsWhenTheStreamTakesNothing) {
  XmlFiles files;
  ref_ptr<XmlDocument> document = files.Load("<root/>");
  // The document itself is good here. A stream made for reading accepts no bytes, which leaves the
  // failed write as the only reason for the false result.
  ref_ptr<RawFile> readOnly = files.Reader("<x/>");
  EXPECT_FALSE(document->Save(readOnly.get()));
  EXPECT_FALSE(document->Save(nullptr));
}

TEST(XmlDocumentLoad, ParseErrorsAreReportedWithTinyXmlsDescription) {
  XmlFiles files;
  struct Case {
    const char* text;
    const char* error;
  };
  // One case each for no input at all, an element that is never closed and an attribute value
  // whose quote never ends. The parser's wording is compared exactly, so a change to its messages
  // shows up here.
  for (const Case& c : {Case{"", "Error document empty."}, Case{"<a>", "Error reading Element value."},
                        Case{"<a b=\"1></a>", "Error parsing Element."}}) {
    SCOPED_TRACE(c.text);
    bool loaded = true;
    ref_ptr<XmlDocument> document = files.Load(c.text, &loaded);
    EXPECT_FALSE(loaded);
    ASSERT_NE(document->GetError(), nullptr);
    EXPECT_STREQ(document->GetError(), c.error);
  }
  bool loaded = false;
  // After a good load the error is a null pointer, not an empty string, so callers can test the
  // pointer alone.
  EXPECT_EQ(files.Load("<a/>", &loaded)->GetError(), nullptr);
  EXPECT_TRUE(loaded);
  EXPECT_FALSE(NewXmlDocument()->Load(nullptr));
}

// A document nested deeper than the parser's stack allows is refused before parsing; the
// scan is not fooled by markup hidden in comments, CDATA or attribute values.
TEST(XmlDocumentLoad, RefusesDocumentsNestedTooDeeply) {
  XmlFiles files;
  bool loaded = true;
  ref_ptr<XmlDocument> deep = files.Load(Nested(200000), &loaded);
  EXPECT_FALSE(loaded);
  EXPECT_STREQ(deep->GetError(), "Elements nested too deeply");

  // Together with the refusal above, this places the limit somewhere from 900 up to just below
  // 200000 levels.
  files.Load(Nested(900), &loaded);
  EXPECT_TRUE(loaded);

  // Each round adds three opening tags that are not elements: <a>, <b> and <d>. A scan that
  // counted them would reach about 6000 unclosed levels, while the real depth is 2, root and c.
  std::string hidden = "<root>";
  for (int i = 0; i < 2000; ++i) hidden += "<!-- <a> --><![CDATA[<b>]]><c v='<d>'/>";
  hidden += "</root>";
  files.Load(hidden, &loaded);
  EXPECT_TRUE(loaded);
}

TEST(XmlDocumentLoad, NodesComeInDocumentOrder) {
  XmlFiles files;
  ref_ptr<XmlDocument> document = files.Load("<?xml version=\"1.0\"?><!--c--><root>text<Item/><item/><!--x--></root>");
  ref_ptr<XmlNode> cursor = Cursor(document.get());
  ASSERT_TRUE(document->FirstChild(cursor.get(), nullptr));
  EXPECT_TRUE(cursor->IsKind(XML_DECLARATION));
  ASSERT_TRUE(document->LastChild(cursor.get(), nullptr));
  EXPECT_TRUE(cursor->IsKind(XML_ELEMENT));
  // A search that finds nothing empties the cursor it was given, so the cursor has to be placed
  // again before further use.
  EXPECT_FALSE(document->FirstChild(cursor.get(), "missing"));
  EXPECT_TRUE(cursor->IsNull());

  ASSERT_TRUE(document->FirstChild(cursor.get(), "root"));
  ref_ptr<XmlNode> child = Cursor(document.get());
  const int expected[] = {XML_TEXT, XML_ELEMENT, XML_ELEMENT, XML_COMMENT};
  // The next sibling is fetched before its kind is checked, so after the four expected kinds a
  // final false shows that no fifth child follows.
  bool found = cursor->FirstChild(child.get(), nullptr);
  for (int kind : expected) {
    ASSERT_TRUE(found);
    EXPECT_TRUE(child->IsKind(kind));
    found = child->NextSibling(child.get(), nullptr);
  }
  EXPECT_FALSE(found);

  ASSERT_TRUE(cursor->FirstChild(child.get(), "Item"));
  EXPECT_FALSE(child->HasContent());
  ASSERT_TRUE(child->NextSibling(child.get(), "item"));
  // Names match by case and the search only runs forward: "Item" lies behind the cursor now, so it
  // is not found. The miss empties child, which does no harm because the Parent call below only
  // writes to it.
  EXPECT_FALSE(child->NextSibling(child.get(), "Item"));
  ASSERT_TRUE(cursor->Parent(child.get()));
  EXPECT_TRUE(child->IsKind(XML_DOCUMENT));
}

// Puts m_fileSystem into the kernel's slot for the length of each test. The slot then points at a
// member of the fixture, so TearDown must restore the old pointer before the fixture is destroyed,
// or the kernel would be left with a dangling one.
class ReadXmlFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = g_Kernel->m_fileSystem;
    g_Kernel->m_fileSystem = &m_fileSystem;
  }
  void TearDown() override { g_Kernel->m_fileSystem = m_previous; }

  XmlFiles m_files;
  FileSystem m_fileSystem;
  FileSystem* m_previous = nullptr;
};

TEST_F(ReadXmlFileTest, OpensParsesOrSaysWhyNot) {
  m_files.Dir().Write("good.xml", "<root answer=\"42\"/>");
  m_files.Dir().Write("bad.xml", "<root>");
  const std::string good = m_files.Dir().File("good.xml");
  const std::string bad = m_files.Dir().File("bad.xml");
  const std::string missing = m_files.Dir().File("missing.xml");

  // The same string goes into each call, so the second failure must replace the message left by
  // the first.
  CStr error;
  ref_ptr<XmlDocument> document = ReadXmlFile(good.c_str(), &error);
  ASSERT_TRUE(document);
  ref_ptr<XmlNode> root = Cursor(document.get());
  ASSERT_TRUE(document->FirstChild(root.get(), "root"));
  EXPECT_STREQ(root->GetAttribute("answer"), "42");

  EXPECT_FALSE(ReadXmlFile(missing.c_str(), &error));
  EXPECT_EQ(std::string(error.c_str()), "ReadXmlFile: Cannot open file " + missing);
  EXPECT_FALSE(ReadXmlFile(bad.c_str(), &error));
  EXPECT_EQ(std::string(error.c_str()), "ReadXmlFile: Cannot parse file " + bad);
  // The error output is optional: with null the failure is told by the empty result alone.
  EXPECT_FALSE(ReadXmlFile(bad.c_str(), nullptr));
}

}  // namespace
