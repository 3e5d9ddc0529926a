// The lobby's request objects in the network set, with the library's
// allocation, release and deleting destructors recorded: the record
// request's reset order and construction, the record manager's reset and
// board test, the attachment object's time-out, phase starts, failure and
// refusals, the client close object and the library client's close, the
// category name hash and tables, and the widget record.
#include <tuple>

#include "network_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;

constexpr u32 kRequest = 0x98A708, kAttachment = 0x98AAA0, kClose = 0x98AAE0, kServiceWord = 0x98A6FC;
constexpr u32 kManager = 0x65F0C0, kManagerBytes = 121664;

class LanRecordObjectsTest : public NetworkTest {
protected:
    u32 vtable = 0;
    std::vector<u32> bare;  // objects whose slot 6 was called
    std::vector<u32> crt_frees;

    void SetUp() override {
        NetworkTest::SetUp();
        f.block(0x98A600, 0x600);
        f.block(0x7D6880, 0x80);
        f.block(0x672E00, 0x9D00);
        vtable = f.bump(32);
        for (u32 slot = 0; slot < 8; ++slot) f.put32(vtable + 4 * slot, slot == 0 ? kDeleter : kSlotBare);
        f.stand_in(kSlotBare, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return bare.push_back(c.ecx), 0u; });
        f.stand_in(0x5801A7, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return crt_frees.push_back(c.args[0]), 0u; });
    }
    // An object of the test class with a reference count.
    u32 object(u32 count = 1) {
        const u32 o = f.bump(16);
        f.put32(o, vtable);
        f.put32(o + 4, count);
        return o;
    }
    // A request handle holding a counted reply.
    u32 handle(u32 status = 1) {
        const u32 h = f.bump(8);
        f.put32(h, status);
        f.put32(h + 4, object());
        return h;
    }
    std::vector<u32> event(u32 o) { return {f.u32(o + 4), f.u32(o + 8), f.u32(o + 12)}; }
};

// The reset ends the six requests in the order +36, +40, +44, +24, +28,
// +32, then deletes the owned entry; an idle reset calls nothing. The
// request's parameters stay, the word +912 goes whole (its byte +915 too).
TEST_F(LanRecordObjectsTest, RecordRequestResetAndConstruction) {
    std::vector<u32> replies, handles;
    for (const u32 at : {36u, 40u, 44u, 24u, 28u, 32u}) {
        const u32 h = handle();
        f.put32(kRequest + at, h);
        replies.push_back(f.u32(h + 4));
        handles.push_back(h);
    }
    const u32 owned = object();
    f.put32(kRequest + 48, owned);
    replies.push_back(owned);
    f.put32(kRequest + 20, 4);
    f.put32(kRequest + 4, 2);
    f.put32(kRequest + 56, 0x1234);
    f.put32(kRequest + 908, 77);
    f.put32(kRequest + 912, 0xFFFFFFFF);
    for (u32 b = 916; b <= 918; ++b) f.put8(kRequest + b, 1);
    f.put8(kRequest + 919, 0x5A);  // past the flags, so that a write beside them shows
    const auto reset = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x435FF0, kRequest, {}).removed, 0u);
    EXPECT_EQ(deleted, replies);
    // Each handle released (its words cleared, its reply's count dropped
    // to the deleter's mark) and its word cleared, the owned entry deleted;
    // the event record idle (its +8 already 0); the parameters (+56) stay.
    test_support::GuestWrites ended;
    for (const u32 h : handles) ended.u32(h, 0).u32(h + 4, 0);
    for (const u32 o : replies) ended.u32(o + 4, 0xDDDD);
    for (const u32 at : {24u, 28u, 32u, 36u, 40u, 44u, 48u}) ended.u32(kRequest + at, 0);
    ended.u32(kRequest + 4, 0).u32(kRequest + 12, 0xFFFFFFFF).u32(kRequest + 20, 9);
    ended.u32(kRequest + 908, 0).u32(kRequest + 912, 0).bytes(kRequest + 916, {0, 0, 0});
    EXPECT_TRUE(reset.wrote(ended));
    deleted.clear();
    const auto idle = test_support::GuestDiff::writable(f.memory);
    f.run(0x435FF0, kRequest, {});
    EXPECT_TRUE(deleted.empty());
    EXPECT_TRUE(idle.wrote(test_support::GuestWrites())) << "every field already as the reset leaves it";
    // Construction: the class's vtable, idle, no link; the destructor puts
    // the base's back and frees only with bit 0.
    for (u32 b = 0; b < 920; ++b) f.put8(kRequest + b, 0xAB);
    const auto made = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x435F70, 0, {kRequest}).removed, 4u);
    // The parameters from +52 to +907 keep the fill.
    test_support::GuestWrites built;
    built.u32(kRequest, 0x627EE0).u32(kRequest + 4, 0).u32(kRequest + 8, 0).u32(kRequest + 12, 0xFFFFFFFF);
    built.u32(kRequest + 16, 0).u32(kRequest + 20, 9);
    for (u32 at = 24; at <= 48; at += 4) built.u32(kRequest + at, 0);
    built.u32(kRequest + 908, 0).u32(kRequest + 912, 0).bytes(kRequest + 916, {0, 0, 0});
    EXPECT_TRUE(made.wrote(built));
    const auto gone = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x435FD0, kRequest, {0}).eax, kRequest);
    EXPECT_TRUE(gone.wrote(test_support::GuestWrites().u32(kRequest, 0x627C30)));
    EXPECT_TRUE(crt_frees.empty());
    EXPECT_EQ(f.run(0x435FD0, kRequest, {1}).removed, 4u);
    EXPECT_EQ(crt_frees, std::vector<u32>{kRequest});
}

