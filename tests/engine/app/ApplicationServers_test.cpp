// The application's server lists, on the started engine: the console command writes the six
// level servers' list, and loading refuses a list it cannot use.

#include <gtest/gtest.h>

#include <string>

#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"
#include "engine/items/ServerList.h"
#include "support/AppHarness.h"

namespace {

using testing_support::AppHarness;
using testing_support::AppHarnessOptions;

AppHarnessOptions SmallScreen() {
  AppHarnessOptions options;
  options.width = 320;
  options.height = 240;
  return options;
}

TEST(ApplicationServersTest, SaveServersCommandWritesTheSixLevelServers) {
  AppHarness app(SmallScreen());
  ASSERT_TRUE(app.Started());
  g_Kernel->GetEngineCfg().m_console->ExecuteLine(CStr("/saveServers"));

  ref_ptr<XmlDocument> document = ReadXmlFile((app.Root() + "/servers1.xml").c_str(), nullptr);
  ASSERT_TRUE(document);
  ref_ptr<XmlNode> cursor = document->CreateNode(XML_NONE, nullptr);
  ASSERT_TRUE(document->FirstChild(cursor.get(), "Servers"));
  cursor->FirstChild(cursor.get(), nullptr);
  for (const char* name : kServerListNames) {
    ASSERT_FALSE(cursor->IsNull());
    EXPECT_STREQ(cursor->GetValue(), name);
    cursor->NextSibling(cursor.get(), nullptr);
  }
  EXPECT_TRUE(cursor->IsNull());
}

TEST(ApplicationServersTest, LoadsAListAndRefusesOneWithoutServers) {
  AppHarness app(SmallScreen());
  ASSERT_TRUE(app.Started());
  testing_support::TempDir dir;
  dir.Write("good.xml", "<Servers><SoundsServer/></Servers>");
  dir.Write("bad.xml", "<Things/>");
  EXPECT_TRUE(app.LoadServers(dir.File("good.xml").c_str(), true));
  EXPECT_TRUE(app.LoadServers(dir.File("good.xml").c_str(), false));
  testing_support::LogCapture log;
  EXPECT_FALSE(app.LoadServers(dir.File("bad.xml").c_str(), false));
  EXPECT_TRUE(log.Contains("Load servers: cannot find Servers"));
  app.EndServersLoading();
}

}  // namespace
