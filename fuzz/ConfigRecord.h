#pragma once
// A console with one configuration variable of every kind (two of them read-only), named
// as in EngineCfg: what the console and config.cfg do with a variable depends on its kind and
// flags, and a record of the engine's hundred and more variables would only make every run
// walk them all.

#include <cstddef>
#include <cstdint>

#include "core/CVar.h"
#include "core/Console.h"
#include "core/Kernel.h"

namespace fuzzing {

class ConfigRecord {
 public:
  ConfigRecord() : m_console(static_cast<vokConsole*>(g_Kernel->CreateObject(vokConsole::GetClassRecord()))) {
    m_console->AddRef();
    for (std::size_t i = 0; i < kCount; ++i) {
      m_vars[i].Declare(kRows[i].name, kRows[i].defaultText, kRows[i].kind, kRows[i].flags);
      m_console->RegisterVariable(&m_vars[i], nullptr);
    }
  }
  ~ConfigRecord() {
    for (CVar& var : m_vars) m_console->UnregisterVariable(&var);
    m_console->Release();
  }
  ConfigRecord(const ConfigRecord&) = delete;
  ConfigRecord& operator=(const ConfigRecord&) = delete;

  vokConsole& Console() { return *m_console; }

 private:
  struct Row {
    const char* name;
    const char* defaultText;
    int32_t kind;
    int32_t flags;
  };
  static constexpr Row kRows[] = {
      {"vidWidth", "800", CVAR_INT, CVAR_READONLY},
      {"sndEnable", "1", CVAR_INT, CVAR_READONLY},
      {"sndVolume", "18", CVAR_INT, 0},
      {"conSize", "0.5", CVAR_FLOAT, 0},
      {"netGameName", "New game", CVAR_STRING, 0},
      {"pathToFonts", "data\\if\\fonts\\fonts.xml", CVAR_STRING, 0},
      {"debugMode", "1", CVAR_BOOL, 0},
      {"modelAmbient", "160 160 160 255", CVAR_COLOR, 0},
  };
  static constexpr std::size_t kCount = sizeof(kRows) / sizeof(kRows[0]);

  vokConsole* m_console;
  CVar m_vars[kCount];
};

}  // namespace fuzzing
