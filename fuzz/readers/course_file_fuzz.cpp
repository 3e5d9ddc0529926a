// The course file on arbitrary bytes: provider load, category lookup and the
// tree walk over the records found, then the whole apply of course data
// (load, lookup, shuffle, descriptor resolution, walk, placement) against a
// fixed descriptor pack, once as a plain course and once in goal mode.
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

// Every descriptor slot filled: slot 0 without an id, the others with a
// stage position and small angles; every secondary word present.
velora::driving::PcCourseDescriptorPackR078 const& descriptor_pack() {
    using namespace velora::driving;
    static PcCourseDescriptorPackR078 const pack = [] {
        PcCourseDescriptorPackR078 p;
        for (std::size_t i = 0; i < kCourseDescriptorCapacity; ++i) {
            std::uint8_t* image = p.images[i].data();
            std::uint32_t const word = 0x1000 + static_cast<std::uint32_t>(i);
            std::memcpy(image, &word, 4);
            float const place[6] = {static_cast<float>(i), 1.0f, -static_cast<float>(i), 0.1f, 0.2f, 0.3f};
            std::memcpy(image + 128, place, sizeof place);
            p.entries[i] = PcCourseDescriptor44d720{i == 0 ? 0u : 100 + static_cast<std::uint32_t>(i), image,
                                                   kStageDescriptorBytes};
        }
        for (std::size_t j = 0; j < kCourseSecondaryCapacity; ++j) p.words[j] = 0x2000 + static_cast<std::uint32_t>(j);
        p.descriptor_count = kCourseDescriptorCapacity;
        p.word_count = kCourseSecondaryCapacity;
        return p;
    }();
    return pack;
}

// The services share one user data (the provider), so the shuffle's random
// sequence lives here and restarts with every apply.
std::uint32_t g_seed = 1;

int next_random(void*) {
    g_seed = g_seed * 1103515245u + 12345u;
    return static_cast<int>((g_seed >> 16) & 0x7FFF);
}

void apply(Input& in, std::vector<std::uint8_t>& buffer, std::uint8_t goal_mode) {
    using namespace velora::driving;
    PcCourseProviderR077 provider{buffer.data(), buffer.size(), 0, {}, &in, read_input, 0};
    PcCourseRuntimeState44d720 state;
    state.selector = 66;
    std::uint8_t arena[128] = {};
    PcMatrixStack stack{arena, sizeof arena, 0, 0, 2};
    g_seed = 1;
    PcCourseRuntimeServices44d720 const services = course_provider_services_r077(&provider, next_random);
    PcCourseApplyRequest44d720 request;
    request.course_file = "csc_data_cvt";
    request.category = "csc_data_cvt_course";
    request.mode = 1;
    request.level = 1;
    request.goal_mode = goal_mode;
    request.goal_id = 3;
    request.shuffle = goal_mode == 0 ? 1 : 0;
    request.read_b = 1;
    try {
        runtime_apply_course_data_44d720(request, course_descriptor_tables_r078(descriptor_pack()), state, stack,
                                         services);
    } catch (std::exception const&) {
    }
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
    apply(in, buffer, 0);
    apply(in, buffer, 1);
    return 0;
}
