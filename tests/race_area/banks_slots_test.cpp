// Model banks, START resources and the asynchronous file slots with their
// synthetic windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "d3d9/pc_soft_device.h"
#include "install/loader_asset_pack.h"
#include "install/retail_asset_store.h"
#include "race/sprite_2d_runtime.h"
#include "race/race_area_manager.h"
#include "race/race_traffic.h"
#include "race_area/race_area_service.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"
#include "support/pack_writers_frontend.h"
#include "support/pmt_bank_writer.h"
#include "support/synthetic_image.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora;
using platform::NativeRaceAreaRuntime;
using platform::NativeRuntimeContext;
using platform::PcRaceCall;
using platform::PcRaceMissingService;

constexpr std::uint32_t kPathTable = 0x633558;
// Free room in the image's first data range for the path strings and the
// submitted file names.
constexpr std::uint32_t kPaths = 0x5F2000;
constexpr std::uint32_t kNames = 0x5F2400;

std::string bank_path(std::uint32_t bank) { return "CARS/bank" + std::to_string(bank) + ".pmt"; }

// Banks 10..15 have installation paths; names 0..9 lie at kNames + 32 i.
void place_paths(test_support::SyntheticImage& image) {
    for (std::uint32_t bank = 10; bank < 16; ++bank) {
        const std::string path = bank_path(bank);
        const std::uint32_t at = kPaths + 32 * (bank - 10);
        image.put(at, path.c_str(), static_cast<std::uint32_t>(path.size() + 1));
        image.put32(kPathTable + 4 * bank, at);
    }
    for (std::uint32_t i = 0; i < 10; ++i) {
        const std::string name = i == 9 ? "Stage/UPPER.SZ" : "Stage/file" + std::to_string(i) + ".sz";
        image.put(kNames + 32 * i, name.c_str(), static_cast<std::uint32_t>(name.size() + 1));
    }
}
const test_support::SyntheticImagePlacer paths_placer(place_paths);

PcRaceCall call_of(std::uint32_t x86, std::initializer_list<std::uint32_t> args = {}) {
    PcRaceCall c;
    c.address = x86;
    for (std::uint32_t a : args) c.args[c.count++] = a;
    return c;
}

std::vector<std::uint8_t> sized(std::vector<std::uint8_t> payload) {
    std::vector<std::uint8_t> out(4 + payload.size());
    driving::Bytes::store32(out.data(), static_cast<std::uint32_t>(payload.size()));
    if (!payload.empty()) std::memcpy(out.data() + 4, payload.data(), payload.size());
    return out;
}

struct Installed : ::testing::Test {
    std::unique_ptr<NativeRuntimeContext> c;
    platform::RetailAssetStore store;

    void SetUp() override {
        test_support::SyntheticImage image;
        std::string error;
        ASSERT_TRUE(
            test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes), &error))
            << error;
        c = std::make_unique<NativeRuntimeContext>();
        c->game_mode.retail_store = &store;
    }
    NativeRaceAreaRuntime& r() { return platform::native_race_area(*c); }
    void file(const std::string& path, bool inflated, std::vector<std::uint8_t> bytes) {
        store.guest_file_cache[(inflated ? "I:" : "R:") + path] = std::move(bytes);
    }
    std::uint32_t call(std::uint32_t x86, std::initializer_list<std::uint32_t> args = {},
                       platform::PcSceneRenderer* renderer = nullptr) {
        return platform::native_race_area_call(*c, renderer, call_of(x86, args));
    }
};

using RaceAreaBanks = Installed;