// The reset keeps the old slot count, touches slots 0 to 14 only (value 1
// and attachment id), marks every queued operation done; twice in a row the
// previous count is 0.
TEST_F(LanRecordObjectsTest, RecordManagerResetAndBoards) {
    f.block(kManager, kManagerBytes);
    for (u32 i = 0; i < 16; ++i) {
        f.put32(kManager + 64 * i + 4, 0x656D616E);
        f.put32(kManager + 64 * i + 20, 5);
        f.put32(kManager + 64 * i + 48, 6);
        f.put32(kManager + 64 * i + 52, 0x33);
        f.put32(kManager + 64 * i + 56, 7);
        // The queued operations' words and done flag, so that the reset
        // shows on each.
        f.put32(kManager + 121332 + 20 * i, 0x44);
        f.put32(kManager + 121332 + 20 * i + 4, 8);
        f.put8(kManager + 121332 + 20 * i + 8, 0);
    }
    f.put32(kManager + 81180, 12);
    f.put32(kManager + 81188, 3);
    f.put8(kManager + 81204, 1);
    f.put8(kManager + 81205, 1);
    f.put32(kManager + 81220, 99);
    f.put32(kManager + 121632, 4);
    const auto reset = test_support::GuestDiff::writable(f.memory);
    f.run(0x4940D0, kManager, {});
    // The record request reset (its event record idle, state 9); the old
    // count kept, the counts, the word +121632 and byte +81204 cleared;
    // slots and queued operations 0 to 14 only.
    test_support::GuestWrites w;
    w.u32(kRequest + 12, 0xFFFFFFFF).u32(kRequest + 20, 9);
    w.u32(kManager + 81184, 12).u32(kManager + 81180, 0).u32(kManager + 81188, 0).u32(kManager + 121632, 0);
    w.u8(kManager + 81204, 0);
    for (u32 i = 0; i < 15; ++i) {
        w.u32(kManager + 121332 + 20 * i, 0).u32(kManager + 121332 + 20 * i + 4, 0).u8(kManager + 121332 + 20 * i + 8, 1);
        w.u32(kManager + 64 * i + 20, 0xFFFFFFFF).u32(kManager + 64 * i + 48, 0).u32(kManager + 64 * i + 52, 0);
    }
    EXPECT_TRUE(reset.wrote(w));
    EXPECT_EQ(f.u32(kManager + 81184), 12u);
    EXPECT_EQ(f.u32(kManager + 81180), 0u);
    EXPECT_EQ(f.u32(kManager + 81188), 0u);
    EXPECT_EQ(f.u8(kManager + 81204), 0);
    EXPECT_EQ(f.u8(kManager + 81205), 1);
    EXPECT_EQ(f.u32(kManager + 81220), 99u);
    EXPECT_EQ(f.u32(kManager + 121632), 0u);
    for (u32 i = 0; i < 15; ++i) {
        EXPECT_EQ(f.u32(kManager + 64 * i + 20), 0xFFFFFFFFu) << i;
        EXPECT_EQ(f.u32(kManager + 64 * i + 48), 0u) << i;
        EXPECT_EQ(f.u32(kManager + 64 * i + 56), 7u) << i;
        EXPECT_EQ(f.u32(kManager + 64 * i + 4), 0x656D616Eu) << i;
        EXPECT_EQ(f.u32(kManager + 121332 + 20 * i + 4), 0u) << i;
        EXPECT_EQ(f.u8(kManager + 121332 + 20 * i + 8), 1) << i;
    }
    EXPECT_EQ(f.u32(kManager + 64 * 15 + 20), 5u);
    EXPECT_EQ(f.u32(kManager + 64 * 15 + 48), 6u);
    EXPECT_EQ(f.u32(kRequest + 20), 9u) << "the record request reset with it";
    const auto again = test_support::GuestDiff::writable(f.memory);
    f.run(0x4940D0, kManager, {});
    EXPECT_TRUE(again.wrote(test_support::GuestWrites().u32(kManager + 81184, 0))) << "twice: the old count 0, the rest as it was";
    // The boards with attachments, AL over the argument's upper bits.
    const std::pair<u32, u32> boards[] = {{32, 0},  {33, 1},          {116, 1},         {117, 0},
                                          {0, 0},   {0xFFFFFFFF, 0xFFFFFF00}, {0x12345621, 0x12345600}};
    for (const auto& [board, eax] : boards) {
        const auto r = f.run(0x493DB0, kManager, {board});
        EXPECT_EQ(r.eax, eax) << board;
        EXPECT_EQ(r.removed, 4u);
    }
}

