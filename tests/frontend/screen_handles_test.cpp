#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <tuple>

#include "frontend/font_pack.h"
#include "frontend/frontend_board_entries.h"
#include "frontend/frontend_glue.h"
#include "frontend/frontend_license_owners.h"
#include "frontend/frontend_screen_entries.h"
#include "frontend/frontend_screen_handles.h"
#include "frontend/frontend_screen_store.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_title_widgets.h"
#include "frontend/frontend_window.h"
#include "frontend/frontend_screen_lists.h"
#include "install/embedded_exe_ranges.h"
#include "install/loader_asset_pack.h"
#include "input/pc_input_devices.h"
#include "runtime/native_runtime_context.h"
#include "tests/frontend/ranking_boards_fixture.h"
#include "tests/frontend/request_fixture.h"
#include "tests/frontend/widget_fixture.h"

namespace velora::platform {
namespace {

namespace sh = screen_handle;
using u32 = std::uint32_t;

constexpr u32 kOperatorNew = 0x5802CF;

class ScreenHandles : public ::testing::Test {
protected:
    std::unique_ptr<NativeRuntimeContext> c_ = std::make_unique<NativeRuntimeContext>();
    NativeEventFunction36State& s_ = c_->frontend;
    FrontendFontPack fonts_;
    FrontendTextTable texts_;

