// The car preview over its 148-byte object and the car loader record: the
// models asked of the loader, select's two paths, the tick's creation, the
// fault word each failure leaves, and the routines that are not served.
#include "frontend/frontend_vehicle_preview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using u32 = std::uint32_t;
namespace vp = vehicle_preview;
namespace vc = vehicle_preview_car;
namespace vl = vehicle_loader;

// One recorded call, kept as the routine's address and a copy of its argument words. The defaulted
// equality lets a test compare a whole vector of calls, which checks their order and number as
// well as their words.
struct Call {
    u32 routine;
    std::vector<u32> words;
    bool operator==(const Call&) const = default;
};

// Owns the buffers behind the preview, the loader and the car record, plus the services that point
// into them. The preview starts as 0xAA bytes, so zeros seen after the construct were really
// written. The services keep raw views and the address of this object, so a rig is used where it
// was built and its vectors are not resized.
struct Rig {
    std::vector<std::uint8_t> preview = std::vector<std::uint8_t>(vp::kSize, 0xAA);
    std::vector<std::uint8_t> loader = std::vector<std::uint8_t>(vl::kSize, 0);
    std::vector<std::uint8_t> car = std::vector<std::uint8_t>(vc::kSize, 0);
    std::vector<Call> calls;
    std::set<u32> refused;       // routines the call service refuses
    std::set<u32> loaded;        // models whose data is in
    FrontendVehiclePreviewServices services;

    Rig() {
        services.loader = Bytes(loader.data(), loader.size());
        services.car = Bytes(car.data(), car.size());
        services.user = this;
        // The call is recorded before the refusal is looked up, so a refused routine still appears
        // in calls. A routine without arguments gives an empty range and therefore empty words.
        services.call = [](void* user, u32 routine, const u32* words, std::size_t count) {
            auto& rig = *static_cast<Rig*>(user);
            rig.calls.push_back({routine, std::vector<u32>(words, words + count)});
            return rig.refused.count(routine) == 0;
        };
        // The return value says that the question was served, and ready carries the answer. A
        // model that is not in yet is therefore no failure, and the tick can simply wait for it.
        services.model_ready = [](void* user, u32 model, bool& ready) {
            ready = static_cast<Rig*>(user)->loaded.count(model) != 0;
            return true;
        };
        // EXPECT and not ASSERT, because a fatal assertion returns from its function, which a
        // constructor does not allow.
        EXPECT_TRUE(frontend_vehicle_preview_construct_48bf00(view()));
    }
    Bytes view() { return Bytes(preview.data(), preview.size()); }
    static u32 at(const std::vector<std::uint8_t>& bytes, std::size_t o) {
        u32 v;
        std::memcpy(&v, bytes.data() + o, 4);
        return v;
    }
    u32 word(std::size_t o) const { return at(preview, o); }
    void put(std::size_t o, u32 v) { std::memcpy(preview.data() + o, &v, 4); }
    std::vector<u32> wanted() const {
        return {at(loader, vl::kWanted), at(loader, vl::kWanted + 4), at(loader, vl::kWanted + 8)};
    }
    // Init on a menu index and let the tick create its car.
    void show(u32 index, u32 colour, u32 flag) {
        // Init takes no colour, so select has to follow it. The model is marked as in before the
        // tick, which creates nothing without it. The calls are cleared last, so a test sees only
        // what it caused after the car was shown. A fatal failure here leaves this helper only,
        // not the calling test.
        ASSERT_TRUE(frontend_vehicle_preview_init_48c170(view(), index, flag, services));
        ASSERT_TRUE(frontend_vehicle_preview_select_48c290(view(), index, colour, flag, services));
        loaded.insert(VehicleMenuModels[index]);
        ASSERT_TRUE(frontend_vehicle_preview_tick_48c3f0(view(), services));
        ASSERT_EQ(word(vp::kShown), 1u);
        calls.clear();
    }
};

