/*
 * Converts a GameInfo record to an XML tree and back. BuildGameInfoDocument makes the root and
 * hands it to the Write helpers; ReadGameInfoDocument switches the part flags off, finds the root
 * and lets a Read helper fill each part that is present. The two sides share element names,
 * attribute names and value formats, so a change on one side needs the same change on the other.
 * Quest, dialog and mark lists are replaced whole, while single values are read over what the
 * record holds, apart from a few that are first reset to a default.
 */
#include "viskor/client/GameInfo.h"

#include <algorithm>
#include <cstring>

#include "Server/gameserver/XmlAttributes.h"
#include "Server/param/ListText.h"
#include "Server/param/XmlChildren.h"
#include "core/XmlDocument.h"
#include "engine/app/Codepage.h"
#include "viskor/client/ClientXml.h"
#include "viskor/client/DialogStrings.h"

namespace {

using client_xml::ForEachChild;
using xml_children::AddChild;
using xml_children::FindChild;

// Narrow and Wide use the same codepage, so a text written through one can be read back through
// the other; a character the codepage lacks does not survive the trip.
CStr Narrow(const CStrW& text) { return text.ToCStr(GetEngineCodepage()); }

CStrW Wide(const CStr& text) {
  CStrW wide;
  wide.FromCStr(text, GetEngineCodepage());
  return wide;
}

void WriteFlag(XmlNode* element, const char* name, bool on) { element->SetAttribute(name, on ? "1" : "0"); }

void WriteText(XmlNode* element, const char* name, const CStrW& text) {
  element->SetAttribute(name, Narrow(text).c_str());
}

void ReadWideAttr(XmlNode* element, const char* name, CStrW& out) {
  CStr text;
  // An absent attribute leaves out untouched, so a caller that wants an empty text in that case
  // has to clear it first, as ReadLog does.
  if (ReadTextAttr(element, CStr(name), text)) out = Wide(text);
}

void ReadIdList(XmlNode* element, const char* name, std::vector<int32_t>& out) {
  CStr text;
  ReadTextAttr(element, CStr(name), text);
  ParseIntList(text, out);
  // The cut comes after parsing: a text of 5000 ids is parsed in full and keeps its first 4096.
  if (out.size() > kMaxGameInfoEntries) out.resize(kMaxGameInfoEntries);
}

// ---- Writing ----

void WriteQuests(XmlDocument* document, XmlNode* parent, const char* name, const std::vector<QuestEntry>& quests) {
  ref_ptr<XmlNode> list = AddChild(document, parent, name);
  for (const QuestEntry& quest : quests) {
    ref_ptr<XmlNode> element = AddChild(document, list.get(), "quest");
    WriteIntAttr(element.get(), "dlgId", quest.dialogStringId);
    WriteIntAttr(element.get(), "taskId", quest.questId);
    WriteIntAttr(element.get(), "townId", quest.townId);
    WriteIntAttr(element.get(), "complete", quest.status);
    // Fields that ReadQuests can also take from the dialog table are written too, so the saved
    // values win over the table when the game is loaded.
    WriteIntAttr(element.get(), "isMainQuest", quest.mainquest);
    WriteText(element.get(), "msg", quest.text);
    WriteText(element.get(), "diz", quest.detailText);
    WriteIntAttr(element.get(), "parentId", quest.parentId);
    WriteIntAttr(element.get(), "isTownMark", quest.isTownMark);
    element->SetAttribute("picture", quest.image.c_str());
    element->SetAttribute("modelName", quest.modelName.c_str());
  }
}

void WritePlayer(XmlDocument* document, XmlNode* root, const GameInfo& info) {
  ref_ptr<XmlNode> player = AddChild(document, root, "player");
  WriteIntAttr(player.get(), "curCommand", info.command);
  WriteIntAttr(player.get(), "spellId", info.spellId);
  WriteIntAttr(player.get(), "spellType", info.spellType);
  WriteFlag(player.get(), "insideCam", info.insideCam);
  WriteIntAttr(player.get(), "curTroop", info.curTroop);
  player->SetAttribute("selectedTroops", FormatIntList(info.selected).c_str());
  ref_ptr<XmlNode> camera = AddChild(document, player.get(), "camera");
  WriteFloatAttr(camera.get(), "fovX", info.camera.fovX);
  WriteFloatAttr(camera.get(), "fovY", info.camera.fovY);
  WriteVectorAttr(camera.get(), "worldOrigin", info.camera.Position());
  WriteFloatAttr(camera.get(), "rotYaw", info.camera.yaw);
  WriteFloatAttr(camera.get(), "rotPitch", info.camera.pitch);
  WriteFloatAttr(camera.get(), "rotRoll", info.camera.roll);
  WriteVectorAttr(camera.get(), "lookAt", info.lookAt);
  WriteFloatAttr(camera.get(), "rho", info.rho);
  ref_ptr<XmlNode> armies = AddChild(document, player.get(), "armiesList");
  for (uint32_t key = 0; key < info.armies.size(); ++key) {
    // Empty slots are left out. ReadArmies empties all slots before it fills any, so a missing key
    // reads back as an empty army.
    if (info.armies[key].empty()) continue;
    ref_ptr<XmlNode> army = AddChild(document, armies.get(), "army");
    // Ten slots give the keys 0 to 9, the single digit ReadArmies accepts; more slots would need a
    // wider check there.
    army->SetAttribute("key", CStr::format_("%u", key).c_str());
    army->SetAttribute("troops", FormatIntList(info.armies[key]).c_str());
  }
}

void WriteWindows(XmlDocument* document, XmlNode* root, const GameInfo& info) {
  ref_ptr<XmlNode> log = AddChild(document, root, "msgLog");
  WriteText(log.get(), "log", info.windows.logText);
  WriteIntAttr(log.get(), "logMode", info.windows.logMode);
  WriteIntAttr(log.get(), "prevLogMode", info.windows.prevLogMode);
  ref_ptr<XmlNode> marks = AddChild(document, root, "mapMarkList");
  for (const MapMark& mark : info.windows.marks) {
    ref_ptr<XmlNode> element = AddChild(document, marks.get(), "mapMark");
    WriteVectorAttr(element.get(), "pos", mark.position);
    WriteIntAttr(element.get(), "townId", mark.objId);
    WriteIntAttr(element.get(), "taskId", mark.questId);
    WriteText(element.get(), "diz", mark.text);
    element->SetAttribute("icoBig", mark.image.c_str());
    WriteIntAttr(element.get(), "isTownMark", mark.townMark);
  }
  // The element's presence is the flag itself: a record without a counter writes none, and reading
  // such a file turns hasCounter off.
  if (!info.hasCounter) return;
  // The temporary reference returned by AddChild lives to the end of the statement, so the raw
  // pointer stays valid during the write.
  WriteText(AddChild(document, root, "counter").get(), "text", info.counterText);
}

// ---- Reading ----

void ReadQuests(XmlDocument& document, XmlNode& list, const DialogStrings& strings, std::vector<QuestEntry>& quests) {
  // A list in the file replaces the running one instead of adding to it, even when it has no
  // entries.
  quests.clear();
  ForEachChild(document, list, "quest", [&](XmlNode& element) {
    // The return ends only this callback, so elements past the limit add nothing but do not stop
    // the loop from here.
    if (quests.size() >= kMaxGameInfoEntries) return;
    QuestEntry quest;
    ReadIntAttr(&element, CStr("dlgId"), quest.dialogStringId);
    // The table fills its values before the attributes below are read, so an attribute wins: with
    // mainquest 1 in the table, isMainQuest 0 in the file gives 0, and no attribute gives 1. The
    // string id has to be read before this, as it selects the record.
    if (const DialogString* record = strings.Find(quest.dialogStringId)) {
      quest.image = record->image;
      quest.parentId = record->parentId;
      quest.mainquest = record->mainquest;
      quest.isTownMark = record->isTownMark;
      quest.modelName = record->modelName;
    }
    ReadIntAttr(&element, CStr("taskId"), quest.questId);
    ReadIntAttr(&element, CStr("townId"), quest.townId);
    ReadIntAttr(&element, CStr("complete"), quest.status);
    ReadIntAttr(&element, CStr("isMainQuest"), quest.mainquest);
    ReadWideAttr(&element, "msg", quest.text);
    ReadWideAttr(&element, "diz", quest.detailText);
    ReadIntAttr(&element, CStr("parentId"), quest.parentId);
    ReadIntAttr(&element, CStr("isTownMark"), quest.isTownMark);
    ReadTextAttr(&element, CStr("picture"), quest.image);
    ReadTextAttr(&element, CStr("modelName"), quest.modelName);
    quests.push_back(std::move(quest));
  });
}

void ReadCamera(XmlNode* camera, GameInfo& info) {
  ReadFloatAttr(camera, CStr("fovX"), info.camera.fovX);
  ReadFloatAttr(camera, CStr("fovY"), info.camera.fovY);
  // The origin starts from the present position, so without the attribute SetPosition puts the
  // same point back.
  CVector origin = info.camera.Position();
  ReadVectorAttr(camera, CStr("worldOrigin"), origin);
  info.camera.SetPosition(origin);
  ReadFloatAttr(camera, CStr("rotYaw"), info.camera.yaw);
  ReadFloatAttr(camera, CStr("rotPitch"), info.camera.pitch);
  ReadFloatAttr(camera, CStr("rotRoll"), info.camera.roll);
  ReadVectorAttr(camera, CStr("lookAt"), info.lookAt);
  ReadFloatAttr(camera, CStr("rho"), info.rho);
}

// An army without a key, or with a key past the slots, names no slot and is passed over.
// The list names every slot that held troops: the others are emptied.
void ReadArmies(XmlDocument& document, XmlNode& list, GameInfo& info) {
  for (std::vector<int32_t>& army : info.armies) army.clear();
  ForEachChild(document, list, "army", [&](XmlNode& element) {
    CStr key;
    if (!ReadTextAttr(&element, CStr("key"), key)) return;
    const char* text = key.c_str();
    // A key must be exactly one digit: 7 names slot 7, while 10 and 07 fail the length test. This
    // also keeps the index within the ten slots.
    if (!text || std::strlen(text) != 1 || text[0] < '0' || text[0] > '9') return;
    ReadIdList(&element, "troops", info.armies[static_cast<std::size_t>(text[0] - '0')]);
  });
}

void ReadPlayer(XmlDocument& document, XmlNode* player, GameInfo& info) {
  // The running command is not kept: without the attribute it becomes 0, whereas spellId, for one,
  // keeps its value.
  info.command = 0;
  ReadIntAttr(player, CStr("curCommand"), info.command);
  ReadIntAttr(player, CStr("spellId"), info.spellId);
  ReadIntAttr(player, CStr("spellType"), info.spellType);
  ReadBoolAttr(player, CStr("insideCam"), info.insideCam);
  ReadIntAttr(player, CStr("curTroop"), info.curTroop);
  ReadIdList(player, "selectedTroops", info.selected);
  ref_ptr<XmlNode> camera = FindChild(&document, player, "camera");
  // A missing child comes back as a null node and not as a null pointer, hence IsNull. With the
  // flag off the record's camera is left alone.
  info.parts.camera = !camera->IsNull();
  if (info.parts.camera) ReadCamera(camera.get(), info);
  ref_ptr<XmlNode> armies = FindChild(&document, player, "armiesList");
  info.parts.armies = !armies->IsNull();
  if (info.parts.armies) ReadArmies(document, *armies, info);
}

void ReadDialogs(XmlDocument& document, XmlNode& list, GameInfo& info) {
  info.boxDialogs.clear();
  ForEachChild(document, list, "dlg", [&](XmlNode& element) {
    int32_t id = 0;
    // An element without dlgId is skipped; otherwise the starting id 0 would enter the list as if
    // it had been saved.
    if (element.GetAttribute("dlgId") == nullptr || info.boxDialogs.size() >= kMaxGameInfoEntries) return;
    ReadIntAttr(&element, CStr("dlgId"), id);
    info.boxDialogs.push_back(id);
  });
}

void ReadLog(XmlNode* log, GameInfo& info) {
  // Text and modes are reset before each read, so a log element without attributes gives an empty
  // text, mode 1 and previous mode 2 instead of the running values.
  info.windows.logText = CStrW();
  ReadWideAttr(log, "log", info.windows.logText);
  info.windows.logMode = 1;
  ReadIntAttr(log, CStr("logMode"), info.windows.logMode);
  info.windows.prevLogMode = 2;
  ReadIntAttr(log, CStr("prevLogMode"), info.windows.prevLogMode);
}

void ReadMarks(XmlDocument& document, XmlNode& list, GameInfo& info) {
  info.windows.marks.clear();
  ForEachChild(document, list, "mapMark", [&](XmlNode& element) {
    if (info.windows.marks.size() >= kMaxGameInfoEntries) return;
    // Each mark starts from a new MapMark, so an absent attribute gives that type's default and
    // not a value from the mark before.
    MapMark mark;
    ReadVectorAttr(&element, CStr("pos"), mark.position);
    ReadIntAttr(&element, CStr("townId"), mark.objId);
    ReadIntAttr(&element, CStr("taskId"), mark.questId);
    ReadWideAttr(&element, "diz", mark.text);
    ReadTextAttr(&element, CStr("icoBig"), mark.image);
    ReadIntAttr(&element, CStr("isTownMark"), mark.townMark);
    info.windows.marks.push_back(std::move(mark));
  });
}

void ReadLastTown(XmlNode* town, LastTownView& last) {
  ReadIntAttr(town, CStr("id"), last.townId);
  ReadVectorAttr(town, CStr("playerOrigin"), last.position);
  ReadFloatAttr(town, CStr("yaw"), last.yaw);
  ReadFloatAttr(town, CStr("pitch"), last.pitch);
  ReadFloatAttr(town, CStr("roll"), last.roll);
}

// The element when the root has it; the flag says whether it was there.
ref_ptr<XmlNode> Part(XmlDocument& document, XmlNode* root, const char* name, bool& present) {
  ref_ptr<XmlNode> element = FindChild(&document, root, name);
  // Setting the flag while returning the element lets the caller fetch, test and use a part in one
  // if statement.
  present = !element->IsNull();
  return element;
}

}  // namespace

