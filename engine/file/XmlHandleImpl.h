/*
 * Keeps settings as text in one XML document, where a section and a key name each value and the
 * typed getters and setters work on top of Load and Save.
 */
#pragma once
// The settings store over an XML document of its own.

#include <tinyxml.h>

#include "core/XmlHandle.h"
#include "core/ref_ptr.h"
#include "engine/file/XmlDocumentImpl.h"
#include "engine/file/XmlRefCounted.h"

class XmlHandleImpl final : public XmlRefCounted<XmlHandle, XmlHandleImpl> {
 public:
  XmlHandleImpl();

  bool Load(cmn::FileStream* stream) override;
  bool Save(cmn::FileStream* stream) override;
  const char* GetError() const override;
  const char* GetString(const CStr& section, const CStr& key) const override;
  int GetInt(const CStr& section, const CStr& key) const override;
  int GetHex(const CStr& section, const CStr& key) const override;
  float GetFloat(const CStr& section, const CStr& key) const override;
  void SetString(const CStr& section, const CStr& key, const char* text) override;
  void SetInt(const CStr& section, const CStr& key, int value) override;
  void SetFloat(const CStr& section, const CStr& key, float value) override;
  std::vector<std::pair<CStr, CStr>> GetKeys(const CStr& section) const override;

 private:
  // The result is a bare TinyXML pointer with no reference count behind it, so it is good only
  // while the node it points at lives.
  TiXmlElement* FindSection(const CStr& section) const;
  TiXmlText* FindValue(const CStr& section, const CStr& key) const;

  ref_ptr<XmlDocumentImpl> m_document;
};
