// The sign-on object, the entry request object and the stored entry table
// in the network set, over the request connection, its starters and the
// library client: construction, resets and ticks, the sign-on's steps and
// failures, the entry request's operations and their endings, and the
// table's count, append and removal. The host lookup answers through the
// test's import slot; the library's allocation, free hook and deleters are
// recorded.
#include <algorithm>
#include <string>
#include <vector>

#include <cstdlib>

#include <tomcrypt.h>

#include "install/exe_image.h"
#include "lan/lan_crypt.h"
#include "netlib_client_fixture.h"
#include "support/guest_ranges.h"
#include "support/installed_image.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;
using i32 = std::int32_t;

constexpr u32 kSignOn = 0x98AB00, kEntry = 0x98AB70, kServiceWord = 0x98A6FC;
constexpr u32 kNames = 0x7C205C, kTexts = 0x7C20DC, kCountWord = 0x98AB18;
constexpr u32 kConnectionVtable = 0x5EBB64, kEndpointVtable = 0x5EA9C4, kClientVtable = 0x5EB4A8;
constexpr u32 kResultVtable = 0x628000, kMessageVtable = 0x60822C;
constexpr u32 kAddress = 0x0100007F;

class SignOnTest : public ClientFixture {
protected:
    u32 service = 0, net_client = 0;
    std::vector<u32> lookups;  // the host names asked
    u32 host_answers = 1;      // addresses the lookup gives
    std::vector<u32> allocations;
    u32 refuse_size = 0;  // an allocation of this size is refused

    void SetUp() override {
        ClientFixture::SetUp();
        f.module.tib = kNetTib;
        f.block(kNetTib, 64);
        f.put32(kNetTib, kNetEndOfChain);
        f.block(0x7C2000, 0x200);
        f.block(0x98A500, 0x700);
        f.block(0x988D00, 0x1800);
        f.block(0x836100, 0x80);
        f.block(0x7D6880, 0x80);
        f.block(0x659900, 0x100);
        f.image32(kConnectionVtable, {kDeleter});
        f.image32(kEndpointVtable, {kDeleter});
        f.image32(kClientVtable, {kDeleter});
        f.image32(kResultVtable, {kDeleter});
        f.image32(kMessageVtable, {kDeleter});
        f.image32(0x627FEC, {kDeleter});
        f.image(0x628038, {'s', 'e', 'r', 'v', 'i', 'c', 'e', 0});
        f.image(0x628018, {'c', 'l', 'i', 'e', 'n', 't', 0});
        f.drop_stand_in(kNetAlloc);
        f.stand_in(kNetAlloc, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            allocations.push_back(c.args[0]);
            return c.args[0] == refuse_size ? 0u : x.bump(c.args[0]);
        });
        // The host lookup: a name that starts with a letter goes to the
        // system's lookup, which answers the test's host record.
        f.stand_in(0x58249B, 0, [](TranslatedFixture&, const PcRaceCall&) { return 1u; });
        f.image32(0x596234, {kSlotOne});
        f.stand_in(kSlotOne, 4, [this](TranslatedFixture& x, const PcRaceCall& c) {
            lookups.push_back(c.args[0]);
            if (host_answers == 0) return 0u;
            const u32 host = x.bump(16), list = x.bump(12), address = x.bump(4);
            x.put32(address, kAddress);
            x.put32(list, address);
            x.put32(list + 4, host_answers > 1 ? address : 0);
            x.put32(host + 12, list);
            return host;
        });
        // The library's hash, as the network play's crypto answers it.
        f.block(platform::lan::kHashTable, platform::lan::kHashSlots * platform::lan::kHashDescriptorSize);
        std::vector<u32> descriptor(25, 0);
        descriptor[0] = 0x5EB048;
        descriptor[1] = 1;
        descriptor[2] = 24;
        descriptor[3] = 64;
        f.image32(0x5ED498, descriptor);
        f.image(0x5EB048, {'t', 'i', 'g', 'e', 'r', 0});
        f.stand_in(0x5361C0, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            return platform::lan::crypt_register_hash_5361c0(x.memory, c.args[0]);
        });
        f.stand_in(0x536140, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            return platform::lan::crypt_find_hash_536140(x.memory, c.args[0]);
        });
        f.stand_in(0x536040, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            return platform::lan::crypt_hash_memory_536040(x.memory, c.args[0], c.args[1], c.args[2], c.args[3],
                                                           c.args[4]);
        });
        service = f.bump(160);
        net_client = f.bump(164);
        f.put32(service + 8, net_client);
        f.put32(net_client + 160, 2);
        f.put32(kServiceWord, service);
        f.put32(kSignOn + 4, 0);
        f.put32(kSignOn + 88, 0xFFFFFFFF);
    }
    std::vector<u32> event(u32 o) { return {f.u32(o + 4), f.u32(o + 8), f.u32(o + 12)}; }
    void patterned_for_failure();
    void failed(test_support::GuestWrites& w, u32 detail);
    void answered(test_support::GuestWrites& w, u32 at);
    void put_text(u32 at, const std::string& t) {
        for (u32 i = 0; i <= t.size(); ++i) f.put8(at + i, i < t.size() ? t[i] : 0);
    }
    std::string text_at(u32 at, u32 room) const {
        std::string s;
        for (u32 i = 0; i < room && f.u8(at + i) != 0; ++i) s.push_back(static_cast<char>(f.u8(at + i)));
        return s;
    }
    // A request connection as its constructor leaves it, with a status.
    u32 connection(u32 outstanding, u32 status) {
        const u32 record = f.bump(8);
        f.put32(record, kAddress);
        f.put32(record + 4, 3074);
        const u32 c = f.bump(92);
        f.run(0x52C370, c, {281, kAddress, 3074});
        f.put32(c + 16, outstanding);
        f.put32(c + 76, status);
        return c;
    }
    void sign_on_state(u32 state, std::uint8_t open = 0) {
        f.put32(kSignOn + 4, 1);
        f.put32(kSignOn + 8, 0);
        f.put32(kSignOn + 12, 0xFFFFFFFF);
        f.put32(kSignOn + 28, state);
        f.put8(kSignOn + 40, open);
        f.put32(kSignOn + 92, 0);
        f.put32(kSignOn + 96, 0);
    }
};

// The library's tiger digest of a text's characters.
std::vector<std::uint8_t> tiger_of(const std::string& text) {
    register_hash(&tiger_desc);
    unsigned char digest[24];
    unsigned long n = sizeof digest;
    EXPECT_EQ(hash_memory(find_hash("tiger"), reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest, &n),
              CRYPT_OK);
    return {digest, digest + n};
}

// The endpoint an open builds at `e` for kAddress and port 3074 and lets go
// (the deleter marks it), over 0xCC: its vtable, the local address list of
// one record in the block after it, the public address, no digest of its
// own yet but the id the library's tiger gives the six wire bytes, not the
// host itself, tag 1.
void opened_endpoint(test_support::GuestWrites& w, u32 e) {
    constexpr u32 kList = TranslatedFixture::block_size(40);
    const unsigned char wire[6] = {0x7F, 0, 0, 1, 3074 & 0xFF, 3074 >> 8};
    register_hash(&tiger_desc);
    unsigned char digest[24];
    unsigned long n = sizeof digest;
    EXPECT_EQ(hash_memory(find_hash("tiger"), wire, sizeof wire, digest, &n), CRYPT_OK);
    const u32 id = digest[0] | digest[1] << 8 | digest[2] << 16 | static_cast<u32>(digest[3]) << 24;
    w.u32(e, kEndpointVtable).u32(e + 4, 0xDDDD).u32(e + 8, e + kList).u32(e + 12, 1).u32(e + 16, 1);
    w.u32(e + 20, kAddress).u16(e + 24, 3074).u32(e + 0x1C, id).u8(e + 0x20, 0).u32(e + 0x24, 1);
    w.u32(e + kList, kAddress).u16(e + kList + 4, 3074);
}

// The request connection built at `c` for 281, kAddress and port 3074
// over other bytes: the vtable, no transport, the value, its endpoint at
// `e` (as an open builds it, over 0xCC) held once, nothing outstanding, no
// request, the three last words; +24 to +79 left as they were.
void built_connection(test_support::GuestWrites& w, u32 c, u32 e) {
    opened_endpoint(w, e);
    w.u32(e + 4, 1);
    w.u32(c, kConnectionVtable).u32(c + 4, 0).u32(c + 8, 281).u32(c + 12, e).u32(c + 16, 0);
    w.u32(c + 20, 0).u32(c + 80, 0).u32(c + 84, 0).u32(c + 88, 0);
}

