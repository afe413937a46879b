// The spell book, its slots and the quick-spell labels against a headless game server: the
// player's packets reach the book through the client's dispatch, the book's commands are read
// back from the client's outgoing queue and then handled by the server as the player's. Mouse
// and keys reach the book through the window station while it runs modally.
#include "viskor/ui_game/SpellBook.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Server/gameserver/GMagicModelProperties.h"
#include "Server/player/PlayerFixture.h"
#include "core/AppEvent.h"
#include "core/EngineCfg.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "engine/ui/WndStation.h"
#include "platform/sound/RecordingSoundManager.h"
#include "support/EngineTest.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ViewInput.h"
#include "viskor/ui_game/GameWindows.h"
#include "viskor/ui_game/MagicLabel.h"
#include "viskor/ui_game/SpellSlotWnd.h"

namespace {

using client_tests::ReadCommands;
using client_tests::SentCommand;

// The book's place on the screen, as the dialog file puts it.
constexpr int kBookX = 112;
constexpr int kBookY = 84;

// The message boxes the book shows, and the answer they give.
std::vector<std::u16string> g_boxes;
// The value RecordBox returns for each box. With 1 the learning test sends its request; SetUp puts
// it back to 1 before each test.
int g_boxAnswer = 1;
// Handed to CreateSpellBook as a bare function, which carries no object with it, so the texts and
// the answer live at namespace level.
int RecordBox(const CStrW&, const CStrW& text, int32_t) {
  g_boxes.emplace_back(text.c_str());
  return g_boxAnswer;
}

// The client whose event ring a test pumps: a pump runs everything posted before it.
class PumpedVokaris final : public CVokaris {
 public:
  // Both numbers lie at the far end of the user range, and OnUserEvent takes them before the
  // client does; a client event with either number would never reach CVokaris.
  static constexpr int32_t kEndPump = AE_USER + 0x7FFF;
  static constexpr int32_t kRunSteps = AE_USER + 0x7FFE;

  // Puts an end marker behind everything already in the ring and runs the loop until OnUserEvent
  // meets it. It also works inside RunOpen's steps, where the marker ends only this inner loop and
  // the book stays modal.
  void Pump() {
    PostEvent(kEndPump, 0, 0, 0, 0);
    RunModal();
  }
  // Runs the book modally with the steps as its first event; the book's result (99: the steps
  // left it open).
  int RunOpen(SpellBook& book, std::function<void()> steps) {
    // The steps are stored and their event posted before DoModal, because DoModal returns only
    // when the book has closed. The event is already waiting when the modal loop starts.
    m_steps = std::move(steps);
    PostEvent(kRunSteps, 0, 0, 0, 0);
    return DoModal(&book);
  }
  // Takes the two test events and passes the rest on to the client, so the commands that the
  // book's windows post are handled as in the running game.
  int OnUserEvent(const AppEvent& event) override {
    if (event.type == kEndPump) {
      EndModalLoop();
      return 1;
    }
    if (event.type != kRunSteps) return CVokaris::OnUserEvent(event);
    m_steps();
    // The steps may have closed the book themselves, by Escape or by arming a spell. Then 99 isn't
    // given and RunOpen returns the book's own result, such as the 0 in the mana test.
    if (ModalWnd* top = GetTopModal()) top->CloseModal(99);
    return 1;
  }
  void Mouse(int32_t type, int x, int y, int32_t down = 0) {
    // The position is packed as y in the high 16 bits and x in the low 16: (1000, 20) becomes
    // 0x001403E8. The mask keeps the upper bits of a negative x out of y.
    const auto word = static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFFu));
    // The event goes straight to the handler, and the pump then runs whatever the handler posted,
    // so a test can look at the result as soon as the call returns.
    HandleEvent(AppEvent{0.0, type, word, down, 0, 0, 0});
    Pump();
  }
  // A press at the start, one move to the target and a release there. Each step is pumped before
  // the next, so the drag has begun by the time the release arrives.
  void Drag(int x0, int y0, int x1, int y1) {
    Mouse(AE_LBUTTON, x0, y0, 1);
    Mouse(AE_MOUSEMOVE, x1, y1);
    Mouse(AE_LBUTTON, x1, y1, 0);
  }
  void Press(uint8_t scanCode) {
    // The scan code sits in the top byte of the event's word: Tab, 15, becomes 0x0F000000.
    HandleEvent(AppEvent{0.0, AE_KEYDOWN, static_cast<int32_t>(static_cast<uint32_t>(scanCode) << 24), 0, 0, 0, 0});
    HandleEvent(AppEvent{0.0, AE_KEYUP, static_cast<int32_t>(static_cast<uint32_t>(scanCode) << 24), 0, 0, 0, 0});
    Pump();
  }

 private:
  std::function<void()> m_steps;
};

