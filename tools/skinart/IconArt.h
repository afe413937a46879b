#pragma once
// The icons of the sample interface, drawn procedurally: a bevelled badge whose colour says
// what the icon stands for (a troop, a spell, an item, a perk, a town, a mage, a mark of the
// interface) with a symbol of its kind and a row of dots that tells names of one kind apart.
// ico.xml lists every icon with its pictures; the troop-state pictures lie at their fixed
// paths. Everything is deterministic, so the same build writes the same bytes.

#include <string>
#include <vector>

#include "tools/skinart/SkinArt.h"

namespace skinart {

// The icon pictures below the data folder (if/ico/...), packed as run-length TGA files.
struct PackedArtwork {
  std::string path;
  std::string bytes;
};
std::vector<PackedArtwork> SampleIconArt();

// data/if/ico/ico.xml: one Item per icon name, "file" the small picture, "file1" the large
// one where the windows ask for a portrait.
std::string SampleIconFile();

// Every icon name of the sample data, in the order of ico.xml.
std::vector<std::string> SampleIconNames();

}  // namespace skinart
