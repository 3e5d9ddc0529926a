// NAVI_PUB destroy: gives back the frontend sprites the navigation and
// Thrill Chase words still hold.
#include "hud/navi_pub.h"
#include "runtime/frontend_records.h"

namespace velora::platform {
namespace {

// Releases a held handle (when a sprite table is there) and marks the word
// free.
void give_back(NaviPubServices& s, PcRaceMemory& m, std::uint32_t word) {
    if (m.i32(word) < 0) return;
    if (s.sprites != nullptr) s.sprites->release(m.u32(word));
    m.put32(word, 0xFFFFFFFFu);
}

}  // namespace

bool navi_pub_destroy_4b8df0_impl(NaviPubServices& s) {
    PcRaceMemory& m = *s.memory;
    give_back(s, m, 0x844630);
    for (std::uint32_t k = 0; k < 16; ++k) {
        const std::uint32_t r = 0x7F2038 + 56 * k;
        if (m.u32(r) == 0) continue;
        give_back(s, m, r + 0x24);
        m.put32(r + 0x24, 0xFFFFFFFFu);
        m.put32(r, 0);
    }
    for (std::uint32_t k = 0; k < 20; ++k) {
        const std::uint32_t r = 0x7F1A08 + 28 * k;
        if (m.u32(r) == 0) continue;
        give_back(s, m, r + 0x14);
        m.put32(r + 0x14, 0xFFFFFFFFu);
    }
    return s.missing == 0;
}

bool navi_pub_destroy_4b8df0(NaviPubServices& s) {
    return navi_guarded(s, [&] { return navi_pub_destroy_4b8df0_impl(s); });
}

}  // namespace velora::platform
