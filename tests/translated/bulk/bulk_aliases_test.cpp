// The bulk set's image-bound routines: entered when the image is installed,
// reached by a virtual call through the image's vtable slot and by the bulk
// fallback, while the set's constant tables stay as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bridge/translation_kit.h"
#include "install/exe_image.h"
#include "support/guest_ranges.h"
#include "support/synthetic_image.h"
#include "translated/bulk/bulk_set.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::test_support::kSyntheticKind22Destroy;
using velora::test_support::kSyntheticKind2Destroy;
using velora::test_support::kSyntheticNetListDisplay;
using vlrx86::u32;
namespace kit = vlrx86::kit;

constexpr u32 kObject = 0x30000;
constexpr u32 kBaseVtable = 0x5EA328;
constexpr u32 kKind22Vtable = 0x5E58DC;
constexpr u32 kDelete = 0x5801A7;

// A caller outside the bulk set that deletes an object through its vtable's
// destroy slot; the bulk set is chained behind it.
struct Caller {
    template <u32 A>
    static constexpr vlrx86::Routine routine = nullptr;
    template <u32 A>
    static constexpr int removes = -1;
};
u32 delete_object(kit::Ctx<Caller>& k, u32 object) { return k.virtual_call(object, 0, 1u); }
void F_401000(vlrx86::Cpu& c) { kit::plain<Caller, 0x401000, 0>(c, delete_object); }
// The same call with the flags word the caller gives.
u32 destroy_object(kit::Ctx<Caller>& k, u32 object, u32 flags) { return k.virtual_call(object, 0, flags); }
void F_401010(vlrx86::Cpu& c) { kit::plain<Caller, 0x401010, 0>(c, destroy_object); }
const TranslatedFunction kCaller[] = {{0x401000, F_401000}, {0x401010, F_401010}, {0, nullptr}};

std::vector<TranslatedFunction> constant_table() {
    std::vector<TranslatedFunction> t;
    for (const TranslatedFunction* f = bulk_functions; f->routine; ++f) t.push_back(*f);
    return t;
}
std::vector<std::pair<u32, u32>> pops_table() {
    std::vector<std::pair<u32, u32>> t;
    for (const TranslatedPops* p = bulk_pops_table(); p->x86; ++p) t.emplace_back(p->x86, p->bytes);
    return t;
}

struct BulkAliases : ::testing::Test {
    PcRaceMemory memory;
    std::vector<std::uint8_t> objects = std::vector<std::uint8_t>(0x100);
    std::vector<std::uint8_t> vtables = std::vector<std::uint8_t>(0x1000);
    std::vector<PcRaceCall> calls;
    vlrx86::Routine seen_at_slot = nullptr;
    PcCallService service = [this](const PcRaceCall& c) -> u32 {
        calls.push_back(c);
        // While the bulk set runs, its own lookup finds the alias too.
        seen_at_slot = lookup(kSyntheticKind22Destroy);
        return 0;
    };
    void SetUp() override {
        memory.map(kObject, objects.data(), objects.size());
        // The image's vtable words as the routines read them.
        memory.map_const(0x5E6000, vtables.data(), vtables.size());
        vtables[0x144] = kSyntheticKind2Destroy & 0xFF;
        vtables[0x145] = (kSyntheticKind2Destroy >> 8) & 0xFF;
        vtables[0x146] = (kSyntheticKind2Destroy >> 16) & 0xFF;
    }
    void TearDown() override { translated_unbind_aliases(bulk_functions); }
};

