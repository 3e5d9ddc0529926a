// The deleting destructors that only the image places, in slot 0 of the bit
// stream's, the message's and the endpoint's vtables, over a guest heap:
// each run from its slot with 0 and with 1, and the last reference of a
// message given back, which returns the message, its two streams and their
// storage. Each over both sets that hold it; and the three slots as every
// default synthetic image places them, where both sets enter their lines.
#include "bridge/guest_heap.h"
#include "install/exe_image.h"
#include "netlib_client_fixture.h"
#include "support/guest_ranges.h"
#include "tests/support/synthetic_image.h"

namespace velora::test {
namespace {

using test_support::kSyntheticEndpointDelete;
using test_support::kSyntheticMessageDelete;
using test_support::kSyntheticStreamDelete;
constexpr std::uint32_t kMessageClass = 0x60822C, kEndpointClass = 0x5EA9C4;

class NetlibDeletingTest : public ClientFixture, public ::testing::WithParamInterface<NetSet> {
protected:
    NetlibDeletingTest() : ClientFixture(GetParam()) {}
    platform::GuestHeap heap{0x10000000, 0x10000};

    void SetUp() override {
        ClientFixture::SetUp();
        heap.map(f.memory);
        f.stand_in(kNetAlloc, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return heap.alloc(c.args[0]); });
        f.stand_in(kNetFreeHook, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            frees.push_back(c.args[0]);
            heap.free(c.args[0]);
            return 0u;
        });
        const bool bulk = GetParam() == NetSet::bulk;
        f.image_routine(kSyntheticStreamDelete, bulk ? vlrx86::tr_bulk::V_5ea4e4_0 : vlrx86::tr_network::V_5ea4e4_0);
        f.image_routine(kSyntheticMessageDelete, bulk ? vlrx86::tr_bulk::V_60822c_0 : vlrx86::tr_network::V_60822c_0);
        f.image32(kStreamVtable, {kSyntheticStreamDelete});
        f.image32(kMessageClass, {kSyntheticMessageDelete});
    }
    // A stream on the heap whose storage has grown past its flag byte.
    std::uint32_t grown_stream() {
        const std::uint32_t s = heap.alloc(36);
        f.run(0x523A50, s, {0, 1});
        write_bits(s, 0xA5A5A5A5, 32);
        return s;
    }
};

TEST_P(NetlibDeletingTest, StreamSlotDestroysAndOnBitZeroFrees) {
    for (const std::uint32_t flags : {0u, 1u}) {
        SCOPED_TRACE(flags);
        const std::uint32_t s = grown_stream(), data = f.u32(s + 8);
        ASSERT_NE(data, 0u);
        frees.clear();
        const auto destroyed = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(kSyntheticStreamDelete, s, {flags});
        EXPECT_EQ(r.eax, s);
        EXPECT_EQ(r.removed, 4u);
        // Destroyed down to the base: its storage words emptied, its
        // positions and flags left as they were; the heap's blocks go back
        // untouched.
        EXPECT_TRUE(destroyed.wrote(
            test_support::GuestWrites().u32(s, kBaseVtable).u32(s + 8, 0).u32(s + 12, 0).u32(s + 16, 0)));
        EXPECT_EQ(frees, flags ? (std::vector<std::uint32_t>{data, s}) : std::vector<std::uint32_t>{data});
        if (!flags) heap.free(s);
    }
    EXPECT_TRUE(heap.allocated().empty());
}

// The message drops its two streams' references: a stream someone else
// still holds stays, the other goes with its storage.
TEST_P(NetlibDeletingTest, MessageSlotDropsItsStreams) {
    for (const std::uint32_t flags : {0u, 1u}) {
        SCOPED_TRACE(flags);
        const std::uint32_t m = heap.alloc(20);
        f.run(0x55C690, m, {7, 1});
        const std::uint32_t first = f.u32(m + 12), second = f.u32(m + 16);
        ASSERT_NE(first, 0u);
        ASSERT_NE(second, 0u);
        const std::uint32_t handle = heap.alloc(4);
        f.run(0x55C950, m, {handle});  // a second reference to the first stream
        ASSERT_EQ(f.u32(first + 4), 2u);
        const std::uint32_t second_data = f.u32(second + 8);
        frees.clear();
        const auto r = f.run(kSyntheticMessageDelete, m, {flags});
        EXPECT_EQ(r.eax, m);
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(f.u32(first + 4), 1u) << "still held";
        EXPECT_EQ(f.u32(first), kStreamVtable);
        std::vector<std::uint32_t> want{second_data, second};
        if (flags) want.push_back(m);
        EXPECT_EQ(frees, want);
        // The first stream's last reference, then the message's storage if
        // the slot kept it.
        frees.clear();
        f.put32(first + 4, 0);
        f.run(kSyntheticStreamDelete, first, {1});
        EXPECT_EQ(frees.back(), first);
        heap.free(handle);
        if (!flags) heap.free(m);
    }
    EXPECT_TRUE(heap.allocated().empty());
}

// A message over serialised bytes, built as the request sender builds it
// and given back as its last holder does: nothing of it is left on the heap.
TEST_P(NetlibDeletingTest, AMessagesLastReferenceReturnsEverything) {
    const std::uint32_t bytes = heap.alloc(8);
    f.write(bytes, {1, 2, 3, 4, 5, 6, 7, 8});
    const std::uint32_t m = heap.alloc(20);
    f.run(0x55C790, m, {9, bytes, 8, 1, 0, 0});
    heap.free(bytes);
    ASSERT_EQ(heap.allocated().size(), 5u) << "the message, two streams and their storage";
    f.put32(m + 4, 1);
    const std::uint32_t cell = heap.alloc(4);
    f.put32(cell, m);
    // The library's release of a counted word: the last reference calls
    // slot 0 with 1.
    f.run(0x55E5D0, cell, {});
    heap.free(cell);
    EXPECT_TRUE(heap.allocated().empty()) << heap.allocated().size() << " blocks left";
}

