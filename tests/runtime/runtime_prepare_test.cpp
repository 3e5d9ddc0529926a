#include "runtime/runtime_prepare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/service_hole.h"
#include "support/guest_ranges.h"
#include "tests/support/race_count_cases.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::driving;
namespace platform = velora::platform;
namespace test_support = velora::test_support;

std::uint32_t settings(std::uint32_t p, std::uint32_t s, std::uint32_t r, std::uint32_t k, std::uint32_t alt,
                       std::uint32_t n, std::uint32_t e) {
    return p | s << 2 | r << 5 | k << 8 | alt << 11 | n << 12 | e << 18;
}

struct Selection {
    std::uint32_t category, value;
    bool operator==(Selection const&) const = default;
};

struct Recorder {
    int count_answer = 3;
    std::vector<std::uint32_t> counted;
    std::vector<Selection> selected;
};
int record_count(void* user, std::uint32_t category) {
    auto& r = *static_cast<Recorder*>(user);
    r.counted.push_back(category);
    return r.count_answer;
}
void record_select(void* user, std::uint32_t category, std::uint32_t value) {
    static_cast<Recorder*>(user)->selected.push_back({category, value});
}

PcRuntimePrepareState sentinel_state() {
    PcRuntimePrepareState s;
    s.primary_mode = 99;
    s.route_mode = 99;
    s.race_number_7 = 99;
    s.flag_7 = 1;
    s.race_number = 99;
    s.kind_a = s.course_given = s.course_index = s.entry_index = s.kind_b = 99;
    return s;
}

