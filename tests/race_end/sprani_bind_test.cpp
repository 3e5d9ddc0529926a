// Sprite-animation bank binding: the ANI file's checks, the timing records
// it gives, the bank request and check rows of the call hook with their
// late report, and the synthetic installation's banks.
#include <gtest/gtest.h>

#include <cstring>

#include "bridge/bytes.h"
#include "install/retail_asset_store.h"
#include "race/race_end.h"
#include "race/sprite_2d_runtime.h"
#include "race_end/sprani_bind.h"
#include "race_end_fixture.h"
#include "support/pack_writers_frontend.h"
#include "support/synthetic_game.h"
#include "support/synthetic_install.h"

namespace {

using namespace velora::platform;
using velora::test_support::RaceEndFixture;
using velora::test_support::SyntheticInstall;
using velora::test_support::TempDir;
using u32 = std::uint32_t;

// An ANI file from payload words.
std::vector<std::uint8_t> ani(const std::vector<u32>& payload) {
    std::vector<std::uint8_t> file(4 + 4 * payload.size());
    velora::driving::Bytes::store32(file.data(), static_cast<u32>(4 * payload.size()));
    for (std::size_t i = 0; i < payload.size(); ++i) velora::driving::Bytes::store32(file.data() + 4 + 4 * i, payload[i]);
    return file;
}
u32 bits(float f) {
    u32 b;
    std::memcpy(&b, &f, 4);
    return b;
}

TEST(SpraniAni, TheFileIsCheckedBeforeAnyRecordIsTrusted) {
    // Two scenes: the second has two components, of which the last is read.
    std::vector<u32> two = {
        12, 56, 0,                                                       // scene table
        1, 20,                                                           // scene 0: one component at 20
        0xFFFE0003, bits(5.0f), bits(30.0f), bits(2.0f), 0, 0, 0, 0, 0,  // its component
        2, 64,                                                           // scene 1: two at 64
    };
    two.resize(34, 0);
    two[25] = (480u << 16) | 640u;  // scene 1's second component, at 100
    two[26] = bits(1.0f);
    two[27] = bits(12.0f);
    two[28] = bits(0.5f);
    std::vector<FrontendSpriteTiming> records;
    std::string error;
    ASSERT_TRUE(sprani_ani_timings(ani(two), "a.sz", records, error)) << error;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].frames, 30.0f);
    EXPECT_EQ(records[0].second, 2.0f);
    EXPECT_EQ(records[0].width, 3.0f);
    EXPECT_EQ(records[0].height, -2.0f);
    EXPECT_EQ(records[0].first, 5.0f);
    EXPECT_EQ(records[1].width, 640.0f);
    EXPECT_EQ(records[1].height, 480.0f);
    EXPECT_EQ(records[1].frames, 12.0f);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        const char* error;  // null: accepted
    };
    std::vector<std::uint8_t> short_by_one = ani(two);
    short_by_one.pop_back();
    std::vector<std::uint8_t> seven(7, 0);
    velora::driving::Bytes::store32(seven.data(), 3);
    const Case cases[] = {
        {"the smallest file: no scenes", ani({0}), nullptr},
        {"length word one more than the payload", short_by_one, "a.sz: ani wrapper"},
        {"seven bytes", seven, "a.sz: ani wrapper"},
        {"scene header past the payload", ani({8, 0, 1}), "a.sz: scene"},
        {"header offset that would wrap in 32 bits", ani({0xFFFFFFFC, 0}), "a.sz: scene"},
        {"no components", ani({8, 0, 0, 16, 0}), "a.sz: components"},
        {"components past the payload", ani({8, 0, 2, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "a.sz: components"},
        // Every word 4: each entry a scene whose header and four components
        // lie in the table itself, and no 0 entry before the payload ends.
        {"a table without its 0 entry", ani(std::vector<u32>(37, 4)), "a.sz: scene table"},
    };
    for (const Case& c : cases) {
        error.clear();
        EXPECT_EQ(sprani_ani_timings(c.file, "a.sz", records, error), c.error == nullptr) << c.what;
        if (c.error != nullptr) {
            EXPECT_EQ(error, c.error) << c.what;
        }
    }
}

struct Sprani : RaceEndFixture {
    SyntheticInstall install;
    RetailAssetStore store;
    void attach() {
        std::string error;
        ASSERT_TRUE(retail_asset_store_open(store, install.root(), &error)) << error;
        context.frontend.retail_store = &store;
    }
    void write_bank(u32 bank, const std::vector<std::uint8_t>& plain) {
        install.write(*native_sprite2d_ani_path(bank), velora::test_support::zlib_compress(plain));
    }
};

TEST_F(Sprani, BindingsEdgeCases) {
    std::string error;
    EXPECT_FALSE(native_sprani_bind_bank(context, 0x2F, &error));
    EXPECT_EQ(error, "no retail store");
    attach();
    for (const auto& [bank, text] : {std::pair<u32, const char*>{31, "no SPRANI path for bank 1F"}, {75, "no SPRANI path for bank 4B"}}) {
        EXPECT_FALSE(bind_bank(context, bank, error));
        EXPECT_EQ(error, text);
    }
    EXPECT_EQ(store.files_read, 0u);
    // Null is allowed for the message.
    EXPECT_FALSE(native_sprani_bind_bank(context, 0x32, nullptr));

    // Eight bytes, no scenes: the sprites take no empty table.
    write_bank(0x32, ani({0}));
    EXPECT_FALSE(bind_bank(context, 0x32, error));
    EXPECT_EQ(error, *native_sprite2d_ani_path(0x32) + ": timing rejected");

    velora::test_support::SprAniPlan plan;
    plan.scenes.push_back(velora::test_support::simple_scene(0, 4, 4, {0, 0, 4, 4}));
    plan.pointer_count = 3;
    write_bank(0x34, velora::test_support::sprani_file(velora::test_support::sprani_body(plan)));
    ASSERT_TRUE(bind_bank(context, 0x34, error)) << error;
    FrontendSpriteTiming timing;
    EXPECT_TRUE(context.frontend.sprites.bank_scene(0x340002, timing));
    EXPECT_FALSE(context.frontend.sprites.bank_scene(0x340003, timing));
    // Again: from the store's cache, the table replaced.
    const auto reads = store.files_read;
    ASSERT_TRUE(bind_bank(context, 0x34, error)) << error;
    EXPECT_EQ(store.files_read, reads);
    EXPECT_GT(store.cache_hits, 0u);
}

TEST_F(Sprani, ABankRequestThatFailsIsReportedByTheNextCheck) {
    struct Outcome {
        bool ok;
        u32 eax;
    };
    auto call_one = [&](u32 address, u32 a0) {
        u32 eax = 0;
        testing::internal::CaptureStderr();
        const bool ok = run([&](PcRaceContext& race) { eax = call(race, address, {a0}); });
        testing::internal::GetCapturedStderr();
        return Outcome{ok, eax};
    };
    attach();
    EXPECT_FALSE(call_one(0x429920, 0x4B).ok);
    EXPECT_EQ(end().fault_text, "PC 429920: resource 4B");
    end().fault_latched = false;

    EXPECT_FALSE(call_one(0x429920, 1).ok);
    EXPECT_EQ(end().fault_text, "PC 429920: resource 1");
    end().fault_latched = false;
    // A texture pack is only counted.
    EXPECT_TRUE(call_one(0x429920, 3).ok);
    EXPECT_EQ(end().released.at(0x429920), 1u);
    // The shared request neither binds nor latches.
    EXPECT_TRUE(call_one(0x42DEB0, 0x20).ok);
    EXPECT_EQ(call_one(0x4299A0, 0).eax, 1u);
    // The file of bank 0x20 is missing: the request answers, the check faults.
    const Outcome request = call_one(0x429920, 0x20);
    EXPECT_TRUE(request.ok);
    EXPECT_EQ(request.eax, 0u);
    EXPECT_EQ(end().banks, 0u);
    EXPECT_FALSE(call_one(0x4299A0, 0).ok);
    EXPECT_EQ(end().fault_address, 0x4299A0u);
    EXPECT_EQ(end().fault_text.rfind("PC 4299A0: ", 0), 0u);
    EXPECT_GT(end().fault_text.size(), std::string("PC 4299A0: ").size());
}

TEST(SyntheticGameBanks, EveryBankTheRaceStartAndEndBindIsInstalled) {
    SyntheticInstall install;
    TempDir home{"vlr-sprani-home-"};
    velora::test_support::write_synthetic_game(install.root(), home.path());
    RetailAssetStore store;
    std::string error;
    ASSERT_TRUE(retail_asset_store_open(store, install.root(), &error)) << error;
    auto context = std::make_unique<NativeRuntimeContext>();
    context->frontend.retail_store = &store;
    for (u32 bank : {0x20u, 0x21u, 0x22u, 0x2Eu, 0x2Fu, 0x32u, 0x34u, 0x36u, 0x37u, 0x3Du, 0x42u}) {
        EXPECT_TRUE(bind_bank(*context, bank, error)) << std::hex << bank << ": " << error;
        FrontendSpriteTiming timing;
        EXPECT_TRUE(context->frontend.sprites.bank_scene(bank << 16, timing)) << std::hex << bank;
    }
}

}  // namespace
