// The town window on a level with its game server: talking to the player's own town shows
// what the server's packets say of it; buying a troop there sends one command that the
// server's next tick carries out; an enemy's town locks its offers; taking a town quest sends
// the subscription, and a question box that rebuilds the offers or the rows meanwhile leaves
// the purchase and the subscription on what was asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LevelGameView.h"
#include "engine/ui/ImageWnd.h"
#include "engine/ui/ScrollWnd.h"
#include "engine/ui/TextBoxWnd.h"
#include "engine/ui/WndStation.h"
#include "viskor/client/GameShell.h"
#include "viskor/ui_game/GameWindows.h"
#include "viskor/ui_game/IconTable.h"
#include "viskor/ui_game/QuestListWnd.h"
#include "viskor/ui_game/QuestLog.h"
#include "viskor/ui_game/TownMsgBox.h"
#include "viskor/ui_game/TownWnd.h"

namespace level_tests {
namespace {

using client_tests::SentCommand;

// The mage with gold beside his own town, and an enemy's town further south.
constexpr const char* kTownScene = R"xml(<?xml version="1.0" encoding="windows-1251" standalone="yes" ?>
<Scene ExpEqualValue="500000.000">
    <Version Number="1.0" />
    <relationship />
    <object ModelName="Player1" name="Player1" pos="(1760.000,620.000,0.000)" Belong="1" cur_exp="1000" gold="500" />
    <object ModelName="Town" name="Hometown" pos="(1840.000,700.000,0.000)" Belong="1" />
    <object ModelName="Town" name="Foeburg" pos="(1980.000,900.000,0.000)" Belong="2" />
</Scene>
)xml";

// What the question boxes were asked, and what they answer; a test may act while one is open.
struct Questions {
  std::vector<std::u16string> texts;
  int answer = 1;
  std::function<void()> whileOpen;
};
Questions* g_questions = nullptr;

int AskQuestion(const CStrW&, const CStrW& text, int32_t) {
  if (!g_questions) return 0;
  g_questions->texts.emplace_back(text.c_str());
  if (g_questions->whileOpen) g_questions->whileOpen();
  return g_questions->answer;
}

int NoBox(const CStrW&, const CStrW&, int32_t) { return 1; }

// The town window as the program's shell runs it, shown over the game view instead of in a
// loop of its own so that the test's frames go on.
class TownShell final : public GameShell {
 public:
  explicit TownShell(GameWindows& windows, WndStation& station) : m_windows(windows), m_station(station) {}
  bool HasWindow(ShellWindow window) override { return window == ShellWindow::Town; }
  void SetTown(const TownWindowContent& town) override { m_windows.SetTown(town); }
  int32_t RunModal(ShellWindow window) override {
    TownWnd* town = m_windows.GetTownWnd();
    if (window != ShellWindow::Town || !town) return 0;
    ++runs;
    if (!m_station.IsDirectChild(town)) m_station.AddChild(town);
    town->OnInitModal();
    return 0;
  }
  int runs = 0;

 private:
  GameWindows& m_windows;
  WndStation& m_station;
};

// Runs the test's action when its command comes, inside whatever loop handles it.
class Doer final : public Wnd {
 public:
  int OnCommand(Wnd*, int32_t, int32_t) override {
    if (action) action();
    return 1;
  }
  std::function<void()> action;
};

std::u16string Std(const CStrW& text) { return text.c_str(); }

// The description's text: the box's text window.
CStrW FindTextBox(const Wnd& box) {
  for (Wnd* child = box.GetFirstChildWnd(); child; child = child->GetNextWnd()) {
    if (const auto* text = dynamic_cast<const TextBoxWnd*>(child)) return text->GetCaption();
  }
  return CStrW();
}

class TownWindow : public LevelGameView {
 protected:
  TownWindow() : LevelGameView(kTownScene) {}

