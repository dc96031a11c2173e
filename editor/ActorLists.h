#pragma once

#include <vector>

#include "foundation/String.h"

// The lists the RosterKit page offers: the game's uniforms from "uniforms.itm" and its operatives
// from the actor files "*.act".

// The localized names of the uniforms in file order (a key without a text is listed as the key).
// The file is found through the data-file index; when it is missing, names is left as it was.
// Reading stops at the first record that cannot be read whole; the names read so far stay.
void ReadUniformList(std::vector<String>& names);
// One name per actor file of the folder that holds a name, "Last, First", in file-name order.
// With no actor file, names is left as it was.
void ReadActorList(const String& actorDirectory, std::vector<String>& names);
// "First Rest of name" becomes "Rest of name, First"; a name without a blank stays.
void NameToLastFirst(String& name);
