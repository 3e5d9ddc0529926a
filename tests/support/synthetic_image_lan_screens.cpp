// What the network screens read of the image: the host list's, the
// rooms', the start prompt's and the error screens' class tables, the wait
// and error controls' tables by lobby state, the text widget's and the frontend window's, the two-number format of the player read-out,
// the labels' spacing and top, and the music volume factors.
#include <cstring>

#include "support/synthetic_image.h"

namespace {

void place_lan_screens(velora::test_support::SyntheticImage& image) {
    // The host list: delete, init, control, display, suspend, the frontend
    // base's input query, next and previous row, settings, labels, leave.
    const std::uint32_t hosts[] = {0x4C6C90, 0x4C6A90, 0x4C6CB0, 0x4C6390, 0x4C63F0, 0x48F5F0,
                                   0x4C6640, 0x4C6660, 0x4C6700, 0x4C67C0, 0x4C6670};
    for (std::uint32_t i = 0; i < std::size(hosts); ++i) image.put32(0x5C97FC + 4 * i, hosts[i]);
    // The rooms: delete, init, control, display, suspend, the input query,
    // next and previous row, the base's settings and labels, leave.
    const std::uint32_t host_room[] = {0x4C7F90, 0x4C76A0, 0x4C7770, 0x4C7FB0, 0x4C7AB0, 0x48F5F0,
                                       0x4C73A0, 0x4C73E0, 0x4EDF00, 0x4EDFC0, 0x4C7410};
    const std::uint32_t guest_room[] = {0x4C8CE0, 0x4C8710, 0x4C8360, 0x4C8D00, 0x4C87F0, 0x48F5F0,
                                        0x4C85F0, 0x4C8630, 0x4EDF00, 0x4EDFC0, 0x4C8660};
    for (std::uint32_t i = 0; i < std::size(host_room); ++i) image.put32(0x5C9920 + 4 * i, host_room[i]);
    for (std::uint32_t i = 0; i < std::size(guest_room); ++i) image.put32(0x5C9A28 + 4 * i, guest_room[i]);
    // The start prompt: delete, init, control, display, suspend and the
    // input query.
    const std::uint32_t prompt[] = {0x443640, 0x4C6DC0, 0x4C6EF0, 0x4C6F90, 0x4C6FB0, 0x48F5F0};
    for (std::uint32_t i = 0; i < std::size(prompt); ++i) image.put32(0x59DAD4 + 4 * i, prompt[i]);
    // The wait and error screens: delete, init, control, display, suspend
    // and the input query (the wait screen draws nothing of its own).
    const std::uint32_t wait[] = {0x4DCBE0, 0x4DC140, 0x4DC1A0, 0x47F110, 0x4DCBC0, 0x48F5F0};
    const std::uint32_t error[] = {0x4DD1C0, 0x4DCCC0, 0x4DCD60, 0x4DD190, 0x4DD1B0, 0x48F5F0};
    for (std::uint32_t i = 0; i < std::size(wait); ++i) image.put32(0x5CD834 + 4 * i, wait[i]);
    for (std::uint32_t i = 0; i < std::size(error); ++i) image.put32(0x5CD84C + 4 * i, error[i]);
    // The race network error screen: delete, init, control, display and
    // suspend.
    const std::uint32_t race_error[] = {0x4DE9B0, 0x4DE7B0, 0x4DE860, 0x4DE920, 0x4DE930};
    for (std::uint32_t i = 0; i < std::size(race_error); ++i) image.put32(0x5CDA30 + 4 * i, race_error[i]);
    // The wait control's selector by lobby state and the error control's
    // action by lobby state, code bytes the two controls read.
    const std::uint8_t selectors[35] = {0, 1,  2,  2, 2,  1,  1,  1,  1,  17, 3,  3, 17, 4, 17, 5,  6, 7,
                                        8, 8,  9,  9, 10, 11, 12, 1,  1,  1,  13, 14, 1, 17, 1, 15, 16};
    image.put(0x4DCB9C, selectors, sizeof selectors);
    const std::uint8_t actions[29] = {0, 9, 9, 1, 2, 3, 4, 5, 9, 9, 9, 5, 1, 6, 7,
                                      8, 9, 9, 9, 9, 9, 9, 9, 1, 9, 9, 1, 1, 1};
    image.put(0x4DD168, actions, sizeof actions);
    // The text widget: reset to its defaults, a frame step that does
    // nothing, draw, hide.
    const std::uint32_t text[] = {0, 0x48E640, 0x47F110, 0x48F3C0, 0x48EE60};
    for (std::uint32_t i = 0; i < std::size(text); ++i) image.put32(0x5C18A0 + 4 * i, text[i]);
    // The frontend window: delete, init, tick, display, close.
    const std::uint32_t window[] = {0x48CED0, 0x48C5B0, 0x48D420, 0x48C5F0, 0x48CA30};
    for (std::uint32_t i = 0; i < std::size(window); ++i) image.put32(0x5C1838 + 4 * i, window[i]);
    image.put(0x5C9828, "%d/%d", 6);
    // The default car of each course slot of the ten-course mode.
    const std::uint8_t cars[10] = {1, 2, 1, 1, 3, 1, 1, 5, 1, 1};
    image.put(0x5B39F4, cars, sizeof cars);
    // Arcade class 0's car list: cars 2 and 3, then the end entry.
    image.put32(0x5C9204, 0x5C9244);
    const std::uint32_t arcade[9] = {1, 0, 2, 1, 0, 3, 0, 0, 0};
    for (std::uint32_t i = 0; i < 9; ++i) image.put32(0x5C9244 + 4 * i, arcade[i]);
    image.putf(0x5C1C44, 20.0f);
    // The menu lists' entry step.
    image.putf(0x5B018C, 16.0f);
    image.putf(0x6281CC, 240.0f);
    image.putf(0x6280EC, 0.5f);
    image.putf(0x62813C, 0.25f);
}

const velora::test_support::SyntheticImagePlacer place_screens(place_lan_screens);

}  // namespace
