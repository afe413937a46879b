// The player window on its shipped dialog files with a perk table of the test's own: the
// statistics with their prices, panes and tooltips, the raise and buy requests as they reach
// the client's outgoing queue, the perk list's choice of perks, its rows and their expansion,
// the owned perk slots and the keys that close the window.
#include "viskor/ui_game/PlayerWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Server/net/SmartNetManager.h"
#include "Server/param/GPerkTable.h"
#include "core/XmlDocument.h"
#include "engine/ui/GfxServer.h"
#include "viskor/client/ClientMirrors.h"
#include "viskor/client/ClientTest.h"
#include "viskor/client/ViewInput.h"
#include "viskor/ui_game/PerkListWnd.h"

namespace {

using client_tests::ClientTest;
using client_tests::ReadCommands;
using client_tests::SentCommand;

const char* const kDialogs[] = {"data/if/dialogs/PlayerWnd.xml", "data/if/dialogs/PerkDiz.xml"};

class PlayerWndTest : public ClientTest {
 protected:
  void SetUp() override {
    for (const char* dialog : kDialogs) {
      WriteData(dialog, testing_support::ReadFile(std::string(VISKORD_SOURCE_DIR) + "/" + dialog));
    }
    // With 100 experience each perk tests one rule. The first costs exactly what the player has
    // and the second one point more. The owned one would be affordable at 10, so only ownership
    // can keep it out, and the hidden one is free, so its price cannot be the reason it is
    // missing.
    WriteData("data/perks.xml",
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Perks>\n"
              "  <Perk Name=\"Affordable\" ID=\"3\" xp=\"100\"/>\n"
              "  <Perk Name=\"OnePointMore\" ID=\"4\" xp=\"101\"/>\n"
              "  <Perk Name=\"Owned\" ID=\"5\" xp=\"10\"/>\n"
              "  <Perk Name=\"Hidden\" ID=\"20001\" xp=\"0\"/>\n"
              "  <Perk Name=\"Cheap\" ID=\"6\" xp=\"0\"/>\n"
              "</Perks>\n");
    ref_ptr<XmlDocument> document = ReadXmlFile((m_root.Path() + "/data/perks.xml").c_str(), nullptr);
    ASSERT_TRUE(document);
    // The node starts blank and FirstChild sets it to the Perks element, which is the place the
    // table is then loaded from.
    ref_ptr<XmlNode> root = document->CreateNode(XML_NONE, nullptr);
    ASSERT_TRUE(document->FirstChild(root.get(), "Perks"));
    m_perks.LoadFromXML(document.get(), root.get());
    ASSERT_EQ(m_perks.GetPerks().size(), 5u);
    // Each statistic has a text for its present value and one for the next step. The percent sign
    // marks where a number goes, and the first text has two of them to show that only one is
    // filled in.
    for (const auto& [key, text] : {std::pair{"TipMSCur", u"Magic % now, % later"}, std::pair{"TipMSNext", u"next %"},
                                    std::pair{"TipManaCur", u"Mana"}, std::pair{"TipManaNext", u"next %"},
                                    std::pair{"TipCSCur", u"Combat %"}, std::pair{"TipCSNext", u"next %"},
                                    std::pair{"TipLPCur", u"Lp %"}, std::pair{"TipLPNext", u"next %"}}) {
      m_game.GetStrings().SetString(CStr(key), CStrW(text));
    }
    // The window reaches the network through this global, so the test puts its own manager there
    // and keeps the old one for TearDown. Nothing takes the commands out of the local queue, so
    // the tests can read them.
    m_previousNet = SmartNetManager::g_NetManager;
    m_net.Start(SmartNetManager::MODE_LOCAL);
    SmartNetManager::g_NetManager = &m_net;
    m_player.experience = 100;
    m_player.magicSkill = 3;
    m_player.maxMana = 40;
    m_player.mpr = 1.5f;
    m_player.lifePoints = 6;
    // One price for each statistic, in the order of the index that is also sent to the server:
    // magic skill first, mana second, life points last. -1 means it cannot be raised now, while 0
    // is a real price.
    m_costs = {-1, 0, 5, 7};
    m_window = std::make_unique<PlayerWnd>(CStr(PlayerWnd::kDialogFile), m_game, nullptr, &m_perks);
    // The window keeps these addresses and does not copy the values, since a later change to
    // m_player shows up at the next Draw. Both objects therefore have to outlive the window.
    m_window->SetPlayer(&m_player, &m_costs);
  }
  void TearDown() override {
    // The window goes first, while the perk table, the player and the network manager it was given
    // still exist. The owned perks are global and would otherwise show up in the next test.
    m_window.reset();
    g_ownedPerks.clear();
    SmartNetManager::g_NetManager = m_previousNet;
  }

