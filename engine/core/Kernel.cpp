/*
 * Builds the one Kernel in static storage and sends the program's new and delete through it to the
 * memory manager. The first call of Instance, from KernelStarter or from an earlier allocation,
 * runs the constructor, which must set g_Kernel and the hooks before it allocates anything with
 * new. After that the Kernel looks up classes and named objects by name and hands out its
 * services. Shutdown, run at exit, deletes the services but leaves the memory manager in place,
 * because blocks may still be freed later.
 */
#include "core/Kernel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>

#include "core/EngineCfg.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/XmlHandle.h"
#include "core/Object.h"
#include "core/Timer.h"
#include "engine/core/MemoryManager.h"

namespace {

struct CStrLess {
  bool operator()(const CStr& a, const CStr& b) const { return CStr::my_strcmp(a.data(), b.data()) < 0; }
};

using ClassMap = std::map<CStr, rtClass*, CStrLess>;
using ObjectMap = std::map<CStr, Object*, CStrLess>;

// These start as constant nulls, set before any initialiser runs, so the values an early Kernel
// stores here are not overwritten afterwards.
MemoryManager* s_memory = nullptr;
ClassMap* m_classes = nullptr;
ObjectMap* m_objects = nullptr;

void* HookAlloc(std::size_t size, const char* file, int line) { return s_memory->Alloc(size, file, line); }

void* HookRealloc(void* ptr, std::size_t size, const char* file, int line) {
  return s_memory->Realloc(ptr, size, file, line);
}

void HookFree(void* ptr) {
  // Deleting null is legal in C++, so it is filtered out here and does not reach the memory
  // manager.
  if (ptr) s_memory->Free(ptr);
}

void DefaultAssertHandler(const CStr& location, const CStr& expression) {
  std::fprintf(stderr, "Assertion failed: %s, %s\n", expression.c_str(), location.c_str());
  VOK_LOGF(LOG_INFO, "Assertion failed: %s, %s", expression.c_str(), location.c_str());
}

// Storage that no destructor ever runs on: the Kernel outlives every static object.
alignas(Kernel) unsigned char s_kernelStorage[sizeof(Kernel)];

void ShutdownAtExit() { g_Kernel->Shutdown(); }

// Builds the Kernel ahead of the program's other static initialisers.
__attribute__((init_priority(101))) struct KernelStarter {
  // If an allocation in an earlier initialiser has already built the Kernel, this call just finds
  // it.
  KernelStarter() { Kernel::Instance(); }
} s_kernelStarter;

}  // namespace

Kernel* Kernel::Instance() {
  if (!g_Kernel) {
    // The constructor sets g_Kernel itself. Assigning it here would be too late, as the
    // constructor's own allocations call Instance again.
    new (s_kernelStorage) Kernel();
    // Exit handlers run in reverse order, so static objects constructed after this point are
    // destroyed before Shutdown runs.
    std::atexit(ShutdownAtExit);
  }
  return g_Kernel;
}

Kernel::Kernel() : m_assertHandler(DefaultAssertHandler) {
  m_Log = nullptr;
  VOK_ASSERT(NULL == g_Kernel);
  g_Kernel = this;

  // Taken from malloc, because operator new needs the hooks and the memory manager that are only
  // being set up here.
  void* memory = std::malloc(sizeof(MemoryManager));
  m_memory = new (memory) MemoryManager();
  s_memory = m_memory;

  // From here on new works; everything allocated with it has to come after these hooks.
  m_fnAlloc = HookAlloc;
  m_fnRealloc = HookRealloc;
  m_fnFree = HookFree;

  m_classes = new ClassMap();
  RegisterClass(Object::GetClassRecord());
  m_objects = new ObjectMap();

  m_engineCfg = new EngineCfg();

  m_fileSystem = new FileSystem();
  m_fileSystem->Load("data\\datasources.txt", true);

  m_timer = new Timer();
}

Kernel::~Kernel() { Shutdown(); }

