/*
 * A map mark's window: it picks its picture once, when made, and a mark of kind 0 then pulses for
 * a limited time. Update changes the size around a fixed centre, and the direction of growth is
 * shared by all marks.
 */
#include "viskor/ui_game/MinimapMarkWnd.h"

#include "core/Kernel.h"
#include "core/Timer.h"
#include "viskor/ui_game/IconTable.h"

namespace {

// The direction every mark's pulse takes, +1 growing, -1 shrinking: one for all marks.
float g_pulseDirection = 1.0f;

rend::TexHandle Icon(const IconTable* icons, const char* name) {
  return icons ? icons->GetTexture(CStr(name), 0) : rend::INVALID_HANDLE;
}

// Gives 0 when there is no kernel or timer.
uint32_t RealNow() {
  Timer* timer = g_Kernel ? g_Kernel->GetTimer() : nullptr;
  return timer ? timer->GetRealTime() : 0;
}

}  // namespace

MinimapMarkWnd::MinimapMarkWnd(const MapMark& info, const CRect& rect, int32_t kind, int32_t style,
                               const IconTable* icons)
    : m_Info(info), m_Kind(kind), m_PulseStart(RealNow()), m_BaseSize(rect.w) {
  if (kind != 1) {
    CreateWithImage(rect, Icon(icons, "MinimapMark"));
  } else if (style == 1) {
    CreateWithImage(rect, Icon(icons, "TownMark"));
  } else if (!info.image.empty()) {
    Create(rect, info.image);
  } else {
    CreateWithImage(rect, Icon(icons, "MinimapMark"));
  }
  SetProperty(WND_PROP_TIP, info.text.c_str());
  // A right click on the mark thus reaches the map view, which can snap the order to the mark.
  m_style |= WND_PASSTOPARENT;
}

MinimapMarkWnd::~MinimapMarkWnd() = default;

// Half the change goes to each side: from 16 to 20, the corner moves by 2.
void MinimapMarkWnd::Resize(float size) {
  CRect rect = GetRect();
  rect.x -= (size - rect.w) * 0.5f;
  rect.y -= (size - rect.h) * 0.5f;
  rect.w = size;
  rect.h = size;
  SetRect(rect);
}

int MinimapMarkWnd::Update(uint32_t time, uint32_t elapsed) {
  if (m_Kind == 0 && m_Pulsing) {
    const float span = static_cast<float>(m_PulseCount) * m_PulsePeriod * 1000.0f;
    // The unsigned difference stays right when the clock wraps round.
    if (static_cast<float>(time - m_PulseStart) < span) {
      // One base size per period: at base 16 and a period of 1 second, 50 ms give 0.8.
      const float step = static_cast<float>(elapsed) * m_BaseSize / (m_PulsePeriod * 1000.0f);
      const float largest = m_PulseScale * m_BaseSize;
      // The limits are tested before the step, so a mark may pass one by a step until its next
      // update. The mark that meets a limit turns the pulse for all.
      if (GetRect().w < m_BaseSize) {
        Resize(m_BaseSize);
        g_pulseDirection = 1.0f;
      } else if (GetRect().w > largest) {
        Resize(largest);
        g_pulseDirection = -1.0f;
      }
      Resize(GetRect().w + step * g_pulseDirection);
    } else {
      if (GetRect().w != m_BaseSize) Resize(m_BaseSize);
      m_Pulsing = false;
    }
  }
  return ImageWnd::Update(time, elapsed);
}
