/*
 * Builds a table of the loaded ELF modules and uses it to tell which module covers an address and
 * which of its functions does. Refresh walks the loader's list through AddModule, which takes the
 * address range from the program headers, then the path, then the symbol tables from the dynamic
 * section. Those tables are not copied: the pointers lead into the module's own mapped memory and
 * hold only while it stays loaded. Until Refresh has run, Count is 0 and Find returns null.
 */
#include "platform/crash/ModuleTable.h"

#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace plat {

namespace {

struct Table {
  CrashModule modules[ModuleTable::kMaxModules];
  size_t count = 0;
};

Table g_tables[2];
std::atomic<int> g_current{0};

// Dynamic-section addresses are relocated in place by the loader for most modules, but not
// for read-only ones such as the kernel's vDSO: a value below the load bias is still relative.
uintptr_t DynamicAddress(uintptr_t value, uintptr_t bias) { return value < bias ? value + bias : value; }

// The number of dynamic symbols, from the GNU hash table: one past the highest index any
// bucket's chain reaches.
uint32_t GnuHashSymbolCount(const uint32_t* hash) {
  const uint32_t buckets = hash[0];
  const uint32_t first = hash[1];
  const uint32_t bloomWords = hash[2];
  // The header is four 32-bit words, but the bloom filter after it has 64-bit words in a 64-bit
  // image, so the buckets start past bloomWords of the wider type.
  const uint32_t* bucket = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint64_t*>(hash + 4) + bloomWords);
  const uint32_t* chain = bucket + buckets;
  uint32_t last = 0;
  for (uint32_t i = 0; i < buckets; ++i) last = bucket[i] > last ? bucket[i] : last;
  if (last < first) return first;
  while ((chain[last - first] & 1) == 0) ++last;
  // A set low bit ends a chain. With first 10 and a highest bucket of 14, an even chain[4] and an
  // odd chain[5] move last to 15, so the count is 16.
  return last + 1;
}

void ReadSymbols(const ElfW(Dyn)* dynamic, CrashModule& module) {
  const uint32_t* gnuHash = nullptr;
  const uint32_t* sysvHash = nullptr;
  for (const ElfW(Dyn)* entry = dynamic; entry && entry->d_tag != DT_NULL; ++entry) {
    const uintptr_t value = DynamicAddress(entry->d_un.d_ptr, module.bias);
    switch (entry->d_tag) {
      case DT_SYMTAB: module.symbols = reinterpret_cast<const void*>(value); break;
      case DT_STRTAB: module.strings = reinterpret_cast<const char*>(value); break;
      case DT_STRSZ: module.stringBytes = entry->d_un.d_val; break;
      case DT_GNU_HASH: gnuHash = reinterpret_cast<const uint32_t*>(value); break;
      case DT_HASH: sysvHash = reinterpret_cast<const uint32_t*>(value); break;
      default: break;
    }
  }
  if (!module.symbols || !module.strings) return;
  if (gnuHash) module.symbolCount = GnuHashSymbolCount(gnuHash);
  else if (sysvHash) module.symbolCount = sysvHash[1];
}

void CopyPath(const char* path, CrashModule& module) {
  if (!path || !*path) {
    // The loader gives the main program an empty name, so its path comes from /proc. readlink adds
    // no terminator, and on failure the path is left empty.
    const ssize_t length = readlink("/proc/self/exe", module.path, sizeof module.path - 1);
    module.path[length > 0 ? length : 0] = '\0';
  } else {
    std::strncpy(module.path, path, sizeof module.path - 1);
    module.path[sizeof module.path - 1] = '\0';
  }
  const char* slash = std::strrchr(module.path, '/');
  // Points into this same record, so a copied CrashModule would still refer to the original's
  // path.
  module.name = slash ? slash + 1 : module.path;
}

int AddModule(dl_phdr_info* info, size_t, void* data) {
  Table& table = *static_cast<Table*>(data);
  if (table.count == ModuleTable::kMaxModules) return 1;
  CrashModule& module = table.modules[table.count];
  module = CrashModule{};
  module.bias = info->dlpi_addr;
  uintptr_t low = UINTPTR_MAX;
  uintptr_t high = 0;
  const ElfW(Dyn)* dynamic = nullptr;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type == PT_DYNAMIC) dynamic = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + header.p_vaddr);
    if (header.p_type != PT_LOAD) continue;
    const uintptr_t start = info->dlpi_addr + header.p_vaddr;
    low = start < low ? start : low;
    high = start + header.p_memsz > high ? start + header.p_memsz : high;
  }
  // Without a load segment the slot is not counted, and the next module reuses it.
  if (high == 0) return 0;
  module.base = low;
  module.size = high - low;
  CopyPath(info->dlpi_name, module);
  ReadSymbols(dynamic, module);
  ++table.count;
  return 0;
}

const Table& Current() { return g_tables[g_current.load(std::memory_order_acquire)]; }

}  // namespace

void ModuleTable::Refresh() {
  const int next = 1 - g_current.load(std::memory_order_relaxed);
  g_tables[next].count = 0;
  dl_iterate_phdr(AddModule, &g_tables[next]);
  // Published only once filled; the release pairs with the acquire in Current.
  g_current.store(next, std::memory_order_release);
}

size_t ModuleTable::Count() { return Current().count; }

const CrashModule& ModuleTable::At(size_t index) { return Current().modules[index]; }

const CrashModule* ModuleTable::Find(uintptr_t address) {
  const Table& table = Current();
  for (size_t i = 0; i < table.count; ++i) {
    const CrashModule& module = table.modules[i];
    // Subtracting avoids an overflow in base + size: base 0x1000 and size 0x200 accept 0x11FF and
    // reject 0x1200.
    if (address >= module.base && address - module.base < module.size) return &module;
  }
  return nullptr;
}

bool ModuleTable::Name(const CrashModule& module, uintptr_t address, CrashSymbol& symbol) {
  const auto* symbols = static_cast<const ElfW(Sym)*>(module.symbols);
  for (uint32_t i = 0; symbols && i < module.symbolCount; ++i) {
    const ElfW(Sym)& entry = symbols[i];
    const unsigned type = ELF64_ST_TYPE(entry.st_info);
    if ((type != STT_FUNC && type != STT_GNU_IFUNC) || entry.st_shndx == SHN_UNDEF) continue;
    if (entry.st_name >= module.stringBytes) continue;
    const uintptr_t start = module.bias + entry.st_value;
    // A symbol of size 0 never matches, since address - start is at least 0.
    if (address < start || address - start >= entry.st_size) continue;
    symbol.name = module.strings + entry.st_name;
    symbol.address = start;
    return true;
  }
  return false;
}

}  // namespace plat
