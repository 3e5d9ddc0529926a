// What the LAN cars' vehicle construction and route step read of the image
// and no other table places, as the system holds the same constants: the
// radians-to-angle factor, the clearance, the revolutions factor, the
// gear-shift scale and the gear-shift table ends; and the area grid's
// offset (half the grid's side), which the road height adds to a lane-frame
// x and z before it finds their cell; the spline height's root bounds and
// threshold, and the height a probe takes where no road is found.
#include "support/synthetic_image.h"

namespace {

void place_netcar_lan_cars(velora::test_support::SyntheticImage& image) {
    image.putf(0x6282C0, 10430.378f);
    image.putf(0x6280A0, 10000.0f);
    image.putf(0x5C370C, 9.549296379089355f);
    image.putf(0x628110, 60.2f);
    image.putf(0x5C09C4, -9999.0f);
    image.putf(0x5C09C8, 9999.0f);
    image.putf(0x599420, 3072.0f);
    image.putf(0x599424, 1.01f);
    image.putf(0x599428, -0.01f);
    image.putf(0x59942C, 1.001f);
    image.putf(0x599430, -0.001f);
    image.putf(0x599434, 1e-5f);
    image.putf(0x599440, -0.1f);
}

const velora::test_support::SyntheticImagePlacer place_netcar_lan_cars_constants(place_netcar_lan_cars);

}  // namespace