  void SetUp() override {
    LevelGameView::SetUp();
    if (HasFatalFailure()) return;
    g_questions = &m_questions;
    m_icons = std::make_unique<IconTable>(*m_game.GetRenderer(), &NoBox);
    m_gameWindows = std::make_unique<GameWindows>(m_game);
    m_gameWindows->CreateQuestAndTownWindows(m_icons.get(), &AskQuestion);
    m_game.SetInGameWindows(m_gameWindows.get());
    m_shell = std::make_unique<TownShell>(*m_gameWindows, m_game);
    m_game.SetGameShell(m_shell.get());
    // The towns' records and troop lists come with the server's first updates.
    Frames(4);
    ASSERT_EQ(m_game.GetMirrors().Towns().count(TownId("Hometown")), 1u);
    ASSERT_FALSE(m_game.GetMirrors().Towns().at(TownId("Hometown")).sellList.empty());
  }
  void TearDown() override {
    if (m_gameWindows && m_gameWindows->GetTownWnd() && m_game.IsDirectChild(m_gameWindows->GetTownWnd())) {
      m_game.RemoveChild(m_gameWindows->GetTownWnd());
    }
    m_game.SetGameShell(nullptr);
    m_game.SetInGameWindows(&m_windows);
    m_gameWindows.reset();
    m_icons.reset();
    g_questions = nullptr;
  }

  int32_t TownId(const char* name) const { return static_cast<int32_t>(Objects().GetEntityByObjName(CStr(name))->m_ObjID); }
  TownWnd& Town() const { return *m_gameWindows->GetTownWnd(); }
  std::u16string Caption(const char* child) const {
    const Wnd* wnd = Town().FindChildByName(CStr(child));
    return wnd ? std::u16string(wnd->GetCaption().c_str()) : u"(missing)";
  }
  std::u16string Text(const char* key) const { return m_game.GetString(CStr(key)).c_str(); }

  // Talks to the town as the town key does once it has found it.
  void Talk(const char* name) {
    m_game.OpenTownWindow(TownId(name));
    ASSERT_GT(m_shell->runs, 0) << "the town window did not open";
    ASSERT_EQ(Town().GetTownId(), TownId(name));
  }

  // A frame with the interface drawn over the game view, read back before it is shown.
  testing_support::TestImage Shot() {
    g_Kernel->GetTimer()->NewFrame();
    m_game.FrameMove();
    const PicturesDrawn drawn;
    IRenderer* renderer = m_game.GetRenderer();
    testing_support::TestImage image;
    if (!renderer->BeginScene()) return image;
    m_game.Render(true);
    m_game.DrawAll();
    const rend::Viewport viewport = renderer->GetViewport();
    rend::TexHandle copy =
        renderer->AddTextureFromBackBuffer(static_cast<int>(viewport.Width), static_cast<int>(viewport.Height));
    if (copy >= 0) {
      image.width = viewport.Width;
      image.height = viewport.Height;
      image.pixels.resize(static_cast<size_t>(image.width) * image.height);
      if (!renderer->DownloadTexImageRgba8888(image.pixels.data(), copy)) image = testing_support::TestImage();
      renderer->ReleaseTexture(copy);
    }
    renderer->EndScene();
    renderer->PresentScene();
    return image;
  }

  // A press and a release of the button on the window's middle, through the window station,
  // and the commands they post handled.
  void Press(Wnd& wnd, int32_t type) {
    Hit(wnd, type);
    Pump();
  }
  // The same, the commands left waiting.
  void Hit(Wnd& wnd, int32_t type) {
    const CRect screen = wnd.RectToScreen(wnd.GetRect().AtOrigin());
    const rend::Viewport viewport = m_game.GetRenderer()->GetViewport();
    const float scaleX = static_cast<float>(viewport.Width) / 1024.0f;
    const float scaleY = static_cast<float>(viewport.Height) / 768.0f;
    const auto x = static_cast<int32_t>((screen.x + screen.w / 2.0f) * scaleX);
    const auto y = static_cast<int32_t>((screen.y + screen.h / 2.0f) * scaleY);
    for (int32_t down : {1, 0}) m_game.HandleEvent(AppEvent{0.0, type, (y << 16) | (x & 0xFFFF), down, 0, 0, 0});
  }
  // Handles the commands the windows posted: a window that closes itself at once runs its
  // loop over what waits in the ring.
  // The station's events through a modal loop of one pass; the game's frame stands still
  // meanwhile, so the commands stay waiting for the test to read.
  void Pump() {
    ModalWnd pump;
    pump.Create(CStrW(), 0, CRect(1.0f, 1.0f), 0);
    pump.CloseModal(ModalWnd::RESULT_NONE);
    const int32_t mode = GameMode;
    GameMode = GS_SUSPENDED;
    m_game.DoModal(&pump);
    GameMode = mode;
  }

