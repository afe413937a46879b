// config.cfg: the input is loaded through vokConsole::LoadConfig into a record at its
// defaults, the record's config document saved, and the saved bytes loaded into a second
// record at its defaults, which must then hold the same texts and the same unknown keys:
// whatever the engine accepted survives a save. The records (see ConfigRecord.h) live as long
// as the process and are reset after each run; both files are held in memory.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/CVar.h"
#include "core/Console.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "fuzz/ConfigRecord.h"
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

// Brings the records back to their defaults however a run ends, so that what a run read is
// gone before the next one and the run itself frees what it made.
class AtDefaults {
 public:
  AtDefaults(vokConsole& first, vokConsole& second) : m_first(first), m_second(second) {}
  ~AtDefaults() {
    m_first.ResetConfig();
    m_second.ResetConfig();
  }
  AtDefaults(const AtDefaults&) = delete;
  AtDefaults& operator=(const AtDefaults&) = delete;

 private:
  vokConsole& m_first;
  vokConsole& m_second;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance()->SetAssertHandler(Trap);
  static fuzzing::ConfigRecord& first = *new fuzzing::ConfigRecord();
  static fuzzing::ConfigRecord& second = *new fuzzing::ConfigRecord();
  vokConsole& loaded = first.Console();
  vokConsole& reloaded = second.Console();
  const AtDefaults reset(loaded, reloaded);

  fuzzing::ServeFile(kInput, data, size);
  if (!loaded.LoadConfig(kInput)) return 0;
  ref_ptr<fuzzing::StringSink> saved(new fuzzing::StringSink());
  if (!loaded.ConfigDocument()->Save(saved.get())) __builtin_trap();
  fuzzing::ServeFile(kSaved, saved->Bytes());
  if (!reloaded.LoadConfig(kSaved)) __builtin_trap();

  const auto& before = loaded.GetVariables();
  const auto& after = reloaded.GetVariables();
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (std::strcmp(before[i]->GetText(), after[i]->GetText()) != 0) __builtin_trap();
  }
  // Keys that no variable took come back too, with their values.
  for (const StoredConfigValue& stored : loaded.GetStoredValues()) {
    if (loaded.FindVariable(stored.name.c_str())) continue;
    if (!HasStored(reloaded, stored)) __builtin_trap();
  }
  return 0;
}
