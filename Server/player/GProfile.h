#pragma once
// GProfile: a player profile, the file "profile.xml" of a profile folder in memory. It carries
// the player's mage and army from one mission to the next: per level the saved properties of
// the player object and of its whole tree of children (armies, troops, units), beside the
// profile's name, the mage's model, a title and two game settings.
//
// The owner points the profile at its folder before loading or saving it. A profile file is
// found whatever the letter case of its name and folders ("Profile.xml" and "profile.xml" are
// the same file), read from the disk, so that a profile written during the run is found too,
// and replaced atomically when saved: a failed save leaves the old file as it was.

#include <cstdint>
#include <map>
#include <vector>

#include "Server/param/GAIParam.h"
#include "core/CVector.h"
#include "core/ref_ptr.h"
#include "core/stringvok.h"

class GObj;
class XmlDocument;
class XmlNode;

// The saved state of one game object.
struct GProfileObject {
  // Kept in memory only, never written to the file.
  CStr Name;
  // The object's run-time class name.
  CStr Class;
  // The model file of the object's model.
  CStr ModelFile;
  // Property name to value (names compared byte for byte); values read from a file are texts,
  // which the receiving object converts when the property is set.
  std::map<CStr, GAIParam> Attributes;
  std::vector<GProfileObject> Children;
};

class GProfile {
 public:
  // Saved object trees deeper than this are cut there, in memory, in files and in the game.
  static constexpr int32_t kMaxDepth = 64;

  // Sends the units of a troop to their formation slots around the target, facing the
  // direction (GTroop::MoveUnitsInFormation).
  using TroopFormationMove = void (*)(GObj* troop, const CVector& target, const CVector& direction);

  // Empties the name, the model name, the title, the created objects and the levels; the game
  // settings become 0. The model file and the folder stay.
  void Clear();

  // Reads folder\profile.xml. False with the reason in errorText (when given); a failed load
  // leaves the profile emptied.
  bool Load(CStr* errorText);
  // Writes the whole profile to folder\profile.xml; false, with a log line, when it cannot.
  bool Save();
  // Rewrites the two game settings inside the existing file, keeping everything else of it.
  bool SaveGameSettings();

  // The profile from a parsed profile file, as Load reads it; false with the reason in
  // errorText when the document holds no "Profile" element. The profile is emptied first.
  bool ReadDocument(XmlDocument* document, CStr* errorText);
  // The whole profile as a profile file.
  ref_ptr<XmlDocument> BuildDocument() const;
  // Sets the game settings of a parsed profile file; false, with a log line, when it holds no
  // "Profile" element.
  bool WriteGameSettings(XmlDocument* document) const;

  // Replaces the level's saved object by the player's current state, with or without its
  // children. Always true.
  bool StoreLevel(GObj* player, const CStr& levelName, bool withChildren);
  // Captures one object (and, with children, the objects under it) into target.
  bool StoreObject(GProfileObject& target, GObj* object, bool withChildren, int32_t depth = 0);
  // Sets the saved properties on the player and, with createChildren, makes the saved
  // children again. False, changing nothing, when the level has no entry.
  bool ApplyLevel(GObj* player, const CStr& levelName, bool createChildren);
  // Makes one saved object and its children under the parent; none when its model is unknown.
  GObj* CreateObject(const GProfileObject& saved, GObj* parent, int32_t depth = 0);
  // Places the troops among the created objects evenly on the circle of 0.7 x radius around
  // the centre, each facing the middle of the map.
  void MoveProfileObjects(GObj* player, const CVector& centre, float radius);
  // Appends the models (names and model files) that the level's saved objects need, each
  // name once except the player's own.
  void GetLevelModelNames(const CStr& levelName, std::vector<CStr>& names, std::vector<CStr>& files) const;

  // The objects the last ApplyLevel made, in creation order; an index past the end, or an
  // object gone from the game since, gives none.
  int32_t GetCreatedObjectCount() const { return static_cast<int32_t>(m_CreatedObjects.size()); }
  GObj* GetCreatedObject(int32_t index) const;

  // Installed by the program with the troops' own formation move; without it the troops are
  // only placed.
  static void SetTroopFormationMove(TroopFormationMove move);

  std::map<CStr, GProfileObject> m_Levels;
  CStr m_Folder;
  CStr m_Name;
  CStr m_ModelName;
  CStr m_ModelFile;
  CStr m_Title;
  // Not 0: the client pauses a local game while a modal dialog is open.
  int32_t m_DialogPause = 0;
  // 0: hard complexity, 1: low complexity.
  int32_t m_GameComplexity = 0;

 private:
  CStr FilePath() const;
  void ReadObject(XmlDocument* document, XmlNode* element, GProfileObject& target, int32_t depth) const;
  void WriteObject(XmlDocument* document, XmlNode* element, const GProfileObject& source, int32_t depth) const;
  void StoreProperties(GProfileObject& target, GObj* object) const;
  void CollectModelNames(const GProfileObject& saved, std::vector<CStr>& names, std::vector<CStr>& files,
                         int32_t depth) const;

  // Ids, not pointers: the container owns the objects and may drop them at any time.
  std::vector<int32_t> m_CreatedObjects;
};