  UnitItemWnd* Offer(int32_t modelNum) const {
    UnitsListWnd* list = Town().GetUnitsList();
    for (int32_t i = 0; list && i < list->GetCount(); ++i) {
      auto* row = dynamic_cast<UnitItemWnd*>(list->GetItem(i).windows[0]);
      if (row && row->m_offer.modelNum == modelNum) return row;
    }
    return nullptr;
  }
  std::vector<SentCommand> Sent(uint8_t command) const {
    std::vector<SentCommand> sent = Posted();
    sent.erase(std::remove_if(sent.begin(), sent.end(), [command](const SentCommand& c) { return c.Command != command; }),
               sent.end());
    return sent;
  }
  // The field of the first waiting command packet of that kind, read at its byte offset.
  int32_t FieldAt(uint8_t command, std::size_t offset) const {
    const PacketQueue& queue = SmartNetManager::g_NetManager->ClientToServer();
    for (std::size_t i = 0; i < queue.Size(); ++i) {
      const SimpleNetPacket* packet = queue.At(i);
      if (packet->PackType != PACKET_CLIENT || packet->Command != command) continue;
      int32_t value = 0;
      std::memcpy(&value, reinterpret_cast<const uint8_t*>(packet) + offset, sizeof(value));
      return value;
    }
    ADD_FAILURE() << "no command " << int{command} << " waits";
    return 0;
  }

  Questions m_questions;
  std::unique_ptr<IconTable> m_icons;
  std::unique_ptr<GameWindows> m_gameWindows;
  std::unique_ptr<TownShell> m_shell;
};

TEST_F(TownWindow, TalkingToTheOwnTownShowsItsResourcesAndRelation) {
  const testing_support::TestImage bare = Shot();
  ASSERT_GT(bare.width, 0u);
  Talk("Hometown");
  const testing_support::TestImage shown = Shot();
  EXPECT_NE(shown.pixels, bare.pixels) << "the window is drawn over the game view";

  const TownInfo& record = m_game.GetMirrors().Towns().at(TownId("Hometown"));
  EXPECT_EQ(Town().GetRelation(), TownWnd::REL_OWN);
  EXPECT_EQ(Caption("TolerLbl"), Text("ownTown"));
  EXPECT_EQ(Caption("TolerLbl").find(u"MISSING"), std::u16string::npos);
  EXPECT_EQ(Caption("GoldCurLbl"), std::u16string(CStrW(static_cast<int32_t>(record.resources[0])).c_str()));
  EXPECT_EQ(Caption("FoodCurLbl"), std::u16string(CStrW(static_cast<int32_t>(record.resources[4])).c_str()));
  EXPECT_EQ(Caption("PopulLbl"), std::u16string((CStrW(static_cast<int32_t>(record.values[0])) + CStrW(u"/") +
                                                 CStrW(static_cast<int32_t>(record.values[1])))
                                                    .c_str()));
  EXPECT_EQ(Caption("LevelLbl"), std::u16string(CStrW(record.level + 1).c_str()));
  EXPECT_EQ(Caption("GoldValue"), u"500") << "the mage's gold as the server sent it";
  EXPECT_FALSE(Caption("TownName").empty());
  auto* band = dynamic_cast<ImageWnd*>(Town().FindChildByName(CStr("TolerBg")));
  ASSERT_NE(band, nullptr);
  EXPECT_GE(band->GetImage(), 0);
  EXPECT_EQ(band->GetImage(), Town().GetBackground(TownWnd::REL_ALLY)) << "the own town shows the ally band";
  // The sample town sells peasants, swordsmen and archers.
  EXPECT_EQ(Town().GetOffers().size(), record.sellList.size());
  EXPECT_EQ(Town().GetUnitsList()->GetCount(), static_cast<int32_t>(record.sellList.size()));
  EXPECT_FALSE(Town().GetUnitsList()->m_locked);
  ASSERT_NE(Offer(Model("Swordsmen")), nullptr);
  EXPECT_GT(Offer(Model("Swordsmen"))->m_offer.hitPoints, 0);

  // Three rows share the list's height; a list too low for three keeps them 88 high and scrolls.
  UnitsListWnd& list = *Town().GetUnitsList();
  const float tall = (list.m_rect.h - 40.0f) / 3.0f;
  ASSERT_GT(tall, 88.0f);
  EXPECT_FLOAT_EQ(list.GetItem(0).windows[0]->m_rect.h, tall);
  list.SetRect(RectAt(list.m_rect.x, list.m_rect.y, list.m_rect.w, 200.0f));
  Town().FillUnitsList();
  EXPECT_FLOAT_EQ(list.GetItem(0).windows[0]->m_rect.h, 88.0f);
  EXPECT_FLOAT_EQ(list.GetItem(1).position.y, 108.0f);
  EXPECT_FALSE(list.GetVBar()->HasStyle(WND_DISABLED));
}

TEST_F(TownWindow, ATownWithoutARecordOrOfAnUnknownKindShowsDefinedTexts) {
  struct Case {
    const char* what;
    int32_t townId;
    int32_t kind;
    const char* kindKey;
    bool levelIcon;
  };
  const Case cases[] = {
      {"a town of men", TownId("Hometown"), 4, "humanTown", true},
      {"a goblin town", TownId("Hometown"), 16, "goblinTown", true},
      {"a kind outside the table", TownId("Hometown"), 99, "unknownTown", false},
  };
  for (const Case& c : cases) {
    Town().SetTown(c.townId, c.kind, CStrW(u"Somewhere"), 0, CStr("Town"));
    Town().OnInitModal();
    CStrW tip;
    Town().FindChildByName(CStr("TownPict"))->GetProperty(WND_PROP_TIP, &tip);
    EXPECT_EQ(std::u16string(tip.c_str()), Text(c.kindKey)) << c.what;
    EXPECT_EQ(Text(c.kindKey).find(u"MISSING"), std::u16string::npos) << c.what;
    const auto* icon = dynamic_cast<ImageWnd*>(Town().FindChildByName(CStr("LevelIco")));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetImage() == rend::INVALID_HANDLE, !c.levelIcon) << c.what;
  }

