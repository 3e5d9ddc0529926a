// The mission manager's selection and the course length over race records,
// course records and a descriptor pack all taken from the input: only true
// or false may come out, and every walk ends where its bound says.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "hud/mission_manager.h"
#include "install/category_files.h"

namespace {

using namespace velora::platform;

// A cursor over borrowed input that gives zeros or shorter blocks once the data runs out.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::uint32_t word() {
        std::uint32_t v = 0;
        const std::size_t n = std::min<std::size_t>(size, 4);
        if (n != 0) std::memcpy(&v, data, n);
        data += n;
        size -= n;
        return v;
    }
    // Returns an owned copy whose size is what was really available, so it can be shorter than
    // limit, or empty.
    std::vector<std::uint8_t> bytes(std::size_t limit) {
        const std::size_t n = std::min<std::size_t>(size, limit);
        std::vector<std::uint8_t> out(data, data + n);
        data += n;
        size -= n;
        return out;
    }
};

// Builds a pack, a licence and the services from the input, then runs selection and time eight
// times on one state.
void select_steps(Input& in) {
    RaceAssetPack pack;
    pack.records_offset = in.word() % 4096;
    // The count is left unbounded while the pack holds at most 16383 bytes, so it can promise far
    // more records than exist.
    pack.count = in.word();
    pack.bytes = in.bytes(in.word() % 16384);
    std::vector<std::uint8_t> licence = in.bytes(in.word() % 1100);
    MissionManagerState state;
    MissionManagerServices s;
    // One word steers the services: bit 0 supplies the pack, bit 1 forces mode 4, bits 16 to 19
    // each leave one callback unset, and bits 2 to 31 are the callbacks' answers.
    const std::uint32_t answers = in.word();
    s.pack = (answers & 1) != 0 ? &pack : nullptr;
    if (!licence.empty()) s.licence = velora::driving::Bytes(licence.data(), licence.size());
    s.category = in.word();
    s.index = in.word();
    // A raw word would hardly ever equal 4, so one bit forces it. When it does, no word is read
    // and the later fields take their input four bytes earlier.
    s.mode = (answers & 2) != 0 ? 4 : in.word();
    s.lan_present = static_cast<std::uint8_t>(in.word());
    s.lan_index = in.word();
    s.lan_kind = in.word() % 8;
    s.lan_time_kind = static_cast<std::int32_t>(in.word() % 8);
    s.lan_divisor = static_cast<std::int32_t>(in.word());
    std::uint32_t bit = 4;
    // Gives one bit per call, from bit 2 up to bit 31 and then from bit 2 again. The callbacks
    // share the position, so an answer depends on the order of calls across the steps.
    const auto answer = [&] {
        const bool a = (answers & bit) != 0;
        bit = bit == 0x80000000u ? 4 : bit << 1;
        return a;
    };
    if ((answers & 0x10000) == 0) s.course_apply = [&](RaceCourseSelection&, bool) { return answer(); };
    if ((answers & 0x20000) == 0) s.record_start = [&](std::uint32_t) { return answer(); };
    if ((answers & 0x40000) == 0) s.goal_loader = [&](const char*, const char*) { return answer(); };
    if ((answers & 0x80000) == 0) s.preset_setter = [](std::uint32_t) {};
    bool ready = false;
    // State and ready carry over from step to step; the fault is cleared so that each step begins
    // without an old one.
    for (int step = 0; step < 8; ++step) {
        mission_manager_select_4965a0(state, s, ready);
        std::int32_t time = 0;
        mission_manager_time_4961f0(state, s, time);
        s.fault = 0;
    }
}

// Measures a course with a pack that the opener accepted or, if it refused, with one filled
// directly from the input.
void course_lengths(Input& in) {
    auto pack = std::make_unique<velora::driving::PcCourseDescriptorPackR078>();
    const std::vector<std::uint8_t> table = in.bytes(in.word() % 12000);
    if (!velora::driving::course_descriptor_pack_open_r078(table.data(), table.size(), *pack)) {
        // Fill the expanded pack straight from the input, counts unchecked.
        for (std::size_t i = 0; i < pack->entries.size(); ++i) {
            const std::vector<std::uint8_t> image = in.bytes(pack->images[i].size());
            std::copy(image.begin(), image.end(), pack->images[i].begin());
            // The entry points into the pack's own images, so the pack must stay where it is while
            // entries are used. The length is fixed at 152 however few bytes the input supplied.
            pack->entries[i] = {in.word(), pack->images[i].data(), 152};
        }
        for (std::uint32_t& w : pack->words) w = in.word();
        pack->descriptor_count = in.word();
        pack->word_count = in.word();
    }
    std::vector<std::uint8_t> first = in.bytes(120);
    first.resize(in.word() % 2 == 0 ? 120 : first.size());
    std::vector<std::uint8_t> records = in.bytes(in.word() % 4000);
    const auto count = static_cast<std::int32_t>(in.word());
    std::uint32_t out = 0;
    // The count is a raw signed word, so it can be negative or far beyond the records given; the
    // second call covers a count of zero.
    course_length_44b820(velora::driving::Bytes(first.data(), first.size()),
                         velora::driving::Bytes(records.data(), records.size()), *pack, count, out);
    course_length_44b820(velora::driving::Bytes(first.data(), first.size()),
                         velora::driving::Bytes(records.data(), records.size()), *pack, 0, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    // An even first word selects the mission steps, an odd one the course length. An empty input
    // reads as 0 and takes the first path.
    if (in.word() % 2 == 0) {
        select_steps(in);
    } else {
        course_lengths(in);
    }
    return 0;
}
