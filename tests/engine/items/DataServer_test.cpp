/*
 * Runs the item table of DataServer through ListServer: finding items by name, splitting a source
 * into protocol and rest, the user words, and the way to and from XML. The XML reading test goes
 * through Parse, which writes the text to a temporary folder and loads it back, then Root, which
 * gives LoadFromXml the node to start from. ListServer keeps what each load was handed in m_loads,
 * and the test compares that.
 */
#include "engine/app/DataServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ListServer.h"
#include "core/FileStream.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"
#include "engine/items/ItemServers.h"
#include "support/EngineTest.h"

namespace {

// Server lists are read from files, as the application reads them.
ref_ptr<XmlDocument> Parse(const testing_support::TempDir& dir, const char* text) {
  dir.Write("servers.xml", text);
  ref_ptr<RawFile> file(new RawFile(dir.File("servers.xml").c_str(), cmn::FILE_MODE_READ, false));
  ref_ptr<XmlDocument> document = g_Kernel->CreateXmlDocument();
  // A failed load is reported but does not stop the test, because the ASSERT macros need a
  // function that returns void.
  EXPECT_TRUE(document->Load(file.get()));
  return document;
}

// The new node is an empty holder that FirstChild points at the document's first child, here the
// server element.
ref_ptr<XmlNode> Root(XmlDocument* document) {
  ref_ptr<XmlNode> root = document->CreateNode(XML_NONE, nullptr);
  EXPECT_TRUE(document->FirstChild(root.get(), nullptr));
  return root;
}

// Names need not be unique: both rocks are stored, the lookup stops at index 1, and "ROCK" stays
// reachable through index 2.
TEST(DataServerTest, FindsItemsByNameIgnoringCaseAndTheFirstOfTwoWins) {
  ListServer server;
  server.AddItem("file:a.gsm", "Tree");
  server.AddItem("file:b.gsm", "Rock");
  server.AddItem("file:c.gsm", "ROCK");
  EXPECT_EQ(server.GetItemByName("tree"), 0);
  EXPECT_EQ(server.GetItemByName("rock"), 1);
  EXPECT_EQ(server.GetItemByName("bush"), -1);
  EXPECT_EQ(server.GetItemByName(nullptr), -1);
  // Unlike the three sources above, this one has no protocol prefix. The refusal leaves the count
  // at 3.
  EXPECT_EQ(server.AddItem("tree.gsm", "Bush"), -1);
  EXPECT_EQ(server.GetItemCount(), 3);
  EXPECT_STREQ(server.GetItemName(2).c_str(), "ROCK");
  EXPECT_TRUE(server.GetItemName(3).empty());
  EXPECT_TRUE(server.GetItemName(-1).empty());
}

// One source and what ParseItemSource makes of it. The field rest is compared only when result is
// 1, so failing rows leave it empty.
struct SourceCase {
  const char* name;
  const char* source;
  int result;
  int32_t protocol;
  const char* rest;
};

class ItemSourceTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(ItemSourceTest, ParsesTheProtocolPrefix) {
  const SourceCase& c = GetParam();
  ListServer server;
  // Starting at -1 shows that a failing call still sets the protocol, to DS_PROTOCOL_OTHER.
  int32_t protocol = -1;
  int32_t rest = -1;
  EXPECT_EQ(server.ParseItemSource(c.source, protocol, rest), c.result);
  EXPECT_EQ(protocol, c.protocol);
  if (c.result) {
    // The call answers an offset into the source, not a copy: for "new:smoke" it is 4, just past
    // the colon.
    EXPECT_STREQ(c.source + rest, c.rest);
    EXPECT_TRUE(server.GetLastError().empty());
  } else {
    EXPECT_STREQ(server.GetLastError().c_str(), "No protocol found");
  }
}

// Only the first colon splits, so "http:x:y" keeps "x:y". A colon alone is not enough, as "f:" is
// too short.
INSTANTIATE_TEST_SUITE_P(
    Sources, ItemSourceTest,
    ::testing::Values(SourceCase{"File", "file:data\\models\\tree.gsm", 1, DS_PROTOCOL_FILE, "data\\models\\tree.gsm"},
                      SourceCase{"New", "new:smoke", 1, DS_PROTOCOL_NEW, "smoke"},
                      SourceCase{"AnyWordStartingWithFile", "filesystem:x", 1, DS_PROTOCOL_FILE, "x"},
                      SourceCase{"OtherWord", "http:x:y", 1, DS_PROTOCOL_OTHER, "x:y"},
                      SourceCase{"ShorterThanThree", "f:", 0, DS_PROTOCOL_OTHER, ""},
                      SourceCase{"NoColon", "file.gsm", 0, DS_PROTOCOL_OTHER, ""},
                      SourceCase{"Null", nullptr, 0, DS_PROTOCOL_OTHER, ""}),
    [](const ::testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.name); });

