#pragma once
// The world file: an XML document whose first top-level element "World" is the scene root's
// node element; its "Node" children are the top-level scene nodes with their subtrees.
// Anything else in the document is ignored.

#include "core/stringvok.h"

class Node;

// Reads the file's "World" element into root (which must have no children of the same
// names). 1 when the element was read, also when the document has none (nothing is added);
// 0 with the reason logged when the file cannot be read or the element's read fails.
int ReadWorldFile(Node* root, const char* path);
// Writes root as the "World" element of a new document and saves it over the file (a
// temporary file renamed over it). 1 saved; 0 with the reason in error.
int WriteWorldFile(Node* root, const char* path, CStr& error);