TEST_F(RaceAreaBanks, CourseResourceRequestAnswersZeroThenOneThenOne) {
    for (std::uint32_t bank : {10u, 11u}) file(bank_path(bank), true, {1, 2, 3});
    // The request block's enable words and the bank table copy at 0x64F090.
    platform::NativeRaceTraffic& t = platform::native_race_traffic(*c);
    auto block = [&t](std::uint32_t guest) { return t.request_block.data() + (guest - 0x7F9460); };
    driving::Bytes::store32(block(0x7F9510 + 4 * 0), 1);
    driving::Bytes::store32(block(0x7F9510 + 4 * 3), 1);
    driving::Bytes::store32(block(0x7F9510 + 4 * 5), 2);  // not enabled
    platform::PcRaceMemory& m = platform::native_race_area_memory(*c);
    std::array<std::uint8_t, 56> banks{};
    driving::Bytes::store32(banks.data() + 0, 10);
    driving::Bytes::store32(banks.data() + 12, 11);
    driving::Bytes::store32(banks.data() + 20, 12);
    // The copy of 0x64F000 is the request manager's; lend one here.
    std::vector<std::uint8_t> copy(256);
    std::memcpy(copy.data() + 0x90, banks.data(), banks.size());
    auto run = [&]() {
        platform::race_area::Service s;
        s.context = c.get();
        s.runtime = &r();
        m.map(0x64F000, copy.data(), copy.size());
        const std::uint32_t eax = s(call_of(0x46C4D0));
        m.truncate(m.count() - 1);
        return eax;
    };
    EXPECT_EQ(run(), 0u);
    EXPECT_EQ(r().requested_banks, (std::set<std::uint32_t>{10, 11}));
    EXPECT_EQ(r().routed[0x448AD0], 2u);
    EXPECT_EQ(run(), 1u);
    EXPECT_EQ(run(), 1u);
    EXPECT_EQ(m.u32(0x7F9548), 2u);
    EXPECT_EQ(r().routed[0x448960], 2u);
    EXPECT_TRUE(r().missing.empty());
}

TEST_F(RaceAreaBanks, RequestsReleasesAndResidency) {
    file(bank_path(10), true, {1});
    c->start.scene_owner.requests.ids[0] = 12;  // declared by the course
    c->start.scene_owner.requests.count = 1;
    c->scene_world.model_resources = {13};
    EXPECT_EQ(call(0x448960, {12}), 1u);
    EXPECT_EQ(call(0x448820, {13}), 1u);
    EXPECT_EQ(call(0x448960, {10}), 0u);
    EXPECT_EQ(call(0x448AD0, {10}), 0u);
    EXPECT_EQ(call(0x448960, {10}), 1u);  // requested, not declared
    EXPECT_EQ(call(0x448990, {12}), 0u);
    EXPECT_EQ(call(0x448960, {12}), 0u);  // released though declared
    EXPECT_EQ(r().released_banks, (std::set<std::uint32_t>{12}));
    // A released bank that is requested again is resident and no longer released.
    EXPECT_EQ(call(0x448990, {10}), 0u);
    EXPECT_EQ(call(0x448960, {10}), 0u);
    EXPECT_EQ(call(0x448AD0, {10}), 0u);
    EXPECT_EQ(call(0x448960, {10}), 1u);
    EXPECT_EQ(r().released_banks, (std::set<std::uint32_t>{12}));
    // A bank without a readable file is a soft refusal naming its path.
    EXPECT_EQ(call(0x448AD0, {11}), 0u);
    EXPECT_EQ(r().first_fault, "PC 448ad0: resource b path CARS/bank11.pmt unreadable");
    EXPECT_EQ(call(0x448AD0, {547}), 0u);  // beyond the table: nothing
    EXPECT_EQ(r().missing[0x448AD0], 1u);
    // Without the retail store a request reads nothing and records nothing.
    file(bank_path(13), true, {2});
    c->game_mode.retail_store = nullptr;
    EXPECT_EQ(call(0x448AD0, {13}), 0u);
    EXPECT_EQ(r().requested_banks.count(13), 0u);
    EXPECT_EQ(r().missing[0x448AD0], 2u);
    c->game_mode.retail_store = &store;
    EXPECT_EQ(call(0x448AD0, {13}), 0u);
    EXPECT_EQ(r().requested_banks.count(13), 1u);
    EXPECT_EQ(r().missing[0x448AD0], 2u);
    // The START service's view of the same sets.
    EXPECT_TRUE(platform::native_race_area_resource_loaded(*c, 10));
    platform::native_race_area_resource_admit(*c, 12);
    EXPECT_EQ(call(0x448960, {12}), 1u);
}

