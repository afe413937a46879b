// The renderer and input plug-ins, the sound manager, the key tables and the scripted input.

#include <utility>

#include "core/EngineCfg.h"
#include "core/FileSystem.h"
#include "core/IInput.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/ref_ptr.h"
#include "brantor/TestHooks.h"
#include "engine/app/DeviceTestOptions.h"
#include "engine/app/InputReplay.h"
#include "engine/app/vokApplication.h"
#include "engine/video/VideoPlayer.h"
#include "platform/dynlib/DynLib.h"
#include "platform/sound/CVOKSoundManager.h"

namespace {

constexpr const char* kRendererFile = "brantel.so";
// The Direct3D 8 renderer, which this system does not deliver: only the configuration names it.
constexpr const char* kOldRendererFile = "drovane.so";
constexpr const char* kInputFile = "inkavel.so";
constexpr int32_t kRendererVersion = 9;
constexpr int32_t kSampleRate = 22050;
constexpr int32_t kBitsPerSample = 16;
constexpr uint32_t kKeyTableSize = 256;

EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }

// A function-local static is built on first use, so SetPluginFolder can store into it however
// early it is called. An empty string means that no folder was set, and PluginPath then falls back
// to the program's own folder.
std::string& PluginFolder() {
  static std::string folder;
  return folder;
}

// The plug-ins lie beside the program, whatever the working directory.
std::string PluginPath(const char* file) {
  const std::string& folder = PluginFolder();
  return (folder.empty() ? plat::ProgramFolder() : folder) + "/" + file;
}

// The table is requested as one element of 256 bytes, so a short file counts as no element read
// and fails as a whole.
bool ReadKeyTable(cmn::FileStream& stream, uint8_t* table) {
  return stream.ReadElements(table, kKeyTableSize, 1) == 1 && stream.GetError() == 0;
}

}  // namespace

void vokApplication::SetPluginFolder(const std::string& folder) { PluginFolder() = folder; }

// A failure after the module has loaded leaves its handle in m_rendererModule; ReleaseRenderer is
// what unloads it.
bool vokApplication::CreateRenderer() {
  m_renderer = nullptr;
  // Only the exact value 9 picks the first plug-in. Every other value, 8 or 0 for instance, ends
  // up with the old file name.
  const char* file = Cfg().m_d3dVersion.GetInt() == kRendererVersion ? kRendererFile : kOldRendererFile;
  m_rendererModule = plat::LoadModule(PluginPath(file));
  if (!m_rendererModule) {
    VOK_LOG(LOG_INFO, CStr("ERROR! vokApplication::CreateRenderer -- cannot locate renderer driver ") + file);
    VOK_LOG(LOG_INFO, CStr("GetLastError() = ") + plat::LastModuleError().c_str());
    return false;
  }
  // The lookup goes by name alone and the cast checks nothing, so the plug-in's exported function
  // must match CreateIRendererFunc exactly.
  auto factory = reinterpret_cast<CreateIRendererFunc>(plat::ModuleSymbol(m_rendererModule, "createIRenderer"));
  if (!factory) {
    VOK_LOG(LOG_INFO, "ERROR! vokApplication::CreateRenderer -- cannot get factory");
    return false;
  }
  m_renderer = factory(g_Kernel);
  if (!m_renderer) {
    VOK_LOG(LOG_INFO, "ERROR! vokApplication::CreateRenderer -- the factory made no renderer");
    return false;
  }
  VOK_LOG(LOG_INFO, CStr("NOTE! renderer is bind to ") + file);
  return true;
}

bool vokApplication::CreateInput() {
  m_input = nullptr;
  m_inputModule = plat::LoadModule(PluginPath(kInputFile));
  if (!m_inputModule) {
    VOK_LOG(LOG_INFO, CStr("ERROR! vokApplication::CreateInput -- cannot locate input driver ") + kInputFile);
    VOK_LOG(LOG_INFO, CStr("GetLastError() = ") + plat::LastModuleError().c_str());
    return false;
  }
  using CreateIInputFunc = IInput* (*)(Kernel*);
  auto factory = reinterpret_cast<CreateIInputFunc>(plat::ModuleSymbol(m_inputModule, "createIInput"));
  if (!factory) {
    VOK_LOG(LOG_INFO, "ERROR! vokApplication::CreateInpuit -- cannot get factory");
    return false;
  }
  m_input = factory(g_Kernel);
  if (!m_input) {
    VOK_LOG(LOG_INFO, "ERROR! vokApplication::CreateInput -- the factory made no input");
    return false;
  }
  VOK_LOG(LOG_INFO, CStr("NOTE! input is bind to ") + kInputFile);
  // Input is set up in two steps: the factory makes the object, then Create hands it the kernel
  // and the log callback.
  m_input->Create(g_Kernel, InputLogCallback);
  return true;
}

