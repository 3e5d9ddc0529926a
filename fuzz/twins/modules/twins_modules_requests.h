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

#include "bridge/guest_heap.h"
#include "bridge/guest_string.h"
#include "bridge/translated_crt.h"
#include "install/category_files.h"
#include "install/exe_packs.h"
#include "runtime/course_data.h"
#include "runtime/course_loading.h"
#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"
#include "runtime/start_owned_call.h"
#include "race/race_traffic.h"
#include "traffic/request_files.h"
#include "traffic/traffic_frame.h"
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
    // Through the start-owned call's row, as the game's callers ask for
    // the course data by address.
    if (!platform::native_start_owned_call(*context, 0x46C2F0, nullptr, 0, answer))
        throw std::runtime_error("the start-owned call refused 46C2F0");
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
// words laid from the same second copy. The script names and the category
// names lie in the image, the scripts in the installation. Both load a
// script into a heap of the same base and size that already holds the
// manager's request list (absent, empty, or with an earlier item), so the
// script step lists the active category's request records on both sides:
// the native through its router (the file loader, the category lookups
// over the loaded file, operator new and delete on its request heap), the
// translation through stand-ins that answer as those routines do over the
// guest heap. A caller reads the answer, the manager's load words, the
// list and its nodes, the course's request record, the loaded script's
// words (its records' cleared areas, bands and kind records' rates), the
// loaded path, and how often each routine both call was called. The
// current stage and the path format the native works out itself; the
// allocation state's push and pop it leaves out (its heap is the request
// heap whatever the state).
namespace script {
inline constexpr u32 kScriptNames = 0x64EF38, kNameBytes = 0x64E100, kFormat = 0x5A4310;
inline constexpr u32 kFileState = 0x7F9508, kFileBlock = 0x7F9504, kFileBytes = 0x7F950C;
inline constexpr u32 kStageKey = 0x7D2DE4, kDefaultDescriptor = 0x7D2DF4, kStageWords = 0x7D2D00, kStageBytes = 0x600;
inline constexpr u32 kCourseWord = 0x7D2E80;  // the default descriptor's first word, where 0x7D2DF4 points
inline constexpr u32 kHeap = 0xD000000, kHeapBytes = 0x800000 - 0x100, kPath = 0xD7FFF00;
inline constexpr u32 kToken = 0x7777, kPopAfterLoad = 0x7F9460 + 0x148;
inline constexpr u32 kCurrentStage = 0x44C830, kLoadFile = 0x4F12A0, kSprintf = 0x5802DD, kPushB = 0x440D50,
                     kPopB = 0x440D70, kRecords = 0x4F1A90, kCount = 0x4F1BA0, kNew = 0x5802CF,
                     kLevelOf = 0x44C940, kDelete = 0x5801A7;
// The routines both twins call, counted on both sides.
inline constexpr u32 kBothCall[] = {kLevelOf, kLoadFile, kRecords, kCount, kNew, kDelete};
inline constexpr u32 kRequestList = 0x7F9460 + 0x7C, kRequestCount = 0x7F9460 + 0x84, kPrepareFlag = 0x7F9460 + 0xD8,
                     kActiveCategory = 0x7F9460 + 0x5810, kCourseRequests = 0x7F9460 + 0x3A14;
inline constexpr u32 kRequestSize = 116, kKindSize = 0x70, kKindPointer = 0x58;
// The category name table (four names; the fourth word and the one after
// the table name none) and the preparation's case bytes in the game's code.
inline constexpr u32 kPage = 0x64F000, kCategoryNames = 0x64F080, kCases = 0x5054F8, kCasesBytes = 0x100;
struct CategoryName {
    u32 at;
    const char* text;
};
inline constexpr CategoryName kCategoryTexts[] = {{0x64F0E0, "EASY"}, {0x64F0F0, "HARD"}, {0x64F0B0, "NONE"}};
// The course data names' first entry, where a 67th script name would lie.
inline constexpr CategoryName kCourseDataName{0x64E600, "Request_Course_VLR"};
inline constexpr u32 kCourseDataNames = 0x64F040;
inline u8 case_byte(u32 kind) {  // kinds 5 to 24, from 0x5054F3 + kind
    static constexpr u8 kCasesOf[] = {1, 3, 5, 6};
    return kCasesOf[kind % 4];
}

// Courses 3 and 65 have scripts of their own records and kinds, 7 a name
// but no file, 9 a name of 63 characters, one past what the path holds;
// 11 to 15 damaged scripts (a relocation past the file, categories out of
// hash order, a count past the block, a kind record left unrelocated, a
// file of four bytes); 16 the first script with the input's byte edits;
// 66, one past the names, where the course data names begin.
struct Name {
    u32 course;
    std::string text;
};
inline const std::vector<Name>& names() {
    static const std::vector<Name> n = {{3, "STAGE3"},   {65, "LAST"},     {7, "NOFILE"},   {9, std::string(63, 'Z')},
                                        {11, "BADRELOC"}, {12, "BADORDER"}, {13, "BADCOUNT"}, {14, "BADKIND"},
                                        {15, "TINY"},     {16, "EDITED"}};
    return n;
}

// A script: its categories (a name, the kind record of each request, -1
// for none), the kind records (kind, variant) after the last category's
// requests, and a damage.
enum class Damage { none, relocation_past, out_of_order, count_past, kind_unrelocated };
struct Category {
    const char* name;
    std::vector<int> kinds;
};
inline Bytes script_file(std::vector<Category> categories, const std::vector<std::pair<u32, u32>>& kinds, Damage damage) {
    const auto hash = [](const Category& c) { return driving::runtime_category_hash_4f1260(c.name); };
    std::sort(categories.begin(), categories.end(), [&](const Category& a, const Category& b) {
        return damage == Damage::out_of_order ? hash(a) > hash(b) : hash(a) < hash(b);
    });
    test_support::CategoryFilePlan plan;
    for (const Category& c : categories) {
        test_support::CategoryPlan p;
        p.hash = hash(c);
        p.count = static_cast<u32>(c.kinds.size()) + (damage == Damage::count_past ? 40 : 0);
        plan.categories.push_back(p);
    }
    std::vector<int> all;
    for (const Category& c : categories) all.insert(all.end(), c.kinds.begin(), c.kinds.end());
    // The relocations first: their count places everything after them.
    for (const int k : all) if (k >= 0) plan.relocations.push_back({0, 0});
    if (damage == Damage::relocation_past) plan.relocations.push_back({0, 0});
    if (damage == Damage::kind_unrelocated && !plan.relocations.empty()) plan.relocations.pop_back();
    const u32 start = static_cast<u32>(test_support::category_records_start(plan));
    const u32 kinds_at = start + kRequestSize * static_cast<u32>(all.size());
    Bytes records(kRequestSize * all.size() + kKindSize * kinds.size(), 0);
    std::size_t relocation = 0, unrelocated = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        u8* r = records.data() + kRequestSize * i;
        const u32 sections = static_cast<u32>((i + 1) | (i + 0x21) << 16), state = 0x10 + static_cast<u32>(i);
        std::memcpy(r, &sections, 4);
        std::memcpy(r + 8, &state, 4);
        std::memset(r + 0x20, 0xE0 + static_cast<int>(i), 0x38);
        if (all[i] < 0) continue;
        const u32 slot = start + kRequestSize * static_cast<u32>(i) + kKindPointer;
        const u32 target = kinds_at + kKindSize * static_cast<u32>(all[i]);
        std::memcpy(r + kKindPointer, &target, 4);  // what an unrelocated pointer holds
        // The damaged script leaves its first listed pointer as the file holds it.
        if (damage == Damage::kind_unrelocated && unrelocated++ == 0) continue;
        if (relocation < plan.relocations.size()) plan.relocations[relocation++] = {slot, target};
    }
    if (damage == Damage::relocation_past) plan.relocations.back() = {start, static_cast<u32>(start + records.size() + 4)};
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        u8* kr = records.data() + kRequestSize * all.size() + kKindSize * k;
        const u32 rates = 0xAAAA0000u + static_cast<u32>(k);
        std::memcpy(kr, &kinds[k].first, 4);
        std::memcpy(kr + 4, &kinds[k].second, 4);
        std::memcpy(kr + 0x0C, &rates, 4);
    }
    // The records follow the table in file order: all of them in the last
    // category's bytes, each category's offset its own first record.
    u32 at = start;
    for (std::size_t c = 0; c < categories.size(); ++c) {
        plan.categories[c].offset = at;
        at += kRequestSize * static_cast<u32>(categories[c].kinds.size());
    }
    plan.categories.back().records = records;
    return test_support::write_category_file(plan);
}
inline Bytes stage3(Damage damage = Damage::none) {
    return script_file({{"EASY", {0, -1, 1}}, {"HARD", {1}}}, {{2, 0}, {16, 3}}, damage);
}
inline Bytes last() { return script_file({{"HARD", {0, 1}}}, {{9, 2}, {1, 2}, {22, 0}}, Damage::none); }

