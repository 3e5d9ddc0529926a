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
#include <array>
#include <cstring>
#include <functional>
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
#include "race/race_traffic.h"
#include "support/synthetic_image.h"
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


// The stage script load. The native request runs in the traffic module
// over its host copy of the manager, the stage taken from the course
// state's second copy (its stage key and descriptor token) and the
// attached pack's descriptor; the translation runs over the guest manager,
// the current stage answered as none (15) and the default stage record's
// words laid from the same second copy. The script names lie in the image,
// the scripts in the installation; the native loads a script into its
// request heap, the translation's file loader puts the same bytes at the
// same block. The manager's request list is empty, so the script step
// both run lists nothing. A caller reads the answer, the manager's load
// words and the loaded path.
namespace script {
inline constexpr u32 kScriptNames = 0x64EF38, kNameBytes = 0x64E100, kFormat = 0x5A4310;
inline constexpr u32 kFileState = 0x7F9508, kFileBlock = 0x7F9504, kFileBytes = 0x7F950C;
inline constexpr u32 kStageKey = 0x7D2DE4, kDefaultDescriptor = 0x7D2DF4, kStageWords = 0x7D2D00, kStageBytes = 0x600;
inline constexpr u32 kCourseWord = 0x7D2E80;  // the default descriptor's first word, where 0x7D2DF4 points
inline constexpr u32 kHeap = 0xD000000, kHeapBytes = 0x2000, kPath = 0xD7FFF00;
inline constexpr u32 kToken = 0x7777, kPopAfterLoad = 0x7F9460 + 0x148;
inline constexpr u32 kCurrentStage = 0x44C830, kLoadFile = 0x4F12A0, kSprintf = 0x5802DD, kPushB = 0x440D50,
                     kPopB = 0x440D70;
// Courses 3 and 65 have scripts of their own sizes, 7 a name but no file,
// 9 a name of 63 characters, one past what the path holds.
struct Name {
    u32 course;
    std::string text;
};
inline const std::vector<Name>& names() {
    static const std::vector<Name> n = {{3, "STAGE3"}, {65, "LAST"}, {7, "NOFILE"}, {9, std::string(63, 'Z')}};
    return n;
}
inline const Bytes& script_bytes(u32 course) {
    static const Bytes three = {0, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0xCD, 0, 0};
    static const Bytes last = {0, 0, 0, 0, 0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0, 0, 0, 0};
    static const Bytes none;
    return course == 3 ? three : course == 65 ? last : none;
}
inline test_support::OpenedInstall& install() {
    static test_support::OpenedInstall* i = [] {
        auto* made = new test_support::OpenedInstall();
        made->install.write("Scripts/bin/STAGE3.bin", script_bytes(3));
        made->install.write("Scripts/bin/LAST.bin", script_bytes(65));
        return made;
    }();
    return *i;
}

// Words 0 to 5: the course (3, 65, 7, 9 or 70, outside the names), the
// script file's state (0 to 4), the load depth (-1 to 14), the stage key,
// the category enabled word with its index, the pop-after-load word.
struct Load {
    u32 course, state, depth, stage_key, enabled, category, pop;
};
inline Load load_of(const u32 (&w)[8]) {
    static const u32 kCourses[] = {3, 65, 7, 9, 70};
    return {kCourses[w[0] % 5], w[1] % 5, static_cast<u32>(static_cast<std::int32_t>(w[2] % 16) - 1), w[3],
            w[4] & 1, w[4] >> 8, w[5] & 1};
}
inline void lay_manager(const Load& l, const std::function<void(u32, u32)>& put) {
    put(kPopAfterLoad, l.pop);
    put(0x7F9460 + 0x168, 0xFFFFFFFF);
    put(0x7F9460 + 0x170, l.depth);
    put(kFileState, l.state);
    put(0x7F9460 + 0x68, l.enabled);
    put(0x7F9460 + 0x70, l.category);
}
// The manager's words a caller reads: the file record's block, state and
// byte count, the stage token, course id, load depth, the history, the
// requested token and the active category.
inline std::vector<u32> manager_reads(const std::function<u32(u32)>& word) {
    std::vector<u32> out{word(kFileBlock), word(kFileState), word(kFileBytes), word(0x7F9460 + 0x13C),
                         word(0x7F9460 + 0x140), word(0x7F9460 + 0x170), word(0x7F9460 + 0x168),
                         word(0x7F9460 + 0x5810), word(kPopAfterLoad)};
    for (u32 i = 0; i < 15; ++i) out.push_back(word(0x7F9460 + 0x100 + 4 * i));
    return out;
}

struct NativeRun {
    bool refused = false;
    std::string why;
    u32 answer = 0;
    std::vector<u32> reads;
};
// The native load over a fresh context with the image's names installed.
inline NativeRun native_load(const Load& l) {
    NativeRun out;
    // The image and its identity are made once; only the install is per run.
    struct Image {
        test_support::SyntheticImage image;
        platform::ExeIdentity identity;
        Image() {
            u32 at = kNameBytes;
            for (const Name& n : names()) {
                image.put(at, n.text.c_str(), static_cast<u32>(n.text.size() + 1));
                image.put32(kScriptNames + 4 * n.course, at);
                at += 0x50;
            }
            identity = test_support::synthetic_identity(image.bytes);
        }
    };
    static const Image* made = new Image();
    const test_support::ImageStateScope scope;
    std::string error;
    if (!test_support::install_synthetic_image(made->image.bytes, made->identity, &error)) {
        std::fprintf(stderr, "twins_modules: the script names' image: %s\n", error.c_str());
        std::abort();
    }
    auto context = std::make_unique<platform::NativeRuntimeContext>();
    platform::NativeRaceTraffic& t = platform::native_race_traffic(*context);
    context->game_mode.retail_store = &install().store;
    platform::CourseAssetPack pack;
    driving::PcCourseRuntimeState44d720& course = context->game_mode.course;
    driving::Bytes::store32(course.second_copy + 4, l.stage_key);
    driving::Bytes::store32(course.second_copy + 20, kToken);
    pack.descriptors.images[0] = {};
    driving::Bytes::store32(pack.descriptors.images[0].data(), l.course);
    pack.descriptors.entries[0] = {kToken, pack.descriptors.images[0].data(), 152};
    pack.descriptors.descriptor_count = 1;
    context->game_mode.course_pack = &pack;
    // The manager's pop-after-load word is the course state's mode word
    // (0x7F95A8), which the context keeps and maps over the manager's copy.
    const auto word_at = [&](u32 a) -> u8* {
        return a == kPopAfterLoad ? reinterpret_cast<u8*>(&course.mode) : t.request_block.data() + (a - 0x7F9460);
    };
    lay_manager(l, [&](u32 a, u32 v) { driving::Bytes::store32(word_at(a), v); });
    std::array<u8, 64 * 16> arena{};
    const float unit[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(arena.data(), unit, 64);
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    try {
        if (!platform::native_race_requests_call(*context, stack, 0x46C240, nullptr, 0, out.answer)) {
            out.refused = true;
            out.why = t.traffic.text;
        }
    } catch (const std::exception& e) {
        out.refused = true;
        out.why = e.what();
    }
    out.reads = manager_reads([&](u32 a) { return driving::Bytes::load32(word_at(a)); });
    if (!t.request_path.empty()) out.reads.push_back(0x50A7'0000u);
    for (u8 c : t.request_path) {
        if (c == 0) break;
        out.reads.push_back(c);
    }
    return out;
}

// The translation's side: the guest blocks, and the stand-ins of the
// current stage, the path format, the file loader and the allocation
// state, the loader putting the script where the native's heap put it.
inline constexpr u32 kManagerSpan = 0x5820, kNamePageAt = 0x64E000, kNamePageSpan = 0x1100, kFormatPage = 0x5A4300;
struct Guest {
    NativeRun native;
    std::string path;
};
inline Guest& guest() {
    static Guest g;
    return g;
}
inline void stand_ins(TranslatedFixture& f) {
    f.stand_in(kCurrentStage, 0, [](TranslatedFixture&, const PcRaceCall&) { return 15u; });
    f.stand_in(kPushB, 0);
    f.stand_in(kPopB, 0);
    f.stand_in(kSprintf, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
        const std::string format = platform::guest_string(fx.memory, c.args[1]);
        const std::string name = platform::guest_string(fx.memory, c.args[2]);
        std::string text;
        for (std::size_t i = 0; i < format.size(); ++i) {
            if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
                text += name;
                ++i;
            } else {
                text += format[i];
            }
        }
        for (std::size_t i = 0; i <= text.size(); ++i) fx.memory.put8(c.args[0] + static_cast<u32>(i), i < text.size() ? static_cast<u8>(text[i]) : 0);
        return static_cast<u32>(text.size());
    });
    f.stand_in(kLoadFile, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
        Guest& g = guest();
        g.path = platform::guest_string(fx.memory, c.args[0]);
        u32 course = 0xFFFFFFFF;
        for (const Name& n : names())
            if (g.path == "\\Scripts\\bin\\" + n.text + ".bin") course = n.course;
        const Bytes& bytes = script_bytes(course);
        // The loader loads only a record asked for (state 1), as the
        // router's loader does.
        if (bytes.empty() || fx.memory.u32(c.args[1] + 8) != 1) return 0u;
        // The block the native's heap gave the same script.
        const u32 block = g.native.reads[0];
        if (block < kHeap || block + bytes.size() > kHeap + kHeapBytes)
            throw std::runtime_error("the native's script block lies outside the laid heap");
        for (std::size_t i = 0; i < bytes.size(); ++i) fx.memory.put8(block + static_cast<u32>(i), bytes[i]);
        fx.memory.put32(c.args[1], block + 8);  // the scripts hold no relocations
        fx.memory.put32(c.args[1] + 4, block);
        fx.memory.put32(c.args[1] + 8, 3);
        fx.memory.put32(c.args[1] + 12, static_cast<u32>(bytes.size()));
        return 1u;
    });
}
inline void lay_guest(TranslatedFixture& f, const Load& l) {
    u32 at = kNameBytes;
    for (const Name& n : names()) {
        for (std::size_t i = 0; i <= n.text.size(); ++i) f.memory.put8(at + static_cast<u32>(i), i < n.text.size() ? static_cast<u8>(n.text[i]) : 0);
        f.memory.put32(kScriptNames + 4 * n.course, at);
        at += 0x50;
    }
    const std::string format = "\\Scripts\\bin\\%s.bin";
    for (std::size_t i = 0; i <= format.size(); ++i) f.memory.put8(kFormat + static_cast<u32>(i), i < format.size() ? static_cast<u8>(format[i]) : 0);
    f.memory.put32(kStageKey, l.stage_key);
    f.memory.put32(kDefaultDescriptor, kCourseWord);
    f.memory.put32(kCourseWord, l.course);
    lay_manager(l, [&](u32 a, u32 v) { f.memory.put32(a, v); });
    guest().path.clear();
}
inline std::vector<u32> guest_reads(TranslatedFixture& f) {
    std::vector<u32> out = manager_reads([&](u32 a) { return f.memory.u32(a); });
    out.push_back(0x50A7'0000u);
    for (const char c : guest().path) out.push_back(static_cast<u8>(c));
    return out;
}
}  // namespace script

}  // namespace velora::test::modules_requests
