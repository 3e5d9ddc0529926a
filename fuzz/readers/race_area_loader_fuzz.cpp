// A stage file as the race area loads it: the input as a sized and as an
// unsized loader image at an object lane's base, relocated, opened
// (counting the events) and copied; and the stage record table scan of the
// same bytes taken as a course file.
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "race_area/race_area_leaves.h"

namespace {

using namespace velora;

struct Opened {
    std::uint64_t count = 0;
    static void open(void* user, std::uint32_t, std::uint32_t) { ++static_cast<Opened*>(user)->count; }
};

void run_lane(const std::vector<std::uint8_t>& input, bool sized) {
    constexpr std::uint32_t kBase = 0x28000000;
    std::vector<std::uint8_t> image;
    std::string error;
    if (!platform::race_area_loader_image(input, sized, kBase, 2, image, error)) return;
    std::vector<std::uint8_t> visibility(540), dynamic(0x5000), tables(0x58), rows(96), defaults(24);
    platform::PcRaceMemory m;
    m.map(kBase, image.data(), image.size());
    m.map(0x849000, dynamic.data(), dynamic.size());
    m.map(0x84D6D8, visibility.data(), visibility.size());
    m.map(0x5DA050, tables.data(), tables.size());
    m.map(0x84BD08, rows.data(), rows.size());
    m.map(0x6A5DC4, defaults.data(), defaults.size());
    const std::uint32_t trailer = kBase + static_cast<std::uint32_t>(image.size() - 8);
    Opened opened;
    try {
        platform::race_objects_relocate_4f0430(m, kBase);
    } catch (const std::exception&) {
    }
    try {
        platform::race_objects_open_4f0d10(m, input.empty() ? 0 : input[0] % 3, trailer, &Opened::open, &opened);
    } catch (const std::exception&) {
    }
    for (std::uint32_t flag : {0u, 1u}) {
        try {
            platform::race_objects_copy_4efd20(m, kBase, flag);
        } catch (const std::exception&) {
        }
    }
    try {
        platform::race_objects_dynamic_open_4f0cb0(m, 348, 1, kBase, &Opened::open, &opened);
    } catch (const std::exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> input(data, data + size);
    run_lane(input, true);
    run_lane(input, false);
    // The first 120 bytes are the current record, the next the index, the
    // rest the course file.
    if (size > 121) {
        const std::vector<std::uint8_t> file(data + 121, data + size);
        velora::platform::race_course_table_scan(velora::driving::Bytes(const_cast<std::uint8_t*>(file.data()), file.size()),
                                                 data, data[120]);
    }
    return 0;
}