    void attach() { s_.context = c_.get(); }
    NativeFrontendScreenStore& store() { return native_frontend_screen_store(s_); }
    const driving::PcNativeHandleEntry* entry(u32 handle) const {
        for (u32 i = 0; i < s_.screens.handle_count; ++i)
            if (s_.screens.handles[i].handle == handle) return &s_.screens.handles[i];
        return nullptr;
    }
    u32 build(u32 factory, u32 cls) { return native_stage12_callback(&s_, factory, cls); }
};

TEST_F(ScreenHandles, NullStateAnswersZeroEverywhere) {
    EXPECT_EQ(native_stage12_callback(nullptr, 0x441450, 0), 0u);
    EXPECT_EQ(native_stage12_factory_allocate(nullptr, kOperatorNew, 1880), 0u);
    EXPECT_EQ(native_stage12_factory_construct(nullptr, 0x4C5120, sh::kWelcome), 0u);
    EXPECT_EQ(native_stage12_handle_virtual(nullptr, sh::kWelcome, 8), 0u);
    EXPECT_EQ(native_state2_selector_virtual(nullptr, sh::kWelcome, 8), 0u);
    EXPECT_EQ(native_state2_selector_void(nullptr, 0x453CA0, 0), 0u);
    EXPECT_EQ(native_commit_virtual(nullptr, sh::kGate, 16, 0, false), 0u);
}

TEST_F(ScreenHandles, AllocationAnswersBySizeAndClass) {
    struct Case {
        u32 size;
        u32 cls;
        bool context;
        bool owners;
        u32 handle;
    };
    const Case cases[] = {
        {332, 6, false, false, sh::kNetwork6},
        {332, 7, false, false, sh::kNetwork7},
        {332, 8, false, false, 0},
        {340, 1, false, false, sh::kChoice1},
        {340, 2, false, false, sh::kChoice2},
        {340, 9, false, false, sh::kChoice2},
        {500, 8, false, false, sh::kNetwork8},
        {500, 16, true, false, sh::kTransmission},
        {500, 16, false, false, 0},
        {500, 6, true, false, 0},
        {1880, 0, false, false, sh::kWelcome},
        {1880, 17, false, false, sh::kWelcome},
        {6072, 22, false, false, sh::kGate},
        {7568, 44, false, false, sh::kTitle},
        {51048, 21, true, true, sh::kLicence21},
        {51048, 21, true, false, 0},
        {4516, 24, true, true, sh::kLicence24},
        {4516, 24, true, false, 0},
        {1140, 4, true, false, sh::kMusic},
        {1140, 4, false, false, 0},
        {1140, 5, true, false, 0},
        {1516, 49, false, false, sh::kRankingSelector},
        {1516, 48, false, false, 0},
        {1652, 58, false, false, sh::kCategories},
        {1652, 59, false, false, 0},
        {5748, 10, true, false, sh::kCarSelect},
        {5748, 10, false, false, 0},
        {9224, 60, false, false, sh::kRequests},
        {9224, 59, false, false, 0},
        {10492, 43, true, false, sh::kShowroom},
        {10492, 43, false, false, 0},
        {17544, 59, false, false, sh::kMissions},
        {17544, 58, false, false, 0},
        {162244, 51, false, false, sh::kModes},
        {162244, 50, false, false, 0},
        {162408, 37, false, false, sh::kGhosts},
        {162408, 38, false, false, 0},
        {162568, 53, false, false, sh::kBoard50},
        {162568, 50, false, false, sh::kBoard50},
        {162568, 51, false, false, 0},
        {162728, 38, false, false, sh::kCourses},
        {162728, 37, false, false, 0},
        {163740, 36, false, false, sh::kRankings},
        {163740, 57, false, false, sh::kBoard48},
        {163740, 48, false, false, sh::kBoard48},
        {163740, 37, false, false, 0},
        {100, 0, true, true, 0},
        {0, 0, true, true, 0},
    };
    for (const Case& k : cases) {
        auto c = std::make_unique<NativeRuntimeContext>();
        NativeEventFunction36State& s = c->frontend;
        std::unique_ptr<FrontendLicenseOwners> owners;
        if (k.owners) {
            owners = std::make_unique<FrontendLicenseOwners>(*c, fonts_, texts_);
            c->session.license_owners = owners.get();
        }
        if (k.context) s.context = c.get();
        s.screens.building_class = k.cls;
        EXPECT_EQ(native_stage12_factory_allocate(&s, kOperatorNew, k.size), k.handle)
            << k.size << " bytes, class " << k.cls << (k.context ? ", context" : "") << (k.owners ? ", owners" : "");
        // Only the game's operator new is answered.
        EXPECT_EQ(native_stage12_factory_allocate(&s, 0x5802D0, k.size), 0u);
    }
}

TEST_F(ScreenHandles, AllocationKeepsAndCountsTheHandlesItHandsOut) {
    s_.screens.building_class = 1;
    native_stage12_factory_allocate(&s_, kOperatorNew, 340);
    s_.screens.building_class = 5;
    native_stage12_factory_allocate(&s_, kOperatorNew, 340);
    native_stage12_factory_allocate(&s_, kOperatorNew, 1880);
    native_stage12_factory_allocate(&s_, kOperatorNew, 1880);
    native_stage12_factory_allocate(&s_, kOperatorNew, 6072);
    native_stage12_factory_allocate(&s_, kOperatorNew, 7568);
    EXPECT_EQ(s_.screens.choice_handle[0], sh::kChoice1);
    EXPECT_EQ(s_.screens.choice_handle[1], sh::kChoice2);
    EXPECT_EQ(s_.screens.welcome_handle, sh::kWelcome);
    EXPECT_EQ(s_.screens.gate_handle, sh::kGate);
    EXPECT_EQ(s_.screens.title_handle, sh::kTitle);
    EXPECT_EQ(store().counters.welcome_allocations, 2u);
    EXPECT_EQ(store().counters.gate_allocations, 1u);
}

TEST_F(ScreenHandles, BuildingRecordsEachScreenAtItsTableIndex) {
    attach();
    struct Case {
        u32 factory;
        u32 cls;
        u32 handle;
        u32 index;
        u32 length;
        u32 class_word;  // the word at +8 of the recorded storage
    };
    const Case cases[] = {
        {0x441450, 0, sh::kWelcome, 0, 1880, 0},     {0x441F90, 22, sh::kGate, 1, 6072, 22},
        {0x4414B0, 1, sh::kChoice1, 2, 340, 1},      {0x441510, 2, sh::kChoice2, 3, 340, 2},
        {0x441B10, 44, sh::kTitle, 4, 7568, 44},     {0x441570, 6, sh::kNetwork6, 20, 332, 6},
        {0x441630, 8, sh::kNetwork8, 21, 500, 8},    {0x4415D0, 7, sh::kNetwork7, 42, 332, 7},
        {0x442650, 60, sh::kRequests, 43, 9224, 60},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(build(k.factory, k.cls), k.handle) << std::hex << k.factory;
        const auto* e = entry(k.handle);
        ASSERT_NE(e, nullptr) << std::hex << k.handle;
        EXPECT_EQ(e, &s_.screens.handles[k.index]) << std::hex << k.handle;
        EXPECT_EQ(e->length, k.length) << std::hex << k.handle;
        EXPECT_EQ(driving::Bytes(e->storage, e->length).u32(8), k.class_word) << std::hex << k.handle;
    }
    EXPECT_EQ(s_.screens.handle_count, 44u);
    // The gate starts with its result word 2 and the list built from the
    // state's gate flags (no profiles: four entries).
    EXPECT_EQ(driving::Bytes(store().gate.data(), store().gate.size()).u32(6068), 2u);
    EXPECT_EQ(s_.event.gate_list.count, 4u);
    EXPECT_EQ(store().counters.welcome_constructions, 1u);
    EXPECT_EQ(store().counters.gate_constructions, 1u);
    EXPECT_EQ(store().counters.title_constructions, 1u);
    for (const auto& menu : store().network_menus) EXPECT_EQ(menu.constructed, 1u) << menu.kind;
    EXPECT_EQ(store().requests_constructed, 1u);
}

// The selects and the showroom that the context holds, built while it is
// attached: each at its table index over its own storage with its class.
TEST_F(ScreenHandles, TheContextsScreensAreBuiltAtTheirIndex) {
    attach();
    struct Case {
        u32 factory;
        u32 cls;
        u32 handle;
        u32 index;
        std::size_t length;
    };
    const Case cases[] = {
        {0x441E10, 16, sh::kTransmission, 10, 500},
        {0x441810, 4, sh::kMusic, 11, 1140},
    };
    for (const Case& k : cases) {
        s_.event.missing = 0;
        ASSERT_EQ(build(k.factory, k.cls), k.handle) << k.cls << " missing " << std::hex << s_.event.missing;
        const auto& e = s_.screens.handles[k.index];
        EXPECT_EQ(e.handle, k.handle) << k.cls;
        EXPECT_EQ(e.length, k.length) << k.cls;
        EXPECT_EQ(driving::Bytes(e.storage, e.length).u32(8), k.cls) << k.cls;
    }
}

TEST_F(ScreenHandles, UnservedPairsAndRefusedConstructorsBuildNothing) {
    struct Case {
        u32 factory;
        u32 cls;
        bool context;
        u32 unserved;  // 0xFFFFFFFF: not stored as unserved
        u32 missing;
    };
    const Case cases[] = {
        {0x441450, 5, true, 5, 0},                   // the welcome factory for another class
        {0x4417B0, 10, false, 10, 0},                // the car select needs the context
        {0x441B10, 44, false, 44, 0},                // the title owner's storage is the context's
        {0x442110, 21, true, 21, 0},                 // no licence owners
        {0x441690, 11, true, 11, 0},                 // a network class with no network play
        {0x442590, 58, true, 0xFFFFFFFF, 0x4E8130},  // categories: the constructor refuses
        {0x441B70, 49, true, 0xFFFFFFFF, 0x4D9010},  // the ranking selector's constructor refuses
        {0x4417B0, 10, true, 0xFFFFFFFF, 0x4C8DE0},  // the car select's constructor is not ported
    };
    for (const Case& k : cases) {
        auto c = std::make_unique<NativeRuntimeContext>();
        NativeEventFunction36State& s = c->frontend;
        if (k.context) s.context = c.get();
        EXPECT_EQ(native_stage12_callback(&s, k.factory, k.cls), 0u) << std::hex << k.factory;
        EXPECT_EQ(s.screens.unserved_class, k.unserved) << std::hex << k.factory;
        EXPECT_EQ(s.event.missing, k.missing) << std::hex << k.factory;
        EXPECT_EQ(s.screens.handle_count, 0u) << std::hex << k.factory;
    }
}

TEST_F(ScreenHandles, ConstructionAcceptsOnlyTheKeptHandle) {
    EXPECT_EQ(native_stage12_factory_construct(&s_, 0x4C5120, sh::kWelcome),
              0u);  // nothing kept yet
    s_.screens.building_class = 0;
    native_stage12_factory_allocate(&s_, kOperatorNew, 1880);
    EXPECT_EQ(native_stage12_factory_construct(&s_, 0x4C5120, sh::kWelcome), sh::kWelcome);
    EXPECT_EQ(native_stage12_factory_construct(&s_, 0x4C5120, 0), 0u);
    EXPECT_EQ(native_stage12_factory_construct(&s_, 0x4DEC60, sh::kWelcome), 0u);
    // A network menu's constructor with another menu's handle.
    EXPECT_EQ(native_stage12_factory_construct(&s_, 0x4C5CD0, sh::kNetwork7), 0u);
    EXPECT_EQ(native_stage12_factory_construct(&s_, 0x4C5CD0, sh::kNetwork6), sh::kNetwork6);
    EXPECT_EQ(native_stage12_factory_construct(&s_, 0x123456, sh::kNetwork6), 0u);
}

TEST_F(ScreenHandles, BoardsBuiltFreshStartFromZero) {
    attach();
    s_.rankings[board_index::kGhosts].buffer.assign(10, 0xAB);
    s_.rankings[board_index::kRankings].buffer.assign(10, 0xAB);
    build(0x441990, 37);
    build(0x441870, 36);
    // The ghost board's construct ran over fresh storage: none of the old
    // bytes are left, and its next-screen word, which construct does not
    // write, is 0.
    const std::vector<std::uint8_t>& ghosts = s_.rankings[board_index::kGhosts].buffer;
    ASSERT_EQ(ghosts.size(), 162408u);
    EXPECT_EQ(std::count(ghosts.begin(), ghosts.begin() + 10, std::uint8_t{0xAB}), 0);
    EXPECT_EQ(ghosts[4] | ghosts[5] | ghosts[6] | ghosts[7], 0);
    // The rankings board's storage is used as it is.
    EXPECT_EQ(s_.rankings[board_index::kRankings].buffer, std::vector<std::uint8_t>(10, 0xAB));
}

// Each slot of each screen from a fresh state: the answer and the routine
// left in the missing-routine word.
TEST_F(ScreenHandles, VirtualDispatchPerHandleAndSlot) {
    struct Case {
        u32 handle;
        unsigned slot;
        u32 result;
        u32 missing;
    };
    const Case cases[] = {
        {sh::kCategories, 4, 0, 0x4E8760},
        {sh::kCategories, 8, 0, 0x4E8780},
        {sh::kCategories, 12, 0, 0x4E8C60},
        {sh::kCategories, 16, 0, 0},
        {sh::kCategories, 0, 0, 0},
        {sh::kCategories, 20, 0, 0x4E8780},
        {sh::kMissions, 4, 0, 0x4E92D0},
        {sh::kMissions, 8, 0, 0x4E9360},
        {sh::kMissions, 12, 0, 0x4E95A0},
        {sh::kMissions, 16, 0, 0},
        {sh::kMissions, 0, 0, 0},
        {sh::kRequests, 16, 0, 0x4EAEB0},
        {sh::kRequests, 8, 0, 0x4EA3C0},
        {sh::kRankingSelector, 4, 0, 0x4D8EE0},
        {sh::kRankingSelector, 8, 0, 0x4D90A0},
        {sh::kRankingSelector, 12, 1, 0},
        {sh::kRankingSelector, 16, 0, 0x4D8FD0},
        {sh::kRankingSelector, 0, 0, 0x4D8FD0},
        {sh::kNetwork6, 4, 0, 0x4C5BF0},
        {sh::kNetwork8, 8, 0, 0x4C61A0},
        {sh::kNetwork7, 12, 0, 0x4C5DF0},
        {sh::kChoice1, 8, 0, 0x4C5620},
        {sh::kChoice2, 8, 0, 0x4C5A50},
        {sh::kChoice1, 12, 0, 0},
        {sh::kWelcome, 4, 0, 0x4C5180},
        {sh::kWelcome, 8, 0, 0x4C5210},
        {sh::kWelcome, 0, 0, 0},
        {sh::kWelcome, 12, 0, 0},
        {sh::kWelcome, 16, 0, 0},
        {sh::kTitle, 16, 0, 0},
        {sh::kGate, 4, 1, 0},
        {sh::kGate, 8, 0, 0},
        {sh::kGate, 16, 0, 0},
        {sh::kTitle, 4, 0, 0x4D5D00},
        {sh::kTitle, 8, 0, 0x4D8C50},
        {sh::kTitle, 12, 0, 0},
        {sh::kLicence21, 8, 0, 0x443EB0},
        {sh::kLicence24, 4, 0, 0x443EB0},
        {sh::kCarSelect, 8, 0, 0x4C9290},
        {sh::kTransmission, 8, 0, 0x4DD4A0},
        {sh::kMusic, 8, 0, 0x4C9C20},
        {sh::kShowroom, 8, 0, 0},  // a showroom the host never attached reports nothing
        {sh::kNetworkBase + 11, 8, 0, sh::kNetworkBase + 11},
        {sh::kNetworkBase + 10, 8, 0, 0},
        {sh::kNetworkBase + 96 + 11, 8, 0, 0},  // past the network classes, whatever the low bits
        {0x73000099, 8, 0, 0},
        {0, 8, 0, 0},
    };
    for (const Case& k : cases) {
        auto c = std::make_unique<NativeRuntimeContext>();
        NativeEventFunction36State& s = c->frontend;
        s.context = c.get();
        for (auto [factory, cls] : {std::pair{0x441450u, 0u},
                                    {0x441F90u, 22u},
                                    {0x4414B0u, 1u},
                                    {0x441510u, 2u},
                                    {0x441B10u, 44u},
                                    {0x442650u, 60u}})
            ASSERT_NE(native_stage12_callback(&s, factory, cls), 0u);
        s.event.missing = 0;
        EXPECT_EQ(native_stage12_handle_virtual(&s, k.handle, k.slot), k.result)
            << std::hex << k.handle << " slot " << std::dec << k.slot;
        EXPECT_EQ(s.event.missing, k.missing) << std::hex << k.handle << " slot " << std::dec << k.slot;
    }
}

// The fixed choices' init and suspend run with the owner's prompt
// services: the init answers 1, the suspend 0, and neither latches.
TEST_F(ScreenHandles, TheFixedChoicesInitAndSuspendWithTheOwnersPrompts) {
    for (const auto& [factory, cls, handle] : {std::tuple{0x4414B0u, 1u, sh::kChoice1}, {0x441510u, 2u, sh::kChoice2}}) {
        auto c = std::make_unique<NativeRuntimeContext>();
        NativeEventFunction36State& s = c->frontend;
        ASSERT_EQ(native_stage12_callback(&s, factory, cls), handle);
        namespace ol = driving::owner_layout;
        const driving::Bytes owner = frontend_owner_bytes(s);
        owner.data[ol::kPairFirst] = owner.data[ol::kPairSecond] = 0;
        s.event.missing = 0;
        EXPECT_EQ(native_stage12_handle_virtual(&s, handle, 4), 1u) << cls;
        EXPECT_EQ(s.event.missing, 0u) << cls;
        // The first choice sets the prompt pair of the owner's level to (1, 1).
        EXPECT_EQ(owner.data[ol::kPairFirst], cls == 1 ? 1 : 0) << cls;
        EXPECT_EQ(owner.data[ol::kPairSecond], cls == 1 ? 1 : 0) << cls;
        EXPECT_EQ(native_stage12_handle_virtual(&s, handle, 16), 0u) << cls;
        EXPECT_EQ(s.event.missing, 0u) << cls;
        EXPECT_EQ(native_frontend_screen_store(s).choice_latch[cls - 1], 0u) << cls;
    }
}

// A refusal latches; a latched screen answers only destroy and suspend.
TEST_F(ScreenHandles, LatchedScreensAnswerOnlyDestroyAndSuspend) {
    struct Case {
        u32 handle;
        u32 latch;
    };
    const Case cases[] = {
        {sh::kCategories, 0x4E8780}, {sh::kMissions, 0x4E9360}, {sh::kRankingSelector, 0x4D90A0},
        {sh::kNetwork6, 0x4C5BF0},   {sh::kChoice1, 0x4C5620},
    };
    for (const Case& k : cases) {
        auto c = std::make_unique<NativeRuntimeContext>();
        NativeEventFunction36State& s = c->frontend;
        ASSERT_EQ(native_stage12_callback(&s, 0x4414B0, 1), sh::kChoice1);
        EXPECT_EQ(native_stage12_handle_virtual(&s, k.handle, 8), 0u);
        EXPECT_EQ(s.event.missing, k.latch) << std::hex << k.handle;
        for (unsigned slot : {4u, 8u, 12u}) {
            s.event.missing = 0;
            EXPECT_EQ(native_stage12_handle_virtual(&s, k.handle, slot), 0u);
            EXPECT_EQ(s.event.missing, 0u) << std::hex << k.handle << " ran slot " << std::dec << slot;
        }
        // Destroy and suspend still run: a refusal there leaves the first
        // latch in the word.
        for (unsigned slot : {16u, 0u}) {
            s.event.missing = 0;
            native_stage12_handle_virtual(&s, k.handle, slot);
            EXPECT_TRUE(s.event.missing == 0 || s.event.missing == k.latch) << std::hex << k.handle;
        }
        // The next init clears the latch.
        native_frontend_clear_screens(s);
        ASSERT_EQ(native_stage12_callback(&s, 0x4414B0, 1), sh::kChoice1);
        s.event.missing = 0;
        native_stage12_handle_virtual(&s, k.handle, 8);
        EXPECT_NE(s.event.missing, 0u) << std::hex << k.handle << " still latched after the init";
    }
}

TEST_F(ScreenHandles, WelcomeControlWaitsWhileTheMenuSoundIsMissing) {
    attach();
    ASSERT_EQ(build(0x441450, 0), sh::kWelcome);
    s_.event.missing = 0x4249F0;
    EXPECT_EQ(native_stage12_handle_virtual(&s_, sh::kWelcome, 8), 0u);
    EXPECT_EQ(store().counters.welcome_controls, 0u);
    EXPECT_EQ(s_.event.missing, 0x4249F0u);
    s_.event.missing = 0;
    EXPECT_EQ(native_stage12_handle_virtual(&s_, sh::kWelcome, 8), 0u);
    EXPECT_EQ(store().counters.welcome_controls, 1u);
    EXPECT_EQ(s_.event.missing, 0x4C5210u);
}

TEST_F(ScreenHandles, WelcomeInitCountsAndClearsTheProfilesReloadedByte) {
    ASSERT_EQ(build(0x441450, 0), sh::kWelcome);
    s_.welcome.profiles_reloaded = 1;
    native_stage12_handle_virtual(&s_, sh::kWelcome, 4);
    EXPECT_EQ(s_.welcome.profiles_reloaded, 0u);
    EXPECT_EQ(store().counters.welcome_inits, 1u);
    EXPECT_EQ(s_.event.missing, 0x4C5180u);
}

TEST_F(ScreenHandles, SelectorRunsTheScreenWhoseClassAgreesWithItsHandle) {
    ASSERT_EQ(build(0x441450, 0), sh::kWelcome);
    ASSERT_EQ(build(0x441570, 6), sh::kNetwork6);
    // The welcome screen with class 0 runs the welcome control.
    s_.event.requested_action = 1;
    EXPECT_EQ(native_state2_selector_virtual(&s_, sh::kWelcome, 8), 0u);
    EXPECT_EQ(store().counters.welcome_controls, 1u);
    EXPECT_EQ(s_.event.missing, 0x4C5210u);
    EXPECT_EQ(s_.event.requested_action, -1);
    EXPECT_EQ(store().selector_class, 0u);

    struct Case {
        u32 handle;
        u32 class_word;
    };
    // Handles whose storage names another class's screen.
    const Case cases[] = {{sh::kWelcome, 5}, {sh::kWelcome, 1}, {sh::kNetwork6, 7}, {sh::kNetwork6, 8}};
    for (const Case& k : cases) {
        const auto* e = entry(k.handle);
        ASSERT_NE(e, nullptr);
        const u32 before = driving::Bytes(e->storage, e->length).u32(8);
        driving::Bytes(e->storage, e->length).put32(8, k.class_word);
        s_.event.missing = 0;
        s_.event.requested_action = 2;
        EXPECT_EQ(native_state2_selector_virtual(&s_, k.handle, 8), 0u);
        EXPECT_EQ(s_.event.missing, 0u) << std::hex << k.handle << " ran with class " << k.class_word;
        EXPECT_EQ(s_.event.requested_action, -1);
        EXPECT_EQ(store().selector_class, k.class_word);
        driving::Bytes(e->storage, e->length).put32(8, before);
    }
    EXPECT_EQ(store().counters.welcome_controls, 1u);
    // A handle that is not in the table, and any slot but 8.
    s_.event.requested_action = 3;
    EXPECT_EQ(native_state2_selector_virtual(&s_, sh::kMissions, 8), 0u);
    EXPECT_EQ(s_.event.requested_action, -1);
    EXPECT_EQ(native_state2_selector_virtual(&s_, sh::kWelcome, 4), 0u);
    EXPECT_EQ(store().counters.welcome_controls, 1u);
}

TEST_F(ScreenHandles, SelectorStepsTheGateWithTheRequestedAction) {
    ASSERT_EQ(build(0x441F90, 22), sh::kGate);
    driving::Bytes gate(store().gate.data(), store().gate.size());
    // Forward from entry 0 to entry 1; the cursor change is counted.
    s_.event.requested_action = 4;
    EXPECT_EQ(native_state2_selector_virtual(&s_, sh::kGate, 8), 0u);
    EXPECT_EQ(gate.u32(56), 1u);
    EXPECT_EQ(store().counters.gate_moves, 1u);
    EXPECT_EQ(s_.event.requested_action, -1);
    // Back to entry 0 and confirm there: the gate completes.
    s_.event.requested_action = 2;
    native_state2_selector_virtual(&s_, sh::kGate, 8);
    EXPECT_EQ(gate.u32(56), 0u);
    EXPECT_EQ(store().counters.gate_moves, 2u);
    s_.event.requested_action = 0;
    native_state2_selector_virtual(&s_, sh::kGate, 8);
    EXPECT_EQ(gate.u32(4), 1u);  // variant 0: key word 1
    EXPECT_EQ(s_.event.gate_completion[0], 1u);
}

// The gate's completion follows actions 0 and 1 only while the gate is not
// confirmed and has a result; moves are counted only when the cursor moved.
TEST_F(ScreenHandles, TheGateCompletesOnlyUnconfirmedWithAResult) {
    struct Case {
        int action;
        std::uint8_t confirmed;  // gate byte 6064
        u32 result;              // gate word 6068
        std::uint8_t completed;
    };
    const Case cases[] = {{1, 0, 2, 1}, {1, 1, 2, 0}, {3, 0, 2, 0}};
    for (const Case& k : cases) {
        auto c = std::make_unique<NativeRuntimeContext>();
        NativeEventFunction36State& s = c->frontend;
        ASSERT_EQ(native_stage12_callback(&s, 0x441F90, 22), sh::kGate);
        driving::Bytes gate(native_frontend_screen_store(s).gate.data(), native_frontend_screen_store(s).gate.size());
        gate.data[6064] = k.confirmed;
        gate.put32(6068, k.result);
        s.event.requested_action = k.action;
        native_state2_selector_virtual(&s, sh::kGate, 8);
        EXPECT_EQ(s.event.gate_completion[0], k.completed) << k.action << " " << int(k.confirmed);
    }
    // A gate handle that is not the kept one runs no gate control.
    attach();
    ASSERT_EQ(build(0x441F90, 22), sh::kGate);
    s_.screens.gate_handle = 0;
    s_.event.requested_action = 4;
    native_state2_selector_virtual(&s_, sh::kGate, 8);
    EXPECT_EQ(store().counters.gate_moves, 0u);
    EXPECT_EQ(driving::Bytes(store().gate.data(), store().gate.size()).u32(56), 0u);
}

TEST_F(ScreenHandles, SelectorCountsAChangeOfTheFixedChoiceItem) {
    ASSERT_EQ(build(0x4414B0, 1), sh::kChoice1);
    driving::Bytes(store().choices[0].data(), store().choices[0].size()).put32(fixed_choice::kItem, 3);
    native_state2_selector_virtual(&s_, sh::kChoice1, 8);
    EXPECT_EQ(store().counters.choice_changes, 1u);
    EXPECT_EQ(store().choice_item[0], 3u);
    native_state2_selector_virtual(&s_, sh::kChoice1, 8);
    EXPECT_EQ(store().counters.choice_changes, 1u);
}

TEST_F(ScreenHandles, CategoriesDestroyRunsTheSuspendAndClearsConstructed) {
    struct Case {
        u32 latch;  // a refusal latched before the destroy
    };
    for (const Case k : {Case{0}, Case{0x4E8780}}) {
        auto c = std::make_unique<NativeRuntimeContext>();
        NativeEventFunction36State& s = c->frontend;
        auto& st = native_frontend_screen_store(s);
        st.categories_constructed = 1;
        st.categories_latch = k.latch;
        driving::Bytes object(st.categories.object.data(), st.categories.object.size());
        for (std::size_t at : categories_screen::kSingles) object.put32(at + 8, 0x12345678);
        EXPECT_EQ(native_stage12_handle_virtual(&s, sh::kCategories, 0), 0u);
        EXPECT_EQ(st.categories_constructed, 0u) << std::hex << k.latch;
        // The suspend ran: every record's sprite word is back to none.
        for (std::size_t at : categories_screen::kSingles) EXPECT_EQ(object.u32(at + 8), 0xFFFFFFFFu);
        EXPECT_EQ(st.categories_latch, k.latch);
    }
}

TEST_F(ScreenHandles, NetworkScreenIndexTable) {
    const std::pair<unsigned, int> cases[] = {
        {11, 0},  {12, 1},  {13, 2},  {14, 3},  {15, 4},  {17, 5},  {19, 6},  {25, 7},   {26, 8},  {27, 9},
        {28, 10}, {34, 11}, {46, 12}, {61, 13}, {65, 14}, {70, 15}, {71, 16}, {72, 17},  {73, 18}, {74, 19},
        {0, 0},   {10, 0},  {16, 0},  {18, 0},  {60, 0},  {75, 0},  {83, 0},  {1000, 0},
    };
    for (auto [cls, index] : cases) EXPECT_EQ(native_network_screen_index(cls), index) << cls;
}

TEST_F(ScreenHandles, CommitVirtualPassesSuspendsAndForcedLicenceDestroys) {
    ASSERT_EQ(build(0x441F90, 22), sh::kGate);
    native_commit_virtual(&s_, sh::kGate, 16, 0, false);
    EXPECT_EQ(store().counters.gate_calls, 1u);
    EXPECT_EQ(native_commit_virtual(&s_, sh::kGate, 4, 0, true), 0u);
    EXPECT_EQ(native_commit_virtual(&s_, sh::kGate, 0, 0, true), 0u);
    EXPECT_EQ(store().counters.gate_calls, 1u);
    s_.event.missing = 0;
    native_commit_virtual(&s_, sh::kLicence21, 0, 0, false);
    EXPECT_EQ(s_.event.missing, 0u);
    native_commit_virtual(&s_, sh::kLicence21, 0, 0, true);
    EXPECT_EQ(s_.event.missing, 0x443EB0u);
    s_.event.missing = 0;
    native_commit_virtual(&s_, sh::kLicence24, 0, 0, true);
    EXPECT_EQ(s_.event.missing, 0x443EB0u);
}

TEST_F(ScreenHandles, DestroyTakesDownConstructedMenusAndClearEmptiesTheTable) {
    ASSERT_EQ(build(0x441570, 6), sh::kNetwork6);
    ASSERT_EQ(build(0x441450, 0), sh::kWelcome);
    ASSERT_EQ(store().network_menus[0].constructed, 1u);
    native_frontend_destroy_screens(s_);
    EXPECT_EQ(store().network_menus[0].constructed, 0u);
    store().welcome[100] = 7;
    native_frontend_clear_screens(s_);
    EXPECT_EQ(s_.screens.handle_count, 0u);
    EXPECT_EQ(s_.screens.welcome_handle, 0u);
    EXPECT_EQ(store().welcome[100], 0u);
    EXPECT_EQ(s_.screens.unserved_class, 0xFFFFFFFFu);
    // The welcome handle is no longer the welcome screen's.
    s_.event.missing = 0;
    EXPECT_EQ(native_stage12_handle_virtual(&s_, sh::kWelcome, 4), 0u);
    EXPECT_EQ(s_.event.missing, 0u);
    // With the context the title owner's block is cleared too.
    attach();
    c_->session.title_state[100] = 7;
    native_frontend_clear_screens(s_);
    EXPECT_EQ(c_->session.title_state[100], 0);
}

// A control of a screen that was never built: the car select's unported
// control and the selects' control refuse with their control routine; a
// showroom the host never attached answers 0 and reports nothing.
TEST_F(ScreenHandles, EntriesOfScreensNeverBuiltRefuseTheirControl) {
    const std::pair<u32 (*)(NativeRuntimeContext&, unsigned), u32> cases[] = {
        {&native_car_select_virtual, 0x4C9290},
        {&native_transmission_virtual, 0x4DD4A0},
        {&native_music_virtual, 0x4C9C20},
        {&native_showroom_virtual, 0},
    };
    for (auto [entry_point, missing] : cases) {
        c_->frontend.event.missing = 0;
        EXPECT_EQ(entry_point(*c_, 8), 0u);
        EXPECT_EQ(c_->frontend.event.missing, missing);
    }
}

// The gate's list is rebuilt from the count the state's list holds: 0
// profiles give four entries, n profiles n + 5, and no more than eight
// profiles are taken.
TEST_F(ScreenHandles, TheGateListIsRebuiltFromTheProfilesTheStatesListCounts) {
    struct Case {
        u32 count_before;
        u32 profiles;  // the gate's profile word (+52) afterwards
        u32 count_after;
    };
    const Case cases[] = {
        {0, 0, 4}, {4, 0, 4}, {5, 0, 4}, {6, 1, 6}, {9, 4, 9}, {13, 8, 13}, {14, 8, 13}, {40, 8, 13},
    };
    for (const Case& k : cases) {
        auto c = std::make_unique<NativeRuntimeContext>();
        NativeEventFunction36State& s = c->frontend;
        s.event.gate_list.count = k.count_before;
        ASSERT_EQ(native_stage12_callback(&s, 0x441F90, 22), sh::kGate) << k.count_before;
        const driving::Bytes gate(native_frontend_screen_store(s).gate.data(), native_frontend_screen_store(s).gate.size());
        EXPECT_EQ(gate.u32(52), k.profiles) << k.count_before;
        EXPECT_EQ(s.event.gate_list.count, k.count_after) << k.count_before;
        EXPECT_EQ(gate.u32(56), 0u) << k.count_before;
        EXPECT_EQ(gate.u32(6068), 2u) << k.count_before;
    }
}

// The runtime's control of the current screen runs the handle's control
// only when the class word of the handle's storage names that handle's
// screen; a handle whose storage names another class answers 0 and runs
// nothing. Each row's control, run on a fresh state, refuses with the
// screen's own routine, which shows that it ran.
TEST_F(ScreenHandles, SelectorRunsTheControlOnlyOfTheHandleItsClassNames) {
    struct Case {
        u32 cls;
        u32 handle;
        u32 missing;  // the screen's refusal of its control on a fresh state
    };
    const Case cases[] = {
        {4, sh::kMusic, 0x4C9C20},
        {6, sh::kNetwork6, 0x4C5BF0},
        {7, sh::kNetwork7, 0x4C5DF0},
        {8, sh::kNetwork8, 0x4C61A0},
        {10, sh::kCarSelect, 0x4C9290},
        {16, sh::kTransmission, 0x4DD4A0},
        {21, sh::kLicence21, 0x443EB0},
        {24, sh::kLicence24, 0x443EB0},
        {44, sh::kTitle, 0x4D8C50},
        {49, sh::kRankingSelector, 0x4D90A0},
        {58, sh::kCategories, 0x4E8780},
        {59, sh::kMissions, 0x4E9360},
        {60, sh::kRequests, 0x4EA3C0},
        {11, sh::kNetworkBase + 11, sh::kNetworkBase + 11},
        {74, sh::kNetworkBase + 74, sh::kNetworkBase + 74},
        {36, sh::kRankings, 0x4CB480},
        {37, sh::kGhosts, 0x4CEF30},
        {38, sh::kCourses, 0x4D06D0},
        {51, sh::kModes, 0x4CDF40},
        {48, sh::kBoard48, 0x4CD140},
        {57, sh::kBoard48, 0x4CD140},
        {50, sh::kBoard50, 0x4DA3F0},
        {53, sh::kBoard50, 0x4DA3F0},
        {1, sh::kChoice1, 0x4C5620},
        {2, sh::kChoice2, 0x4C5A50},
    };
    const auto run = [](u32 cls, u32 handle, u32& missing) {
        auto c = std::make_unique<NativeRuntimeContext>();
        NativeEventFunction36State& s = c->frontend;
        s.context = c.get();
        if (handle == sh::kTitle) {
            EXPECT_EQ(native_stage12_callback(&s, 0x441B10, 44), sh::kTitle);
        } else if (handle == sh::kRequests) {
            EXPECT_EQ(native_stage12_callback(&s, 0x442650, 60), sh::kRequests);
        }
        // The fixed choices answer only the handles the allocation kept.
        s.screens.choice_handle[0] = sh::kChoice1;
        s.screens.choice_handle[1] = sh::kChoice2;
        std::array<std::uint8_t, 16> storage{};
        driving::Bytes(storage.data(), storage.size()).put32(8, cls);
        s.screens.handles[30] = driving::PcNativeHandleEntry{handle, storage.data(), storage.size()};
        s.screens.handle_count = 31;
        if (handle == sh::kTitle) s.screens.handles[4] = s.screens.handles[30];
        s.event.missing = 0;
        s.event.requested_action = 1;
        const u32 result = native_state2_selector_virtual(&s, handle, 8);
        EXPECT_EQ(s.event.requested_action, -1);
        EXPECT_EQ(native_frontend_screen_store(s).selector_class, cls);
        missing = s.event.missing;
        return result;
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        u32 missing = 0;
        EXPECT_EQ(run(k.cls, k.handle, missing), 0u) << k.cls;
        EXPECT_EQ(missing, k.missing) << "class " << k.cls << " with its own handle";
        // The next row's screen under this class runs nothing.
        std::size_t j = (i + 1) % std::size(cases);
        while (cases[j].handle == k.handle) j = (j + 1) % std::size(cases);
        const u32 other = cases[j].handle;
        EXPECT_EQ(run(k.cls, other, missing), 0u) << k.cls;
        EXPECT_EQ(missing, 0u) << "class " << k.cls << " with handle " << std::hex << other;
    }
}

// The boards: each built at its table index with the storage of its size
// (the ghosts, courses, modes and list boards sized afresh, the rankings
// and board48 storages as the state keeps them), the class at +8 of the
// zeroed storage left to the board's construct; the teardown destroys the
// boards that were constructed.
TEST_F(ScreenHandles, EveryBoardIsBuiltAtItsIndexAndTheTeardownDestroysIt) {
    struct Case {
        u32 factory;
        u32 cls;
        u32 handle;
        std::size_t board;
        u32 index;
        std::size_t length;
    };
    const Case cases[] = {
        {0x441870, 36, sh::kRankings, board_index::kRankings, 12, 163740},
        {0x441990, 37, sh::kGhosts, board_index::kGhosts, 13, 162408},
        {0x4419F0, 38, sh::kCourses, board_index::kCourses, 14, 162728},
        {0x441930, 51, sh::kModes, board_index::kModes, 17, 162244},
        {0x4418D0, 57, sh::kBoard48, board_index::kBoard48, 18, 163740},
        {0x4418D0, 48, sh::kBoard48, board_index::kBoard48, 18, 163740},
        {0x441BD0, 53, sh::kBoard50, board_index::kBoard50, 19, 162568},
        {0x441BD0, 50, sh::kBoard50, board_index::kBoard50, 19, 162568},
    };
    for (const Case& k : cases) {
        auto c = std::make_unique<NativeRuntimeContext>();
        NativeEventFunction36State& s = c->frontend;
        s.context = c.get();
        const FrontendFontPack fonts = widget_fixture::font_pack();
        s.font_pack = &fonts;
        const FrontendTextTable texts = ranking_boards_fixture::text_table();
        c->session.text_table = &texts;
        s.rankings[board_index::kRankings].buffer.assign(163740, 0);
        s.rankings[board_index::kBoard48].buffer.assign(163740, 0);
        ASSERT_EQ(native_stage12_callback(&s, k.factory, k.cls), k.handle) << std::hex << k.factory << " " << std::dec << k.cls << " missing " << std::hex << s.event.missing;
        const auto& e = s.screens.handles[k.index];
        EXPECT_EQ(e.handle, k.handle) << k.cls;
        EXPECT_EQ(e.storage, s.rankings[k.board].buffer.data()) << k.cls;
        EXPECT_EQ(e.length, k.length) << k.cls;
        EXPECT_EQ(s.screens.handle_count, k.index + 1) << k.cls;
        EXPECT_TRUE(native_board_constructed(s, static_cast<NativeBoard>(k.board))) << k.cls;
        // Another board's constructor with this handle builds nothing.
        const u32 foreign = k.board == board_index::kRankings ? 0x4CEBF0 : 0x4CB300;
        EXPECT_EQ(native_stage12_factory_construct(&s, foreign, k.handle), 0u) << k.cls;
        native_frontend_destroy_screens(s);
        EXPECT_FALSE(native_board_constructed(s, static_cast<NativeBoard>(k.board))) << k.cls;
    }
}

// The teardown runs the destroy slot of each screen still constructed:
// the categories, missions and requests, the showroom and every network
// menu, which each clear their constructed byte.
TEST_F(ScreenHandles, TheTeardownDestroysEveryConstructedScreen) {
    attach();
    for (auto [factory, cls] : {std::pair{0x441570u, 6u}, {0x441630u, 8u}, {0x4415D0u, 7u}, {0x442650u, 60u}})
        ASSERT_NE(build(factory, cls), 0u) << cls;
    store().categories_constructed = 1;
    store().missions_constructed = 1;
    store().showroom_constructed = 1;
    for (const auto& menu : store().network_menus) ASSERT_EQ(menu.constructed, 1u) << menu.kind;
    ASSERT_EQ(store().requests_constructed, 1u);
    native_frontend_destroy_screens(s_);
    EXPECT_EQ(store().categories_constructed, 0u);
    EXPECT_EQ(store().missions_constructed, 0u);
    EXPECT_EQ(store().requests_constructed, 0u);
    EXPECT_EQ(store().showroom_constructed, 0u);
    for (const auto& menu : store().network_menus) EXPECT_EQ(menu.constructed, 0u) << menu.kind;
}

// The car select, the transmission and music selects and the showroom
// answer only while the context is attached.
TEST_F(ScreenHandles, TheContextsScreensAnswerNothingWithoutTheContext) {
    for (u32 handle : {sh::kCarSelect, sh::kTransmission, sh::kMusic, sh::kShowroom}) {
        for (unsigned slot : {0u, 4u, 8u, 16u}) {
            s_.event.missing = 0;
            EXPECT_EQ(native_stage12_handle_virtual(&s_, handle, slot), 0u) << std::hex << handle;
            EXPECT_EQ(s_.event.missing, 0u) << std::hex << handle << " slot " << std::dec << slot;
        }
    }
    store().showroom_constructed = 1;
    native_stage12_handle_virtual(&s_, sh::kShowroom, 0);
    EXPECT_EQ(store().showroom_constructed, 1u);
    attach();
    native_stage12_handle_virtual(&s_, sh::kShowroom, 0);
    EXPECT_EQ(store().showroom_constructed, 0u);
}

// Each constructor builds only the handle of its own screen: a handle of
// another screen is refused before anything runs.
TEST_F(ScreenHandles, EachConstructorRefusesAnotherScreensHandle) {
    attach();
    struct Case {
        u32 routine;
        u32 handle;
    };
    const Case cases[] = {
        {0x4E8130, sh::kMissions},     {0x4E9160, sh::kCategories},   {0x4E9E50, sh::kCategories},
        {0x4D9010, sh::kRequests},     {0x4CB300, sh::kGhosts},       {0x4CEBF0, sh::kCourses},
        {0x4D05E0, sh::kModes},        {0x4CE170, sh::kBoard48},      {0x4CCFC0, sh::kBoard50},
        {0x4DA2F0, sh::kRankings},     {0x4C8DE0, sh::kMusic},        {0x4DD410, sh::kCarSelect},
        {0x4C9A90, sh::kShowroom},     {0x4D4230, sh::kTransmission}, {0x4E1890, sh::kLicence24},
        {0x4DD5C0, sh::kLicence21},    {0x4C5550, sh::kChoice2},      {0x4C5980, sh::kChoice1},
        {0x4D7140, sh::kWelcome},      {0x4DEC60, sh::kTitle},
    };
    auto owners = std::make_unique<FrontendLicenseOwners>(*c_, fonts_, texts_);
    c_->session.license_owners = owners.get();
    for (auto [factory, cls] : {std::pair{0x4414B0u, 1u}, {0x441510u, 2u}, {0x441B10u, 44u}, {0x441F90u, 22u}})
        ASSERT_NE(build(factory, cls), 0u);
    for (const Case& k : cases) {
        s_.event.missing = 0;
        EXPECT_EQ(native_stage12_factory_construct(&s_, k.routine, k.handle), 0u) << std::hex << k.routine;
        EXPECT_EQ(s_.event.missing, 0u) << std::hex << k.routine;
    }
    EXPECT_EQ(store().missions_constructed, 0u);
    EXPECT_EQ(store().categories_constructed, 0u);
    EXPECT_EQ(store().showroom_constructed, 0u);
}

// The licence owners exist but build no screen: the factory's construct is
// refused with the owner's constructor as the missing routine, and a slot
// of either owner is refused with the same routine.
TEST_F(ScreenHandles, TheLicenceOwnersRefuseTheirConstructAndTheirSlots) {
    attach();
    auto owners = std::make_unique<FrontendLicenseOwners>(*c_, fonts_, texts_);
    c_->session.license_owners = owners.get();
    struct Case {
        u32 factory;
        u32 cls;
        u32 handle;
        u32 constructor;
    };
    for (const Case& k : {Case{0x442110, 21, sh::kLicence21, 0x4E1890}, Case{0x441E70, 24, sh::kLicence24, 0x4DD5C0}}) {
        s_.event.missing = 0;
        s_.screens.unserved_class = 0xFFFFFFFF;
        EXPECT_EQ(build(k.factory, k.cls), 0u) << k.cls;
        EXPECT_EQ(s_.event.missing, k.constructor) << k.cls;
        EXPECT_EQ(s_.screens.unserved_class, 0xFFFFFFFFu) << k.cls;
        EXPECT_EQ(entry(k.handle), nullptr) << k.cls;
        for (unsigned slot : {4u, 8u}) {
            s_.event.missing = 0;
            EXPECT_EQ(native_stage12_handle_virtual(&s_, k.handle, slot), 0u) << k.cls;
            EXPECT_EQ(s_.event.missing, k.constructor) << k.cls << " slot " << slot;
        }
    }
}

// Without a context, a routine passed to the network answers 0.
TEST_F(ScreenHandles, TheSelectorsVoidCallNeedsTheContextAndTheNetwork) {
    EXPECT_EQ(native_state2_selector_void(&s_, 0x453CA0, 0), 0u);
    attach();
    EXPECT_EQ(native_state2_selector_void(&s_, 0x453CA0, 0), 0u);
}

// --- The title call service -------------------------------------------------

class TitleCall : public ScreenHandles {
protected:
    std::unique_ptr<FrontendTitleWidgets> widgets_;
    void with_widgets() {
        attach();
        auto& block = c_->session.title_state;
        widgets_ = std::make_unique<FrontendTitleWidgets>(
            block.data(), block.size(), driving::Bytes(s_.object_arena.data(), s_.object_arena.size()), s_.sprites,
            fonts_, texts_, c_->session.input, c_->session.input_word);
        c_->session.title_widgets = widgets_.get();
    }
};

TEST_F(TitleCall, AnswersTheGameWordOf55A930) {
    struct Case {
        bool context;
        u32 word;
        bool served;
        u32 out;
        u32 missing;
    };
    const Case cases[] = {{false, 9, true, 0, 0}, {true, 0, true, 0, 0}, {true, 9, false, 9, 0x46C270}};
    for (const Case& k : cases) {
        auto c = std::make_unique<NativeRuntimeContext>();
        c->words.word_55a930 = k.word;
        if (k.context) c->frontend.context = c.get();
        u32 out = 77;
        EXPECT_EQ(native_title_call(c->frontend, 0x55A930, 0, out), k.served);
        EXPECT_EQ(out, k.out);
        EXPECT_EQ(c->frontend.screens.title_missing, k.missing);
        EXPECT_EQ(c->frontend.event.missing, 0u);  // the title's own word only
    }
}

TEST_F(TitleCall, WithWidgetsEveryRoutineGoesToThem) {
    with_widgets();
    auto& title = store().title;
    struct Case {
        u32 routine;
        u32 phase;
        u32 variant;
        std::uint8_t session_read;
        bool served;
        u32 out;
        u32 missing;
    };
    const Case cases[] = {
        {0x4D6510, 0, 0, 0, true, 5, 0},  // the confirmation display answers
        {0x4D6510, 3, 4, 1, true, 5, 0},
        {0x4D6510, 3, 4, 0, false, 0, 0x4D5E40},  // the session was not read yet
        {0x4D6510, 3, 1, 0, true, 5, 0},
        {0x4D5E40, 0, 0, 0, false, 0, 0x4D5E40},  // the widgets' own refusal
        {0x48D420, 0, 0, 0, false, 0, 0x48D420},
    };
    widgets_->confirm(5);
    for (const Case& k : cases) {
        title.phase = k.phase;
        title.variant = k.variant;
        title.session_read = k.session_read;
        s_.screens.title_missing = 0xDEAD;
        u32 out = 0;
        EXPECT_EQ(native_title_call(s_, k.routine, 0, out), k.served) << std::hex << k.routine;
        EXPECT_EQ(out, k.out) << std::hex << k.routine;
        EXPECT_EQ(s_.screens.title_missing, k.missing) << std::hex << k.routine;
    }
    EXPECT_EQ(store().counters.title_controller_ticks, 1u);
}

TEST_F(TitleCall, WithoutWidgetsOnlyTheControllerTickIsServed) {
    attach();
    struct Case {
        u32 routine;
        unsigned long offset;
        bool served;
        u32 missing;
    };
    const Case cases[] = {
        {0x48D420, 2492, true, 0},  // a closed window answers at once
        {0x48D420, 0, false, 0x48D420},
        {0x4D5E40, 0, false, 0x4D5E40},
        {0x4D6510, 0, false, 0x4D6510},
    };
    for (const Case& k : cases) {
        s_.screens.title_missing = 0;
        u32 out = 99;
        EXPECT_EQ(native_title_call(s_, k.routine, k.offset, out), k.served) << std::hex << k.routine;
        EXPECT_EQ(s_.screens.title_missing, k.missing) << std::hex << k.routine;
        if (k.served) {
            EXPECT_EQ(out, 0u);
        }
    }
    EXPECT_EQ(store().counters.title_controller_ticks, 1u);
    // Without the context there is no title owner to tick.
    s_.context = nullptr;
    u32 out = 0;
    EXPECT_FALSE(native_title_call(s_, 0x48D420, 2492, out));
    EXPECT_EQ(s_.screens.title_missing, 0x48D420u);
}

// Without widgets the controller's tick runs over the title's own window:
// the motion on the owner's step, then the input action unless the window
// skips its first input, then the title and message.
TEST_F(TitleCall, AnOpenWindowMovesAndReadsItsInputWithoutWidgets) {
    attach();
    auto& block = c_->session.title_state;
    const std::size_t w = title_owner::kWindow;
    struct Case {
        const char* what;
        std::uint8_t skip;
        std::uint32_t buttons;
        bool served;
        u32 missing;
        u32 input_word;  // the menus' previous action afterwards
        std::uint8_t back = 0;  // the window's back button
    };
    // A back taken in a window with a back button asks for the menu sound,
    // which the title's answers do not serve: refused, and named.
    const Case cases[] = {
        {"the first tick skips the input", 1, 0x8, true, 0, 12},
        {"no button", 0, 0, true, 0, 12},
        {"a held button sounds nothing", 0, 0x8, true, 0, 1},
        {"a new button is taken", 0, 0x10, true, 0, 6},
        {"a back without a back button", 0, 0x8, true, 0, 1, 0},
        {"a back with a back button", 0, 0x8, false, 0x4249F0, 1, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::fill(block.begin() + w, block.begin() + w + frontend_window::kSize, 0);
        block[w + frontend_window::kOpen] = 1;
        block[w + frontend_window::kBack] = k.back;
        block[w + frontend_window::kSkipInput] = k.skip;
        block[w + frontend_window::kMoving] = 1;
        const float target = 100.0f;
        std::memcpy(&block[w + frontend_window::kTargetX], &target, 4);
        s_.event.input.buttons = k.buttons;
        s_.screens.input_word = k.skip == 0 && k.buttons == 0x8 ? 1 : 12;
        s_.screens.title_missing = 0;
        s_.event.missing = 0;
        const u32 motions = store().counters.title_motions;
        u32 out = 99;
        EXPECT_EQ(native_title_call(s_, 0x48D420, title_owner::kWindow, out), k.served);
        EXPECT_EQ(s_.screens.title_missing, k.missing);
        EXPECT_EQ(out, 0u);
        EXPECT_EQ(store().counters.title_motions, motions + 1);
        float x = 0;
        std::memcpy(&x, &block[w + frontend_window::kX], 4);
        EXPECT_EQ(x, 100.0f) << "a window that does not move stands on its target";
        EXPECT_EQ(block[w + frontend_window::kMoving], 0);
        EXPECT_EQ(block[w + frontend_window::kSkipInput], 0);
        EXPECT_EQ(s_.screens.input_word, k.input_word);
    }
    // An owner's step that is not a number: the motion refuses, and the
    // tick is named for it.
    block[w + frontend_window::kOpen] = 1;
    frontend_owner_bytes(s_).putf(3488, std::numeric_limits<float>::quiet_NaN());
    s_.screens.title_missing = 0;
    u32 out = 99;
    EXPECT_FALSE(native_title_call(s_, 0x48D420, title_owner::kWindow, out));
    EXPECT_EQ(s_.screens.title_missing, 0x48D420u);
    frontend_owner_bytes(s_).putf(3488, 0.0f);
}

TEST_F(TitleCall, PauseFlagServiceNeedsTheEventPauseAndTheFlag) {
    native_title_pause_flag(s_);
    EXPECT_EQ(store().counters.pause_flags, 0u);
    driving::PcEventControlState events{};
    std::uint8_t flag = 0;
    s_.event.event_pause = &events;
    native_title_pause_flag(s_);  // the event pause without the flag
    EXPECT_EQ(store().counters.pause_flags, 0u);
    EXPECT_EQ(events.pause_depth, 0u);
    s_.event.pause_flag = &flag;
    s_.service.sprite_pause = s_.service.second_pause = 0;
    native_title_pause_flag(s_);
    EXPECT_EQ(store().counters.pause_flags, 1u);
    // The pause reaches the flag and both pause words, and the event work.
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(s_.service.sprite_pause, 1u);
    EXPECT_EQ(s_.service.second_pause, 1u);
    EXPECT_EQ(events.pause_depth, 1u);
}

// The title owner's init is handed the controller init and the pause-flag
// service, its tick the call service: each reaches the body built for it.
TEST_F(TitleCall, TheTitleOwnersInitAndTickAreHandedTheirServices) {
    attach();
    TitleOwnerServices init = native_title_init_services(s_);
    EXPECT_EQ(init.user, &s_);
    EXPECT_EQ(init.call, nullptr);
    EXPECT_EQ(init.pause_flag, nullptr);  // no event pause yet
    ASSERT_NE(init.controller_init, nullptr);
    auto& block = c_->session.title_state;
    const std::size_t window = title_owner::kWindow;
    block[window + frontend_window::kOpen] = 1;
    block[window + frontend_window::kSkipInput] = 0;
    init.controller_init(init.user);
    EXPECT_EQ(block[window + frontend_window::kOpen], 0);
    EXPECT_EQ(block[window + frontend_window::kSkipInput], 1);
    // Without the context there is no controller to set up.
    block[window + frontend_window::kOpen] = 1;
    s_.context = nullptr;
    init.controller_init(init.user);
    EXPECT_EQ(block[window + frontend_window::kOpen], 1);
    attach();

    // The pause-flag service needs the flag as well as the event pause.
    driving::PcEventControlState pause_only{};
    s_.event.event_pause = &pause_only;
    EXPECT_EQ(native_title_init_services(s_).pause_flag, nullptr);
    s_.event.event_pause = nullptr;

    driving::PcEventControlState events{};
    std::uint8_t flag = 0;
    s_.event.event_pause = &events;
    s_.event.pause_flag = &flag;
    init = native_title_init_services(s_);
    ASSERT_NE(init.pause_flag, nullptr);
    init.pause_flag(init.user);
    EXPECT_EQ(store().counters.pause_flags, 1u);

    const TitleOwnerServices tick = native_title_tick_services(s_);
    EXPECT_EQ(tick.controller_init, nullptr);
    ASSERT_NE(tick.call, nullptr);
    c_->words.word_55a930 = 9;
    u32 out = 0;
    EXPECT_FALSE(tick.call(tick.user, 0x55A930, 0, out));
    EXPECT_EQ(out, 9u);
    EXPECT_EQ(s_.screens.title_missing, 0x46C270u);
    EXPECT_TRUE(tick.call(tick.user, 0x48D420, title_owner::kWindow, out));  // the closed controller ticks
}

// The title owner's control with the widgets copies the owner's phase and
// the race variant for the widgets; in variant 4 it reads the network
// session (none without network play: word and presence cleared), in any
// other variant the session words stay; the read byte is set either way.
TEST_F(TitleCall, TheControlCopiesThePhaseVariantAndSessionForTheWidgets) {
    struct Case {
        u32 phase;
        u32 variant;
        std::uint8_t present_after;
        u32 word_after;
    };
    const Case cases[] = {{3, 4, 0, 0}, {1, 4, 0, 0}, {3, 1, 1, 0x55}, {0, 0, 1, 0x55}};
    with_widgets();
    ASSERT_EQ(build(0x441B10, 44), sh::kTitle);
    auto& title = store().title;
    for (const Case& k : cases) {
        frontend_owner_bytes(s_).put32(536, k.phase);
        s_.event.variant_copy = k.variant;
        title.session_present = 1;
        title.session_word = 0x55;
        title.session_read = 0;
        const u32 controls = store().counters.title_controls;
        native_stage12_handle_virtual(&s_, sh::kTitle, 8);
        EXPECT_EQ(store().counters.title_controls, controls + 1);
        EXPECT_EQ(title.phase, k.phase) << k.variant;
        EXPECT_EQ(title.variant, k.variant);
        EXPECT_EQ(title.session_present, k.present_after) << k.variant;
        EXPECT_EQ(title.session_word, k.word_after) << k.variant;
        EXPECT_EQ(title.session_read, 1) << k.variant;
    }
    // The input-configuration word hands the widgets the configuration
    // screen's runner; until then they refuse its routines themselves.
    std::uint32_t result = 7;
    EXPECT_FALSE(widgets_->configure(0x4D7E00, result));
    EXPECT_EQ(widgets_->failing_routine(), 0x4D7E00u);
    pc_input_testing::reset();
    c_->words.input_config = 1;
    native_stage12_handle_virtual(&s_, sh::kTitle, 8);
    EXPECT_FALSE(widgets_->configure(0x4D7E00, result));
    // Reached: without a game image it fails making the devices.
    EXPECT_EQ(native_pc_input_stats().failures, 1u);
    pc_input_testing::reset();
    c_->words.input_config = 0;
    // The slots other than init and control answer 0 and count nothing.
    const u32 controls = store().counters.title_controls;
    for (unsigned slot : {0u, 12u, 16u}) EXPECT_EQ(native_stage12_handle_virtual(&s_, sh::kTitle, slot), 0u);
    EXPECT_EQ(store().counters.title_controls, controls);
}

// The title owner's init with the widgets first clears their choice list:
// widgets whose block holds no choice list refuse the clear, and the init
// answers 0 before the owner's own init runs.
TEST_F(TitleCall, TheInitClearsTheWidgetsChoiceListFirst) {
    with_widgets();
    ASSERT_EQ(build(0x441B10, 44), sh::kTitle);
    s_.event.missing = 0;
    EXPECT_EQ(native_stage12_handle_virtual(&s_, sh::kTitle, 4), 0u);
    EXPECT_EQ(s_.event.missing, 0x4D5D00u);  // the owner's init, past the clear
    EXPECT_EQ(widgets_->failing_routine(), 0u);

    std::vector<std::uint8_t> small(title_state::kChoiceList, 0);
    FrontendTitleWidgets without_list(small.data(), small.size(),
                                      driving::Bytes(s_.object_arena.data(), s_.object_arena.size()), s_.sprites,
                                      fonts_, texts_, c_->session.input, c_->session.input_word);
    c_->session.title_widgets = &without_list;
    s_.event.missing = 0;
    EXPECT_EQ(native_stage12_handle_virtual(&s_, sh::kTitle, 4), 0u);
    EXPECT_EQ(s_.event.missing, 0u);
    EXPECT_EQ(without_list.failing_routine(), 0x48E440u);
    EXPECT_EQ(store().counters.title_inits, 0u);
}

// Without the context the title owner has no storage: its slots answer 0
// and run nothing.
TEST_F(TitleCall, TheTitleOwnerWithoutTheContextRunsNothing) {
    s_.screens.building_class = 44;
    ASSERT_EQ(native_stage12_factory_allocate(&s_, kOperatorNew, 7568), sh::kTitle);
    EXPECT_EQ(native_stage12_factory_construct(&s_, 0x4D7140, sh::kTitle), 0u);
    for (unsigned slot : {4u, 8u}) {
        s_.event.missing = 0;
        EXPECT_EQ(native_stage12_handle_virtual(&s_, sh::kTitle, slot), 0u);
        EXPECT_EQ(s_.event.missing, 0u) << slot;
    }
    EXPECT_EQ(store().counters.title_controls, 0u);
    EXPECT_EQ(store().counters.title_inits, 0u);
    EXPECT_EQ(store().counters.title_constructions, 0u);
}

// --- The network menus' name copy --------------------------------------------

TEST_F(ScreenHandles, NetworkMenuNameCopyIsBoundToTheNameBuffer) {
    struct Case {
        std::string licence_name;
        std::string copied;
    };
    const Case cases[] = {
        {"ALICE", "ALICE"},
        {"", ""},
        {"ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNO"},
        {std::string(32, 'Z'), std::string(15, 'Z')},
    };
    for (const Case& k : cases) {
        s_.g_7c23e0.fill(0);
        std::memcpy(s_.g_7c23e0.data(), k.licence_name.data(), k.licence_name.size());
        EXPECT_EQ(native_network_menu_name(s_), k.copied) << k.licence_name;
    }
    FrontendUiResources ui;
    NetworkMenuServices services = native_network_menu_services(s_, ui);
    ASSERT_NE(services.copy_name, nullptr);
    EXPECT_TRUE(services.copy_name(services.user));
    EXPECT_TRUE(services.copy_entered_name(services.user));
    // No network play: not ready, and its routines are refused, with the
    // context attached too; its memory reads as zero and takes writes.
    EXPECT_FALSE(services.ready(services.user));
    u32 eax = 5;
    EXPECT_FALSE(services.call(services.user, 0x454220, 0, nullptr, 0, eax));
    EXPECT_EQ(eax, 0u);
    attach();
    eax = 5;
    EXPECT_FALSE(services.call(services.user, 0x454220, 0, nullptr, 0, eax));
    EXPECT_EQ(eax, 0u);
    std::uint8_t value = 7;
    EXPECT_TRUE(services.read8(services.user, 0x7D68D4, value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(services.put32(services.user, 0x7D68B0, 1));
    EXPECT_TRUE(services.put8(services.user, 0x7D68D4, 1));
}

// A network screen runs only through a recorded guest object and the
// network play; without either the slot is refused with the handle.
TEST_F(ScreenHandles, ANetworkScreenWithoutItsObjectOrTheNetworkIsRefused) {
    const u32 handle = sh::kNetworkBase + 12;
    for (const bool context : {false, true}) {
        for (const u32 object : {0u, 0x98A650u}) {
            s_.context = context ? c_.get() : nullptr;
            s_.screens.network_objects[12] = object;
            s_.event.missing = 0;
            EXPECT_EQ(native_stage12_handle_virtual(&s_, handle, 8), 0u);
            EXPECT_EQ(s_.event.missing, handle) << context << " " << object;
            native_stage12_handle_virtual(&s_, handle, 0);
            EXPECT_EQ(s_.screens.network_objects[12], object) << "a refused destroy forgets nothing";
        }
    }
}

// The requests screen over the frontend's own services: the image's tables
// (laid as the screen's own tests lay them), the first request-course
// table as menu category 4's route, the frontend's texts, font and menu
// sprites, the licence, and the category files from the loader's assets.
// It constructs, inits, moves, enters a stage and draws both modes.
class RequestsInTheFrontend : public ScreenHandles {
protected:
    static constexpr u32 kSpanBase = 0x596000, kSpanEnd = 0x780100;
    request_fixture::Screen laid_;  // the tables and texts, laid once
    std::vector<std::uint8_t> span_ = std::vector<std::uint8_t>(kSpanEnd - kSpanBase, 0);
    std::array<std::uint8_t*, EmbeddedExeRangeCount> saved_{};
    LoaderAssetPack assets_;
    std::vector<u32> sounds_;

    void SetUp() override {
        namespace rg = request_guest;
        // Navigation from the start entry: right to stage 1 (map position 2).
        laid_.put(rg::kNavigation + 8, 2);
        for (const auto& [base, bytes] : {std::pair{0x5CE700u, &laid_.tables}, {0x626000u, &laid_.data},
                                          {0x69EF00u, &laid_.pixels}})
            std::memcpy(span_.data() + (base - kSpanBase), bytes->data(), bytes->size());
        for (std::size_t i = 0; i < EmbeddedExeRangeCount; ++i) {
            EmbeddedExeRange& r = EmbeddedExeRanges[i];
            saved_[i] = r.bytes;
            r.bytes = r.address >= kSpanBase && r.address + r.length <= kSpanEnd ? span_.data() + (r.address - kSpanBase)
                                                                                 : nullptr;
        }
        attach();
        FrontendCourseTable& route = s_.course_tables[0];
        route.count = 15;
        route.records.assign(15 * 120, 0);
        for (u32 st = 0; st < 15; ++st) {
            const u32 code = 30 + st;
            std::memcpy(route.records.data() + 120 * st + 28, &code, 4);
        }
        s_.font_pack = &laid_.fonts;
        c_->session.text_table = &laid_.texts;
        s_.sprites.bind_timing(0x44, std::vector<FrontendSpriteTiming>(0x100, {300, 0, 64, 48, 0}));
        frontend_owner_bytes(s_).put32(rg::kSettings, 4u << 8);
        std::memset(s_.g_7c23e0.data() + rg::kLicenceGrades, 0x77, s_.g_7c23e0.size() - rg::kLicenceGrades);
        s_.g_7c23e0.data()[rg::kLicenceGrades + 2 * 31] = 0x21;  // course 31: categories 0 and 1 graded
        request_fixture::Requests requests;
        requests[0] = {{1, 0}, {3, 1}};
        assets_.records.push_back({0x20004 + 31, 0, request_fixture::request_file(requests)});
        s_.loader_pack = &assets_;
        c_->session.effect.user = &sounds_;
        c_->session.effect.play = [](void* user, u32 sound) {
            static_cast<std::vector<u32>*>(user)->push_back(sound);
            return true;
        };
    }
    void TearDown() override {
        for (std::size_t i = 0; i < EmbeddedExeRangeCount; ++i) EmbeddedExeRanges[i].bytes = saved_[i];
    }

    u32 slot(unsigned n, u32 buttons = 0) {
        s_.event.input.buttons = buttons;
        s_.event.missing = 0;
        const u32 answer = native_stage12_handle_virtual(&s_, sh::kRequests, n);
        s_.event.input.buttons = 0;
        EXPECT_EQ(s_.event.missing, 0u) << std::hex << "slot " << n << " missing " << s_.event.missing;
        return answer;
    }
    // The drawn lines: the test font's cells are 16 pixels, 16 to a row,
    // from the top of a 128-pixel atlas, for the characters from 32 on; a
    // space draws no glyph.
    std::vector<std::pair<float, std::string>> lines() {
        std::vector<std::pair<float, std::string>> out;
        for (const FrontendGlyph& g : native_frontend_lists(*c_).screen_glyphs[NativeFrontendLists::kRequestsGlyphs]) {
            if (out.empty() || out.back().first != g.y) out.push_back({g.y, ""});
            out.back().second += static_cast<char>(32 + g.cell_x0 / 16 + (128 - g.cell_y1) / 16 * 16);
        }
        return out;
    }
    void frame() { native_frontend_lists(*c_).screen_glyphs[NativeFrontendLists::kRequestsGlyphs].clear(); }
};

TEST_F(RequestsInTheFrontend, ConstructsInitsAndDrawsBothModes) {
    ASSERT_EQ(build(0x442650, 60), sh::kRequests);
    EXPECT_EQ(slot(4), 1u);
    frame();
    EXPECT_EQ(slot(12), 0u);
    EXPECT_EQ(lines(), (std::vector<std::pair<float, std::string>>{{330.0f, "START"}}));
    // Right moves to stage 1, whose course is graded: a decide enters it.
    constexpr u32 kConfirm = 0x4, kRight = 0x2000;
    EXPECT_EQ(slot(8, kRight), 0u);
    EXPECT_EQ(slot(8), 0u);
    EXPECT_EQ(slot(8, kConfirm), 0u);
    EXPECT_EQ(sounds_, (std::vector<u32>{1, 64})) << "a move, then the entry";
    frame();
    slot(12);
    EXPECT_EQ(lines(), (std::vector<std::pair<float, std::string>>{{40.0f, "-T2013"}, {60.0f, "-T2006"}}))
        << "the captions of course 31's first category (the font draws no space)";
    EXPECT_EQ(native_frontend_screen_store(s_).requests_latch, 0u) << "nothing was refused";
    // Built again, the screen starts in the map at the stage it was left on.
    slot(0);
    ASSERT_EQ(build(0x442650, 60), sh::kRequests);
    EXPECT_EQ(slot(4), 1u);
    frame();
    slot(12);
    EXPECT_EQ(lines(), (std::vector<std::pair<float, std::string>>{{330.0f, "GRADED"}}));
    // A course table the loader makes anew is read from then on: stage 1 on
    // course 32, which has no grade.
    FrontendCourseTable next = s_.course_tables[0];
    const u32 code = 32;
    std::memcpy(next.records.data() + 120 + 28, &code, 4);
    s_.course_tables[0] = std::move(next);
    frame();
    slot(12);
    EXPECT_EQ(lines(), (std::vector<std::pair<float, std::string>>{{330.0f, "UNGRADED"}}));
}

// A course whose category file the loader holds not, or holds unreadable,
// cannot show its categories: the display is refused at the category
// file's routine.
TEST_F(RequestsInTheFrontend, ACategoryFileMissingOrUnreadableRefusesTheCategories) {
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held);
        assets_.records.clear();
        if (held) assets_.records.push_back({0x20004 + 31, 0, std::vector<std::uint8_t>(7, 0xEE)});
        native_frontend_screen_store(s_).requests_latch = 0;
        ASSERT_EQ(build(0x442650, 60), sh::kRequests);
        EXPECT_EQ(slot(4), 1u);
        constexpr u32 kConfirm = 0x4, kRight = 0x2000;
        EXPECT_EQ(slot(8, kRight), 0u);
        EXPECT_EQ(slot(8), 0u);
        EXPECT_EQ(slot(8, kConfirm), 0u);
        frame();
        s_.event.missing = 0;
        EXPECT_EQ(native_stage12_handle_virtual(&s_, sh::kRequests, 12), 0u);
        EXPECT_EQ(s_.event.missing, 0x4F1BA0u);
        EXPECT_TRUE(lines().empty());
        slot(0);
    }
}

// A route table the loader holds empty, or past the room mapped for one,
// maps no records: the init runs, and the first frame's read of the stage
// under the cursor is the guest map's error. A table filling the room
// whole is mapped, and the frame runs.
TEST_F(RequestsInTheFrontend, ARouteTableEmptyOrTooLargeMapsNoRecords) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{0x10001}, std::size_t{0x10000}, std::size_t{15 * 120}}) {
        SCOPED_TRACE(size);
        s_.course_tables[0].records.resize(size);
        ASSERT_EQ(build(0x442650, 60), sh::kRequests);
        EXPECT_EQ(slot(4), 1u);
        const bool mapped = size != 0 && size <= 0x10000;
        if (mapped) {
            EXPECT_EQ(slot(8), 0u);
            EXPECT_EQ(slot(12), 0u);
        } else {
            try {
                native_stage12_handle_virtual(&s_, sh::kRequests, 8);
                ADD_FAILURE() << "the frame read a stage no table maps";
            } catch (const std::out_of_range& e) {
                EXPECT_STREQ(e.what(), "race area: PC address 0x1c (+4) is not mapped");
            }
        }
        slot(0);
    }
}

// Without the image's tables the screen cannot run: its routine is the
// missing one, as before any image was installed.
TEST_F(RequestsInTheFrontend, WithoutTheImageTheInitIsRefused) {
    for (std::size_t i = 0; i < EmbeddedExeRangeCount; ++i) EmbeddedExeRanges[i].bytes = nullptr;
    ASSERT_EQ(build(0x442650, 60), sh::kRequests);
    s_.event.missing = 0;
    EXPECT_EQ(native_stage12_handle_virtual(&s_, sh::kRequests, 4), 0u);
    EXPECT_EQ(s_.event.missing, 0x4EA330u);
}

}  // namespace
}  // namespace velora::platform
