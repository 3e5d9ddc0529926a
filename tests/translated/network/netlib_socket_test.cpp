// The socket object, its Winsock wrappers and the port search, over a
// scripted Winsock that records every call; then the port search and a
// caller's bind over the Winsock layer on the one-host virtual LAN.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "../../lan/lan_rig.h"
#include "network_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

// Made-up addresses for the Winsock imports, 4 apart. An address gives back its table slot:
// 0xFA10018 is (0xFA10018 - 0xFA10000) / 4 = 6, kBind.
constexpr std::uint32_t kWinsockThunks = 0xFA10000;
constexpr std::uint32_t kFail = 0xFFFFFFFF;
// Each value is the import's slot in the table that socket_image lays out, so changing one without
// the other sends a call to the wrong answer.
enum Kind : std::uint32_t {
    kSendTo = 1, kRecvFrom = 2, kSwapBack = 3, kSocket = 4, kSwap = 5, kBind = 6, kIoctl = 7, kClose = 8,
    kLastError = 18, kSetOption = 19
};

// One answered import call. The arguments are the raw stack words, and the pointed-at bytes are
// copied during the call because the callers build them on their own stack.
struct WsCall {
    std::uint32_t kind;
    std::vector<std::uint32_t> args;
    std::vector<std::uint8_t> bytes;  // what a pointer argument pointed at
};

// A scripted Winsock: the next handle, the answers, the ports that bind.
struct Winsock {
    // Counting starts at 7, so the first socket after a reset is handle 7, the number the tests
    // below compare with.
    std::uint32_t next = 7;
    std::uint32_t socket_answer = 0;  // kFail: refused
    std::uint32_t option_answer = 0, ioctl_answer = 0;
    // A port not listed here is refused. Binding does not take the port out, so the same one can
    // be bound again.
    std::set<std::uint32_t> free_ports;  // host byte order
    std::vector<WsCall> calls;
    // Handles given out and not closed yet; a test that finds this empty at its end has shown that
    // no socket was left behind.
    std::set<std::uint32_t> open;
    // sendto's answer; recvfrom's datagram (empty: nothing waits) and
    // sender, and the error it leaves.
    std::uint32_t send_answer = 0;
    std::vector<std::uint8_t> datagram;
    std::uint32_t sender = 0x0400000A, sender_port = 0x0B0C, error = 10035;
    std::uint32_t kinds(std::uint32_t kind) const {
        return static_cast<std::uint32_t>(std::count_if(calls.begin(), calls.end(), [&](const WsCall& c) { return c.kind == kind; }));
    }
};
// The import hook is a plain function with no object of its own, so it finds the running test's
// script here. SetUp points it at the fixture's member.
Winsock* g_ws = nullptr;