ref_ptr<XmlDocument> BuildGameInfoDocument(const GameInfo& info) {
  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> root = document->CreateNode(XML_ELEMENT, "gameInfo");
  document->LinkEndChild(root.get());
  // The order of the parts does not matter for reading, which looks each one up by name.
  ref_ptr<XmlNode> mode = AddChild(document.get(), root.get(), "gameMode");
  WriteIntAttr(mode.get(), "mode", info.gameMode);
  WriteFlag(mode.get(), "isPlayingCampaign", info.playingCampaign);
  WritePlayer(document.get(), root.get(), info);
  WriteQuests(document.get(), root.get(), "questList", info.quests);
  WriteFlag(AddChild(document.get(), root.get(), "questLog").get(), "showAllQuests", info.windows.showAllQuests);
  WriteQuests(document.get(), root.get(), "townQuestList", info.townQuests);
  ref_ptr<XmlNode> town = AddChild(document.get(), root.get(), "lastTown");
  WriteIntAttr(town.get(), "id", info.lastTown.townId);
  WriteVectorAttr(town.get(), "playerOrigin", info.lastTown.position);
  WriteFloatAttr(town.get(), "yaw", info.lastTown.yaw);
  WriteFloatAttr(town.get(), "pitch", info.lastTown.pitch);
  WriteFloatAttr(town.get(), "roll", info.lastTown.roll);
  ref_ptr<XmlNode> dialogs = AddChild(document.get(), root.get(), "dlgList");
  for (int32_t id : info.boxDialogs) WriteIntAttr(AddChild(document.get(), dialogs.get(), "dlg").get(), "dlgId", id);
  WriteWindows(document.get(), root.get(), info);
  return document;
}

