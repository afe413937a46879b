#pragma once
// Small XML helpers the AI's save-game records share.

#include "Server/param/GAIParam.h"
#include "core/ref_ptr.h"

class XmlDocument;
class XmlNode;

namespace ai_xml {

// A new element of the name, appended to the parent.
ref_ptr<XmlNode> AddChild(XmlDocument* document, XmlNode* parent, const char* name);
// The first child element of the name; an empty cursor when there is none.
ref_ptr<XmlNode> FindChild(XmlDocument* document, XmlNode* parent, const char* name);
// A child element holding the value, left out for an undefined value.
void SaveOptionalParam(XmlDocument* document, XmlNode* element, const char* name, const GAIParam& param);
// The value of that child element; unchanged when there is none.
void LoadOptionalParam(XmlDocument* document, XmlNode* element, const char* name, GAIParam& param);
// The number as "%d".
void WriteInt(XmlNode* element, const char* name, int32_t value);
// Seconds and the like as "%.3f".
void WriteFloat(XmlNode* element, const char* name, float value);

}  // namespace ai_xml