TEST_F(RaceAreaBanks, EnsureBankLoadsAllowedBanksAndCountsTheRest) {
    platform::PcSoftD3D9Device device(64, 48);
    platform::PcSceneRenderer renderer(device);
    file(bank_path(10), true, test_support::write_pmt({}));
    file(bank_path(12), true, {1, 2});  // not a bank
    c->start.scene_owner.requests.ids = {10, 12, 14};
    c->start.scene_owner.requests.count = 3;
    EXPECT_TRUE(platform::native_race_bank_ensure(*c, renderer, 10)) << r().last_error;
    EXPECT_EQ(r().loaded_banks, (std::set<std::uint32_t>{10}));
    EXPECT_TRUE(platform::native_race_bank_ensure(*c, renderer, 10));  // held

    EXPECT_FALSE(platform::native_race_bank_ensure(*c, renderer, 12));
    EXPECT_EQ(r().bank_failures, 1u);
    EXPECT_EQ(r().last_error.rfind("bank c: ", 0), 0u) << r().last_error;
    EXPECT_FALSE(platform::native_race_bank_ensure(*c, renderer, 14));  // declared, no file
    EXPECT_EQ(r().bank_failures, 2u);
    EXPECT_EQ(r().missing[0x448810], 2u);
    EXPECT_EQ(r().missing_first, (std::vector<std::uint64_t>{0x448810}));
    EXPECT_EQ(r().first_fault_pc, 0u);  // counted, never latched

    call(0x448990, {14});  // released: refused without a try
    EXPECT_FALSE(platform::native_race_bank_ensure(*c, renderer, 14));
    EXPECT_FALSE(platform::native_race_bank_ensure(*c, renderer, 15));  // not declared
    EXPECT_EQ(r().skipped_banks, 2u);
    EXPECT_EQ(r().not_resident, (std::map<std::uint32_t, std::uint32_t>{{14, 1}, {15, 1}}));
    EXPECT_EQ(r().bank_failures, 2u);
    EXPECT_FALSE(platform::native_race_bank_ensure(*c, renderer, 547));
}

// The renderer's bank bytes are asked first: a bank the image's path table
// names no file for loads from them, a bank they do not have still comes
// from its path, and one that neither has fails as before.
TEST_F(RaceAreaBanks, TheRenderersBankBytesComeBeforeThePathTable) {
    platform::PcSoftD3D9Device device(64, 48);
    platform::PcSceneRenderer renderer(device);
    std::vector<std::uint32_t> asked;
    renderer.bank_bytes = [&asked](std::uint32_t bank, std::vector<std::uint8_t>& bytes, std::string&) {
        asked.push_back(bank);
        if (bank != 20) return false;
        bytes = test_support::write_pmt({});
        return true;
    };
    file(bank_path(10), true, test_support::write_pmt({}));
    c->start.scene_owner.requests.ids = {10, 20, 21};
    c->start.scene_owner.requests.count = 3;
    struct Case {
        std::uint32_t bank;
        bool loaded;
    };
    for (const Case k : {Case{20, true}, Case{10, true}, Case{21, false}}) {
        SCOPED_TRACE(k.bank);
        asked.clear();
        EXPECT_EQ(platform::native_race_bank_ensure(*c, renderer, k.bank), k.loaded) << r().last_error;
        EXPECT_EQ(asked, std::vector<std::uint32_t>{k.bank});
    }
    EXPECT_EQ(r().loaded_banks, (std::set<std::uint32_t>{10, 20}));
    EXPECT_EQ(r().last_error, "bank 15: no file");
}

TEST_F(RaceAreaBanks, ObjectQueriesWithAndWithoutARenderer) {
    EXPECT_EQ(call(0x406780, {0xFFFFFFFF}), 0u);
    EXPECT_EQ(r().routed[0x406780], 1u);
    EXPECT_THROW(call(0x406780, {0x000A0000}), PcRaceMissingService);
    EXPECT_THROW(call(0x448810, {10}), PcRaceMissingService);
    EXPECT_EQ(call(0x4103F0, {0x000A0000}), 0u);  // soft
    EXPECT_EQ(r().first_fault, "PC 406780: no renderer (bank objects)");

    platform::PcSoftD3D9Device device(64, 48);
    platform::PcSceneRenderer renderer(device);
    // No bank is tried for an id past the bank table; the renderer refuses it.
    EXPECT_THROW(call(0x4103F0, {0x2230000, 0}, &renderer), std::out_of_range);
    EXPECT_EQ(r().skipped_banks, 0u);
    EXPECT_EQ(call(0x4103F0, {0x0F0000, 0}, &renderer), 0u);  // tried: not allowed
    EXPECT_EQ(r().skipped_banks, 1u);
    EXPECT_EQ(call(0x448810, {15}, &renderer), 0u);
    EXPECT_EQ(r().skipped_banks, 2u);
}