// The update counts only while running: the 1,202nd update of a library
// that never gets ready fails the object (code 48); 1,200 does not.
TEST_F(LanRecordObjectsTest, AttachmentTimeOut) {
    f.put32(kServiceWord, 0);
    for (const u32 status : {0u, 2u}) {
        f.put32(kAttachment + 4, status);
        f.put32(kAttachment + 56, 5);
        const auto idle = test_support::GuestDiff::writable(f.memory);
        f.run(0x4373E0, kAttachment, {});
        EXPECT_TRUE(idle.wrote(test_support::GuestWrites())) << status << ": the counter included";
    }
    f.put32(kAttachment + 4, 1);
    f.put32(kAttachment + 56, 0);
    for (u32 n = 0; n < 1201; ++n) f.run(0x4373E0, kAttachment, {});
    EXPECT_EQ(f.u32(kAttachment + 4), 1u) << "1,201 updates, the last finding 1,200";
    f.put32(kAttachment + 24, 0x3333), f.put32(kAttachment + 28, 0x4444);  // an id, kept by the failure
    const auto failed = test_support::GuestDiff::writable(f.memory);
    f.run(0x4373E0, kAttachment, {});
    EXPECT_TRUE(failed.wrote(test_support::GuestWrites()
                                 .u32(kAttachment + 4, 2)
                                 .u32(kAttachment + 8, 48)
                                 .u32(kAttachment + 12, 0xFFFFFFFF)
                                 .u32(kAttachment + 56, 1202)));
    f.run(0x4373E0, kAttachment, {});
    EXPECT_EQ(f.u32(kAttachment + 56), 1202u);
}

