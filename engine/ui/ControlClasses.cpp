/*
 * Walks a fixed list of control class records and registers with the Kernel those whose name it
 * does not know yet. The Kernel must exist before the call.
 */
#include "engine/ui/ControlClasses.h"

#include "core/Kernel.h"
#include "engine/ui/ButtonWnd.h"
#include "engine/ui/CheckWnd.h"
#include "engine/ui/EditWnd.h"
#include "engine/ui/ImageWnd.h"
#include "engine/ui/LineWnd.h"
#include "engine/ui/MenuWnd.h"
#include "engine/ui/ScrollWnd.h"
#include "engine/ui/SliderWnd.h"
#include "engine/ui/StringsListBoxWnd.h"
#include "engine/ui/TextBoxWnd.h"

void RegisterControlClasses() {
  Kernel* kernel = Kernel::Instance();
  for (rtClass* record : {ButtonWnd::GetClassRecord(), CheckWnd::GetClassRecord(), ImageWnd::GetClassRecord(),
                          LineWnd::GetClassRecord(), ScrollWnd::GetClassRecord(), SliderWnd::GetClassRecord(),
                          StringsListBoxWnd::GetClassRecord(), TextBoxWnd::GetClassRecord(),
                          EditWnd::GetClassRecord(), MenuWnd::GetClassRecord()}) {
    // The test goes by name, so a class already registered under that name stays in place. A new
    // control needs its record added to the list above to be registered here.
    if (!kernel->FindClass(record->m_name)) kernel->RegisterClass(record);
  }
}