TEST(VehiclePreview, ConstructStartsOnIndexOneColourOne) {
    Rig r;
    // The whole object is compared, so a byte the construct skipped would still read 0xAA and
    // fail. Index and colour are little-endian words, which is why setting the first byte of each
    // to 1 gives the word 1.
    std::vector<std::uint8_t> expected(vp::kSize, 0);
    expected[vp::kIndex] = 1;
    expected[vp::kColour] = 1;
    EXPECT_EQ(r.preview, expected);
    // One byte short of the full size is refused, and the untouched 0xAA bytes show that the size
    // is checked before the first write.
    std::vector<std::uint8_t> small(vp::kSize - 1, 0xAA);
    EXPECT_FALSE(frontend_vehicle_preview_construct_48bf00(Bytes(small.data(), small.size())));
    EXPECT_EQ(small, std::vector<std::uint8_t>(vp::kSize - 1, 0xAA));
}

TEST(VehiclePreview, MenuModelsAreEachModelOnce) {
    // A set drops duplicates, so its size matches the entry count only if no model repeats. With
    // thirty menu indexes, 0 to 29, and 29 as the largest model, the table must hold each number
    // from 0 to 29 once.
    std::set<u32> models(VehicleMenuModels.begin(), VehicleMenuModels.end());
    EXPECT_EQ(models.size(), kVehicleMenuEntries);
    EXPECT_EQ(*models.rbegin(), 29u);
    EXPECT_EQ(VehicleMenuModels[0], 1u);
    EXPECT_EQ(VehicleMenuModels[29], 20u);
}

TEST(VehiclePreview, InitAsksForTheNeighbouringModels) {
    struct Case {
        u32 index;
        std::vector<u32> models;
    };
    // The models stand in the order previous entry, own entry, next entry, and the menu wraps at
    // both ends. Index 0 takes its left neighbour from entry 29, which is model 20, and index 29
    // takes its right neighbour from entry 0, which is model 1.
    for (const Case& c : {Case{0, {20, 1, 4}}, Case{1, {1, 4, 0}}, Case{14, {12, 5, 16}}, Case{29, {27, 20, 1}}}) {
        Rig r;
        ASSERT_TRUE(frontend_vehicle_preview_init_48c170(r.view(), c.index, 1, r.services)) << c.index;
        EXPECT_EQ(r.wanted(), c.models) << c.index;
        EXPECT_EQ(r.word(vp::kIndex), c.index);
        EXPECT_EQ(r.word(vp::kFlag), 1u);
        EXPECT_EQ(r.calls, (std::vector<Call>{{0x49FA60, {}}})) << "the vehicle creation is reset";
    }
}