// Answers one import call: works out the kind, prepares an answer and the argument count, then
// records the call and returns to the guest. A false return means the target is not one of these
// imports, and nothing has been recorded.
bool scripted_winsock(vlrx86::Cpu& cpu, std::uint32_t target) {
    if (target < kWinsockThunks || target >= kWinsockThunks + 80 || g_ws == nullptr) return false;
    Winsock& w = *g_ws;
    const std::uint32_t kind = (target - kWinsockThunks) / 4;
    auto arg = [&](std::uint32_t i) { return platform::translated_arg(cpu, i); };
    WsCall call{kind, {}, {}};
    // The argument count serves twice: it says how many words to record and how many bytes the
    // return removes. It stays 0 for the last-error call, which takes none.
    std::uint32_t answer = 0, words = 0;
    switch (kind) {
    case kSocket:
        words = 3;
        // A refused socket does not use up a handle number.
        answer = w.socket_answer == kFail ? kFail : w.next++;
        if (answer != kFail) w.open.insert(answer);
        break;
    case kSendTo:
        words = 6;
        // The whole 16-byte socket address is kept, so a test can check its zero padding as well
        // as the family, port and address.
        for (std::uint32_t i = 0; i < 16; ++i) call.bytes.push_back(vlrx86::rd8(cpu, arg(4) + i));
        // A scripted 0 stands for success, answered with the length that was asked for; any other
        // value is returned as it is.
        answer = w.send_answer == 0 ? arg(2) : w.send_answer;
        break;
    case kRecvFrom:
        words = 6;
        // With no datagram the buffer, the sender's address and its length stay untouched, and the
        // caller learns the reason from the last-error call.
        if (w.datagram.empty()) {
            answer = kFail;
            break;
        }
        for (std::uint32_t i = 0; i < w.datagram.size() && i < arg(2); ++i) vlrx86::wr8(cpu, arg(1) + i, w.datagram[i]);
        // The sender's socket address field by field: family 2 at 0, port at 2, address at 4. Its
        // length, 16, goes through the sixth argument.
        vlrx86::wr16(cpu, arg(4), 2);
        vlrx86::wr16(cpu, arg(4) + 2, w.sender_port);
        vlrx86::wr32(cpu, arg(4) + 4, w.sender);
        vlrx86::wr32(cpu, arg(5), 16);
        answer = static_cast<std::uint32_t>(w.datagram.size());
        break;
    case kLastError:
        answer = w.error;
        break;
    case kSwapBack:
    case kSwap:
        words = 1;
        // Both directions are the same swap of the low two bytes, with the high half dropped: 3074
        // is 0x0C02 and becomes 0x020C.
        answer = ((arg(0) & 0xFF) << 8) | ((arg(0) >> 8) & 0xFF);
        break;
    case kBind: {
        words = 3;
        for (std::uint32_t i = 0; i < 16; ++i) call.bytes.push_back(vlrx86::rd8(cpu, arg(1) + i));
        // The port sits in network order at bytes 2 and 3, so 0x0C and 0x02 give 3074, comparable
        // with the host-order set.
        const std::uint32_t port = static_cast<std::uint32_t>(call.bytes[2]) << 8 | call.bytes[3];
        answer = w.free_ports.count(port) ? 0 : kFail;
        break;
    }
    case kIoctl:
        words = 3;
        // The low byte of the word pointed at is enough to tell non-blocking (1) from blocking
        // (0).
        call.bytes.push_back(static_cast<std::uint8_t>(vlrx86::rd32(cpu, arg(2))));
        answer = w.ioctl_answer;
        break;
    case kClose:
        words = 1;
        w.open.erase(arg(0));
        break;
    case kSetOption:
        words = 5;
        call.bytes.push_back(vlrx86::rd8(cpu, arg(3)));
        answer = w.option_answer;
        break;
    // Slots without a script are declined before the recording below, so they never show up in the
    // call list.
    default: return false;
    }
    // The arguments have to be read before the return below, which takes them off the guest stack.
    for (std::uint32_t i = 0; i < words; ++i) call.args.push_back(arg(i));
    w.calls.push_back(call);
    platform::translated_return(cpu, answer, 4 * words);
    return true;
}

// Places what the socket routines read from the image and stands in for the helpers they call. It
// has to run before the constructor in SetUp.
void socket_image(TranslatedFixture& f) {
    std::vector<std::uint32_t> thunks;
    // Twenty slots cover every Kind up to 19 and match the 80-byte range the hook accepts.
    for (std::uint32_t k = 0; k < 20; ++k) thunks.push_back(kWinsockThunks + 4 * k);
    f.image32(0x5961F8, thunks);
    // The socket object's vtable as the image lays it out.
    f.image32(0x60A2F8, {0, 0x565400, 0, 0x5655E0, 0, 0, 0x565590, 0x5655A0});
    f.module.tib = kNetTib;
    f.block(kNetTib, 64);
    // The word at fs:[0] starts as the end of the handler chain. Tests compare it afterwards to
    // show that a routine which links a handler also unlinks it.
    f.put32(kNetTib, kNetEndOfChain);
    f.block(0x735A00, 4);
    f.put32(0x735A00, 0xC00C1E);
    f.stand_in(0x534A20, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        x.put32(c.ecx, 0xFF00FF00);
        return c.ecx;
    });
    // Builds the address record the wrappers pass around: a 32-bit address, then a port in host
    // order cut to 16 bits, so 0x10C02 is stored as 0x0C02.
    f.stand_in(0x524EC0, 8, [](TranslatedFixture& x, const PcRaceCall& c) {
        x.put32(c.ecx, x.u32(c.args[0]));
        x.memory.put16(c.ecx + 4, static_cast<std::uint16_t>(c.args[1]));
        return c.ecx;
    });
    f.stand_in(0x570AC0, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.ecx; });
}