TEST(RuntimePrepare, SettingsWordDecoding) {
    using Change = std::function<void(PcRuntimePrepareState&)>;
    struct Row {
        char const* name;
        std::uint32_t word;
        std::uint8_t byte524;
        int count_answer;
        Change expected;
        std::vector<Selection> selections;
    };
    Row const rows[] = {
        {"word 0: route configuration over category 0", 0, 0, 3,
         [](auto& s) {
             s.primary_mode = 1;
             s.selection_active = 1;
             s.route_mode = 6;
         },
         {{0, 1}}},
        {"s = 1 selects value 1 of category 0", settings(3, 1, 4, 0, 0, 9, 0), 0, 3, [](auto& s) { s.primary_mode = 2; },
         {{0, 1}}},
        {"s = 2: only the primary mode", settings(2, 2, 4, 4, 1, 9, 2), 0, 3, [](auto& s) { s.primary_mode = 3; }, {}},
        {"route 7, n = 20, primary mode 0", settings(1, 0, 4, 0, 0, 20, 0), 0x03, 3,
         [](auto& s) {
             s.primary_mode = 0;
             s.route_mode = 7;
             s.race_number_7 = 50;
             s.flag_7 = 1;
         },
         {}},
        {"route 7, n = 20, primary mode 1", settings(0, 0, 4, 0, 0, 20, 0), 0x02, 3,
         [](auto& s) {
             s.primary_mode = 1;
             s.route_mode = 7;
             s.race_number_7 = 35;
             s.flag_7 = 0;
         },
         {}},
        {"route 7, n = 14 stays", settings(0, 0, 4, 0, 0, 14, 0), 0, 3,
         [](auto& s) {
             s.primary_mode = 1;
             s.route_mode = 7;
             s.race_number_7 = 14;
             s.flag_7 = 0;
         },
         {}},
        {"route 8, n = 20, primary mode 0", settings(1, 0, 5, 0, 0, 20, 0), 0x01, 3,
         [](auto& s) {
             s.primary_mode = 0;
             s.route_mode = 8;
             s.race_number = 50;
         },
         {}},
        {"alternate route 7, n = 11, primary 1", settings(0, 0, 4, 0, 1, 11, 0), 1, 3,
         [](auto& s) {
             s.primary_mode = 3;
             s.route_mode = 7;
             s.race_number_7 = 81;
             s.flag_7 = 0;
         },
         {}},
        {"alternate route 7, n = 5, primary 1", settings(0, 0, 4, 0, 1, 5, 0), 1, 3,
         [](auto& s) {
             s.primary_mode = 3;
             s.route_mode = 7;
             s.race_number_7 = 80;
             s.flag_7 = 0;
         },
         {}},
        {"alternate route 7, n = 6, primary 1", settings(0, 0, 4, 0, 1, 6, 0), 1, 3,
         [](auto& s) {
             s.primary_mode = 1;
             s.route_mode = 7;
             s.race_number_7 = 70;
             s.flag_7 = 0;
         },
         {}},
        {"alternate route 7, n = 4, primary 1", settings(0, 0, 4, 0, 1, 4, 0), 1, 3,
         [](auto& s) {
             s.primary_mode = 1;
             s.route_mode = 7;
             s.race_number_7 = 64;
             s.flag_7 = 0;
         },
         {}},
        {"alternate route 7, n = 11, primary 0", settings(1, 0, 4, 0, 1, 11, 0), 1, 3,
         [](auto& s) {
             s.primary_mode = 2;
             s.route_mode = 7;
             s.race_number_7 = 83;
             s.flag_7 = 0;
         },
         {}},
        {"alternate route 7, n = 5, primary 0", settings(1, 0, 4, 0, 1, 5, 0), 1, 3,
         [](auto& s) {
             s.primary_mode = 2;
             s.route_mode = 7;
             s.race_number_7 = 82;
             s.flag_7 = 0;
         },
         {}},
        {"alternate route 7, n = 6, primary 0", settings(1, 0, 4, 0, 1, 6, 0), 1, 3,
         [](auto& s) {
             s.primary_mode = 0;
             s.route_mode = 7;
             s.race_number_7 = 75;
             s.flag_7 = 0;
         },
         {}},
        {"alternate route 7, n = 3, primary 0", settings(1, 0, 4, 0, 1, 3, 0), 1, 3,
         [](auto& s) {
             s.primary_mode = 0;
             s.route_mode = 7;
             s.race_number_7 = 68;
             s.flag_7 = 0;
         },
         {}},
        {"alternate route 8, n = 5, primary 1", settings(0, 0, 5, 0, 1, 5, 0), 0, 3,
         [](auto& s) {
             s.primary_mode = 1;
             s.route_mode = 8;
             s.race_number = 70;
         },
         {}},
        {"alternate route 8, n = 4, primary 1", settings(0, 0, 5, 0, 1, 4, 0), 0, 3,
         [](auto& s) {
             s.primary_mode = 1;
             s.route_mode = 8;
             s.race_number = 64;
         },
         {}},
        {"alternate route 8, n = 5, primary 0", settings(1, 0, 5, 0, 1, 5, 0), 0, 3,
         [](auto& s) {
             s.primary_mode = 0;
             s.route_mode = 8;
             s.race_number = 75;
         },
         {}},
        {"alternate route 8, n = 4, primary 0", settings(1, 0, 5, 0, 1, 4, 0), 0, 3,
         [](auto& s) {
             s.primary_mode = 0;
             s.route_mode = 8;
             s.race_number = 69;
         },
         {}},
        {"route index 1", settings(3, 0, 1, 0, 0, 9, 0), 0, 3,
         [](auto& s) {
             s.primary_mode = 2;
             s.route_mode = 1;
         },
         {}},
        {"route index 2", settings(3, 0, 2, 0, 0, 9, 0), 0, 3,
         [](auto& s) {
             s.primary_mode = 2;
             s.route_mode = 2;
         },
         {}},
        {"route index 3", settings(3, 0, 3, 0, 0, 9, 0), 0, 3,
         [](auto& s) {
             s.primary_mode = 2;
             s.route_mode = 9;
         },
         {}},
        {"route index 6", settings(3, 0, 6, 0, 0, 9, 0), 0, 3,
         [](auto& s) {
             s.primary_mode = 2;
             s.route_mode = 10;
         },
         {}},
        {"route index 7 keeps the route", settings(3, 0, 7, 0, 0, 9, 0), 0, 3, [](auto& s) { s.primary_mode = 2; }, {}},
        {"kind 6, n = 0, e = 5", settings(0, 0, 0, 6, 0, 0, 5), 0, 3,
         [](auto& s) {
             s.kind_a = 3;
             s.kind_b = 2;
             s.course_given = 0;
             s.course_index = 0;
             s.entry_index = 0;
             s.primary_mode = 0;
             s.route_mode = 5;
         },
         {}},
        {"kind 5, n = 4, e = 3", settings(1, 0, 0, 5, 0, 4, 3), 0, 3,
         [](auto& s) {
             s.kind_a = 0;
             s.kind_b = 0;
             s.course_given = 1;
             s.course_index = 3;
             s.entry_index = 3;
             s.primary_mode = 1;
             s.route_mode = 5;
         },
         {}},
        {"kind 4, n = 63, e = 4", settings(2, 0, 0, 4, 0, 63, 4), 0, 3,
         [](auto& s) {
             s.kind_a = 1;
             s.kind_b = 1;
             s.course_given = 1;
             s.course_index = 62;
             s.entry_index = 0;
             s.primary_mode = 0;
             s.route_mode = 5;
         },
         {}},
        {"kind 2 over an empty category selects e + 1", settings(0, 0, 0, 2, 0, 9, 6), 0, 0,
         [](auto& s) {
             s.primary_mode = 1;
             s.selection_active = 1;
             s.route_mode = 6;
         },
         {{9, 7}}},
        {"kind 3 clamps the entry to the last one", settings(0, 0, 0, 3, 0, 9, 6), 0, 3,
         [](auto& s) {
             s.primary_mode = 1;
             s.selection_active = 1;
             s.route_mode = 6;
         },
         {{9, 3}}},
        {"kind 7 changes nothing more", settings(0, 0, 0, 7, 0, 9, 6), 0, 3, [](auto& s) { s.primary_mode = 1; }, {}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::uint8_t> object(528, 0);
        Bytes(object.data(), object.size()).put32(520, row.word);
        object[524] = row.byte524;
        Recorder recorder;
        recorder.count_answer = row.count_answer;
        PcRuntimePrepareState state = sentinel_state();
        PcRuntimePrepareState expected = state;
        row.expected(expected);
        const test_support::GuestDiff diff(std::span<const std::uint8_t>(object), 0);
        runtime_prepare_4eec80(Bytes(object.data(), object.size()), state, {&recorder, record_count, record_select});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the object is only read";
        EXPECT_EQ(std::memcmp(&state, &expected, sizeof state), 0)
            << "primary " << state.primary_mode << " route " << state.route_mode << " race7 " << state.race_number_7
            << " flag7 " << int(state.flag_7) << " race " << state.race_number;
        EXPECT_EQ(recorder.selected, row.selections);
    }
}

TEST(RuntimePrepare, ViewMustReachTheFlagByte) {
    std::vector<std::uint8_t> object(527, 0);
    PcRuntimePrepareState state = sentinel_state();
    EXPECT_THROW(runtime_prepare_4eec80(Bytes(object.data(), object.size()), state, {}), std::out_of_range);
    EXPECT_EQ(state.primary_mode, 99u);
}

TEST(RuntimePrepare, RouteConfigurationWithoutServices) {
    service_hole_reset_for_tests();
    PcRuntimePrepareState state = sentinel_state();
    EXPECT_TRUE(runtime_route_config_4eeb50(1, 4, 2, state, {}));
    EXPECT_EQ(state.selection_active, 1);
    EXPECT_EQ(state.route_mode, 6u);
    EXPECT_EQ(service_hole_count("runtime_route_config_4eeb50", "services.count_entries"), 1u);
    EXPECT_EQ(service_hole_count("runtime_route_config_4eeb50", "services.select_entry"), 1u);

    state = sentinel_state();
    PcRuntimePrepareState const untouched = sentinel_state();
    EXPECT_FALSE(runtime_route_config_4eeb50(7, 4, 2, state, {}));
    EXPECT_EQ(std::memcmp(&state, &untouched, sizeof state), 0);
    Recorder recorder;
    EXPECT_TRUE(runtime_route_config_4eeb50(6, 64, 1, state, {&recorder, record_count, record_select}));
    EXPECT_EQ(state.course_index, 63u);
    EXPECT_EQ(state.entry_index, 1u);
    EXPECT_TRUE(recorder.counted.empty());
}

TEST(RuntimePrepare, ModeTables) {
    struct Row {
        std::uint32_t index;
        bool primary_answer;
        std::uint32_t primary;
        bool route_answer;
        std::uint32_t route;
    } const rows[] = {
        {0, true, 1, true, 99}, {1, true, 0, true, 1}, {2, true, 3, true, 2},   {3, true, 2, true, 9},
        {4, false, 99, true, 7}, {5, false, 99, true, 8}, {6, false, 99, true, 10}, {7, false, 99, false, 99},
        {0xFFFFFFFF, false, 99, false, 99},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.index);
        PcRuntimePrepareState state = sentinel_state();
        EXPECT_EQ(runtime_primary_mode_4eea70(row.index, state), row.primary_answer);
        EXPECT_EQ(runtime_route_mode_4eead0(row.index, state), row.route_answer);
        EXPECT_EQ(state.primary_mode, row.primary);
        EXPECT_EQ(state.route_mode, row.route);
    }
}