// Each deleted pointer is nulled, so a second call, such as one by hand followed by the one at
// exit, does no harm. The log goes last and is still there while the other parts are taken down.
void Kernel::Shutdown() {
  delete m_engineCfg;
  m_engineCfg = nullptr;
  if (m_fileSystem) m_fileSystem->Clear();
  delete m_fileSystem;
  m_fileSystem = nullptr;
  delete m_timer;
  m_timer = nullptr;
  // Only the names are forgotten; the objects belong to whoever registered them.
  if (m_objects) m_objects->clear();
  delete m_Log;
  m_Log = nullptr;
}

void Kernel::RegisterClass(rtClass* cls) {
  rtClass* cl = FindClass(cls->m_name);
  VOK_ASSERT(NULL == cl);
  // The first class registered under a name stays, and the later one gets no index.
  if (cl) return;
  // The index is the number of classes already known: Object, registered first by the constructor,
  // gets 0.
  cls->m_index = static_cast<int32_t>(m_classes->size());
  m_classes->emplace(CStr(cls->m_name), cls);
}

void Kernel::UnregisterClass(rtClass* cls) {
  auto cmi = m_classes->find(CStr(cls->m_name));
  VOK_ASSERT(cmi != m_classes->end());
  if (cmi == m_classes->end()) return;
  m_classes->erase(cmi);
}

rtClass* Kernel::FindClass(const CStr& name) {
  auto it = m_classes->find(name);
  return it == m_classes->end() ? nullptr : it->second;
}

void Kernel::EnumClasses(rtClass*** classes, int* count) {
  const int n = static_cast<int>(m_classes->size());
  // The array passes to the caller, who has to free it; the class records stay where they are. The
  // order is by name, not by m_index.
  auto** array = static_cast<rtClass**>(VOK_ALLOC(sizeof(rtClass*) * static_cast<std::size_t>(n)));
  int i = 0;
  for (const auto& entry : *m_classes) array[i++] = entry.second;
  *classes = array;
  *count = n;
}

Object* Kernel::CreateObject(rtClass* cls) {
  Object* obj = cls->CreateObject();
  if (obj) obj->m_scriptRef = 0;
  return obj;
}

// Names come from data (dialog and scene files): a class that has no create function (an
// abstract one, or one reserved for a part not built in) is refused here with a log line
// rather than reported as a failed assertion.
Object* Kernel::New(const CStr& name) {
  rtClass* cls = FindClass(name);
  if (!cls) {
    VOK_LOG(LOG_INFO, CStr("Kernel::New -- class ") + name + CStr(" is not registered "));
    return nullptr;
  }
  if (!cls->m_fnCreateObject) {
    VOK_LOG(LOG_INFO, CStr("Kernel::New -- class ") + name + CStr(" cannot be created"));
    return nullptr;
  }
  return CreateObject(cls);
}

void Kernel::OnObjectDestroyed(Object* obj) {
  if (m_fnObjectDestroyed) m_fnObjectDestroyed(obj);
}

Object* Kernel::RegisterObject(Object* obj, const CStr& name) {
  // emplace does not replace an entry. For a name already taken the earlier object is returned, so
  // a caller can tell by comparing the result with obj.
  auto [it, inserted] = m_objects->emplace(name, obj);
  return it->second;
}

Object* Kernel::FindObject(const CStr& name) {
  auto it = m_objects->find(name);
  return it == m_objects->end() ? nullptr : it->second;
}

void Kernel::UnregisterObject(const CStr& name) { m_objects->erase(name); }

void Kernel::NotifyObject(Object*) {}

void Kernel::DumpMemory(const char* fileName) { m_memory->CheckBlocks(fileName); }

void Kernel::SetMemoryDebug(int32_t) {}

void Kernel::DumpMemoryTo(const char* fileName) { m_memory->CheckBlocks(fileName); }

void Kernel::ReportAssert(const CStr& location, const CStr& expression) { m_assertHandler(location, expression); }

XmlHandle* Kernel::CreateXmlHandle() { return NewXmlHandle(); }

