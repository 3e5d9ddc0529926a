// What LAN play reads of the image: the packet writers' class table, whose
// first entry is the stream class's plain write; the library's load-factor
// limit; the shared empty string's NUL word; the player-state writer, the
// host-message writers and the start-packet slot with their buffers, the
// LAN link listener's class table, as the game's data holds them.
#include "support/synthetic_image.h"

namespace {

void place_lan_tables(velora::test_support::SyntheticImage& image) {
    image.put32(0x627C48, 0x491900);
    image.putf(0x62806C, 1.0f);
    image.put32(0x7246B4, 0x7246B0);
    const std::uint32_t writer = 0x63D930;
    image.put32(writer, 0x627C48);
    image.put32(writer + 4, writer + 24);
    image.put32(writer + 12, 1304);
    // The seven host-message writers, of a stream class whose write marks
    // changed bytes, and the start-packet slot with its buffer. The class
    // stands apart from the lobby's tables: 0x627C40 is the lobby host
    // listener's second slot.
    image.put32(0x627D00, 0x491940);
    for (std::uint32_t k = 0; k < 7; ++k) {
        const std::uint32_t host = 0x63AFB0 + 1328 * k;
        image.put32(host, 0x627D00);
        image.put32(host + 4, host + 24);
        image.put32(host + 12, 1304);
    }
    image.put32(0x63AA78, 0x63AA90);
    image.put32(0x63AA78 + 8, 256);
    // The LAN link listener's class: its reset in slot 1, which the session
    // close calls, and its frame step in slot 2.
    image.put32(0x5C1BE8 + 4, 0x490020);
    image.put32(0x5C1BE8 + 8, 0x490940);
    // The three socket words start as the invalid socket.
    for (std::uint32_t word : {0x65B51Cu, 0x65B520u, 0x65B524u}) image.put32(word, 0xFFFFFFFF);
}

const velora::test_support::SyntheticImagePlacer place_lan(place_lan_tables);

}  // namespace