// The race category record of a case of the shared race count table.
struct CaseRecord {
    std::array<std::uint32_t, 40> keys = test_support::race_count_keys();
    platform::RaceAssetPack races;
    PcRuntimeCategoryState state;
    CaseRecord(CaseRecord const&) = delete;
    explicit CaseRecord(test_support::RaceCountCase const& c) : races(test_support::race_count_pack(c)) {
        state.mode = c.state;
        state.ids = c.selector ? keys.data() : nullptr;
        state.id_count = keys.size();
        state.races = c.loaded ? &races : nullptr;
    }
};

TEST(RuntimeCategories, CountOfEverySelectorCase) {
    for (auto const& c : test_support::kRaceCountCases) {
        SCOPED_TRACE(c.name);
        CaseRecord record(c);
        EXPECT_EQ(runtime_count_entries_495930(record.state, c.index), c.count);
        EXPECT_EQ(runtime_count_entries_495930_service(&record.state, c.index), static_cast<int>(c.count));
    }
    EXPECT_EQ(runtime_count_entries_495930_service(nullptr, 0), 0);
}

// Category ids {10, 20, 30}.
struct Categories {
    std::uint32_t ids[3] = {10, 20, 30};
    PcRuntimeCategoryState state;
    Categories() {
        state.mode = 3;
        state.ids = ids;
        state.id_count = 3;
    }
};

