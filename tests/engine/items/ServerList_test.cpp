/*
 * Exercises loading, saving and end-of-loading for the whole server list, with recording
 * ListServer objects in place of real servers and real XML files in a temporary folder. A server
 * is tied to its XML element, its display name and its pointer by one shared index into
 * kServerListNames. Each test prepares a file or some items, calls one list function with the
 * pointer array, and then reads what the servers or the log recorded. The save test also loads its
 * own output into fresh servers, so both directions must agree on the format.
 */
#include "engine/app/ServerList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ListServer.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"
#include "support/EngineTest.h"

namespace {

class ServerListTest : public ::testing::Test {
 protected:
  ServerListTest() {
    // Every slot gets a text built from its index, and the load test builds the same text again to
    // check that each server is announced under its own name.
    for (int i = 0; i < kServerListCount; ++i) {
      m_pointers[i] = &m_servers[i];
      m_texts.displayNames[i] = CStrW(i);
    }
    m_texts.loading = u"Loading";
    m_texts.precaching = u"Precaching";
  }

  // The same file name is used on every call, so a later call within a test replaces the earlier
  // text before loading it.
  bool Load(const std::string& text) {
    m_dir.Write("servers.xml", text);
    return LoadServerList(m_pointers, m_dir.File("servers.xml").c_str(), m_texts, nullptr);
  }

  // The comparison is exact, including case. An unknown name records a failure but still returns
  // the first server, because a reference must refer to something and the test carries on.
  ListServer& Server(const char* name) {
    for (int i = 0; i < kServerListCount; ++i) {
      if (std::string(kServerListNames[i]) == name) return m_servers[i];
    }
    ADD_FAILURE() << name;
    return m_servers[0];
  }