TEST(VehiclePreview, TickCreatesTheCarOnceItsModelIsIn) {
    Rig r;
    ASSERT_TRUE(frontend_vehicle_preview_init_48c170(r.view(), 3, 0, r.services));
    ASSERT_TRUE(frontend_vehicle_preview_select_48c290(r.view(), 3, 6, 0, r.services));
    // Drops the creation reset that init called, so that the empty check below speaks for the tick
    // alone.
    r.calls.clear();
    ASSERT_TRUE(frontend_vehicle_preview_tick_48c3f0(r.view(), r.services));
    EXPECT_EQ(r.word(vp::kShown), 0u) << "model 7 is not in yet";
    EXPECT_TRUE(r.calls.empty());
    // Menu index 3 stands for model 7. The loaded set holds model numbers, not menu indexes.
    r.loaded.insert(7);
    ASSERT_TRUE(frontend_vehicle_preview_tick_48c3f0(r.view(), r.services));
    EXPECT_EQ(r.word(vp::kShown), 1u);
    EXPECT_EQ(r.calls, (std::vector<Call>{{0x4406F0, {7, 6, 1}}})) << "the flag goes over inverted";
    // The record is three little-endian words: model 7, colour 6, flag 0. The flag is stored here
    // as it was given, while the creation call above received it inverted as 1.
    EXPECT_EQ(r.car, (std::vector<std::uint8_t>{7, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(frontend_vehicle_preview_tick_48c3f0(r.view(), r.services));
    EXPECT_EQ(r.calls.size(), 1u) << "a shown car is created once";
}

TEST(VehiclePreview, SelectWithTheShownIndexOnlyUpdatesColourAndFlag) {
    Rig r;
    r.show(5, 2, 1);
    // Taken before the second select, so that the comparison below shows that no new models were
    // asked for.
    const std::vector<u32> wanted = r.wanted();
    // The index is the shown one, so the car stays and the new colour and flag go straight into
    // both the preview and the car record. No creation call is needed for that.
    ASSERT_TRUE(frontend_vehicle_preview_select_48c290(r.view(), 5, 7, 0, r.services));
    EXPECT_EQ(r.word(vp::kShown), 1u);
    EXPECT_EQ(r.word(vp::kIndex), 5u);
    EXPECT_EQ(r.word(vp::kColour), 7u);
    EXPECT_EQ(r.word(vp::kFlag), 0u);
    EXPECT_EQ(Rig::at(r.car, vc::kModel), VehicleMenuModels[5]);
    EXPECT_EQ(Rig::at(r.car, vc::kColour), 7u);
    EXPECT_EQ(Rig::at(r.car, vc::kFlag), 0u);
    EXPECT_EQ(r.wanted(), wanted);
    EXPECT_TRUE(r.calls.empty());

    // Index 6 is not the shown one, so select takes its other path: it hides the car and asks for
    // the models of entries 5, 6 and 7. Colour 3 waits in the preview, and the car record keeps 7
    // because no tick has created the new car yet.
    ASSERT_TRUE(frontend_vehicle_preview_select_48c290(r.view(), 6, 3, 1, r.services));
    EXPECT_EQ(r.word(vp::kShown), 0u) << "another index closes the shown car";
    EXPECT_EQ(r.word(vp::kIndex), 6u);
    EXPECT_EQ(r.word(vp::kColour), 3u);
    EXPECT_EQ(r.wanted(), (std::vector<u32>{14, 6, 2}));
    EXPECT_EQ(Rig::at(r.car, vc::kColour), 7u) << "the closed car's record is left";
}

TEST(VehiclePreview, InitDropsTheShownCar) {
    Rig r;
    r.show(7, 2, 0);
    // The index is the one already shown, yet init still hides the car, unlike select. Model 2 is
    // still in and colour 2 survives the init, so a single tick brings the same car back with the
    // words 2, 2 and the inverted flag 1.
    ASSERT_TRUE(frontend_vehicle_preview_init_48c170(r.view(), 7, 0, r.services));
    EXPECT_EQ(r.word(vp::kShown), 0u) << "the creation reset took the car away";
    ASSERT_TRUE(frontend_vehicle_preview_tick_48c3f0(r.view(), r.services));
    EXPECT_EQ(r.word(vp::kShown), 1u);
    EXPECT_EQ(r.calls, (std::vector<Call>{{0x49FA60, {}}, {0x4406F0, {2, 2, 1}}}));
}

TEST(VehiclePreview, CloseAndSuspendHideTheCar) {
    Rig r;
    r.show(2, 1, 0);
    ASSERT_TRUE(frontend_vehicle_preview_close_48c260(r.view(), r.services));
    EXPECT_EQ(r.word(vp::kShown), 0u);
    EXPECT_EQ(r.wanted(), (std::vector<u32>{4, 0, 7})) << "close keeps the loader's models";
    r.show(2, 1, 0);
    ASSERT_TRUE(frontend_vehicle_preview_suspend_48c450(r.view(), r.services));
    EXPECT_EQ(r.word(vp::kShown), 0u);
    // Suspend differs from close here: it overwrites the three wanted models with 30, one above
    // the largest menu model. The loader's own init leaves the same value in these words.
    EXPECT_EQ(r.wanted(), (std::vector<u32>{30, 30, 30}));
    EXPECT_EQ(r.services.fault, 0u);
}

// A routine that rejects its own input leaves its own address as the fault, while a refused
// neighbour leaves the neighbour's address. Refusing the reset inside init therefore gives
// 0x49FA60 and not 0x48C170. The sizes 147 and 11 are one byte below the preview's 148 and the car
// record's 12.
TEST(VehiclePreview, FaultWords) {
    struct Case {
        const char* what;
        u32 fault;
        bool (*run)(Rig&);
    };
    const Case cases[] = {
        {"init index 30", 0x48C170, [](Rig& r) { return frontend_vehicle_preview_init_48c170(r.view(), 30, 0, r.services); }},
        {"init short preview", 0x48C170,
         [](Rig& r) { return frontend_vehicle_preview_init_48c170(Bytes(r.preview.data(), 147), 0, 0, r.services); }},
        {"init short loader", 0x48C170,
         [](Rig& r) {
             r.services.loader.size = 51;
             return frontend_vehicle_preview_init_48c170(r.view(), 0, 0, r.services);
         }},
        {"init creation reset refused", 0x49FA60,
         [](Rig& r) {
             r.refused.insert(0x49FA60);
             return frontend_vehicle_preview_init_48c170(r.view(), 0, 0, r.services);
         }},
        {"select index 30", 0x48C290,
         [](Rig& r) { return frontend_vehicle_preview_select_48c290(r.view(), 30, 1, 1, r.services); }},
        {"select short car record", 0x48C290,
         [](Rig& r) {
             r.services.car.size = 11;
             return frontend_vehicle_preview_select_48c290(r.view(), 1, 1, 1, r.services);
         }},
        {"tick index 30", 0x48C3F0,
         [](Rig& r) {
             // Written straight into the object, because init and select both refuse index 30 and
             // would never store it for the tick to find.
             r.put(vp::kIndex, 30);
             return frontend_vehicle_preview_tick_48c3f0(r.view(), r.services);
         }},
        {"tick short preview", 0x48C3F0,
         [](Rig& r) { return frontend_vehicle_preview_tick_48c3f0(Bytes(r.preview.data(), 147), r.services); }},
        {"tick creation refused", 0x4406F0,
         [](Rig& r) {
             // A constructed preview stands on index 1, so this is the model the tick waits for.
             // If it were not in, the tick would never reach the refused creation call.
             r.loaded.insert(VehicleMenuModels[1]);
             r.refused.insert(0x4406F0);
             return frontend_vehicle_preview_tick_48c3f0(r.view(), r.services);
         }},
        {"close short preview", 0x48C260,
         [](Rig& r) { return frontend_vehicle_preview_close_48c260(Bytes(r.preview.data(), 147), r.services); }},
        {"suspend short preview", 0x48C450,
         [](Rig& r) { return frontend_vehicle_preview_suspend_48c450(Bytes(r.preview.data(), 147), r.services); }},
        {"suspend short loader", 0x48C450,
         [](Rig& r) {
             r.services.loader.size = 51;
             return frontend_vehicle_preview_suspend_48c450(r.view(), r.services);
         }},
    };
    for (const Case& c : cases) {
        Rig r;
        EXPECT_FALSE(c.run(r)) << c.what;
        EXPECT_EQ(r.services.fault, c.fault) << c.what;
        // The shown word is read from the rig's full buffer, even where the routine was given a
        // short view. A refused creation must not leave the car marked as shown.
        EXPECT_EQ(r.word(vp::kShown), 0u) << c.what;
    }
}

TEST(VehiclePreview, NothingRunsWhileAFaultIsLatched) {
    Rig r;
    r.services.fault = 0x1234;
    const std::vector<std::uint8_t> before = r.preview;
    // With its model in, the tick would create the car if the latched fault did not stop it. The
    // fault must also keep its first value, 0x1234, instead of being replaced by the address of a
    // later routine.
    r.loaded.insert(VehicleMenuModels[1]);
    EXPECT_FALSE(frontend_vehicle_preview_init_48c170(r.view(), 3, 1, r.services));
    EXPECT_FALSE(frontend_vehicle_preview_select_48c290(r.view(), 4, 1, 1, r.services));
    EXPECT_FALSE(frontend_vehicle_preview_tick_48c3f0(r.view(), r.services));
    EXPECT_FALSE(frontend_vehicle_preview_close_48c260(r.view(), r.services));
    EXPECT_FALSE(frontend_vehicle_preview_suspend_48c450(r.view(), r.services));
    EXPECT_EQ(r.preview, before);
    EXPECT_TRUE(r.calls.empty());
    EXPECT_EQ(r.services.fault, 0x1234u);
}

TEST(VehicleLoader, InitEmptiesTheSlotsAndRequestsItsTwoResources) {
    std::vector<std::uint8_t> loader(vl::kSize, 0xAA);
    std::vector<std::pair<u32, u32>> requests;
    FrontendVehicleLoaderServices s;
    s.user = &requests;
    s.request = [](void* user, u32 resource, u32 kind) {
        static_cast<std::vector<std::pair<u32, u32>>*>(user)->emplace_back(resource, kind);
        return true;
    };
    ASSERT_TRUE(frontend_vehicle_loader_init_48bf20(Bytes(loader.data(), loader.size()), s));
    // The order counts as well as the content: resource 186 is requested before 187, both with
    // kind 2.
    EXPECT_EQ(requests, (std::vector<std::pair<u32, u32>>{{186, 2}, {187, 2}}));
    EXPECT_EQ(loader[vl::kActive], 1);
    // The wanted words lie 4 bytes apart and the slots 12, each slot holding the words 11, 30 and
    // 0. For i = 2 that is offset 8 from kWanted and offset 24 from kSlots. The 0xAA fill makes
    // the last word's zero a written one.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Rig::at(loader, vl::kWanted + 4 * i), 30u);
        EXPECT_EQ(Rig::at(loader, vl::kSlots + 12 * i), 11u);
        EXPECT_EQ(Rig::at(loader, vl::kSlots + 12 * i + 4), 30u);
        EXPECT_EQ(Rig::at(loader, vl::kSlots + 12 * i + 8), 0u);
    }
    EXPECT_EQ(s.missing, 0u);

    std::vector<std::uint8_t> small(vl::kSize - 1, 0xAA);
    EXPECT_FALSE(frontend_vehicle_loader_init_48bf20(Bytes(small.data(), small.size()), s));
    EXPECT_EQ(s.missing, 0x48BF20u);
    EXPECT_EQ(small, std::vector<std::uint8_t>(vl::kSize - 1, 0xAA));
}

// Routines this system does not serve answer false and leave their own
// address for the caller to report.
TEST(VehiclePreview, UnservedRoutinesLeaveTheirOwnAddress) {
    struct Case {
        const char* what;
        u32 address;
        bool (*run)(u32& word);
    };
    const Case cases[] = {
        {"loader tick", 0x48BFE0,
         [](u32& word) {
             std::vector<std::uint8_t> loader(vl::kSize, 0);
             FrontendVehicleLoaderServices s;
             const bool ok = frontend_vehicle_loader_tick_48bfe0(Bytes(loader.data(), loader.size()), s);
             word = s.missing;
             return ok;
         }},
        {"loader resource request", 0x448AD0,
         [](u32& word) {
             std::vector<std::uint8_t> loader(vl::kSize, 0);
             // Services without a request callback: init then reports the address of the request
             // routine, 0x448AD0, and not its own.
             FrontendVehicleLoaderServices s;
             const bool ok = frontend_vehicle_loader_init_48bf20(Bytes(loader.data(), loader.size()), s);
             word = s.missing;
             return ok;
         }},
        {"vehicle creation reset", 0x49FA60,
         [](u32& word) {
             Rig r;
             // An absent call service leaves the same fault word as one that refuses the routine.
             r.services.call = nullptr;
             const bool ok = frontend_vehicle_preview_init_48c170(r.view(), 0, 0, r.services);
             word = r.services.fault;
             return ok;
         }},
        {"vehicle creation", 0x4406F0,
         [](u32& word) {
             Rig r;
             r.services.call = nullptr;
             r.loaded.insert(VehicleMenuModels[1]);
             const bool ok = frontend_vehicle_preview_tick_48c3f0(r.view(), r.services);
             word = r.services.fault;
             return ok;
         }},
    };
    for (const Case& c : cases) {
        u32 word = 0;
        EXPECT_FALSE(c.run(word)) << c.what;
        EXPECT_EQ(word, c.address) << c.what;
    }
}

}  // namespace

namespace {

TEST(VehiclePreview, RoutinesByAddress) {
    Rig r;
    r.loaded.insert(VehicleMenuModels[3]);
    struct Step {
        u32 routine;
        std::vector<u32> words;
        u32 shown;
    };
    const Step steps[] = {
        {0x48C170, {3, 0}, 0}, {0x48C290, {3, 5, 0}, 0}, {0x48C3F0, {}, 1},
        {0x48C260, {}, 0},     {0x48C3F0, {}, 1},        {0x48C450, {}, 0},
    };
    // The steps share one rig, so their order matters. Close hides the car but keeps index and
    // models, so the next tick creates it again and shown goes 0, 1, 0, 1, 0 from the select
    // onwards.
    for (const Step& s : steps) {
        // A start value that differs from the expected 1, so the check shows that the call wrote
        // its result.
        u32 eax = 0xDEAD;
        ASSERT_TRUE(frontend_vehicle_preview_call(s.routine, r.view(), s.words.data(), s.words.size(), r.services,
                                                  eax))
            << std::hex << s.routine;
        EXPECT_EQ(eax, 1u) << std::hex << s.routine;
        EXPECT_EQ(r.word(vp::kShown), s.shown) << std::hex << s.routine;
    }
    EXPECT_EQ(Rig::at(r.car, vc::kColour), 5u);
    u32 eax = 0;
    // The index was 3 after the steps, so reading 1 here shows that the construct ran through the
    // dispatcher.
    ASSERT_TRUE(frontend_vehicle_preview_call(0x48BF00, r.view(), nullptr, 0, r.services, eax));
    EXPECT_EQ(r.word(vp::kIndex), 1u);

    struct Refusal {
        u32 routine;
        std::vector<u32> words;
    };
    // Two calls are one word short and one address is not served. In each case the fault is the
    // address that was asked for.
    for (const Refusal& c : {Refusal{0x48C290, {3, 5}}, Refusal{0x48C170, {3}}, Refusal{0x48C000, {}}}) {
        Rig fresh;
        EXPECT_FALSE(frontend_vehicle_preview_call(c.routine, fresh.view(), c.words.data(), c.words.size(),
                                                   fresh.services, eax));
        EXPECT_EQ(fresh.services.fault, c.routine);
    }
    // Counts without their words, and a construct over a short view.
    for (const u32 routine : {0x48C170u, 0x48C290u}) {
        Rig fresh;
        // The count of 3 is large enough for both routines, so only a check of the null pointer
        // can refuse these calls.
        EXPECT_FALSE(frontend_vehicle_preview_call(routine, fresh.view(), nullptr, 3, fresh.services, eax));
        EXPECT_EQ(fresh.services.fault, routine);
    }
    Rig fresh;
    const velora::driving::Bytes whole = fresh.view();
    EXPECT_FALSE(frontend_vehicle_preview_call(0x48BF00, whole.sub(0, whole.size - 1), nullptr, 0, fresh.services, eax));
    EXPECT_EQ(fresh.services.fault, 0x48BF00u);
    EXPECT_EQ(eax, 0u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
