/*
 * Builds a throwaway game folder from the sample data, starts the application inside it and hands
 * rendered pixels back to tests. AppHarnessRoot does the folder work as the first base class, so
 * the folder is ready before the application part is constructed and is left only after that part
 * is destroyed. Paths such as the configuration's are relative, so start-up and shutdown both
 * depend on the working directory being the game folder. Problems while copying or starting are
 * reported as non-fatal test failures, and drawing then yields empty images.
 */
#include "support/AppHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "engine/items/ApplicationItemServers.h"

namespace testing_support {

namespace {

namespace fs = std::filesystem;

// Relative to data/. Start-up reads the configuration and the data-source list by name, so a test
// that picks its own parts still gets them.
const char* const kAlwaysCopied[] = {"config.cfg", "datasources.txt", "scripts"};

// The parent folders are made first because fs::copy does not create them. Overwriting lets parts
// overlap, such as a folder and a file inside it.
void CopyPart(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::create_directories(to.parent_path(), error);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
  if (error) ADD_FAILURE() << "AppHarness: cannot copy " << from << ": " << error.message();
}

// Every key="digits" of the text gets the value instead of its digits.
void SetQuotedNumber(std::string& text, const std::string& key, int value) {
  const std::string open = key + "=\"";
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    const size_t digits = at + open.size();
    size_t end = digits;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    // Only a run of digits closed by a quote is replaced: with 800, vidWidth="1024" becomes
    // vidWidth="800", and an empty value is filled in too. Other values, such as "auto", stay as
    // they are.
    if (end < text.size() && text[end] == '"') text.replace(digits, end - digits, std::to_string(value));
  }
}

// The copied configuration with the harness's display size.
void SetDisplaySize(const fs::path& config, int width, int height) {
  // The whole text is read before the stream below truncates the same file.
  std::string text = ReadFile(config.string());
  SetQuotedNumber(text, "vidWidth", width);
  SetQuotedNumber(text, "vidHeight", height);
  std::ofstream(config, std::ios::binary | std::ios::trunc) << text;
}

std::string CurrentDir() {
  std::error_code error;
  return fs::current_path(error).string();
}

}  // namespace

// The directory is noted before the body changes it, so the destructor can go back.
AppHarnessRoot::AppHarnessRoot(const AppHarnessOptions& options) : m_previousDir(CurrentDir()) {
  const fs::path source = fs::path(VISKORD_SOURCE_DIR) / "data";
  const fs::path target = fs::path(m_root.Path()) / "data";
  if (options.dataParts.empty()) {
    CopyPart(source, target);
  } else {
    for (const char* part : kAlwaysCopied) CopyPart(source / part, target / part);
    for (const std::string& part : options.dataParts) CopyPart(source / part, target / part);
  }
  // Edits the copy, after the parts are in place; the repository's own configuration is untouched.
  SetDisplaySize(target / "config.cfg", options.width, options.height);
  std::error_code error;
  fs::current_path(m_root.Path(), error);
  if (error) ADD_FAILURE() << "AppHarness: cannot enter " << m_root.Path();
  // The Kernel read its data sources where the test program started; read them here.
  g_Kernel->GetFileSystem()->Reset("data\\datasources.txt", true);
}

// Leaves the folder before the m_root member, destroyed after this body, removes it. The data
// sources are then read again relative to the restored directory.
AppHarnessRoot::~AppHarnessRoot() {
  std::error_code error;
  fs::current_path(m_previousDir, error);
  g_Kernel->GetFileSystem()->Reset("data\\datasources.txt", true);
}

AppHarness::AppHarness(const AppHarnessOptions& options) : AppHarnessRoot(options) {
  // Must precede init, which loads the plug-ins from this folder.
  SetPluginFolder(VISKORD_PLUGIN_DIR);
  InstallItemServers();
  // The test program opened the log already; init opening it again is the one assertion
  // expected here.
  AssertCapture asserts;
  m_started = init(CStr("data\\config.cfg"), nullptr, CStr(TestLogPath().c_str()), CStr(""));
  for (const std::string& expression : asserts.Expressions()) {
    // Any other assertion raised during init fails the test, even if init reports success.
    if (expression != "m_Log == 0") ADD_FAILURE() << "AppHarness: assertion during start-up: " << expression;
  }
  if (!m_started) ADD_FAILURE() << "AppHarness: the application did not start; see " << TestLogPath();
}

AppHarness::~AppHarness() {
  // Still runs inside the game folder, since the base class's destructor comes later.
  if (m_started) Shutdown();
  SetPluginFolder("");
}

TestImage AppHarness::DrawScene(const std::function<void()>& draw, uint32_t clearColour) {
  IRenderer* renderer = GetRenderer();
  // On failure the drawing callback is not called and the image is empty.
  if (!m_started || !renderer || !renderer->BeginScene()) return {};
  renderer->ClearViewport(static_cast<rend::ClearFlags>(rend::CLEAR_TARGET | rend::CLEAR_ZBUFFER), clearColour);
  draw();
  // Read before presenting, after which the back buffer's contents are no longer dependable.
  TestImage image = ReadBack();
  renderer->EndScene();
  renderer->PresentScene();
  return image;
}

int AppHarness::RunFrame() { return m_started ? Frame() : 0; }

TestImage AppHarness::ReadBack() {
  IRenderer* renderer = GetRenderer();
  return renderer ? ReadBackBuffer(*renderer) : TestImage();
}

TestImage ReadBackBuffer(IRenderer& renderer) {
  const rend::Viewport viewport = renderer.GetViewport();
  TestImage image;
  rend::TexHandle copy =
      renderer.AddTextureFromBackBuffer(static_cast<int>(viewport.Width), static_cast<int>(viewport.Height));
  // A negative handle means no copy was made, so there is nothing to release.
  if (copy < 0) return image;
  image.width = viewport.Width;
  image.height = viewport.Height;
  // Multiplied as size_t; 1024 by 768 gives 786432 pixels.
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  // A failed download gives an empty image rather than one of blank pixels, and the texture is
  // released either way.
  if (!renderer.DownloadTexImageRgba8888(image.pixels.data(), copy)) image = TestImage();
  renderer.ReleaseTexture(copy);
  return image;
}

}  // namespace testing_support
