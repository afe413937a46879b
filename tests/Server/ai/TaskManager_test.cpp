/*
 * Exercises the task list from numbering through ageing to saving and loading. Tasks built by a
 * small helper go in through AddTask, which gives them their ids; Update then counts waiting tasks
 * down, marks them timed out and drops finished ones on a later call. Status changes come in by
 * executor, and searches by status walk the list with an iterator the caller keeps. The XML tests
 * pass the list through document elements and check which values survive and which are replaced or
 * refused.
 */
#include "Server/ai/TaskManager.h"

#include <gtest/gtest.h>

#include "AIRuntimeSupport.h"
#include "support/EngineTest.h"

namespace {

using ai_testing::SaveDocument;
using ai_testing::XmlText;
using testing_support::LogCapture;

// The id 77 is a marker: AddTask must replace it, and the first test checks that no task can be
// found under it.
GAITask Task(int32_t type, int32_t status, float ttl, int32_t executor = -1) {
  GAITask task;
  task.TaskID = 77;
  task.TaskType = type;
  task.TaskStatus = status;
  task.TTL = ttl;
  task.ExecutorID = executor;
  return task;
}

std::string Saved(const TaskManager& tasks) {
  SaveDocument save("TaskManager");
  tasks.Save(save.Document(), save.Root());
  return XmlText(save.Document(), save.Root());
}

// The tasks of a "TaskManager" element's text, loaded into the list.
void LoadText(TaskManager& tasks, const std::string& text) {
  const ai_testing::ParsedXml xml(text, "TaskManager");
  tasks.Load(xml.Document(), xml.Root());
}

TEST(TaskManager, AddedTasksAreNumberedByTheList) {
  TaskManager tasks;
  EXPECT_EQ(tasks.AddTask(Task(TT_PATROL, TS_AWAIT, 1.0f)), 0);
  EXPECT_EQ(tasks.AddTask(Task(TT_GRAB, TS_AWAIT, 1.0f)), 1);
  // LastTaskID is the next id to be given, not the last one used: after ids 0 and 1 it stands at
  // 2.
  EXPECT_EQ(tasks.LastTaskID, 2);
  TaskManager::Iterator it;
  ASSERT_TRUE(tasks.FindTask(1, it));
  EXPECT_EQ(it->TaskType, TT_GRAB);
  EXPECT_FALSE(tasks.FindTask(77, it));
  EXPECT_EQ(it, tasks.End());
}

TEST(TaskManager, AWaitingTaskTimesOutOnTheFifthQuarterSecondAndLeavesOnTheSixth) {
  TaskManager tasks;
  tasks.AddTask(Task(TT_DEFEND, TS_AWAIT, 1.0f));
  // A quarter is exact in binary, so four steps bring 1.0 to exactly 0. A task times out only when
  // its time would go below zero, which is why it still waits here and changes on the fifth step.
  for (int update = 1; update <= 4; ++update) tasks.Update(0.25f);
  ASSERT_EQ(tasks.GetTasks().size(), 1u);
  EXPECT_FLOAT_EQ(tasks.GetTasks().front().TTL, 0.0f);
  EXPECT_EQ(tasks.GetTasks().front().TaskStatus, TS_AWAIT);
  tasks.Update(0.25f);
  ASSERT_EQ(tasks.GetTasks().size(), 1u);
  EXPECT_EQ(tasks.GetTasks().front().TaskStatus, TS_TIMED_OUT);
  tasks.Update(0.25f);
  EXPECT_TRUE(tasks.GetTasks().empty());
}

TEST(TaskManager, ATakenTaskStandsUntilItsExecutorIsLost) {
  TaskManager tasks;
  tasks.AddTask(Task(TT_HARVEST, TS_PROCESSED, 0.5f, 12));
  tasks.AddTask(Task(TT_BRING, TS_AWAIT, 5.0f, 13));
  // Ten steps make 1.25 seconds, well over the first task's 0.5, yet its time stays put because a
  // processed task does not age. The waiting one only falls from 5.0 to 3.75.
  for (int i = 0; i < 10; ++i) tasks.Update(1.0f / 8);
  const GAITask& taken = tasks.GetTasks().front();
  EXPECT_EQ(taken.TaskStatus, TS_PROCESSED);
  EXPECT_FLOAT_EQ(taken.TTL, 0.5f);

  tasks.SetStatusByExecutor(13, TS_ACCOMPLISHED);
  // Accomplished and processed keep the executor; of the statuses set here only TS_BREAKED resets
  // it to -1, which frees the task for another.
  EXPECT_EQ(tasks.GetTasks().back().ExecutorID, 13);
  tasks.SetStatusByExecutor(12, TS_PROCESSED);
  EXPECT_EQ(taken.ExecutorID, 12);
  tasks.SetStatusByExecutor(12, TS_BREAKED);
  EXPECT_EQ(taken.ExecutorID, -1);
  EXPECT_EQ(taken.TaskStatus, TS_BREAKED);
  tasks.Update(0.25f);
  EXPECT_EQ(tasks.GetTasks().size(), 1u) << "the accomplished task left";
  // The countdown resumes from the untouched 0.5 once the task is broken off. The next step of 0.5
  // would take 0.25 below zero, so it times out.
  EXPECT_FLOAT_EQ(taken.TTL, 0.25f);
  tasks.Update(0.5f);
  EXPECT_EQ(taken.TaskStatus, TS_TIMED_OUT);
}

TEST(TaskManager, TasksAreFoundByStatusInListOrder) {
  TaskManager tasks;
  for (int32_t status : {TS_PROCESSED, TS_AWAIT, TS_BREAKED, TS_AWAIT}) tasks.AddTask(Task(TT_PATROL, status, 1.0f));
  TaskManager::Iterator it;
  // An empty set of statuses matches nothing and leaves the iterator at the end.
  EXPECT_FALSE(tasks.FindFirstByStatus(it, {}));
  EXPECT_EQ(it, tasks.End());
  std::vector<int32_t> found;
  // FindNextByStatus continues after the task the iterator stands on, so the iterator must be
  // passed on unchanged between calls.
  for (bool more = tasks.FindFirstByStatus(it, {TS_AWAIT, TS_BREAKED}); more;
       more = tasks.FindNextByStatus(it, {TS_AWAIT, TS_BREAKED})) {
    found.push_back(it->TaskID);
  }
  EXPECT_EQ(found, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(it, tasks.End());
  EXPECT_FALSE(tasks.FindNextByStatus(it, {TS_AWAIT}));
  EXPECT_EQ(it, tasks.End());
}

TEST(TaskManager, AListSavedAndLoadedGivesEqualXmlAndGoesOnNumbering) {
  TaskManager tasks;
  GAITask task = Task(TT_GRAB, TS_PROCESSED, 2.5f, 40);
  GAIParam where;
  where.SetVector(CVector(4.0f, 5.0f, 0.0f));
  task.Param1 = where;
  task.Param2 = GAIParam(9);
  tasks.AddTask(task);
  tasks.AddTask(Task(TT_UNKNOWN, TS_AWAIT, 1.0f));
  // Type 9 and status 7 have no names, so both are written as empty text below.
  tasks.AddTask(Task(9, 7, 1.0f));
  const std::string saved = Saved(tasks);
  EXPECT_NE(saved.find("<Task TaskID=\"2\" TaskType=\"\" TaskStatus=\"\" ExecutorID=\"-1\" TTL=\"1.000\"></>"),
            std::string::npos)
      << saved;

  SaveDocument save("TaskManager");
  tasks.Save(save.Document(), save.Root());
  TaskManager loaded;
  loaded.Load(save.Document(), save.Root());
  const std::string again = Saved(loaded);
  // The comparison stops before task 2, whose empty status loads as TS_ACCOMPLISHED and so would
  // not be written the same way again.
  EXPECT_EQ(again.substr(0, again.find("<Task TaskID=\"2\"")), saved.substr(0, saved.find("<Task TaskID=\"2\"")));
  EXPECT_EQ(loaded.GetTasks().back().TaskStatus, TS_ACCOMPLISHED) << "an unnamed status loads as done";
  EXPECT_TRUE(loaded.GetTasks().front().Param1 == where);
  EXPECT_EQ(loaded.AddTask(Task(TT_PATROL, TS_AWAIT, 1.0f)), 3);
  loaded.Update(0.1f);
  // Task 2 leaves as accomplished, so tasks 0, 1 and the new 3 remain.
  EXPECT_EQ(loaded.GetTasks().size(), 3u);
}

TEST(TaskManager, MissingNamesFallBackAndBadIdsAreDropped) {
  TaskManager tasks;
  tasks.AddTask(Task(TT_PATROL, TS_AWAIT, 1.0f));
  LogCapture log;
  // Loading adds to the list, so id 0 is refused as already present. The negative id, the executor
  // -9 and the second 6 are refused as well, which accounts for the four messages.
  LoadText(tasks,
           "<TaskManager LastTaskID=\"2\">"
           "<Task TaskID=\"5\" TaskType=\"TT_DEFEND\" TTL=\"3\"/>"
           "<Task TaskID=\"6\" TaskStatus=\"TS_AWAIT\" TaskType=\"tt_defend\"/>"
           "<Task TaskID=\"0\" TaskStatus=\"TS_AWAIT\"/>"
           "<Task TaskID=\"-3\" TaskStatus=\"TS_AWAIT\"/>"
           "<Task TaskID=\"7\" TaskStatus=\"TS_AWAIT\" ExecutorID=\"-9\"/>"
           "<Task TaskID=\"6\" TaskStatus=\"TS_AWAIT\"/>"
           "</TaskManager>");
  EXPECT_EQ(log.Messages().size(), 4u);
  std::vector<int32_t> ids;
  for (const GAITask& task : tasks.GetTasks()) ids.push_back(task.TaskID);
  EXPECT_EQ(ids, (std::vector<int32_t>{0, 5, 6}));
  TaskManager::Iterator it;
  ASSERT_TRUE(tasks.FindTask(5, it));
  EXPECT_EQ(it->TaskStatus, TS_ACCOMPLISHED);
  EXPECT_EQ(it->TaskType, TT_DEFEND);
  ASSERT_TRUE(tasks.FindTask(6, it));
  // Type names are matched with their case, so "tt_defend" is unknown.
  EXPECT_EQ(it->TaskType, TT_UNKNOWN);
  // The saved 2 is raised past the highest id accepted, 6. The refused 7 does not count.
  EXPECT_EQ(tasks.LastTaskID, 7) << "new ids stay clear of the loaded ones";
  tasks.Update(0.1f);
  EXPECT_FALSE(tasks.FindTask(5, it));
}

TEST(TaskManager, TheDebugTextNamesTypeStatusTimeExecutorAndParameters) {
  GAITask task = Task(TT_HARVEST, TS_BREAKED, 1.5f, 8);
  task.TaskID = 3;
  task.Param2 = GAIParam(11);
  EXPECT_EQ(task.GetDebugText().c_str(), std::string("3 TT_HARVEST  TS_BRAKE 1.500 Exe:8 Param2=11"));
  task = Task(TT_UNKNOWN, TS_TIMED_OUT, 0.0f);
  task.TaskID = 4;
  EXPECT_EQ(task.GetDebugText().c_str(), std::string("4 Unknown0.000 Exe:-1"));
}

}  // namespace
