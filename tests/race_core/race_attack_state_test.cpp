// The race-attack state word as every module asks it (0x4B00D0, 0x4B00E0):
// the scene owner's service, the race manager's services and the race
// core's accessor read the one word the variant-9 routines write, and the
// word starts at the installed image's value.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "race/race_area_manager.h"
#include "race/race_core.h"
#include "race_area/race_manager_runtime.h"
#include "race_core/race_variants.h"
#include "runtime/native_runtime_context.h"
#include "runtime/scene_owner.h"
#include "tests/support/synthetic_image.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
// Lies outside the 0 and 1 that the askers answer, so a refusal can't pass for a real answer.
constexpr u32 kUnknown = 0xFFFFFFFF;

struct Answers {
    u32 scene_owner = 0, manager = 0, accessor_4b00d0 = 0, accessor_4b00e0 = 0;
};

// Each caller's answer, kUnknown where it reports the word unknown.
Answers ask_everyone(NativeRuntimeContext& c) {
    Answers a;
    // Both marks are cleared first, so a mark found after the call was left by this call and not
    // by an earlier step.
    c.start.first_missing_service = c.start.next_service = 0;
    c.events.slots[8].argument = 0x7804B0;  // the player car's event, which the manager's world reads
    a.scene_owner = native_scene_owner_service(c, 0x4B00D0, 0, {});
    // The service doesn't throw for an unknown word; it leaves its own address in next_service.
    // The returned number then means nothing and is replaced.
    if (c.start.next_service == 0x4B00D0) a.scene_owner = kUnknown;
    try {
        race_manager_with_services(c, nullptr, [&](RaceManagerServices& s, RaceManagerWorld&) {
            // Reduced to 1 or 0, so the manager's answer compares directly with the other callers'
            // values.
            a.manager = s.pc_4b00d0() ? 1 : 0;
        });
    } catch (const std::runtime_error& e) {
        // Only the text for the unknown word is expected. Any other runtime_error fails here with
        // its message, though the answer still becomes kUnknown.
        EXPECT_NE(std::string(e.what()).find("8421C0 unknown"), std::string::npos) << e.what();
        a.manager = kUnknown;
    }
    // Each address is paired with the field it fills. The try stands inside the loop, so a throw
    // for the first accessor doesn't skip the second.
    for (auto [x86, out] : {std::pair{0x4B00D0u, &a.accessor_4b00d0}, std::pair{0x4B00E0u, &a.accessor_4b00e0}}) {
        try {
            *out = native_race_attack_value(c, x86, nullptr, 0);
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "8421C0 unknown");
            *out = kUnknown;
        }
    }
    return a;
}

// One context passes through all the steps, so each step starts from the word the one before it
// left; reordering the table changes the expected answers.
TEST(RaceAttackState, EveryCallerReadsTheWordTheVariantRoutinesWrite) {
    auto c = std::make_unique<NativeRuntimeContext>();
    std::array<std::uint8_t, 64 * 8> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 8};
    struct Step {
        const char* name;
        std::function<void(NativeRuntimeContext&)> act;
        Answers want;
    };
    // 0x4B00D0 answers 1 from init until destroy, while 0x4B00E0 answers 1 only in the step that
    // sets the state to 5. The last step changes the known mark alone, and all four answers turn
    // unknown although the state is still the one destroy left.
    const Step steps[] = {
        {"before any race-attack event", [](NativeRuntimeContext&) {}, {0, 0, 0, 0}},
        {"init", [&](NativeRuntimeContext& x) { native_race_variant_invoke(x, 0x4B0400, stack); }, {1, 1, 1, 0}},
        {"control: loading", [&](NativeRuntimeContext& x) { native_race_variant_invoke(x, 0x4B0780, stack); },
         {1, 1, 1, 0}},
        {"a race running", [](NativeRuntimeContext& x) { x.race.manager.variant9_state = 5; }, {1, 1, 1, 1}},
        {"destroy", [&](NativeRuntimeContext& x) { native_race_variant_invoke(x, 0x4B07A0, stack); }, {0, 0, 0, 0}},
        {"a word taken over unknown", [](NativeRuntimeContext& x) { x.race.manager.variant9_known = 2; },
         {kUnknown, kUnknown, kUnknown, kUnknown}},
    };
    for (const Step& s : steps) {
        s.act(*c);
        const Answers got = ask_everyone(*c);
        EXPECT_EQ(got.scene_owner, s.want.scene_owner) << s.name;
        EXPECT_EQ(got.manager, s.want.manager) << s.name;
        EXPECT_EQ(got.accessor_4b00d0, s.want.accessor_4b00d0) << s.name;
        EXPECT_EQ(got.accessor_4b00e0, s.want.accessor_4b00e0) << s.name;
    }
}

TEST(RaceAttackState, StartsKnownAtTheInstalledImagesValue) {
    EXPECT_EQ(NativeRaceManager{}.variant9_state, 0u);  // no image
    EXPECT_EQ(NativeRaceManager{}.variant9_known, 1u);
    test_support::ImageStateScope scope;
    test_support::SyntheticImage image;
    // With 5 in the word both questions answer 1. A smaller nonzero state, such as the one after
    // init, would leave 0x4B00E0 at 0.
    image.put32(0x8421C0, 5);
    std::string error;
    ASSERT_TRUE(test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes),
                                                      &error))
        << error;
    // Made after the image is installed, because a new context takes its starting word then; no
    // routine runs before the check for 5.
    auto c = std::make_unique<NativeRuntimeContext>();
    EXPECT_EQ(c->race.manager.variant9_state, 5u);
    const Answers got = ask_everyone(*c);
    EXPECT_EQ(got.scene_owner, 1u);
    EXPECT_EQ(got.manager, 1u);
    EXPECT_EQ(got.accessor_4b00e0, 1u);
}

}  // namespace
}  // namespace velora::platform