// The update once the library's pump reports its connection ready (2):
// service 10's context taken from the client when there is none, then the
// current phase's block: its result object made when missing, its request
// polled while it runs. A library not ready runs no block; the counter
// advances either way.
TEST_F(LanRecordObjectsTest, AttachmentUpdateRunsThePhaseOfAReadyLibrary) {
    // The connection's next message (none) and its state, in slots of test
    // objects that remove one argument and none.
    constexpr u32 kNextMessage = kSlotTwo, kConnectionState = kSlotBare;
    f.drop_stand_in(kConnectionState);
    f.module.tib = kNetTib;
    f.block(kNetTib, 64);
    f.put32(kNetTib, kNetEndOfChain);
    u32 library_state = 2;
    f.stand_in(kNextMessage, 4, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    f.stand_in(kConnectionState, 0, [&](TranslatedFixture&, const PcRaceCall&) { return library_state; });
    const u32 connection_vtable = f.bump(32);
    f.put32(connection_vtable + 12, kNextMessage);
    f.put32(connection_vtable + 16, kConnectionState);
    const u32 connection = f.bump(16), client = f.bump(64), service = f.bump(160), context = f.bump(64);
    f.put32(connection, connection_vtable);
    f.put32(client + 44, connection);
    f.put32(client + 36, context);  // service 10's context, made already
    f.put32(service + 140, client);
    f.put32(kServiceWord, service);
    f.image32(0x5EBB60, {kDeleter});  // the upload's blob buffer class
    f.stand_in(0x465F30, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });  // no ghost record
    bool storage = true;
    f.drop_stand_in(kNetAlloc);
    f.stand_in(kNetAlloc, 0, [&](TranslatedFixture& x, const PcRaceCall& c) { return storage ? x.fresh(c.args[0]) : 0u; });

    struct Case {
        const char* name;
        u32 state, phase;
        bool context_made, result_there, handle_there, storage;
        // after the update
        bool result_made;
        std::vector<u32> event;
    };
    const Case cases[] = {
        {"not ready, phase 0", 1, 0, true, false, true, true, false, {1, 0, 0}},
        {"phase 0 running", 2, 0, true, false, true, true, true, {1, 0, 0}},
        {"phase 0 running, no storage for its result", 2, 0, true, false, true, false, false, {1, 0, 0}},
        {"phase 0 without a ghost record", 2, 0, true, true, false, true, true, {2, 48, 0xFFFFFFFF}},
        {"phase 1 running", 2, 1, true, false, true, true, true, {1, 0, 0}},
        {"phase 1 running, no storage for its list", 2, 1, true, false, true, false, false, {1, 0, 0}},
        {"phase 2 running", 2, 2, true, false, true, true, false, {1, 0, 0}},
        {"phase 2 running, the context taken from the client", 2, 2, false, false, true, true, false, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library_state = c.state;
        storage = c.storage;
        f.put32(service + 156, c.context_made ? context : 0);
        for (u32 at = 4; at < 60; at += 4) f.put32(kAttachment + at, 0);
        f.put32(kAttachment + 4, 1);
        f.put32(kAttachment + 52, c.phase);
        f.put32(kAttachment + 56, 7);
        const u32 result_field = c.phase == 0 ? 44 : 48, handle_field = 32 + 4 * c.phase;
        const u32 result = c.result_there ? object() : 0;
        if (c.phase != 2) f.put32(kAttachment + result_field, result);
        const u32 h = c.handle_there ? handle(1) : 0;
        f.put32(kAttachment + handle_field, h);
        deleted.clear();
        f.run(0x4373E0, kAttachment, {});
        EXPECT_EQ(f.u32(kAttachment + 56), 8u);
        EXPECT_EQ(event(kAttachment), c.event);
        EXPECT_EQ(f.u32(kAttachment + 52), c.phase);
        EXPECT_EQ(f.u32(service + 156), c.state == 2 ? context : (c.context_made ? context : 0u));
        if (c.handle_there) { EXPECT_EQ(f.u32(kAttachment + handle_field), h) << "a running request is kept"; }
        if (c.phase != 2) {
            const u32 now = f.u32(kAttachment + result_field);
            if (c.result_there) EXPECT_EQ(now, result);
            else if (c.result_made) EXPECT_NE(now, 0u);
            else EXPECT_EQ(now, 0u);
            if (c.phase == 0 && c.result_made && !c.result_there) { EXPECT_EQ(f.u32(now), 0x627EF4u); }
        }
    }
}

// Phase starts drop their own phase's handle only; the failure ends the
// handles +36, +32, +40 in that order, the reset +32, +36, +40 and then its
// result objects; the record request's signal keeps its event record while
// its lobby flag is set.
TEST_F(LanRecordObjectsTest, AttachmentStartsFailureAndReset) {
    f.block(0x65F0C0, 0x40);
    f.put32(0x65F0F0, 0x11);
    f.put32(0x65F0F4, 0x22);
    const u32 h0 = handle(), h1 = handle(), h2 = handle();
    f.put32(kAttachment + 32, h0);
    f.put32(kAttachment + 36, h1);
    f.put32(kAttachment + 40, h2);
    f.put32(kAttachment + 56, 40);
    // A handle released: its words cleared, its reply's count at the
    // deleter's mark, its field cleared.
    const auto released = [this](test_support::GuestWrites& w, u32 field, u32 h) {
        w.u32(h, 0).u32(h + 4, 0).u32(f.u32(h + 4) + 4, 0xDDDD).u32(field, 0);
    };
    auto step = test_support::GuestDiff::writable(f.memory);
    test_support::GuestWrites started;
    released(started, kAttachment + 40, h2);
    started.u32(kAttachment + 4, 1).u32(kAttachment + 12, 0xFFFFFFFF);  // running
    started.u32(kAttachment + 24, 0x11).u32(kAttachment + 28, 0x22).u32(kAttachment + 52, 2).u32(kAttachment + 56, 0);
    f.run(0x437930, 0, {}, kAttachment);
    EXPECT_TRUE(step.wrote(started)) << "phase 2: its own handle dropped, the id read, the counter restarted";
    step = test_support::GuestDiff::writable(f.memory);
    f.run(0x437930, 0, {}, kAttachment);
    EXPECT_EQ(deleted.size(), 1u) << "a second start finds no phase-2 handle";
    EXPECT_TRUE(step.wrote(test_support::GuestWrites())) << "and writes what the first wrote";
    step = test_support::GuestDiff::writable(f.memory);
    test_support::GuestWrites zero;
    released(zero, kAttachment + 32, h0);
    zero.u32(kAttachment + 52, 0);
    f.run(0x437880, 0, {}, kAttachment);
    EXPECT_TRUE(step.wrote(zero)) << "phase 0: its own handle dropped, the id read for phase 2 kept";
    // Failure (its order: AttachmentFailureOrder).
    for (const u32 at : {32u, 36u, 40u}) f.put32(kAttachment + at, handle());
    deleted.clear();
    f.registers.esi = kAttachment;
    test_support::GuestWrites failed;
    for (const u32 at : {32u, 36u, 40u}) released(failed, kAttachment + at, f.u32(kAttachment + at));
    failed.u32(kAttachment + 4, 2).u32(kAttachment + 8, 48);  // +12 already -1
    step = test_support::GuestDiff::writable(f.memory);
    f.run(0x437580, 0, {});
    EXPECT_EQ(deleted.size(), 3u);
    EXPECT_TRUE(step.wrote(failed)) << "the phase, the id and the counter kept";
    // Reset: handles in order, then the result objects.
    std::vector<u32> want;
    for (const u32 at : {32u, 36u, 40u}) {
        const u32 h = handle();
        f.put32(kAttachment + at, h);
        want.push_back(f.u32(h + 4));
    }
    for (const u32 at : {44u, 48u}) {
        const u32 o = object();
        f.put32(kAttachment + at, o);
        want.push_back(o);
    }
    deleted.clear();
    test_support::GuestWrites reset;
    for (const u32 at : {32u, 36u, 40u}) released(reset, kAttachment + at, f.u32(kAttachment + at));
    for (const u32 at : {44u, 48u}) reset.u32(f.u32(kAttachment + at) + 4, 0xDDDD).u32(kAttachment + at, 0);
    reset.u32(kAttachment + 4, 0).u32(kAttachment + 8, 0);  // idle; +12 already -1, the counter already 0
    step = test_support::GuestDiff::writable(f.memory);
    f.run(0x437380, kAttachment, {});
    EXPECT_TRUE(step.wrote(reset));
    EXPECT_EQ(deleted, want);
    EXPECT_EQ(event(kAttachment), (std::vector<u32>{0, 0, 0xFFFFFFFF}));
    EXPECT_EQ(f.u32(kAttachment + 52), 0u);
    // The record request told to submit.
    for (const auto& [flag, status] : {std::pair<u32, u32>{0, 1}, {1, 2}}) {
        f.put32(kRequest + 4, 2);
        f.put8(kRequest + 916, static_cast<std::uint8_t>(flag));
        f.put32(kRequest + 908, 9);
        f.put32(kRequest + 12, 0x5A5A5A5A);  // the event record's last word, which running sets
        const u32 state_before = f.u32(kRequest + 20);
        step = test_support::GuestDiff::writable(f.memory);
        f.run(0x4370E0, 0, {}, kRequest);
        // State 7 and the counter cleared; the event record running unless
        // the lobby flag holds it.
        test_support::GuestWrites signalled;
        signalled.u32(kRequest + 908, 0);
        if (state_before != 7) signalled.u32(kRequest + 20, 7);
        if (flag == 0) signalled.u32(kRequest + 4, 1).u32(kRequest + 12, 0xFFFFFFFF);
        EXPECT_TRUE(step.wrote(signalled)) << flag;
        EXPECT_EQ(f.u32(kRequest + 20), 7u);
        EXPECT_EQ(f.u32(kRequest + 908), 0u);
        EXPECT_EQ(f.u32(kRequest + 4), status) << flag;
    }
}

// The failure's order, alone.
TEST_F(LanRecordObjectsTest, AttachmentFailureOrder) {
    std::vector<u32> want;
    u32 h[3];
    for (u32 i = 0; i < 3; ++i) h[i] = handle();
    f.put32(kAttachment + 32, h[0]);
    f.put32(kAttachment + 36, h[1]);
    f.put32(kAttachment + 40, h[2]);
    want = {f.u32(h[1] + 4), f.u32(h[0] + 4), f.u32(h[2] + 4)};
    f.registers.esi = kAttachment;
    f.run(0x437580, 0, {});
    EXPECT_EQ(deleted, want);
}

// Phase 0 without a ghost record or without a blob fails at once and reads
// nothing through 0; a phase-2 builder given no context sends nothing and
// fails the object, answering 0.
TEST_F(LanRecordObjectsTest, AttachmentRefusals) {
    const u32 service = f.bump(160);
    f.put32(kServiceWord, service);
    f.put32(service + 156, f.bump(64));
    // No allocation comes back, no ghost record first.
    f.drop_stand_in(kNetAlloc);
    f.stand_in(kNetAlloc, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    f.stand_in(0x465F30, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    f.put32(kAttachment + 4, 1);
    const auto refused = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4375D0, 0, {kAttachment}).removed, 4u);
    // Failed, and nothing more: the handle word stays 0.
    EXPECT_TRUE(refused.wrote(test_support::GuestWrites()
                                  .u32(kAttachment + 4, 2)
                                  .u32(kAttachment + 8, 48)
                                  .u32(kAttachment + 12, 0xFFFFFFFF)));
    // A ghost record but no blob.
    const u32 ghost = f.bump(260);
    f.put32(ghost + 256, 4);
    f.drop_stand_in(0x465F30);
    f.stand_in(0x465F30, 0, [ghost](TranslatedFixture&, const PcRaceCall&) { return ghost; });
    f.put32(kAttachment + 4, 1);
    f.run(0x4375D0, 0, {kAttachment});
    EXPECT_EQ(event(kAttachment), (std::vector<u32>{2, 48, 0xFFFFFFFF}));
    f.put32(service + 156, 0);
    f.put32(kAttachment + 4, 1);
    EXPECT_EQ(f.run(0x4377C0, 0, {}, kAttachment).eax, 0u);
    EXPECT_EQ(f.u32(kAttachment + 40), 0u);
    EXPECT_EQ(event(kAttachment), (std::vector<u32>{2, 48, 0xFFFFFFFF}));
}

// The completion poll answers 0 and leaves everything as it is while its
// field holds no handle or the request is still running (status not 2).
TEST_F(LanRecordObjectsTest, AttachmentPollWaitsForItsRequest) {
    f.put32(kAttachment + 4, 1);
    f.put32(kAttachment + 8, 0);
    f.put32(kAttachment + 52, 2);
    for (const u32 status : {0u, 1u, 3u}) {
        const u32 h = status == 0 ? 0 : handle(status);
        f.put32(kAttachment + 40, h);
        deleted.clear();
        f.registers.edi = kAttachment + 40;
        const auto poll = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4377F0, 0, {0}, kAttachment);
        EXPECT_EQ(r.eax & 0xFF, 0u) << status;
        EXPECT_EQ(r.removed, 4u);
        EXPECT_TRUE(deleted.empty()) << status;
        EXPECT_TRUE(poll.wrote(test_support::GuestWrites())) << status;
    }
}

