// The split-road side test and the sample decoding over any bytes: the
// first 24 bytes give the point, the rows and the 12-byte record; the rest
// is cut into the two sets' sample blocks (six and twelve rows).
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "race_core/road_lanes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::driving;
    if (size < 24) return 0;
    float x, z;
    std::memcpy(&x, data, 4);
    std::memcpy(&z, data + 4, 4);
    const auto row = static_cast<std::int8_t>(data[8]);
    const auto alternate = static_cast<std::int8_t>(data[9]);
    std::array<std::uint8_t, 12> record{};
    std::memcpy(record.data(), data + 12, 12);
    std::vector<std::uint8_t> rest(data + 24, data + size);
    PcRoadSampleTables tables;
    const std::size_t blocks = tables.main.size() + tables.branch.size();
    const std::size_t share = rest.size() / blocks;
    for (std::size_t k = 0; k < blocks; ++k) {
        const Bytes view(share == 0 ? nullptr : rest.data() + k * share, share);
        if (k < tables.main.size())
            tables.main[k] = view;
        else
            tables.branch[k - tables.main.size()] = view;
    }
    try {
        road_side_test_479a70(x, z, Bytes(record.data(), record.size()), row, alternate, tables);
    } catch (const std::exception&) {
    }
    std::array<std::uint8_t, 20> out{};
    for (std::size_t at = 0; at + 6 <= rest.size() && at < 600; at += 6) {
        road_decode_sample_46ffc0(Bytes(rest.data() + at, 6), Bytes(out.data(), out.size()));
    }
    return 0;
}