// Gives each test a constructed but still closed socket object over a fresh script. The global and
// the hook are set before the constructor runs, so any import it made would be answered.
class SocketTest : public NetworkTest {
protected:
    Winsock ws;
    // The object is 8 bytes: the vtable at 0 and the socket handle at 4, where -1 means closed.
    const std::uint32_t object = kNetObjects + 0x600;
    void SetUp() override {
        NetworkTest::SetUp();
        g_ws = &ws;
        f.module.import_hook = &scripted_winsock;
        socket_image(f);
        f.run(0x5653F0, object, {});
    }
    // The script is a member of the fixture and goes away with it, so the global must not outlive
    // the test.
    void TearDown() override { g_ws = nullptr; }
    std::vector<std::uint32_t> kinds() const {
        std::vector<std::uint32_t> k;
        for (const WsCall& c : ws.calls) k.push_back(c.kind);
        return k;
    }
};

// Runs open through each point where Winsock can refuse, checking the low byte of the answer, the
// handle left behind and the exact order of calls. After a refused socket the option call is still
// made, but no close follows, as there is no handle to close.
TEST_F(SocketTest, OpenCases) {
    struct Case {
        const char* what;
        std::uint32_t broadcast, socket_answer, option_answer, ioctl_answer;
        std::uint32_t al, handle;
        std::vector<std::uint32_t> kinds;
    };
    const Case cases[] = {
        {"no broadcast: no option", 0, 0, 0, 0, 1, 7, {kSocket, kIoctl}},
        {"broadcast before non-blocking", 1, 0, 0, 0, 1, 7, {kSocket, kSetOption, kIoctl}},
        {"socket refused", 1, kFail, 0, 0, 0, kFail, {kSocket, kSetOption}},
        {"broadcast refused: the new socket is closed", 1, 0, kFail, 0, 0, kFail, {kSocket, kSetOption, kClose}},
        {"non-blocking refused: the handle stays", 0, 0, 0, kFail, 0, 7, {kSocket, kIoctl}},
    };
    for (const Case& c : cases) {
        // Assigning in place keeps the global pointer valid and sets the next handle back to 7.
        ws = {};
        ws.socket_answer = c.socket_answer;
        ws.option_answer = c.option_answer;
        ws.ioctl_answer = c.ioctl_answer;
        // Constructing again puts the handle back to -1; otherwise the next open would report an
        // already open socket.
        f.run(0x5653F0, object, {});
        EXPECT_EQ(f.u32(object), 0x60A2F8u);
        const auto opened = test_support::GuestDiff::writable(f.memory);
        // The 0xAB00 shows that only the low byte is the flag: 0xAB00 must still mean no
        // broadcast.
        const auto r = f.run(0x565400, object, {c.broadcast | 0xAB00});
        EXPECT_EQ(r.eax & 0xFF, c.al) << c.what;
        EXPECT_EQ(r.removed, 4u) << c.what;
        // The handle alone, which a refused socket leaves at -1.
        test_support::GuestWrites w;
        // The diff compares memory before and after, and the constructor already left -1, so a
        // case that ends at -1 expects no change at all.
        if (c.handle != kFail) w.u32(object + 4, c.handle);
        EXPECT_TRUE(opened.wrote(w)) << c.what;
        EXPECT_EQ(kinds(), c.kinds) << c.what;
        // Internet family 2, datagram type 2, protocol 17 (UDP).
        EXPECT_EQ(ws.calls[0].args, (std::vector<std::uint32_t>{2, 2, 17})) << c.what;
        for (const WsCall& call : ws.calls) {
            if (call.kind == kSetOption) {
                // Level 0xFFFF with option 0x20 is SOL_SOCKET with SO_BROADCAST.
                EXPECT_EQ(call.args[1], 0xFFFFu);
                EXPECT_EQ(call.args[2], 0x20u);
                EXPECT_EQ(call.args[4], 1u);
                EXPECT_EQ(call.bytes[0], 1);
            }
            if (call.kind == kIoctl) {
                EXPECT_EQ(call.args[1], 0x8004667Eu);
                EXPECT_EQ(call.bytes[0], 1) << "FIONBIO 1: non-blocking";
            }
            if (call.kind == kClose) {
                EXPECT_EQ(call.args[0], 7u);
            }
        }
        EXPECT_TRUE(logs.empty()) << c.what;
    }
    // Open over an open handle: reported, and the old handle is replaced
    // without a close.
    ws = {};
    f.put32(object + 4, 3);
    const auto reopened = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x565400, object, {0}).eax & 0xFF, 1u);
    EXPECT_TRUE(reopened.wrote(test_support::GuestWrites().u32(object + 4, 7)));
    EXPECT_EQ(ws.kinds(kClose), 0u);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].site[0], 0x60A318u);
    EXPECT_EQ(logs[0].site[1], 0x60A330u);
    EXPECT_EQ(logs[0].site[2], 30u);
    EXPECT_EQ(logs[0].format, 0x60A360u);
}

