// The staged loader's stages around the native loading work: the loader
// sprite's bank and sprite (stages 0 to 2), the loading list served first,
// stages that run on in one call, the first screen's failed init and the
// profile save of stage 13.
#include <algorithm>

#include "glue_services_fixture.h"

namespace {

using namespace velora;
using glue_fixture::World;
namespace ol = driving::owner_layout;
using u32 = std::uint32_t;

struct StagedLoader : ::testing::Test {
    World w;
    // What the control slot of a loading object answers, call by call.
    static inline std::vector<u32> controls;

    void SetUp() override {
        World::install();
        controls.clear();
        platform::FrontendServiceCalls c = platform::frontend_service_calls();
        c.handle_virtual = [](void*, unsigned handle, unsigned slot) -> unsigned {
            World::current->log.push_back("slot " + std::to_string(slot) + " " + World::hex(handle));
            if (slot == platform::screen_slot::kControl) {
                const u32 answer = controls.empty() ? 0 : controls.front();
                if (!controls.empty()) controls.erase(controls.begin());
                return answer;
            }
            if (slot != platform::screen_slot::kInit) return 0;
            const auto it = World::current->init_answers.find(handle);
            return it == World::current->init_answers.end() ? 1u : it->second;
        };
        platform::frontend_set_service_calls(&c);
    }
    void TearDown() override { platform::frontend_set_service_calls(nullptr); }

    u32 stage() { return w.word(0); }
    void step() { platform::native_event36_owner_call(&w.s, 0x445500, w.owner(), 0); }
    std::size_t logged(const std::string& line) { return std::count(w.log.begin(), w.log.end(), line); }
};

TEST_F(StagedLoader, FirstStagesRequestTheLoaderBankAndMakeTheLoaderSprite) {
    w.put(0, 0);
    w.owner().puti(ol::kListCount, 1);  // stages 0 to 2 do not look at the list
    step();
    EXPECT_EQ(stage(), 1u);
    EXPECT_EQ(logged("command 447000 @1308 0 0"), 1u);
    EXPECT_EQ(w.s.loader.part_type, 71u);
    EXPECT_EQ(w.s.loader.part_kind, 2u);

    // The bank requests not done: the visibility call is made on every call.
    step();
    step();
    EXPECT_EQ(stage(), 1u);
    EXPECT_EQ(logged("command 447000 @1308 0 0"), 3u);
    // Nothing past stage 1 runs while they wait: no commit, no vehicle loader.
    EXPECT_EQ(w.s.loader.calls[0x429920], 0u);
    EXPECT_EQ(w.s.loader.requests, 0u);

    w.s.loader.parts_loaded = 3;
    w.s.loader.parts_pending = 0;
    step();
    EXPECT_EQ(stage(), 2u);
    EXPECT_EQ(w.s.loader.calls[0x429920], 1u);

    // Banks ready: the loader sprite of bank 71, the flags, then stage 3 in
    // the same call.
    ASSERT_TRUE(w.s.sprites.bind_timing(71, {platform::FrontendSpriteTiming{}}));
    w.s.event.runtime_flag = 5;
    w.owner().puti(ol::kListCount, 0);
    step();
    EXPECT_EQ(stage(), 4u);
    EXPECT_NE(w.s.event.stage12.release_handle, platform::FrontendSprites::kNone);
    EXPECT_EQ(w.s.sprites.get(w.s.event.stage12.release_handle)->token, 0x470000u);
    EXPECT_EQ(w.s.event.loader_flag, 1);
    EXPECT_EQ(w.s.event.runtime_flag, 0);
    EXPECT_EQ(w.s.loader.requests, 2u);  // stage 3 began the vehicle loader
}

TEST_F(StagedLoader, ALoadingObjectHoldsTheStagesUntilItFinishes) {
    constexpr u32 kObject = 0x73000100 + 70;
    w.put(0, 4);
    w.owner().puti(ol::kListCount, 1);
    w.put(ol::kList, kObject);
    controls = {1, 2};
    step();
    EXPECT_EQ(stage(), 4u);
    EXPECT_EQ(w.owner().i32(ol::kListCount), 1);
    EXPECT_EQ(w.s.event.loader_passes, 0u);
    step();  // finished: released and unlisted, the stage waits for the next call
    EXPECT_EQ(stage(), 4u);
    EXPECT_EQ(w.owner().i32(ol::kListCount), 0);
    EXPECT_EQ(w.s.event.loader_passes, 0u);
    EXPECT_EQ(logged("slot 8 " + World::hex(kObject)), 2u);
    EXPECT_EQ(logged("slot 16 " + World::hex(kObject)), 1u);  // the release suspends it
    step();
    EXPECT_EQ(w.s.event.loader_passes, 1u);
    EXPECT_NE(stage(), 4u);
}

TEST_F(StagedLoader, StagesFourToFiveAndEightToFourteenInOneCall) {
    w.put(0, 4);
    step();
    EXPECT_EQ(stage(), 5u);
    EXPECT_EQ(w.s.event.shared_loader.step, 3u);  // stage 5 ran and waits for its parts

    constexpr u32 kFirst = 0x73000001;
    w.makes(0, kFirst);
    w.s.event.current_class = 0xFFFFFFFF;
    w.s.event.stage12.start_flags = 2;
    w.put(0, 8);
    step();
    EXPECT_EQ(stage(), 14u);
    EXPECT_EQ(w.owner().i32(ol::kStackDepth), 1);
    EXPECT_EQ(w.word(ol::kStack + 4), kFirst);
    EXPECT_EQ(w.s.service.calls[0x416420], 0u);  // no profile: no save
}

TEST_F(StagedLoader, AFirstScreenWhoseInitFailsIsReleasedAndTheRuntimeTornDown) {
    constexpr u32 kFirst = 0x73000001;
    w.makes(0, kFirst);
    w.init_answers[kFirst] = 0;
    w.put(0, 12);
    step();
    EXPECT_EQ(stage(), 12u);
    EXPECT_EQ(w.s.service.calls[0x441200], 1u);
    EXPECT_EQ(w.s.service.calls[0x443C30], 1u);
    EXPECT_EQ(logged("slot 16 " + World::hex(kFirst)), 1u);
    EXPECT_EQ(logged("command 447090 @1308"), 1u);  // the embedded slots cleared, not the owner's head
    EXPECT_EQ(w.owner().i32(ol::kStackDepth), 0);
}

TEST_F(StagedLoader, StageThirteenSavesOnlyWithAProfileAndTheOption) {
    const struct {
        u32 profile;
        std::uint8_t options;
        u32 saves;
    } cases[] = {{0xFFFFFFFF, 2, 0}, {1, 0, 0}, {1, 2, 1}, {0, 3, 1}};
    for (const auto& c : cases) {
        w.s.service.calls.clear();
        w.s.event.current_class = c.profile;
        w.s.event.stage12.start_flags = c.options;
        w.put(0, 13);
        step();
        EXPECT_EQ(stage(), 14u);
        EXPECT_EQ(w.s.service.calls[0x416420], c.saves) << c.profile << " " << int(c.options);
    }
    // Stages above 13 do nothing.
    w.put(0, 14);
    const auto arena = w.s.object_arena;
    step();
    EXPECT_TRUE(w.s.object_arena == arena);
}

}  // namespace
