/*
 * Plays a queue of dialogue boxes with portrait, text and voice, paced by drawing. Draw calls
 * Step, which holds the current box until its time is up and its voice has ended, then takes the
 * next id from m_boxes, a queue held by reference that others can fill. ShowBox sets up the
 * children, the voice and the start time; EndBox stops the voice and hides the children. Show adds
 * the panel to the station, and Hide and the destructor take it out.
 */
#include "viskor/ui_game/CinemaPanel.h"

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/ui/DialogFile.h"
#include "engine/ui/ImageWnd.h"
#include "engine/ui/WndStation.h"
#include "platform/sound/CVOKSoundManager.h"
#include "viskor/client/DialogStrings.h"

namespace {

constexpr int32_t kTextFont = 1;

uint32_t GameNow() { return g_Kernel->GetTimer()->GetTime(); }

void SetShown(Wnd* wnd, bool shown) {
  if (shown) {
    wnd->m_style |= WND_VISIBLE;
  } else {
    wnd->m_style &= ~WND_VISIBLE;
  }
}

}  // namespace

CinemaPanel::CinemaPanel(const CStr& dialogFile, WndStation& station, std::deque<int32_t>& boxes,
                         const DialogStrings& strings)
    : m_station(station), m_boxes(boxes), m_strings(strings) {
  LoadExistingDialog(this, dialogFile);
  if (Wnd* text = FindChildByName(m_TextName)) text->SetFontChecked(kTextFont);
  m_showCursor = 0;
}

CinemaPanel::~CinemaPanel() {
  // The station must not keep a pointer to a destroyed child. Station and queue are both used
  // here, so they must outlive the panel.
  if (m_station.IsDirectChild(this)) m_station.RemoveChild(this);
  m_boxes.clear();
  StopBox();
}

CinemaPanel::Children CinemaPanel::FindChildren() const {
  return Children{FindChildByName(m_PortraitName), FindChildByName(m_FrameName), FindChildByName(m_TextName)};
}

void CinemaPanel::HideChildren() {
  const Children children = FindChildren();
  if (!children.Complete()) return;
  for (Wnd* child : {children.portrait, children.frame, children.text}) SetShown(child, false);
}

void CinemaPanel::EndBox() {
  StopVoice();
  HideChildren();
  m_BoxShown = false;
}

bool CinemaPanel::Show() {
  // Last in the station's list: every other window is drawn over the panel.
  if (!m_station.IsDirectChild(this)) m_station.AddChild(this);
  // A running box is left alone, so calling Show again does not cut its voice short.
  if (m_BoxShown) return true;
  const bool stopped = StopVoice();
  if (!FindChildren().Complete()) return false;
  HideChildren();
  m_BoxShown = false;
  return stopped;
}

bool CinemaPanel::Hide() {
  if (m_station.IsDirectChild(this)) m_station.RemoveChild(this);
  // The waiting ids go too, so a later Show does not resume the old sequence.
  m_boxes.clear();
  EndBox();
  return true;
}

void CinemaPanel::StopBox() { EndBox(); }

bool CinemaPanel::StopVoice() {
  // -1 stands for no sound and 0 for no channel. Both are reset below, since StartVoice plays only
  // while the channel is 0.
  if (m_Voice == -1) return true;
  if (vokSoundManager) {
    // Dropping the sound alone would leave a started channel talking on.
    if (m_VoiceChannel != 0) vokSoundManager->StopIDSound(m_VoiceChannel);
    vokSoundManager->DeleteIdTableSound(m_Voice);
  }
  m_Voice = -1;
  m_VoiceChannel = 0;
  return true;
}

int32_t CinemaPanel::GetTimeLeft() const {
  // Start 10000 and duration 5 give an end of 15000: at 12000 there are 3000 ms left, at 16000 the
  // result is -1000. The 64-bit sum keeps long durations from overflowing.
  const int64_t end = static_cast<int64_t>(m_BoxStart) + static_cast<int64_t>(m_Duration) * 1000;
  return static_cast<int32_t>(end - static_cast<int64_t>(GameNow()));
}

bool CinemaPanel::VoicePlays() const {
  return vokSoundManager && m_VoiceChannel != 0 && vokSoundManager->GetChannelStatus(m_VoiceChannel);
}

void CinemaPanel::ShowPortrait(Wnd* portrait, Wnd* frame, const CStr& image) {
  IRenderer* renderer = UiRenderer();
  rend::TexHandle texture = renderer ? renderer->AddTexture(image, 0) : rend::INVALID_HANDLE;
  if (ImageWnd* picture = RT_DYNCAST(portrait, ImageWnd)) picture->SetImage(texture);
  // The picture holds its own reference; the next box's picture lets it go.
  if (renderer && texture >= 0) renderer->ReleaseTexture(texture);
  SetShown(portrait, true);
  SetShown(frame, true);
}

void CinemaPanel::StartVoice(const CStr& sound) {
  // With sound off m_Voice stays -1, and the box lasts for its time alone.
  if (!vokSoundManager || g_Kernel->GetEngineCfg().m_sndEnable.GetInt() == 0) return;
  m_Voice = vokSoundManager->AddSound(sound, true);
  if (m_Voice != -1 && m_VoiceChannel == 0) m_VoiceChannel = vokSoundManager->PlaySound1(m_Voice, false, true, true);
}

bool CinemaPanel::ShowBox(int32_t id) {
  const Children children = FindChildren();
  if (!children.Complete()) return false;
  if (id == -1) {
    EndBox();
    return true;
  }
  StopVoice();
  static const DialogString kNone;
  // An id without an entry is shown as a default-constructed box, so it still becomes the current
  // one.
  const DialogString* found = m_strings.Find(id);
  const DialogString& box = found ? *found : kNone;
  // The children are not hidden between boxes: a box without picture or text leaves the previous
  // one's in place. An id of -1 clears them.
  if (!box.image.empty()) ShowPortrait(children.portrait, children.frame, box.image);
  if (!box.text.empty()) {
    children.text->SetCaption(box.text);
    SetShown(children.text, true);
  }
  if (!box.sound.empty()) StartVoice(box.sound);
  m_Duration = box.time == -1 ? kDefaultSeconds : box.time;
  m_BoxStart = GameNow();
  m_BoxShown = true;
  return true;
}

void CinemaPanel::Step() {
  // The time is a minimum: with start 10000 and duration 5 the box is held at 14999 and may end
  // from 15000 on. The unsigned difference also survives a wrap of the clock.
  if (m_BoxShown && static_cast<int64_t>(GameNow() - m_BoxStart) < static_cast<int64_t>(m_Duration) * 1000) return;
  // A voice longer than the box's time keeps the box up until it ends.
  if (VoicePlays()) return;
  if (!m_boxes.empty()) {
    ShowBox(m_boxes.front());
    // The id is removed even when ShowBox fails, so a dialog lacking a child uses up the queue one
    // id per step instead of retrying.
    m_boxes.pop_front();
    return;
  }
  if (m_BoxShown) EndBox();
}

uint32_t CinemaPanel::Draw(const DrawContext& ctx) {
  // Stepping first lets a new box appear in this same drawing.
  Step();
  return Wnd::Draw(ctx);
}
