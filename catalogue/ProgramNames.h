#pragma once
// The names that the program list shows for a bank. The general list names
// the capital tones; a variation bank played from it shows its own tones
// where the catalogue knows them, so the user sees what will sound.

#include "catalogue/ToneCatalogue.h"

#include <string>
#include <vector>

// True when the channel and bank show the general list although the bank is
// a variation: not the drum part, whose list is of drum sets, and not the
// CM-64 sets, whose lists are their own.
bool ShowsVariationNames(bool drumChannel, int map, int variation);

// The list's lines with the catalogue's tone of this map and variation in
// place of each capital name, after the line's own program number ("003
// Piano 3" becomes "003 " and the tone's name). A program that the catalogue
// does not name for the bank keeps its line; of two tones for one program the
// first in the catalogue counts. The bytes stay Shift-JIS throughout.
std::vector<std::string> WithVariationNames(std::vector<std::string> lines,
                                            const std::vector<TToneEntry> &catalogue, int map,
                                            int variation);
