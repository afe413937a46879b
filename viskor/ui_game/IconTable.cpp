/*
 * Fills a dictionary from icon names to textures out of an XML file and hands out the renderer's
 * handles. The constructor runs Load, which reads the entries and then the shared troop-state set
 * if that is not loaded yet; GetTexture only searches the map. The map holds plain pointers to
 * entries that m_Records owns. Textures taken with AddTexture go back in Release, which the
 * destructor calls, so the renderer has to outlive the table.
 */
#include "viskor/ui_game/IconTable.h"

#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"
#include "engine/app/Codepage.h"
#include "engine/ui/MessageBoxDlg.h"
#include "viskor/ui_game/TroopStateIcons.h"
#include "viskor/ui_game/XmlElements.h"

namespace {

constexpr const char* kIconFile = "data\\if\\ico\\ico.xml";
constexpr int32_t kOkButton = 1;
constexpr std::size_t kInitialBuckets = 100;

// The troop-state pictures in the order they load.
struct TroopStatePicture {
  TroopStateIcon entry;
  const char* path;
};
constexpr TroopStatePicture kTroopStatePictures[] = {
    {TROOP_STATE_LIVE, "data\\if\\ico\\troop\\troop_states\\live.tga"},
    {TROOP_STATE_DEAD, "data\\if\\ico\\troop\\troop_states\\dead.tga"},
    {TROOP_STATE_RECRUIT, "data\\if\\ico\\troop\\troop_states\\recruit.tga"},
    {TROOP_STATE_VETERAN, "data\\if\\ico\\troop\\troop_states\\veteran.tga"},
    {TROOP_STATE_ELITE, "data\\if\\ico\\troop\\troop_states\\elite.tga"},
};

}  // namespace

// FNV-1a over the name's bytes.
std::size_t IconTable::NameHash::operator()(const CStr& name) const {
  std::size_t hash = 14695981039346656037ull;
  for (const char* c = name.c_str(); *c; ++c) {
    hash ^= static_cast<unsigned char>(*c);
    hash *= 1099511628211ull;
  }
  return hash;
}

IconTable::IconTable(IRenderer& renderer, MessageBoxFunction messageBox)
    : m_Renderer(renderer), m_MessageBox(messageBox ? messageBox : &ShowMessageBox), m_Map(kInitialBuckets) {
  // Load reports a parse error through m_MessageBox, so it runs in the body, after the members are
  // set.
  Load();
}

IconTable::~IconTable() { Release(); }

int IconTable::Load() {
  ref_ptr<cmn::FileStream> stream = Kernel::Instance()->GetFileSystem()->CreateStream();
  if (stream->Open(kIconFile, cmn::FILE_MODE_READ)) {
    ref_ptr<XmlDocument> document = Kernel::Instance()->CreateXmlDocument();
    document->Load(stream.get());
    stream->Close();
    // A parse error leaves before ReadEntries, so no half-read document reaches the map.
    if (const char* error = document->GetError()) {
      CStrW text;
      text.FromCStr(CStr(error), GetEngineCodepage());
      m_MessageBox(CStrW(u"error"), CStrW(u"Can't parse: ") + text, kOkButton);
      return 0;
    }
    ReadEntries(document.get());
  }
  if (TroopStateIcons[TROOP_STATE_LIVE] == rend::INVALID_HANDLE) LoadTroopStates();
  return 1;
}

void IconTable::ReadEntries(XmlDocument* document) {
  ref_ptr<XmlNode> root = xmlwalk::TopElement(document, "troops_ico");
  if (!root) return;
  ref_ptr<XmlNode> item = document->CreateNode(XML_NONE, nullptr);
  // One node serves the whole walk: each step moves it on to the next "Item".
  for (bool found = xmlwalk::FirstElement(root.get(), item.get(), "Item"); found;
       found = xmlwalk::NextElement(item.get(), "Item")) {
    // The limit counts the entries made, not the names in the map, so repeated names use it up
    // too.
    if (m_Records.size() >= kMaxEntries) {
      VOK_LOG(LOG_INFO, CStr("ERROR: ") + kIconFile + " holds too many icons, the rest are left out");
      return;
    }
    auto pair = std::make_unique<IconPair>();
    pair->textures[0] = LoadPicture(item->GetAttribute("file"));
    pair->textures[1] = LoadPicture(item->GetAttribute("file1"));
    const char* id = item->GetAttribute("id");
    // The entry lives on the heap, so this pointer stays good when m_Records grows and moves its
    // unique_ptrs. A repeated name only redirects the pointer; the earlier entry stays in
    // m_Records so that Release can still give back its textures.
    m_Map[CStr(id ? id : "")] = pair.get();
    m_Records.push_back(std::move(pair));
  }
}

rend::TexHandle IconTable::LoadPicture(const char* path) {
  if (!path || !*path) return rend::INVALID_HANDLE;
  return m_Renderer.AddTexture(CStr(path), 0);
}

void IconTable::LoadTroopStates() {
  for (const TroopStatePicture& picture : kTroopStatePictures) {
    TroopStateIcons[picture.entry] = m_Renderer.AddTexture(CStr(picture.path), 0);
  }
}

rend::TexHandle IconTable::GetTexture(const CStr& name, int index) const {
  if (index != 0 && index != 1) return rend::INVALID_HANDLE;
  const auto entry = m_Map.find(name);
  if (entry == m_Map.end()) return rend::INVALID_HANDLE;
  return entry->second->textures[index];
}

void IconTable::Release() {
  for (const std::unique_ptr<IconPair>& pair : m_Records) {
    for (rend::TexHandle& texture : pair->textures) {
      // A picture that was not given holds a negative handle, and there is nothing to give back
      // for it.
      if (texture >= 0) m_Renderer.ReleaseTexture(texture);
    }
  }
  // The table's references to the set go here whatever the renderer still holds for others:
  // the set is marked unloaded so that the next table loads (and later releases) its own.
  if (TroopStateIcons[TROOP_STATE_LIVE] >= 0) {
    for (const TroopStatePicture& picture : kTroopStatePictures) {
      rend::TexHandle& texture = TroopStateIcons[picture.entry];
      if (texture >= 0) m_Renderer.ReleaseTexture(texture);
      texture = rend::INVALID_HANDLE;
    }
  }
  // Swapping with empty temporaries also frees the buckets and the capacity. The map goes first
  // because it points into the records.
  decltype(m_Map)().swap(m_Map);
  decltype(m_Records)().swap(m_Records);
}