// Phase 0's upload with a ghost record and a blob: without the service
// context, or without storage for the copy, the phase fails before anything
// is read or sent. The blob is deleted each time, and no handle is kept.
TEST_F(LanRecordObjectsTest, AttachmentUploadFailsWithoutContextOrStorage) {
    constexpr u32 kAllocatorWord = 0x753D2C, kAllocatorRoutine = 0x4FFF00;
    f.block(0x753D00, 0x40);
    f.put32(kAllocatorWord, kAllocatorRoutine);
    f.image32(0x5EBB60, {kDeleter});  // the blob buffer's class
    const u32 ghost = f.bump(260);
    for (u32 i = 0; i < 4; ++i) f.put8(ghost + i, static_cast<std::uint8_t>(0xC0 + i));
    f.put32(ghost + 256, 4);
    f.stand_in(0x465F30, 0, [ghost](TranslatedFixture&, const PcRaceCall&) { return ghost; });
    u32 storage = 0;
    std::vector<u32> asked;
    f.stand_in(kAllocatorRoutine, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        asked.push_back(c.args[0]);
        return storage;
    });
    const u32 service = f.bump(160);
    f.put32(kServiceWord, service);
    struct Case {
        const char* name;
        bool context, storage;
        std::size_t asked;  // storage requests
    };
    const Case cases[] = {
        {"no service context", false, true, 0},
        {"no storage", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.put32(service + 156, c.context ? f.bump(64) : 0);
        storage = c.storage ? f.bump(8) : 0;
        if (storage != 0) f.put32(storage, 0);
        asked.clear();
        deleted.clear();
        f.put32(kAttachment + 4, 1);
        f.put32(kAttachment + 8, 0);
        f.put32(kAttachment + 32, 0);
        EXPECT_EQ(f.run(0x4375D0, 0, {kAttachment}).removed, 4u);
        EXPECT_EQ(event(kAttachment), (std::vector<u32>{2, 48, 0xFFFFFFFF}));
        EXPECT_EQ(f.u32(kAttachment + 32), 0u);
        EXPECT_EQ(asked.size(), c.asked);
        if (!asked.empty()) { EXPECT_EQ(asked[0], 4u); }
        ASSERT_EQ(deleted.size(), 1u) << "the blob, and only it";
        if (storage != 0) { EXPECT_EQ(f.u32(storage), 0u) << "nothing copied"; }
    }
}