  Wnd* Child(const char* name) const { return m_window->FindChildByName(CStr(name)); }
  // Reads the queue and then empties it, so each call returns just what was sent since the call
  // before.
  std::vector<SentCommand> Sent() {
    std::vector<SentCommand> sent = ReadCommands(m_net.ClientToServer());
    m_net.ClientToServer().Clear();
    return sent;
  }
  // A row carries its perk's ID in m_userData, so the list can be compared by ID and order without
  // looking at captions.
  std::vector<int32_t> ListedPerks() const {
    std::vector<int32_t> ids;
    const PerkListWnd& list = *m_window->GetPerkList();
    for (std::size_t i = 0; i < list.Count(); ++i) ids.push_back(list.At(i).row->m_userData);
    return ids;
  }

  GPerkTable m_perks;
  SmartNetManager m_net;
  SmartNetManager* m_previousNet = nullptr;
  ClientPlayerState m_player;
  std::array<int32_t, 4> m_costs{};
  std::unique_ptr<PlayerWnd> m_window;
};

TEST_F(PlayerWndTest, StatisticsShowTheirPriceOrTheFixedPane) {
  m_window->Draw(DrawContext());
  EXPECT_EQ(Child("EXP")->GetCaption(), CStrW(u"100"));
  EXPECT_EQ(Child("MS2")->GetCaption(), CStrW(u"3"));
  // A price of -1 leaves the caption empty and switches both the price and its background to the
  // other pane. Mana with its price of 0 keeps the normal background, so the test for a price must
  // not be a test for nonzero.
  EXPECT_EQ(Child("MS3")->GetCaption(), CStrW());
  EXPECT_EQ(Child("MS3")->m_paneName, CStr("wnd32"));
  EXPECT_EQ(Child("MsBg")->m_paneName, CStr("wnd32"));
  EXPECT_EQ(Child("MANA3")->GetCaption(), CStrW(u"0")) << "a price of 0 is a price";
  EXPECT_EQ(Child("ManaBg")->m_paneName, CStr("wnd31"));
  EXPECT_EQ(Child("LP3")->GetCaption(), CStrW(u"7"));
}

TEST_F(PlayerWndTest, TooltipsHighlightTheFirstPercentAndDropTheNextLineWithoutAPrice) {
  m_window->Draw(DrawContext());
  // The number is the player's mpr, 1.5 written with three decimals, and not the magic skill of 3.
  // It is wrapped in a colour code and a return to white. The separator stays at the end even
  // though the next line is dropped for want of a price.
  EXPECT_EQ(std::u16string(Child("MS2")->m_tipText.c_str()), u"Magic @fffed11b1.500@ffffffff now, % later|");
  EXPECT_EQ(std::u16string(Child("MANA2")->m_tipText.c_str()), u"Mana|next @fffed11b40@ffffffff")
      << "a text without % stays as it is";
  // The statistics are numbered 0 to 3, so 4 is refused, and so is a missing window.
  EXPECT_FALSE(m_window->SetStatTooltip(4, Child("MS2")));
  EXPECT_FALSE(m_window->SetStatTooltip(0, nullptr));
  m_game.GetStrings().SetString(CStr("TipLPCur"), CStrW());
  EXPECT_FALSE(m_window->SetStatTooltip(3, Child("LP2"))) << "an empty text sets nothing";
}

TEST_F(PlayerWndTest, RaisingAStatisticSendsItsCommandOnlyWithAPrice) {
  m_window->OnCommand(nullptr, 0, 500401);
  EXPECT_TRUE(Sent().empty()) << "magic skill cannot be raised now";
  // The command numbers do not follow the order of the prices: 500402 raises index 1 and 500400
  // raises index 3. The index travels in Param1, so a change to either order has to keep this
  // mapping.
  m_window->OnCommand(nullptr, 0, 500402);
  m_window->OnCommand(nullptr, 0, 500400);
  const std::vector<SentCommand> sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_BUYSTATS);
  EXPECT_EQ(sent[0].ObjID, -1);
  EXPECT_EQ(sent[0].Param1, 1);
  EXPECT_EQ(sent[0].Param2, 0);
  EXPECT_EQ(sent[1].Param1, 3);
}

