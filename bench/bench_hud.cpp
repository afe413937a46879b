// The in-game interface's update and draw submission, on the tests' recording renderer with
// the sample interface data (schema, skins, fonts and strings), the game's application object
// holding the windows as the client does.
//
// - HudFrame: one frame of the whole in-game interface: the player info panel updated from a
//   resource change, both command labels (one blinking), the debug window, the object hint
//   over a troop label, the minimap over 500 units and 40 own troops, the message log with its
//   fading lines (a new line every 20 frames), the counter box with a changing number, the
//   troop command panel on the selected troop, 40 troop labels in their grid and 5 quick spell
//   labels, each rebuilt as the client's frame does, then the whole station drawn; the
//   counter "windows" is the number of windows shown. The goal is at most 2 ms a frame.
// - HintAlone: the hint's pick and rebuild and its drawing, alone.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Server/param/GPerk.h"
#include "bench/MapBenchWorld.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "engine/ui/GfxServer.h"
#include "support/FakeRenderer.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ClientMirrors.h"
#include "viskor/ui_game/CommandLabel.h"
#include "viskor/ui_game/DebugWnd.h"
#include "viskor/ui_game/GameWindows.h"
#include "viskor/ui_game/MapViews.h"
#include "viskor/ui_game/ObjectHintWnd.h"
#include "viskor/ui_game/PlayerInfo.h"

namespace {

constexpr int kHudUnits = 500;
constexpr int kHudTroops = 40;
constexpr int kHudQuickLabels = 5;
constexpr int kHudLogLines = 50;
constexpr int kHudFramesPerLine = 20;

// The minimap's world, the camera over its middle.
ui_game_tests::FakeMapWorld MakeHudWorld() {
  ui_game_tests::FakeMapWorld world = bench_support::MakeMapBenchWorld(kHudUnits, kHudTroops);
  world.camera = CVector(bench_support::kMapBenchLevelSide / 2.0f, bench_support::kMapBenchLevelSide / 2.0f, 0.0f);
  return world;
}

// An own troop as the server's record brings it; the first one selected.
CTroopInfoPacket HudTroop(int32_t id) {
  CTroopInfoPacket info;
  info.hdr.Command = SRV_CMD_TROOPINFO;
  info.hdr.ObjID = id;
  info.ModelNum = 1;
  info.Belong = m_LocalBelong;
  info.Strength = static_cast<int16_t>(10 + id);
  info.FullAmount = 12;
  info.MaxHp = 1200;
  info.StateBits = static_cast<uint8_t>(0x80 | (id == 1 ? 1 : 0));
  info.UpgradePrice = -1;
  info.UnitPrice = -1;
  for (int16_t& magic : info.RangeMagic) magic = -1;
  return info;
}

// A troop model with a unit model that fights at range and casts.
class BenchFacts final : public HintFacts {
 public:
  int32_t Relation(int32_t) const override { return 4; }
  bool TroopModel(int32_t, HintTroopModel& out) const override {
    out = {CStr("Knights"), 4, 0x40000 | 0x80000};
    return true;
  }
  uint32_t TownRace(int32_t) const override { return 4; }
  bool LairModel(int32_t, HintLairModel&) const override { return false; }
  bool ChestContent(int32_t, int32_t&, CStr&) const override { return false; }
  CStrW ObjDisplayName(int32_t) const override { return CStrW(u"The Royal Guard"); }
  CStrW ModelDisplayName(const CStr&) const override { return CStrW(u"Knights"); }
  CStrW ModelDisplayNameByNum(int32_t) const override { return CStrW(u"Fireball|burns"); }
  bool OwnsPerk(int32_t) const override { return false; }
};

struct Hud {
  Hud() {
    std::filesystem::current_path(VISKORD_SOURCE_DIR);
    FileSystem* fileSystem = Kernel::Instance()->GetFileSystem();
    fileSystem->Clear();
    fileSystem->LoadList("data\n", false);
    fake.RecordCalls(false);
    game = std::make_unique<CVokaris>();
    game->UseRenderer(&fake);
    SetGfxServer(gfx.get());
    game->Create(CStr("data\\if\\strings\\uiEditStrings.xml"), CStr("data\\if\\frames\\uiSchema2.xml"));
    game->SetDefaultBindings();
    GameMode = GS_GAME;
    info = std::make_unique<PlayerInfo>(CStr(PlayerInfo::kDialogFile), *game, nullptr);
    labels = std::make_unique<CommandLabelRow>(*game, nullptr);
    labels->Label(0).Show(true);
    labels->Label(0).SetBlink(true);
    labels->Label(1).UpdateTownTalk(3, -1, false);
    debug = std::make_unique<DebugWnd>(*game, [] {
      DebugFigures figures;
      figures.statistics = u"fps 60.0";
      figures.trianglesPerFrame = 120000;
      figures.gameMode = GS_GAME;
      return figures;
    });
    debug->m_style |= WND_VISIBLE;
    hint = std::make_unique<ObjectHintWnd>(*game, game->GetMirrors(), facts, nullptr);
    troop.modelNum = 1;
    troop.unitCount = 9;
    troop.maxUnits = 12;
    troop.lifeValue = 70;
    troop.maxLife = 100;
    troop.rangeMagic[0] = troop.rangeMagic[2] = -1;
    troop.rangeMagic[1] = 5;
    troop.shotDist = 300;
    hint->SetLabelLookup([this](const CVector2&) { return &troop; });
    game->SetImpulseState(ObjectHintWnd::kHintImpulse, 1, 0, 0);
    MakeGameWindows();
  }
  void MakeGameWindows() {
    m_LocalBelong = 1;
    windows = std::make_unique<GameWindows>(*game);
    game->SetInGameWindows(windows.get());
    windows->CreateTroopWindows(nullptr);
    for (int32_t id = 1; id <= kHudTroops; ++id) {
      game->GetMirrors().ApplyTroopInfo(HudTroop(id));
      CTroopLifePacket life;
      life.hdr.Command = SRV_CMD_TROOPLIFE;
      life.hdr.ObjID = id;
      life.Units = 9;
      life.TotalHp = 700;
      life.TtlPercent = 255;
      game->GetMirrors().ApplyTroopLife(life);
    }
    SelectedTroops = {1};
    for (int32_t place = 0; place < kHudQuickLabels; ++place) {
      MagicLabelInfo info;
      info.index = place;
      info.modelNum = 5;
      info.manaCost = 20;
      info.charge = 60;
      info.caption = CStrW(u"F") + CStrW(place + 5);
      info.x = 4.0f;
      info.y = 570.0f - 52.0f * static_cast<float>(place);
      info.tooltip = CStrW(u"Fireball");
      windows->SetQuickSpellLabel(place, &info);
    }
    for (int i = 0; i < kHudLogLines; ++i) windows->LogAddText(CStrW(u"The bridge at the ford has fallen"));
    counter = windows->CreateCounterBox();
    counter->SetCaptionText(CStr("Enemies"), CStrW(u"Enemies left:"));
    minimap = std::make_unique<MinimapWnd>(world, nullptr, game->GetGameWindows());
    minimap->Init();
  }
  ~Hud() {
    minimap.reset();
    counter.reset();
    windows->DestroyTroopWindows();
    game->SetInGameWindows(nullptr);
    windows.reset();
    hint.reset();
    debug.reset();
    labels.reset();
    info.reset();
    SetGfxServer(nullptr);
    game.reset();
  }

