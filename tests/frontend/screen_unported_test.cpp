// Every screen routine that is not ported answers false and leaves its own
// x86 address in its services' missing word (a control's result word 0);
// a missing word set before stays as it was.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "frontend/frontend_category_screens.h"
#include "frontend/frontend_fixed_choice.h"
#include "frontend/frontend_title_owner.h"
#include "frontend/frontend_unported_screens.h"
#include "frontend/frontend_welcome.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using u32 = std::uint32_t;

// Runs one entry with the missing word set to `missing` on entry; answers
// the entry's verdict and the missing word it left.
using Entry = std::function<bool(u32& missing)>;

// The address serves both as the row's identity and as the expected value: run must leave exactly
// this number in the missing word when that word was 0 on entry.
struct Case {
    const char* name;
    u32 address;
    Entry run;
};

std::vector<std::uint8_t> bytes(std::size_t n) { return std::vector<std::uint8_t>(n, 0); }

// A control's result word must come back 0.
bool control(std::function<bool(u32&)> body) {
    // The start value only has to differ from 0. A routine that refuses without writing its result
    // word leaves 77 here and fails the check below.
    u32 result = 77;
    const bool ok = body(result);
    // This is an EXPECT because an ASSERT returns without a value and so cannot stand in a
    // function that answers bool. The verdict is still handed on to the test when this check
    // fails.
    EXPECT_EQ(result, 0u);
    return ok;
}

// Hides the services type, so that entries with different service records fit one list. Each run
// builds its own record, copies the missing word in, calls the body and copies the word back out,
// so nothing written to one record reaches the next entry.
template <class Services>
Entry with(std::function<bool(Services&)> body) {
    // The body is captured by value because the returned entry runs long after this call's
    // parameter is gone.
    return [body](u32& missing) {
        Services s;
        s.missing = missing;
        const bool ok = body(s);
        missing = s.missing;
        return ok;
    };
}

// Builds the list of entries. The screen storage is static because the entries run after this
// function has returned, and both tests therefore work on the same buffers and objects.
std::vector<Case> cases() {
    static auto welcome = bytes(1880);
    static auto choice = bytes(340);
    static auto selector = bytes(1516);
    static auto title = bytes(7568);
    static auto categories = std::make_unique<FrontendCategoryState>();
    static auto missions = std::make_unique<FrontendMissionState>();
    static FrontendCarSelect car;
    static RankingSelectorGlobals globals;
    static u32 input = 0;
    // These views are locals, but the entries copy them with [=] and the bytes they point at are
    // static, so they stay valid in the returned list.
    const Bytes w(welcome.data(), welcome.size()), sel(selector.data(), selector.size()),
        t(title.data(), title.size());
    using WS = FrontendWelcomeServices;
    using FS = FixedChoiceServices;
    using CS = FrontendCategoryServices;
    using MS = FrontendMissionServices;
    using VS = FrontendVehicleMenuServices;
    using TS = TitleOwnerServices;
    // The two fixed choice rows call one function and differ in its third argument: 1 must name
    // 0x4C5620 and 2 must name 0x4C5A50. The ranking selector's construct takes the missing word
    // directly, so it needs no services adapter.
    return {
        {"welcome init", 0x4C5180, with<WS>([=](WS& s) { return frontend_welcome_init_4c5180(w, s); })},
        {"welcome control", 0x4C5210, with<WS>([=](WS& s) {
             return control([&](u32& r) { return frontend_welcome_control_4c5210(w, s, r); });
         })},
        {"fixed choice 1 tick", 0x4C5620, with<FS>([](FS& s) {
             return control([&](u32& r) { return fixed_choice_tick(choice.data(), choice.size(), 1, s, r); });
         })},
        {"fixed choice 2 tick", 0x4C5A50, with<FS>([](FS& s) {
             return control([&](u32& r) { return fixed_choice_tick(choice.data(), choice.size(), 2, s, r); });
         })},
        {"categories construct", 0x4E8130,
         with<CS>([](CS& s) { return frontend_categories_construct_4e8130(*categories, input, s); })},
        {"categories init", 0x4E8760, with<CS>([](CS& s) { return frontend_categories_init_4e8760(*categories, s); })},
        {"categories control", 0x4E8780, with<CS>([](CS& s) {
             return control([&](u32& r) { return frontend_categories_control_4e8780(*categories, s, r); });
         })},
        {"categories display", 0x4E8C60,
         with<CS>([](CS& s) { return frontend_categories_display_4e8c60(*categories, s); })},
        {"missions construct", 0x4E9160,
         with<MS>([](MS& s) { return frontend_missions_construct_4e9160(*missions, input, s); })},
        {"missions init", 0x4E92D0, with<MS>([](MS& s) { return frontend_missions_init_4e92d0(*missions, s); })},
        {"missions control", 0x4E9360, with<MS>([](MS& s) {
             return control([&](u32& r) { return frontend_missions_control_4e9360(*missions, s, r); });
         })},
        {"missions display", 0x4E95A0, with<MS>([](MS& s) { return frontend_missions_display_4e95a0(*missions, s); })},
        {"car select construct", 0x4C8DE0,
         with<VS>([](VS& s) { return frontend_vehicle_menu_construct_4c8de0(car, s); })},
        {"car select init", 0x4C9010, with<VS>([](VS& s) { return frontend_vehicle_menu_init_4c9010(car, s); })},
        {"car select control", 0x4C9290, with<VS>([](VS& s) {
             return control([&](u32& r) { return frontend_vehicle_menu_control_4c9290(car, s, r); });
         })},
        {"car select display", 0x4C8D70, with<VS>([](VS& s) { return frontend_vehicle_menu_display_4c8d70(car, s); })},
        {"car select suspend", 0x4C8D90, with<VS>([](VS& s) { return frontend_vehicle_menu_suspend_4c8d90(car, s); })},
        {"ranking selector construct", 0x4D9010,
         [](u32& missing) { return ranking_selector_construct_4d9010(selector.data(), selector.size(), input, missing); }},
        {"ranking selector init", 0x4D8EE0,
         with<FS>([=](FS& s) { return ranking_selector_init_4d8ee0(sel, s, globals); })},
        {"ranking selector control", 0x4D90A0, with<FS>([=](FS& s) {
             return control([&](u32& r) { return ranking_selector_control_4d90a0(sel, s, globals, r); });
         })},
        {"ranking selector suspend", 0x4D8FD0,
         with<FS>([=](FS& s) { return ranking_selector_suspend_4d8fd0(sel, s); })},
        {"title owner init", 0x4D5D00, with<TS>([=](TS& s) { return title_owner_init_4d5d00(t, 2, 4, Bytes(), s); })},
        {"title owner tick", 0x4D8C50, with<TS>([=](TS& s) {
             return control([&](u32& r) { return title_owner_tick_4d8c50(t, s, r); });
         })},
    };
}

TEST(UnportedScreens, EachAnswersFalseWithItsOwnAddress) {
    // The range-for keeps the returned vector alive for the whole loop, so the reference into it
    // stays valid.
    for (const Case& c : cases()) {
        u32 missing = 0;
        EXPECT_FALSE(c.run(missing)) << c.name;
        EXPECT_EQ(missing, c.address) << c.name;
    }
}

TEST(UnportedScreens, AnEarlierMissingRoutineStays) {
    for (const Case& c : cases()) {
        // This value is no address in the list, so an entry that overwrites the word with its own
        // address cannot pass by coincidence.
        u32 missing = 0x401000;
        EXPECT_FALSE(c.run(missing)) << c.name;
        EXPECT_EQ(missing, 0x401000u) << c.name;
    }
}

}  // namespace
