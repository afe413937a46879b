#pragma once
// GameDataFiles: the four data files a level names, read before its objects are made: the
// Properties file (game rules and perks), the models file, and the display names of models
// and of named objects. Each reader logs what it cannot use and goes on; none fails the level.
//
// The models file: a "Models" element whose children are "Folder" elements (read like
// "Models", to any depth) and model elements, numbered in document order.

#include <functional>
#include <utility>

#include "Server/gameserver/DisplayNames.h"
#include "core/ref_ptr.h"
#include "core/stringvok.h"

class GModelTable;
class GPerkTable;
class GameRules;
class XmlDocument;
class XmlNode;

class GameDataFiles {
 public:
  // A null target is not filled.
  struct Targets {
    GModelTable* Models = nullptr;
    GameRules* Rules = nullptr;
    DisplayNameTable* ObjectNames = nullptr;
    // Takes the "Perk" elements of the Properties element.
    GPerkTable* Perks = nullptr;
  };

  explicit GameDataFiles(Targets targets) : m_targets(std::move(targets)) {}

  void LoadGlobalProperties(const CStr& path);
  // Then lets every model's record resolve the model names it read.
  void LoadModels(const CStr& path);
  // The model and folder elements below parent, in document order. A model of an unknown
  // Type ends the reading of its folder.
  void ReadModelElements(XmlDocument* document, XmlNode* parent);
  void LoadModelNames(const CStr& path);
  void LoadObjectNames(const CStr& path);

  // The parsed file; null, after the line "Error: cannot open " + path or "Error: cannot
  // parse " + path + " (" + the parser's text + ") ". The scene and trigger readers use it too.
  static ref_ptr<XmlDocument> OpenFile(const CStr& path);

 private:
  // False when the model element ends the reading of its folder.
  bool ReadModel(XmlDocument* document, XmlNode* element);
  // The first top-level element of that name; null when there is none.
  static ref_ptr<XmlNode> FindTop(XmlDocument* document, const char* name);
  // The named top-level element of the file; null, after a log line, when there is none.
  static ref_ptr<XmlNode> OpenTop(const CStr& path, const char* name, ref_ptr<XmlDocument>& document);
  using NameSetter = std::function<void(const CStr& id, const CStrW& text)>;
  // The "Item" elements of a display-name file.
  static void LoadNames(const CStr& path, const char* top, const NameSetter& set);

  Targets m_targets;
};