// With a renderer: the object count of a loaded bank; an object index past
// the count and a bank the course does not declare answer 0 meshes. A bank
// requested through 0x448AD0 is queued once and then loads from the queue.
TEST_F(RaceAreaBanks, ObjectAndMeshCountsOfALoadedBank) {
    platform::PcSoftD3D9Device device(64, 48);
    platform::PcSceneRenderer renderer(device);
    test_support::PmtBankPlan plan;
    plan.objects.resize(2);
    for (const std::uint32_t flags : {1u, 2u, 3u}) plan.objects[0].nodes.push_back({.flags = flags});
    plan.objects[1].nodes.push_back({.flags = 4});
    file(bank_path(10), true, test_support::write_pmt(plan));
    plan.objects.resize(1);
    file(bank_path(11), true, test_support::write_pmt(plan));
    c->start.scene_owner.requests.ids[0] = 10;
    c->start.scene_owner.requests.count = 1;
    EXPECT_EQ(call(0x448810, {10}, &renderer), 2u) << r().last_error;
    EXPECT_EQ(call(0x406780, {0x000A0002, 0xFFFFFFFF}, &renderer), 0u);  // past the count
    EXPECT_EQ(r().routed[0x406780], 1u);
    EXPECT_EQ(call(0x406780, {0x000F0000, 1}, &renderer), 0u);
    EXPECT_EQ(r().skipped_banks, 1u);

    // A bank already loaded is not read again (beyond the request's own
    // check of its file) nor queued when it is requested.
    const std::uint64_t hits = store.cache_hits;
    EXPECT_EQ(call(0x448AD0, {10}, &renderer), 0u);
    EXPECT_EQ(store.cache_hits, hits + 1);
    EXPECT_FALSE(renderer.bank_queued(10));
    EXPECT_EQ(call(0x448AD0, {11}, &renderer), 0u);
    EXPECT_TRUE(renderer.bank_queued(11));
    EXPECT_EQ(call(0x448AD0, {11}, &renderer), 0u);  // already queued: once
    EXPECT_EQ(call(0x448810, {11}, &renderer), 1u) << r().last_error;
    EXPECT_EQ(r().loaded_banks, (std::set<std::uint32_t>{10, 11}));
    EXPECT_EQ(r().bank_failures, 0u);
}