// The request connection: built for an address and port with one more
// reference on its endpoint; a fresh one polls 0 calling nothing; a
// received reply sets the status and ends the outstanding word, and the
// message's reference goes back.
TEST_F(SignOnTest, RequestConnection) {
    const u32 lone = f.bump(40), rec = f.bump(8);
    f.put32(rec, kAddress);
    f.put32(rec + 4, 3074);
    f.run(0x524A10, lone, {rec});
    const u32 alone = f.u32(lone + 4);
    const u32 c = f.bump(92);
    // Over a pattern: the vtable, no transport, the value, the endpoint
    // built for the address and port (held once), nothing outstanding, no
    // request, the three last words; +24 to +79 left as they were.
    for (u32 i = 0; i < 92; ++i) f.put8(c + i, 0xA5);
    const u32 endpoint_block = f.heap_next;
    fill_block_to_come(endpoint_block, 0x40);
    test_support::GuestWrites built;
    built_connection(built, c, endpoint_block);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x52C370, c, {281, kAddress, 3074});
    EXPECT_TRUE(diff.wrote(built));
    EXPECT_EQ(r.removed, 12u);
    EXPECT_EQ(r.eax, c);
    EXPECT_EQ(f.u32(c), kConnectionVtable);
    EXPECT_EQ(f.u32(c + 8), 281u);
    const u32 endpoint = f.u32(c + 12);
    ASSERT_NE(endpoint, 0u);
    EXPECT_EQ(f.u32(endpoint + 4), alone + 1);
    for (const u32 at : {4u, 16u, 20u, 80u, 84u, 88u}) EXPECT_EQ(f.u32(c + at), 0u) << at;
    f.calls.clear();
    const auto idle = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x52D8F0, c, {}).eax, 0u);
    EXPECT_TRUE(idle.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(f.calls.empty());
    // A transport that hands over one message whose status is 716.
    const u32 s = stream(0, 1);
    f.put32(s + 4, 1);
    f.run(0x523CD0, s, {8});
    write_bits(s, 716, 32);
    f.put32(s + 28, 1);
    const u32 message = f.bump(20);
    f.put32(message, kMessageVtable);
    f.put32(message + 4, 1);
    f.put32(message + 12, s);
    const u32 tvtable = f.bump(16), transport = f.bump(8);
    f.put32(tvtable + 12, kSlotTwo);
    f.put32(transport, tvtable);
    f.stand_in(kSlotTwo, 4, [message](TranslatedFixture& x, const PcRaceCall& call) {
        x.put32(call.args[0], message);
        x.put32(message + 4, x.u32(message + 4) + 1);
        return 1u;
    });
    f.put32(c + 4, transport);
    f.put32(c + 16, 1);
    // The reply's status read (the stream past its flag bit, tag and word),
    // stored, the request no longer outstanding; the message's reference
    // taken for the read given back.
    const auto polled = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x52D8F0, c, {}).eax, 0u);
    EXPECT_TRUE(polled.wrote(test_support::GuestWrites().u32(c + 16, 0).u32(c + 76, 716).u32(s + 28, 1 + 5 + 32)));
    EXPECT_EQ(f.u32(c + 76), 716u);
    EXPECT_EQ(f.run(0x52C360, c, {}).eax, 716u);
    EXPECT_EQ(f.u32(message + 4), 1u) << "the poll keeps no reference";
    // Without memory for the endpoint the connection has none.
    refuse_size = 40;
    const u32 bare = f.bump(92);
    for (u32 i = 0; i < 92; ++i) f.put8(bare + i, 0xA5);
    const auto unbuilt = test_support::GuestDiff::writable(f.memory);
    f.run(0x52C370, bare, {281, kAddress, 3074});
    EXPECT_TRUE(unbuilt.wrote(test_support::GuestWrites()
                                  .u32(bare, kConnectionVtable)
                                  .u32(bare + 4, 0)
                                  .u32(bare + 8, 281)
                                  .u32(bare + 12, 0)
                                  .u32(bare + 16, 0)
                                  .u32(bare + 20, 0)
                                  .u32(bare + 80, 0)
                                  .u32(bare + 84, 0)
                                  .u32(bare + 88, 0)));
    EXPECT_EQ(f.u32(bare + 12), 0u);
    EXPECT_EQ(f.u32(bare + 8), 281u);
}

// The starters on a connection with a request outstanding start nothing;
// 0x52D7C0 still stores the result object (no reference) and gives back
// the reference passed. The holder assignment's cases.
TEST_F(SignOnTest, StartersAndHolder) {
    const u32 c = connection(1, 0);
    const u32 request = counted(1);
    f.put32(c + 20, request);
    const u32 name = f.bump(16), text = f.bump(8);
    put_text(name, "ann");
    put_text(text, "pw");
    f.calls.clear();
    const auto refused = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x52D500, c, {name, text, 0}).eax & 0xFF, 0u);
    EXPECT_EQ(f.run(0x52D5F0, c, {name, text, 0}).eax & 0xFF, 0u);
    const auto r = f.run(0x52D6E0, c, {name, text});
    EXPECT_EQ(r.eax & 0xFF, 0u);
    EXPECT_EQ(r.removed, 8u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(refused.wrote(test_support::GuestWrites())) << "the three starters write nothing";
    EXPECT_EQ(f.u32(c + 20), request) << "the first request kept";
    const u32 result = counted(2);
    const auto stored = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x52D7C0, c, {name, text, result}).eax & 0xFF, 0u);
    // The result object and the digest of the text are stored even so.
    EXPECT_TRUE(stored.wrote(
        test_support::GuestWrites().u32(c + 24, result).bytes(c + 28, tiger_of("pw")).u32(result + 4, 1)));
    EXPECT_EQ(f.u32(c + 24), result);
    EXPECT_EQ(f.u32(result + 4), 1u) << "the reference passed given back";
    EXPECT_EQ(f.u32(request + 4), 1u);
    // Holder assignment.
    struct Case {
        const char* name;
        bool old_present, same, fresh_present;
        u32 old_refs_after, fresh_refs_after;
        bool old_deleted;
    };
    const Case cases[] = {
        {"0 to an empty holder", false, false, false, 0, 0, false},
        {"a new object over one of count 1", true, false, true, 0xDDDD, 2, true},
        {"the object it holds", true, true, true, 1, 1, false},
    };
    for (const Case& k : cases) {
        deleted.clear();
        const u32 holder = f.bump(4), old = counted(1), fresh = k.same ? old : counted(1);
        f.put32(holder, k.old_present ? old : 0);
        const u32 target = k.fresh_present ? fresh : 0;
        // The holder's word and the counts the case changes (the deleter
        // marks the object it deletes).
        test_support::GuestWrites want;
        if (f.u32(holder) != target) want.u32(holder, target);
        if (k.old_present && !k.same) want.u32(old + 4, k.old_refs_after);
        if (k.fresh_present && !k.same) want.u32(fresh + 4, k.fresh_refs_after);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto a = f.run(0x526A50, holder, {target});
        EXPECT_TRUE(diff.wrote(want)) << k.name;
        EXPECT_EQ(a.eax, target) << k.name;
        EXPECT_EQ(a.removed, 4u);
        EXPECT_EQ(f.u32(holder), target) << k.name;
        if (k.old_present) { EXPECT_EQ(f.u32(old + 4), k.old_refs_after) << k.name; }
        if (k.fresh_present && !k.same) { EXPECT_EQ(f.u32(fresh + 4), k.fresh_refs_after) << k.name; }
        EXPECT_EQ(deleted, k.old_deleted ? std::vector<u32>{old} : std::vector<u32>{}) << k.name;
    }
}

// The library client: one object, its clean-up recorded once; the clean-up
// deletes it; a second open creates nothing and answers 0, moving the
// reference; without memory for the connection nothing is opened.
TEST_F(SignOnTest, LibraryClient) {
    f.block(0x85DEB0, 0x20);
    f.put32(0x85DEB0, 0);
    f.put32(0x85DEC8, 0);
    // The first get makes the client (its vtable, its twelve words cleared)
    // and the service registry (its vtable, open), which registers its own
    // clean-up, then the client's: the list grown to 1, then to 2, each
    // storage holding the clean-ups so far; both words stored.
    const u32 made = f.heap_next;
    fill_block_to_come(made, 0x80);
    const u32 services = made + TranslatedFixture::block_size(52), one = services + TranslatedFixture::block_size(20);
    const u32 two = one + TranslatedFixture::block_size(4);
    test_support::GuestWrites first;
    first.u32(made, kClientVtable);
    for (u32 o = 4; o <= 48; o += 4) first.u32(made + o, 0);
    first.u32(0x85DEC8, made).u32(0x85DEB0, services);
    first.u32(services, 0x627FFC).u32(services + 4, two).u32(services + 8, 2).u32(services + 12, 2).u8(services + 16, 0);
    first.u32(one, 0x438CF0).u32(two, 0x438CF0).u32(two + 4, 0x438CD0);
    const auto getting = test_support::GuestDiff::writable(f.memory);
    const u32 client = f.run(0x438BC0, 0, {}).eax;
    EXPECT_TRUE(getting.wrote(first));
    ASSERT_NE(client, 0u);
    EXPECT_EQ(f.u32(client), kClientVtable);
    EXPECT_EQ(f.run(0x438BC0, 0, {}).eax, client);
    const u32 registry = f.u32(0x85DEB0);
    ASSERT_NE(registry, 0u);
    u32 cleanups = 0;
    for (u32 i = 0; i < f.u32(registry + 12); ++i) cleanups += f.u32(f.u32(registry + 4) + 4 * i) == 0x438CD0;
    EXPECT_EQ(cleanups, 1u);
    // A second open.
    const u32 held = counted(2), fresh = counted(1), existing = counted(1);
    f.put32(client + 44, existing);
    f.put32(client + 48, held);
    deleted.clear();
    // The open takes +48 over and, with a connection held already, builds
    // and lets go of its endpoint alone; the first endpoint registers the
    // library's hash (its descriptor copied into the table's first slot).
    const u32 endpoint = f.heap_next;
    for (u32 a = endpoint; a < endpoint + 0x40; ++a) f.put8(a, 0xCC);
    test_support::GuestWrites want;
    want.bytes(platform::lan::kHashTable, f.read(0x5ED498, platform::lan::kHashDescriptorSize));
    want.u32(client + 48, fresh).u32(held + 4, 1);
    opened_endpoint(want, endpoint);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x526A80, client, {kAddress, 3074, fresh, 0x66912C, 0x65F480, 40108});
    EXPECT_TRUE(diff.wrote(want));
    EXPECT_EQ(r.removed, 24u);
    EXPECT_EQ(r.eax & 0xFF, 0u);
    EXPECT_EQ(f.u32(client + 44), existing);
    EXPECT_EQ(f.u32(client + 48), fresh);
    EXPECT_EQ(f.u32(fresh + 4), 1u) << "held by +48, the argument's reference given back";
    EXPECT_EQ(f.u32(held + 4), 1u);
    // No memory for the connection: nothing appended, 0.
    f.put32(client + 44, 0);
    refuse_size = 148;
    // +48 takes the null reference over first (the one it held let go), then
    // the endpoint is built and let go; the refused block leaves +44 alone.
    const u32 second = f.heap_next;
    for (u32 a = second; a < second + 0x40; ++a) f.put8(a, 0xCC);
    test_support::GuestWrites refused;
    refused.u32(client + 48, 0).u32(fresh + 4, 0xDDDD);
    opened_endpoint(refused, second);
    const auto unmade = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x526A80, client, {kAddress, 3074, 0, 0x66912C, 0x65F480, 40108}).eax & 0xFF, 0u);
    EXPECT_TRUE(unmade.wrote(refused));
    EXPECT_EQ(f.u32(client + 44), 0u);
    // The clean-up.
    deleted.clear();
    const auto cleaning = test_support::GuestDiff::writable(f.memory);
    f.run(0x438CD0, 0, {});
    EXPECT_TRUE(cleaning.wrote(test_support::GuestWrites().u32(client + 4, 0xDDDD).u32(0x85DEC8, 0)));
    EXPECT_EQ(deleted, std::vector<u32>{client});
    EXPECT_EQ(f.u32(0x85DEC8), 0u);
    const auto again = test_support::GuestDiff::writable(f.memory);
    f.run(0x438CD0, 0, {});
    EXPECT_TRUE(again.wrote(test_support::GuestWrites()));
    EXPECT_EQ(deleted.size(), 1u);
}

