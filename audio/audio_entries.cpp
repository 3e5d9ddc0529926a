// The sound module's entry points that the runtime calls, registered with
// it when the program starts.
#include "audio/pc_sound.h"
#include "runtime/module_entries.h"

namespace velora::platform {
namespace {

const bool registered = [] {
    native_module_entries().race_sound_mode_token = &native_race_sound_mode_token;
    return true;
}();

}  // namespace
}  // namespace velora::platform
