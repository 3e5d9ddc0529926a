// What the network library's start-up reads of the image in every default
// synthetic image: the socket object's vtable with the slots the set
// translates (the ones only the image places at free code addresses), the
// lookup task's deleting destructor and work, the deleting destructors of
// the bit stream, the endpoint, the message and the two server requests,
// the requests' resend interval, the processing chain's
// receive, the set-up exchange's check word, default key and descriptors, the crypto start-up's
// descriptors and group table, and 2^32, the hash maps' correction of an unsigned bucket
// count (their bounds are placed with the other users of those words).
#include <cstring>

#include "tests/support/synthetic_image.h"

namespace velora::test_support {

namespace {

void put_text(SyntheticImage& image, std::uint32_t at, const char* text) {
    image.put(at, text, static_cast<std::uint32_t>(std::strlen(text)) + 1);
}

// The crypto start-up's descriptors under names the host library knows (a
// descriptor's name may lie in its own bytes: the copy in the table is
// identical), and a group table of three Mersenne primes of 89, 107 and 127
// bits as radix-64 texts for the sizes 96, 128 and 160.
void place_crypto(SyntheticImage& image) {
    put_text(image, 0x60A594, "yarrow");
    image.put32(0x60D708, 0x60A594);
    image.put32(0x616AD8, 0x616AD8 + 48);
    image.put8(0x616AD8 + 4, 6);
    put_text(image, 0x616AD8 + 48, "rijndael");
    image.put32(0x616980, 0x616980 + 60);
    put_text(image, 0x616980 + 60, "sha256");
    struct Group {
        std::uint32_t size;
        const char *name, *prime;
    };
    const Group groups[] = {{96, "G1", "V//////////////"}, {128, "G2", "V/////////////////"},
                            {160, "G3", "1/////////////////////"}};
    std::uint32_t text = 0x60D6B0;
    const std::uint32_t two = text;
    put_text(image, text, "2");
    text += 2;
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::uint32_t entry = 0x60D668 + 16 * i;
        image.put32(entry, groups[i].size);
        image.put32(entry + 4, text);
        put_text(image, text, groups[i].name);
        text += static_cast<std::uint32_t>(std::strlen(groups[i].name)) + 1;
        image.put32(entry + 8, two);
        image.put32(entry + 12, text);
        put_text(image, text, groups[i].prime);
        text += static_cast<std::uint32_t>(std::strlen(groups[i].prime)) + 1;
    }
}

void place_netlib(SyntheticImage& image) {
    place_crypto(image);
    image.put32(0x5ECE90, kSyntheticTaskDelete);
    image.put32(0x5ECE90 + 4, kSyntheticLookupWork);
    image.put32(0x60A2F8, kSyntheticSocketDelete);
    image.put32(0x60A2F8 + 16, kSyntheticSocketSend);
    image.put32(0x60A2F8 + 20, kSyntheticSocketReceive);
    image.put32(0x60A2F8 + 4, 0x565400);
    image.put32(0x60A2F8 + 12, 0x5655E0);
    image.put32(0x60A2F8 + 24, 0x565590);
    image.put32(0x60A2F8 + 28, 0x5655A0);
    image.put32(0x628070, 0x4F800000);  // 4294967296.0f
    image.put32(0x5ED1FC, kSyntheticProbeDelete);
    image.put32(0x5ED3FC, kSyntheticAddressDelete);
    image.put32(0x5EA4E4, kSyntheticStreamDelete);
    image.put32(0x5EA9C4, kSyntheticEndpointDelete);
    image.put32(0x60822C, kSyntheticMessageDelete);
    image.put32(0x60B3C4 + 16, kSyntheticChainReceive);
    // The server requests' resend interval in seconds, and the set-up
    // exchange's check word, default key and its hash and cipher
    // descriptors (24-byte digests; 8-byte blocks under 24-byte keys).
    image.putf(0x628064, 0.5f);
    image.put32(0x5EBC88, 0x5EEDC0DE);
    for (std::uint32_t i = 0; i < 24; ++i) image.put8(0x5EBC70 + i, static_cast<std::uint8_t>(0x31 + 7 * i));
    put_text(image, 0x5EB048, "tiger");
    image.put32(0x5ED498, 0x5EB048);
    image.put32(0x5ED498 + 4, 1);
    image.put32(0x5ED498 + 8, 24);
    image.put32(0x5ED498 + 12, 64);
    put_text(image, 0x60A7B8, "3des");
    image.put32(0x60D780, 0x60A7B8);
    image.put32(0x60D780 + 4, 14);
    image.put32(0x60D780 + 8, 24);
    image.put32(0x60D780 + 12, 24);
    image.put32(0x60D780 + 16, 8);
    image.put32(0x60D780 + 20, 16);
}

const SyntheticImagePlacer place(place_netlib);

}  // namespace

}  // namespace velora::test_support