// The sign-on object built, reset and ticked; its destructors.
TEST_F(SignOnTest, SignOnObjectLifeAndTick) {
    for (u32 b = 0; b < 112; ++b) f.put8(kSignOn + b, 0xAB);
    f.registers.esi = kSignOn;
    // Over 0xAB: both vtables, the event record reset, no next listener,
    // no result reference or handle, no stored entry, the skip flag clear.
    const auto built = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4380A0, 0, {}).eax, kSignOn);
    EXPECT_TRUE(built.wrote(test_support::GuestWrites()
                                .u32(kSignOn, 0x627FEC)
                                .u32(kSignOn + 4, 0)
                                .u32(kSignOn + 8, 0)
                                .u32(kSignOn + 12, 0xFFFFFFFF)
                                .u32(kSignOn + 16, 0)
                                .u32(kSignOn + 20, 0x627FD8)
                                .u32(kSignOn + 44, 0)
                                .u32(kSignOn + 48, 0)
                                .u32(kSignOn + 88, 0xFFFFFFFF)
                                .u8(kSignOn + 106, 0)));
    EXPECT_EQ(f.u32(kSignOn), 0x627FECu);
    EXPECT_EQ(f.u32(kSignOn + 20), 0x627FD8u);
    EXPECT_EQ(event(kSignOn), (std::vector<u32>{0, 0, 0xFFFFFFFF}));
    EXPECT_EQ(f.u32(kSignOn + 16), 0u);
    EXPECT_EQ(f.u32(kSignOn + 44), 0u);
    EXPECT_EQ(f.u32(kSignOn + 48), 0u);
    EXPECT_EQ(f.u32(kSignOn + 88), 0xFFFFFFFFu);
    EXPECT_EQ(f.u8(kSignOn + 106), 0);
    // The reset lets go of a handle once.
    const u32 handle = f.bump(8), reply = counted(1);
    f.put32(handle, 2);
    f.put32(handle + 4, reply);
    f.put32(kSignOn + 48, handle);
    f.put32(kSignOn + 28, 5);
    deleted.clear();
    // The counters, the state and the cleared words and bytes; the handle
    // released (its status and reply words cleared, the reply deleted, the
    // deleter marking it) and forgotten. The event record is already reset.
    test_support::GuestWrites reset;
    for (const u32 o : {28u, 48u, 92u, 96u, 100u}) reset.u32(kSignOn + o, 0);
    reset.u8(kSignOn + 104, 0).u8(kSignOn + 105, 0).u32(handle, 0).u32(handle + 4, 0).u32(reply + 4, 0xDDDD);
    const auto resetting = test_support::GuestDiff::writable(f.memory);
    f.run(0x438110, kSignOn, {});
    EXPECT_TRUE(resetting.wrote(reset));
    EXPECT_EQ(deleted, std::vector<u32>{reply});
    EXPECT_EQ(f.u32(kSignOn + 48), 0u);
    EXPECT_EQ(f.u32(kSignOn + 28), 0u);
    const auto again = test_support::GuestDiff::writable(f.memory);
    f.run(0x438110, kSignOn, {});
    EXPECT_TRUE(again.wrote(test_support::GuestWrites()));
    EXPECT_EQ(deleted.size(), 1u);
    // The tick at 60 and 61, with the quiet byte and the LAN mode.
    struct Tick {
        std::uint8_t quiet;
        u32 mode;
        bool cleared;
    };
    for (const Tick& t : {Tick{0, 2, true}, Tick{1, 2, false}, Tick{0, 1, false}}) {
        f.put8(0x98A654, t.quiet);
        f.put32(0x659944, t.mode);
        f.put32(kSignOn + 4, 7);
        f.put32(kSignOn + 92, 59);
        const auto sixtieth = test_support::GuestDiff::writable(f.memory);
        f.run(0x438510, kSignOn, {});
        EXPECT_TRUE(sixtieth.wrote(test_support::GuestWrites().u32(kSignOn + 92, 60)));
        EXPECT_EQ(f.u32(kSignOn + 92), 60u);
        // The wrap, and the event kind back at 0 when the record is reset
        // (its other two words are the reset's already).
        test_support::GuestWrites wrap;
        wrap.u32(kSignOn + 92, 0);
        if (t.cleared) wrap.u32(kSignOn + 4, 0);
        const auto wrapping = test_support::GuestDiff::writable(f.memory);
        f.run(0x438510, kSignOn, {});
        EXPECT_TRUE(wrapping.wrote(wrap)) << int{t.quiet} << " " << t.mode;
        EXPECT_EQ(f.u32(kSignOn + 92), 0u);
        EXPECT_EQ(f.u32(kSignOn + 4), t.cleared ? 0u : 7u) << int{t.quiet} << " " << t.mode;
    }
    // Destructors: the base's vtable back, freed only with bit 0, through
    // the interface part too.
    for (const auto& [routine, ecx] : {std::pair<u32, u32>{0x4380D0, kSignOn}, {0x438D10, kSignOn + 20}}) {
        for (const u32 flags : {0u, 1u}) {
            f.put32(kSignOn, 0x627FEC);
            frees.clear();
            // The event holder's vtable, and the secondary base's once.
            test_support::GuestWrites want;
            want.u32(kSignOn, 0x627C30);
            if (f.u32(kSignOn + 20) != 0x628004) want.u32(kSignOn + 20, 0x628004);
            const auto diff = test_support::GuestDiff::writable(f.memory);
            const auto r = f.run(routine, ecx, {flags});
            EXPECT_TRUE(diff.wrote(want)) << std::hex << routine;
            EXPECT_EQ(r.eax, kSignOn) << std::hex << routine;
            EXPECT_EQ(r.removed, 4u);
            EXPECT_EQ(f.u32(kSignOn), 0x627C30u);
            EXPECT_EQ(f.u32(kSignOn + 20), 0x628004u);
            EXPECT_EQ(frees, flags ? std::vector<u32>{kSignOn} : std::vector<u32>{}) << std::hex << routine;
        }
    }
    const u32 result = f.bump(168);
    frees.clear();
    // Its own vtable, then the library object base's (the base destructor's
    // stand-in leaves its vtable).
    const auto deleting = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x438000, result, {1}).eax, result);
    EXPECT_TRUE(deleting.wrote(test_support::GuestWrites().u32(result, kBaseVtable)));
    EXPECT_EQ(frees, std::vector<u32>{result});
    EXPECT_EQ(f.run(0x4F1F00, net_client, {}).eax, 2u);
}

// The sign-on's steps: the wait of state 1, the client test of state 2,
// the reply statuses of state 5, the time-out, and the failure's details.
// What a failure of the sign-on writes over the fields patterned by
// patterned_for_failure(): the event reset with kind 2 and its detail, the
// client-open flag, the retry counter and the state cleared, the result
// reference cleared, the request connection's word cleared; the counter
// stepped.
void SignOnTest::patterned_for_failure() {
    f.put8(kSignOn + 40, 0xA5);
    f.put32(kSignOn + 96, 0xA5A5A5A5);
    f.put32(kSignOn + 12, 0xA5A5A5A5);
}
void SignOnTest::failed(test_support::GuestWrites& w, u32 detail) {
    w.u32(kSignOn + 4, 2).u32(kSignOn + 8, detail).u32(kSignOn + 12, 0xFFFFFFFF).u8(kSignOn + 40, 0);
    w.u32(kSignOn + 96, 0).u32(kSignOn + 28, 0).u32(kSignOn + 92, f.u32(kSignOn + 92) + 1);
    if (f.u32(kSignOn + 44) != 0) w.u32(kSignOn + 44, 0);
    if (f.u32(service + 148) != 0) w.u32(service + 148, 0);
}
// The test's host lookup's answer in the blocks at `at`: the host record's
// list word, the list of one address (its second word 0) and the address.
void SignOnTest::answered(test_support::GuestWrites& w, u32 at) {
    constexpr u32 kBlock = TranslatedFixture::block_size(16);
    const u32 list = at + kBlock, address = list + kBlock;
    w.u32(at + 12, list).u32(list, address).u32(list + 4, 0).u32(address, kAddress);
}

