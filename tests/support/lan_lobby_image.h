// A synthetic image whose lobby class tables point at the network module's
// native rows (and at the empty row 0x49A650 for the game routines that
// lie outside them), so that a copy can host, search and join over the
// lobby session. Header-only: tests and fuzz targets place it themselves.
#pragma once

#include <cstdint>

#include "support/synthetic_image.h"

namespace velora::test_support {

inline constexpr std::uint32_t kEmptyRow = 0x49A650;
// The game's empty routine that removes its one stack word (0x491E50): the
// sessions' guest start (+28), which the join frame calls with one word,
// lies outside the rows; the empty row above leaves its words to the caller.
inline constexpr std::uint32_t kEmptyOneWord = 0x491E50;

inline void place_lobby_tables(SyntheticImage& image) {
    auto table = [&](std::uint32_t at, std::initializer_list<std::uint32_t> entries) {
        std::uint32_t offset = 4;
        for (std::uint32_t e : entries) {
            image.put32(at + offset, e);
            offset += 4;
        }
    };
    // The lobby session: reset, host start, start, join (+16), leave, leave
    // inactive, guest start, then the pending event at +36.
    table(0x627BC8, {kEmptyRow, 0x430690, kEmptyRow, 0x430700, kEmptyRow, kEmptyRow, kEmptyOneWord, kEmptyRow, 0x453CD0});
    // The LAN session: its routines lie outside the lobby's rows.
    table(0x627EB8, {kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyOneWord, kEmptyRow, 0x453CD0});
    table(0x627BFC, {kEmptyRow, 0x4305B0});             // lobby tick listener
    table(0x627C3C, {0x48F900, kEmptyRow});             // lobby host listener
    table(0x627C4C, {0x430B00, 0x430B40});              // search listener
    table(0x627C58, {0x491CC0, 0x491CD0, 0x430EE0});    // join listener, its start in slot 3
    table(0x5C1BE8, {0x490020, 0x490940});              // LAN listener
    image.put8(0x65A7A7, 4);                            // player-count setting
    // The deleting destructors in slot 0: the listener base's, the
    // session's and the lobby's.
    for (std::uint32_t listener : {0x627C30u, 0x627BFCu, 0x627C3Cu, 0x627C4Cu, 0x627C58u, 0x5C1C18u})
        image.put32(listener, 0x430590);
    image.put32(0x627C08, 0x430570);
    image.put32(0x627BC8, 0x430610);
    table(0x5C1C18, {0x491CC0, 0x491CD0, kEmptyRow});   // join connection base
    image.put32(0x627C48, 0x491900);                    // a plain writer's append
    // The choice list draw's constants: the arrow gap, the pitch scale, the
    // text offsets.
    image.putf(0x628138, 2.0f);
    image.putf(0x628064, 0.5f);
    image.putf(0x6281C8, 4.0f);
    image.putf(0x6281CC, 3.0f);
}

inline SyntheticImage lobby_image() {
    SyntheticImage image;
    place_lobby_tables(image);
    return image;
}

}  // namespace velora::test_support
