// Key events per second through the client's bindings (the default table, the game mode)
// with 0, 4 and 8 other codes held that nothing binds, for a key the table binds (P) and one
// it does not (F4): each iteration is the key's press and its release. PlainSearch runs the
// key map's search for the unbound key as it reads, over every subset of the held codes
// without skipping any, beside the search the bindings use (BoundedSearch).

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/items/ApplicationItemServers.h"
#include "engine/scene/SceneClasses.h"
#include "platform/input/ScanCodes.h"
#include "viskor/client/PlainKeySearch.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"

namespace {

// Codes the default table leaves alone: Caps Lock, Scroll Lock, `, -, =, [, ], ;.
constexpr uint8_t kUnbound[] = {0x3A, 0x46, 0x29, 0x0C, 0x0D, 0x1A, 0x1B, 0x27};
constexpr uint8_t kF4 = 0x3E;

CVokaris& Game() {
  static std::unique_ptr<CVokaris> game = [] {
    SupplySceneClasses();
    InstallItemServers();
    auto made = std::make_unique<CVokaris>();
    made->SetDefaultBindings();
    return made;
  }();
  return *game;
}

AppEvent KeyEvent(int32_t type, uint8_t scan) {
  AppEvent event{};
  event.type = type;
  event.data0 = static_cast<int32_t>(static_cast<uint32_t>(scan) << 24);
  return event;
}

void HoldUnbound(CVokaris& game, int64_t count, int32_t type) {
  for (int64_t i = 0; i < count; ++i) game.OnInputEvent(KeyEvent(type, kUnbound[i]));
}

void KeyEvents(benchmark::State& state, uint8_t key) {
  CVokaris& game = Game();
  GameMode = GS_GAME;
  HoldUnbound(game, state.range(0), AE_KEYDOWN);
  for (auto _ : state) {
    game.OnInputEvent(KeyEvent(AE_KEYDOWN, key));
    game.OnInputEvent(KeyEvent(AE_KEYUP, key));
  }
  HoldUnbound(game, state.range(0), AE_KEYUP);
  state.SetItemsProcessed(state.iterations() * 2);
}

void BoundKey(benchmark::State& state) { KeyEvents(state, plat::DIK_P); }
void UnboundKey(benchmark::State& state) { KeyEvents(state, kF4); }

KeyCombination Held(int64_t count) {
  KeyCombination held;
  for (int64_t i = 0; i < count; ++i) held.Insert(kUnbound[i]);
  return held;
}

void PlainSearch(benchmark::State& state) {
  const KeyMap& map = Game().GetBindings().GetKeyMap(GS_GAME);
  const KeyCombination held = Held(state.range(0));
  KeyCombination matched;
  for (auto _ : state) benchmark::DoNotOptimize(client_tests::PlainMatch(map, held, kF4, matched));
  state.SetItemsProcessed(state.iterations());
}

void BoundedSearch(benchmark::State& state) {
  const KeyMap& map = Game().GetBindings().GetKeyMap(GS_GAME);
  const KeyCombination held = Held(state.range(0));
  KeyCombination matched;
  for (auto _ : state) benchmark::DoNotOptimize(map.Match(held, kF4, matched));
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BoundKey)->Arg(0)->Arg(4)->Arg(8);
BENCHMARK(UnboundKey)->Arg(0)->Arg(4)->Arg(8);
BENCHMARK(PlainSearch)->Arg(0)->Arg(4)->Arg(8);
BENCHMARK(BoundedSearch)->Arg(0)->Arg(4)->Arg(8);

BENCHMARK_MAIN();