TEST_F(SignOnTest, SignOnSteps) {
    sign_on_state(1);
    // Each wait counts a retry and an update; the fourth moves on, its
    // retry counter back to 0.
    for (u32 n = 1; n <= 4; ++n) {
        test_support::GuestWrites want;
        want.u32(kSignOn + 92, n);
        if (n < 4) want.u32(kSignOn + 96, n);
        else want.u32(kSignOn + 96, 0).u32(kSignOn + 28, 2);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x438140, kSignOn, {});
        EXPECT_TRUE(diff.wrote(want)) << n;
    }
    EXPECT_EQ(f.u32(kSignOn + 28), 2u) << "the fourth update";
    EXPECT_EQ(f.u32(kSignOn + 96), 0u);
    struct Case {
        const char* name;
        u32 state;
        std::uint8_t open;
        u32 client_state, outstanding, status, updates;
        std::vector<u32> other;  // the event record at 0x836130
        u32 state_after;
        std::vector<u32> event_after;
    };
    const Case cases[] = {
        {"client not ready", 2, 0, 1, 0, 0, 0, {0, 0}, 0, {2, 38, 0xFFFFFFFF}},
        {"client not ready, {2, 3} at 0x836130", 2, 0, 1, 0, 0, 0, {2, 3}, 0, {2, 3, 0xFFFFFFFF}},
        {"700, client open", 5, 1, 2, 0, 700, 0, {0, 0}, 7, {1, 0, 0xFFFFFFFF}},
        {"700", 5, 0, 2, 0, 700, 0, {0, 0}, 6, {1, 0, 0xFFFFFFFF}},
        {"716", 5, 0, 2, 0, 716, 0, {0, 0}, 0, {2, 45, 0xFFFFFFFF}},
        {"701", 5, 0, 2, 0, 701, 0, {0, 0}, 0, {2, 38, 0xFFFFFFFF}},
        {"701, {2, 3} at 0x836130", 5, 0, 2, 0, 701, 0, {2, 3}, 0, {2, 3, 0xFFFFFFFF}},
        {"outstanding at 1,200", 5, 0, 2, 1, 0, 1200, {0, 0}, 5, {1, 0, 0xFFFFFFFF}},
        {"outstanding at 1,201", 5, 0, 2, 1, 0, 1201, {0, 0}, 0, {2, 38, 0xFFFFFFFF}},
    };
    for (const Case& c : cases) {
        const bool fails = c.event_after[0] == 2;
        // The client-open flag is read at a reply of 700 alone: elsewhere it
        // holds a pattern, as do the retry counter and, where the step fails,
        // the event's last word; a result object is held: so that each of a
        // failure's clears, its reset and its release shows.
        sign_on_state(c.state, c.status == 700 ? c.open : 0xA5);
        f.put32(kSignOn + 96, 0xA5A5A5A5);
        if (fails) f.put32(kSignOn + 12, 0xA5A5A5A5);
        const u32 result = counted(1);
        f.put32(kSignOn + 44, result);
        f.put32(kSignOn + 92, c.updates);
        f.put32(net_client + 160, c.client_state);
        f.put32(0x836130, c.other[0]);
        f.put32(0x836134, c.other[1]);
        const u32 conn = connection(c.outstanding, c.status);
        f.put32(service + 148, conn);
        // The counter stepped and the state moved; a failure resets the
        // event with its kind and detail, clears the flag, the retry
        // counter and the state, lets the result object go and deletes the
        // request connection (the deleter marks each).
        test_support::GuestWrites want;
        want.u32(kSignOn + 92, c.updates + 1);
        if (c.state_after != c.state) want.u32(kSignOn + 28, c.state_after);
        if (fails) {
            want.u32(kSignOn + 4, 2).u32(kSignOn + 8, c.event_after[1]).u32(kSignOn + 12, 0xFFFFFFFF);
            want.u8(kSignOn + 40, 0).u32(kSignOn + 96, 0).u32(kSignOn + 44, 0).u32(result + 4, 0xDDDD);
            want.u32(service + 148, 0).u32(conn + 4, 0xDDDD);
        }
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x438140, kSignOn, {});
        EXPECT_TRUE(diff.wrote(want)) << c.name;
        EXPECT_EQ(f.u32(kSignOn + 28), c.state_after) << c.name;
        EXPECT_EQ(event(kSignOn), c.event_after) << c.name;
        if (c.event_after[0] == 2) { EXPECT_EQ(f.u32(service + 148), 0u) << c.name << ": the connection deleted"; }
        EXPECT_EQ(f.u32(kSignOn + 92), c.updates + 1) << c.name;
    }
    // State 6 opens the library client's connection to the client host.
    // A client already holding a connection opens none, and the sign-on
    // fails (reason 700) either way; but only a host that resolves hands
    // the client the sign-on's result object, which then outlives the
    // sign-on's own reference.
    for (const u32 answers : {1u, 0u}) {
        sign_on_state(6);
        const u32 result = counted(1);
        f.put32(kSignOn + 44, result);
        const u32 client = f.bump(52);
        f.put32(service + 140, client);
        f.put32(client + 44, counted(1));
        f.put32(net_client + 160, 2);
        f.put32(service + 148, connection(0, 0));
        f.put32(0x836130, 0);
        host_answers = answers;
        lookups.clear();
        deleted.clear();
        // The step's failure, the connection deleted; a resolved host gives
        // the lookup's answer, then the open's endpoint built and let go
        // after it, the client holding the result object, which keeps its
        // count; else the result object let go.
        patterned_for_failure();
        // (Over 0xCC: the blocks the lookup and the open take alone.)
        constexpr u32 kAnswer = 3 * TranslatedFixture::block_size(16);
        constexpr u32 kOpened = TranslatedFixture::block_size(40) + TranslatedFixture::block_size(8);
        const u32 at = f.heap_next;
        if (answers != 0)
            for (u32 a = at; a < at + kAnswer + kOpened; ++a) f.put8(a, 0xCC);
        test_support::GuestWrites want;
        failed(want, 38);
        want.u32(f.u32(service + 148) + 4, 0xDDDD);
        if (answers != 0) {
            answered(want, at);
            opened_endpoint(want, at + kAnswer);
            want.u32(client + 48, result);
        } else {
            want.u32(result + 4, 0xDDDD);
        }
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x438140, kSignOn, {});
        EXPECT_TRUE(diff.wrote(want)) << answers;
        EXPECT_EQ(lookups, std::vector<u32>{0x628018}) << answers;
        EXPECT_EQ(event(kSignOn), (std::vector<u32>{2, 38, 0xFFFFFFFF})) << answers;
        EXPECT_EQ(f.u32(client + 48), answers != 0 ? result : 0u) << answers;
        EXPECT_EQ(std::count(deleted.begin(), deleted.end(), result), answers != 0 ? 0 : 1) << answers;
    }
    host_answers = 1;
    // The connection step: a name that does not resolve, or no memory for
    // the connection, fails the sign-on in state 3 (reason 700).
    for (const u32 refused : {0u, 92u}) {
        sign_on_state(2);
        f.put32(net_client + 160, 2);
        f.put32(0x836130, 0);
        host_answers = refused == 0 ? 0 : 1;
        refuse_size = refused;
        lookups.clear();
        // The failure in state 3 (nothing held to let go); a resolved name
        // gives the lookup's answer first.
        patterned_for_failure();
        const u32 at = f.heap_next;
        if (refused != 0)
            for (u32 a = at; a < at + 3 * TranslatedFixture::block_size(16); ++a) f.put8(a, 0xCC);
        test_support::GuestWrites want;
        failed(want, 38);
        if (refused != 0) answered(want, at);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x438140, kSignOn, {});
        EXPECT_TRUE(diff.wrote(want)) << refused;
        EXPECT_EQ(lookups, std::vector<u32>{0x628038}) << refused;
        EXPECT_EQ(event(kSignOn), (std::vector<u32>{2, 38, 0xFFFFFFFF})) << refused;
        EXPECT_EQ(f.u32(service + 148), 0u) << refused;
    }
    refuse_size = 0;
    host_answers = 1;
    // The completion poll.
    const u32 context = f.bump(8);
    f.put32(service + 144, context);
    f.registers.esi = 0;
    const auto none = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4388A0, 0, {0}).eax & 0xFF, 0u);
    EXPECT_TRUE(none.wrote(test_support::GuestWrites())) << "no handle";
    const u32 handle = f.bump(8), s = stream(0, 1);
    f.put32(s + 4, 1);
    f.put32(s + 28, 1);
    f.put32(handle, 1);
    f.put32(handle + 4, s);
    f.registers.esi = handle;
    const auto running = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4388A0, 0, {0}).eax & 0xFF, 0u);
    EXPECT_TRUE(running.wrote(test_support::GuestWrites())) << "a running handle";
    EXPECT_EQ(f.u32(handle + 4), s) << "a running handle left alone";
    f.put32(handle, 2);
    // Complete: the reply read (the empty stream's failed read marks it;
    // the context's status word is left), then the handle released, its
    // words cleared and the stream let go.
    const auto complete = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4388A0, 0, {0});
    EXPECT_TRUE(complete.wrote(
        test_support::GuestWrites().u32(handle, 0).u32(handle + 4, 0).u32(s + 4, 0xDDDD).u8(s + 32, 1)));
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(f.u32(handle), 0u) << "released";
}

// Without the service object every running state, 2 to 7, fails at once
// (reason 700) and runs none of its step; the wait of state 1 needs none.
TEST_F(SignOnTest, WithoutTheServiceEveryRunningStateFails) {
    f.put32(kServiceWord, 0);
    for (const u32 state : {0u, 1u, 2u, 5u, 6u, 7u}) {
        SCOPED_TRACE(state);
        sign_on_state(state, 1);
        f.put32(kSignOn + 92, 0x31);
        f.put32(0x836130, 0);
        f.put32(0x836134, 0);
        const bool running = state >= 2 && state <= 7;
        // The counter stepped; state 1 counts a retry; a running state
        // fails: the event (kind 2, detail 38), the state back to 0, the
        // client-open flag cleared.
        test_support::GuestWrites want;
        want.u32(kSignOn + 92, 0x32);
        if (state == 1) want.u32(kSignOn + 96, 1);
        if (running) want.u32(kSignOn + 4, 2).u32(kSignOn + 8, 38).u32(kSignOn + 28, 0).u8(kSignOn + 40, 0);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x438140, kSignOn, {});
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(f.u32(kSignOn + 28), running ? 0u : state);
        EXPECT_EQ(event(kSignOn), running ? (std::vector<u32>{2, 38, 0xFFFFFFFF}) : (std::vector<u32>{1, 0, 0xFFFFFFFF}));
        EXPECT_EQ(f.u32(kSignOn + 92), 0x32u);
    }
    // With the service, state 0 runs no step either.
    f.put32(kServiceWord, service);
    sign_on_state(0, 1);
    const auto idle = test_support::GuestDiff::writable(f.memory);
    f.run(0x438140, kSignOn, {});
    EXPECT_TRUE(idle.wrote(test_support::GuestWrites().u32(kSignOn + 92, 1)));
    EXPECT_EQ(f.u32(kSignOn + 28), 0u);
    EXPECT_EQ(event(kSignOn), (std::vector<u32>{1, 0, 0xFFFFFFFF}));
}

