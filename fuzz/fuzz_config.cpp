// config.cfg: the input is loaded through EngineCfg::Load into a fresh record, saved, and the
// saved file loaded into a second record, which must then hold the same texts and the same
// unknown keys: whatever the engine accepted survives a save.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/CVar.h"
#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "fuzz/FuzzInput.h"

namespace {

std::string ScratchPath(const char* what) { return fuzzing::ScratchPath("fuzz_config_", what); }

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

bool HasStored(const vokConsole& console, const StoredConfigValue& wanted) {
  for (const StoredConfigValue& stored : console.GetStoredValues()) {
    if (stored.name == wanted.name) return stored.value == wanted.value;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance()->SetAssertHandler(Trap);
  static const std::string input = ScratchPath(".cfg");
  static const std::string saved = ScratchPath("_saved.cfg");
  if (!fuzzing::WriteInput(input, data, size)) return 0;

  EngineCfg loaded;
  if (!loaded.Load(input.c_str())) return 0;
  if (!loaded.Save(saved.c_str())) __builtin_trap();
  EngineCfg reloaded;
  if (!reloaded.Load(saved.c_str())) __builtin_trap();

  const auto& before = loaded.m_console->GetVariables();
  const auto& after = reloaded.m_console->GetVariables();
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (std::strcmp(before[i]->GetText(), after[i]->GetText()) != 0) __builtin_trap();
  }
  // Keys that no variable took come back too, with their values.
  for (const StoredConfigValue& stored : loaded.m_console->GetStoredValues()) {
    if (loaded.m_console->FindVariable(stored.name.c_str())) continue;
    if (!HasStored(*reloaded.m_console, stored)) __builtin_trap();
  }
  return 0;
}