// A game folder of the test's own with the dialog file and the strings of the sample data and
// the two sound tables; the file system and the working directory point at it meanwhile.
class DataFolder {
 public:
  // Builds the folder first and then switches the working directory and the kernel's file system
  // to it. The kernel must exist by then, as its pointer is read and replaced here.
  DataFolder() {
    char buffer[4096];
    // If the directory can't be read the member stays empty, and the destructor then leaves the
    // working directory as it is.
    if (getcwd(buffer, sizeof buffer)) m_previousDirectory = buffer;
    for (const char* file : {"data/if/dialogs/SpellBook.xml", "data/if/strings/uiEditStrings.xml"}) {
      m_root.Write(file, testing_support::ReadFile(std::string(VISKORD_SOURCE_DIR) + "/" + file));
    }
    // Spark has a description, Flame has none, and Comet matches no spell of the fixture. The
    // description test relies on the missing Flame.
    m_root.Write("data/if/diz/spell_diz.xml",
                 "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<magic_description>\n"
                 "  <Item id=\"Spark\" diz=\"A small flash\"/>\n  <Item id=\"Comet\" diz=\"Not in this level\"/>\n"
                 "</magic_description>\n");
    // Each table holds one sound, and the two file names differ, so PlayedFiles tells an armed
    // spell from a mana warning.
    m_root.Write("data/models/EventSound.xml",
                 "<?xml version=\"1.0\" ?>\n<EventSound><Item id=\"SELECT_QUICKSPELL\" file=\"select.wav\"/></EventSound>\n");
    m_root.Write("data/models/PlayerSound.xml",
                 "<?xml version=\"1.0\" ?>\n<PlayerSound><Item id=\"LOW_MANA\" file0=\"lowmana.wav\"/></PlayerSound>\n");
    EXPECT_EQ(chdir(m_root.Path().c_str()), 0);
    // The path is relative, so the working directory has to be the new folder before this call.
    m_fileSystem.AddDirectory("data", "*.*");
    m_previousFileSystem = g_Kernel->m_fileSystem;
    g_Kernel->m_fileSystem = &m_fileSystem;
  }
  ~DataFolder() {
    // The kernel must stop pointing at m_fileSystem here, because the members are destroyed right
    // after this body.
    g_Kernel->m_fileSystem = m_previousFileSystem;
    if (!m_previousDirectory.empty()) {
      // The process leaves the folder while m_root still exists.
      EXPECT_EQ(chdir(m_previousDirectory.c_str()), 0);
    }
  }
  // A copy would put the kernel's file system and the directory back a second time.
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

 private:
  testing_support::TempDir m_root;
  FileSystem m_fileSystem;
  FileSystem* m_previousFileSystem = nullptr;
  std::string m_previousDirectory;
};