TEST_F(BulkAliases, EnteredAtInstallationAndReachedThroughTheVtableSlot) {
    const auto functions = constant_table();
    const auto pops = pops_table();
    translated_unbind_aliases(bulk_functions);
    EXPECT_FALSE(bulk_translated(kSyntheticKind2Destroy));
    EXPECT_FALSE(bulk_translated(kSyntheticKind22Destroy));
    EXPECT_FALSE(bulk_translated(kSyntheticNetListDisplay));

    std::string error;
    ASSERT_TRUE(velora::test_support::install_default_synthetic_image(&error)) << error;
    EXPECT_TRUE(bulk_translated(kSyntheticKind2Destroy));
    EXPECT_TRUE(bulk_translated(kSyntheticKind22Destroy));
    EXPECT_TRUE(bulk_translated(kSyntheticNetListDisplay));
    ASSERT_NE(translated_alias_at(bulk_functions, kSyntheticKind2Destroy), nullptr);
    EXPECT_STREQ(translated_alias_at(bulk_functions, kSyntheticKind2Destroy)->name, "V_5e6144_0");
    EXPECT_STREQ(translated_alias_at(bulk_functions, kSyntheticKind22Destroy)->name, "V_5e58dc_0");
    ASSERT_NE(translated_alias_at(bulk_functions, kSyntheticNetListDisplay), nullptr);
    EXPECT_STREQ(translated_alias_at(bulk_functions, kSyntheticNetListDisplay)->name, "V_5cdd84_3");
    // The constant tables and their index are as they were.
    EXPECT_EQ(constant_table().size(), functions.size());
    for (const TranslatedFunction& f : functions) EXPECT_EQ(translated_find(bulk_functions, f.x86), f.routine);
    EXPECT_EQ(pops_table(), pops);

    // A virtual call through slot 0 of the kind-2 vtable: the kind's vtable
    // gives way to the base one within the set, then the free (flag bit 0),
    // and the slot's 4 bytes removed.
    std::fill(objects.begin(), objects.end(), std::uint8_t{0xA5});
    memory.put32(kObject, 0x5E6144);
    TranslatedModule bulk;
    bulk.functions = bulk_functions;
    bulk.pops = bulk_pops_table();
    TranslatedModule caller;
    caller.functions = kCaller;
    caller.next = &bulk;
    auto whole = velora::test_support::GuestDiff::writable(memory);
    EXPECT_EQ(translated_call(memory, service, caller, 0x401000, 0, {kObject}), kObject);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].address, kDelete);
    EXPECT_EQ(calls[0].args[0], kObject);
    EXPECT_TRUE(whole.wrote(velora::test_support::GuestWrites().u32(kObject, kBaseVtable))) << "the object's vtable alone";

    // The bulk fallback by the image's address of kind 22's slot: kind 22's
    // destructor within the set, then the free (flags 1), the slot found by
    // the set's own lookup as well while it runs.
    calls.clear();
    memory.put32(kObject, kKind22Vtable);
    PcRaceCall call;
    call.address = kSyntheticKind22Destroy;
    call.ecx = kObject;
    call.count = 1;
    call.args[0] = 1;
    whole = velora::test_support::GuestDiff::writable(memory);
    EXPECT_EQ(bulk_call(memory, service, call, nullptr, nullptr, nullptr), kObject);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].address, kDelete);
    EXPECT_TRUE(whole.wrote(velora::test_support::GuestWrites().u32(kObject, kBaseVtable)))
        << "kind 22's destructor, then the base one";
    EXPECT_EQ(seen_at_slot, vlrx86::tr_bulk::V_5e58dc_0);
}

// Kind 2's destroy slot through its vtable for each flags word: the base
// vtable left, the object in eax, the free only for bit 0; the caller's
// stack check holds the slot to its 4 bytes.
TEST_F(BulkAliases, KindTwosDestroySlotFreesOnlyForBitZero) {
    std::string error;
    ASSERT_TRUE(velora::test_support::install_default_synthetic_image(&error)) << error;
    TranslatedModule bulk;
    bulk.functions = bulk_functions;
    bulk.pops = bulk_pops_table();
    TranslatedModule caller;
    caller.functions = kCaller;
    caller.next = &bulk;
    for (const u32 flags : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(flags);
        calls.clear();
        // The object patterned past its vtable: only the vtable changes.
        std::fill(objects.begin(), objects.end(), std::uint8_t{0xA5});
        memory.put32(kObject, 0x5E6144);
        memory.put32(kObject + 8, 2);
        const auto whole = velora::test_support::GuestDiff::writable(memory);
        EXPECT_EQ(translated_call(memory, service, caller, 0x401010, 0, {kObject, flags}), kObject);
        EXPECT_TRUE(whole.wrote(velora::test_support::GuestWrites().u32(kObject, kBaseVtable)));
        ASSERT_EQ(calls.size(), flags & 1);
        if (!calls.empty()) {
            EXPECT_EQ(calls[0].address, kDelete);
            EXPECT_EQ(calls[0].args[0], kObject);
        }
    }
}

// An image whose slot holds a listed routine's address, or one outside the
// code area, installs all the same; the alias is left out.
TEST_F(BulkAliases, WrongSlotsAreLeftOutWithoutStoppingTheInstallation) {
    velora::test_support::SyntheticImage image;
    image.put32(0x5E6144, bulk_list()[0].address);
    image.put32(0x5E58DC, 0x7F0000);
    std::string error;
    ASSERT_TRUE(velora::test_support::install_synthetic_image(
        image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
        << error;
    EXPECT_EQ(translated_find(bulk_functions, bulk_list()[0].address), bulk_functions[0].routine);
    EXPECT_EQ(translated_alias_at(bulk_functions, bulk_list()[0].address), nullptr);
    EXPECT_EQ(translated_alias_at(bulk_functions, 0x7F0000), nullptr);
    EXPECT_FALSE(bulk_translated(0x7F0000));
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