TEST_F(PlayerWndTest, TheListOffersWhatThePlayerCanBuyAndBuyingSendsIt) {
  g_ownedPerks.push_back(*m_perks.FindByID(5));
  m_window->Refresh();
  // Perk 3 costs exactly the 100 the player has and 6 is free. 4 is one point too dear, 5 is owned
  // and 20001 is hidden.
  EXPECT_EQ(ListedPerks(), (std::vector<int32_t>{3, 6})) << "price equal to the experience, not owned, not hidden";
  const PerkListWnd::Item& item = m_window->GetPerkList()->At(0);
  EXPECT_FLOAT_EQ(item.row->m_rect.h, 56.0f) << "(320 - 4 x 10) / 5";
  EXPECT_EQ(item.buy->GetCaption(), CStrW(u"100"));
  EXPECT_EQ(item.buy->m_id, 500409);
  m_window->OnCommand(item.buy, 0, 500409);
  const std::vector<SentCommand> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_GOT_PERK);
  // The request names the perk by its ID, 3, and not by its place in the list, which is 0.
  EXPECT_EQ(sent[0].Param1, 3);

  // Drawing once at 100 lets the window take note of that value, so the second draw sees a change
  // and rebuilds the list. Perk 3 is still offered afterwards, because sending the request does
  // not by itself add to the owned perks.
  m_window->Draw(DrawContext());
  m_player.experience = 101;
  m_window->Draw(DrawContext());
  EXPECT_EQ(ListedPerks(), (std::vector<int32_t>{3, 4, 6})) << "rebuilt for the new experience";
}

TEST_F(PlayerWndTest, AnExpandedRowShowsItsPictureAndDescription) {
  m_window->BuildPerkList();
  PerkListWnd& list = *m_window->GetPerkList();
  // With nothing owned, perk 5 joins 3 and 6, since its price of 10 is well within the 100
  // experience.
  ASSERT_EQ(list.Count(), 3u) << "nothing owned yet";
  list.Select(0);
  m_window->OnCommand(nullptr, 0, 500801);
  EXPECT_FLOAT_EQ(list.At(0).description->m_rect.h, 10.0f) << "an empty description";
  EXPECT_FLOAT_EQ(list.At(0).picture->m_rect.h, 75.0f);
  // Picture and description lie side by side, so the taller one, 75 against 10, sets the space: 56
  // + 75 + a gap of 10 makes 141. Collapsed, the next row is back at 56 + 10 = 66.
  EXPECT_FLOAT_EQ(list.At(1).row->m_rect.y, 56.0f + 75.0f + 10.0f) << "the next item below the picture";
  m_window->OnCommand(nullptr, 0, 500801);
  EXPECT_FLOAT_EQ(list.At(0).description->m_rect.h, 0.0f);
  EXPECT_FALSE(list.At(0).picture->HasStyle(WND_VISIBLE));
  EXPECT_FLOAT_EQ(list.At(1).row->m_rect.y, 66.0f);
}

TEST_F(PlayerWndTest, OwnedSlotsBeyondThePerksAreNotHitTestable) {
  // The slots count from 0, so three perks fill slots 0 to 2. Slot 2 holds the last ID, 6, and
  // slot 3 is the first empty one, whose background, name and picture all have to be hidden.
  for (int32_t id : {3, 5, 6}) g_ownedPerks.push_back(*m_perks.FindByID(id));
  m_window->Refresh();
  EXPECT_TRUE(Child("PerkBg2")->HasStyle(WND_VISIBLE));
  EXPECT_EQ(Child("PerkBg2")->m_userData, 6);
  for (const char* name : {"PerkBg3", "PerkName3", "PerkImage3", "PerkBg11"}) {
    EXPECT_FALSE(Child(name)->HasStyle(WND_VISIBLE)) << name;
  }
}

TEST_F(PlayerWndTest, TheBKeyHandsOverToTheSpellBookAndEmptiesTheList) {
  m_window->BuildPerkList();
  ASSERT_GT(m_window->GetPerkList()->Count(), 0u);
  // The character code is 0 here, so the key must be recognised by its scan code, 48, which does
  // not depend on the keyboard layout.
  m_window->OnKey(0, 48, true);
  EXPECT_EQ(m_window->GetPerkList()->Count(), 0u);
  m_window->OnInitModal();
  EXPECT_GT(m_window->GetPerkList()->Count(), 0u) << "opening again rebuilds it";
}

}  // namespace