// School 0 holds Spark and Flame at level 0 and Blaze at level 1 (it needs Spark); school 1
// holds Heal at level 0; Quake has a level no page has. The player's rank is 2 in every school,
// the bar has three places and a level-0 spell costs 10 experience.
class SpellBookTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // The manager records the calls made to it. It is published through the global pointer before
    // InitMedia, and the sound setting is switched on, with its old text kept for TearDown.
    m_sound = std::make_unique<RecordingSoundManager>(g_Kernel);
    vokSoundManager = m_sound.get();
    m_soundSetting = g_Kernel->GetEngineCfg().m_sndEnable.GetText();
    g_Kernel->GetEngineCfg().m_sndEnable.SetValue("1");
    spark = Spell("Spark", 0, 0, 20);
    flame = Spell("Flame", 0, 0, 30);
    blaze = Spell("Blaze", 0, 1, 50);
    heal = Spell("Heal", 1, 0, 10);
    quake = Spell("Quake", 2, 7, 10);
    // Blaze is the only spell here with a requirement; the refusal test and the tooltip test both
    // use it.
    Magic(blaze).RequiredMagicNums = {spark};
    // Indexed by spell level: Spark at level 0 costs the 10 experience that the learning test
    // finds in the question.
    Container().m_GameRules.SpellCost = {10, 25, 40, 60, 80};
    auto* record = new GPlayerModelProperties();
    // Quick places 0 to 2 are open. The dialog has five, so 3 and 4 stay closed.
    record->quickspell_size = 3;
    record->magic_skill = 5;
    player = CreatePlayer(AddPlayerModel(record));
    ASSERT_NE(player, nullptr);
    player->School_Rank = 2;
    player->Cur_Exp = 5000.0f;
    m_server->LoadLevel(SmartNetManager::MODE_LOCAL, CStr());
    ASSERT_TRUE(m_game.InitMedia());
    m_game.LoadStrings(CStr("data\\if\\strings\\uiEditStrings.xml"));
    m_game.SetInGameWindows(&m_windows);
    // The mirrors and the variables set below outlive a single test, so each test starts by
    // clearing them.
    m_game.GetMirrors().Clear();
    CommandState = CS_NONE;
    m_SpellId = -1;
    m_SpellType = 0;
    g_boxes.clear();
    g_boxAnswer = 1;
    // The book belongs to m_windows; the fixture only keeps its address.
    book = &m_windows.CreateSpellBook(CStr(SpellBook::kDialogFile), nullptr, &RecordBox);
    // The client gets the player's first state here, so a test that never calls Open still finds
    // the number of open quick places known.
    Deliver();
  }
  void TearDown() override {
    // The client lets go of the windows before anything else is taken down, since m_windows is a
    // member of this fixture.
    m_game.SetInGameWindows(nullptr);
    m_game.GetMirrors().Clear();
    m_game.DoneMedia();
    // m_sound dies with the fixture after TearDown, so the global pointer is cleared here, once
    // DoneMedia has run.
    vokSoundManager = nullptr;
    g_Kernel->GetEngineCfg().m_sndEnable.SetValue(m_soundSetting.c_str());
    CommandState = CS_NONE;
    m_SpellId = -1;
    m_LocalBelong = 1000;
    PlayerTest::TearDown();
  }

  // Registers a spell and returns its model number. That number is the spell's identity
  // throughout: in the player's list, in the packets and in the slots.
  int32_t Spell(const char* name, int32_t school, int32_t level, int32_t manaCost) {
    auto* record = new GMagicModelProperties();
    record->MagicSchool = school;
    record->Level = level;
    record->ManaCost = manaCost;
    return AddModel(name, "GFlyMagic", record);
  }
  // Takes only numbers returned by Spell, because the cast expects the properties type that Spell
  // creates.
  GMagicModelProperties& Magic(int32_t model) {
    return *dynamic_cast<GMagicModelProperties*>(Container().m_Models.GetModel(static_cast<uint32_t>(model)).Properties);
  }
  // The player's state as the server sends it, through the client's dispatch.
  void Deliver() {
    // The server writes its packets to the player's queue; they are taken from there and
    // dispatched as raw bytes, so the client reads them the way it reads network data.
    player->SendState();
    for (const Sent& sent : TakePackets()) {
      m_game.DispatchServerPacket(reinterpret_cast<const SimpleNetPacket*>(sent.Bytes.data()), sent.Bytes.size());
    }
  }
  // The commands the client posted since the last call; they stay queued for the server.
  std::vector<SentCommand> Posted() {
    // Reading leaves the queue as it is, so each call sees the whole of it and m_seen tells how
    // much was returned before. With three commands queued and m_seen at 2, only the third is
    // fresh. The minimum keeps the start inside the queue if it has become shorter.
    const std::vector<SentCommand> all = ReadCommands(SmartNetManager::g_NetManager->ClientToServer());
    const std::vector<SentCommand> fresh(all.begin() + static_cast<long>(std::min(m_seen, all.size())), all.end());
    m_seen = all.size();
    return fresh;
  }
  // The player's client sends the command; the server handles it with all the client queued.
  void Command(uint8_t command, int32_t arg1, int32_t arg2 = 0) {
    PlayerTest::Command(command, arg1, arg2);
    // The server has emptied the queue, so counting starts again from its beginning.
    m_seen = 0;
  }
  // The server handles what the client sent, then sends the player's state back.
  void Serve() {
    // The order matters: the server must act before its state is sent. The delivered state can
    // make the book post new commands, which wait for the next Posted or Serve.
    m_server->ProcessClientCommands();
    m_seen = 0;
    Deliver();
  }
  // The first opening as the client makes it: the book built, the shown school asked for.
  void Open() {
    // Building the book comes first, so that the page the server sends in answer has slots to
    // fill.
    book->OnInitModal();
    Command(CNT_CMD_CHANGESCHOOL, -1);
    Deliver();
  }
  std::vector<int32_t> States(int32_t row) const {
    std::vector<int32_t> states;
    for (const SpellSlotWnd* slot : book->Row(row)) states.push_back(slot->m_State);
    return states;
  }
  std::vector<int32_t> Models(int32_t row) const {
    std::vector<int32_t> models;
    for (const SpellSlotWnd* slot : book->Row(row)) models.push_back(slot->m_Model);
    return models;
  }
  // The centre of a slot on the screen.
  static int X(const SpellSlotWnd* slot) { return kBookX + static_cast<int>(slot->GetRect().x + slot->GetRect().w / 2); }
  // Slot rectangles are relative to the book, so the book's own place is added to get the screen
  // position that Mouse expects.
  static int Y(const SpellSlotWnd* slot) { return kBookY + static_cast<int>(slot->GetRect().y + slot->GetRect().h / 2); }
  // A learnt spell at the quick place, as if the player had put it there before.
  void OnBar(int32_t place, int32_t model) {
    // The spell is put straight into the player's list, so no experience is spent and no required
    // spell is checked. Only the placing goes through the server.
    player->Spells.push_back(model);
    Command(CNT_CMD_QUICKSET, model, place);
    Deliver();
  }
  std::vector<std::string> PlayedFiles() const {
    std::vector<std::string> files;
    // The recorded calls hold sound handles; turned into file names in playing order, they can be
    // compared with the sound tables.
    for (const SoundCall& call : m_sound->CallsOf("PlaySound1")) files.push_back(m_sound->FileOf(call.sound));
    return files;
  }

  // Declared first, so the folder is in place before the client and the windows are built and goes
  // only after them.
  DataFolder m_data;
  PumpedVokaris m_game;
  // Built on m_game and therefore declared after it; it is destroyed before the client it refers
  // to.
  GameWindows m_windows{m_game};
  std::unique_ptr<RecordingSoundManager> m_sound;
  std::string m_soundSetting;
  SpellBook* book = nullptr;
  GPlayer* player = nullptr;
  int32_t spark = -1, flame = -1, blaze = -1, heal = -1, quake = -1;

 private:
  // How many commands in the client's queue Posted has already returned. Whatever empties the
  // queue must set it back to 0.
  std::size_t m_seen = 0;
};