// The object goes before the module because its code, the destructor included, lives in that
// module. The members are cleared first, so anything that runs during the release already finds
// them null.
void vokApplication::ReleaseRenderer() {
  IRenderer* renderer = std::exchange(m_renderer, nullptr);
  if (renderer) renderer->DecRef();
  plat::UnloadModule(std::exchange(m_rendererModule, nullptr));
}

// Keeps the same order as ReleaseRenderer: clear the member, drop the reference, then unload the
// code behind it.
void vokApplication::ReleaseInput() {
  IInput* input = std::exchange(m_input, nullptr);
  if (input) input->DecRef();
  plat::UnloadModule(std::exchange(m_inputModule, nullptr));
}

// The video player is made whether or not sound works: the frame and the key handling ask it
// every time.
bool vokApplication::InitSound() {
  // -1 stands for no menu track, and it stays so when music is off or the sound manager fails.
  m_menuTrack = -1;
  bool soundWorks = true;
  // Either sound or music is enough to need the manager. With both switched off nothing is made
  // and soundWorks stays true, since silence by configuration is not a failure.
  if (Cfg().m_sndEnable.GetInt() != 0 || Cfg().m_musEnable.GetInt() != 0) {
    CVOKSoundManager::setKernel(g_Kernel);
    bool ok = false;
    // The limit is handed over in 8 bits, so configured values from 0 to 255 arrive unchanged.
    const auto maxSounds = static_cast<uint8_t>(Cfg().m_sndMaxSounds.GetInt());
    vokSoundManager = new CVOKSoundManager(g_Kernel, kSampleRate, kBitsPerSample, maxSounds, ok);
    // The constructor reports failure through ok. A failed manager is deleted and the global
    // pointer cleared, so that nobody picks up a half-made one.
    if (!ok) {
      delete vokSoundManager;
      vokSoundManager = nullptr;
      soundWorks = false;
    } else if (Cfg().m_musEnable.GetInt() != 0) {
      m_menuTrack = vokSoundManager->AddSound(CStr(Cfg().m_trackMenu.GetText()), false);
    }
  }
  m_videoPlayer = std::make_unique<VideoPlayer>(*this);
  // Init stands first on purpose: with the operands exchanged, a sound failure would short-circuit
  // and leave the player uninitialised.
  return m_videoPlayer->Init() && soundWorks;
}

// The file holds two tables of 256 bytes back to back, the normal one first. Input must exist
// already, because the tables are handed straight to it.
bool vokApplication::LoadKeyTables() {
  if (!m_input) return false;
  ref_ptr<FileStreamProxy> stream(g_Kernel->GetFileSystem()->CreateStream());
  if (!stream || !stream->Open(Cfg().m_pathToLanguageTable.GetText(), cmn::FILE_MODE_READ)) return false;
  uint8_t normal[kKeyTableSize];
  uint8_t shifted[kKeyTableSize];
  const bool read = ReadKeyTable(*stream, normal) && ReadKeyTable(*stream, shifted);
  // Closed before the result is looked at, so a failed read takes the same path.
  stream->Close();
  return read && m_input->SetKeyTables(normal, shifted) != 0;
}

// The new replay takes the place of the former one even when Load returns false; the result only
// tells the caller about it.
bool vokApplication::LoadInputScript(const char* fileName) {
  auto replay = std::make_unique<InputReplay>();
  const bool clean = replay->Load(fileName);
  m_inputReplay = std::move(replay);
  return clean;
}

// Only the renderer plug-in "brantel" exports its test controls; another renderer ignores the
// option with a line in the log.
bool vokApplication::ApplyDeviceTestOptions(const char* list) {
  DeviceTestOptions options;
  // Parse errors are logged but do not stop the work: what was parsed is still applied below, and
  // the caller gets false.
  const bool clean = options.Parse(list);
  for (const std::string& error : options.Errors()) {
    VOK_LOG(LOG_INFO, CStr("WARNING! vokApplication::ApplyDeviceTestOptions -- ") + error.c_str());
  }
  // Needs the module loaded by CreateRenderer. The export is a function that returns a table, so
  // the symbol, the table and its control entry are tested in that order before use.
  auto hooks = reinterpret_cast<BrantelTestHooksFunc>(plat::ModuleSymbol(m_rendererModule, "brantelTestHooks"));
  if (!hooks || !hooks() || !hooks()->control) {
    VOK_LOG(LOG_INFO, "WARNING! vokApplication::ApplyDeviceTestOptions -- the renderer has no test controls");
    return false;
  }
  options.Apply(*hooks()->control);
  return clean;
}
