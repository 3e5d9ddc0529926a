// A peer's request or invitation in the lobby query's entries, as the
// query's intake leaves it, shown by the frontend owner's message queue in
// the network screens' flow: the message box built and opened over the
// frontend, its text formatted with the sender's name, and its answer sent
// back to the sender the queue kept; and the network error notice, whose
// box opens over the frontend in the same way.
#include <gtest/gtest.h>

#include <exception>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bridge/translated_bridge.h"
#include "frontend/frontend_glue.h"
#include "frontend/frontend_screen_store.h"
#include "frontend/frontend_stack_services.h"
#include "network/pc_network_services.h"
#include "runtime/object_records.h"
#include "screen_rig.h"
#include "tests/support/pack_writers_frontend.h"
#include "translated/bulk/bulk_set.h"

namespace {

namespace vp = velora::platform;
namespace ol = velora::driving::owner_layout;
using namespace lan_test;
using vp::native_network_stats;

constexpr u32 kLobbyQuery = 0x988F40;
constexpr u32 kEntries = kLobbyQuery + 24;
constexpr u32 kBoxByte = 0x98A5F4;
constexpr u32 kFetchDone = 0x98A5F5;
constexpr u32 kBoxHandle = vp::screen_handle::kNetworkBase + 46;

std::vector<std::uint16_t> units(const std::string& text) { return {text.begin(), text.end()}; }

struct QueueRig : ScreenRig {
    vp::NativeEventFunction36State& fe = context().frontend;
    vp::NativeRuntimeContext* before = fe.context;
    velora::driving::PcObjectEventCallbackEntry row46 = fe.event.callbacks.at(46);

