#pragma once
// TCharDictionary: the ordered list of characters that the fonts cover. A GDI font draws
// exactly these characters into its pages, and the glyph lists of the fonts list describe
// them position by position. It starts with the 224 characters of the single-byte codes 32
// to 255 of the ANSI code page; Load appends the characters of a dictionary file, written
// in that file's own code page.

#include "core/stringW.h"
#include "core/stringvok.h"

class TCharDictionary {
 public:
  TCharDictionary();
  TCharDictionary(const TCharDictionary&) = delete;
  TCharDictionary& operator=(const TCharDictionary&) = delete;

  // Appends the characters of the "Dictionary" element of the file; false (logged, nothing
  // changed) when the file cannot be read, parsed or converted.
  bool Load(const CStr& path);

  const CStrW& GetChars() const { return m_chars; }
  const CStr& GetCharSet() const { return m_charSet; }
  const CStr& GetCodePage() const { return m_codePage; }
  const CStr& GetPath() const { return m_path; }

 private:
  CStrW m_chars;
  CStr m_charSet = "ANSI_CHARSET";
  CStr m_codePage = "CP_ACP";
  CStr m_path;
};

// The process-wide dictionary, made on first use and kept until exit.
TCharDictionary& GetCharDictionary();
