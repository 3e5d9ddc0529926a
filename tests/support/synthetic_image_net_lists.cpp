// What the course index list, car model list and room player menu screens
// and the request select screen's destruction read of the image beyond the
// class tables other placers give: the request select screen's class table,
// the two lists' row steps and tops, the course index list's lower limit
// and its label's text.
#include <iterator>

#include "support/synthetic_image.h"

namespace {
namespace net_lists_image {

void place(velora::test_support::SyntheticImage& image) {
    // Delete, init, control, display, suspend and the input query.
    const std::uint32_t requests[] = {0x4EB0E0, 0x4EA330, 0x4EA3C0, 0x4EA610, 0x4EAEB0, 0x48F5F0};
    for (std::uint32_t i = 0; i < std::size(requests); ++i) image.put32(0x5CEC1C + 4 * i, requests[i]);
    image.putf(0x69C6A4, 16.0f);
    image.putf(0x69C6A8, 40.0f);
    image.putf(0x6280DC, 460.0f);
    image.putf(0x69CDD0, 14.5f);
    image.putf(0x69CDD4, 60.0f);
    image.put(0x5CDF54, "ALT", 4);
}

const velora::test_support::SyntheticImagePlacer placer(place);

}  // namespace net_lists_image
}  // namespace