std::vector<uint8_t> CommandsOf(const std::vector<SentCommand>& sent) {
  std::vector<uint8_t> commands;
  for (const SentCommand& c : sent) commands.push_back(c.Command);
  return commands;
}

TEST_F(SpellBookTest, TheDialogGivesEveryRowItsPlacesAndFivePlacesForQuickSpells) {
  for (int32_t row = 0; row < SpellBook::kRows; ++row) {
    EXPECT_EQ(static_cast<int32_t>(book->Row(row).size()), SpellBook::kPlaces[row]) << row;
  }
  EXPECT_EQ(book->QuickSlots().size(), 5u);
  EXPECT_EQ(book->FindChildByName(CStr("spellbuy11")), nullptr) << "the placeholder is replaced";
  EXPECT_EQ(book->Row(0)[0]->m_id, SpellBook::CMD_SELECT);
  // The ids run on from row to row, so the first place of row 4 comes after the 14 places of rows
  // 0 to 3.
  EXPECT_EQ(book->Row(4)[0]->m_id, SpellBook::CMD_SELECT + 14);
  EXPECT_EQ(book->QuickSlots()[4]->m_id, SpellBook::CMD_QUICK_CAST + 4);
  EXPECT_EQ(book->GetSchool(), 0);
  // School 0 is shown, so its window has no tint while that of another school is dimmed.
  EXPECT_EQ(book->FindChildByName(CStr("chaos"))->m_color, 0);
  EXPECT_EQ(static_cast<uint32_t>(book->FindChildByName(CStr("energy"))->m_color), SpellBook::kDimTint);
}