TEST_F(SocketTest, BindBlockingAndCloseCases) {
    // Closed: bind -10, blocking 0, close 1, none with a Winsock call or a
    // guest byte written.
    const auto closed = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x5655E0, object, {3074}).eax, 0xFFFFFFF6u);
    EXPECT_EQ(f.run(0x5655A0, object, {0}).eax & 0xFF, 0u);
    EXPECT_EQ(f.run(0x565590, object, {}).eax & 0xFF, 1u);
    // The free bind function takes a pointer to the handle instead of the object, then the address
    // record and the port; it refuses a closed handle with the same -10.
    EXPECT_EQ(f.run(0x5345C0, 0, {object + 4, kNetObjects, 3074}).eax, 0xFFFFFFF6u);
    EXPECT_TRUE(ws.calls.empty());
    EXPECT_TRUE(closed.wrote(test_support::GuestWrites())) << "fs:[0] restored, nothing else touched";

    f.run(0x565400, object, {0});
    ws.calls.clear();
    ws.free_ports = {3074};
    const auto binding = test_support::GuestDiff::writable(f.memory);
    // The high half of the port argument is filled with junk to show that only the low 16 bits are
    // used.
    const auto bound = f.run(0x5655E0, object, {0xABCD0000u | 3074});
    EXPECT_EQ(bound.eax, 1u);
    EXPECT_EQ(bound.removed, 4u);
    EXPECT_TRUE(binding.wrote(test_support::GuestWrites())) << "fs:[0] restored, the address made on the stack";
    ASSERT_EQ(kinds(), (std::vector<std::uint32_t>{kSwap, kBind}));
    EXPECT_EQ(ws.calls[0].args[0], 3074u);
    EXPECT_EQ(ws.calls[1].args[0], 7u);
    EXPECT_EQ(ws.calls[1].args[2], 16u);
    // Family 2 low byte first, port 3074 as 0C 02 in network order, then address 0, which binds on
    // every local address.
    EXPECT_EQ(ws.calls[1].bytes,
              (std::vector<std::uint8_t>{2, 0, 0x0C, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Blocking mode: a flag not 0 asks FIONBIO 0.
    ws.calls.clear();
    EXPECT_EQ(f.run(0x5655A0, object, {1}).eax & 0xFF, 1u);
    ASSERT_EQ(ws.calls.size(), 1u);
    EXPECT_EQ(ws.calls[0].bytes[0], 0);

    // A failed bind closes the socket; the close after it makes no call.
    ws.calls.clear();
    const auto refused = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x5655E0, object, {3075}).eax, kFail);
    EXPECT_TRUE(refused.wrote(test_support::GuestWrites().u32(object + 4, kFail)));
    EXPECT_EQ(kinds(), (std::vector<std::uint32_t>{kSwap, kBind, kClose}));
    EXPECT_EQ(f.run(0x565590, object, {}).eax & 0xFF, 1u);
    // Still the one close made by the failed bind: the handle was already -1.
    EXPECT_EQ(ws.kinds(kClose), 1u);

    // Destroy: the vtable again and the handle closed.
    f.run(0x565400, object, {0});
    // A wrong vtable word makes the destructor's own write of it visible.
    f.put32(object, 0x1234);
    f.run(0x5655C0, object, {});
    EXPECT_EQ(f.u32(object), 0x60A2F8u);
    EXPECT_EQ(f.u32(object + 4), kFail);
    EXPECT_TRUE(ws.open.empty());
}