// Phase 1's start asks for the attachment with the object's id when service
// 10 has a context; without one it stores no handle.
TEST_F(LanRecordObjectsTest, AttachmentFetchStartNeedsTheServiceContext) {
    const u32 service = f.bump(160);
    f.put32(kServiceWord, service);
    f.put32(service + 156, 0);
    f.put32(kAttachment + 36, 0x1234);
    f.put32(kAttachment + 24, 0x1111), f.put32(kAttachment + 28, 0x2222);  // the id it would ask with
    f.registers.esi = kAttachment;
    const auto fetch = test_support::GuestDiff::writable(f.memory);
    f.run(0x4376A0, 0, {});
    EXPECT_TRUE(fetch.wrote(test_support::GuestWrites().u32(kAttachment + 36, 0)));
    f.put32(kServiceWord, 0);
    f.put32(kAttachment + 36, 0x1234);
    f.registers.esi = kAttachment;
    f.run(0x4376A0, 0, {});
    EXPECT_EQ(f.u32(kAttachment + 36), 0u);
}

// The close object: refused without a ready service object (code 37, both
// bytes cleared, the one the listener reset set too); run once with one;
// an update without a client fails as a start does.
TEST_F(LanRecordObjectsTest, ClientCloseObject) {
    f.put32(kServiceWord, 0);
    f.put8(0x7D68BE, 1);
    f.put8(kClose + 20, 1), f.put8(kClose + 21, 1);  // a close done before
    f.put32(kClose + 24, 0x5A5A5A5A);
    const auto close = test_support::GuestDiff::writable(f.memory);
    f.run(0x437F50, kClose, {});
    // The byte the listener reset sets (0x7D68BF) ends as it began; +24 is
    // the started close's alone.
    EXPECT_TRUE(close.wrote(test_support::GuestWrites()
                                .u8(kClose + 20, 0)
                                .u8(kClose + 21, 0)
                                .u8(0x7D68BE, 0)
                                .u32(kClose + 4, 2)
                                .u32(kClose + 8, 37)
                                .u32(kClose + 12, 0xFFFFFFFF)));
    EXPECT_EQ(f.u8(0x7D68BF), 0);
    f.put32(kClose + 24, 0);
    const u32 service = f.bump(160);
    f.put32(kServiceWord, service);
    f.run(0x437EF0, 0, {}, kClose);
    EXPECT_EQ(f.u32(kClose + 4), 2u) << "word +8 of the service object is 0";
    f.put32(service + 8, 1);
    f.put32(kClose + 24, 5);
    f.run(0x437EF0, 0, {}, kClose);
    EXPECT_EQ(event(kClose), (std::vector<u32>{1, 0, 0xFFFFFFFF}));
    EXPECT_EQ(f.u32(kClose + 24), 0u);
    // Running, no client: failed as a start fails.
    EXPECT_EQ(f.run(0x437E90, kClose, {}).eax, 2u);
    EXPECT_EQ(event(kClose), (std::vector<u32>{2, 37, 0xFFFFFFFF}));
    // Running with a client: closed once. (The removal from the
    // connection's list moves its elements with the C runtime.)
    f.stand_in(0x580340, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        platform::GuestHeap heap{0x100000, 0x1000};
        u32 r = 0;
        platform::translated_crt_call(x.memory, heap, c, r);
        return r;
    });
    const u32 client = f.bump(48), connection = object(), channel = object();
    const u32 list = f.bump(8);
    f.put32(list, client);
    f.put32(list + 4, 0x5151);
    f.put32(connection + 0x50, list);
    f.put32(connection + 0x54, 2);
    f.put32(connection + 0x58, 2);
    f.put32(client + 44, connection);
    f.put32(client + 4, channel);
    std::vector<u32> blocks;
    for (const u32 at : {8u, 20u, 24u, 32u, 28u, 36u}) {
        const u32 b = at == 28 ? 0 : f.bump(8);
        f.put32(client + at, b);
        if (b != 0) blocks.push_back(b);
    }
    f.put32(client + 40, 3);
    f.put32(service + 140, client);
    f.run(0x437EF0, 0, {}, kClose);
    f.run(0x437E90, kClose, {});
    EXPECT_EQ(bare, std::vector<u32>{connection});
    EXPECT_EQ(f.u32(connection + 0x58), 1u);
    EXPECT_EQ(f.u32(list), 0x5151u);
    EXPECT_EQ(deleted, (std::vector<u32>{connection, channel}));
    EXPECT_EQ(frees, blocks);
    for (const u32 at : {4u, 8u, 20u, 24u, 28u, 32u, 36u, 40u, 44u}) EXPECT_EQ(f.u32(client + at), 0u) << at;
    EXPECT_EQ(f.u32(service + 140), 0u);
    EXPECT_EQ(event(kClose), (std::vector<u32>{0, 0, 0xFFFFFFFF}));
    EXPECT_EQ(f.u8(kClose + 20), 1);
    EXPECT_EQ(f.u8(0x7D68BE), 1);
    EXPECT_EQ(f.run(0x437E90, kClose, {}).eax, 0u);
    // Construction and reset.
    f.registers.esi = kClose;
    EXPECT_EQ(f.run(0x437E60, 0, {}).eax, kClose);
    EXPECT_EQ(f.u32(kClose), 0x627FCCu);
    f.put32(kClose + 24, 9);
    f.run(0x437E70, kClose, {});
    EXPECT_EQ(f.u32(kClose + 24), 0u);
}