TEST(RuntimeCategories, Select) {
    Categories c;
    runtime_select_entry_4958a0_service(&c.state, 2, 5);
    EXPECT_EQ(c.state.selected_id, 30u);
    EXPECT_EQ(c.state.selected_value, 5u);
    runtime_select_entry_4958a0_service(nullptr, 2, 6);
    try {
        runtime_select_entry_4958a0(c.state, 3, 6);
        ADD_FAILURE();
    } catch (std::out_of_range const& e) {
        EXPECT_STREQ(e.what(), "r074 category selector");
    }
    EXPECT_EQ(c.state.selected_value, 5u);
    c.state.ids = nullptr;
    EXPECT_THROW(runtime_select_entry_4958a0(c.state, 0, 6), std::out_of_range);
}

TEST(RuntimePrepare, CategoryServicesDriveTheRouteSelection) {
    test_support::RaceCountCase const loaded{.name = "three races of key 1001", .index = 1, .count = 3};
    CaseRecord record(loaded);
    PcRuntimePrepareState state;
    std::vector<std::uint8_t> object(528, 0);
    Bytes(object.data(), object.size()).put32(520, settings(0, 0, 0, 1, 0, loaded.index, 5));
    runtime_prepare_4eec80(Bytes(object.data(), object.size()), state,
                           {&record.state, runtime_count_entries_495930_service, runtime_select_entry_4958a0_service});
    EXPECT_EQ(record.state.selected_id, record.keys[loaded.index]);
    EXPECT_EQ(record.state.selected_value, std::min(5u, loaded.count - 1) + 1);
}