XmlDocument* Kernel::CreateXmlDocument() { return NewXmlDocument(); }

Timer* Kernel::GetTimer() { return m_timer; }

FileSystem* Kernel::GetFileSystem() { return m_fileSystem; }

vokScriptServer* Kernel::GetScriptServer() { return m_scriptServer; }

EngineCfg& Kernel::GetEngineCfg() { return *m_engineCfg; }

bool Kernel::OpenLog(const char* fileName) {
  VOK_ASSERT(m_Log == 0);
  // A log that already exists is kept: the new file name is ignored and the result tells whether
  // that log is open.
  if (m_Log) return m_Log->m_open != 0;
  m_Log = new Log();
  return m_Log->Open(fileName, true);
}

AssertHandler Kernel::SetAssertHandler(AssertHandler handler) {
  AssertHandler old = m_assertHandler;
  // Null brings back the default handler, so ReportAssert can call m_assertHandler without a
  // check.
  m_assertHandler = handler ? handler : DefaultAssertHandler;
  return old;
}

// Every allocation of the program goes through the hooks; the plug-ins resolve these
// operators from the program, so a block may be freed on either side.
void* operator new(std::size_t size) {
  // Instance builds the Kernel if this is the program's first allocation.
  void* p = Kernel::Instance()->m_fnAlloc(size, nullptr, 0);
  if (!p) throw std::bad_alloc();
  return p;
}

void* operator new[](std::size_t size) { return ::operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Kernel::Instance()->m_fnAlloc(size, nullptr, 0);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Kernel::Instance()->m_fnAlloc(size, nullptr, 0);
}

// The deletes call HookFree directly, without going through Instance and m_fnFree, so freeing does
// not build a Kernel.
void operator delete(void* ptr) noexcept { HookFree(ptr); }
void operator delete[](void* ptr) noexcept { HookFree(ptr); }
void operator delete(void* ptr, std::size_t) noexcept { HookFree(ptr); }
void operator delete[](void* ptr, std::size_t) noexcept { HookFree(ptr); }
void operator delete(void* ptr, const std::nothrow_t&) noexcept { HookFree(ptr); }
void operator delete[](void* ptr, const std::nothrow_t&) noexcept { HookFree(ptr); }

// Blocks are 16-byte aligned; a larger alignment is made inside a bigger block whose start
// is kept just below the aligned address.
void* operator new(std::size_t size, std::align_val_t align) {
  const std::size_t a = static_cast<std::size_t>(align);
  if (a <= 16) return ::operator new(size);
  // Without this check size + a could wrap round and yield a block far too small.
  if (size > SIZE_MAX - a) throw std::bad_alloc();
  auto* raw = static_cast<unsigned char*>(::operator new(size + a));
  // With a 64 and raw 0x1010 the sum is 0x1050, rounded down to 0x1040, and raw is kept at 0x1038.
  // As raw is 16-byte aligned, the result lies at least 16 bytes above it, which leaves room for
  // the pointer.
  auto aligned = (reinterpret_cast<std::uintptr_t>(raw) + a) & ~(static_cast<std::uintptr_t>(a) - 1);
  reinterpret_cast<void**>(aligned)[-1] = raw;
  return reinterpret_cast<void*>(aligned);
}

void* operator new[](std::size_t size, std::align_val_t align) { return ::operator new(size, align); }

void operator delete(void* ptr, std::align_val_t align) noexcept {
  if (!ptr) return;
  // The limit must match the one in operator new: a block of smaller alignment has no saved start
  // below it.
  if (static_cast<std::size_t>(align) <= 16) return HookFree(ptr);
  HookFree(static_cast<void**>(ptr)[-1]);
}

void operator delete[](void* ptr, std::align_val_t align) noexcept { ::operator delete(ptr, align); }
void operator delete(void* ptr, std::size_t, std::align_val_t align) noexcept { ::operator delete(ptr, align); }
void operator delete[](void* ptr, std::size_t, std::align_val_t align) noexcept { ::operator delete(ptr, align); }
