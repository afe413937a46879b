/*
 * Takes processed tasks back from troops that dropped them, judging each task by its executor's
 * task id and command list. Task and troop point at each other by id, so both sides are tested
 * before either is changed.
 */
#include "Server/sites/AbandonedTasks.h"

#include <algorithm>

#include "Server/ai/TaskManager.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/units/GTroop.h"

namespace {

// The sign is tested before the cast, which would turn -1 into a huge unsigned id. An object of
// another class gives null.
GTroop* Executor(int32_t id) {
  const GObjContainer* container = GObjContainer::Instance();
  GObj* object = container && id >= 0 ? container->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr;
  return dynamic_cast<GTroop*>(object);
}

bool HoldsCommand(const GTroop& troop, int32_t command) {
  return std::any_of(troop.m_Commands.begin(), troop.m_Commands.end(),
                     [command](const AICommand& held) { return held.ID == command; });
}

// Whether the task stays with its executor.
bool StillCarriedOut(const GAITask& task, const GTroop* troop, int32_t command) {
  if (!troop || troop->TaskID != task.TaskID) return false;
  if (!troop->GetMatrix()) return true;
  return RunsCommand(*troop) && HoldsCommand(*troop, command);
}

}  // namespace

bool RunsCommand(const GTroop& troop) {
  return troop.m_CurCommand >= 0 && static_cast<size_t>(troop.m_CurCommand) < troop.m_Commands.size();
}

std::vector<GTroop*> ReleaseAbandonedTasks(TaskManager& tasks, const std::vector<int32_t>& types, int32_t command) {
  std::vector<GTroop*> released;
  for (GAITask& task : tasks.GetTasks()) {
    if (task.TaskStatus != TS_PROCESSED) continue;
    if (std::find(types.begin(), types.end(), task.TaskType) == types.end()) continue;
    GTroop* troop = Executor(task.ExecutorID);
    if (StillCarriedOut(task, troop, command)) continue;
    task.TaskStatus = TS_BREAKED;
    task.ExecutorID = -1;
    // Only a troop that still holds this very task is freed. If task 7 names a troop that now
    // holds task 9, task 7 is released but the troop keeps 9.
    if (!troop || troop->TaskID != task.TaskID) continue;
    troop->TaskID = -1;
    released.push_back(troop);
  }
  return released;
}
