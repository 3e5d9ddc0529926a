// A collision lane section and the stage data views over any bytes: the
// first 16 bytes give the lane's count, offset field, unit and a range
// base; the rest is the lane data, and also the stage records that the
// stage binding reads against a range over the same bytes.
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "race_core/car_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora;
    if (size < 16) return 0;
    std::uint32_t count, field, unit, base;
    std::memcpy(&count, data, 4);
    std::memcpy(&field, data + 4, 4);
    std::memcpy(&unit, data + 8, 4);
    std::memcpy(&base, data + 12, 4);
    std::vector<std::uint8_t> rest(data + 16, data + size);
    const driving::Bytes lane(rest.empty() ? nullptr : rest.data(), rest.size());
    try {
        const driving::Bytes s = platform::coli_section(lane, (count & 1) != 0, count >> 1, field, unit);
        if (s.size != 0) (void)s.data[s.size - 1];
    } catch (const std::exception&) {
    }
    const platform::EmbeddedExeRange ranges[] = {{base, rest.empty() ? nullptr : rest.data(), rest.size()},
                                                 {base ^ 0x80000000u, nullptr, 0x1000}};
    std::uint32_t zero = 0;
    const std::vector<driving::Bytes> views =
        platform::bind_stage_data(lane, count & 0xFF, ranges, 2, driving::Bytes(&zero, 4));
    for (const driving::Bytes& v : views) (void)v.u32(0);
    return 0;
}