// The search tries a port by opening a socket and binding it, up to 101 ports from the first. From
// 3074 the last one tried is 3174, so 3175 being free does not help and the answer is 0.
TEST_F(SocketTest, PortSearchCases) {
    struct Case {
        const char* what;
        std::uint32_t first;
        std::set<std::uint32_t> free;
        std::uint32_t port, binds;
    };
    const Case cases[] = {
        {"the first is free", 3074, {3074, 3075}, 3074, 1},
        {"only the last of 101", 3074, {3174, 3175}, 3174, 101},
        {"none of 101", 3074, {3175}, 0, 101},
        {"only the low 16 bits are bound", 0x10000u + 3074, {3074}, 3074, 1},
    };
    for (const Case& c : cases) {
        ws = {};
        ws.free_ports = c.free;
        const auto r = f.run(0x52FB40, 0, {c.first});
        EXPECT_EQ(r.eax & 0xFFFF, c.port) << c.what;
        EXPECT_EQ(r.removed, 4u) << c.what;
        EXPECT_EQ(ws.kinds(kBind), c.binds) << c.what;
        // One socket per port tried, since a failed bind closes the one it was given.
        EXPECT_EQ(ws.kinds(kSocket), c.binds) << c.what;
        EXPECT_TRUE(ws.open.empty()) << c.what << ": the search leaves no socket open";
        EXPECT_EQ(f.u32(kNetTib), kNetEndOfChain) << c.what;
        EXPECT_TRUE(logs.empty()) << c.what;
    }
}

TEST_F(SocketTest, ThreadWrappersAndStart) {
    // Create and resume through their imports, answered here by stand-ins.
    constexpr std::uint32_t kThreadThunk = 0xFA20000 + 4 * 74, kResumeThunk = 0xFA20000 + 4 * 73;
    f.image32(0x596124, {kResumeThunk, kThreadThunk});
    // Replaces the Winsock hook for this test, which opens no socket.
    f.module.import_hook = [](vlrx86::Cpu& cpu, std::uint32_t target) {
        if (target == kThreadThunk) {
            // The fourth argument of the create call is the word handed to the new thread. 0x77 is
            // the value chosen to make creation fail; the 24 bytes are its six arguments.
            platform::translated_return(cpu, platform::translated_arg(cpu, 3) == 0x77 ? 0 : 0x4400, 24);
            return true;
        }
        if (target == kResumeThunk) {
            // Resume answers the earlier suspend count, 1, for the known handle and -1 for
            // another; the wrapper turns these into true and false.
            platform::translated_return(cpu, platform::translated_arg(cpu, 0) == 0x4400 ? 1 : kFail, 4);
            return true;
        }
        return false;
    };
    const std::uint32_t handle = kNetObjects + 0x700;
    f.put32(handle, 0xCCCC);
    const auto made = f.run(0x566730, 0, {0x565BF0, 0x99, handle, 0, 0x10000, 0});
    EXPECT_EQ(made.eax & 0xFF, 1u);
    EXPECT_EQ(made.removed, 0u);
    EXPECT_EQ(f.u32(handle), 0x4400u);
    // A failed create also writes the handle, so the 0x4400 from the call before is replaced by 0.
    EXPECT_EQ(f.run(0x566730, 0, {0x565BF0, 0x77, handle, 0, 0x10000, 0}).eax & 0xFF, 0u);
    EXPECT_EQ(f.u32(handle), 0u);
    EXPECT_EQ(f.run(0x566760, 0, {0x4400}).eax & 0xFF, 1u);
    EXPECT_EQ(f.run(0x566760, 0, {0x4401}).eax & 0xFF, 0u);

    // The start: the task's slot 1 with the posted word, then not busy.
    // A routine the set's pops table gives 4 bytes: the test deleter's.
    constexpr std::uint32_t kWork = kDeleter;
    std::vector<PcRaceCall> seen;
    f.stand_in(kWork, 4, [&seen](TranslatedFixture&, const PcRaceCall& c) {
        seen.push_back(c);
        return 0x600Du;
    });
    // The start routine gets one block of three words: the posted word, the task and the worker.
    // The task's first word leads to its vtable, and the worker's byte 20 is the busy flag.
    const std::uint32_t vtable = f.bump(8), task = f.bump(8), worker = f.bump(24), block = f.bump(12);
    f.put32(vtable + 4, kWork);
    f.put32(task, vtable);
    f.put8(worker + 20, 1);
    f.put8(worker + 4, 1);
    f.put32(block, 0xB0F);
    f.put32(block + 4, task);
    f.put32(block + 8, worker);
    const auto ran = f.run(0x565BF0, 0, {block});
    // The task's own answer becomes the thread's, and the single argument is removed by the
    // routine.
    EXPECT_EQ(ran.eax, 0x600Du);
    EXPECT_EQ(ran.removed, 4u);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].ecx, task);
    EXPECT_EQ(seen[0].args[0], 0xB0Fu);
    EXPECT_EQ(f.u8(worker + 20), 0);
    f.run(0x565BC0, worker, {});
    EXPECT_EQ(f.u8(worker + 4), 0);
}

