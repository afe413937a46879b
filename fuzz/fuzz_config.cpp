// config.cfg: the input is loaded through EngineCfg::Load into a record at its defaults, the
// record's config document saved, and the saved bytes loaded into a second record at its
// defaults, which must then hold the same texts and the same unknown keys: whatever the
// engine accepted survives a save. The two records live as long as the process and are reset
// before each run; both files are held in memory.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/CVar.h"
#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "fuzz/FuzzInput.h"

namespace {

constexpr const char* kInput = "config.cfg";
constexpr const char* kSaved = "saved.cfg";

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
  static EngineCfg& loaded = *new EngineCfg();
  static EngineCfg& reloaded = *new EngineCfg();
  loaded.m_console->ResetConfig();
  reloaded.m_console->ResetConfig();

  fuzzing::ServeFile(kInput, data, size);
  if (!loaded.Load(kInput)) return 0;
  ref_ptr<fuzzing::StringSink> saved(new fuzzing::StringSink());
  if (!loaded.m_console->ConfigDocument()->Save(saved.get())) __builtin_trap();
  fuzzing::ServeFile(kSaved, saved->Bytes());
  if (!reloaded.Load(kSaved)) __builtin_trap();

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
