/*
 * Loads shared libraries, looks up an export and finds the running program's folder. The calls
 * share one error text: a failed load or lookup fills it, and a successful lookup leaves it empty,
 * so it must be read before the next call.
 */
#include "platform/dynlib/DynLib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(DynLibTest, MissingLibrarySaysWhy) {
  EXPECT_EQ(plat::LoadModule("/nonexistent/brantel.so"), nullptr);
  EXPECT_NE(plat::LastModuleError().find("brantel.so"), std::string::npos);
}

TEST(DynLibTest, FindsAnExportByNameAndNotAMissingOne) {
  plat::ModuleHandle module = plat::LoadModule("libm.so.6");
  ASSERT_NE(module, nullptr) << plat::LastModuleError();
  using CosFunc = double (*)(double);
  auto cosine = reinterpret_cast<CosFunc>(plat::ModuleSymbol(module, "cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_TRUE(plat::LastModuleError().empty());
  EXPECT_EQ(plat::ModuleSymbol(module, "createIRenderer"), nullptr);
  EXPECT_FALSE(plat::LastModuleError().empty());
  plat::UnloadModule(module);
}

TEST(DynLibTest, ProgramFolderHoldsTheProgram) {
  const std::string path = plat::ProgramPath();
  const std::string folder = plat::ProgramFolder();
  ASSERT_FALSE(path.empty());
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(path.rfind(folder + "/", 0), 0u);
  // No further slash may follow: the program lies directly in the folder.
  EXPECT_EQ(path.find('/', folder.size() + 1), std::string::npos);
  EXPECT_NE(folder.back(), '/');
}

}  // namespace
