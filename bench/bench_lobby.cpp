// The frame of a joining player's lobby while the host has taken the connection but does not
// answer (it has not opened its game yet): the lobby's connect step, which looks for the
// host's answer and returns, against the connect that waits for the answer.
#include <benchmark/benchmark.h>

#include "Server/net/SmartNetManager.h"

namespace {

NetSettings LoopbackSettings() {
  NetSettings settings;
  settings.defaultPort = 0;
  return settings;
}

void BM_ConnectStepWithSilentHost(benchmark::State& state) {
  const NetSettings settings = LoopbackSettings();
  SmartNetManager host(settings);
  host.Start(SmartNetManager::MODE_HOST);
  SmartNetManager client(settings);
  client.Start(SmartNetManager::MODE_CLIENT);
  int32_t id = -1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(client.ConnectWithoutWait("127.0.0.1", host.GetLocalPort(), id));
  }
}
BENCHMARK(BM_ConnectStepWithSilentHost)->Unit(benchmark::kMicrosecond);

void BM_WaitingConnectWithSilentHost(benchmark::State& state) {
  const NetSettings settings = LoopbackSettings();
  SmartNetManager host(settings);
  host.Start(SmartNetManager::MODE_HOST);
  for (auto _ : state) {
    SmartNetManager client(settings);
    client.Start(SmartNetManager::MODE_CLIENT);
    int32_t id = -1;
    benchmark::DoNotOptimize(client.Connect("127.0.0.1", host.GetLocalPort(), id));
  }
}
BENCHMARK(BM_WaitingConnectWithSilentHost)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
