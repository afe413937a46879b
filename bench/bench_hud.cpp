// The in-game interface's update and draw submission, on the tests' recording renderer with
// the sample interface data (schema, skins, fonts and strings), the game's application object
// holding the windows as the client does.
//
// - HudFrame: one frame of the windows that exist in this tree: the player info panel updated
//   from a resource change, both command labels (one blinking), the debug window and the
//   object hint over a troop label, each rebuilt as the client's frame does, then the whole
//   station drawn; the counter "windows" is the number of windows shown. The minimap, the log, the troop panel and labels, the quick labels, the fading
//   lines and the counter box are not in this tree yet and are not part of the figure.
// - HintAlone: the hint's pick and rebuild and its drawing, alone.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "Server/param/GPerk.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "engine/ui/GfxServer.h"
#include "support/FakeRenderer.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ClientMirrors.h"
#include "viskor/ui_game/CommandLabel.h"
#include "viskor/ui_game/DebugWnd.h"
#include "viskor/ui_game/ObjectHintWnd.h"
#include "viskor/ui_game/PlayerInfo.h"

namespace {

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
  }
  ~Hud() {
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
    hud.hint->Update();
    hud.game->DrawAll();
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
