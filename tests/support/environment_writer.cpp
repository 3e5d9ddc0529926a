/*
 * Lays fields out by offset in a zeroed buffer sized beforehand, then puts the byte count in
 * front, so a payload byte no field covers reads as zero. Both writers step a cursor by a fixed
 * record size that the size sum repeats, so a changed stride must change in both places.
 */
#include "tests/support/environment_writer.h"

#include "tests/support/pack_fields.h"

namespace velora::test_support {

namespace {

std::vector<std::uint8_t> prefixed(const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> out;
    pack_append32(out, static_cast<std::uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

}  // namespace

std::vector<std::uint8_t> write_environment_lists(const std::array<std::vector<EnvironmentEntryPlan>, 3>& lists,
                                                  bool sun) {
    // Lists of 1, 0 and 2 entries take 12 + 3 * 176 + 3 * 2 = 546 bytes and start at 12, 190 and
    // 192, counted from the payload, not from the size prefix.
    std::size_t size = 12;
    for (const auto& l : lists) size += 176 * l.size() + 2;
    std::vector<std::uint8_t> t(size, 0);
    std::size_t at = 12;
    const std::size_t end_block = sun ? 112 : 76;
    for (int k = 0; k < 3; ++k) {
        pack_put32(t, 4 * k, static_cast<std::uint32_t>(at));
        for (const EnvironmentEntryPlan& e : lists[k]) {
            pack_put16(t, at, e.i);
            pack_put16(t, at + 16, e.j);
            if (sun) {
                for (std::size_t o = 0; o < 64; o += 4) {
                    pack_putf(t, at + 48 + o, e.start);
                    pack_putf(t, at + end_block + o, e.end);
                }
            } else {
                // The blocks lie 28 bytes apart and +26 is the last byte written in each, so the
                // start block stops short of the end block.
                for (std::size_t b : {std::size_t{48}, end_block}) {
                    const bool s = b == 48;
                    pack_put32(t, at + b + 4, e.mode);
                    for (std::size_t o = 8; o <= 16; o += 4) pack_putf(t, at + b + o, s ? e.start : e.end);
                    for (std::size_t c = 24; c <= 26; ++c) t[at + b + c] = s ? e.start_byte : e.end_byte;
                }
            }
            at += 176;
        }
        pack_put16(t, at, 0xFFFF);
        at += 2;
    }
    return prefixed(t);
}

std::vector<std::uint8_t> write_environment_lights(const std::vector<EnvironmentLightPlan>& lights) {
    // The 16 extra bytes are the closing record, cut off after its key at +12.
    std::vector<std::uint8_t> s(44 * lights.size() + 16, 0);
    std::size_t at = 0;
    for (const EnvironmentLightPlan& l : lights) {
        for (int c = 0; c < 3; ++c) pack_putf(s, at + 4 * c, l.colour);
        pack_putf(s, at + 12, l.key);
        pack_putf(s, at + 16, l.x);
        pack_putf(s, at + 20, l.y);
        pack_putf(s, at + 24, l.z);
        pack_putf(s, at + 28, l.range);
        for (int a = 0; a < 3; ++a) pack_putf(s, at + 32 + 4 * a, l.attenuation[a]);
        at += 44;
    }
    pack_putf(s, at + 12, -999.9f);
    return prefixed(s);
}

}  // namespace velora::test_support