TEST_F(SpellBookTest, ASpellLearntThroughTheServerGoesToTheFirstFreeQuickPlace) {
  // Heal takes quick place 0, which makes place 1 the first free one for Spark.
  OnBar(0, heal);
  Open();
  ASSERT_TRUE(book->IsInitialised());
  EXPECT_EQ(Models(0), (std::vector<int32_t>{spark, flame, -1, -1, -1}));
  // The last three places have no spell and still get 0, because an open row gives its state to
  // empty places too. Rank 2 opens rows 0 and 1, and row 2 shows -1.
  EXPECT_EQ(States(0), (std::vector<int32_t>{0, 0, 0, 0, 0})) << "rank 2 opens the first two rows";
  EXPECT_EQ(States(2), (std::vector<int32_t>{-1, -1, -1}));
  EXPECT_EQ(book->Row(2)[0]->GetTooltip(), CStrW(u"This place opens at magic skill @fffed11b10"));

  book->Row(0)[0]->OnLButton(1, CVector2(5.0f, 5.0f));
  // The choice travels through the event ring, so GetSelected shows it only after the pump.
  m_game.Pump();
  EXPECT_EQ(book->GetSelected(), book->Row(0)[0]);
  EXPECT_TRUE(Posted().empty()) << "choosing a spell asks nothing of the server";

  book->OnCommand(book->FindChildByName(CStr("learn")), SpellBook::CMD_LEARN, SpellBook::CMD_LEARN);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], u"Learn this spell for @fffed11b10@ffffffff experience?");
  std::vector<SentCommand> sent = Posted();
  ASSERT_EQ(CommandsOf(sent), std::vector<uint8_t>{CNT_CMD_LEARNSPELL});
  EXPECT_EQ(sent[0].Param1, spark);

  // The first round teaches Spark and sends the state back. Seeing Spark learnt, the book asks for
  // a quick place by itself, and the second Serve below carries that out.
  Serve();
  EXPECT_EQ(book->Row(0)[0]->m_State, SpellSlotWnd::kLearnt) << "the magic-info packet lists it";
  EXPECT_EQ(book->Row(0)[1]->m_State, SpellSlotWnd::kLearnable);
  sent = Posted();
  ASSERT_EQ(CommandsOf(sent), std::vector<uint8_t>{CNT_CMD_QUICKSET});
  EXPECT_EQ(sent[0].Param1, spark);
  EXPECT_EQ(sent[0].Param2, 1) << "place 0 holds Heal";

  Serve();
  EXPECT_EQ(book->QuickSlots()[1]->m_Model, spark);
  EXPECT_FALSE(book->QuickSlots()[1]->HasStyle(WND_NODRAW));
  ASSERT_NE(m_windows.GetQuickSpellLabel(1), nullptr);
  EXPECT_EQ(m_windows.GetQuickSpellLabel(1)->m_Model, spark);
  // The bar has three places, so place 2 is open and place 3 is closed. Both are hidden, since
  // neither holds a spell.
  EXPECT_TRUE(book->QuickSlots()[2]->HasStyle(WND_NODRAW)) << "open but empty";
  EXPECT_TRUE(book->QuickSlots()[3]->HasStyle(WND_NODRAW)) << "closed";
}

TEST_F(SpellBookTest, ASpellWhoseRequiredSpellIsNotLearntIsNotRequested) {
  Open();
  // The first place of row 1 is Blaze, which needs Spark. It can be chosen although it can't be
  // learnt yet.
  book->Row(1)[0]->OnLButton(1, CVector2(5.0f, 5.0f));
  m_game.Pump();
  ASSERT_EQ(book->GetSelected(), book->Row(1)[0]);
  book->OnCommand(book, SpellBook::CMD_LEARN, SpellBook::CMD_LEARN);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], u"Learn these spells first:@fffed11b|Spark");
  EXPECT_TRUE(Posted().empty());
  // A client that asks all the same is refused by the server.
  Command(CNT_CMD_LEARNSPELL, blaze);
  EXPECT_TRUE(player->Spells.empty());
}

