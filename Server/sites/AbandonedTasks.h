#pragma once
// Tasks a lair or a town handed to one of its troops and that the troop no longer carries
// out: its AI holds no order for the task any more (the order ended, or another replaced the
// troop's orders), or it stands idle with the task's id. Left alone such a task stays
// processed for good: the troop is never free again and a defend task keeps its alarm on.

#include <cstdint>
#include <vector>

class GTroop;
class TaskManager;

// The troop's AI runs a command of its list; false for a troop that stands idle.
bool RunsCommand(const GTroop& troop);

// Every processed task of one of the types whose executor is gone, holds another task or no
// longer carries out the command waits again for a troop (TS_BREAKED, no executor); a troop
// that held it is free again (task id -1). A troop whose AI has no decision matrix runs no
// step and cannot be judged: its tasks stay. Answers the troops set free.
std::vector<GTroop*> ReleaseAbandonedTasks(TaskManager& tasks, const std::vector<int32_t>& types, int32_t command);
