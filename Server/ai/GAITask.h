#pragma once
// GAITask: one piece of work that a lair or town hands out (patrol, defend, grab, harvest,
// bring), with its status, executor, time to live and two parameters whose meaning the owner
// gives. TaskManager keeps an owner's tasks.

#include <cstdint>

#include "Server/param/GAIParam.h"
#include "core/stringvok.h"

class XmlDocument;
class XmlNode;

enum GAITaskType : int32_t {
  TT_UNKNOWN = 0,
  TT_PATROL = 1,
  TT_DEFEND = 2,
  TT_GRAB = 3,
  TT_HARVEST = 4,
  TT_BRING = 5,
};

enum GAITaskStatus : int32_t {
  // Waiting for an executor; the time to live runs.
  TS_AWAIT = 0,
  // Being carried out; the time to live stands.
  TS_PROCESSED = 1,
  // The executor was lost; the time to live runs again.
  TS_BREAKED = 2,
  // Done; the next update removes it.
  TS_ACCOMPLISHED = 3,
  // Timed out while waiting; the next update removes it.
  TS_TIMED_OUT = 4,
};

class GAITask {
 public:
  virtual ~GAITask() = default;

  // One task in a "Task" element. Names that are not a type read as TT_UNKNOWN, and those
  // that are not a status as TS_ACCOMPLISHED, so such a task leaves at the next update.
  virtual void Load(XmlDocument* document, XmlNode* element);
  virtual void Save(XmlDocument* document, XmlNode* element) const;
  CStr GetDebugText() const;

  int32_t TaskID = 0;
  int32_t TaskType = TT_UNKNOWN;
  int32_t TaskStatus = TS_AWAIT;
  // -1: no executor.
  int32_t ExecutorID = -1;
  // Seconds.
  float TTL = 0.0f;
  GAIParam Param1;
  GAIParam Param2;
};