inline test_support::OpenedInstall& install() {
    static test_support::OpenedInstall* i = [] {
        auto* made = new test_support::OpenedInstall();
        made->install.write("Scripts/bin/STAGE3.bin", stage3());
        made->install.write("Scripts/bin/LAST.bin", last());
        made->install.write("Scripts/bin/BADRELOC.bin", stage3(Damage::relocation_past));
        made->install.write("Scripts/bin/BADORDER.bin", stage3(Damage::out_of_order));
        made->install.write("Scripts/bin/BADCOUNT.bin", stage3(Damage::count_past));
        made->install.write("Scripts/bin/BADKIND.bin", stage3(Damage::kind_unrelocated));
        made->install.write("Scripts/bin/TINY.bin", Bytes{1, 0, 0, 0});
        return made;
    }();
    return *i;
}
// The edited script: the first one with the input's edits (u16 offset,
// byte), written before either twin reads it.
inline void write_edited(const u8* edits, std::size_t count) {
    Bytes file = stage3();
    for (std::size_t e = 0; e < count; ++e) {
        const u8* r = edits + 4 * e;
        file[(u32{r[1]} | u32{r[2]} << 8) % file.size()] = r[3];
    }
    install().install.write("Scripts/bin/EDITED.bin", file);
}

// Words 0 to 7: the course (3, 65, 7, 9, 70 outside the names, then 11 to
// 16 and 66, the first past the names), the script file's state (0 to 4), the load depth (-1 to 14), the
// stage key, the category enabled bit with the active category before (bits
// 4 to 7) and the enabled one (from bit 8), the pop-after-load word, the
// request list (none, empty, one earlier item; bit 8 its owns flag), and a
// requested stage (bit 0; its token 0x20 to 0x2F from bit 4, its level
// from bit 8), whose load keeps the manager's course id, laid as the
// course. The stage level routine answers the requested stage's level on
// both sides (the native's from the course state's stage cache). Word 5
// past its bit 0: whether a file drop comes first (none, the course file,
// the script file), as the start phase drops the course file and a stage
// set-up the script file before the load.
struct Load {
    u32 course, state, depth, stage_key, enabled, category, active, pop, list, owns, requested, level, drop;
};
inline constexpr u32 kNoDrop = 0xFFFFFFFF;
inline Load load_of(const u32 (&w)[8]) {
    static const u32 kCourses[] = {3, 65, 7, 9, 70, 11, 12, 13, 14, 15, 16, 66};
    return {kCourses[w[0] % 12], w[1] % 5, static_cast<u32>(static_cast<std::int32_t>(w[2] % 16) - 1), w[3],
            w[4] & 1, (w[4] >> 8) % 5, (w[4] >> 4 & 15) % 5, w[5] & 1, (w[6] & 0xFF) % 3, w[6] >> 8 & 1,
            (w[7] & 1) != 0 ? 0x20 + (w[7] >> 4 & 15) : 0xFFFFFFFF, w[7] >> 8 & 0xFF,
            (w[5] >> 1) % 3 == 0 ? kNoDrop : (w[5] >> 1) % 3 - 1};
}
inline void lay_manager(const Load& l, const std::function<void(u32, u32)>& put) {
    put(kPopAfterLoad, l.pop);
    put(0x7F9460 + 0x168, l.requested);
    put(0x7F9460 + 0x140, l.requested != 0xFFFFFFFF ? l.course : 0x3C);
    put(0x7F9460 + 0x16C, 0x5A5A);
    put(0x7F9460 + 0x170, l.depth);
    put(kFileState, l.state);
    put(0x7F9460 + 0x68, l.enabled);
    put(0x7F9460 + 0x70, l.category);
    put(kActiveCategory, l.active);
    put(kRequestCount, 0x99);
    if (l.course < 66)
        for (u32 i = 0; i < 3; ++i) put(kCourseRequests + kRequestSize * l.course + 4 * i, 0x55 + 0x11 * i);
}
// The list as the restart left it, on a heap (the native's request heap or
// the guest's), before the load: its block first, then an earlier item's
// node; the loaded script's block follows them on both.
inline void lay_list(const Load& l, platform::GuestHeap& heap, const std::function<void(u32, u32)>& put) {
    if (l.list == 0) return;
    const u32 list = heap.alloc(28);
    put(list + 8, l.owns);
    put(kRequestList, list);
    if (l.list < 2) return;
    const u32 node = heap.alloc(12);
    put(node, 0x0D7E0000);
    put(node + 8, l.owns);
    for (const u32 o : {0x0Cu, 0x10u, 0x14u}) put(list + o, node);
}
// The words a caller reads: the file record's block, state and byte count,
// the stage token, course id, load depth, the history, the requested token,
// the active category, the pop word, the request count and the preparation
// flag; the list and its nodes; the course's request record; the loaded
// script's words. A word neither maps reads as 0xFFFFFFFF.
inline std::vector<u32> manager_reads(const std::function<u32(u32)>& word) {
    std::vector<u32> out{word(kFileBlock), word(kFileState), word(kFileBytes), word(0x7F9460 + 0x13C),
                         word(0x7F9460 + 0x140), word(0x7F9460 + 0x170), word(0x7F9460 + 0x168),
                         word(kActiveCategory), word(kPopAfterLoad), word(kRequestCount), word(kPrepareFlag),
                         word(0x7F9460 + 0x16C)};
    for (u32 i = 0; i < 15; ++i) out.push_back(word(0x7F9460 + 0x100 + 4 * i));
    if (const u32 list = word(kRequestList); list != 0) {
        for (const u32 o : {0x08u, 0x0Cu, 0x10u, 0x14u}) out.push_back(word(list + o));
        u32 n = word(list + 0x0C);
        for (u32 i = 0; n != 0 && n != 0xFFFFFFFF && i < 64; ++i, n = word(n + 4))
            for (const u32 o : {0u, 4u, 8u}) out.push_back(word(n + o));
    }
    if (const u32 course = word(0x7F9460 + 0x140); course < 66)
        for (u32 i = 0; i < 3; ++i) out.push_back(word(kCourseRequests + kRequestSize * course + 4 * i));
    const u32 block = word(kFileBlock), bytes = word(kFileBytes);
    if (block >= kHeap && bytes <= 0x4000)
        for (u32 i = 0; i + 4 <= bytes; i += 4) out.push_back(word(block + i));
    return out;
}

