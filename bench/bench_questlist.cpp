// Refilling a quest list, as the quest log does each time it opens and the town window does
// when a town's quests change, on the application started headless with the sample skin and
// fonts.
//
// - QuestListRefill/N: QuestListWnd::Fill with N quest log entries (one main quest in five,
//   each with four sub-quests, every one with a title and a description): the rows emptied,
//   then four windows per row made, measured and laid out. Goal: 5 ms at 200 entries.
// - TitleMeasure/N: the plain part of the same work for comparison, measuring the N titles
//   in the rows' width as the refill does.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/HeadlessApp.h"
#include "bench/SampleFolder.h"
#include "engine/ui/GfxServer.h"
#include "viskor/ui_game/QuestListWnd.h"

namespace {

using bench_support::Headless;
using bench_support::SampleFolder;

std::vector<QuestEntry> Quests(int count) {
  std::vector<QuestEntry> quests;
  for (int i = 0; i < count; ++i) {
    QuestEntry entry;
    const int main = i - i % 5;
    entry.dialogStringId = i;
    entry.questId = i;
    entry.parentId = i % 5 == 0 ? -1 : main;
    entry.text = i % 5 == 0 ? u"Clear the road to the northern ford of wolves" : u"Find the den";
    entry.detailText = u"The wolves come down from the hills at night and the carts wait for a guard.";
    quests.push_back(entry);
  }
  return quests;
}

// The application, started once for every benchmark of the program.
struct Application {
  Application() : folder("viskord_bench_questlist"), headless(folder) {}
  SampleFolder folder;
  Headless headless;
};
Application& App() {
  static Application application;
  return application;
}

class QuestListBench : public benchmark::Fixture {
 public:
  void SetUp(benchmark::State& state) override {
    if (!App().headless.App()) {
      state.SkipWithError("the application did not start");
      return;
    }
    m_list = std::make_unique<QuestListWnd>();
    m_list->Create(CStrW(), 0, RectAt(0.0f, 0.0f, 560.0f, 460.0f), 0);
    m_quests = Quests(static_cast<int>(state.range(0)));
  }
  void TearDown(benchmark::State&) override { m_list.reset(); }

 protected:
  std::unique_ptr<QuestListWnd> m_list;
  std::vector<QuestEntry> m_quests;
};

BENCHMARK_DEFINE_F(QuestListBench, QuestListRefill)(benchmark::State& state) {
  QuestListRules rules;
  for (auto _ : state) {
    m_list->Fill(m_quests, rules);
    benchmark::DoNotOptimize(m_list->GetCount());
  }
  state.counters["rows"] = static_cast<double>(m_list->GetCount());
}
BENCHMARK_REGISTER_F(QuestListBench, QuestListRefill)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(QuestListBench, TitleMeasure)(benchmark::State& state) {
  GfxServer* server = GetGfxServer();
  const auto width = static_cast<int32_t>(m_list->GetItemWidth() - 80.0f);
  for (auto _ : state) {
    float total = 0.0f;
    for (const QuestEntry& entry : m_quests) total += server->MeasureText(entry.text, 0, 2, width, true, true).y;
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK_REGISTER_F(QuestListBench, TitleMeasure)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