TEST_F(SpellBookTest, DragsSetChangeAndDeleteQuickPlaces) {
  OnBar(0, heal);
  OnBar(1, flame);
  // Spark is learnt but on no quick place, so it is the one spell that a drag may add.
  player->Spells.push_back(spark);
  Open();
  ASSERT_EQ(book->Row(0)[0]->m_State, SpellSlotWnd::kLearnt);
  const std::vector<SpellSlotWnd*>& quick = book->QuickSlots();
  ASSERT_EQ(quick[0]->m_Model, heal);
  std::vector<std::vector<SentCommand>> sent;
  // The drags run while the book is modal, because the window station passes the mouse to it only
  // then. The server handles nothing between them, so the book shows Heal at 0, Flame at 1 and
  // place 2 empty throughout.
  const int result = m_game.RunOpen(*book, [&] {
    m_game.Drag(X(book->Row(0)[0]), Y(book->Row(0)[0]), X(quick[2]), Y(quick[2]));
    sent.push_back(Posted());
    m_game.Drag(X(book->Row(0)[1]), Y(book->Row(0)[1]), X(quick[2]), Y(quick[2]));
    sent.push_back(Posted());
    m_game.Drag(X(quick[0]), Y(quick[0]), X(quick[1]), Y(quick[1]));
    sent.push_back(Posted());
    // Height 20 lies above the book's top edge at 84, so the spell is dropped outside the book and
    // leaves its quick place.
    m_game.Drag(X(quick[1]), Y(quick[1]), 1000, 20);
    sent.push_back(Posted());
    EXPECT_EQ(book->GetDragImage(), nullptr);
  });
  EXPECT_EQ(result, 99);
  ASSERT_EQ(sent.size(), 4u);
  ASSERT_EQ(CommandsOf(sent[0]), std::vector<uint8_t>{CNT_CMD_QUICKSET});
  EXPECT_EQ(sent[0][0].Param1, spark);
  EXPECT_EQ(sent[0][0].Param2, 2);
  EXPECT_TRUE(sent[1].empty()) << "Flame is on the bar already";
  ASSERT_EQ(CommandsOf(sent[2]), std::vector<uint8_t>{CNT_CMD_QUICKCHANGE});
  EXPECT_EQ(sent[2][0].Param1, 0);
  EXPECT_EQ(sent[2][0].Param2, 1);
  ASSERT_EQ(CommandsOf(sent[3]), std::vector<uint8_t>{CNT_CMD_QUICKDELETE});
  EXPECT_EQ(sent[3][0].Param1, 1);
  // The drag source is static and would carry over into later drags if it stayed set.
  EXPECT_EQ(SpellSlotWnd::s_DragSource, nullptr);
}

TEST_F(SpellBookTest, TabTurnsFromTheSchoolShownAndTheNumberKeysAskForASchool) {
  Open();
  std::vector<int32_t> asked;
  m_game.RunOpen(*book, [&] {
    // No answer is delivered between the two presses, so the book still shows school 0 and both
    // ask for school 1. The turn starts from the school shown, not from the one last asked for.
    for (uint8_t key : {uint8_t{15}, uint8_t{15}}) {
      m_game.Press(key);
      for (const SentCommand& c : Posted()) asked.push_back(c.Param1);
    }
    for (int32_t school : {1, 2}) {
      // The server handles the waiting Tab requests first and this one last, so this school is the
      // one that ends up shown. Tab then asks for 2 from school 1, and from school 2 it wraps
      // round to 0.
      Command(CNT_CMD_CHANGESCHOOL, school);
      Deliver();
      EXPECT_EQ(book->GetSchool(), school);
      m_game.Press(15);
      for (const SentCommand& c : Posted()) asked.push_back(c.Param1);
    }
    // Scan codes 2, 3 and 4 are the keys 1, 2 and 3, and they ask for schools 0, 1 and 2.
    for (uint8_t key : {uint8_t{2}, uint8_t{3}, uint8_t{4}}) {
      m_game.Press(key);
      for (const SentCommand& c : Posted()) asked.push_back(c.Param1);
    }
    m_game.Press(1);
  });
  EXPECT_EQ(asked, (std::vector<int32_t>{1, 1, 2, 0, 0, 1, 2})) << "school 0 shown twice, then 1, then 2";
  EXPECT_FALSE(m_game.IsModal(book)) << "Escape closed it";
}

TEST_F(SpellBookTest, ExactlyEnoughManaArmsTheSpellAndOnePointLessWarns) {
  player->Spells.push_back(spark);
  // One point below Spark's cost of 20; the second half of the test gives exactly 20.
  player->Mana = 19.0f;
  Open();
  ASSERT_EQ(book->Row(0)[0]->m_ManaCost, 20);
  const SpellSlotWnd* slot = book->Row(0)[0];
  const int open = m_game.RunOpen(*book, [&] {
    m_game.Mouse(AE_RBUTTON, X(slot), Y(slot), 1);
    m_game.Mouse(AE_RBUTTON, X(slot), Y(slot), 0);
  });
  EXPECT_EQ(open, 99) << "too little mana: the book stays open";
  EXPECT_EQ(PlayedFiles(), std::vector<std::string>{"lowmana.wav"});
  EXPECT_EQ(CommandState, CS_NONE);

  player->Mana = 20.0f;
  // Mana changes on the server's player, and the client learns of it only from the delivered
  // state.
  Deliver();
  const int armed = m_game.RunOpen(*book, [&] {
    m_game.Mouse(AE_RBUTTON, X(slot), Y(slot), 1);
    m_game.Mouse(AE_RBUTTON, X(slot), Y(slot), 0);
  });
  // The book closed itself with 0 when the spell was armed; 99 would mean that it was still open
  // after the click.
  EXPECT_EQ(armed, 0);
  EXPECT_EQ(PlayedFiles(), (std::vector<std::string>{"lowmana.wav", "select.wav"}));
  EXPECT_EQ(CommandState, CS_SPELL);
  EXPECT_EQ(m_SpellId, spark);
  EXPECT_EQ(m_SpellType, SpellBook::kSourceBook);
  // The E key casts it again; after a reset it does nothing.
  CommandState = CS_NONE;
  EXPECT_EQ(book->CastSelected(), 1);
  EXPECT_EQ(CommandState, CS_SPELL);
  book->Reset();
  CommandState = CS_NONE;
  EXPECT_EQ(book->CastSelected(), 0);
  EXPECT_EQ(CommandState, CS_NONE);
}

