// A translation set's image-bound routines (its alias lines) are entered
// from the installed image's vtables.
#pragma once

#include "bridge/translated_bridge.h"

namespace velora::platform {

// Enters `set`'s alias lines from the installed image; what the image
// places wrongly is reported on standard error under `name` and left out,
// never thrown, so it stops no installation. For an ExeBind.
void exe_bind_translated_aliases(const TranslatedFunction* set, const char* name);

}  // namespace velora::platform
