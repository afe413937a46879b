/*
 * Keeps a fixed table of class names and settles which record stands for each: one supplied from
 * outside, the toolkit's own, or a reserved placeholder. SupplyApplicationClass has to run before
 * RegisterApplicationClasses, because it refuses a name the Kernel already knows. Registration
 * then walks the table in order and gives the Kernel the chosen records.
 */
#include "engine/app/ApplicationClasses.h"

#include <cstring>

#include "core/Kernel.h"
#include "core/Object.h"
#include "core/rtClass.h"
#include "engine/ui/ButtonWnd.h"
#include "engine/ui/CheckWnd.h"
#include "engine/ui/EditWnd.h"
#include "engine/ui/ImageWnd.h"
#include "engine/ui/LineWnd.h"
#include "engine/ui/MenuWnd.h"
#include "engine/ui/ModalWnd.h"
#include "engine/ui/ScrollWnd.h"
#include "engine/ui/SliderWnd.h"
#include "engine/ui/StringsListBoxWnd.h"
#include "engine/ui/TextBoxWnd.h"
#include "engine/ui/Wnd.h"

namespace {

using RecordAccessor = rtClass* (*)();

// Declared early because the table below takes its address.
rtClass* NodeRecord();

struct ClassSlot {
  const char* name;
  // The toolkit's own record; null for a class of a later subsystem.
  RecordAccessor own;
  // The parent a reserved record names.
  RecordAccessor reservedParent;
};

// Every scene node class names Node as its parent, whatever class it derives from.
constexpr ClassSlot kSlots[kApplicationClassCount] = {
    {"Node", nullptr, &Object::GetClassRecord},
    {"NodeStaticModel", nullptr, &NodeRecord},
    {"NodeAnimatedModel", nullptr, &NodeRecord},
    {"NodeGameUnit", nullptr, &NodeRecord},
    {"NodeSprite", nullptr, &NodeRecord},
    {"NodeLines", nullptr, &NodeRecord},
    {"NodeParticles", nullptr, &NodeRecord},
    {"NodeSoundSource", nullptr, &NodeRecord},
    {"NodeLoadpoint", nullptr, &NodeRecord},
    {"NodePointLightSource", nullptr, &NodeRecord},
    {"Wnd", &Wnd::GetClassRecord, nullptr},
    {"ImageWnd", &ImageWnd::GetClassRecord, nullptr},
    {"EditWnd", &EditWnd::GetClassRecord, nullptr},
    {"SliderWnd", &SliderWnd::GetClassRecord, nullptr},
    {"ScrollWnd", &ScrollWnd::GetClassRecord, nullptr},
    {"ButtonWnd", &ButtonWnd::GetClassRecord, nullptr},
    {"CheckWnd", &CheckWnd::GetClassRecord, nullptr},
    {"ModalWnd", &ModalWnd::GetClassRecord, nullptr},
    {"MenuWnd", &MenuWnd::GetClassRecord, nullptr},
    {"StringsListBoxWnd", &StringsListBoxWnd::GetClassRecord, nullptr},
    {"TextBoxWnd", &TextBoxWnd::GetClassRecord, nullptr},
    {"LineWnd", &LineWnd::GetClassRecord, nullptr},
    {"Landscape", nullptr, &NodeRecord},
    {"vokLevel", nullptr, &Object::GetClassRecord},
    {"CCinematic", nullptr, &Object::GetClassRecord},
};

// Holds the callers' pointers, not copies, so a supplied record must live as long as it can be
// looked up.
rtClass* g_supplied[kApplicationClassCount] = {};

// The records are filled on the first call and are static, so pointers to them stay valid after
// registration.
rtClass& Reserved(int position) {
  static rtClass records[kApplicationClassCount];
  static bool made = false;
  if (!made) {
    for (int i = 0; i < kApplicationClassCount; ++i) {
      records[i] = rtClass{kSlots[i].name, 0, nullptr, kSlots[i].reservedParent, -1, nullptr, 0};
    }
    made = true;
  }
  return records[position];
}

// Looks the record up at each call, so once a Node record is supplied, the reserved children name
// it as their parent instead of the placeholder.
rtClass* NodeRecord() { return ApplicationClass(0); }

int Position(const char* name) {
  for (int i = 0; i < kApplicationClassCount; ++i) {
    if (name && std::strcmp(kSlots[i].name, name) == 0) return i;
  }
  return -1;
}

}  // namespace

// Refuses null, names outside the table, and classes the toolkit provides itself. Until the name
// is registered, a second record for it replaces the first.
bool SupplyApplicationClass(rtClass* record) {
  const int position = record ? Position(record->m_name) : -1;
  if (position < 0 || kSlots[position].own || Kernel::Instance()->FindClass(record->m_name)) return false;
  g_supplied[position] = record;
  return true;
}

rtClass* ApplicationClass(int position) {
  if (position < 0 || position >= kApplicationClassCount) return nullptr;
  if (g_supplied[position]) return g_supplied[position];
  return kSlots[position].own ? kSlots[position].own() : &Reserved(position);
}

// Names already known are skipped, so records registered elsewhere are kept. Node is at position 0
// and thus comes before the classes that name it as parent.
void RegisterApplicationClasses() {
  Kernel* kernel = Kernel::Instance();
  for (int i = 0; i < kApplicationClassCount; ++i) {
    rtClass* record = ApplicationClass(i);
    if (!kernel->FindClass(record->m_name)) kernel->RegisterClass(record);
  }
}