// The object queries look the loaded bank up through the renderer's flush
// context: a lookup that answers no bank gives no objects, and a renderer
// without the lookup refuses the query rather than reading nothing.
TEST_F(RaceAreaBanks, ObjectQueriesGoThroughTheFlushContextsLookup) {
    test_support::PmtBankPlan plan;
    plan.objects.resize(3);
    plan.objects[0].nodes.push_back({.flags = 1});
    file(bank_path(10), true, test_support::write_pmt(plan));
    c->start.scene_owner.requests.ids[0] = 10;
    c->start.scene_owner.requests.count = 1;
    struct Case {
        const char* what;
        int lookup;  // 0 the renderer's own, 1 one answering no bank, 2 none, 3 no flush context
        std::uint32_t objects;
        bool refused;
    };
    const Case cases[] = {
        {"the renderer's lookup", 0, 3, false},
        {"a lookup answering no bank", 1, 0, false},
        {"no lookup", 2, 0, true},
        {"no flush context", 3, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        platform::PcSoftD3D9Device device(64, 48);
        platform::PcSceneRenderer renderer(device);
        if (k.lookup == 1)
            renderer.flush_context->bank_resources = [](void*, std::uint32_t) -> platform::PcPmtResources* {
                return nullptr;
            };
        if (k.lookup == 2) renderer.flush_context->bank_resources = nullptr;
        if (k.lookup == 3) renderer.flush_context.reset();
        if (k.refused) {
            EXPECT_THROW(call(0x448810, {10}, &renderer), std::bad_function_call);
            EXPECT_THROW(call(0x406780, {0x000A0000, 1}, &renderer), std::bad_function_call);
        } else {
            EXPECT_EQ(call(0x448810, {10}, &renderer), k.objects) << r().last_error;
            EXPECT_EQ(call(0x406780, {0x000A0000, 1}, &renderer), 0u);  // its parts hold no mesh
        }
    }
}

// The START resource ids by their range: an id below 32 is owned when it
// names a sprite pack, 32..74 when it names an animation, which 429920 (and
// not 42DEB0) binds first; any other id is refused.
TEST_F(RaceAreaBanks, StartResourceIdsByTheirRange) {
    c->frontend.retail_store = &store;
    test_support::SprAniPlan plan;
    plan.scenes.push_back(test_support::simple_scene(0, 4, 4, {0, 0, 4, 4}));
    plan.pointer_count = 3;
    file(*platform::native_sprite2d_ani_path(0x34), true, test_support::sprani_file(test_support::sprani_body(plan)));
    struct Case {
        std::uint32_t x86;
        std::uint32_t id;
        const char* refusal;  // null: owned
    };
    const Case cases[] = {
        {0x42DEB0, 0, nullptr},
        {0x42DEB0, 3, nullptr},
        {0x42DEB0, 1, "PC 42deb0: resource 1"},
        {0x42DEB0, 31, "PC 42deb0: resource 1f"},
        {0x42DEB0, 32, nullptr},
        {0x42DEB0, 74, nullptr},
        {0x42DEB0, 75, "PC 42deb0: resource 4b"},
        {0x42DEB0, 0x35, nullptr},
        {0x429920, 0x34, nullptr},
        {0x429920, 0x35, "bind"},
        {0x429920, 2, "PC 429920: resource 2"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x86) + " " + std::to_string(k.id));
        r().start_resources_owned = false;
        if (k.refusal == nullptr) {
            EXPECT_EQ(call(k.x86, {k.id}), 0u);
            EXPECT_TRUE(r().start_resources_owned);
            continue;
        }
        try {
            call(k.x86, {k.id});
            ADD_FAILURE();
        } catch (const PcRaceMissingService& e) {
            if (std::string(k.refusal) == "bind")
                EXPECT_EQ(std::string(e.what()).rfind("PC 429920: ", 0), 0u) << e.what();
            else
                EXPECT_STREQ(e.what(), k.refusal);
        }
        EXPECT_FALSE(r().start_resources_owned);
    }
    platform::FrontendSpriteTiming timing;
    EXPECT_TRUE(c->frontend.sprites.bank_scene(0x340000, timing));
    EXPECT_FALSE(c->frontend.sprites.bank_scene(0x350000, timing));
}

// Readiness without an owned START resource: the loader's own readiness
// answers, and only its absence refuses.
TEST_F(RaceAreaBanks, ReadinessFallsBackOnTheLoadersOwn) {
    platform::LoaderAssetPack pack;
    pack.records.push_back({47, 2, std::vector<std::uint8_t>(100, 1)});
    c->frontend.loader_pack = &pack;
    c->start.loader_asset_id = 47;
    c->start.loader_bytes = 100;
    c->start.size_latched = 1;
    c->frontend.event.shared_result = 1;
    c->frontend.event.shared_loader.step = 6;
    c->frontend.loader.parts_pending = 0;
    c->frontend.loader.morph_waiting = 0;
    c->frontend.loader.more_to_load = 0;
    c->frontend.loader.parts_loaded = 3;
    EXPECT_EQ(call(0x4299A0), 1u);
    EXPECT_EQ(call(0x42DF90), 1u);
    EXPECT_FALSE(r().start_resources_owned);
    EXPECT_TRUE(r().missing.empty());
    c->frontend.loader.parts_loaded = 2;  // 42DF90 waits for the third part
    EXPECT_EQ(call(0x4299A0), 1u);
    EXPECT_THROW(call(0x42DF90), PcRaceMissingService);
    EXPECT_EQ(r().first_fault, "PC 42df90: readiness not owned");
}

TEST_F(RaceAreaBanks, StartResourceIdsAndReadiness) {
    EXPECT_THROW(call(0x4299A0), PcRaceMissingService);
    EXPECT_EQ(r().first_fault, "PC 4299a0: readiness not owned");
    EXPECT_EQ(call(0x42DEB0, {40}), 0u);  // 42DEB0 binds no animation bank
    EXPECT_EQ(call(0x42DEB0, {32}), 0u);  // the first animation id
    EXPECT_TRUE(r().start_resources_owned);
    EXPECT_EQ(call(0x4299A0), 1u);
    EXPECT_EQ(call(0x42DF90), 1u);
    try {
        call(0x429920, {75});
        ADD_FAILURE();
    } catch (const PcRaceMissingService& e) {
        EXPECT_STREQ(e.what(), "PC 429920: resource 4b");
    }
}

