// The frontend resource services over a synthetic installation: which
// requests take an entry and give it back, the two ids that read the
// frontend loader's own entries, the edges of the id range and the car
// missing word they leave.
#include <gtest/gtest.h>

#include <memory>

#include "runtime/frontend_resources.h"
#include "runtime/native_runtime_context.h"
#include "tests/support/synthetic_install.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;

// Resource 11 of kind 8 is a car model the synthetic installation's marker
// files include; resource 1 of kind 8 is a car model it lacks.
constexpr std::uint32_t kPresent = 11;
constexpr std::uint32_t kAbsent = 1;
constexpr std::uint32_t kModelKind = 8;

struct Rig {
    velora::test_support::OpenedInstall install;
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    Rig() { context->frontend.retail_store = &install.store; }
    NativeFrontendResourceTable& table() { return context->screen_entries.resources; }
    std::uint32_t& missing() { return context->screen_entries.car_select.missing; }
};

TEST(FrontendResources, ARequestForAnAssetTheInstallationHoldsLeavesTheEntryAvailable) {
    Rig rig;
    rig.table().loading = 5;
    EXPECT_TRUE(native_frontend_resource_request(*rig.context, kPresent, kModelKind));
    const auto& entry = rig.table().entries[kPresent];
    EXPECT_EQ(entry.state, 7u);
    EXPECT_EQ(entry.value, kModelKind);
    EXPECT_EQ(rig.table().loading, 0);
    EXPECT_EQ(rig.missing(), 0u);
    bool ready = false;
    EXPECT_TRUE(native_frontend_resource_ready(*rig.context, kPresent, ready));
    EXPECT_TRUE(ready);
}

TEST(FrontendResources, AnAssetTheInstallationLacksKeepsTheEntryTakenAndIsRefusedOnce) {
    Rig rig;
    EXPECT_FALSE(native_frontend_resource_request(*rig.context, kAbsent, kModelKind));
    EXPECT_EQ(rig.missing(), 0x448AD0u);
    EXPECT_EQ(rig.table().entries[kAbsent].state, 0u);
    EXPECT_EQ(rig.table().loading, 1);
    bool ready = true;
    EXPECT_TRUE(native_frontend_resource_ready(*rig.context, kAbsent, ready));
    EXPECT_FALSE(ready);
    // Taken: a second request has nothing to do and answers true at once.
    EXPECT_TRUE(native_frontend_resource_request(*rig.context, kAbsent, kModelKind));
    // A busy entry likewise, and a release only clears the busy word.
    rig.table().entries[kPresent].busy = 1;
    EXPECT_TRUE(native_frontend_resource_request(*rig.context, kPresent, kModelKind));
    EXPECT_EQ(rig.table().entries[kPresent].value, 0u);
    EXPECT_TRUE(resource_release(rig.context.get(), kPresent));
    EXPECT_EQ(rig.table().entries[kPresent].busy, 0u);
    EXPECT_EQ(rig.table().entries[kPresent].state, 7u);
}

TEST(FrontendResources, IdsPastTheTableAreRefusedWithTheirOwnRoutineOnlyWhileTheWordIsClear) {
    struct Row {
        const char* name;
        bool request;  // else the ready test
        std::uint32_t id;
        std::uint32_t missing_before;
        bool answer;
        std::uint32_t missing_after;
    };
    const Row rows[] = {
        {"request 546", true, 546, 0, false, 0x448AD0},  // no such asset in the installation
        {"request 547", true, 547, 0, false, 0x448AD0},
        {"request 547, word set", true, 547, 0x4C9290, false, 0x4C9290},
        {"ready 546", false, 546, 0, true, 0},
        {"ready 547", false, 547, 0, false, 0x448960},
        {"ready 547, word set", false, 547, 0x48BFE0, false, 0x48BFE0},
        {"ready 0xFFFFFFFF", false, 0xFFFFFFFF, 0, false, 0x448960},
    };
    for (const Row& row : rows) {
        Rig rig;
        rig.missing() = row.missing_before;
        bool ready = true;
        const bool answer = row.request ? native_frontend_resource_request(*rig.context, row.id, kModelKind)
                                        : native_frontend_resource_ready(*rig.context, row.id, ready);
        EXPECT_EQ(answer, row.answer) << row.name;
        EXPECT_EQ(rig.missing(), row.missing_after) << row.name;
        if (!row.request && !row.answer) {
            EXPECT_FALSE(ready) << row.name;
        }
    }
}

TEST(FrontendResources, Ids186And187ReadTheFrontendLoadersEntries) {
    Rig rig;
    rig.table().entries[186].state = 0;
    rig.table().entries[187].state = 7;
    rig.context->frontend.loader.resources[0].state = 7;
    rig.context->frontend.loader.resources[1].state = 0;
    bool ready = false;
    EXPECT_TRUE(native_frontend_resource_ready(*rig.context, 186, ready));
    EXPECT_TRUE(ready);
    EXPECT_TRUE(native_frontend_resource_ready(*rig.context, 187, ready));
    EXPECT_FALSE(ready);
    rig.table().entries[185].state = 0;
    EXPECT_TRUE(native_frontend_resource_ready(*rig.context, 185, ready));
    EXPECT_FALSE(ready);
}

TEST(FrontendResources, TheUserDataFormsTakeTheContextAndRefuseWithoutIt) {
    Rig rig;
    EXPECT_TRUE(resource_request(rig.context.get(), kPresent, kModelKind));
    bool ready = false;
    EXPECT_TRUE(resource_ready(rig.context.get(), kPresent, ready));
    EXPECT_TRUE(ready);
    EXPECT_FALSE(resource_request(nullptr, kPresent, kModelKind));
    EXPECT_FALSE(resource_ready(nullptr, kPresent, ready));
    EXPECT_FALSE(ready);
    EXPECT_FALSE(resource_release(nullptr, kPresent));
    // Release of an id past the table touches nothing and answers true.
    EXPECT_TRUE(resource_release(rig.context.get(), 547));
}

TEST(FrontendResources, WithoutAStoreEveryAssetIsLacking) {
    Rig rig;
    rig.context->frontend.retail_store = nullptr;
    EXPECT_FALSE(native_frontend_resource_request(*rig.context, kPresent, kModelKind));
    EXPECT_EQ(rig.missing(), 0x448AD0u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
