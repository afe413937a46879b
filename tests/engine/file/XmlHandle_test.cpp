/*
 * Checks XmlHandle as a store of settings, where each value is addressed by a section name and a
 * key name and kept as text in an XML tree. Tests start from an empty handle or load one from a
 * string, then set and read values as text, decimal, hex or float. Some save the handle and
 * inspect the text, or load it into a second handle. Looking up a missing section or key gives
 * empty text or zero.
 */
#include "core/XmlHandle.h"

#include <gtest/gtest.h>

#include <string>

#include "core/FileStream.h"
#include "core/ref_ptr.h"
#include "XmlTestHelpers.h"

using xml_tests::XmlFiles;

namespace {

class XmlHandleTest : public ::testing::Test {
 protected:
  ref_ptr<XmlHandle> Load(const std::string& text) {
    ref_ptr<XmlHandle> handle = NewXmlHandle();
    // ASSERT_TRUE needs a function returning void, so a failed load is only recorded here and the
    // caller still receives the handle.
    EXPECT_TRUE(handle->Load(m_files.Reader(text).get()));
    return handle;
  }
  std::string Save(XmlHandle* handle) {
    const std::string path = m_files.Dir().File("settings.xml");
    ref_ptr<RawFile> file(new RawFile(path.c_str(), cmn::FILE_MODE_WRITE, false));
    EXPECT_TRUE(handle->Save(file.get()));
    // The file is closed before it is read back, so that nothing written is still held in the
    // stream.
    file->Close();
    return testing_support::ReadFile(path);
  }

  XmlFiles m_files;
};

TEST_F(XmlHandleTest, SettingAValueBuildsSectionAndKey) {
  ref_ptr<XmlHandle> handle = NewXmlHandle();
  // A single set on an empty handle has to create the Ini root, the section and the key.
  handle->SetInt("LEVEL", "PATH", 5);
  EXPECT_EQ(handle->GetInt("LEVEL", "PATH"), 5);
  EXPECT_STREQ(handle->GetString("LEVEL", "MISSING"), "");
  EXPECT_STREQ(handle->GetString("NOWHERE", "PATH"), "");
  EXPECT_EQ(handle->GetError(), nullptr);

  const std::string text = Save(handle.get());
  EXPECT_NE(text.find("<Ini>"), std::string::npos);
  EXPECT_NE(text.find("<Section name=\"LEVEL\">"), std::string::npos);
  EXPECT_NE(text.find("<Key name=\"PATH\">5</Key>"), std::string::npos);

  ref_ptr<XmlHandle> again = Load(text);
  EXPECT_EQ(again->GetInt("LEVEL", "PATH"), 5);
}

TEST_F(XmlHandleTest, NumbersParseOrGiveZero) {
  ref_ptr<XmlHandle> handle = NewXmlHandle();
  struct Case {
    const char* text;
    int asInt;
    int asHex;
    float asFloat;
  };
  // Each text is read three ways, and reading stops at the first character that does not fit: "ff"
  // has no decimal digit and gives 0, but 0xFF as hex. Numbers that are too long keep their low 32
  // bits: 99999999999 becomes 1215752191 as decimal, and its eleven hex digits shrink to the last
  // eight, 0x99999999.
  const Case cases[] = {
      {"42", 42, 0x42, 42.0f},
      {"ff", 0, 0xFF, 0.0f},
      {"zz", 0, 0, 0.0f},
      {"-7.25", -7, -7, -7.25f},
      {"", 0, 0, 0.0f},
      {"99999999999", static_cast<int>(99999999999 % 0x100000000), static_cast<int>(0x99999999u), 99999999999.0f},
      {"  12 apples", 12, 0x12, 12.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Every row overwrites the same key, so each pass also shows that setting replaces the earlier
    // value.
    handle->SetString("S", "K", c.text);
    EXPECT_EQ(handle->GetInt("S", "K"), c.asInt);
    EXPECT_EQ(handle->GetHex("S", "K"), c.asHex);
    EXPECT_FLOAT_EQ(handle->GetFloat("S", "K"), c.asFloat);
  }
  EXPECT_EQ(handle->GetInt("S", "missing"), 0);
  handle->SetFloat("S", "F", 2.5f);
  // Floats are stored as text with three decimals.
  EXPECT_STREQ(handle->GetString("S", "F"), "2.500");
}

TEST_F(XmlHandleTest, LookupIsCaseSensitiveAndUsesTheFirstMatch) {
  ref_ptr<XmlHandle> handle = Load(
      "<Ini>"
      "<Section name=\"A\"><Key name=\"k\">first</Key><Key name=\"k\">second</Key><Key name=\"K\">upper</Key></Section>"
      "<Section name=\"A\"><Key name=\"other\">hidden</Key></Section>"
      "</Ini>"
      "<Ini><Section name=\"B\"><Key name=\"k\">ignored</Key></Section></Ini>");
  EXPECT_STREQ(handle->GetString("A", "k"), "first");
  EXPECT_STREQ(handle->GetString("A", "K"), "upper");
  EXPECT_STREQ(handle->GetString("a", "k"), "");
  // The key exists, but in the second section named A. The lookup settles on the first match and
  // does not go on to the next; the second Ini element is passed over in the same way.
  EXPECT_STREQ(handle->GetString("A", "other"), "");
  EXPECT_STREQ(handle->GetString("B", "k"), "");

  handle->SetString("A", "k", "changed");
  EXPECT_STREQ(handle->GetString("A", "k"), "changed");
  // Section B exists only in the Ini element that lookups ignore, so a new one must be created
  // where the next read can find it.
  handle->SetString("B", "k", "new");
  EXPECT_STREQ(handle->GetString("B", "k"), "new");
}

// A key element without text is given the value rather than shadowing a second key that
// would never be found.
TEST_F(XmlHandleTest, KeyWithoutTextTakesTheValue) {
  ref_ptr<XmlHandle> handle = Load("<Ini><Section name=\"S\"><Key name=\"K\"/></Section></Ini>");
  EXPECT_STREQ(handle->GetString("S", "K"), "");
  handle->SetString("S", "K", "value");
  EXPECT_STREQ(handle->GetString("S", "K"), "value");
  // If a second key had been added, the empty element would still be in the saved text.
  EXPECT_EQ(Save(handle.get()).find("<Key name=\"K\" />"), std::string::npos);
}

TEST_F(XmlHandleTest, BrokenInputIsReported) {
  ref_ptr<XmlHandle> handle = NewXmlHandle();
  EXPECT_FALSE(handle->Load(m_files.Reader("<Ini><Section>").get()));
  EXPECT_NE(handle->GetError(), nullptr);
  // After a failed load the handle can still be asked for values and answers with empty text.
  EXPECT_STREQ(handle->GetString("S", "K"), "");
}

}  // namespace