bool ReadGameInfoDocument(XmlDocument& document, const DialogStrings& strings, GameInfo& info) {
  // One false for each flag, in declaration order. A flag added to Parts but not here would keep
  // its default of true and claim a part the file may lack.
  info.parts = GameInfo::Parts{false, false, false, false, false, false, false, false, false, false, false};
  // This flag lives outside Parts, so it needs its own reset before the early return below.
  info.hasCounter = false;
  ref_ptr<XmlNode> root = client_xml::TopElement(document, "gameInfo");
  if (!root) return false;
  GameInfo::Parts& parts = info.parts;
  // Part runs in the initialiser and so sets the flag before the condition after the semicolon
  // tests it; the parts below follow the same pattern.
  if (ref_ptr<XmlNode> mode = Part(document, root.get(), "gameMode", parts.gameMode); parts.gameMode) {
    ReadIntAttr(mode.get(), CStr("mode"), info.gameMode);
    ReadBoolAttr(mode.get(), CStr("isPlayingCampaign"), info.playingCampaign);
  }
  // ReadPlayer sets the camera and armies flags; without a player element both stay off from the
  // reset above.
  if (ref_ptr<XmlNode> player = Part(document, root.get(), "player", parts.player); parts.player) {
    ReadPlayer(document, player.get(), info);
  }
  if (ref_ptr<XmlNode> quests = Part(document, root.get(), "questList", parts.quests); parts.quests) {
    ReadQuests(document, *quests, strings, info.quests);
  }
  if (ref_ptr<XmlNode> log = Part(document, root.get(), "questLog", parts.questLog); parts.questLog) {
    CStr value;
    // This part needs its attribute as well: an element without showAllQuests turns the flag off
    // again. Only the text 1, as WriteFlag writes it, counts as on.
    parts.questLog = ReadTextAttr(log.get(), CStr("showAllQuests"), value);
    info.windows.showAllQuests = value == CStr("1");
  }
  if (ref_ptr<XmlNode> quests = Part(document, root.get(), "townQuestList", parts.townQuests); parts.townQuests) {
    ReadQuests(document, *quests, strings, info.townQuests);
  }
  if (ref_ptr<XmlNode> town = Part(document, root.get(), "lastTown", parts.lastTown); parts.lastTown) {
    ReadLastTown(town.get(), info.lastTown);
  }
  if (ref_ptr<XmlNode> dialogs = Part(document, root.get(), "dlgList", parts.dialogs); parts.dialogs) {
    ReadDialogs(document, *dialogs, info);
  }
  if (ref_ptr<XmlNode> log = Part(document, root.get(), "msgLog", parts.log); parts.log) ReadLog(log.get(), info);
  if (ref_ptr<XmlNode> marks = Part(document, root.get(), "mapMarkList", parts.marks); parts.marks) {
    ReadMarks(document, *marks, info);
  }
  if (ref_ptr<XmlNode> counter = Part(document, root.get(), "counter", info.hasCounter); info.hasCounter) {
    // Cleared first, so a counter element without a text does not keep the running one.
    info.counterText = CStrW();
    ReadWideAttr(counter.get(), "text", info.counterText);
  }
  return true;
}