TEST(DataServerTest, UserWordsAreTheFirstSixPropertiesOfAnItem) {
  ListServer server;
  server.AddItem("file:a", "a");
  // All words are written before the first is read, so two ids sharing a slot would show as a
  // wrong value.
  for (int id = 0; id < DataServer::kUserWords; ++id) EXPECT_EQ(server.SetItemProperty(0, id, 100 + id), 1);
  for (int id = 0; id < DataServer::kUserWords; ++id) {
    int32_t value = 0;
    EXPECT_EQ(server.GetItemProperty(0, id, value), 1);
    EXPECT_EQ(value, 100 + id);
  }
  // The output keeps its 7 when the id is too high, the id is negative or the item does not exist.
  int32_t untouched = 7;
  EXPECT_EQ(server.GetItemProperty(0, 6, untouched), 0);
  EXPECT_EQ(server.GetItemProperty(0, -1, untouched), 0);
  EXPECT_EQ(server.GetItemProperty(1, 0, untouched), 0);
  EXPECT_EQ(server.SetItemProperty(1, 0, untouched), 0);
  EXPECT_EQ(untouched, 7);
}

TEST(DataServerTest, LoadFromXmlHandsLoadAnEmptyListThenTheItemsInOrder) {
  testing_support::TempDir dir;
  ref_ptr<XmlDocument> document = Parse(dir,
      "<SoundsServer><Item id=\"click\" file=\"data\\sounds\\click.wav\"/><Other id=\"x\" file=\"y\"/>"
      "<Item id=\"bell\"/></SoundsServer>");
  ListServer server;
  EXPECT_EQ(server.LoadFromXml(document.get(), Root(document.get()).get()), 1);
  ASSERT_EQ(server.m_loads.size(), 2u);
  EXPECT_TRUE(server.m_loads[0].empty());
  // Reading puts "file:" before the attribute, so an item without a file becomes a bare "file:".
  // The Other element is skipped.
  EXPECT_EQ(server.m_loads[1], (std::vector<std::string>{"click=file:data\\sounds\\click.wav", "bell=file:"}));
}

TEST(DataServerTest, WritesAnItemAsItsIdAndFile) {
  ref_ptr<XmlDocument> document = g_Kernel->CreateXmlDocument();
  ref_ptr<XmlNode> element = document->CreateNode(XML_ELEMENT, "Item");
  ListServer server;
  server.AddItem("file:data\\models\\tree.gsm", "Tree");
  EXPECT_EQ(server.WriteItemXml(0, document.get(), element.get()), 1);
  EXPECT_STREQ(element->GetAttribute("id"), "Tree");
  // Writing drops the prefix that reading adds, so a written list loads back to the same source.
  EXPECT_STREQ(element->GetAttribute("file"), "data\\models\\tree.gsm");
  EXPECT_EQ(server.WriteItemXml(1, document.get(), element.get()), 0);
}

TEST(DataServerTest, InitAndDoneMarkTheServer) {
  SoundsServer server;
  EXPECT_FALSE(server.IsInitialised());
  EXPECT_EQ(server.Init(), 1);
  EXPECT_TRUE(server.IsInitialised());
  EXPECT_EQ(server.Done(), 1);
  EXPECT_FALSE(server.IsInitialised());
}

}  // namespace