    QueueRig() {
        std::vector<std::vector<std::uint16_t>> strings;
        for (u32 i = 0; i < 1200; ++i) strings.push_back(units("T" + std::to_string(i)));
        strings[0x340] = units("%s asks to race");
        strings[0x341] = units("%s invites you");
        const std::vector<std::uint8_t> file = velora::test_support::write_text_table(strings);
        EXPECT_TRUE(screens.texts.parse(file.data(), file.size()));
        fe.context = &context();
        fe.event.callbacks.at(46) = {46, 0x441C90};
        velora::driving::Bytes owner = vp::frontend_owner_bytes(fe);
        owner.put32(ol::kPhase, 2);
        owner.put32(ol::kOverlay, 0);
        owner.data[ol::kOverlayUp] = 0;
        owner.put32(ol::kChild, 0);
        owner.data[ol::kChildUp] = 0;
        for (u32 a : {0x7D68ACu, 0x7D68B0u, 0x836130u, kLobbyQuery + 4, kLobbyQuery + 5840, kLobbyQuery + 5844, kLobbyQuery + 5848})
            m.put32(a, 0);
        for (u32 a : {0x7D68D4u, 0x7D68D2u, 0x7D68D0u, kBoxByte}) m.put8(a, 0);
        m.put8(kFetchDone, 1);
        for (u32 a = 0x989320; a < 0x989330; a += 4) m.put32(a, 0x01010101);
        for (u32 i = 0; i < 20; ++i) m.put8(kEntries + 48 * i + 41, 1);
    }
    ~QueueRig() {
        fe.event.callbacks.at(46) = row46;
        fe.context = before;
    }
    // Entry i as the intake fills it from a message of `kind`.
    void message(u32 i, u32 kind, const std::string& name) {
        const u32 e = kEntries + 48 * i;
        m.put32(e, kind);
        m.put32(e + 8, 0xA1B2C3D4);
        m.put32(e + 12, 0x0F1E2D3C);
        for (std::size_t k = 0; k <= name.size(); ++k) m.put8(e + 16 + static_cast<u32>(k), k < name.size() ? name[k] : 0);
        m.put32(e + 33, 0x11223344);
        m.put32(e + 37, 0x55667788);
        m.put8(e + 41, 0);
    }
    void frame() { vp::native_event36_owner_call(&fe, 0x445A50, vp::frontend_owner_bytes(fe), 0); }
    u32 owner_word(std::size_t at) { return vp::frontend_owner_bytes(fe).u32(at); }
};

TEST(LanMessageQueue, APeersNoticeIsShownInTheMessageBox) {
    struct Case {
        const char* name;
        u32 kind;
        u32 box_kind;
        const char* text;
    };
    const Case cases[] = {
        {"a request", 1, 0, "Rival asks to race"},
        {"an invitation", 5, 1, "Rival invites you"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QueueRig r;
        const u32 faults = native_network_stats().faults;
        r.message(0, c.kind, "Rival");
        r.frame();
        EXPECT_EQ(native_network_stats().faults, faults) << native_network_stats().last_fault;
        EXPECT_EQ(r.m.u8(kEntries + 41), 1) << "taken";
        EXPECT_EQ(r.m.u8(kBoxByte), 1);
        EXPECT_EQ(r.m.u32(0x989320), 0xA1B2C3D4u);
        EXPECT_EQ(r.m.u32(0x989324), 0x0F1E2D3Cu);
        // An invitation keeps the session to join beside the sender.
        EXPECT_EQ(r.m.u32(0x989328), c.kind == 5 ? 0x11223344u : 0x01010101u);
        EXPECT_EQ(r.m.u32(0x98932C), c.kind == 5 ? 0x55667788u : 0x01010101u);
        EXPECT_EQ(r.m.u32(0x65E00C), c.box_kind);
        EXPECT_EQ(r.m.i32(0x65D008), -1);
        EXPECT_EQ(r.m.u32(0x65E010), 10u);
        EXPECT_EQ(velora::platform::guest_string(r.m, 0x65D00C), c.text);
        // The box is built as the frontend's overlay and runs.
        const u32 box = r.owner_word(ol::kOverlay);
        EXPECT_EQ(box, kBoxHandle);
        EXPECT_EQ(vp::frontend_owner_bytes(r.fe).data[ol::kOverlayUp], 1);
        r.fe.event.missing = 0;
        vp::native_stage12_handle_virtual(&r.fe, box, 8);
        EXPECT_EQ(r.fe.event.missing, 0u) << native_network_stats().last_fault;
        // A second frame shows nothing more: the box holds the queue.
        r.message(1, c.kind, "Other");
        r.frame();
        EXPECT_EQ(r.m.u8(kEntries + 48 + 41), 0) << "held while the box is up";
        // The box's yes goes to the query as an answer to that sender.
        const u32 yes = 1;
        u32 out = 0;
        ASSERT_EQ(vp::native_network_invoke(context(), 0x434C60, kLobbyQuery, &yes, 1, out), 1u);
        EXPECT_EQ(r.m.u32(kLobbyQuery + 5816), 0xA1B2C3D4u);
        EXPECT_EQ(r.m.u32(kLobbyQuery + 5820), 0x0F1E2D3Cu);
        vp::native_stage12_handle_virtual(&r.fe, box, 16);
        vp::native_stage12_handle_virtual(&r.fe, box, 0);
        EXPECT_EQ(native_network_stats().faults, faults) << native_network_stats().last_fault;
    }
}

// The bulk set's error notice run on this module's memory, its calls
// answered by the module's call service as the native row's are. The box it
// opens is started by network code, whose per-call windows are rebuilt over
// the module's set-up ones: the guest stack is lent among those for the
// run, so that the notice's own frames outlive that rebuild.
std::pair<bool, u32> bulk_notice(u32 flag) {
    vp::lan::State& s = vp::lan::state(context());
    static std::vector<std::uint8_t> stack(vp::kGuestStackSize);
    const std::uint64_t base = s.base_mappings;
    s.memory.truncate(static_cast<std::size_t>(base));
    s.memory.map(vp::kGuestStackBase, stack.data(), stack.size());
    s.base_mappings = s.memory.count();
    struct Lent {
        vp::lan::State& s;
        std::uint64_t base;
        ~Lent() {
            s.base_mappings = base;
            s.memory.truncate(static_cast<std::size_t>(base));
        }
    } lent{s, base};
    vp::lan::map_state(context(), s);
    vp::TranslatedModule module = vp::lan::network_module(context(), s);
    module.functions = vp::bulk_functions;
    module.pops = vp::bulk_pops_table();
    module.code_data = nullptr;
    const vp::PcCallService service = [&s](const vp::PcRaceCall& call) {
        return vp::lan::network_external(context(), s, call);
    };
    vp::TranslatedRegisters registers;
    const u32 args[1] = {flag};
    try {
        return {true, vp::translated_call_list(s.memory, service, module, 0x48FC70, registers, std::span<const u32>(args, 1))};
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        return {false, 0};
    }
}

// The error notice opens its box through the frontend owner: one call of
// the box open on the owner with the argument 0, which opens class 46 as the
// overlay in place of the current page (a non-zero argument would push it
// on the owner's stack instead). Code 6 opens page 70 and no box. The
// native row and the bulk set's translation alike.
TEST(LanMessageQueue, TheErrorNoticeOpensItsBoxOverTheFrontend) {
    struct Case {
        u32 code, flag;
        const char* text;
        bool box;
    };
    const Case cases[] = {{1, 0, "T1089", true}, {2, 1, "T1131", true}, {5, 0, "T1155", true},
                          {7, 0, "T1145", true}, {6, 0, "", false}};
    for (const bool bulk : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.code) + (bulk ? " bulk" : " native"));
            QueueRig r;
            const u32 faults = native_network_stats().faults;
            std::vector<vp::PcRaceCall> opens;
            vp::lan::CallWatch watch;
            watch.seen = [](void* user, const vp::PcRaceCall& call) {
                if (call.address == 0x4459F0) static_cast<std::vector<vp::PcRaceCall>*>(user)->push_back(call);
            };
            watch.user = &opens;
            r.m.put32(0x830C34, c.code);
            r.m.put8(0x65D00C, 0);
            r.s.call_watch = &watch;
            const auto [ran, answer] = bulk ? bulk_notice(c.flag) : invoke(0x48FC70, 0, {c.flag});
            r.s.call_watch = nullptr;
            ASSERT_TRUE(ran) << native_network_stats().last_fault;
            EXPECT_EQ(native_network_stats().faults, faults) << native_network_stats().last_fault;
            EXPECT_EQ(answer, c.box ? 1u : 0u);
            EXPECT_EQ(velora::platform::guest_string(r.m, 0x65D00C), c.text);
            ASSERT_EQ(opens.size(), c.box ? 1u : 0u);
            if (c.box) {
                EXPECT_EQ(opens[0].ecx, vp::lan::kOwnerWindow);
                ASSERT_GE(opens[0].count, 1u);
                EXPECT_EQ(opens[0].args[0], 0u);
            }
            const velora::driving::Bytes owner = vp::frontend_owner_bytes(r.fe);
            EXPECT_EQ(r.owner_word(ol::kOverlay), c.box ? kBoxHandle : 0u);
            EXPECT_EQ(owner.data[ol::kOverlayUp], c.box ? 1 : 0);
            EXPECT_EQ(owner.i32(ol::kStackDepth), 0);
        }
    }
}

}  // namespace
