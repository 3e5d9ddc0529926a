// The emulated sound device as the context holds it, in place. It lives
// with the context, below the sound folder, which fills it in.
#pragma once

namespace velora::platform {

// The game's sound manager, held in the context and constructed in place.
class PcSound {};

}  // namespace velora::platform
