// The race end's records-book addressing, as the rankings boards look
// records up in the book the race end keeps. Game arithmetic on 32-bit
// words: the sums wrap as the game's do.
#include "runtime/race_services.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;

constexpr u32 kRecord = 16;

u32 w(std::int32_t v) { return static_cast<u32>(v); }

}  // namespace

// x86 0x4F3810
std::uint32_t sp_record_4f3810(std::int32_t kind, std::int32_t a, std::int32_t b) {
    if (kind == 2 || kind == 3) return 0x84FE80u + kRecord * (w(b) + 10u * w(kind) - 20u);
    return 0x84DF40u + kRecord * (w(b) + 10u * w(a) + 50u * w(kind));
}

// x86 0x4F3870
std::uint32_t sp_record_4f3870(std::int32_t kind, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    const u32 n = w(b) + 4u * w(kind) + 2u * w(a);
    if (kind == 2 || kind == 3) return 0x84FFC0u + kRecord * (w(d) + 10u * (n - 8u));
    return 0x84E580u + kRecord * (w(d) + 10u * (5u * n + w(c)));
}

// x86 0x4F3910
std::uint32_t sp_record_4f3910(std::int32_t a, std::int32_t b, std::int32_t c) {
    return 0x8504C0u + kRecord * (50u * w(a) + 10u * w(b) + w(c));
}

}  // namespace velora::platform
