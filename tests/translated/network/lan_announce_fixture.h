// The fixture of the hosted session's announcement, the session search and
// the withdraw: the library's client over a scripted connection (its state
// slot answers what a test sets), a request channel whose slots are the
// handles the sender gives, the lobby's globals and listeners mapped where
// the game keeps them, the setting kinds and the connection classes' table
// in the image, and the callees outside the set stood in: the frame's
// ticks, the guest C runtime's wide-string routines, the player records and
// the session start's callees of the session module.
#pragma once

#include <string>
#include <vector>

#include "bridge/guest_heap.h"
#include "bridge/translated_crt.h"
#include "netlib_client_fixture.h"

namespace velora::test {

inline constexpr std::uint32_t kAnnPublisher = 0x988ED4, kAnnWithdraw = 0x988EFC, kAnnSearch = 0x988F1C;
inline constexpr std::uint32_t kAnnGameSession = 0x98A650, kAnnContextWord = 0x98A6FC, kAnnPollCode = 0x98AB04;
inline constexpr std::uint32_t kAnnSettings = 0x77FF90, kAnnPublished = 0x95AD7C, kAnnSlots = 0x95AD88;
inline constexpr std::uint32_t kAnnKinds = 0x780070, kAnnMatrix = 0x77C32C, kAnnFilter = 0x77FFF0;
inline constexpr std::uint32_t kAnnHostCount = 0x659930, kAnnHosts = 0x7DBDB8, kAnnClass = 0x659A54;
inline constexpr std::uint32_t kAnnPublicIp = 0x7D68A0, kAnnLocalIp = 0x7D6894, kAnnCurrent = 0x7D68AC;
inline constexpr std::uint32_t kAnnHostName = 0x830C20, kAnnRaceSettings = 0x65A7A4, kAnnRoomText = 0x65A7B8;

class LanAnnounceTest : public ClientFixture {
protected:
    // The library's context and its objects.
    std::uint32_t ctx = 0, client = 0, channel = 0, service = 0, own_connection = 0;
    std::uint32_t state = 2;   // what the connection's state slot answers
    std::uint32_t ticks = 1;   // game ticks of a frame
    std::uint32_t submits = 0;