  // No record has come for this id: zeros, no next amounts, level 1, owner 0.
  Town().SetTown(987654, 4, CStrW(u"Nowhere"), 0, CStr("Town"));
  Town().OnInitModal();
  EXPECT_EQ(Caption("GoldCurLbl"), u"0");
  for (const char* next : {"GoldNextLbl", "StoneNextLbl", "FoodNextLbl", "WoodNextLbl"}) EXPECT_EQ(Caption(next), u"-");
  EXPECT_EQ(Caption("PopulLbl"), u"0/0");
  EXPECT_EQ(Caption("LevelLbl"), u"1");
  EXPECT_EQ(Town().GetRelation(), Server().GetRelation(m_LocalBelong, 0));
  EXPECT_EQ(Town().GetUnitsList()->GetCount(), 0) << "no rows of the town shown before";
  EXPECT_TRUE(Town().GetOffers().empty());
}

TEST_F(TownWindow, ALeftClickAndYesBuysOnceAndTheServersGoldFalls) {
  Talk("Hometown");
  Shot();
  UnitItemWnd* offer = Offer(Model("Swordsmen"));
  ASSERT_NE(offer, nullptr);
  const int32_t price = offer->m_offer.price;
  ASSERT_GT(price, 0);
  const int32_t gold = Mage().Gold;
  Press(*offer, AE_LBUTTON);
  ASSERT_EQ(m_questions.texts.size(), 1u);
  EXPECT_EQ(m_questions.texts[0], Text("buyTroop"));
  const std::vector<SentCommand> sent = Sent(CNT_CMD_BUYTROOP);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].ObjID, -1);
  EXPECT_EQ(FieldAt(CNT_CMD_BUYTROOP, 6), TownId("Hometown"));
  EXPECT_EQ(FieldAt(CNT_CMD_BUYTROOP, 10), Model("Swordsmen"));
  Frames(3);
  EXPECT_EQ(Mage().Gold, gold - price);
  EXPECT_EQ(g_playerState.gold, gold - price) << "the client heard of it";
  Shot();
  EXPECT_EQ(Caption("GoldValue"), std::u16string(CStrW(gold - price).c_str()));

  m_questions.answer = 2;
  Press(*Offer(Model("Swordsmen")), AE_LBUTTON);
  EXPECT_TRUE(Sent(CNT_CMD_BUYTROOP).empty()) << "no means no";
}

