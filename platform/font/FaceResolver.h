#pragma once
// Finds the font file for a typeface name through fontconfig, as GDI's font mapper picks a
// face for CreateFont. The console's Windows face maps to its Linux stand-in explicitly;
// any other name that fontconfig does not know by that family falls back to DejaVu Sans.

#include <string>

namespace plat {

struct ResolvedFace {
  std::string filePath;
  int faceIndex = 0;
  // What the file itself provides; the caller synthesises what is missing.
  bool bold = false;
  bool italic = false;
};

// The family the name stands for ("Lucida Console" -> "DejaVu Sans Mono"); the name itself
// when it has no stand-in.
std::string StandInFamily(const std::string& faceName);

// False when fontconfig finds no file at all.
bool ResolveFace(const std::string& faceName, bool bold, bool italic, ResolvedFace& out);

}  // namespace plat