struct NativeRun {
    bool refused = false;
    std::string why;
    u32 answer = 0;
    std::vector<u32> reads;
};
// The image with the script names is installed while this pair's inputs
// follow one another and dropped before any other pair's input runs (its
// native rows read no image, or another of their own): installed for each
// input, it cost more than the loads themselves. The load only reads it.
inline bool& image_installed() {
    static bool installed = false;
    return installed;
}
inline void drop_image() {
    if (!image_installed()) return;
    platform::exe_image_testing::reset();
    image_installed() = false;
}

// The native load over a fresh context with the image's names installed.
inline NativeRun native_load(const Load& l) {
    NativeRun out;
    // The image is made once and installed straight from its bytes (written
    // to a cache and loaded back, as a launch installs it, it cost the
    // digests and the compression of some 6 MB twice).
    struct Image {
        test_support::SyntheticImage image;
        Image() {
            u32 at = kNameBytes;
            for (const Name& n : names()) {
                image.put(at, n.text.c_str(), static_cast<u32>(n.text.size() + 1));
                image.put32(kScriptNames + 4 * n.course, at);
                at += 0x50;
            }
            for (u32 i = 0; i < std::size(kCategoryTexts); ++i) {
                image.put(kCategoryTexts[i].at, kCategoryTexts[i].text,
                          static_cast<u32>(std::strlen(kCategoryTexts[i].text) + 1));
                image.put32(kCategoryNames + 4 * i, kCategoryTexts[i].at);
            }
            image.put(kCourseDataName.at, kCourseDataName.text, static_cast<u32>(std::strlen(kCourseDataName.text) + 1));
            image.put32(kCourseDataNames, kCourseDataName.at);
            for (u32 kind = 5; kind <= 24; ++kind) image.put8(0x5054F3 + kind, case_byte(kind));
        }
    };
    static const Image* made = new Image();
    if (!image_installed()) {
        platform::exe_image_install(made->image.bytes);
        image_installed() = true;
    }
    // The request heap a context makes at its first map (8 MB) is made once
    // and lent to each run's context: its books put back to empty after the
    // run and the 4 KB blocks the run wrote (marked) to the zeros of a fresh
    // heap, so that every run starts from the heap a fresh context makes.
    struct Heap {
        std::unique_ptr<platform::GuestHeap> heap;
        platform::GuestHeap::Books empty;
        platform::PcWriteMarks marks;
        Heap() {
            platform::NativeRaceTraffic made;
            platform::traffic_module::ensure_request_heap(made);
            heap = std::move(made.request_heap);
            empty = heap->books();
            marks.track(heap->data(), heap->size());
        }
        void put_back() {
            heap->restore_books(empty);
            std::size_t blocks = 0;
            const u8* marked = marks.blocks_of(heap->data(), heap->size(), blocks);
            for (std::size_t b = 0; b < blocks; ++b)
                if (marked[b] != 0) {
                    const std::size_t at = b * platform::PcWriteMarks::kBlock;
                    std::memset(heap->data() + at, 0, std::min<std::size_t>(platform::PcWriteMarks::kBlock, heap->size() - at));
                }
            marks.clear();
            // Every 64th time the whole heap is checked: a byte left means
            // a write the marks missed, which the next run would read.
            if (++passes % 64 != 0) return;
            static const std::array<u8, platform::PcWriteMarks::kBlock> zeros{};
            for (u32 at = 0; at < heap->size(); at += platform::PcWriteMarks::kBlock)
                if (std::memcmp(heap->data() + at, zeros.data(), std::min<std::size_t>(zeros.size(), heap->size() - at)) != 0) {
                    std::fprintf(stderr, "twins_modules: a write to the request heap's block at %08X went unmarked\n",
                                 heap->base() + at);
                    std::abort();
                }
        }
        unsigned passes = 0;
    };
    static Heap* lent = new Heap();
    auto context = std::make_unique<platform::NativeRuntimeContext>();
    platform::NativeRaceTraffic& t = platform::native_race_traffic(*context);
    context->game_mode.retail_store = &install().store;
    platform::CourseAssetPack pack;
    driving::PcCourseRuntimeState44d720& course = context->game_mode.course;
    driving::Bytes::store32(course.second_copy + 4, l.stage_key);
    driving::Bytes::store32(course.second_copy + 20, kToken);
    // The stage's descriptor after one of its token too short to hold a
    // course and one of another token, each naming another course.
    const u32 other = l.course == 3 ? 65 : 3;
    const std::pair<u32, std::uint64_t> laid[] = {{kToken, 3}, {kToken + 1, 152}, {kToken, 152}};
    for (u32 i = 0; i < 3; ++i) {
        pack.descriptors.images[i] = {};
        driving::Bytes::store32(pack.descriptors.images[i].data(), i == 2 ? l.course : other);
        pack.descriptors.entries[i] = {laid[i].first, pack.descriptors.images[i].data(), laid[i].second};
    }
    pack.descriptors.descriptor_count = 3;
    context->game_mode.course_pack = &pack;
    if (l.requested != 0xFFFFFFFF) {
        course.word_a = l.requested;
        course.word_b = l.level;
    }
    t.request_heap = std::move(lent->heap);
    platform::PcWriteMarks* const marking = platform::PcWriteMarks::active();
    platform::PcWriteMarks::activate(&lent->marks);
    struct Return {
        platform::NativeRaceTraffic& t;
        Heap& lent;
        platform::PcWriteMarks* marking;
        ~Return() {
            platform::PcWriteMarks::activate(marking);
            lent.heap = std::move(t.request_heap);
            lent.put_back();
        }
    } const give_back{t, *lent, marking};
    platform::GuestHeap& heap = platform::traffic_module::ensure_request_heap(t);
    // The manager's pop-after-load word is the course state's mode word
    // (0x7F95A8), which the context keeps and maps over the manager's copy.
    const auto word_at = [&](u32 a) -> u8* {
        if (a == kPopAfterLoad) return reinterpret_cast<u8*>(&course.mode);
        if (a >= 0x7F9460 && a - 0x7F9460 + 4 <= t.request_block.size()) return t.request_block.data() + (a - 0x7F9460);
        if (a >= heap.base() && a - heap.base() + 4 <= heap.size()) return heap.data() + (a - heap.base());
        return nullptr;
    };
    const auto put = [&](u32 a, u32 v) {
        u8* p = word_at(a);
        driving::Bytes::store32(p, v);
        platform::PcWriteMarks::note(p, 4);
    };
    lay_manager(l, put);
    lay_list(l, heap, put);
    // Through the start phase's row, as the game's own calls of it come: the
    // row lends each request a fresh matrix stack, the identity on top.
    try {
        u32 dropped = 0;
        if (l.drop != kNoDrop && !platform::native_start_owned_call(*context, 0x46C2C0, &l.drop, 1, dropped)) {
            out.refused = true;
            out.why = t.traffic.text;
        } else if (!platform::native_start_owned_call(*context, 0x46C240, nullptr, 0, out.answer)) {
            out.refused = true;
            out.why = t.traffic.text;
        }
    } catch (const std::exception& e) {
        out.refused = true;
        out.why = e.what();
    }
    out.reads = manager_reads([&](u32 a) {
        const u8* p = word_at(a);
        return p == nullptr ? 0xFFFFFFFFu : driving::Bytes::load32(p);
    });
    for (const u32 callee : kBothCall) out.reads.push_back(t.routed.count(callee) != 0 ? t.routed.at(callee) : 0);
    if (!t.request_path.empty()) out.reads.push_back(0x50A7'0000u);
    for (u8 c : t.request_path) {
        if (c == 0) break;
        out.reads.push_back(c);
    }
    return out;
}

// The translation's side: the guest blocks and heap, and the stand-ins of
// the current stage, the path format, the allocation state, the file
// loader, the category lookups, operator new and delete.
inline constexpr u32 kManagerSpan = 0x5820, kNamePageAt = 0x64E000, kNamePageSpan = 0x1100, kFormatPage = 0x5A4300;
struct Guest {
    Load load{};
    NativeRun native;
    std::string path;
    platform::GuestHeap* heap = nullptr;
    platform::GuestHeap::Books empty;
};
inline Guest& guest() {
    static Guest g;
    return g;
}
// The request file loader as the game's: a record asked for (state 1) gets
// the file, relocated, in a new block of the heap (the block it held
// before freed); a file not there keeps it waiting; a relocation table or
// a relocation outside the file is refused.
inline u32 load_file(TranslatedFixture& fx, const PcRaceCall& c) {
    Guest& g = guest();
    platform::PcRaceMemory& m = fx.memory;
    g.path = platform::guest_string(m, c.args[0]);
    const u32 record = c.args[1];
    if (record == 0 || m.u32(record + 8) != 1) return 0;
    std::string path = g.path;
    path.erase(0, std::min(path.find_first_not_of("\\/"), path.size()));
    std::replace(path.begin(), path.end(), '\\', '/');
    if (const u32 old = m.u32(record + 4); old != 0) {
        g.heap->free(old);
        m.put32(record + 4, 0);
    }
    Bytes bytes;
    if (!platform::retail_asset_read_relative(install().store, path, bytes, 0x800000) || bytes.size() < 8) {
        if (c.args[2] != 0) return 0;
        throw std::runtime_error("the script load does not keep waiting");
    }
    const std::uint64_t n = driving::Bytes::load32(bytes.data() + 4);
    if (8 + 8 * n > bytes.size()) throw std::runtime_error(path + ": relocation outside the file");
    const u32 p = g.heap->alloc(static_cast<u32>(bytes.size()));
    if (p == 0) throw std::runtime_error("the script heap is full");
    if (!platform::request_file_relocate(bytes, p)) {
        g.heap->free(p);
        throw std::runtime_error(path + ": relocation outside the file");
    }
    std::memcpy(m.at(p, bytes.size(), true), bytes.data(), bytes.size());
    m.put32(record + 4, p);
    m.put32(record, static_cast<u32>(p + 8 + 8 * n));
    m.put32(record + 8, 3);
    m.put32(record + 12, static_cast<u32>(bytes.size()));
    return 1;
}
// The category lookups over the loaded file record, which the loader left
// with its data and block.
inline u32 lookup(TranslatedFixture& fx, const PcRaceCall& c) {
    const u32 record = c.args[1];
    if (record == 0 || fx.memory.u32(record) == 0 || fx.memory.u32(record + 4) == 0)
        throw std::runtime_error("the category lookup has no loaded file");
    const std::string name = platform::guest_string(fx.memory, c.args[0]);
    try {
        return platform::request_category_answer(fx.memory, c.address, record, name.c_str());
    } catch (const std::out_of_range&) {
        throw std::runtime_error(name + ": category record offset past the file");
    }
}
inline void stand_ins(TranslatedFixture& f) {
    Guest& g = guest();
    g.heap = new platform::GuestHeap(kHeap, kHeapBytes);
    g.heap->map(f.memory);
    g.empty = g.heap->books();
    std::vector<u8> cases(kCasesBytes, 0);
    for (u32 kind = 5; kind <= 24; ++kind) cases[0x5054F3 + kind - kCases] = case_byte(kind);
    f.image(kCases, cases);
    f.stand_in(kCurrentStage, 0, [](TranslatedFixture&, const PcRaceCall&) { return 15u; });
    f.stand_in(kLevelOf, 0, [](TranslatedFixture&, const PcRaceCall& c) {
        if (c.args[0] != guest().load.requested) throw std::runtime_error("the level of a stage not laid");
        return guest().load.level;
    });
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
    f.stand_in(kLoadFile, 0, load_file);
    f.stand_in(kRecords, 0, lookup);
    f.stand_in(kCount, 0, lookup);
    f.stand_in(kNew, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
        u32 r = 0;
        if (!platform::translated_crt_call(fx.memory, *guest().heap, c, r)) throw std::logic_error("operator new");
        return r;
    });
    // A file drop clears the list: its nodes go back to the heap.
    f.stand_in(kDelete, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
        u32 r = 0;
        if (!platform::translated_crt_call(fx.memory, *guest().heap, c, r)) throw std::logic_error("operator delete");
        return r;
    });
}
inline void lay_guest(TranslatedFixture& f, const Load& l) {
    u32 at = kNameBytes;
    for (const Name& n : names()) {
        for (std::size_t i = 0; i <= n.text.size(); ++i) f.memory.put8(at + static_cast<u32>(i), i < n.text.size() ? static_cast<u8>(n.text[i]) : 0);
        f.memory.put32(kScriptNames + 4 * n.course, at);
        at += 0x50;
    }
    for (u32 i = 0; i < std::size(kCategoryTexts); ++i) {
        const char* text = kCategoryTexts[i].text;
        for (std::size_t j = 0; j <= std::strlen(text); ++j) f.memory.put8(kCategoryTexts[i].at + static_cast<u32>(j), static_cast<u8>(text[j]));
        f.memory.put32(kCategoryNames + 4 * i, kCategoryTexts[i].at);
    }
    for (std::size_t j = 0; j <= std::strlen(kCourseDataName.text); ++j)
        f.memory.put8(kCourseDataName.at + static_cast<u32>(j), static_cast<u8>(kCourseDataName.text[j]));
    f.memory.put32(kCourseDataNames, kCourseDataName.at);
    const std::string format = "\\Scripts\\bin\\%s.bin";
    for (std::size_t i = 0; i <= format.size(); ++i) f.memory.put8(kFormat + static_cast<u32>(i), i < format.size() ? static_cast<u8>(format[i]) : 0);
    f.memory.put32(kStageKey, l.stage_key);
    f.memory.put32(kDefaultDescriptor, kCourseWord);
    f.memory.put32(kCourseWord, l.course);
    const auto put = [&](u32 a, u32 v) { f.memory.put32(a, v); };
    lay_manager(l, put);
    guest().heap->restore_books(guest().empty);
    lay_list(l, *guest().heap, put);
    guest().path.clear();
    guest().load = l;
}
inline std::vector<u32> guest_reads(TranslatedFixture& f) {
    std::vector<u32> out = manager_reads([&](u32 a) { return f.memory.find(a, 4) != nullptr ? f.memory.u32(a) : 0xFFFFFFFFu; });
    for (const u32 callee : kBothCall) out.push_back(static_cast<u32>(f.calls_to(callee).size()));
    out.push_back(0x50A7'0000u);
    for (const char c : guest().path) out.push_back(static_cast<u8>(c));
    return out;
}
}  // namespace script

}  // namespace velora::test::modules_requests
