/*
 * Holds one constant table that ties each dialog file to the child names and command ids its
 * window relies on. A reader walks the rows, opens the named file or window and looks up both
 * lists, either of which may be empty. Names and ids are separate lists, so the position of an id
 * says nothing about which child carries it. Ids are meaningful only together with their file:
 * 600100 stands in both PlayerInfo.xml and MainMenuWnd.xml. A child or id renamed in a dialog or
 * in the window code has to be changed here too.
 */
#pragma once
// The dialog files of the windows and what each window finds in its file by name and by
// command id: the data lint reads the files against it, and the window build test looks for
// the same children in the windows the code made.

#include <vector>

namespace interface_data {

// A dialog file and what its window finds in it by name and by command id. Children a window
// does without (the inventory's "UnitDiz") are not listed.
struct DialogRequirement {
  const char* file;  // below data/if/dialogs
  // Names are pointers to string literals, so compare their text and not the pointers. Spelling
  // varies between files, as with ok in sample.xml and Ok in netdialog.xml, so copy it exactly.
  std::vector<const char*> children;
  // Neither sorted nor continuous: PlayerWnd.xml has 500413 before 500407, and InvWnd.xml goes
  // from 500302 to 500304. Look each id up instead of treating the list as a range.
  std::vector<int> ids;
};

// Being inline, the function can be defined in a header that several sources include, and they all
// share the same table.
inline const std::vector<DialogRequirement>& Dialogs() {
  // Built on the first call and kept until the program ends. Numbered children may be given by a
  // few members only, such as Item0, Item7, Item8 and Item15, so a number not listed is simply not
  // checked through this table.
  static const std::vector<DialogRequirement> dialogs = {
      {"sample.xml", {"text", "rule", "showAtStart", "ok", "cancel"}, {1, 2, 3}},
      {"CinemaPanel.xml", {"Portrait", "PortraitFrame", "Text"}, {}},
      {"LogMenu.xml", {"MsgList", "LogBg", "SizeLog", "Log", "Menu", "Map", "Quest"}, {600000, 600001, 600002, 600003}},
      {"selectplayer.xml",
       {"RedWizard", "GreenWizard", "BlueWizard", "Leader", "SelPortrait", "Diz"},
       {500600, 500601, 500602, 500603, 500604, 500605, 500606}},
      {"SpellBook.xml",
       {
           "chaos", "nature", "energy", "spellbuy11", "spellbuy12", "spellbuy13", "spellbuy14", "spellbuy15",
           "spellbuy21", "spellbuy22", "spellbuy23", "spellbuy24", "spellbuy31", "spellbuy32", "spellbuy33",
           "spellbuy41", "spellbuy42", "spellbuy51", "quickspell1", "quickspell2", "quickspell3",
           "quickspell4", "quickspell5", "QuickSlot1", "QuickSlot2", "QuickSlot3", "QuickSlot4",
           "QuickSlot5", "description", "DizPicture", "picture", "Bg", "XpValue", "learn"},
       {
           500500, 500501, 500502, 500503, 500504, 500505, 500506, 500507, 500508, 500509, 500510, 500511,
           500512, 500513, 500514, 500515, 500516, 500517, 500518, 500519, 500520, 500521, 500522, 500523,
           500524, 500530, 500531}},
      {"ChatWnd.xml", {"Text"}, {600400, 600401}},
      {"netdialog.xml",
       {"LevelsBox", "PlayersBox", "ChatBox", "ChatEditBox", "Ok", "MapName", "MiniMap", "MapDiz", "OnlineListCheck",
        "NetPanelCaption"},
       {500201, 500202, 500203, 500204}},
      {"netGames.xml", {"GamesBox", "ListCaption", "OkButton"}, {500201, 500202, 500203}},
      {"SaveLoad.xml", {"DlgName", "SLButtonList", "SaveLoad", "Delete"}, {600302, 600303, 600304}},
      {"TroopInfo.xml",
       {"Portrait", "Weapon", "Spell0", "Spell1", "Spell2", "Separator0", "Separator1", "Disband", "Merge", "Inventory",
        "Move", "Stop", "Attack"},
       {600200, 600201, 600202, 600203, 600204, 600205, 600206, 600207, 600208}},
      {"InvWnd.xml",
       {"Picture", "Weapon", "WeaponSlot", "WeaponLbl", "MagicSlot0", "MagicSlot1", "MagicSlot2", "Magic0",
        "Magic1", "Magic2", "Next", "Buy", "Upgrade", "Disband", "Name", "LP", "Attack", "Damage", "Armor", "XP", "HP",
        "Resistance", "Amount", "Spell0", "Spell7", "Item0", "Item7", "Item8", "Item15", "ArmSlots", "BagSlots"},
       {500300, 500301, 500302, 500304, 500305, 500306}},
      {"QuestLog.xml", {"QuestList", "ShowAllQuests"}, {500900, 500901}},
      {"TownWnd.xml",
       {"UnitsList", "QuestList", "TownName", "LevelLbl", "TownPict", "LevelIco", "GoldCurLbl", "StoneCurLbl",
        "FoodCurLbl", "WoodCurLbl", "GoldNextLbl", "StoneNextLbl", "FoodNextLbl", "WoodNextLbl", "PopulLbl", "TolerLbl",
        "TolerBg", "LevelBg", "PopulBg", "GoldValue", "ResCurLbl1", "ResNextLbl1", "ResCurLbl2", "ResNextLbl2"},
       {500800, 500806}},
      {"PlayerInfo.xml", {"GoldLbl", "ManaLbl", "LpLbl", "XpLbl", "Portrait"}, {600100, 600101}},
      {"PlayerWnd.xml",
       {"PerkList", "Portrait", "EXP", "PlayerName", "MS2", "MS3", "MsBg", "MANA2", "MANA3", "ManaBg", "CS2", "CS3",
        "CsBg", "LP2", "LP3", "LpBg", "PerkBg0", "PerkName0", "PerkImage0", "PerkBg11", "PerkName11", "PerkImage11"},
       {500400, 500401, 500402, 500413, 500407, 500408, 500410, 500412}},
      {"PerkDiz.xml", {"PerkName", "Description"}, {500411}},
      {"WinLossDlg.xml", {"Picture", "Text", "Play", "MainMenu"}, {600500, 600501}},
      {"FinalScreen.xml", {"Score", "Time", "Text", "Version"}, {1}},
      {"helpwnd.xml", {"Text"}, {1}},
      {"MainMenuWnd.xml", {}, {600100, 600101, 600102, 600103, 600104, 600105}},
  };
  // The reference stays valid after the call because the table is static, so callers can keep it
  // without copying the rows.
  return dialogs;
}

}  // namespace interface_data