// The sign-on request's start: nothing without the service or a ready
// client, nothing for an index outside the stored table; a stored entry's
// name is taken first, and without a connection nothing starts either. The
// connection step and the second host's open answer 0 without the service.
TEST_F(SignOnTest, RequestStartRefusals) {
    for (u32 i = 0; i < 8; ++i) put_text(kNames + 16 * i, "slot" + std::to_string(i));
    f.block(0x85DEC0, 0x10);
    f.put32(0x85DEC8, 0x5151);  // the library client made already
    struct Case {
        const char* what;
        bool service;
        u32 client_state;
        i32 index;
        std::string name_after;
        bool client_taken;
    };
    const Case cases[] = {
        {"no service", false, 2, 7, "own", false},   {"client not ready", true, 1, 7, "own", false},
        {"index -2", true, 2, -2, "own", true},       {"index 8", true, 2, 8, "own", true},
        {"index 7, no connection", true, 2, 7, "slot7", true},
        {"index -1, no connection", true, 2, -1, "own", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_text(kSignOn + 52, "own");
        f.put32(kSignOn + 88, static_cast<u32>(c.index));
        f.put32(kServiceWord, c.service ? service : 0);
        f.put32(net_client + 160, c.client_state);
        f.put32(service + 140, 0x77);
        f.put32(service + 148, 0);
        // Once the client is taken: a new request result object (its vtable,
        // one reference, +8 and +12 clear; the rest of its block left) held
        // at +44 over the one held before, which goes; a stored entry's name
        // copied in.
        test_support::GuestWrites want;
        if (c.client_taken) {
            const u32 result = f.heap_next, held = f.u32(kSignOn + 44);
            fill_block_to_come(result, 168);
            want.u32(service + 140, 0x5151).u32(kSignOn + 44, result);
            want.u32(result, kResultVtable).u32(result + 4, 1).u32(result + 8, 0).u32(result + 12, 0);
            if (held != 0) want.u32(held + 4, 0xDDDD);
            if (c.name_after != "own") want.text(kSignOn + 52, c.name_after);
        }
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x438650, 0, {}, kSignOn).eax & 0xFF, 0u);
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(text_at(kSignOn + 52, 16), c.name_after);
        EXPECT_EQ(f.u32(service + 140), c.client_taken ? 0x5151u : 0x77u);
    }
    const u32 byte = f.bump(4);
    f.put32(kServiceWord, 0);
    for (const u32 routine : {0x438550u, 0x438760u}) {
        SCOPED_TRACE(::testing::Message() << std::hex << routine);
        f.put8(byte, 0xEE);
        lookups.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        if (routine == 0x438550) {
            f.registers.edi = byte;
            f.run(routine, 0, {});
        } else {
            f.registers.esi = byte;
            f.run(routine, 0, {kSignOn});
        }
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(byte, 0)));
        EXPECT_TRUE(lookups.empty());
    }
    f.put32(kServiceWord, service);
}

// The state-7 success with the skip flag: signed on, the own identifier the
// name's digest, the entry recorded when missing and never past the table.
TEST_F(SignOnTest, SignOnSuccessAndEntries) {
    const u32 client = f.bump(52), cvtable = f.bump(24), conn = f.bump(16);
    f.put32(cvtable + 12, kSlotTwo);
    f.put32(cvtable + 16, kSlotBare);
    f.put32(conn, cvtable);
    f.put32(client + 44, conn);
    f.put32(client + 4, 0xC4);
    f.stand_in(kSlotTwo, 4, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    f.stand_in(kSlotBare, 0, [](TranslatedFixture&, const PcRaceCall&) { return 2u; });
    f.put32(service + 140, client);
    const u32 name = f.bump(16);
    put_text(name, "ann");
    const auto digest = f.run(0x52DCF0, 0, {name});
    const u32 digest_low = digest.eax, digest_high = digest.edx;
    // The lobby query already has its list request out: the sign-on's
    // restart of it changes nothing there.
    f.put32(0x988F40 + 984, 0x1234);
    struct Case {
        const char* name;
        std::vector<std::string> table;
        u32 count;
        u32 slot_written;  // 8: none
    };
    const Case cases[] = {
        {"an empty table", {}, 0, 0},
        {"the name already there", {"bob", "ann"}, 2, 8},
        {"a new name after two", {"bob", "cat"}, 2, 2},
        {"a full table", {"a", "b", "c", "d", "e", "f", "g", "h"}, 8, 8},
    };
    for (const Case& c : cases) {
        for (u32 i = 0; i < 8; ++i) {
            put_text(kNames + 16 * i, i < c.table.size() ? c.table[i] : "");
            put_text(kTexts + 8 * i, i < c.table.size() ? "t" + std::to_string(i) : "");
        }
        sign_on_state(7, 1);
        f.put8(kSignOn + 106, 1);
        f.put32(kSignOn + 24, c.count);
        put_text(kSignOn + 52, "ann");
        put_text(kSignOn + 69, "pw");
        f.put32(service + 144, 0);
        f.put32(service + 148, connection(0, 700));
        f.put8(0x7D68BC, 0);
        f.put8(0x98A5F5, 1);
        // The own identifier, the client-open flag (not read in state 7)
        // and the event's last two words hold patterns, and a result object
        // is held, so that each write of the success shows.
        f.put32(kSignOn + 32, 0xA5A5A5A5);
        f.put32(kSignOn + 36, 0xA5A5A5A5);
        f.put8(kSignOn + 40, 0xA5);
        f.put32(kSignOn + 8, 0xA5A5A5A5);
        f.put32(kSignOn + 12, 0xA5A5A5A5);
        const u32 result = counted(1);
        f.put32(kSignOn + 44, result);
        // The success: the result object let go and its word cleared, the
        // request connection deleted, the name's digest as the own
        // identifier, the flag and the poll byte set, the event reset, the
        // fetch byte cleared, state 8, the entry name and text recorded in
        // slot N when missing, the counter stepped twice (the dispatch and
        // state 8's tick); the first success makes the service-8 context on
        // the library client (its status 0, the client's channel word),
        // which the service's word takes and gives up again.
        test_support::GuestWrites want;
        want.u32(kSignOn + 44, 0).u32(result + 4, 0xDDDD).u32(service + 148, 0).u32(f.u32(service + 148) + 4, 0xDDDD);
        want.u32(kSignOn + 32, digest_low).u32(kSignOn + 36, digest_high).u8(kSignOn + 40, 1).u8(0x7D68BC, 1);
        want.u32(kSignOn + 4, 0).u32(kSignOn + 8, 0).u32(kSignOn + 12, 0xFFFFFFFF).u8(0x98A5F5, 0);
        want.u32(kSignOn + 28, 8).u32(kSignOn + 92, 2);
        if (c.slot_written != 8) want.text(kNames + 16 * c.slot_written, "ann").text(kTexts + 8 * c.slot_written, "pw");
        if (f.u32(client + 8) == 0) {
            const u32 context = f.heap_next;
            want.u32(client + 8, context).u32(context, 0).u32(context + 4, 0xC4);
            f.put32(context, 0xA5A5A5A5);
            f.put32(context + 4, 0xA5A5A5A5);
        }
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x438140, kSignOn, {});
        EXPECT_TRUE(diff.wrote(want)) << c.name;
        EXPECT_EQ(f.u32(kSignOn + 28), 8u) << c.name;
        EXPECT_EQ(event(kSignOn), (std::vector<u32>{0, 0, 0xFFFFFFFF})) << c.name;
        EXPECT_EQ(f.u32(kSignOn + 32), digest_low) << c.name;
        EXPECT_EQ(f.u8(0x7D68BC), 1) << c.name;
        EXPECT_EQ(f.u8(0x98A5F5), 0) << c.name;
        EXPECT_EQ(f.u32(service + 148), 0u) << c.name;
        EXPECT_EQ(f.u32(service + 144), 0u) << c.name << ": the context let go";
        for (u32 i = 0; i < 8; ++i) {
            const std::string want = i == c.slot_written ? "ann" : i < c.table.size() ? c.table[i] : "";
            EXPECT_EQ(text_at(kNames + 16 * i, 16), want) << c.name << " " << i;
        }
        EXPECT_EQ(text_at(kTexts, 8), c.slot_written == 0 ? "pw" : c.table.empty() ? "" : "t0") << c.name;
        // Signed on: the counter grows by 1 a frame and wraps past 60.
        f.put32(kSignOn + 92, 60);
        const auto wrapping = test_support::GuestDiff::writable(f.memory);
        f.run(0x438140, kSignOn, {});
        EXPECT_TRUE(wrapping.wrote(test_support::GuestWrites().u32(kSignOn + 92, 0))) << c.name;
        EXPECT_EQ(f.u32(kSignOn + 92), 0u) << c.name;
    }
    // In state 8 while the event kind is 1 the counter counts twice.
    f.put32(kSignOn + 4, 1);
    f.put32(kSignOn + 92, 10);
    const auto twice = test_support::GuestDiff::writable(f.memory);
    f.run(0x438140, kSignOn, {});
    EXPECT_TRUE(twice.wrote(test_support::GuestWrites().u32(kSignOn + 92, 12)));
    f.put32(kSignOn + 92, 59);
    const auto wraps = test_support::GuestDiff::writable(f.memory);
    f.run(0x438140, kSignOn, {});
    EXPECT_TRUE(wraps.wrote(test_support::GuestWrites().u32(kSignOn + 92, 0))) << "60, then 61 wraps";
}