using RaceAreaSlots = Installed;

TEST_F(RaceAreaSlots, SubmitPollTakeAndRelease) {
    file("Stage/file0.sz", true, sized({1, 2, 3, 4, 5}));
    file("Stage/UPPER.SZ", false, {9, 8});
    const std::uint32_t token = call(0x44FD80, {kNames, 2});
    EXPECT_EQ(token, 0x7D34D0u);
    EXPECT_EQ(store.cache_hits, 1u);
    EXPECT_EQ(call(0x44FD80, {kNames, 2}), token);  // the same name: the same slot, no read
    EXPECT_EQ(store.cache_hits, 1u);
    const NativeRaceAreaRuntime::Slot& s = r().slots[0];
    EXPECT_EQ(s.name, "Stage/file0.sz");
    EXPECT_EQ(s.async.data, 0x42000000u + 5);
    EXPECT_EQ(r().windows.at(0x42000000).size(), 13u);
    // ".SZ" is not compressed: the bytes stay whole.
    const std::uint32_t upper = call(0x44FD80, {kNames + 32 * 9, 7});
    EXPECT_EQ(upper, 0x7D34D0u + 48);
    EXPECT_EQ(r().windows.at(0x46000000).size(), 10u);

    EXPECT_EQ(call(0x44F880, {token}), 1u);
    EXPECT_EQ(call(0x44F880, {0x7D34D0 + 4}), 1u);  // no token
    // The null slot, a token past the last slot and an idle slot's token
    // poll as finished, and a take of them does nothing.
    using Runtime = NativeRaceAreaRuntime;
    const std::uint32_t past = Runtime::kSlotBase + Runtime::kSlotStride * static_cast<std::uint32_t>(Runtime::kSlots);
    const std::uint32_t idle = Runtime::kSlotBase + Runtime::kSlotStride * 2;
    for (const std::uint32_t t : {0u, Runtime::kSlotBase - Runtime::kSlotStride, past, idle}) {
        EXPECT_EQ(call(0x44F880, {t}), 1u) << std::hex << t;
        EXPECT_EQ(call(0x44FC60, {t, 0, 0, 0}), 0u) << std::hex << t;
    }
    EXPECT_EQ(r().windows.size(), 2u);
    EXPECT_EQ(r().slots[0].async.active, 1u);

    // A take with a data pointer leaves the window; the release frees it.
    std::array<std::uint8_t, 16> out{};
    platform::PcRaceMemory& m = r().memory;
    auto take_into_out = [&](std::uint32_t t) {
        platform::race_area::Service sv;
        sv.context = c.get();
        sv.runtime = &r();
        m.map(0x7FFF0000, out.data(), out.size());
        sv(call_of(0x44FC60, {t, 0x7FFF0000, 0x7FFF0004, 0x7FFF0008}));
        EXPECT_EQ(driving::Bytes::load32(out.data()), 0x42000000u);
        EXPECT_EQ(driving::Bytes::load32(out.data() + 8), 0x42000005u);
        sv(call_of(0x440CD0, {0x7FFF0008}));
        m.truncate(m.count() - 1);
    };
    take_into_out(token);
    EXPECT_EQ(r().slots[0].async.active, 0u);
    EXPECT_EQ(driving::Bytes::load32(out.data() + 8), 0u);
    EXPECT_EQ(r().windows.count(0x42000000), 0u);
    EXPECT_EQ(r().allocator_states.count_a, 0u);
    // A take without a data pointer frees the window at once; the map of
    // that call still reads its bytes until the next rebuild.
    EXPECT_EQ(call(0x44FC60, {upper, 0, 0, 0}), 0u);
    EXPECT_EQ(r().windows.count(0x46000000), 0u);
    ASSERT_EQ(r().retired_buffers.size(), 1u);
    EXPECT_EQ(m.u8(0x46000001), 8);
    call(0x448980);
    EXPECT_TRUE(r().retired_buffers.empty());
    EXPECT_THROW(m.u8(0x46000001), platform::PcRaceUnmapped);
    EXPECT_EQ(r().slots[1].name, "");
}