TEST(RuntimeSmallRoutines, FixedAnswers) {
    std::vector<std::uint8_t> object(8, 0);
    Bytes(object.data(), object.size()).put32(4, 0xA1B2C3D4);
    struct Row {
        std::uint32_t routine;
        std::function<std::uint32_t()> call;
        std::uint32_t expected;
    } const rows[] = {
        {0x4999C0, [] { return std::uint32_t{runtime_system_handle_active_4999c0(0xFFFFFFFF)}; }, 0},
        {0x4999C0, [] { return std::uint32_t{runtime_system_handle_active_4999c0(0)}; }, 1},
        {0x4999C0, [] { return std::uint32_t{runtime_system_handle_active_4999c0(0xFFFFFFFE)}; }, 1},
        {0x47F110, [] { return runtime_current_player_47f110(); }, 0},
        {0x4536F0, [] { return runtime_feature_mask_4536f0(0xF0F0F0F0, 0x0FF00FF0); }, 0x00F000F0},
        {0x48F4E0, [&] { return callback_key_48f4e0(Bytes(object.data(), object.size())); }, 0xA1B2C3D4},
    };
    for (auto const& row : rows) EXPECT_EQ(row.call(), row.expected) << std::hex << row.routine;
    EXPECT_THROW(callback_key_48f4e0(Bytes(object.data(), 7)), std::out_of_range);
}

TEST(RuntimeSmallRoutines, KeyListAppend) {
    struct Row {
        std::uint32_t count, value;
        bool answer;
        std::uint32_t count_after;
    } const rows[] = {
        {0, 0x11, true, 1}, {7, 0x11, true, 8},
        {8, 0x11, false, 8},  // a ninth key would land on the count
        {0xFFFFFFFF, 0x11, false, 0xFFFFFFFF},
        {3, 0, false, 3},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.count);
        std::vector<std::uint8_t> object(1236, 0xEE);
        Bytes view(object.data(), object.size());
        view.put32(1232, row.count);
        std::vector<std::uint8_t> before = object;
        EXPECT_EQ(callback_append_48d870(view, row.value), row.answer);
        EXPECT_EQ(view.u32(1232), row.count_after);
        if (row.answer) {
            EXPECT_EQ(view.u32(1200 + 4 * row.count), row.value);
            before[1200 + 4 * row.count] = 0x11;
            std::memset(&before[1201 + 4 * row.count], 0, 3);
            Bytes(before.data(), before.size()).put32(1232, row.count_after);
        }
        EXPECT_EQ(object, before);  // nothing else written
    }
    std::vector<std::uint8_t> short_object(1235, 0);
    EXPECT_THROW(callback_append_48d870(Bytes(short_object.data(), short_object.size()), 1), std::out_of_range);
}