// The close run while running: a close already done answers its byte and
// does nothing; without a service object it fails as a start does. The
// library client's close without a connection frees the rest; a
// connection still held elsewhere is released, not deleted.
TEST_F(LanRecordObjectsTest, ClientCloseWithoutAServiceOrAConnection) {
    f.put32(kServiceWord, 0);
    f.put32(kClose + 4, 1);
    f.put32(kClose + 8, 0);
    f.put8(kClose + 20, 1);
    EXPECT_EQ(f.run(0x437E90, kClose, {}).eax, 1u);
    EXPECT_EQ(event(kClose), (std::vector<u32>{1, 0, 0}));
    f.put8(kClose + 20, 0);
    EXPECT_EQ(f.run(0x437E90, kClose, {}).eax, 2u);
    EXPECT_EQ(event(kClose), (std::vector<u32>{2, 37, 0xFFFFFFFF}));

    const u32 client = f.bump(48), channel = object();
    f.put32(client + 4, channel);
    const u32 block = f.bump(8);
    f.put32(client + 20, block);
    f.put32(client + 40, 3);
    f.run(0x526C20, client, {});
    EXPECT_TRUE(bare.empty()) << "no connection to take down";
    EXPECT_EQ(deleted, std::vector<u32>{channel});
    EXPECT_EQ(frees, std::vector<u32>{block});
    for (const u32 at : {4u, 20u, 40u, 44u}) EXPECT_EQ(f.u32(client + at), 0u) << at;
}