TEST_F(RaceAreaSlots, RefusalsOfTheSubmit) {
    for (std::uint32_t i = 0; i < 8; ++i) file("Stage/file" + std::to_string(i) + ".sz", true, sized({7}));
    for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(call(0x44FD80, {kNames + 32 * i, 2}), 0x7D34D0u + 48 * i);
    try {
        call(0x44FD80, {kNames + 32 * 8, 2});
        ADD_FAILURE();
    } catch (const PcRaceMissingService& e) {
        EXPECT_EQ(e.address, 0x44FD20u);
        EXPECT_STREQ(e.what(), "PC 44fd20: no free async slot (44F920 returns 0: the PC then returns a null slot)");
    }
    call(0x44FC60, {0x7D34D0, 0, 0, 0});
    try {
        call(0x44FD80, {kNames + 32 * 8, 2});
        ADD_FAILURE();
    } catch (const PcRaceMissingService& e) {
        EXPECT_EQ(e.address, 0x44F990u);
        EXPECT_EQ(std::string(e.what()).rfind("PC 44f990: file Stage/file8.sz unreadable: ", 0), 0u) << e.what();
    }
    file("Stage/file8.sz", true, {1, 0, 0, 0});  // size word 1, no payload
    try {
        call(0x44FD80, {kNames + 32 * 8, 2});
        ADD_FAILURE();
    } catch (const PcRaceMissingService& e) {
        EXPECT_STREQ(e.what(), "PC 44f990: Stage/file8.sz: inflated .sz size word 1 != payload 0");
    }
    // A name without its zero within 260 bytes.
    std::vector<std::uint8_t>& block = platform::native_race_traffic(*c).request_block;
    std::fill(block.begin() + 0x1000, block.begin() + 0x1000 + 300, 'a');
    try {
        call(0x44FD80, {0x7F9460 + 0x1000, 2});
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "PC string at 7fa460 not terminated");
    }
    c->game_mode.retail_store = nullptr;
    try {
        call(0x44FD80, {kNames + 32 * 8, 2});
        ADD_FAILURE();
    } catch (const PcRaceMissingService& e) {
        EXPECT_STREQ(e.what(), "PC 44fd80: no retail store for Stage/file8.sz");
    }
}

TEST_F(RaceAreaSlots, TheThirtyFirstWindowReusesTheFirstBaseAndRetiresItsBytes) {
    file("Stage/file0.sz", true, sized({0x11, 0x22, 0x33, 0x44}));
    platform::race_area::Service s;
    s.context = c.get();
    s.runtime = &r();
    platform::PcRaceMemory& m = platform::native_race_area_memory(*c);
    const std::uint32_t token = s(call_of(0x44FD80, {kNames, 2}));
    c->frame_number = 1;
    platform::native_race_area_memory(*c);  // the window is mapped from here
    const std::uint8_t* old_bytes = m.at(0x42000000, 4, false);
    EXPECT_EQ(m.u32(0x42000000), 0x44332211u);
    // 29 more allocations, then a 31st at base 0x42000000 while the slot
    // and the map still point into the first window.
    for (std::uint32_t i = 0; i < 29; ++i) platform::race_area::next_window_base(r());
    std::vector<std::uint8_t> none = {1, 0, 0, 0, 0x99};
    c->race_area_inputs.start_generation = 1;
    c->race_area_inputs.start_lanes[0].state = 2;
    c->race_area_inputs.start_lanes[0].bytes = none;
    platform::race_area::sync_start_lanes(*c, r());
    EXPECT_EQ(r().window_counter, 31u);
    EXPECT_EQ(r().windows.at(0x42000000).size(), 9u);
    ASSERT_EQ(r().retired_buffers.size(), 1u);
    // The old map reads the old bytes until the next rebuild.
    EXPECT_EQ(m.u32(0x42000000), 0x44332211u);
    EXPECT_EQ(m.at(0x42000000, 4, false), old_bytes);
    c->frame_number = 2;
    platform::native_race_area_memory(*c);
    EXPECT_TRUE(r().retired_buffers.empty());
    EXPECT_EQ(m.u8(0x42000000), 0x99);
    EXPECT_EQ(r().slots[0].async.base, 0x42000000u);  // the slot still names the base
    EXPECT_EQ(token, 0x7D34D0u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
