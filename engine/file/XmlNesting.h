#pragma once
// TinyXML parses, prints and destroys a tree recursively, one level of stack per element
// level: a file of a few megabytes that opens an element a million times would overflow
// the stack. Documents are measured before they are parsed.

// The element nesting TinyXML would reach is within limit. The scan skips comments, CDATA,
// declarations and quoted attribute values as the parser does, so it never counts fewer
// levels than the parser would build.
bool XmlNestingWithin(const char* text, int limit);