TEST(RuntimeSmallRoutines, PlayerCarControl) {
    struct Row {
        std::uint32_t mode, word_before, control, word_after;
    } const rows[] = {
        {1, 0x00000001, 0x475720, 0x00800001},
        {0, 0xFFFFFFFF, 0x4A8330, 0xFF7FFFFF},
        {2, 0x00800000, 0x123456, 0x00800000},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.mode);
        auto events = std::make_unique<PcEventControlState>();
        events->slots[8].control = 0x123456;
        std::vector<std::uint8_t> object(8, 0);
        Bytes view(object.data(), object.size());
        view.put32(4, row.word_before);
        for (std::size_t k = 0; k < 4; ++k) object[k] = static_cast<std::uint8_t>(0xA0 + k);  // a stray write shows
        const test_support::GuestDiff diff(std::span<const std::uint8_t>(object), 0);
        select_pl_car_ctrl_486942(view, *events, row.mode);
        EXPECT_EQ(events->slots[8].control, row.control);
        test_support::GuestWrites word;
        if (row.word_after != row.word_before) word.u32(4, row.word_after);
        EXPECT_TRUE(diff.wrote(word));
        EXPECT_EQ(events->slots[7].control, 0u);
    }
    auto events = std::make_unique<PcEventControlState>();
    std::vector<std::uint8_t> object(7, 0);
    EXPECT_THROW(select_pl_car_ctrl_486942(Bytes(object.data(), object.size()), *events, 1), std::out_of_range);
    EXPECT_EQ(events->slots[8].control, 0u);
}

struct LoadLog {
    std::string file;
    std::uint8_t flag = 0xEE;
};
int record_apply(void* user, char const* file, char const*, std::uint8_t flag) {
    auto& log = *static_cast<LoadLog*>(user);
    log.file = file;
    log.flag = flag;
    return 1;
}

struct VirtualLog {
    std::vector<std::uint32_t> args;
};
std::uint32_t record_virtual(void* user, std::uint32_t routine, std::uint32_t slot, std::uint32_t argument,
                             std::uint32_t flag) {
    static_cast<VirtualLog*>(user)->args = {routine, slot, argument, flag};
    return 0x77;
}

TEST(RuntimeCommitBridge, GlobalCalls) {
    struct Row {
        char const* name;
        std::uint32_t routine, a1, a2, argc;
        char const* error;
        std::uint32_t answer;
        std::function<void(PcRuntimePrepareState const&, LoadLog const&, PcCourseLoadState44da00 const&)> check;
    } const rows[] = {
        {"selection off", 0x4957E0, 0, 0, 0, nullptr, 0,
         [](auto& s, auto&, auto&) { EXPECT_EQ(s.selection_active, 0); }},
        {"course load, flag from the low byte", 0x44DA00, 2, 0x101, 2, nullptr, 1,
         [](auto&, auto& log, auto& load) {
             EXPECT_EQ(log.file, "csc_data_easy");
             EXPECT_EQ(log.flag, 1);
             EXPECT_EQ(load.word, 0u);
         }},
        {"course load with flag 0", 0x44DA00, 0, 0x100, 2, nullptr, 1,
         [](auto&, auto& log, auto& load) {
             EXPECT_EQ(log.flag, 0);
             EXPECT_EQ(load.word, 1u);
         }},
        {"course number out of range", 0x44DA00, 11, 1, 2, nullptr, 0,
         [](auto&, auto& log, auto&) { EXPECT_EQ(log.flag, 0xEE); }},
        {"game flag", 0x43F870, 0x1FF, 0, 1, nullptr, 0, [](auto& s, auto&, auto&) { EXPECT_EQ(s.game_flag, 0xFF); }},
        {"selection off with an argument", 0x4957E0, 0, 0, 1, "r078 4957e0 argc", 0, nullptr},
        {"course load with one argument", 0x44DA00, 0, 0, 1, "r078 44da00 argc", 0, nullptr},
        {"game flag without an argument", 0x43F870, 0, 0, 0, "r078 43f870 argc", 0, nullptr},
        {"another routine", 0x4EEC80, 0, 0, 0, "r078 unexpected commit global entry", 0, nullptr},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        PcRuntimePrepareState prepare;
        prepare.selection_active = 1;
        LoadLog log;
        PcCourseLoadState44da00 load;
        PcRuntimeCommitBridgeR078 bridge{&prepare, {}, &load, {&log, record_apply}, nullptr, nullptr};
        PcObjectRuntimeCommitServices services = runtime_commit_services_r078(&bridge);
        ASSERT_EQ(services.user, &bridge);
        if (row.error != nullptr) {
            try {
                services.global_call(services.user, row.routine, row.a1, row.a2, row.argc);
                ADD_FAILURE();
            } catch (std::invalid_argument const& e) {
                EXPECT_STREQ(e.what(), row.error);
            }
            EXPECT_EQ(prepare.selection_active, 1);
            continue;
        }
        EXPECT_EQ(services.global_call(services.user, row.routine, row.a1, row.a2, row.argc), row.answer);
        row.check(prepare, log, load);
    }
    // Without the states the calls do nothing; a null bridge answers 0.
    PcRuntimeCommitBridgeR078 empty;
    EXPECT_EQ(runtime_commit_global_bridge_r078(&empty, 0x44DA00, 0, 1, 2), 0u);
    EXPECT_EQ(runtime_commit_global_bridge_r078(&empty, 0x43F870, 1, 0, 1), 0u);
    EXPECT_EQ(runtime_commit_global_bridge_r078(nullptr, 0x12345, 0, 0, 9), 0u);
}

