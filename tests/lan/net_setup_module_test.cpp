// The network race settings screen (kind 25) and the six network dialogs
// (65, 70 to 74) on a fresh network module over the synthetic image, each
// made by its constructor by address at the same heap address, then driven
// through the class table the image holds: open, 120 frames of scripted
// input codes (control, then display), put aside, and the delete with the
// flags 1. The bulk set's copies run on the module's memory and call
// service, and so do the network set's; frame by frame the screen's bytes,
// the module heap's live blocks, the frontend choice words the rows store,
// the LAN globals, the control's answer and the frontend's drawing lists
// are the same in both. A call that neither the set nor the module answers
// ends a run with its address, and fails the case. The host's accept in the
// dialogs 70 and 73 goes back to the root screens, which both sets stack on
// the frontend owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "frontend/frontend_base.h"
#include "frontend/frontend_screen_lists.h"
#include "frontend/frontend_screen_store.h"
#include "screen_rig.h"
#include "support/lan_bulk_screens.h"
#include "translated/network/network_set.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace lan_test;
using velora::platform::native_frontend_lists;
using velora::platform::native_network_stats;

struct Kind {
    const char* name;
    u32 constructor, size, table;
    u32 room;      // the owner's top screen kind, the room below
    u32 mode;      // the runtime mode word (owner +8)
    bool hosting;  // the session shown is hosted here
    bool suspend;  // the class has a suspend of its own
    // At least: frames whose screen bytes differ from the frame before and
    // frames the frontend choices change; whether the accept ends it (the
    // control answers).
    u32 changes, choices;
    bool closes;
    // The accept goes back to the root screens.
    bool to_root = false;
};
constexpr Kind kKinds[] = {
    {"race settings over the host's room, mode 1", 0x4E6220, 9976, 0x5CDF20, 12, 1, true, true, 40, 5, true},
    {"race settings over the host's room, mode 0", 0x4E6220, 9976, 0x5CDF20, 12, 0, true, true, 40, 5, true},
    {"race settings over the guest's room", 0x4E6220, 9976, 0x5CDF20, 13, 1, false, true, 3, 0, true},
    {"dialog 65", 0x4EB100, 7244, 0x5CEC34, 13, 2, false, true, 2, 0, true},
    {"dialog 70", 0x4EB2E0, 7188, 0x5CEC54, 13, 2, false, false, 2, 0, true},
    // The host's accept goes back to the root screens through 0x444B20,
    // which the bulk set carries and the network set leaves to the module's
    // frontend owner. The bulk copy suspends and deletes the owner's stacked
    // screens in guest memory, then has the module's call service make the
    // root screens (0x443EB0) and refresh the owner's kind table (0x442E70).
    {"dialog 70, hosting", 0x4EB2E0, 7188, 0x5CEC54, 12, 2, true, false, 2, 0, true, true},
    {"dialog 71", 0x4EB5B0, 7184, 0x5CEC78, 13, 2, false, false, 2, 0, true},
    // It never closes itself.
    {"dialog 72", 0x4EB8D0, 7184, 0x5CEC98, 13, 2, false, false, 2, 0, false},
    {"dialog 73", 0x4EB9E0, 7184, 0x5CECB8, 13, 2, false, false, 2, 0, true},
    {"dialog 73, hosting", 0x4EB9E0, 7184, 0x5CECB8, 12, 2, true, false, 2, 0, true, true},
    {"dialog 74", 0x4EBD10, 7184, 0x5CECD8, 13, 2, false, false, 2, 0, true},
};

// The settings screen's input codes: down, up, right, left and nothing
// in a fixed order that reaches every row and both ends of the lists, then
// accept at frame 100 and back at frame 110. A dialog's: nothing, back, up,
// down and nothing in turn, accept at frame 100.
u32 scripted_code(const Kind& kind, u32 frame) {
    if (kind.constructor != 0x4E6220) return frame == 100 ? 0 : std::vector<u32>{12, 1, 2, 4, 12}[frame % 5];
    if (frame == 100) return 0;
    if (frame == 110) return 1;
    static constexpr u32 kCodes[] = {12, 4, 4, 5, 5, 5, 3, 2, 4, 4, 4, 5, 12, 3, 3, 4, 4, 4, 4, 5,
                                     2, 2, 12, 5, 4, 4, 4, 4, 4, 3, 12, 12, 2, 12, 3, 12};
    return kCodes[frame % std::size(kCodes)];
}

