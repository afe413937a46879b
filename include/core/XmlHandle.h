#pragma once
// XmlHandle: a small settings store of sections and keys kept in an XML document:
//
//   <Ini>
//     <Section name="LEVEL"><Key name="PATH">5</Key></Section>
//   </Ini>
//
// Names compare case-sensitively; only the first "Ini" element counts. Reference counted
// like the document interface, and called across the plug-in boundary in this order.

#include <utility>
#include <vector>

#include "core/RefIface.h"
#include "core/stringvok.h"

namespace cmn {
class FileStream;
}

class XmlHandle : public RefIface {
 public:
  virtual bool Load(cmn::FileStream* stream) = 0;
  virtual bool Save(cmn::FileStream* stream) = 0;
  virtual const char* GetError() const = 0;
  // The key's text, or the empty string when the key is missing. The text belongs to the
  // document and stays valid until the value changes.
  virtual const char* GetString(const CStr& section, const CStr& key) const = 0;
  // 0 when the key is missing or its text does not parse.
  virtual int GetInt(const CStr& section, const CStr& key) const = 0;
  virtual int GetHex(const CStr& section, const CStr& key) const = 0;
  virtual float GetFloat(const CStr& section, const CStr& key) const = 0;
  // Creates the "Ini" element, the section and the key as needed.
  virtual void SetString(const CStr& section, const CStr& key, const char* text) = 0;
  virtual void SetInt(const CStr& section, const CStr& key, int value) = 0;      // "%d"
  virtual void SetFloat(const CStr& section, const CStr& key, float value) = 0;  // "%.3f"
  // The section's keys in file order with the texts GetString gives them, each name once (its
  // first key, as GetString finds it); empty when the section is missing. One pass over the
  // section, where asking GetString for every key would pass over it once per key.
  virtual std::vector<std::pair<CStr, CStr>> GetKeys(const CStr& section) const = 0;

 protected:
  ~XmlHandle() = default;
};

// A new handle over a new, empty document (count 0). Behind Kernel::CreateXmlHandle.
XmlHandle* NewXmlHandle();