INSTANTIATE_TEST_SUITE_P(Sets, NetlibDeletingTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);

// The endpoint's addresses all destroyed (the mark in their address word),
// their storage returned, and on bit 0 the endpoint's 40 bytes.
class NetlibEndpointDeletingTest : public NetlibDeletingTest {
protected:
    void SetUp() override {
        NetlibDeletingTest::SetUp();
        const bool bulk = GetParam() == NetSet::bulk;
        f.image_routine(kSyntheticEndpointDelete,
                        bulk ? vlrx86::tr_bulk::V_5ea9c4_0 : vlrx86::tr_network::V_5ea9c4_0);
        f.image32(kEndpointClass, {kSyntheticEndpointDelete});
    }
};

TEST_P(NetlibEndpointDeletingTest, DestroysItsAddressesAndReturnsItsStorage) {
    for (const std::uint32_t flags : {0u, 1u}) {
        SCOPED_TRACE(flags);
        const std::uint32_t e = heap.alloc(40), record = heap.alloc(8);
        f.run(0x524810, e, {});
        ASSERT_EQ(f.u32(e), kEndpointClass);
        for (const std::uint32_t address : {0x0A000001u, 0x0A000002u, 0x0A000003u}) {
            f.put32(record, address);
            f.put32(record + 4, 3074);
            f.run(0x5247E0, e + 8, {record});
        }
        ASSERT_EQ(f.u32(e + 16), 3u);
        const std::uint32_t storage = f.u32(e + 8);
        frees.clear();
        const auto destroyed = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(kSyntheticEndpointDelete, e, {flags});
        EXPECT_EQ(r.eax, e);
        EXPECT_EQ(r.removed, 4u);
        // The public address and each local one marked in its address word
        // (their ports kept), the list emptied.
        test_support::GuestWrites w;
        w.u32(e + 8, 0).u32(e + 12, 0).u32(e + 16, 0).u32(e + 20, 0xDEADBEEF);
        for (std::uint32_t i = 0; i < 3; ++i) w.u32(storage + 8 * i, 0xDEADBEEF);
        EXPECT_TRUE(destroyed.wrote(w));
        EXPECT_EQ(frees, flags ? (std::vector<std::uint32_t>{storage, e}) : std::vector<std::uint32_t>{storage});
        heap.free(record);
        if (!flags) heap.free(e);
    }
    EXPECT_TRUE(heap.allocated().empty()) << heap.allocated().size() << " blocks left";
}

INSTANTIATE_TEST_SUITE_P(Sets, NetlibEndpointDeletingTest, ::testing::Values(NetSet::network, NetSet::bulk),
                         net_set_name);

// The default image's words, read as the installation reads them.
const test_support::SyntheticImage* g_default_image = nullptr;
bool default_image_word(std::uint32_t address, std::uint32_t& word) {
    const std::vector<std::uint8_t>& bytes = g_default_image->bytes;
    if (address < platform::kExeImageBase || address - platform::kExeImageBase + 4 > bytes.size()) return false;
    const std::uint8_t* p = bytes.data() + (address - platform::kExeImageBase);
    word = p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    return true;
}

TEST(NetlibDeletingImage, TheDefaultImagePlacesTheSlotsWhereBothSetsEnterThem) {
    test_support::SyntheticImage image;
    g_default_image = &image;
    EXPECT_EQ(platform::translated_bind_aliases(platform::network_functions, default_image_word), "");
    EXPECT_EQ(platform::translated_bind_aliases(platform::bulk_functions, default_image_word), "");
    const struct {
        std::uint32_t vtable, placed;
        const platform::TranslatedFunction* set;
        vlrx86::Routine routine;
    } slots[] = {
        {kStreamVtable, kSyntheticStreamDelete, platform::network_functions, &vlrx86::tr_network::V_5ea4e4_0},
        {kEndpointClass, kSyntheticEndpointDelete, platform::network_functions, &vlrx86::tr_network::V_5ea9c4_0},
        {kMessageClass, kSyntheticMessageDelete, platform::network_functions, &vlrx86::tr_network::V_60822c_0},
        {kStreamVtable, kSyntheticStreamDelete, platform::bulk_functions, &vlrx86::tr_bulk::V_5ea4e4_0},
        {kEndpointClass, kSyntheticEndpointDelete, platform::bulk_functions, &vlrx86::tr_bulk::V_5ea9c4_0},
        {kMessageClass, kSyntheticMessageDelete, platform::bulk_functions, &vlrx86::tr_bulk::V_60822c_0},
    };
    for (const auto& slot : slots) {
        std::uint32_t word = 0;
        ASSERT_TRUE(default_image_word(slot.vtable, word));
        EXPECT_EQ(word, slot.placed) << std::hex << slot.vtable;
        const platform::TranslatedAlias* alias = platform::translated_alias_at(slot.set, word);
        ASSERT_NE(alias, nullptr) << std::hex << slot.vtable;
        EXPECT_EQ(alias->routine, slot.routine) << std::hex << slot.vtable;
    }
    platform::translated_unbind_aliases(platform::network_functions);
    platform::translated_unbind_aliases(platform::bulk_functions);
    g_default_image = nullptr;
}

}  // namespace
}  // namespace velora::test
