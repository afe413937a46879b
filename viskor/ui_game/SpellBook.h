#pragma once
// SpellBook: the modal window in which the player looks through the spells of the three magic
// schools, learns spells with experience, picks a spell to cast and arranges the quick-spell
// places. A page shows one school in five rows, one per spell level, of 5, 4, 3, 2 and 1
// places; a place shows a learnt spell, one the player may learn, or a closed place (the
// player's rank in the school is too low). The server decides what the player knows and which
// school is shown: the book only asks (command packets) and shows what the magic-info packet
// reports.
//
// The children come from the dialog file: the school tabs "chaos", "nature" and "energy", the
// placeholders "spellbuy<row><place>" and "quickspell<1-5>" that become the slots, the frames
// "QuickSlot<1-5>", "description", "DizPicture", "picture", "Bg", "XpValue" and "learn". A
// missing child is skipped; a dialog that does not load leaves a book without children.

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Server/net/packets/SimpleNetPacket.h"
#include "core/stringW.h"
#include "core/stringvok.h"
#include "engine/ui/ModalWnd.h"

class ImageWnd;
class SpellClient;
class SpellSlotWnd;

class SpellBook final : public ModalWnd {
 public:
  static constexpr int32_t kRows = 5;
  static constexpr int32_t kSchools = 3;
  static constexpr int32_t kQuickPlaces = 5;
  static constexpr int32_t kPlaces[kRows] = {5, 4, 3, 2, 1};
  // The magic skill a closed place names, by row and by quick place.
  static constexpr int32_t kSkills[kRows] = {1, 5, 10, 15, 20};
  static constexpr uint32_t kDimTint = 0x7f8f8f8fu;
  // Where an aimed spell comes from, as the cast command tells the server.
  static constexpr int32_t kSourceQuick = 0;
  static constexpr int32_t kSourceBook = 2;
  static constexpr const char* kDialogFile = "data\\if\\dialogs\\SpellBook.xml";
  static constexpr const char* kDescriptionFile = "data\\if\\diz\\spell_diz.xml";
  enum Command : int32_t {
    CMD_SELECT = 500500,
    CMD_LEARN = 500515,
    CMD_SCHOOL_ENERGY = 500516,
    CMD_SCHOOL_CHAOS = 500517,
    CMD_SCHOOL_NATURE = 500518,
    CMD_CLOSE = 500519,
    CMD_QUICK_CAST = 500520,
    CMD_QUICK_DROP = 500525,
    CMD_PLAYER_WINDOW = 500530,
    CMD_HELP = 500531,
    CMD_BOOK_CAST = 500532,
  };

  SpellBook(const CStr& dialogFile, SpellClient& client);
  SpellBook(const SpellBook&) = delete;
  SpellBook& operator=(const SpellBook&) = delete;
  ~SpellBook() override;

  // A packet naming a school outside 0-2, or a spell the model table lacks or whose level lies
  // outside 0-4, is dropped with a log line. Until the first opening every packet is ignored.
  void OnMagicInfo(const CMagicInfoPacket& packet);
  void UpdateQuickSlots();
  // Forgets the spell chosen for casting and shows the empty state.
  void Reset();
  // 1 when it started aiming or reported too little mana, else 0.
  int CastSelected();
  void SetSchool(int32_t school);
  // The descriptions of the file's spells by their model numbers in the model table now; a
  // name the table lacks is left out. False when the file cannot be read.
  bool LoadDescriptions(const CStr& file);

  uint32_t Draw(const DrawContext& ctx) override;
  int OnMouseMove(const CVector2& point, const CVector2& motion) override;
  int OnLButton(int pressed, const CVector2& point) override;
  int OnKey(uint16_t code, uint8_t scanCode, bool pressed) override;
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;
  int OnInitModal() override;
  int OnCloseModal() override;

  const SpellSlotWnd* GetSelected() const { return m_Selected; }
  int32_t GetSchool() const { return m_School; }
  bool IsInitialised() const { return m_Initialised; }
  const std::vector<SpellSlotWnd*>& Row(int32_t row) const { return m_Page[static_cast<std::size_t>(row)]; }
  const std::vector<SpellSlotWnd*>& QuickSlots() const { return m_QuickSlots; }
  const ImageWnd* GetDragImage() const { return m_DragImage; }

  bool m_Cheated = false;

 private:
  void MakeSlots();
  SpellSlotWnd* ReplacePlaceholder(const CStr& name, int32_t mode, int32_t requirement, int32_t index);
  void BuildCatalogue();
  bool Accepts(const CMagicInfoPacket& packet) const;
  const std::vector<int32_t>& Catalogue(int32_t school, int32_t level) const;
  // The shown school's spell at the place of the level's row; -1 for none.
  int32_t CatalogueAt(int32_t level, std::size_t place) const;
  void RefreshStates();
  void ShowAllLearnt();
  void MarkLearnt(const CMagicInfoPacket& packet);
  void PlacePendingLearn();
  void ResetQuickSlots();
  void QuickSet(int32_t model, int32_t place);
  bool CanLearn();
  bool RequiredSpellsLearnt(const std::vector<int32_t>& required, int32_t level) const;
  void Select(SpellSlotWnd* slot);
  void Learn();
  void CastFromBook(SpellSlotWnd* slot);
  void CastQuick(SpellSlotWnd* slot);
  void DropOnQuickPlace(int32_t place);
  // Aims the spell from the source (0 the quick places, 2 the book) with the selection sound.
  void Aim(int32_t model, int32_t source);
  void StartDrag(const CVector2& point, bool onPicture);
  void RemoveDragImage();
  void DropDrag();
  void Send(uint8_t command, int32_t first, int32_t second = 0);
  SpellSlotWnd* SlotOf(Wnd* sender) const;

  SpellClient& m_client;
  std::unordered_map<int32_t, CStrW> m_Descriptions;
  std::array<std::vector<SpellSlotWnd*>, kRows> m_Page;
  std::vector<SpellSlotWnd*> m_QuickSlots;
  std::array<std::vector<int32_t>, kSchools * kRows> m_Catalogue;
  ImageWnd* m_DragImage = nullptr;
  SpellSlotWnd* m_Selected = nullptr;
  int32_t m_School = 2;
  bool m_Initialised = false;
  SpellSlotWnd* m_PendingLearn = nullptr;
  int32_t m_CastSpell = -1;
  CVector2 m_GrabOffset;
  // The quick-place count the last UpdateQuickSlots saw; -1 before the first.
  int32_t m_SeenQuickPlaces = -1;
  uint32_t m_Rejected = 0;
};
