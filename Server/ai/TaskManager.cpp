/*
 * Numbers tasks, ages the waiting ones and finds tasks by status or id. A task that times out in
 * one Update is erased in the next, so owners can still see its final status in between. Loaded
 * tasks pass RefusalOf before they join the list.
 */
#include "Server/ai/TaskManager.h"

#include <algorithm>

#include "Server/ai/AIXml.h"
#include "Server/gameserver/LowestFreeId.h"
#include "Server/gameserver/XmlAttributes.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"

int32_t TaskManager::AddTask(const GAITask& task) {
  const int32_t id = NewTaskID();
  GAITask& added = m_Tasks.emplace_back(task);
  added.TaskID = id;
  return id;
}

int32_t TaskManager::NewTaskID() {
  // LastTaskID is the next id to give: from 0, two tasks get 0 and 1 and it stands at 2. Stopping
  // at INT32_MAX keeps the increment from overflowing.
  if (LastTaskID < INT32_MAX) return LastTaskID++;
  // Every id was handed out once (a save's counter can say so): the lowest one no task holds.
  std::vector<int32_t> taken;
  taken.reserve(m_Tasks.size());
  for (const GAITask& task : m_Tasks) taken.push_back(task.TaskID);
  // List order need not be id order, for instance once low ids have been given out again.
  std::sort(taken.begin(), taken.end());
  return LowestFreeId(taken, [](int32_t id) { return id; });
}

void TaskManager::Update(float dt) {
  for (auto it = m_Tasks.begin(); it != m_Tasks.end();) {
    if (it->TaskStatus == TS_ACCOMPLISHED || it->TaskStatus == TS_TIMED_OUT) {
      it = m_Tasks.erase(it);
      continue;
    }
    if (it->TaskStatus == TS_AWAIT || it->TaskStatus == TS_BREAKED) {
      it->TTL -= dt;
      // Exactly 0 still waits: a TTL of 1 with a dt of 0.5 reaches 0 in the second update and
      // times out in the third.
      if (it->TTL < 0.0f) it->TaskStatus = TS_TIMED_OUT;
    }
    ++it;
  }
}

void TaskManager::SetStatusByExecutor(int32_t executorId, int32_t status) {
  for (GAITask& task : m_Tasks) {
    if (task.ExecutorID != executorId) continue;
    task.TaskStatus = status;
    // Otherwise a later status for the lost executor would still change this task.
    if (status == TS_BREAKED) task.ExecutorID = -1;
  }
}

TaskManager::Iterator TaskManager::FindStatus(Iterator from, const std::vector<int32_t>& statuses) {
  return std::find_if(from, m_Tasks.end(), [&statuses](const GAITask& task) {
    return std::find(statuses.begin(), statuses.end(), task.TaskStatus) != statuses.end();
  });
}

bool TaskManager::FindFirstByStatus(Iterator& it, const std::vector<int32_t>& statuses) {
  it = FindStatus(m_Tasks.begin(), statuses);
  return it != m_Tasks.end();
}

bool TaskManager::FindNextByStatus(Iterator& it, const std::vector<int32_t>& statuses) {
  if (it == m_Tasks.end()) return false;
  it = FindStatus(std::next(it), statuses);
  return it != m_Tasks.end();
}

bool TaskManager::FindTask(int32_t taskId, Iterator& it) {
  it = std::find_if(m_Tasks.begin(), m_Tasks.end(), [taskId](const GAITask& task) { return task.TaskID == taskId; });
  return it != m_Tasks.end();
}

void TaskManager::Save(XmlDocument* document, XmlNode* element) const {
  ai_xml::WriteInt(element, "LastTaskID", LastTaskID);
  for (const GAITask& task : m_Tasks) {
    task.Save(document, ai_xml::AddChild(document, element, "Task").get());
  }
}

const char* TaskManager::RefusalOf(const GAITask& task) {
  // The checks have to run before the task is listed, or FindTask would find the task itself.
  if (task.TaskID < 0) return "has a negative id";
  Iterator known;
  if (FindTask(task.TaskID, known)) return "repeats an id";
  if (task.ExecutorID < -1) return "names no executor";
  return nullptr;
}

void TaskManager::Load(XmlDocument* document, XmlNode* element) {
  // Read before the tasks, as the loop raises it where needed: a counter of 3 and a saved task 5
  // give 6.
  ReadCounterAttr(element, "LastTaskID", LastTaskID);
  ref_ptr<XmlNode> child = document->CreateNode(XML_NONE, nullptr);
  for (bool more = element->FirstChild(child.get(), "Task"); more; more = child->NextSibling(child.get(), "Task")) {
    GAITask task;
    task.TaskStatus = TS_ACCOMPLISHED;
    task.Load(document, child.get());
    if (const char* refusal = RefusalOf(task)) {
      VOK_LOGF(LOG_INFO, "Error: saved task %d %s, dropped", task.TaskID, refusal);
      continue;
    }
    m_Tasks.push_back(task);
    // Ids stay unique when the saved counter lags behind its tasks.
    if (task.TaskID >= LastTaskID && task.TaskID < INT32_MAX) LastTaskID = task.TaskID + 1;
  }
}