TEST_F(TownWindow, AnEnemysTownGreysAndLocksItsOffers) {
  Talk("Foeburg");
  Shot();
  EXPECT_EQ(Town().GetRelation(), TownWnd::REL_ENEMY);
  EXPECT_EQ(Caption("TolerLbl"), Text("enemy"));
  auto* band = dynamic_cast<ImageWnd*>(Town().FindChildByName(CStr("TolerBg")));
  ASSERT_NE(band, nullptr);
  EXPECT_GE(band->GetImage(), 0);
  EXPECT_EQ(band->GetImage(), Town().GetBackground(TownWnd::REL_ENEMY));
  EXPECT_NE(Town().GetBackground(TownWnd::REL_ENEMY), Town().GetBackground(TownWnd::REL_ALLY));
  ASSERT_TRUE(Town().GetUnitsList()->m_locked);
  ASSERT_GE(Town().GetUnitsList()->GetCount(), 2);
  auto* second = dynamic_cast<UnitItemWnd*>(Town().GetUnitsList()->GetItem(1).windows[0]);
  ASSERT_NE(second, nullptr);
  Press(*second, AE_LBUTTON);
  Press(*second, AE_RBUTTON);
  EXPECT_TRUE(m_questions.texts.empty());
  EXPECT_TRUE(Sent(CNT_CMD_BUYTROOP).empty());
  EXPECT_EQ(Town().GetBox(), nullptr) << "no description opens";
  EXPECT_EQ(Town().GetUnitsList()->GetSelected(), 1) << "the click still selects";
}

TEST_F(TownWindow, ABuyAskedWhileTheOffersAreRebuiltUsesTheModelAskedFor) {
  Talk("Hometown");
  Shot();
  const int32_t swordsmen = Model("Swordsmen");
  // The question box's loop handles the town's new troop list, which replaces every row.
  m_questions.whileOpen = [this] { Town().FillUnitsList(); };
  Press(*Offer(swordsmen), AE_LBUTTON);
  ASSERT_EQ(m_questions.texts.size(), 1u);
  const std::vector<SentCommand> sent = Sent(CNT_CMD_BUYTROOP);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Param2, swordsmen);
  EXPECT_EQ(sent[0].Param1, TownId("Hometown"));
  Frames(1);

  // The description box's "Buy", pressed twice: two requests, and the box stays.
  auto* box = new TownMsgBox(RectAt(0.0f, 0.0f, 300.0f, 400.0f), CStrW(u"details"), Offer(swordsmen)->m_offer);
  Town().AddChild(box);
  m_questions.texts.clear();
  Town().Buy(box);
  Town().Buy(box);
  EXPECT_EQ(Sent(CNT_CMD_BUYTROOP).size(), 2u);
  EXPECT_TRUE(Town().IsDirectChild(box));
  Frames(1);
  m_questions.whileOpen = [this] { Town().ClearUnitsList(); };
  Town().Buy(Offer(swordsmen));
  EXPECT_TRUE(Sent(CNT_CMD_BUYTROOP).empty()) << "the offer went while the question was open";
  Town().RemoveChild(box);
  delete box;
}

TEST_F(TownWindow, ARightClickOnAnOfferedQuestAndYesSubscribesAndTheLogShowsIt) {
  const int32_t home = TownId("Hometown");
  QuestEntry offered;
  offered.text = u"Clear the road";
  offered.detailText = u"Wolves wait by the ford.";
  offered.dialogStringId = 5;
  offered.questId = 9;
  offered.townId = home;
  offered.mainquest = 1;
  m_game.GetMirrors().TownQuests().push_back(offered);
  Talk("Hometown");
  Shot();
  QuestListWnd* quests = Town().GetQuestList();
  ASSERT_EQ(quests->GetCount(), 1);
  EXPECT_EQ(std::u16string(quests->Row(0)->m_captionColor.c_str()), u"@fffed11b");

  m_questions.answer = 2;
  Press(*quests->Row(0), AE_RBUTTON);
  EXPECT_TRUE(Sent(CNT_CMD_TOWNQUEST_SUBSCRIBE).empty()) << "cancelled";

  m_questions.answer = 1;
  // While the question is open, more quests arrive and the rows are rebuilt.
  m_questions.whileOpen = [this, home] {
    QuestEntry other;
    other.dialogStringId = 6;
    other.townId = home;
    for (int i = 0; i < 40; ++i) m_game.GetMirrors().TownQuests().push_back(other);
    Town().FillQuestList();
  };
  Press(*quests->Row(0), AE_RBUTTON);
  const std::vector<SentCommand> sent = Sent(CNT_CMD_TOWNQUEST_SUBSCRIBE);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(FieldAt(CNT_CMD_TOWNQUEST_SUBSCRIBE, 6), home);
  EXPECT_EQ(FieldAt(CNT_CMD_TOWNQUEST_SUBSCRIBE, 10), 5);
  EXPECT_EQ(FieldAt(CNT_CMD_TOWNQUEST_SUBSCRIBE, 14), 9);

  // The server's answer starts the quest in the player's log.
  CTownQuestInfoPacket start;
  start.hdr.ObjID = home;
  start.hdr.Command = SRV_CMD_STARTQUEST;
  start.QuestID = 5;
  start.TargetID = 9;
  m_game.DispatchServerPacket(&start.hdr, sizeof(start));
  QuestLog& log = *m_gameWindows->GetQuestLog();
  log.OnInitModal();
  ASSERT_EQ(log.GetList()->GetCount(), 1);
  EXPECT_EQ(log.GetList()->Row(0)->Entry()->questId, 9);
}

