// The one angle wrap of the Thrill Chase code: the mode's wave phase and the
// pair icons' directions and spin turn by the same image constants.
#pragma once

namespace velora::platform::traffic_module {

class T;

namespace thrill {

// Brings an angle into -pi..pi (the image's singles at 0x6280C8 and
// 0x5A29D8) by whole turns (0x5A29DC), in single precision. An angle that a
// turn no longer changes (infinite, or too large) is left where it is.
float wrap_angle(const T& t, float a);

}  // namespace thrill

}  // namespace velora::platform::traffic_module
