// The course file on arbitrary bytes: provider load, category lookup and the
// tree walk over the records found.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "runtime/course_data.h"

namespace {

struct Input {
    const std::uint8_t* data;
    std::size_t size;
};

bool read_input(void* user, char const*, std::uint32_t, std::uint32_t, std::uint8_t* buffer, std::uint64_t capacity,
                std::uint64_t* size_out) {
    auto const& in = *static_cast<Input const*>(user);
    if (in.size > capacity) return false;
    if (in.size != 0) std::memcpy(buffer, in.data, in.size);
    *size_out = in.size;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::driving;
    std::vector<std::uint8_t> buffer(64 * 1024);
    Input in{data, size};
    PcCourseProviderR077 provider{buffer.data(), buffer.size(), 0, {}, &in, read_input, 0};
    if (!course_provider_load_binary_r077(&provider, "\\Scripts\\bin\\csc_data_cvt.bin", 0, 1, nullptr)) return 0;
    try {
        PcCourseRecordsR077 found = course_provider_lookup_records_r077(&provider, "csc_data_cvt_course");
        if (found.records == nullptr) return 0;
        std::uint32_t greatest = 0;
        runtime_course_tree_44c850(found.records, found.length, static_cast<std::int32_t>(found.count), 0, 0, 0,
                                   greatest);
    } catch (std::exception const&) {
    }
    return 0;
}
