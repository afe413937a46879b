#pragma once
// Small helpers shared by the writers and readers of the engine's XML files.

#include "core/stringvok.h"

class XmlDocument;
class XmlHandle;
class XmlNode;

// Saves the document under the name (a data name, spelled in any case and with either slash,
// or an absolute path). The document goes to a new temporary file beside the target, which
// is flushed and then renamed over the target, so the file under the name is always either
// the old one or the complete new one. 1 when saved; 0 with the reason in error, the old
// file left as it was and no temporary file left behind. error is untouched on success.
// A target without any write permission counts as read-only and is refused.
int WriteXmlFile(const char* fileName, XmlDocument* document, CStr& error);
// The same for the document of a settings store.
int WriteXmlFile(const char* fileName, XmlHandle* handle, CStr& error);

// 1 and *out = the attribute read as a decimal integer (leading blanks, an optional sign,
// digits up to the first other character, modulo 2^32; no digits give 0) when the node is an
// element with that attribute; 0 otherwise, with *out untouched so that the caller presets
// it with its default.
int ReadXmlIntAttr(int* out, XmlNode* node, const char* name);
// The attribute's value as above, 0 when the node is null or lacks the attribute.
int ReadXmlIntAttr(XmlNode* node, const char* name);

// Reads up to count blank-separated numbers of the attribute into out[0..count), as C
// scanning with "%f" does: leading blanks skipped, reading stops at the first text that is
// not a number. A number that is not finite (inf, nan, or too large for a float) stops the
// reading as well: scene transforms never hold one. Entries not read keep their presets.
// The number of entries read; 0 when the node is null or lacks the attribute.
int ReadXmlFloats(float* out, int count, XmlNode* node, const char* name);
