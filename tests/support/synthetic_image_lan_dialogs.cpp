// What the course screens, the network dialogs and the race choice screen
// read of the image: their class tables (the dialogs' slots 6 and 7 with the
// type test in slot 7 where a class has one), the list box's, and the short
// string between the tables of the dialogs 70 and 71, and the windows of the
// dialogs 70 to 74.
#include "support/synthetic_image.h"

namespace {
namespace lan_dialogs_image {

void place(velora::test_support::SyntheticImage& image) {
    struct Table {
        std::uint32_t address;
        std::uint32_t slots[8];
    };
    const Table tables[] = {
        // Course table and course list: delete, init, control, display,
        // suspend and the input query.
        {0x5CDF3C, {0x4E7A60, 0x4E76F0, 0x4E7800, 0x4E7A80, 0x4E7970, 0x48F5F0}},
        {0x5CE07C, {0x4E7D30, 0x4E7B60, 0x4E7BF0, 0x4E7D50, 0x4E7970, 0x48F5F0}},
        // The list box and the six dialogs: then the callback list's two
        // questions.
        {0x5C1868, {0, 0x48D6D0, 0x48D600, 0x48D620, 0x48D7E0, 0x48F5F0, 0x48D820, 0x48D820}},
        {0x5CEC34, {0x4EB2C0, 0x4EB1E0, 0x4EB270, 0x48D620, 0x4EB290, 0x48F5F0, 0x48D820, 0x4EB1C0}},
        {0x5CEC54, {0x4EB3F0, 0x4EB310, 0x4EB410, 0x48D620, 0x48D7E0, 0x48F5F0, 0x48D820, 0x48D820}},
        {0x5CEC78, {0x4EB710, 0x4EB5E0, 0x4EB730, 0x48D620, 0x48D7E0, 0x48F5F0, 0x48D820, 0x48D820}},
        {0x5CEC98, {0x4EB9C0, 0x4EB910, 0x48D600, 0x48D620, 0x48D7E0, 0x48F5F0, 0x48D820, 0x4EB900}},
        {0x5CECB8, {0x4EBB50, 0x4EBA10, 0x4EBB70, 0x48D620, 0x48D7E0, 0x48F5F0, 0x48D820, 0x48D820}},
        {0x5CECD8, {0x4EBE40, 0x4EBD50, 0x4EBE60, 0x48D620, 0x48D7E0, 0x48F5F0, 0x48D820, 0x4EBD40}},
        // The race choice screen.
        {0x59DABC, {0x443580, 0x4ECF90, 0x4ECB00, 0x4EC650, 0x4EC290, 0x48F5F0}},
    };
    for (const Table& t : tables)
        for (std::uint32_t i = 0; i < 8; ++i)
            if (t.slots[i] != 0 || i == 0) image.put32(t.address + 4 * i, t.slots[i]);
    image.put(0x5CEC74, "!", 2);
    // The windows of the dialogs 70 to 74: left, top, width and height,
    // each dialog a little lower than the one before.
    const std::uint32_t windows[] = {0x69FCB4, 0x6A036C, 0x6A0A24, 0x6A10DC, 0x6A1794};
    for (std::uint32_t i = 0; i < 5; ++i) {
        image.putf(windows[i], 120.0f);
        image.putf(windows[i] + 4, 140.0f + 10.0f * static_cast<float>(i));
        image.putf(windows[i] + 8, 400.0f);
        image.putf(windows[i] + 12, 120.0f);
    }
}

const velora::test_support::SyntheticImagePlacer placer(place);

}  // namespace lan_dialogs_image
}  // namespace