// The bytes of a drawing list, folded (FNV-1a).
template <class T>
u32 folded(const std::vector<T>& items) {
    u32 h = 2166136261u;
    for (const T& item : items) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(&item);
        for (std::size_t i = 0; i < sizeof(T); ++i) h = (h ^ b[i]) * 16777619u;
    }
    return h;
}

// What one step leaves: the screen's bytes, and the words around it.
struct Frame {
    std::vector<std::uint8_t> bytes;
    std::vector<u32> words;
    bool operator==(const Frame&) const = default;
};

struct Outcome {
    std::vector<Frame> frames;
    u32 screen = 0;
    std::string fault;
    std::size_t steps = 0;  // the steps run before a fault
    std::set<u32> left;     // the addresses of the calls that left the set
    // The first word of each screen stacked below the dialog (its class
    // table), at the start and at the end.
    std::vector<u32> tables, stacked;
};

// The frontend choice words the settings rows store, the race settings
// record a host publishes, and the LAN globals the dialogs write.
constexpr u32 kChoices = 0x84B340, kChoicesSize = 0x80, kRecordBlock = 0x65A7A0, kGlobals = 0x7D6800;

struct Rig : ScreenRig {
    velora::test_support::LanBulkScreens copies{context()};
    u32 session_ = 0;
    // The guest screens stacked below the screen run.
    std::vector<u32> stacked_;
    // The host's name carries control bytes the font has no glyph for, as
    // only a broken or hostile peer's can (a real one's passes the name
    // check); shown, it is the name without them.
    bool hostile_name = false;

    // A session of three players (hosted or joined), a current lobby in a
    // room whose operations return at once.
    void world(const Kind& kind) {
        m.put32(lan::kOwnerWindow + 8, kind.mode);
        screen_stack({11, kind.room});
        // The root screens' rows of the frontend's class table: the welcome
        // screen, the first fixed choice and the network menu.
        auto& callbacks = context().frontend.event.callbacks;
        callbacks[0] = {0, 0x441450};
        callbacks[1] = {1, 0x4414B0};
        callbacks[6] = {6, 0x441570};
        const u32 ops = block(64);
        for (u32 k = 0; k < 16; ++k) m.put32(ops + 4 * k, 0x49A650);
        m.put32(0x988DC8, ops);
        const u32 session = block(256);
        m.put32(session, ops);
        for (u32 k = 0; k < 3; ++k) {
            const u32 p = player(k);
            std::memset(m.at(p, kPlayerSize, true), 0, kPlayerSize);
            m.put16(p, static_cast<std::uint16_t>(4 * (k + 1)));
            const std::string name = "racer" + std::to_string(k);
            std::memcpy(m.at(p + 32, 16, true), name.c_str(), name.size() + 1);
            m.put32(session + 24 + 4 * k, p);
        }
        const u32 listener = block(32);
        m.put32(listener, ops);
        m.put32(session + 12, listener);
        m.put32(session + 20, 3);
        m.put32(session + 88, player(0));
        m.put32(session + 92, player(0));
        m.put8(session + 5, 1);
        m.put8(session + 7, kind.hosting ? 1 : 0);
        m.put32(lan::kSessionWord, session);
        m.put32(0x659944, kind.hosting ? 1 : 2);
        m.put8(0x7D68D1, 5);
        m.put32(0x7D68CC, kind.table == 0x5CECD8 ? 0x50123u : 0);
        // The name check's map (every printable character maps to itself)
        // and no banned words.
        const u32 map = block(224);
        for (u32 b = 32; b < 256; ++b) m.put8(map + b - 32, static_cast<std::uint8_t>(b));
        m.put32(0x659928, map);
        m.put32(0x659890, 0);
        session_ = session;
    }
    // The frontend owner's screen stack, bottom first: guest screens with
    // their kind bytes and a class table whose slots return at once, which
    // the bulk set's copies of the owner's routines read, and the same
    // screens as the frontend's handles, which the module's owner call
    // answers from.
    void screen_stack(std::initializer_list<u32> kinds) {
        static std::array<std::array<std::uint8_t, 16>, 4> storage{};
        velora::platform::NativeFrontendScreens& screens = context().frontend.screens;
        u32 depth = 0;
        for (const u32 k : kinds) {
            const u32 guest = block(16), table = block(32);
            for (u32 i = 0; i < 8; ++i) m.put32(table + 4 * i, 0x49A650);
            // The delete removes its flags word (it sets the first word).
            m.put32(table, 0x4F1CE0);
            m.put32(guest, table);
            m.put8(guest + 8, static_cast<std::uint8_t>(k));
            storage[depth] = {};
            storage[depth][8] = static_cast<std::uint8_t>(k);
            screens.handles[depth] = {guest, storage[depth].data(), storage[depth].size()};
            stacked_.push_back(guest);
            ++depth;
            m.put32(lan::kOwnerWindow + 640 + 4 * depth, guest);
        }
        screens.handle_count = depth;
        m.put32(lan::kOwnerWindow + 1156, depth);
    }
    // A record of the host's: small setting bytes from `seed`, then the
    // host's name (the label draws it, and the font has no glyph for a
    // control byte).
    void record(u32 seed) {
        for (u32 i = 0; i < 40; ++i) m.put8(kSetup + i, i < 20 ? static_cast<std::uint8_t>(seed + i % 3) : 0);
        const std::string name = hostile_name ? "\x01ho\x1Bst\x1F" + std::to_string(seed) + "\x02"
                                              : "host" + std::to_string(seed);
        for (u32 i = 0; i < name.size(); ++i) m.put8(kSetup + 20 + i, static_cast<std::uint8_t>(name[i]));
    }