TEST_F(TownWindow, ARightClickOpensTheDescriptionAndARebuildOfTheOffersClosesIt) {
  Talk("Hometown");
  Shot();
  UnitItemWnd* offer = Offer(Model("Swordsmen"));
  ASSERT_NE(offer, nullptr);
  const TroopOffer asked = offer->m_offer;
  std::u16string shown;
  bool boxWasOpen = false;
  Doer doer;
  doer.Create(CStrW(), 0, CRect(1.0f, 1.0f), 0);
  doer.action = [this, &shown, &boxWasOpen] {
    TownMsgBox* box = Town().GetBox();
    boxWasOpen = box && m_game.IsShownModal(box);
    if (box && box->GetFirstChildWnd()) shown = Std(FindTextBox(*box));
    // The town's troop list comes again while the description is open.
    Town().FillUnitsList();
  };
  Hit(*offer, AE_RBUTTON);
  static_cast<WndStation&>(m_game).PostCommand(&doer, &doer, 1);
  Pump();
  EXPECT_TRUE(boxWasOpen) << "the description ran modally";
  EXPECT_NE(shown.find(std::u16string(Text("HP")) + u"  " + Std(CStrW(asked.hitPoints)) + u"|"), std::u16string::npos)
      << "shown: " << std::string(shown.begin(), shown.end());
  EXPECT_NE(shown.find(std::u16string(Text("Price")) + u"  " + Std(CStrW(asked.price)) + u"|"), std::u16string::npos);
  EXPECT_EQ(Town().GetBox(), nullptr) << "the rebuild closed it";
  EXPECT_FALSE(Town().GetOffers().empty());
  EXPECT_TRUE(Sent(CNT_CMD_BUYTROOP).empty());
}

TEST_F(TownWindow, QuestsArrivingWhileTheLogIsOpenShowAtOnce) {
  std::vector<QuestEntry>& log = m_game.GetMirrors().QuestLog();
  log.resize(3);
  for (int32_t i = 0; i < 3; ++i) log[static_cast<size_t>(i)].dialogStringId = 100 + i;
  log.shrink_to_fit();
  std::vector<int32_t> rows;
  Doer doer;
  doer.Create(CStrW(), 0, CRect(1.0f, 1.0f), 0);
  doer.action = [this, &rows] {
    QuestLog& open = *m_gameWindows->GetQuestLog();
    rows.push_back(open.GetList()->GetCount());
    for (int32_t quest = 0; quest < 20; ++quest) {
      CTownQuestInfoPacket start;
      start.hdr.ObjID = TownId("Hometown");
      start.hdr.Command = SRV_CMD_STARTQUEST;
      start.QuestID = 200 + quest;
      start.TargetID = quest;
      m_game.DispatchServerPacket(&start.hdr, sizeof(start));
      rows.push_back(open.GetList()->GetCount());
    }
    // Every row reads its entry where the vector keeps it now.
    for (int32_t i = 0; i < open.GetList()->GetCount(); ++i) {
      EXPECT_NE(open.GetList()->Row(i)->Entry(), nullptr);
    }
    Shot();
    open.CloseModal(ModalWnd::RESULT_NONE);
  };
  static_cast<WndStation&>(m_game).PostCommand(&doer, &doer, 1);
  m_gameWindows->RunQuestLog();
  ASSERT_EQ(rows.size(), 21u) << "the log ran and the quests came while it was open";
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], static_cast<int32_t>(3 + i));
  EXPECT_FALSE(m_game.IsShownModal(m_gameWindows->GetQuestLog()));
}

}  // namespace
}  // namespace level_tests
