/*
 * Writes a 24-byte header, then the event, routine and mode tables back to back without padding,
 * their words taken from the plan's static functions so that a test can compute the same word for
 * any index.
 */
#include "tests/support/event_metadata_writer.h"

#include "tests/support/pack_fields.h"

#include <cstring>

namespace velora::test_support {

std::vector<std::uint8_t> write_event_metadata(const EventMetadataPlan& plan) {
    // Any version but 2 is written as version 1, with a mode count of 0.
    const bool v2 = plan.version == 2;
    const char* magic = v2 ? "VLREVT2" : "VLREVT1";
    std::vector<std::uint8_t> out(8);
    std::memcpy(out.data(), magic, 8);  // the tag and its terminating zero
    pack_append32(out, v2 ? 2 : 1);
    pack_append32(out, 410);
    pack_append32(out, 128);
    pack_append32(out, v2 ? 37 : 0);
    for (std::uint32_t i = 0; i < 410; ++i)
        for (std::uint32_t k = 0; k < 6; ++k) pack_append32(out, EventMetadataPlan::event_word(i, k));
    for (std::uint32_t i = 0; i < 128; ++i)
        for (std::uint32_t k = 0; k < 5; ++k) pack_append32(out, EventMetadataPlan::routine_word(i, k));
    if (v2)
        for (std::uint32_t i = 0; i < 37; ++i)
            for (std::uint32_t k = 0; k < 4; ++k) pack_append32(out, EventMetadataPlan::mode_word(i, k));
    return out;
}

}  // namespace velora::test_support