    Frame take(const Kind& kind, u32 screen, u32 answer) {
        Frame frame;
        const std::uint8_t* bytes = m.at(screen, kind.size, false);
        frame.bytes.assign(bytes, bytes + kind.size);
        for (const auto& [at, size] : {std::pair{kChoices, kChoicesSize}, std::pair{kRecordBlock, 0x40u},
                                       std::pair{kGlobals, 0x100u}})
            for (u32 a = at; a < at + size; a += 4) frame.words.push_back(m.u32(a));
        // The frontend owner's stack: its depth, its first four screens and
        // the first four words of its kind table.
        frame.words.push_back(m.u32(lan::kOwnerWindow + 1156));
        for (u32 i = 1; i <= 4; ++i) frame.words.push_back(m.u32(lan::kOwnerWindow + 640 + 4 * i));
        for (u32 i = 0; i < 4; ++i) frame.words.push_back(m.u32(lan::kOwnerWindow + 12 + 4 * i));
        // Every live block of the module's heap (the screen's items and
        // texts among them): where it lies, its size and its bytes, folded.
        // The screens stacked below are left out: the frontend's handles
        // for them are released natively, while the bulk copy of the way
        // back to the root deletes them through their guest class tables
        // (the outcome's `stacked` shows each).
        u32 blocks = 2166136261u;
        for (const auto& [at, size] : s.heap->allocated()) {
            if (std::find(stacked_.begin(), stacked_.end(), at) != stacked_.end()) continue;
            const std::uint8_t* b = m.at(at, size, false);
            for (const u32 w : {at, size}) blocks = (blocks ^ w) * 16777619u;
            for (u32 i = 0; i < size; ++i) blocks = (blocks ^ b[i]) * 16777619u;
        }
        frame.words.push_back(blocks);
        frame.words.insert(frame.words.end(),
                           {answer, m.u32(lan::kSessionWord), m.u32(lan::kOwnerWindow + 536),
                            static_cast<u32>(native_frontend_lists(context()).glyphs.size()),
                            static_cast<u32>(native_frontend_lists(context()).images.size()),
                            static_cast<u32>(native_frontend_lists(context()).icons.size()),
                            folded(native_frontend_lists(context()).glyphs),
                            folded(native_frontend_lists(context()).images)});
        return frame;
    }

    Outcome run(const Kind& kind, bool bulk) {
        Outcome r;
        copies.network_set = !bulk;
        std::vector<u32> left;
        copies.left = &left;
        struct Forget {
            velora::test_support::LanBulkScreens& copies;
            std::vector<u32>& left;
            Outcome& r;
            ~Forget() {
                r.left.insert(left.begin(), left.end());
                copies.left = nullptr;
            }
        } forget{copies, left, r};
        world(kind);
        for (const u32 guest : stacked_) r.tables.push_back(m.u32(guest));
        record(1);
        velora::platform::FrontendInputSnapshot& pad = context().frontend.event.input;
        pad = {};
        const u32 screen = block(kind.size);
        if (copies.call(kind.constructor, screen) != screen) {
            r.fault = "no screen: " + copies.fault;
            return r;
        }
        r.screen = screen;
        auto ok = [&] {
            if (!copies.fault.empty()) r.fault = copies.fault;
            return copies.fault.empty();
        };
        if (m.u32(screen) != kind.table) {
            r.fault = "the constructor left another class table";
            return r;
        }
        r.frames.push_back(take(kind, screen, copies.slot(screen, 4)));
        if (!ok()) return r;
        ++r.steps;
        for (u32 f = 0; f < 120; ++f) {
            native_frontend_lists(context()).glyphs.clear();
            native_frontend_lists(context()).images.clear();
            native_frontend_lists(context()).icons.clear();
            if (f == 40 || f == 80) record(f / 40 + 1);
            pad = {};
            pad.buttons = velora::platform::frontend_action_button_bit(scripted_code(kind, f));
            const u32 answer = copies.slot(screen, 8);
            if (ok()) copies.slot(screen, 12);
            pad = {};
            if (!ok()) return r;
            r.frames.push_back(take(kind, screen, answer));
            ++r.steps;
        }
        if (kind.suspend) {
            r.frames.push_back(take(kind, screen, copies.slot(screen, 16)));
            if (!ok()) return r;
        }
        ++r.steps;
        const u32 deleted = copies.slot(screen, 0);
        if (!ok()) return r;
        Frame last;
        last.words = {deleted, m.u32(lan::kSessionWord), static_cast<u32>(s.heap->allocated().count(screen))};
        r.frames.push_back(std::move(last));
        ++r.steps;
        if (native_network_stats().faults != 0) r.fault = "fault " + native_network_stats().last_fault;
        for (const u32 guest : stacked_) r.stacked.push_back(m.u32(guest));
        m.put32(lan::kSessionWord, 0);
        return r;
    }
};