// Slots 0, 4 and 5, which only the image places.
TEST_F(SocketTest, DeletingSendAndReceiveSlots) {
    using test_support::kSyntheticSocketDelete;
    using test_support::kSyntheticSocketReceive;
    using test_support::kSyntheticSocketSend;
    // These three routines are reached only through the vtable, so each is given an address of its
    // own that the test can call.
    f.image_routine(kSyntheticSocketDelete, vlrx86::tr_network::V_60a2f8_0);
    f.image_routine(kSyntheticSocketSend, vlrx86::tr_network::V_60a2f8_4);
    f.image_routine(kSyntheticSocketReceive, vlrx86::tr_network::V_60a2f8_5);
    const std::uint32_t to = kNetObjects + 0x680, buffer = kNetObjects + 0x700;
    f.put32(to, 0x0300000A);
    f.memory.put16(to + 4, 3074);
    // The buffer and the record past its port filled, so a byte written
    // past the datagram or the port shows.
    for (std::uint32_t i = 0; i < 64; ++i) f.put8(buffer + i, 0xA5);
    f.memory.put16(to + 6, 0xA5A5);
    // Closed: -10 and no Winsock call or write, either way.
    const auto closed = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(kSyntheticSocketSend, object, {to, buffer, 5}).eax, 0xFFFFFFF6u);
    EXPECT_EQ(f.run(kSyntheticSocketReceive, object, {to, buffer, 64}).eax, 0xFFFFFFF6u);
    EXPECT_TRUE(ws.calls.empty());
    EXPECT_TRUE(closed.wrote(test_support::GuestWrites()));

    f.run(0x565400, object, {1});
    ws.calls.clear();
    // A send writes no guest byte: the socket address is made on the stack.
    const auto sending = test_support::GuestDiff::writable(f.memory);
    const auto sent = f.run(kSyntheticSocketSend, object, {to, buffer, 5});
    EXPECT_EQ(sent.eax, 5u);
    EXPECT_EQ(sent.removed, 12u);
    ASSERT_EQ(kinds(), (std::vector<std::uint32_t>{kSwap, kSendTo}));
    // The fifth argument is a stack address the test cannot foresee, so it is compared with
    // itself; the bytes it pointed at are checked on the next line.
    EXPECT_EQ(ws.calls[1].args, (std::vector<std::uint32_t>{7, buffer, 5, 0, ws.calls[1].args[4], 16}));
    EXPECT_EQ(ws.calls[1].bytes, (std::vector<std::uint8_t>{2, 0, 0x0C, 0x02, 10, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(sending.wrote(test_support::GuestWrites()));
    ws.send_answer = kFail;
    const auto failing = test_support::GuestDiff::writable(f.memory);
    // A failed send passes -1 on and, unlike a failed bind, keeps the socket open.
    EXPECT_EQ(f.run(kSyntheticSocketSend, object, {to, buffer, 5}).eax, kFail);
    EXPECT_TRUE(failing.wrote(test_support::GuestWrites()));

    // Receive: -2 when nothing waits, -1 on another error, else the count
    // with the sender's address and port (host order) in the record.
    const std::uint32_t from = kNetObjects + 0x690;
    f.put32(from, 0x11111111);
    f.put32(from + 4, 0xA5A5A5A5);
    // Nothing waiting and another error: the record and the buffer kept.
    const auto waiting = test_support::GuestDiff::writable(f.memory);
    // The script's error is still 10035 here, which receive turns into -2; the 10054 set next
    // comes back as plain -1.
    EXPECT_EQ(f.run(kSyntheticSocketReceive, object, {from, buffer, 64}).eax, 0xFFFFFFFEu);
    ws.error = 10054;
    EXPECT_EQ(f.run(kSyntheticSocketReceive, object, {from, buffer, 64}).eax, kFail);
    EXPECT_TRUE(waiting.wrote(test_support::GuestWrites()));
    ws.datagram = {9, 8, 7};
    const auto received = test_support::GuestDiff::writable(f.memory);
    const auto got = f.run(kSyntheticSocketReceive, object, {from, buffer, 64});
    EXPECT_EQ(got.eax, 3u);
    EXPECT_EQ(got.removed, 12u);
    // Three buffer bytes change and no more. The address is stored as received, the port is
    // swapped from 0x0B0C to 0x0C0B, and the record's last two bytes keep their fill.
    EXPECT_TRUE(received.wrote(
        test_support::GuestWrites().bytes(buffer, {9, 8, 7}).u32(from, 0x0400000A).u16(from + 4, 0x0C0B)));

    // Slot 0: destroyed, then on bit 0 its 8 bytes freed.
    f.run(0x565590, object, {});
    for (const std::uint32_t flags : {0u, 1u}) {
        f.run(0x565400, object, {0});
        frees.clear();
        const auto r = f.run(kSyntheticSocketDelete, object, {flags});
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(f.u32(object + 4), kFail);
        EXPECT_EQ(frees, flags ? std::vector<std::uint32_t>{object} : std::vector<std::uint32_t>{});
    }
    EXPECT_TRUE(ws.open.empty());
}

// ---- Over the Winsock layer on the one-host virtual LAN ----------------------

struct VlanDir {
    std::string path;
    VlanDir() {
        // A writable array, because mkdtemp replaces the X characters in place to make the
        // directory's name unique.
        char pattern[] = "/tmp/vlr-startup-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~VlanDir() { std::filesystem::remove_all(path); }
};

std::uint32_t slots_in_use(const platform::lan::State& s) {
    std::uint32_t n = 0;
    for (const auto& slot : s.sockets) n += slot.open != 0 ? 1 : 0;
    return n;
}

// Searches for a port, then binds it as a caller would, first with 3074 free and then with it
// held, which moves the answer to 3075. The sockets here are real entries in the virtual LAN's
// directory, named by address and port.
TEST(NetlibStartupVlan, PortSearchFindsTheFirstFreePortAndTheCallerBindsIt) {
    VlanDir dir;
    platform::lan::State& s = lan_test::started();
    platform::native_network_set_platform(platform::vlan_platform(dir.path + ":10.0.0.2"));
    // An empty socket table makes the slot counts below start from 0.
    s.sockets = {};
    for (const bool held : {false, true}) {
        // 3074 held by a file that is not this copy's socket (the back end
        // takes a stale socket of its own name over).
        if (held) {
            std::filesystem::remove(dir.path + "/10.0.0.2:3074");
            // The temporary stream closes at the end of the statement and leaves an ordinary file
            // under the name a socket on 3074 would need.
            std::ofstream(dir.path + "/10.0.0.2:3074") << "held";
        }
        const auto found = lan_test::invoke(0x52FB40, 0, {3074});
        ASSERT_TRUE(found.first) << platform::native_network_stats().last_fault;
        EXPECT_EQ(found.second & 0xFFFF, held ? 3075u : 3074u);
        EXPECT_EQ(slots_in_use(s), 0u) << "the search leaves no socket open";
        // The caller's own socket, opened for broadcast and bound to it.
        const std::uint32_t object = s.heap->alloc(8);
        ASSERT_TRUE(lan_test::invoke(0x5653F0, object).first);
        EXPECT_EQ(lan_test::invoke(0x565400, object, {1}).second & 0xFF, 1u);
        EXPECT_EQ(lan_test::invoke(0x5655E0, object, {found.second & 0xFFFF}).second, 1u);
        EXPECT_EQ(slots_in_use(s), 1u);
        EXPECT_TRUE(std::filesystem::exists(dir.path + "/10.0.0.2:" + std::to_string(found.second & 0xFFFF)));
        EXPECT_EQ(lan_test::invoke(0x565590, object).second & 0xFF, 1u);
        EXPECT_EQ(slots_in_use(s), 0u);
    }
    // The platform goes back to the default one before the directory it points into is removed at
    // the end of the scope.
    platform::native_network_set_platform(platform::PcNetworkPlatform{});
}

}  // namespace
}  // namespace velora::test