TEST_F(SpellBookTest, AMagicInfoPacketOfABadSchoolOrSpellChangesNothing) {
  player->Spells.push_back(spark);
  Open();
  // Flame is chosen beforehand, so a packet that wrongly redraws the page would show in the lost
  // choice as well.
  book->Row(0)[1]->OnLButton(1, CVector2(5.0f, 5.0f));
  m_game.Pump();
  ASSERT_EQ(book->GetSelected(), book->Row(0)[1]);
  const std::vector<int32_t> before = States(0);
  struct Case {
    const char* name;
    uint8_t school;
    int16_t spell;
  };
  // Each case has one fault. The first has a bad school; the others name school 1, which is valid
  // and not the one shown, so a packet accepted by mistake would turn the page. Quake's level 7
  // has no row.
  const Case cases[] = {{"school 7", 7, -1},
                        {"unknown model", 1, 999},
                        {"negative model", 1, -5},
                        {"level past the page", 1, static_cast<int16_t>(quake)}};
  for (const Case& c : cases) {
    CMagicInfoPacket packet;
    packet.hdr.Command = SRV_CMD_MAGICINFO;
    packet.School = c.school;
    packet.Spells[0] = c.spell;
    m_game.DispatchServerPacket(&packet.hdr, sizeof packet);
    EXPECT_EQ(book->GetSchool(), 0) << c.name;
    EXPECT_EQ(book->GetSelected(), book->Row(0)[1]) << c.name;
    EXPECT_EQ(States(0), before) << c.name;
  }
}

TEST_F(SpellBookTest, ALevelLoadReadsTheDescriptionsThatTheChosenSpellShows) {
  // The book remains the same object after this call, so the fixture's pointer still holds.
  m_windows.ResetSpellBook();
  Open();
  const Wnd* description = book->FindChildByName(CStr("description"));
  ASSERT_NE(description, nullptr);
  book->Row(0)[0]->OnLButton(1, CVector2(5.0f, 5.0f));
  m_game.Pump();
  EXPECT_EQ(std::u16string(description->GetCaption().c_str()), u"A small flash");
  EXPECT_TRUE(book->FindChildByName(CStr("DizPicture"))->HasStyle(WND_VISIBLE));
  // Spark's text must be cleared, not left standing, when the next spell has none.
  book->Row(0)[1]->OnLButton(1, CVector2(5.0f, 5.0f));
  m_game.Pump();
  EXPECT_TRUE(description->GetCaption().empty()) << "Flame has no description";
  // A page of another school drops the choice.
  Command(CNT_CMD_CHANGESCHOOL, 1);
  Deliver();
  EXPECT_EQ(book->GetSelected(), nullptr);
  EXPECT_FALSE(book->FindChildByName(CStr("DizPicture"))->HasStyle(WND_VISIBLE));
}