Outcome fresh_run(const Kind& kind, bool bulk, bool hostile_name = false) {
    Outcome r;
    {
        Rig rig;
        rig.hostile_name = hostile_name;
        r = rig.run(kind, bulk);
    }
    delete context_holder();
    context_holder() = new velora::platform::NativeRuntimeContext();
    return r;
}

bool holds(const velora::platform::TranslatedFunction* table, u32 x86) {
    for (const velora::platform::TranslatedFunction* t = table; t->routine != nullptr; ++t)
        if (t->x86 == x86) return true;
    return false;
}

std::string first_difference(const Outcome& network, const Outcome& bulk) {
    for (std::size_t f = 0; f < network.frames.size() && f < bulk.frames.size(); ++f) {
        const Frame& a = network.frames[f];
        const Frame& b = bulk.frames[f];
        if (a == b) continue;
        std::string where = "step " + std::to_string(f) + ":";
        for (std::size_t i = 0; i < a.words.size() && i < b.words.size(); ++i)
            if (a.words[i] != b.words[i])
                where += " word " + std::to_string(i) + ": " + std::to_string(a.words[i]) + " against " +
                         std::to_string(b.words[i]) + ";";
        int shown = 0;
        for (std::size_t i = 0; i < a.bytes.size() && i < b.bytes.size() && shown < 12; ++i)
            if (a.bytes[i] != b.bytes[i]) {
                where += " byte +" + std::to_string(i) + ": " + std::to_string(a.bytes[i]) + " against " +
                         std::to_string(b.bytes[i]) + ";";
                ++shown;
            }
        return where;
    }
    return network.frames.size() == bulk.frames.size() ? "" : "step counts differ";
}

// The routines only the network set carries that the bulk copies reach:
// the module answers 0x4474E0, 0x48C490, 0x48DDA0, 0x49A650 (the lobby's
// and the stacked screens' slots here), 0x4ED950, 0x4F1CE0 and 0x564C90 by
// their native rows, and the frontend list's 0x4ED360, 0x4ED7C0, 0x4ED810
// and 0x4ED8D0, which have none, by its own copies.
const std::set<u32> kHandedOver = {0x4474E0, 0x48C490, 0x48DDA0, 0x49A650, 0x4ED360, 0x4ED7C0,
                                   0x4ED810, 0x4ED8D0, 0x4ED950, 0x4F1CE0, 0x564C90};