  FakeRenderer fake;
  std::unique_ptr<GfxServer> gfx = std::make_unique<GfxServer>();
  std::unique_ptr<CVokaris> game;
  BenchFacts facts;
  TroopState troop{11};
  std::unique_ptr<PlayerInfo> info;
  std::unique_ptr<CommandLabelRow> labels;
  std::unique_ptr<DebugWnd> debug;
  std::unique_ptr<ObjectHintWnd> hint;
  ui_game_tests::FakeMapWorld world = MakeHudWorld();
  std::unique_ptr<GameWindows> windows;
  std::unique_ptr<CounterBox> counter;
  std::unique_ptr<MinimapWnd> minimap;
};

Hud& TheHud() {
  static Hud hud;
  return hud;
}

void HudFrame(benchmark::State& state) {
  Hud& hud = TheHud();
  ClientPlayerState player;
  player.maxMana = 100;
  player.lifePoints = 10;
  player.manaDraining = 1;
  int64_t frames = 0;
  for (auto _ : state) {
    player.mana = static_cast<int16_t>(frames % 100);
    player.gold = static_cast<int16_t>(frames % 3000);
    hud.info->Update(player);
    hud.labels->Label(1).UpdateTownTalk(3, -1, false);
    if (frames % kHudFramesPerLine == 0) hud.windows->LogAddText(CStrW(u"A troop of yours is under attack"));
    hud.counter->SetTextValue(CStr("Enemies"), static_cast<int32_t>(frames % 100));
    hud.windows->UpdateMessagesAndMaps();
    hud.minimap->UpdateCamera();
    hud.windows->LayOutTroopLabels();
    hud.windows->UpdateTroopPanel();
    hud.windows->UpdateQuickSlots();
    hud.hint->Update();
    hud.game->DrawAll();
    // The recording renderer keeps every buffer write; the game's frame does not.
    state.PauseTiming();
    hud.fake.ClearVbWrites();
    state.ResumeTiming();
    ++frames;
  }
  state.counters["windows"] = static_cast<double>(hud.game->GetGameWindows().Windows().size());
}
BENCHMARK(HudFrame);

void HintAlone(benchmark::State& state) {
  Hud& hud = TheHud();
  const DrawContext ctx = DrawContext::Of(hud.hint.get(), CRect(0, 0, 1024, 768), CRect(0, 0, 1024, 768));
  for (auto _ : state) {
    hud.hint->Update();
    hud.hint->Draw(ctx);
  }
  state.counters["lines"] = static_cast<double>(hud.hint->m_Lines.size());
}
BENCHMARK(HintAlone);

}  // namespace

BENCHMARK_MAIN();
