#pragma once
// The server list files ("servers.xml", "commonservers.xml"): one element per level server
// under the root "Servers", each holding "Item" elements with an "id" and a "file". The six
// level servers always take part in list order; the selection-indicator server makes its
// own items and has no place in the files.

#include <cstdint>

#include "core/stringW.h"
#include "core/stringvok.h"
#include "engine/app/DataServer.h"

class XmlDocument;

inline constexpr int32_t kServerListCount = 6;

// The list order; the names are also the element names and the UI string keys of the
// servers' display names.
extern const char* const kServerListNames[kServerListCount];

// What the loader shows while it works; all texts come from the UI string table.
struct ServerListTexts {
  CStrW loading;
  CStrW precaching;
  CStrW displayNames[kServerListCount];
};

// The six level servers in list order; a null entry is skipped.
using ServerListSet = DataServer* const (&)[kServerListCount];

// Loads every server element of the file and precaches all six servers, with or without an
// element. False, with a log line and no server touched, when the file cannot be read or
// has no "Servers" root.
bool LoadServerList(ServerListSet servers, const char* fileName, const ServerListTexts& texts,
                    DataServerProgress progress);

// As LoadServerList, from a parsed document.
bool LoadServerListDocument(ServerListSet servers, XmlDocument& document, const ServerListTexts& texts,
                            DataServerProgress progress);

// Writes all six server elements, empty ones included, through a temporary file renamed
// over the target. False, with a log line, when the file cannot be written; an old file
// stays as it was.
bool SaveServerList(ServerListSet servers, const char* fileName);

// Tells every server that a world has finished loading.
void EndServerListLoading(ServerListSet servers);