// The name hash: case-insensitive for ASCII letters, bytes from 0x80 on
// adding negative amounts.
TEST_F(LanRecordObjectsTest, CategoryNameHash) {
    f.stand_in(0x5822D2, 0, [](TranslatedFixture&, const PcRaceCall& c) {
        return c.args[0] - 97 < 26 ? c.args[0] - 32 : c.args[0];
    });
    const std::pair<std::string, u32> names[] = {
        {"", 0}, {"A", 65}, {"a", 65}, {"ab", 8581}, {"AB", 8581}, {"\xE9", 0xFFFFFFE9}, {"a\xE9", 65 * 131 - 23}};
    for (const auto& [name, hash] : names) {
        const u32 at = text(name);
        const auto asked = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4F1260, 0, {}, at).eax, hash) << name;
        EXPECT_TRUE(asked.wrote(test_support::GuestWrites())) << name << ": the name is left as it is";
    }
}

// The segmented name table: index 40 first allocates blocks 0 and 1, then
// index 3 walks from the first block and moves the cursor back.
TEST_F(LanRecordObjectsTest, CategoryNameTable) {
    f.stand_in(0x5802CF, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        const u32 b = x.bump(c.args[0]);
        for (u32 i = 0; i < c.args[0]; ++i) x.put8(b + i, 0);
        return b;
    });
    const u32 header = f.bump(16);
    const u32 at40 = f.run(0x4F14C0, header, {40}).eax;
    const u32 first = f.u32(header + 4), second = f.u32(first + 128);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(at40, second + 4 * 8);
    EXPECT_EQ((std::vector<u32>{f.u32(header), f.u32(header + 8), f.u32(header + 12)}), (std::vector<u32>{41, second, 1}));
    EXPECT_EQ(f.run(0x4F14C0, header, {3}).eax, first + 12);
    EXPECT_EQ((std::vector<u32>{f.u32(header), f.u32(header + 8), f.u32(header + 12)}), (std::vector<u32>{41, first, 0}));
}

// The widget record, built or ended over other bytes: the fields it owns
// cleared, the rest kept; the destructor answers 0.
TEST_F(LanRecordObjectsTest, WidgetRecord) {
    for (const auto& [routine, result] : {std::pair<u32, bool>{0x51C000, true}, {0x51BF10, false}}) {
        const u32 w = f.bump(60);
        for (u32 b = 0; b < 60; ++b) f.put8(w + b, 0xAA);
        EXPECT_EQ(f.run(routine, w, {}).eax, result ? w : 0u);
        for (u32 at = 0; at < 24; at += 4) EXPECT_EQ(f.u32(w + at), 0u) << at;
        EXPECT_EQ(f.u8(w + 36), 0);
        for (const u32 at : {40u, 52u, 56u}) EXPECT_EQ(f.u32(w + at), 0u) << at;
        EXPECT_EQ(f.u32(w + 44), 0xFF8F268Fu);
        for (const u32 at : {24u, 28u, 32u, 48u}) EXPECT_EQ(f.u32(w + at), 0xAAAAAAAAu) << at;
        EXPECT_EQ(f.u8(w + 37), 0xAA);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