TEST(NetSetupModule, TheBulkSetGivesTheNetworkSetsBytesFrameByFrame) {
    std::set<u32> handed;
    for (const Kind& kind : kKinds) {
        const Outcome network = fresh_run(kind, false);
        const Outcome bulk = fresh_run(kind, true);
        EXPECT_EQ(network.fault, "") << kind.name << " (network set), after " << network.steps << " steps";
        EXPECT_EQ(network.screen, bulk.screen) << kind.name;
        EXPECT_EQ(bulk.fault, "") << kind.name << " (bulk set), after " << bulk.steps << " steps";
        EXPECT_EQ(first_difference(network, bulk), "") << kind.name;
        if (kind.to_root) {
            // From the accept on, the owner's stack is the root screens, the
            // network menu current, and its kind table names them (83: no
            // screen).
            namespace sh = velora::platform::screen_handle;
            ASSERT_GT(network.frames.size(), 102u) << kind.name;
            for (std::size_t f = 101; f + 1 < network.frames.size(); ++f) {
                const std::vector<u32>& w = network.frames[f].words;
                const std::vector<u32> stack(w.begin() + 112, w.begin() + 121);
                EXPECT_EQ(stack, (std::vector<u32>{3, sh::kWelcome, sh::kChoice1, sh::kNetwork6, 0, 0, 1, 6, 83}))
                    << kind.name << ", frame " << f;
            }
            // The screens put away: released as the frontend's handles by the
            // module's owner, deleted with the flags 1 through their class
            // tables by the bulk copy.
            ASSERT_EQ(bulk.stacked.size(), 2u) << kind.name;
            EXPECT_EQ(bulk.stacked, (std::vector<u32>{1, 1})) << kind.name;
            EXPECT_EQ(network.stacked, network.tables) << kind.name;
        } else {
            EXPECT_EQ(network.stacked, network.tables) << kind.name;
            EXPECT_EQ(bulk.stacked, bulk.tables) << kind.name;
        }
        // The calls of the bulk copies that left for routines the network
        // set carries, which the module answers: each is one of the table's.
        for (const u32 a : bulk.left)
            if (holds(velora::platform::network_functions, a)) {
                EXPECT_TRUE(kHandedOver.count(a) != 0) << kind.name << std::hex << ": " << a << " left the bulk set";
                handed.insert(a);
            }
        // The script moves the screen, it draws, the settings rows store
        // the frontend choices, and the accept or back ends it.
        std::size_t changes = 0, drawing = 0, answered = 0, choices = 0;
        for (std::size_t f = 1; f + 1 < network.frames.size(); ++f) {
            const Frame& a = network.frames[f];
            const Frame& b = network.frames[f - 1];
            const std::size_t n = a.words.size();
            changes += a.bytes != b.bytes;
            drawing += a.words[n - 5] != 0;
            answered += a.words[n - 8] != 0;
            choices += !std::equal(a.words.begin(), a.words.begin() + kChoicesSize / 4, b.words.begin());
        }
        EXPECT_EQ(network.steps, 123u) << kind.name;
        ASSERT_FALSE(network.frames.empty());
        EXPECT_EQ(network.frames.back().words.back(), 0u) << kind.name << ": the delete with flags 1 frees the screen";
        EXPECT_GE(changes, kind.changes) << kind.name;
        EXPECT_GE(drawing, 100u) << kind.name;
        if (kind.closes) {
            EXPECT_GE(answered, 1u) << kind.name;
        } else {
            EXPECT_EQ(answered, 0u) << kind.name;
        }
        EXPECT_GE(choices, kind.choices) << kind.name;
    }
    EXPECT_EQ(handed, kHandedOver);
}

// A peer's record whose name holds bytes the font lacks: the screen runs
// its 120 frames in both sets, as it does with the plain name, and draws
// the same glyphs as for the name without those bytes.
TEST(NetSetupModule, AHostsNameOutsideTheFontKeepsTheScreenRunning) {
    for (const Kind& kind : {kKinds[0], kKinds[2]}) {
        const Outcome plain = fresh_run(kind, false);
        for (const bool bulk : {false, true}) {
            const Outcome hostile = fresh_run(kind, bulk, true);
            const char* set = bulk ? " (bulk set)" : " (network set)";
            EXPECT_EQ(hostile.fault, "") << kind.name << set << ", after " << hostile.steps << " steps";
            ASSERT_EQ(hostile.frames.size(), plain.frames.size()) << kind.name << set;
            u32 drawn = 0;
            for (std::size_t f = 1; f + 1 < plain.frames.size(); ++f) {
                const std::vector<u32>& a = plain.frames[f].words;
                const std::vector<u32>& b = hostile.frames[f].words;
                ASSERT_GE(a.size(), 5u);
                ASSERT_EQ(a.size(), b.size());
                // The glyph count and the folded glyph list.
                EXPECT_EQ(a[a.size() - 5], b[b.size() - 5]) << kind.name << set << ", frame " << f;
                EXPECT_EQ(a[a.size() - 2], b[b.size() - 2]) << kind.name << set << ", frame " << f;
                drawn += b[b.size() - 5] != 0 ? 1 : 0;
            }
            EXPECT_GE(drawn, 100u) << kind.name << set;
            // The name as sent reached the screen's label.
            const std::string sent = "\x01ho\x1Bst\x1F";
            bool held = false;
            for (const Frame& frame : hostile.frames)
                held = held || std::search(frame.bytes.begin(), frame.bytes.end(), sent.begin(), sent.end()) !=
                                   frame.bytes.end();
            EXPECT_TRUE(held) << kind.name << set;
        }
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