  testing_support::TempDir m_dir;
  ListServer m_servers[kServerListCount];
  DataServer* m_pointers[kServerListCount] = {};
  ServerListTexts m_texts;
};

TEST_F(ServerListTest, LoadsEachServerFromItsElementAndPrecachesAllSix) {
  testing_support::LogCapture log;
  ASSERT_TRUE(Load(
      "<Servers><SoundsServer><Item id=\"Click\" file=\"data\\sounds\\click.wav\"/></SoundsServer>"
      "<SoundsServer><Item id=\"Ignored\" file=\"x\"/></SoundsServer>"
      "<StaticModelsServer><Item id=\"Tree\" file=\"tree.gsm\"/><Item id=\"Rock\" file=\"rock.gsm\"/>"
      "</StaticModelsServer></Servers>"));
  EXPECT_TRUE(log.Contains("Loading Servers: " + m_dir.File("servers.xml")));
  // Item names are looked up without regard to case: the file says Click and the lookup says
  // click.
  EXPECT_EQ(Server("SoundsServer").GetItemByName("click"), 0);
  // Only the first of two SoundsServer elements is read.
  EXPECT_EQ(Server("SoundsServer").GetItemByName("Ignored"), -1);
  EXPECT_EQ(Server("StaticModelsServer").GetItemByName("rock"), 1);
  for (int i = 0; i < kServerListCount; ++i) {
    // Comparing whole vectors proves exactly one render call per server, including those without
    // an element in the file.
    EXPECT_EQ(m_servers[i].m_renders, std::vector<int>{DS_PRECACHE}) << kServerListNames[i];
    EXPECT_EQ(m_servers[i].m_renderTexts, std::vector<std::u16string>{u"Precaching: " + std::u16string(CStrW(i).c_str())});
  }
  EXPECT_TRUE(Server("LightsServer").m_loads.empty());
}

TEST_F(ServerListTest, ABadFileChangesNoServer) {
  struct Case {
    const char* name;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"WrongRoot", "<Things><SoundsServer><Item id=\"a\" file=\"b\"/></SoundsServer></Things>",
       "Load servers: cannot find Servers"},
      {"NotXml", "<Servers><SoundsServer>", "Load servers: ReadXmlFile: Cannot parse file "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case keeps one case's message from satisfying the next.
    testing_support::LogCapture log;
    EXPECT_FALSE(Load(c.text));
    EXPECT_TRUE(log.Contains(c.message));
    for (const ListServer& server : m_servers) {
      EXPECT_TRUE(server.m_loads.empty());
      EXPECT_TRUE(server.m_renders.empty());
    }
  }
  testing_support::LogCapture log;
  EXPECT_FALSE(LoadServerList(m_pointers, m_dir.File("missing.xml").c_str(), m_texts, nullptr));
  EXPECT_TRUE(log.Contains("Load servers: ReadXmlFile: Cannot open file "));
}

TEST_F(ServerListTest, SavesAllSixElementsWithOnlyIdAndFile) {
  Server("StaticModelsServer").AddItem("file:data\\models\\tree.gsm", "Tree");
  // The value 42 is a marker: if item properties were written out, the search at the end would
  // find it in the text.
  Server("StaticModelsServer").SetItemProperty(0, 1, 42);
  Server("SoundsServer").AddItem("file:click.wav", "Click");
  const std::string target = m_dir.File("saved.xml");
  ASSERT_TRUE(SaveServerList(m_pointers, target.c_str()));

  ref_ptr<XmlDocument> document = ReadXmlFile(target.c_str(), nullptr);
  ASSERT_TRUE(document);
  // The cursor starts as an empty node and is moved in place: each call takes it as the output
  // too.
  ref_ptr<XmlNode> cursor = document->CreateNode(XML_NONE, nullptr);
  ASSERT_TRUE(document->FirstChild(cursor.get(), "Servers"));
  ASSERT_TRUE(cursor->FirstChild(cursor.get(), nullptr));
  for (int i = 0; i < kServerListCount; ++i) {
    ASSERT_FALSE(cursor->IsNull());
    EXPECT_STREQ(cursor->GetValue(), kServerListNames[i]);
    cursor->NextSibling(cursor.get(), nullptr);
  }
  // A null cursor after the last expected name shows that no further element follows.
  EXPECT_TRUE(cursor->IsNull());

  ListServer reloaded[kServerListCount];
  DataServer* pointers[kServerListCount] = {};
  for (int i = 0; i < kServerListCount; ++i) pointers[i] = &reloaded[i];
  ASSERT_TRUE(LoadServerList(pointers, target.c_str(), m_texts, nullptr));
  EXPECT_EQ(reloaded[1].m_loads.back(), std::vector<std::string>{"Tree=file:data\\models\\tree.gsm"});
  EXPECT_EQ(reloaded[5].m_loads.back(), std::vector<std::string>{"Click=file:click.wav"});
  const std::string text = testing_support::ReadFile(target);
  EXPECT_EQ(text.find("42"), std::string::npos);
}

TEST_F(ServerListTest, AFailedSaveReportsItAndKeepsTheOldFile) {
  Server("SoundsServer").AddItem("file:click.wav", "Click");
  const std::string missingFolder = m_dir.File("nofolder/servers1.xml");
  testing_support::LogCapture log;
  EXPECT_FALSE(SaveServerList(m_pointers, missingFolder.c_str()));
  EXPECT_TRUE(log.Contains("Save servers: could not save servers into file " + missingFolder));

  const std::string readOnly = m_dir.File("servers1.xml");
  m_dir.Write("servers1.xml", "old");
  // This replaces the whole permission set, leaving the owner with read access alone, so the file
  // exists but cannot be opened for writing.
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
  EXPECT_FALSE(SaveServerList(m_pointers, readOnly.c_str()));
  EXPECT_TRUE(log.Contains("Save servers: could not save servers into file " + readOnly));
  EXPECT_EQ(testing_support::ReadFile(readOnly), "old");
}

TEST_F(ServerListTest, EndLoadingReachesEveryServer) {
  EndServerListLoading(m_pointers);
  for (const ListServer& server : m_servers) EXPECT_EQ(server.m_endLoadings, 1);
}

}  // namespace
