#pragma once
// The Kernel: the one process-wide object. Through it all memory is allocated, run-time
// classes are registered and created by name, objects are published under names, failed
// assertions are reported and the shared services (memory manager, file system, timer,
// engine configuration, script server, log) are found.
//
// It is built on first use (the first allocation of the process, or the first static
// initialiser of the program) and lives until the process ends: the memory manager is
// never torn down while any other static object may still free a block.

#include <cstdint>

#include "core/Hooks.h"
#include "core/stringvok.h"

class MemoryManager;
class FileSystem;
class Timer;
class EngineCfg;
class vokScriptServer;
class Log;
class Object;
class XmlHandle;
class XmlDocument;
struct rtClass;

// Receives failed assertions. The Kernel's own handler logs them and goes on (tools and tests
// without an application); the application installs one that ends the program.
using AssertHandler = void (*)(const CStr& location, const CStr& expression);
// Told of every destroyed object; the script server installs one to unlink the object's table.
using ObjectDestroyedHook = void (*)(Object* obj);

class Kernel {
 public:
  Kernel();
  Kernel(const Kernel&) = delete;
  Kernel& operator=(const Kernel&) = delete;
  virtual ~Kernel();

  virtual void RegisterClass(rtClass* cls);
  virtual void UnregisterClass(rtClass* cls);
  virtual rtClass* FindClass(const CStr& name);
  virtual void EnumClasses(rtClass*** classes, int* count);
  virtual Object* CreateObject(rtClass* cls);
  virtual Object* New(const CStr& name);
  virtual void OnObjectDestroyed(Object* obj);
  virtual Object* RegisterObject(Object* obj, const CStr& name);
  virtual Object* FindObject(const CStr& name);
  virtual void UnregisterObject(const CStr& name);
  virtual void NotifyObject(Object* obj);
  virtual void DumpMemory(const char* fileName);
  virtual void SetMemoryDebug(int32_t level);
  virtual void DumpMemoryTo(const char* fileName);
  virtual void ReportAssert(const CStr& location, const CStr& expression);
  virtual XmlHandle* CreateXmlHandle();
  virtual XmlDocument* CreateXmlDocument();
  virtual Timer* GetTimer();
  virtual FileSystem* GetFileSystem();
  virtual vokScriptServer* GetScriptServer();
  virtual EngineCfg& GetEngineCfg();

  // Opens the log once; false when the file cannot be created.
  bool OpenLog(const char* fileName);

  // Releases the services and closes the log at process exit. The Kernel object itself and
  // its memory manager stay, so that late static destructors can still free their blocks.
  void Shutdown();

  // The Kernel, built when first asked for.
  static Kernel* Instance();

  // The previous handler is returned so that a caller can restore it.
  AssertHandler SetAssertHandler(AssertHandler handler);

  MemoryManager* m_memory = nullptr;
  FileSystem* m_fileSystem = nullptr;
  Timer* m_timer = nullptr;
  EngineCfg* m_engineCfg = nullptr;
  vokScriptServer* m_scriptServer = nullptr;
  AllocHook m_fnAlloc = nullptr;
  ReallocHook m_fnRealloc = nullptr;
  FreeHook m_fnFree = nullptr;
  Log* m_Log = nullptr;
  ObjectDestroyedHook m_fnObjectDestroyed = nullptr;

 private:
  AssertHandler m_assertHandler;
};