// The stored entry table: the count up to the first empty name, the copy
// out, append and removal; the selection of an entry.
TEST_F(SignOnTest, StoredEntryTable) {
    const u32 buffer = f.bump(128);
    struct Count {
        const char* name;
        std::vector<std::string> table;
        u32 count;
    };
    const Count counts[] = {
        {"slots 0, 1 and 3", {"a", "b", "", "d"}, 2},
        {"a full table", {"a", "b", "c", "d", "e", "f", "g", "h"}, 8},
        {"empty", {}, 0},
    };
    for (const Count& c : counts) {
        for (u32 i = 0; i < 8; ++i) put_text(kNames + 16 * i, i < c.table.size() ? c.table[i] : "");
        for (u32 i = 0; i < 128; ++i) f.put8(buffer + i, 'x');
        f.put32(kCountWord, 0xA5A5A5A5);
        const auto copied = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x438900, kSignOn, {buffer});
        EXPECT_EQ(r.eax, c.count) << c.name;
        EXPECT_EQ(r.removed, 4u);
        // Each counted name with its NUL; a NUL only at the start of every
        // further slot.
        test_support::GuestWrites want;
        want.u32(kCountWord, c.count);
        for (u32 i = 0; i < 8; ++i) {
            if (i < c.count)
                want.text(buffer + 16 * i, c.table[i]);
            else
                want.u8(buffer + 16 * i, 0);
        }
        EXPECT_TRUE(copied.wrote(want)) << c.name;
    }
    // Removal of slot 0 of three; a name not there changes nothing; the
    // same again removes nothing more. The slots past the count hold names,
    // so the NUL stored at the start of each shows.
    const std::vector<std::string> three = {"a", "b", "c"};
    for (u32 i = 0; i < 8; ++i) {
        put_text(kNames + 16 * i, i < 3 ? three[i] : "z" + std::to_string(i));
        put_text(kTexts + 8 * i, i < 3 ? "t" + three[i] : "");
    }
    f.put32(kCountWord, 3);
    put_text(kEntry + 20, "a");
    const auto removed = test_support::GuestDiff::writable(f.memory);
    f.run(0x4392B0, 0, {}, kEntry);
    {
        test_support::GuestWrites want;
        want.text(kNames, "b").text(kTexts, "tb").text(kNames + 16, "c").text(kTexts + 8, "tc");
        for (u32 i = 2; i < 8; ++i) want.u8(kNames + 16 * i, 0);
        EXPECT_TRUE(removed.wrote(want)) << "the count word kept";
    }
    EXPECT_EQ(f.run(0x438900, kSignOn, {buffer}).eax, 2u);
    const auto not_there = test_support::GuestDiff::writable(f.memory);
    f.run(0x4392B0, 0, {}, kEntry);
    EXPECT_TRUE(not_there.wrote(test_support::GuestWrites())) << "a name not there";
    // Append after the count; a full table takes nothing (text slot 0 kept).
    put_text(kEntry + 20, "dee");
    put_text(kEntry + 37, "td");
    f.registers.esi = kEntry;
    const auto appended = test_support::GuestDiff::writable(f.memory);
    f.run(0x439270, 0, {});
    EXPECT_TRUE(appended.wrote(test_support::GuestWrites().text(kNames + 32, "dee").text(kTexts + 16, "td")))
        << "the count word kept";
    f.put32(kCountWord, 8);
    const auto full = test_support::GuestDiff::writable(f.memory);
    f.run(0x439270, 0, {});
    EXPECT_TRUE(full.wrote(test_support::GuestWrites()));
    EXPECT_EQ(text_at(kTexts, 8), "tb");
    // Selection: the same index twice sets the skip byte; without a network
    // client the sign-on fails with 700.
    f.put32(kSignOn + 88, 0xFFFFFFFF);
    // The fields a selection writes hold other values, so that each write
    // shows.
    const auto patterned = [this] {
        for (const u32 b : {40u, 41u, 106u}) f.put8(kSignOn + b, 0xA5);
        for (const u32 o : {4u, 8u, 12u, 28u, 92u, 96u}) f.put32(kSignOn + o, 0xA5A5A5A5);
        f.put8(0x7D68BD, 0);
    };
    for (const std::uint8_t skip : {0, 1}) {
        // The index stored and the skip byte from the one before; the two
        // flag bytes cleared and the poll byte set; the counters cleared,
        // state 1, the event reset and started.
        patterned();
        test_support::GuestWrites want;
        if (skip == 0) want.u32(kSignOn + 88, 1);
        want.u8(kSignOn + 106, skip).u8(kSignOn + 40, 0).u8(kSignOn + 41, 0).u8(0x7D68BD, 1);
        want.u32(kSignOn + 92, 0).u32(kSignOn + 96, 0).u32(kSignOn + 28, 1);
        want.u32(kSignOn + 4, 1).u32(kSignOn + 8, 0).u32(kSignOn + 12, 0xFFFFFFFF);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x438A80, kSignOn, {1});
        EXPECT_TRUE(diff.wrote(want)) << int{skip};
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(f.u8(kSignOn + 106), skip);
        EXPECT_EQ(f.u32(kSignOn + 28), 1u);
        EXPECT_EQ(event(kSignOn), (std::vector<u32>{1, 0, 0xFFFFFFFF}));
        EXPECT_EQ(f.u8(0x7D68BD), 1);
    }
    f.put32(service + 8, 0);
    // Without a network client: the index, the skip byte, the flag bytes
    // and the poll byte as before, then the failure: the retry counter and
    // the state cleared, the result object let go, the event {2, 38}; the
    // update counter left.
    patterned();
    const u32 result = counted(1);
    f.put32(kSignOn + 44, result);
    f.put32(service + 148, 0);
    test_support::GuestWrites failing;
    failing.u32(kSignOn + 88, 2).u8(kSignOn + 106, 0).u8(kSignOn + 40, 0).u8(kSignOn + 41, 0).u8(0x7D68BD, 1);
    failing.u32(kSignOn + 96, 0).u32(kSignOn + 28, 0).u32(kSignOn + 44, 0).u32(result + 4, 0xDDDD);
    failing.u32(kSignOn + 4, 2).u32(kSignOn + 8, 38).u32(kSignOn + 12, 0xFFFFFFFF);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x438A80, kSignOn, {2});
    EXPECT_TRUE(diff.wrote(failing));
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(event(kSignOn), (std::vector<u32>{2, 38, 0xFFFFFFFF}));
    EXPECT_EQ(f.u32(kSignOn + 28), 0u);
}

