/*
 * Keeps the raw bytes of one script file in a buffer and hands them to the current script server
 * each time they are run. Loading drops the old text first, so a failed load or reload leaves
 * nothing to run, and the loaded flag is set only after a full read.
 */
#include "engine/script/Scriptlet.h"

#include <limits>

#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/ref_ptr.h"
#include "engine/script/ScriptState.h"
#include "script/vokScriptServer.h"

Scriptlet::~Scriptlet() { FreeText(); }

int32_t Scriptlet::Load(const char* fileName) {
  FreeText();
  m_source = CStr(fileName);
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<cmn::FileStream> stream(fileSystem ? fileSystem->CreateStream() : nullptr);
  if (!stream || !stream->Open(fileName, cmn::FILE_MODE_READ)) {
    VOK_LOG(LOG_INFO, CStr("Could not open script file ") + vokScriptServer::NormaliseName(fileName));
    return SCRIPT_FILE_ERROR;
  }
  const uint32_t size = stream->GetSize();
  // An empty file counts as a failure, and so does one above 2147483647 bytes, because m_size is a
  // signed 32-bit number.
  const bool fits = size > 0 && size <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
  m_text = fits ? static_cast<char*>(VOK_ALLOC(size)) : nullptr;
  if (!m_text || stream->Read(m_text, size) != size) {
    VOK_LOG(LOG_INFO, CStr("Could not read script file ") + vokScriptServer::NormaliseName(fileName));
    FreeText();
    return SCRIPT_FILE_ERROR;
  }
  m_size = static_cast<int32_t>(size);
  stream->Close();
  m_loaded = true;
  return SCRIPT_SUCCESS;
}

int32_t Scriptlet::Reload() {
  // The copy is needed because Load assigns m_source while it still uses the pointer it was given.
  const CStr source = m_source;
  return Load(source.c_str());
}

int32_t Scriptlet::Run(const char* chunkName) {
  if (!m_loaded) return SCRIPT_UNKNOWN_ERROR;
  vokScriptServer* server = vok::script::CurrentServer();
  if (!server) return SCRIPT_NOT_INITIALISED;
  return server->RunBuffer(m_text, m_size, chunkName);
}

void Scriptlet::FreeText() {
  VOK_FREE(m_text);
  m_text = nullptr;
  m_size = 0;
  m_loaded = false;
}
