#pragma once
// TaskManager: the ordered task list of a lair or town and the counter that numbers its
// tasks. Owners walk it through iterators, which stay valid while other tasks are added or
// removed, and change tasks in place.

#include <cstdint>
#include <list>
#include <vector>

#include "Server/ai/GAITask.h"

class TaskManager {
 public:
  using Iterator = std::list<GAITask>::iterator;

  virtual ~TaskManager() = default;

  // Appends a copy under the next id (the argument's TaskID is not used) and answers the id.
  int32_t AddTask(const GAITask& task);
  // Waiting tasks count down and time out below 0; accomplished and timed-out ones leave.
  void Update(float dt);
  // TS_BREAKED also clears the executor.
  void SetStatusByExecutor(int32_t executorId, int32_t status);
  bool FindFirstByStatus(Iterator& it, const std::vector<int32_t>& statuses);
  // false at once for an iterator at the end.
  bool FindNextByStatus(Iterator& it, const std::vector<int32_t>& statuses);
  bool FindTask(int32_t taskId, Iterator& it);

  // Load appends to the list. Tasks whose id is negative or already listed, or whose executor
  // is no object id, are dropped with a log line; the counter moves past every loaded id.
  virtual void Load(XmlDocument* document, XmlNode* element);
  virtual void Save(XmlDocument* document, XmlNode* element) const;

  Iterator End() { return m_Tasks.end(); }
  std::list<GAITask>& GetTasks() { return m_Tasks; }
  const std::list<GAITask>& GetTasks() const { return m_Tasks; }

  int32_t LastTaskID = 0;

 private:
  // The next id; past the largest one the lowest id no task holds.
  int32_t NewTaskID();
  Iterator FindStatus(Iterator from, const std::vector<int32_t>& statuses);
  // Why a loaded task cannot be kept, null when it can.
  const char* RefusalOf(const GAITask& task);

  std::list<GAITask> m_Tasks;
};