TEST_F(SpellBookTest, ASlotRebuildsItsTooltipOnlyWhenItsSpellOrStateChanges) {
  SpellSlotWnd* slot = book->Row(0)[0];
  slot->SetSpell(spark, SpellSlotWnd::kLearnt);
  EXPECT_EQ(std::u16string(slot->GetTooltip().c_str()), u"@fffed11bSpark|@ffffffffMana: 20");
  // A marker text: it survives the second call with the same spell and state, and it is replaced
  // once the state changes.
  slot->SetTooltip(CStrW(u"set in between"));
  slot->SetSpell(spark, SpellSlotWnd::kLearnt);
  EXPECT_EQ(std::u16string(slot->GetTooltip().c_str()), u"set in between");
  slot->SetSpell(spark, SpellSlotWnd::kNoSpell);
  EXPECT_EQ(std::u16string(slot->GetTooltip().c_str()), u"This place opens at magic skill @fffed11b1");
  EXPECT_EQ(slot->m_ManaCost, -1);
  book->Row(1)[0]->SetSpell(blaze, SpellSlotWnd::kLearnable);
  EXPECT_EQ(std::u16string(book->Row(1)[0]->GetTooltip().c_str()), u"@fffed11bBlaze@ffffffff||Needs the spells:@fffed11b|Spark");
  // A quick place: hidden without a spell, inviting a spell while the bar has the place.
  Deliver();
  // Place 2 is the last open one and place 3 the first closed one, which gives the two different
  // texts for an empty place.
  SpellSlotWnd* quick = book->QuickSlots()[2];
  quick->SetSpell(heal, SpellSlotWnd::kLearnt);
  EXPECT_FALSE(quick->HasStyle(WND_NODRAW));
  quick->SetSpell(heal, SpellSlotWnd::kNoSpell);
  EXPECT_TRUE(quick->HasStyle(WND_NODRAW));
  EXPECT_EQ(std::u16string(quick->GetTooltip().c_str()), u"An open quick place: drag a learnt spell here");
  book->QuickSlots()[3]->SetSpell(heal, SpellSlotWnd::kNoSpell);
  EXPECT_EQ(std::u16string(book->QuickSlots()[3]->GetTooltip().c_str()), u"This quick place opens at magic skill @fffed11b15");
}

TEST_F(SpellBookTest, TheCheatShowsEverySpellOfThePageLearntAndResolvesNoLearning) {
  Open();
  book->Row(0)[0]->OnLButton(1, CVector2(5.0f, 5.0f));
  m_game.Pump();
  book->OnCommand(book, SpellBook::CMD_LEARN, SpellBook::CMD_LEARN);
  ASSERT_EQ(CommandsOf(Posted()), std::vector<uint8_t>{CNT_CMD_LEARNSPELL});
  // Switched on while the request for Spark is still queued, so the answer that lists Spark as
  // learnt arrives at a cheated book.
  book->m_Cheated = true;
  Serve();
  EXPECT_EQ(States(0), (std::vector<int32_t>{100, 100, 100, 100, 100}));
  EXPECT_EQ(Models(0), (std::vector<int32_t>{spark, flame, -1, -1, -1}));
  EXPECT_EQ(States(2), (std::vector<int32_t>{100, 100, 100})) << "above the player's rank too";
  EXPECT_EQ(book->Row(1)[0]->m_Model, blaze);
  // Without the cheat the same answer makes the book send a CNT_CMD_QUICKSET, as the learning test
  // shows.
  EXPECT_TRUE(Posted().empty()) << "no quick place asked for";
}

TEST_F(SpellBookTest, TheQuickLabelArmsOnlyAtFullChargeAndTheRightButtonCancels) {
  OnBar(0, heal);
  MagicLabel* label = m_windows.GetQuickSpellLabel(0);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(std::u16string(label->GetCaption().c_str()), u"F5") << "the key of the first quick spell";
  player->m_QuickMaxCharges[0] = 100.0f;
  // One short of the full charge of 100, so the click below must arm nothing.
  player->m_QuickCharges[0] = 99.0f;
  Deliver();
  EXPECT_EQ(label->m_Charge, 99);
  label->OnLButton(1, CVector2(5.0f, 5.0f));
  EXPECT_EQ(CommandState, CS_NONE);
  player->m_QuickCharges[0] = 100.0f;
  Deliver();
  ASSERT_EQ(label->m_Charge, 100);
  label->OnLButton(1, CVector2(5.0f, 5.0f));
  EXPECT_EQ(CommandState, CS_SPELL);
  EXPECT_EQ(m_SpellId, heal);
  EXPECT_EQ(PlayedFiles(), std::vector<std::string>{"select.wav"});
  label->OnRButton(1, CVector2(5.0f, 5.0f));
  EXPECT_EQ(CommandState, CS_NONE);
  EXPECT_EQ(m_SpellId, -1);
  // The spell leaves the bar: the label goes with it.
  Command(CNT_CMD_QUICKDELETE, 0);
  Deliver();
  // The label is gone once the place is empty, so the pointer taken above must not be used after
  // the delivery.
  EXPECT_EQ(m_windows.GetQuickSpellLabel(0), nullptr);
}

}  // namespace
