// The course data request laid once for both twins. The native request
// reads the start's goal words and the traffic module's course level and
// applies the course data of its request category over the game mode's
// course pack; the translation hands the request manager's course data
// words to the course data routine, which loads into the manager's course
// file record. One state is laid both ways: the request index is the
// manager's course index, the goal mode its enabled word, the goal record
// its option, the traffic level its course file record's state word. The
// translation's course data routine is answered by the course data
// application itself, over the same pack and installation but a course
// state of its own, from the words the call carries. A caller then reads
// the answer, the course state's records and the level.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bridge/guest_string.h"
#include "install/category_files.h"
#include "install/exe_packs.h"
#include "runtime/course_data.h"
#include "runtime/course_loading.h"
#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"
#include "support/category_file_writer.h"
#include "support/synthetic_install.h"
#include "support/translated_fixture.h"

namespace velora::test::modules_requests {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using velora::test::TranslatedFixture;
using velora::platform::PcRaceCall;

inline constexpr u32 kManager = 0x7F9460, kManagerBytes = 0x200;
inline constexpr u32 kCourseIndex = 0x64, kCategoryEnabled = 0x68, kCourseOption = 0x6C, kCategoryIndex = 0x70,
                     kCourseExtra = 0x74, kCourseFile = 0x90, kFileState = 0x8;
// The image's sixteen course data names and the page they lie in.
inline constexpr u32 kNames = 0x64F040, kNamePage = 0x64F000, kNamePageBytes = 0x100;
inline constexpr u32 kStrings = 0x0C700000, kStringBytes = 0x400;
inline constexpr u32 kApplyCourseData = 0x44D720, kRequests = 16;
inline constexpr const char* kRequestNames[kRequests] = {
    "Request_Course_VLR", "Request_Course_SP", "Req_Course_MIX_PSP", "Req_Course_MIX_PS2",
    "Test_Course",        "csc_data_cvt",      "csc_data_2",         "csc_data_easy",
    "csc_data_cvt",       "csc_data_2",        "csc_data_cvt_ren",   "csc_data_2_ren",
    "csc_data_cvt_ren",   "csc_data_cvt_ren",  "csc_data_2_ren",     "csc_data_cvt_ren"};

using Bytes = std::vector<u8>;
inline void put(Bytes& b, std::size_t at, std::int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// A course record: its id, descriptor index and the ids it leads to.
inline Bytes record(std::int32_t id, u32 descriptor, std::int32_t next_a = -1, std::int32_t next_b = -1) {
    Bytes r(120, 0);
    put(r, 4, id);
    put(r, 28, static_cast<std::int32_t>(descriptor));
    put(r, 44, next_a);
    put(r, 48, next_b);
    return r;
}
inline Bytes records(std::initializer_list<Bytes> list) {
    Bytes out;
    for (const Bytes& r : list) out.insert(out.end(), r.begin(), r.end());
    return out;
}
// A category file of one category named as the file, in hash order.
inline Bytes category_file(const std::vector<std::pair<std::string, Bytes>>& categories) {
    test_support::CategoryFilePlan plan;
    for (const auto& [name, bytes] : categories) {
        test_support::CategoryPlan c;
        c.hash = driving::runtime_category_hash_4f1260(name.c_str());
        c.count = static_cast<u32>(bytes.size() / 120);
        c.records = bytes;
        plan.categories.push_back(c);
    }
    std::sort(plan.categories.begin(), plan.categories.end(),
              [](const test_support::CategoryPlan& a, const test_support::CategoryPlan& b) { return a.hash < b.hash; });
    return test_support::write_category_file(plan);
}

// The installation's course data files (three of the names, of different
// trees and descriptors, so that a swapped name shows; the others are
// missing), and the pack of 66 placed descriptors with the course file.
struct World {
    test_support::OpenedInstall install;
    std::unique_ptr<platform::CourseAssetPack> pack = std::make_unique<platform::CourseAssetPack>();
    World() {
        install.install.write("Scripts/bin/csc_data_2.bin",
                              category_file({{"csc_data_2", records({record(1, 7, 2, 3), record(2, 8), record(3, 9)})}}));
        install.install.write("Scripts/bin/Request_Course_VLR.bin",
                              category_file({{"Request_Course_VLR", records({record(2, 20, 1), record(1, 21)})}}));
        install.install.write("Scripts/bin/csc_data_2_ren.bin",
                              category_file({{"csc_data_2_ren", records({record(3, 30)})}}));
        test_support::CoursePackPlan plan;
        for (u32 i = 0; i < 66; ++i) {
            test_support::DescriptorRecordPlan rec;
            rec.id = 1000 + i;
            rec.body.assign(152, 0);
            const u32 word = 0xC0DE0000 + i;
            std::memcpy(rec.body.data(), &word, 4);
            const float x = static_cast<float>(i + 1);
            std::memcpy(rec.body.data() + 128, &x, 4);
            plan.records.push_back(rec);
        }
        for (u32 j = 0; j < 77; ++j) plan.words.push_back(500 + j);
        const Bytes bytes = test_support::write_course_descriptor_pack(plan);
        if (!driving::course_descriptor_pack_open_r078(bytes.data(), bytes.size(), pack->descriptors)) {
            std::fprintf(stderr, "twins_modules: the course pack was refused\n");
            std::abort();
        }
        pack->course_blob =
            category_file({{"csc_data_cvt", records({record(1, 40, 2), record(2, 41, 3), record(3, 42)})}});
    }
};
inline World& world() {
    static World* w = new World();
    return *w;
}

// One request: words 0 to 3 the request index (below 16), the goal mode,
// the goal record and the level (0 to 4); words 4 and 5 the category index
// and extra word only the translation hands on.
struct Request {
    u32 index, goal_mode, goal_record, level, category_index, extra;
};
inline Request request_of(const u32 (&w)[8]) {
    return {w[0] % kRequests, (w[1] & 3) == 0 ? 0 : w[1], w[2] % 5, w[3] % 5, w[4], w[5]};
}

// What a caller reads of a course state: its record count, depth, loaded
// byte, first stage's descriptor and the placement's first words.
inline void course_reads(const driving::PcCourseRuntimeState44d720& c, std::vector<u32>& out) {
    out.push_back(c.record_count);
    out.push_back(c.depth);
    out.push_back(c.loaded);
    u32 first = 0;
    std::memcpy(&first, c.first_copy + 28, 4);
    out.push_back(first);
    for (u32 i = 0; i < 16; ++i) {
        u32 v = 0;
        std::memcpy(&v, c.placement + 4 * i, 4);
        out.push_back(v);
    }
}

// The native request over a fresh context laid with the goal words and the
// traffic level: its answer, then the course state and the level.
inline std::vector<u32> native_run(const Request& r, u32& answer) {
    World& w = world();
    auto context = std::make_unique<platform::NativeRuntimeContext>();
    platform::NativeGameModeState& g = context->game_mode;
    g.course_pack = w.pack.get();
    g.retail_store = &w.install.store;
    context->start.goal.request_index = r.index;
    context->start.goal.goal_mode = r.goal_mode;
    context->start.goal.goal_record = r.goal_record;
    const auto level_of = platform::native_module_entries().race_traffic_course_level;
    if (level_of == nullptr) {
        std::fprintf(stderr, "twins_modules: no traffic course level entry\n");
        std::abort();
    }
    *level_of(*context) = r.level;
    answer = platform::native_game_load_request_course(*context);
    std::vector<u32> out;
    course_reads(g.course, out);
    out.push_back(*level_of(*context));
    return out;
}

// The translation's course data routine: the application over a course
// state of its own, its request read from the call's words (the names as
// the guest holds them, the level from the loaded file record's state word,
// which becomes 3 once loaded). The guest routine's own loader asks for the
// file read with A = 1; no caller's record list goes with these calls.
struct Stand {
    std::vector<u32> reads;
    bool called = false;
};
inline Stand& stand() {
    static Stand s;
    return s;
}
inline u32 apply_course_data(TranslatedFixture& fx, const PcRaceCall& c) {
    Stand& s = stand();
    World& w = world();
    s.called = true;
    const std::string file = platform::guest_string(fx.memory, c.args[0]);
    const std::string category = platform::guest_string(fx.memory, c.args[1]);
    const u32 level = fx.memory.u32(c.args[2] + kFileState);
    auto g = std::make_unique<platform::NativeGameModeState>();
    g->course_pack = w.pack.get();
    g->retail_store = &w.install.store;
    driving::PcCourseRuntimeState44d720& state = g->course;
    state.word_a = state.word_b = 0xFFFFFFFF;
    state.selector = 66;
    g->scratch.assign(std::max<std::size_t>(65536, w.pack->course_blob.size()), 0);
    std::vector<u8> matrix(128, 0);
    for (u32 i = 0; i < 4; ++i) {
        const float one = 1.0f;
        std::memcpy(matrix.data() + 4 * (5 * i), &one, 4);
    }
    driving::PcMatrixStack stack{matrix.data(), matrix.size(), 0, 0, 2};
    driving::PcCourseProviderR077 provider{};
    provider.buffer = g->scratch.data();
    provider.capacity = g->scratch.size();
    provider.read_user = g.get();
    provider.read = [](void* user, char const* path, u32 f1, u32 f2, u8* buffer, std::uint64_t capacity,
                       std::uint64_t* size_out) {
        std::uint64_t length = 0;
        const bool ok = platform::native_course_pack_read(*static_cast<platform::NativeGameModeState*>(user), path, f1,
                                                          f2, buffer, capacity, length);
        if (size_out != nullptr) *size_out = length;
        return ok;
    };
    const driving::PcCourseRuntimeServices44d720 services = driving::course_provider_services_r077(&provider, nullptr);
    const driving::PcCourseDescriptorTables44d720 tables = driving::course_descriptor_tables_r078(w.pack->descriptors);
    driving::PcCourseApplyRequest44d720 request;
    request.course_file = file.c_str();
    request.category = category.c_str();
    request.level = level;
    request.goal_id = c.args[3];
    request.goal_mode = static_cast<u8>(c.args[4]);
    request.mode = c.args[5];
    request.read_a = 1;
    request.shuffle = static_cast<u8>(c.args[6] & 1);
    // Words 8 to 10 would name a caller's record list: none here.
    if (c.args[7] != 0 || c.args[8] != 0 || c.args[9] != 0) throw std::runtime_error("the course data call names a record list");
    const int result = driving::runtime_apply_course_data_44d720(request, tables, state, stack, services);
    if (result != 0 && level <= 2) fx.memory.put32(c.args[2] + kFileState, 3);
    s.reads.clear();
    course_reads(state, s.reads);
    return static_cast<u32>(result);
}

// Lays the manager's words and the names in the guest.
inline void lay_guest(TranslatedFixture& f, const Request& r) {
    u32 at = kStrings;
    for (u32 i = 0; i < kRequests; ++i) {
        f.memory.put32(kNames + 4 * i, at);
        for (const char* p = kRequestNames[i];; ++p) {
            f.memory.put8(at++, static_cast<u8>(*p));
            if (*p == 0) break;
        }
    }
    f.memory.put32(kManager + kCourseIndex, r.index);
    f.memory.put32(kManager + kCategoryEnabled, r.goal_mode);
    f.memory.put32(kManager + kCourseOption, r.goal_record);
    f.memory.put32(kManager + kCategoryIndex, r.category_index);
    f.memory.put32(kManager + kCourseExtra, r.extra);
    f.memory.put32(kManager + kCourseFile + kFileState, r.level);
    stand() = Stand{};
}

// The translation's reads: the application's course state, or a fresh
// one's when the routine was not called, then the record's state word.
inline std::vector<u32> guest_reads(TranslatedFixture& f) {
    std::vector<u32> out = stand().reads;
    if (!stand().called) {
        driving::PcCourseRuntimeState44d720 fresh;
        course_reads(fresh, out);
    }
    out.push_back(f.memory.u32(kManager + kCourseFile + kFileState));
    return out;
}

}  // namespace velora::test::modules_requests
