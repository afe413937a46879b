#pragma once
// Small XML helpers the AI's save-game records share.

#include "Server/param/GAIParam.h"
#include "Server/param/XmlChildren.h"
#include "core/ref_ptr.h"

class XmlDocument;
class XmlNode;

namespace ai_xml {

using xml_children::AddChild;
using xml_children::FindChild;
// A child element holding the value, left out for an undefined value.
void SaveOptionalParam(XmlDocument* document, XmlNode* element, const char* name, const GAIParam& param);
// The value of that child element; unchanged when there is none.
void LoadOptionalParam(XmlDocument* document, XmlNode* element, const char* name, GAIParam& param);
// The number as "%d".
void WriteInt(XmlNode* element, const char* name, int32_t value);
// Seconds and the like as "%.3f".
void WriteFloat(XmlNode* element, const char* name, float value);

}  // namespace ai_xml