TEST(RuntimeCommitBridge, PrepareAndVirtualCalls) {
    Recorder recorder;
    PcRuntimePrepareState prepare = sentinel_state();
    VirtualLog vlog;
    PcRuntimeCommitBridgeR078 bridge{&prepare, {&recorder, record_count, record_select}, nullptr, {}, &vlog,
                                     record_virtual};
    PcObjectRuntimeCommitServices services = runtime_commit_services_r078(&bridge);

    // The owner seen from offset 4: its settings word at +524.
    std::vector<std::uint8_t> owner(532, 0);
    Bytes view(owner.data(), owner.size());
    view.put32(524, settings(0, 2, 0, 0, 0, 0, 0));
    services.prepare(services.user, 0x4EEC80, view, 4);
    EXPECT_EQ(prepare.primary_mode, 1u);
    EXPECT_EQ(prepare.route_mode, 99u);

    struct Row {
        char const* name;
        std::uint32_t routine;
        Bytes view;
        unsigned long offset;
        char const* error;
    } const rows[] = {
        {"other routine", 0x4EEC81, view, 4, "r078 unexpected commit prepare entry"},
        {"offset past the view", 0x4EEC80, view, 533, "r078 commit prepare object offset"},
        {"null view with bytes", 0x4EEC80, Bytes{}, 0, nullptr},
        {"too short after the offset", 0x4EEC80, view, 5, "PC field outside view (+0/210 of 20f)"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes v = row.view;
        if (v.data == nullptr) v.size = 600;  // a null view that claims bytes
        try {
            services.prepare(services.user, row.routine, v, row.offset);
            ADD_FAILURE();
        } catch (std::exception const& e) {
            EXPECT_STREQ(e.what(), row.error != nullptr ? row.error : "null byte view");
        }
    }
    // The offset exactly at the end leaves an empty view, which the prepare
    // refuses as too short.
    EXPECT_THROW(services.prepare(services.user, 0x4EEC80, view, 532), std::out_of_range);
    bridge.prepare = nullptr;
    EXPECT_NO_THROW(services.prepare(services.user, 0x4EEC80, view, 999));
    EXPECT_NO_THROW(runtime_commit_prepare_bridge_r078(nullptr, 0x1, view, 999));

    EXPECT_EQ(services.call_virtual(services.user, 0xABC, 16, 1, 1), 0x77u);
    EXPECT_EQ(vlog.args, (std::vector<std::uint32_t>{0xABC, 16, 1, 1}));
    EXPECT_EQ(runtime_commit_virtual_bridge_r078(nullptr, 0xABC, 16, 0, 0), 0u);
    service_hole_reset_for_tests();
    bridge.virtual_call = nullptr;
    EXPECT_EQ(services.call_virtual(services.user, 0xABC, 0, 1, 1), 0u);
    EXPECT_EQ(service_hole_count("runtime_commit_virtual_bridge_r078", "bridge.virtual_call"), 1u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