    void SetUp() override {
        ClientFixture::SetUp();
        f.module.tib = kNetTib;
        f.block(kNetTib, 64);
        f.put32(kNetTib, kNetEndOfChain);
        f.block(0x735700, 0x304);      // the diagnostic buffer and the stack guard's word
        f.block(0x95AD00, 0x200);      // name texts, what was published, the setting slots
        f.block(0x77FF80, 0xF0);       // the host's settings and the search choices
        f.block(0x830C00, 0x60);       // the host's name and its two marks
        f.block(0x988D00, 0x300);      // the listeners
        f.block(0x98A600, 0x600);      // the game session, its context word, the poll listener
        f.block(0x7D6880, 0x80);       // the session globals
        f.block(0x7D6900, 0x5800);     // the players
        f.block(0x7DBD00, 0x1000);     // the host table
        f.block(0x659900, 0x180);      // host count, LAN state, connection class
        f.block(0x65A780, 0x80);       // race settings and room text
        f.block(0x63AA00, 0x3100);     // the host's messages and colours
        f.block(0x850B00, 0x40);
        std::vector<std::uint32_t> kinds;
        for (std::uint32_t i = 0; i < 16; ++i) kinds.push_back(0x100 + i);
        f.image32(kAnnKinds, kinds);
        f.image(kAnnMatrix, std::vector<std::uint8_t>(18, 0));
        f.image32(0x5EA9C4, {kDeleter});
        // The announcement record's class: its deleting destructor and write.
        f.image32(0x627C78, {0x431CB0, 0x431E80});
        // The channel's messages and a slot marked busy once its request went.
        f.image32(0x60822C, {kDeleter});
        f.stand_in(0x4F1CE0, 4, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx, c.args[0]);
            return c.args[0];
        });
        for (const std::uint32_t crt : {0x5813F3u, 0x581425u, 0x581780u})
            f.stand_in(crt, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
                platform::GuestHeap heap{0x100000, 0x1000};
                std::uint32_t r = 0;
                platform::translated_crt_call(x.memory, heap, c, r);
                return r;
            });
        f.stand_in(0x43FA00, 0, [this](TranslatedFixture&, const PcRaceCall&) { return ticks; });
        f.stand_in(0x433270, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 12; ++i) x.put8(c.ecx + 580 + i, 0);
            return c.ecx;
        });
        // The session start's callees of the session module.
        f.stand_in(0x4F58F0, 0);
        f.stand_in(0x491890, 0);
        f.stand_in(0x453DF0, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            const std::uint32_t n = x.u32(c.ecx + 20), p = 0x7D6958 + 2160 * n;
            x.put32(c.ecx + 24 + 4 * n, p);
            x.put32(c.ecx + 20, n + 1);
            return p;
        });
        f.stand_in(0x4F4590, 0);
        f.stand_in(0x453FE0, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0]; });
        f.stand_in(0x4F46A0, 4);
        f.stand_in(kSlotBare, 0, [this](TranslatedFixture&, const PcRaceCall&) { return state; });
        f.stand_in(kSlotOne, 4, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
        f.stand_in(kSlotDeliver, 8, [this](TranslatedFixture&, const PcRaceCall&) {
            ++submits;
            return 1u;
        });
        make_context();
    }
    void TearDown() override { EXPECT_EQ(f.u32(kNetTib), kNetEndOfChain) << "fs:[0] restored"; }

    std::uint32_t object_with(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> slots) {
        const std::uint32_t vtable = f.bump(24);
        f.put32(vtable, kDeleter);
        for (const auto& [slot, routine] : slots) f.put32(vtable + 4 * slot, routine);
        const std::uint32_t o = f.bump(48);
        f.put32(o, vtable);
        return o;
    }
    // A library connection with its own addresses and its public one.
    std::uint32_t connection(std::uint32_t public_ip, const std::vector<std::uint32_t>& own) {
        const std::uint32_t c = f.bump(40);
        f.put32(c, f.bump(8));
        f.put32(f.u32(c), kDeleter);
        f.put32(c + 4, 1);
        const std::uint32_t data = f.bump(8 * static_cast<std::uint32_t>(own.size()) + 8);
        for (std::size_t i = 0; i < own.size(); ++i) {
            f.put32(data + 8 * static_cast<std::uint32_t>(i), own[i]);
            f.put32(data + 8 * static_cast<std::uint32_t>(i) + 4, 41455);
        }
        f.put32(c + 8, data);
        f.put32(c + 12, static_cast<std::uint32_t>(own.size()));
        f.put32(c + 16, static_cast<std::uint32_t>(own.size()));
        f.put32(c + 20, public_ip);
        f.put32(c + 24, 41455);
        return c;
    }
    // The context: a client over the scripted connection whose request
    // channel is the test's, the service holding this machine's connection,
    // and the announcement record built.
    void make_context() {
        ctx = f.bump(192);
        f.put32(kAnnContextWord, ctx);
        channel = f.bump(128);
        const std::uint32_t deliver = f.bump(16);
        f.put32(deliver + 8, kSlotDeliver);
        const std::uint32_t sender = f.bump(16);
        f.put32(sender, deliver);
        f.put32(channel + 124, sender);
        client = f.bump(64);
        f.put32(client + 4, channel);
        f.put32(client + 12, f.bump(20));
        f.put32(client + 44, object_with({{3, kSlotOne}, {4, kSlotBare}}));
        f.put32(ctx + 140, client);
        service = f.bump(64);
        own_connection = connection(0x01020304, {0x0A00000A});
        f.put32(service + 44, own_connection);
        f.put32(ctx + 8, service);
        f.run(0x431C70, ctx + 12, {});
    }
    // The handle the channel gave for its first free slot, answered with a
    // reply stream of status and kind.
    std::uint32_t answer(std::uint32_t handle, std::uint32_t status, std::uint32_t kind = 0) {
        const std::uint32_t reply = stream(0, 1);
        field(reply, 8, status, 32);
        field(reply, 3, kind, 8);
        f.put32(reply + 4, 1);
        f.put32(handle, 2);
        f.put32(handle + 4, reply);
        return reply;
    }
    void field(std::uint32_t s, std::uint32_t tag, std::uint32_t value, std::uint32_t n) {
        f.run(0x523CD0, s, {tag});
        write_bits(s, value, n);
    }
    std::uint32_t put_text(std::uint32_t at, const std::string& t) {
        for (std::size_t i = 0; i <= t.size(); ++i) f.put8(at + static_cast<std::uint32_t>(i), i < t.size() ? t[i] : 0);
        return at;
    }
    std::string text_at(std::uint32_t at, std::uint32_t most = 64) const {
        std::string s;
        for (std::uint32_t i = 0; i < most && f.u8(at + i) != 0; ++i) s.push_back(static_cast<char>(f.u8(at + i)));
        return s;
    }
    std::u16string wide_at(std::uint32_t at) const {
        std::u16string s;
        while (f.u16(at) != 0) s.push_back(static_cast<char16_t>(f.u16(at))), at += 2;
        return s;
    }
};

}  // namespace velora::test