// The entry request object: built, reset and destroyed; its update by
// operation and reply, the time-out and its endings.
TEST_F(SignOnTest, EntryRequest) {
    for (u32 b = 0; b < 88; ++b) f.put8(kEntry + b, 0xAB);
    f.registers.esi = kEntry;
    // Over 0xAB: the vtable, the event record {0, 0, -1} and the chain's
    // link of the base, the result reference, the operation and the issued
    // flag; the texts and the counter left.
    const auto building = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x438D80, 0, {}).eax, kEntry);
    EXPECT_TRUE(building.wrote(test_support::GuestWrites()
                                   .u32(kEntry, 0x628058)
                                   .u32(kEntry + 4, 0)
                                   .u32(kEntry + 8, 0)
                                   .u32(kEntry + 12, 0xFFFFFFFF)
                                   .u32(kEntry + 16, 0)
                                   .u32(kEntry + 72, 0)
                                   .u32(kEntry + 80, 0)
                                   .u8(kEntry + 84, 0)));
    EXPECT_EQ(f.u32(kEntry), 0x628058u);
    EXPECT_EQ(event(kEntry), (std::vector<u32>{0, 0, 0xFFFFFFFF}));
    EXPECT_EQ(f.u32(kEntry + 72), 0u);
    EXPECT_EQ(f.u32(kEntry + 80), 0u);
    EXPECT_EQ(f.u8(kEntry + 84), 0);
    f.put32(kEntry + 76, 9);
    // The reset: the event record, the counter, the issued flag and the
    // operation, each holding another value; a held result object stays.
    f.put32(kEntry + 4, 2);
    f.put32(kEntry + 8, 41);
    f.put32(kEntry + 12, 5);
    f.put32(kEntry + 72, 0x7A5C);
    f.put32(kEntry + 80, 3);
    f.put8(kEntry + 84, 1);
    const auto resetting = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x438DC0, kEntry, {}).eax, 0u);
    EXPECT_TRUE(resetting.wrote(test_support::GuestWrites()
                                    .u32(kEntry + 4, 0)
                                    .u32(kEntry + 8, 0)
                                    .u32(kEntry + 12, 0xFFFFFFFF)
                                    .u32(kEntry + 76, 0)
                                    .u32(kEntry + 80, 0)
                                    .u8(kEntry + 84, 0)));
    EXPECT_EQ(f.u32(kEntry + 76), 0u);
    f.put32(kEntry + 72, 0);
    put_text(kEntry + 20, "ann");
    put_text(kEntry + 37, "pw");
    for (u32 i = 0; i < 8; ++i) put_text(kNames + 16 * i, i == 0 ? "ann" : i == 1 ? "bob" : "");
    struct Case {
        const char* name;
        u32 state, operation, outstanding, status, updates;
        std::uint8_t issued;
        std::vector<u32> event_after;
        u32 operation_after, updates_after;
        std::string slot0, slot1;
    };
    const Case cases[] = {
        {"idle", 0, 1, 0, 0, 5, 1, {0, 0, 0xFFFFFFFF}, 1, 5, "ann", "bob"},
        {"finished", 2, 1, 0, 0, 5, 1, {2, 0, 0xFFFFFFFF}, 1, 5, "ann", "bob"},
        {"operation 1, 700", 1, 1, 0, 700, 5, 1, {0, 0, 0xFFFFFFFF}, 0, 6, "ann", "bob"},
        {"operation 1, 707", 1, 1, 0, 707, 5, 1, {2, 43, 0xFFFFFFFF}, 0, 5, "ann", "bob"},
        {"operation 1, 709", 1, 1, 0, 709, 5, 1, {2, 44, 0xFFFFFFFF}, 0, 5, "ann", "bob"},
        {"operation 2, 704", 1, 2, 0, 704, 5, 1, {0, 0, 0xFFFFFFFF}, 0, 5, "bob", ""},
        {"operation 2, 700", 1, 2, 0, 700, 5, 1, {0, 0, 0xFFFFFFFF}, 0, 6, "bob", ""},
        {"operation 2, 701", 1, 2, 0, 701, 5, 1, {2, 40, 0xFFFFFFFF}, 0, 5, "ann", "bob"},
        {"operation 3, 700", 1, 3, 0, 700, 5, 1, {0, 0, 0xFFFFFFFF}, 0, 6, "ann", "bob"},
        {"operation 4, 700", 1, 4, 0, 700, 5, 1, {0, 0, 0xFFFFFFFF}, 0, 6, "ann", "bob"},
        {"operation 3, 701", 1, 3, 0, 701, 5, 1, {2, 42, 0xFFFFFFFF}, 0, 5, "ann", "bob"},
        {"operation 4, 701", 1, 4, 0, 701, 5, 1, {2, 41, 0xFFFFFFFF}, 0, 5, "ann", "bob"},
        {"busy at 1,200", 1, 1, 1, 0, 1200, 0, {1, 0, 0xFFFFFFFF}, 1, 1201, "ann", "bob"},
        {"busy on the 1,202nd update", 1, 1, 1, 0, 1201, 0, {2, 39, 0xFFFFFFFF}, 0, 1202, "ann", "bob"},
        {"a completion on it", 1, 1, 0, 700, 1201, 1, {2, 0, 0xFFFFFFFF}, 0, 1202, "ann", "bob"},
    };
    for (const Case& c : cases) {
        const bool ended = c.state == 1 && (c.status != 0 || c.updates > 1200);
        // Two stored entries with their texts; the slots past the count hold
        // names, so that a removal's NUL at the start of each shows.
        for (u32 i = 0; i < 8; ++i) {
            put_text(kNames + 16 * i, i == 0 ? "ann" : i == 1 ? "bob" : "z" + std::to_string(i));
            put_text(kTexts + 8 * i, i < 2 ? "t" + std::to_string(i) : "");
        }
        f.put32(kCountWord, 2);
        f.put32(kEntry + 4, c.state);
        // Where the request ends, the event's last two words hold a pattern
        // so that its reset shows.
        f.put32(kEntry + 8, ended ? 0xA5A5A5A5 : 0);
        f.put32(kEntry + 12, ended ? 0xA5A5A5A5 : 0xFFFFFFFF);
        f.put32(kEntry + 80, c.operation);
        f.put32(kEntry + 76, c.updates);
        f.put8(kEntry + 84, c.issued);
        const u32 held = counted(1);
        f.put32(kEntry + 72, held);
        const u32 conn = connection(c.outstanding, c.status);
        f.put32(service + 148, conn);
        deleted.clear();
        // The counter stepped where the update reaches its end; an ended
        // request lets its result object go (its word cleared), deletes the
        // connection, resets the event with its state and code, clears the
        // operation and the issued flag; operation 1's success appends the
        // entry after the count, operation 2's success and its 704 remove
        // it (the next entry moved down, a NUL at the start of each slot
        // from the new count on).
        test_support::GuestWrites want;
        if (c.updates_after != c.updates) want.u32(kEntry + 76, c.updates_after);
        if (ended) {
            want.u32(kEntry + 72, 0).u32(held + 4, 0xDDDD).u32(service + 148, 0).u32(conn + 4, 0xDDDD);
            want.u32(kEntry + 4, c.event_after[0]).u32(kEntry + 8, c.event_after[1]).u32(kEntry + 12, 0xFFFFFFFF);
            want.u32(kEntry + 80, c.operation_after);
            if (c.issued != 0) want.u8(kEntry + 84, 0);
            if (c.operation == 1 && c.status == 700) want.text(kNames + 32, "ann").text(kTexts + 16, "pw");
            if (c.operation == 2 && (c.status == 700 || c.status == 704)) {
                want.text(kNames, "bob").text(kTexts, "t1");
                for (u32 i = 1; i < 8; ++i) want.u8(kNames + 16 * i, 0);
            }
        }
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x438DE0, kEntry, {});
        EXPECT_TRUE(diff.wrote(want)) << c.name;
        EXPECT_EQ(event(kEntry), c.event_after) << c.name;
        EXPECT_EQ(f.u32(kEntry + 80), c.operation_after) << c.name;
        EXPECT_EQ(f.u32(kEntry + 76), c.updates_after) << c.name;
        EXPECT_EQ(text_at(kNames, 16), c.slot0) << c.name;
        EXPECT_EQ(text_at(kNames + 16, 16), c.slot1) << c.name;
        EXPECT_EQ(f.u32(service + 148), ended ? 0u : conn) << c.name;
        if (ended) {
            EXPECT_EQ(deleted, (std::vector<u32>{held, conn}))
                << c.name << ": the result object let go, then the connection deleted, never polled again";
        }
    }
    // Operation 1 with 700 appends the entry after the count.
    EXPECT_EQ(text_at(kNames + 32, 16), "ann");
    // No service object, and no memory for a connection: reason 700.
    for (const bool no_service : {true, false}) {
        f.put32(kServiceWord, no_service ? 0 : service);
        f.put32(service + 148, 0);
        refuse_size = no_service ? 0 : 92;
        f.put32(kEntry + 4, 1);
        f.put32(kEntry + 80, 1);
        // Finished with 700: state 2, code 39 (operation 1), the operation
        // cleared, the event's last words (a pattern here) reset, nothing
        // held to let go; without memory the lookup's answer comes first.
        f.put32(kEntry + 8, 0xA5A5A5A5);
        f.put32(kEntry + 12, 0xA5A5A5A5);
        const u32 at = f.heap_next;
        if (!no_service)
            for (u32 a = at; a < at + 3 * TranslatedFixture::block_size(16); ++a) f.put8(a, 0xCC);
        test_support::GuestWrites want;
        want.u32(kEntry + 4, 2).u32(kEntry + 8, 39).u32(kEntry + 12, 0xFFFFFFFF).u32(kEntry + 80, 0);
        if (!no_service) answered(want, at);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x438DE0, kEntry, {});
        EXPECT_TRUE(diff.wrote(want)) << no_service;
        EXPECT_EQ(event(kEntry), (std::vector<u32>{2, 39, 0xFFFFFFFF})) << no_service;
    }
    // After a completion of 700 the request runs on with no operation and
    // no connection: with memory the next update makes the connection and
    // keeps it, issuing nothing and finishing nothing.
    refuse_size = 0;
    f.put32(kServiceWord, service);
    f.put32(service + 148, 0);
    f.put32(kEntry + 4, 1);
    f.put32(kEntry + 8, 0);
    f.put32(kEntry + 80, 0);
    f.put32(kEntry + 76, 7);
    f.put8(kEntry + 84, 0);
    lookups.clear();
    // The lookup's answer, then the connection (over 0xCC, as its endpoint)
    // held by the service, the counter stepped; nothing more.
    const u32 at = f.heap_next, made = at + 3 * TranslatedFixture::block_size(16);
    const u32 endpoint = made + TranslatedFixture::block_size(92);
    for (u32 a = at; a < endpoint + TranslatedFixture::block_size(40) + TranslatedFixture::block_size(8); ++a)
        f.put8(a, 0xCC);
    test_support::GuestWrites runs_on;
    answered(runs_on, at);
    built_connection(runs_on, made, endpoint);
    runs_on.u32(service + 148, made).u32(kEntry + 76, 8);
    const auto made_diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x438DE0, kEntry, {});
    EXPECT_TRUE(made_diff.wrote(runs_on));
    EXPECT_NE(f.u32(service + 148), 0u) << "the connection made";
    EXPECT_EQ(lookups, std::vector<u32>{0x628038});
    EXPECT_EQ(f.u8(kEntry + 84), 0) << "nothing issued";
    EXPECT_EQ(event(kEntry), (std::vector<u32>{1, 0, 0xFFFFFFFF}));
    EXPECT_EQ(f.u32(kEntry + 76), 8u);
    f.put32(service + 148, 0);

    // The destructor lets its result object go; freed with bit 0 only.
    f.put32(kServiceWord, service);
    f.stand_in(0x5801A7, 0);
    for (const u32 flags : {0u, 1u}) {
        const u32 held = counted(1);
        f.put32(kEntry + 72, held);
        f.put32(kEntry, 0x628058);
        deleted.clear();
        f.calls.clear();
        const auto destroying = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x438DA0, kEntry, {flags});
        EXPECT_TRUE(destroying.wrote(
            test_support::GuestWrites().u32(held + 4, 0xDDDD).u32(kEntry + 72, 0).u32(kEntry, 0x627C30)))
            << flags;
        EXPECT_EQ(r.eax, kEntry);
        EXPECT_EQ(deleted, std::vector<u32>{held});
        EXPECT_EQ(f.u32(kEntry), 0x627C30u);
        EXPECT_EQ(f.calls_to(0x5801A7).size(), flags) << flags;
    }
}

// What only the player's own executable settles, when VLR_TEST_GAME_ROOT
// names an installation: the classes of the record request, its query,
// page and entry, the sign-on object with its interface part, the result
// object, the entry request object (its deleting destructor, reset and
// update in slots 0 to 2), the request connection and the library client;
// the host names, the log's texts and the stored entry table.

// A start through the real set-up steps: the update of state 2 finds the
// client ready, resolves the service host, makes the request connection
// (281, port 3074), starts the sign-on request (a kind 10 set-up message
// whose identity hash is the entry name's) and starts the connection in the
// same update, ending in state 5; the next update waits on the reply. Under
// the set-up steps the message and stream constructors, the random source,
// the hash library and the socket wrapper's slots stand in.
TEST_F(SignOnTest, AStartThroughTheSetUpSteps) {
    sign_on_state(2);
    f.put32(net_client + 160, 2);
    f.put32(kSignOn + 88, 0xFFFFFFFF);
    f.block(0x85DE00, 0x100);
    f.put32(0x85DEB8, kRandomSourceObject);
    random_bytes_use(f, [](vlrx86::Cpu& cpu, u32, u32 at, u32 count) {
        for (u32 i = 0; i < count; ++i) vlrx86::wr8(cpu, at + i, static_cast<std::uint8_t>(0x40 + i));
    });
    f.stand_in(0x55C690, 8, [](TranslatedFixture& x, const PcRaceCall& c) {
        x.put32(c.ecx, kMessageVtable);
        x.put32(c.ecx + 4, 0);
        x.put8(c.ecx + 8, static_cast<std::uint8_t>(c.args[0]));
        for (u32 slot : {12u, 16u}) {
            const u32 st = x.bump(36), data = x.bump(64);
            x.put32(st, kStreamVtable);
            x.put32(st + 4, 1);
            x.put32(st + 8, data);
            x.put32(st + 12, 64);
            x.put32(st + 16, 1);
            x.put32(st + 20, 1);
            x.put32(st + 24, 1);
            x.put32(st + 28, 1);
            x.put8(st + 32, 0);
            x.put8(st + 33, static_cast<std::uint8_t>(c.args[1]));
            x.put8(data, c.args[1] != 0 ? 1 : 0);
            x.put32(c.ecx + slot, st);
        }
        return c.ecx;
    });
    f.stand_in(0x55C950, 4, [](TranslatedFixture& x, const PcRaceCall& c) {
        const u32 st = x.u32(c.ecx + 12);
        x.put32(c.args[0], st);
        if (st != 0) x.put32(st + 4, x.u32(st + 4) + 1);
        return c.args[0];
    });
    f.image32(0x607EC8, {kDeleter, 0, 0, kSlotTwo, 0, kSlotBare});
    f.image32(0x60A608, {0, kSlotBare, 0, 0, 0, 0, 0, 0, kSlotTwo});
    std::vector<std::string> order;
    f.stand_in(kSlotBare, 0, [&order](TranslatedFixture& x, const PcRaceCall& c) {
        order.push_back(x.u32(c.ecx) == 0x60A608 ? "open" : "start");
        return 0u;
    });
    // The connection's receive (slot 3) has nothing yet; the wrapper's
    // slot 8 sets its mode.
    f.stand_in(kSlotTwo, 4, [&order](TranslatedFixture& x, const PcRaceCall& c) {
        order.push_back(x.u32(c.ecx) == 0x607EC8 ? "receive" : "set " + std::to_string(c.args[0]));
        return 0u;
    });
    put_text(kSignOn + 52, "ann");
    put_text(kSignOn + 69, "pw");
    lookups.clear();
    allocations.clear();
    // The blocks laid out as the heap hands them on, over 0xCC: the
    // lookup's answer; the connection with its endpoint (held by the
    // connection and by the transport its start makes), then the start's
    // fields: the transport, outstanding, the request, the result object
    // (no reference) and the digest of the entry text; the library client
    // made (its vtable, its words cleared) with the service registry that
    // keeps its clean-up; the result object (its vtable, one reference, the
    // sign-on's, +8 and +12 clear). The blocks the request's set-up and
    // start take after it (the set-up message and its streams, the
    // transport and its buffers) are the connection layer's: their bytes
    // are taken as the call left them. The first endpoint registers the
    // library's hash. Outside the heap: the state, the result reference and
    // the counter; the service's library client and connection.
    const u32 at = f.heap_next, laid = at + 3 * TranslatedFixture::block_size(16);
    const u32 endpoint = laid + TranslatedFixture::block_size(92);
    const u32 library = endpoint + TranslatedFixture::block_size(40) + TranslatedFixture::block_size(8);
    const u32 services = library + TranslatedFixture::block_size(52);
    const u32 one = services + TranslatedFixture::block_size(20), two = one + TranslatedFixture::block_size(4);
    const u32 made = two + TranslatedFixture::block_size(8), layer = made + TranslatedFixture::block_size(168);
    for (u32 a = at; a < layer; ++a) f.put8(a, 0xCC);
    const bool hash_free = f.u32(platform::lan::kHashTable) == 0;
    const auto started = test_support::GuestDiff::writable(f.memory);
    f.run(0x438140, kSignOn, {});
    {
        const u32 transport = f.u32(laid + 4), request = f.u32(laid + 20);
        EXPECT_TRUE(transport >= layer && transport < f.heap_next) << std::hex << transport;
        EXPECT_TRUE(request >= layer && request < f.heap_next) << std::hex << request;
        test_support::GuestWrites want;
        answered(want, at);
        built_connection(want, laid, endpoint);
        want.u32(endpoint + 4, 2).u32(laid + 4, transport).u32(laid + 16, 1).u32(laid + 20, request);
        want.u32(laid + 24, made);
        want.bytes(laid + 28, tiger_of("pw"));
        want.u32(library, kClientVtable);
        for (u32 o = 4; o <= 48; o += 4) want.u32(library + o, 0);
        want.u32(services, 0x627FFC).u32(services + 4, two).u32(services + 8, 2).u32(services + 12, 2);
        want.u8(services + 16, 0);
        want.u32(one, 0x438CF0).u32(two, 0x438CF0).u32(two + 4, 0x438CD0);
        want.u32(made, kResultVtable).u32(made + 4, 1).u32(made + 8, 0).u32(made + 12, 0);
        if (hash_free) want.bytes(platform::lan::kHashTable, f.read(0x5ED498, platform::lan::kHashDescriptorSize));
        want.u32(0x85DEC8, library).u32(0x85DEB0, services);
        want.u32(kSignOn + 28, 5).u32(kSignOn + 44, made).u32(kSignOn + 92, 1);
        want.u32(service + 140, library).u32(service + 148, laid);
        for (const auto& [a, v] : started.changed())
            if (a >= layer && a < f.heap_next) want.u8(a, v);
        EXPECT_TRUE(started.wrote(want));
    }
    EXPECT_EQ(f.u32(kSignOn + 28), 5u) << "2 to 5 in one update: states 2, 3 and 4 ran";
    EXPECT_EQ(event(kSignOn), (std::vector<u32>{1, 0, 0xFFFFFFFF})) << "no failure";
    EXPECT_EQ(f.u32(kSignOn + 92), 1u);
    EXPECT_EQ(lookups, std::vector<u32>{0x628038});
    EXPECT_NE(std::find(allocations.begin(), allocations.end(), 92u), allocations.end());
    EXPECT_NE(std::find(allocations.begin(), allocations.end(), 168u), allocations.end());
    const u32 conn = f.u32(service + 148);
    ASSERT_NE(conn, 0u);
    EXPECT_EQ(f.u32(conn + 8), 281u);
    EXPECT_EQ(f.u32(conn + 16), 1u) << "a request outstanding";
    const u32 request = f.u32(conn + 20);
    ASSERT_NE(request, 0u);
    EXPECT_EQ(f.u8(request + 8), 10u) << "the sign-on's set-up message";
    EXPECT_NE(f.u32(conn + 4), 0u) << "the connection made current";
    EXPECT_EQ(order, (std::vector<std::string>{"open", "set 0", "start"}));
    const u32 result = f.u32(kSignOn + 44);
    ASSERT_NE(result, 0u);
    EXPECT_EQ(f.u32(result), 0x628000u);
    EXPECT_EQ(f.u32(conn + 24), result) << "the starter keeps the result object";
    EXPECT_NE(f.u32(service + 140), 0u) << "the library client made";
    // The next update polls the outstanding request: still state 5.
    order.clear();
    const auto waiting = test_support::GuestDiff::writable(f.memory);
    f.run(0x438140, kSignOn, {});
    EXPECT_TRUE(waiting.wrote(test_support::GuestWrites().u32(kSignOn + 92, 2))) << "the counter alone";
    EXPECT_EQ(f.u32(kSignOn + 28), 5u);
    EXPECT_EQ(event(kSignOn), (std::vector<u32>{1, 0, 0xFFFFFFFF}));
    EXPECT_EQ(f.u32(kSignOn + 92), 2u);
    EXPECT_EQ(order, std::vector<std::string>{"receive"}) << "nothing started again";
}

TEST(LanSignOnGameImage, ClassesTextsAndTable) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
    std::vector<std::uint8_t> bytes;
    std::string why;
    ASSERT_TRUE(test_support::read_installed_image(root, bytes, why)) << why;
    auto in_file = [&](u32 a) { return a >= platform::kExeImageBase && a - platform::kExeImageBase < bytes.size(); };
    auto octet = [&](u32 a) { return in_file(a) ? bytes[a - platform::kExeImageBase] : std::uint8_t{0}; };
    auto word = [&](u32 a) { return u32{octet(a)} | u32{octet(a + 1)} << 8 | u32{octet(a + 2)} << 16 | u32{octet(a + 3)} << 24; };
    auto code = [](u32 a) { return a >= 0x401000 && a < 0x596000; };
    for (const u32 vtable : {0x627EE0u, 0x627D2Cu, 0x627D38u, 0x627D20u, 0x627FECu, 0x627FD8u, 0x628004u, 0x628000u,
                             0x628058u, 0x5EBB64u, 0x5EB4A8u})
        EXPECT_TRUE(code(word(vtable))) << std::hex << vtable << ": slot 0";
    for (const u32 vtable : {0x627EE0u, 0x627FECu, 0x628058u})
        for (u32 i = 1; i < 3; ++i) EXPECT_TRUE(code(word(vtable + 4 * i))) << std::hex << vtable << " slot " << i;
    EXPECT_EQ(word(0x628058), 0x438DA0u);
    EXPECT_EQ(word(0x628058 + 4), 0x438DC0u);
    EXPECT_EQ(word(0x628058 + 8), 0x438DE0u);
    for (const u32 text : {0x628038u, 0x628018u, 0x5EB244u, 0x5EB36Cu, 0x5EA6B8u, 0x5EB2ACu, 0x5EB2BCu}) {
        u32 n = 0;
        while (octet(text + n) != 0 && n < 256) ++n;
        EXPECT_LT(n, 256u) << std::hex << text;
    }
    for (const u32 host : {0x628038u, 0x628018u}) EXPECT_NE(octet(host), 0) << std::hex << host;
    // The stored entry table: names of at most 15 characters, texts of 7.
    for (u32 i = 0; i < 8; ++i) {
        u32 n = 0, t = 0;
        while (n < 16 && octet(0x7C205C + 16 * i + n) != 0) ++n;
        while (t < 8 && octet(0x7C20DC + 8 * i + t) != 0) ++t;
        EXPECT_LT(n, 16u) << i;
        EXPECT_LT(t, 8u) << i;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
