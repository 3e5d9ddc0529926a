// One frame of the host room with six players: the control (slot 8) and the
// display (slot 12) of the screen the factory 0x4416F0 makes, driven
// through native_network_screen_slot over the default synthetic image, with
// fonts and a text table of "T<id>".
// BM_LanHostRoomFrameSixPlayers: us_per_frame and frame_share_60hz; the
// same frame by the bulk set's copies, BM_LanHostRoomFrameSixPlayersBulk.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/frontend_screen_lists.h"
#include "frontend/frontend_text.h"
#include "install/exe_image.h"
#include "lan/lan_state.h"
#include "lan_module.h"
#include "network/pc_network_services.h"
#include "runtime/native_runtime_context.h"
#include "support/lan_bulk_screens.h"
#include "support/pack_writers_frontend.h"
#include "support/synthetic_image.h"
#include "tests/frontend/widget_fixture.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kPlayers = 0x7D6958;
constexpr u32 kPlayerSize = 2160;
constexpr u32 kSix = 6;

struct RoomBench {
    NativeRuntimeContext* context = new NativeRuntimeContext();  // kept for the run, its module with it
    FrontendFontPack fonts = velora::widget_fixture::font_pack();
    FrontendTextTable texts;
    u32 room = 0;
    u32 session = 0;
    std::string error;

    explicit RoomBench(u32 factory = 0x4416F0) {
        // An earlier benchmark of the same run may have installed the image.
        if (!velora::platform::exe_image_loaded() && !velora::test_support::install_default_synthetic_image(&error))
            return;
        native_network_tick_454670(*context);
        const std::vector<std::uint8_t> file = velora::test_support::write_numbered_text_table(1200);
        texts.parse(file.data(), file.size());
        context->frontend.font_pack = &fonts;
        context->session.text_table = &texts;
        lan::State& s = lan::state(*context);
        lan::map_state(*context, s);
        PcRaceMemory& m = s.memory;
        session = s.heap->alloc(256);
        std::memset(m.at(session, 256, true), 0, 256);
        for (u32 k = 0; k < kSix; ++k) {
            const u32 p = kPlayers + kPlayerSize * k;
            std::memset(m.at(p, kPlayerSize, true), 0, kPlayerSize);
            m.put16(p, static_cast<std::uint16_t>(4 * (k + 1)));
            m.put32(p + 8, k % 2 == 0 ? 3 : 1);
            const std::string name = "racer" + std::to_string(k);
            std::memcpy(m.at(p + 32, 16, true), name.c_str(), name.size() + 1);
            m.put32(p + 148, 2 + k);
            m.put32(p + 152, 1);
            m.put8(p + 2140, 1);
            m.put32(session + 24 + 4 * k, p);
        }
        m.put32(session + 20, kSix);
        m.put32(session + 88, kPlayers);
        m.put32(session + 92, kPlayers);
        m.put8(session + 7, 1);
        m.put32(lan::kSessionWord, session);
        room = native_network_screen_create(*context, factory);
        u32 out = 0;
        if (room != 0) native_network_screen_slot(*context, room, 4, out);
    }
};

void BM_LanHostRoomFrameSixPlayers(benchmark::State& state) {
    static RoomBench* b = nullptr;  // kept for the run, with its context's module
    if (b == nullptr || !velora::bench::lan_module_over(*b->context)) b = new RoomBench();
    velora::bench::lan_screen_frames(state, *b->context, b->room, b->error);
}
BENCHMARK(BM_LanHostRoomFrameSixPlayers);

// The same room's frame with its control and display run by the bulk set's
// copies on the same module (what the bulk set does not hold answers
// through the module's call service).
// BM_LanHostRoomFrameSixPlayersBulk: us_per_frame and frame_share_60hz.
void BM_LanHostRoomFrameSixPlayersBulk(benchmark::State& state) {
    static RoomBench* b = nullptr;  // kept for the run, with its context's module
    if (b == nullptr || !velora::bench::lan_module_over(*b->context)) b = new RoomBench();
    if (b->room == 0) {
        state.SkipWithError(b->error.empty() ? native_network_stats().last_fault.c_str() : b->error.c_str());
        return;
    }
    velora::test_support::LanBulkScreens copies(*b->context);
    copies.clear_stack = false;
    std::uint64_t frames = 0;
    double us = 0.0;
    for (auto _ : state) {
        native_frontend_lists(*b->context).glyphs.clear();
        native_frontend_lists(*b->context).images.clear();
        native_frontend_lists(*b->context).icons.clear();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(copies.slot(b->room, 8));
        copies.slot(b->room, 12);
        us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        ++frames;
    }
    const double per = frames != 0 ? us / static_cast<double>(frames) : 0.0;
    state.counters["us_per_frame"] = per;
    state.counters["frame_share_60hz"] = per / 16667.0;
    if (!copies.fault.empty()) state.SkipWithError(copies.fault.c_str());
}
BENCHMARK(BM_LanHostRoomFrameSixPlayersBulk);

// The six-player room's rows (0x4C7F30) and a 25-host list's display and
// rebuild (0x4C6390, 0x4C6860), each through the set's translation and
// through the module's native row on the same module.
// BM_LanHostRoomRows{Translated,Native}, BM_LanHostListDisplay25{...},
// BM_LanHostListFill25{...}: us_per_call and frame_share_60hz.
struct HostListBench {
    RoomBench* room = nullptr;
    u32 list = 0;
};
HostListBench& host_list_bench() {
    static HostListBench* b = nullptr;
    if (b == nullptr || !velora::bench::lan_module_over(*b->room->context)) {
        b = new HostListBench();
        b->room = new RoomBench();
        if (b->room->room != 0) {
            lan::State& s = lan::state(*b->room->context);
            PcRaceMemory& m = s.memory;
            m.put32(0x659930, 25);
            for (u32 i = 0; i < 25; ++i) {
                const u32 row = 0x7DBDD8 + 144 * i;
                const std::string name = "host" + std::to_string(i);
                std::memcpy(m.at(row + 16, 18, true), name.c_str(), name.size() + 1);
                m.put32(row + 0x44, i % 4);
                m.put32(row + 0x48, i % 3);
            }
            b->list = native_network_screen_create(*b->room->context, 0x441690);
            u32 out = 0;
            if (b->list != 0) {
                native_network_screen_slot(*b->room->context, b->list, 4, out);
                m.put32(b->list + 0x21F8, 1);  // listing
            }
        }
    }
    return *b;
}

template <bool Translated>
void lan_screen_call(benchmark::State& state, u32 address, bool list) {
    HostListBench& b = host_list_bench();
    const u32 object = list ? b.list : b.room->room;
    if (object == 0) {
        state.SkipWithError(native_network_stats().last_fault.c_str());
        return;
    }
    NativeRuntimeContext& context = *b.room->context;
    const std::uint32_t faults = native_network_stats().faults;
    std::uint64_t calls = 0;
    double us = 0.0;
    for (auto _ : state) {
        native_frontend_lists(context).glyphs.clear();
        native_frontend_lists(context).images.clear();
        native_frontend_lists(context).icons.clear();
        const auto start = std::chrono::steady_clock::now();
        u32 out = 0;
        if constexpr (Translated) {
            try {
                out = velora::bench::translated_lan_call(context, address, object, {});
            } catch (const std::exception& e) {
                state.SkipWithError(e.what());
                return;
            }
        } else {
            native_network_invoke(context, address, object, nullptr, 0, out);
        }
        us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(out);
        ++calls;
    }
    const double per = calls != 0 ? us / static_cast<double>(calls) : 0.0;
    state.counters["us_per_call"] = per;
    state.counters["frame_share_60hz"] = per / 16667.0;
    if (native_network_stats().faults != faults) state.SkipWithError(native_network_stats().last_fault.c_str());
}
template <bool T>
void BM_LanHostRoomRows(benchmark::State& state) {
    lan_screen_call<T>(state, 0x4C7F30, false);
}
template <bool T>
void BM_LanHostListDisplay25(benchmark::State& state) {
    lan_screen_call<T>(state, 0x4C6390, true);
}
template <bool T>
void BM_LanHostListFill25(benchmark::State& state) {
    lan_screen_call<T>(state, 0x4C6860, true);
}
BENCHMARK(BM_LanHostRoomRows<true>)->Name("BM_LanHostRoomRowsTranslated");
BENCHMARK(BM_LanHostRoomRows<false>)->Name("BM_LanHostRoomRowsNative");
BENCHMARK(BM_LanHostListDisplay25<true>)->Name("BM_LanHostListDisplay25Translated");
BENCHMARK(BM_LanHostListDisplay25<false>)->Name("BM_LanHostListDisplay25Native");
BENCHMARK(BM_LanHostListFill25<true>)->Name("BM_LanHostListFill25Translated");
BENCHMARK(BM_LanHostListFill25<false>)->Name("BM_LanHostListFill25Native");

// One frame of the guest room with six players (its control and display,
// 0x4C8360 and 0x4C8D00) and one wait control (0x4DC1A0) while the lobby is
// busy (the busy byte up, lobby state 20: the busy exit every frame), each
// through the set's translation and through the module's native row.
// BM_LanGuestRoomFrame{Translated,Native}, BM_LanWaitBusy{Translated,Native}:
// us_per_frame and frame_share_60hz.
struct GuestRoomBench {
    RoomBench* room = nullptr;
    u32 wait = 0;
};
GuestRoomBench& guest_room_bench() {
    static GuestRoomBench* b = nullptr;
    if (b == nullptr || !velora::bench::lan_module_over(*b->room->context)) {
        b = new GuestRoomBench();
        b->room = new RoomBench(0x441750);
        if (b->room->room != 0) {
            PcRaceMemory& m = lan::state(*b->room->context).memory;
            m.put8(b->room->session + 7, 0);
            b->wait = native_network_screen_create(*b->room->context, 0x441D50);
            u32 out = 0;
            if (b->wait != 0) native_network_screen_slot(*b->room->context, b->wait, 4, out);
            m.put8(b->wait + 52, 1);
            m.put32(b->wait + 64, 7);
        }
    }
    return *b;
}

template <bool Translated>
void guest_frames(benchmark::State& state, bool wait) {
    GuestRoomBench& b = guest_room_bench();
    const u32 object = wait ? b.wait : b.room->room;
    if (object == 0) {
        state.SkipWithError(native_network_stats().last_fault.c_str());
        return;
    }
    NativeRuntimeContext& context = *b.room->context;
    PcRaceMemory& m = lan::state(context).memory;
    const std::uint32_t faults = native_network_stats().faults;
    const std::vector<u32> routines = wait ? std::vector<u32>{0x4DC1A0} : std::vector<u32>{0x4C8360, 0x4C8D00};
    std::uint64_t frames = 0;
    double us = 0.0;
    for (auto _ : state) {
        native_frontend_lists(context).glyphs.clear();
        native_frontend_lists(context).images.clear();
        native_frontend_lists(context).icons.clear();
        if (wait) {
            m.put8(0x830C00, 1);
            m.put32(0x7D68D8, 20);
            m.put8(0x7D68D4, 1);
        }
        const auto start = std::chrono::steady_clock::now();
        for (const u32 address : routines) {
            u32 out = 0;
            if constexpr (Translated) {
                try {
                    out = velora::bench::translated_lan_call(context, address, object, {});
                } catch (const std::exception& e) {
                    state.SkipWithError(e.what());
                    return;
                }
            } else {
                native_network_invoke(context, address, object, nullptr, 0, out);
            }
            benchmark::DoNotOptimize(out);
        }
        us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        ++frames;
    }
    const double per = frames != 0 ? us / static_cast<double>(frames) : 0.0;
    state.counters["us_per_frame"] = per;
    state.counters["frame_share_60hz"] = per / 16667.0;
    if (native_network_stats().faults != faults) state.SkipWithError(native_network_stats().last_fault.c_str());
}
template <bool T>
void BM_LanGuestRoomFrame(benchmark::State& state) {
    guest_frames<T>(state, false);
}
template <bool T>
void BM_LanWaitBusy(benchmark::State& state) {
    guest_frames<T>(state, true);
}
BENCHMARK(BM_LanGuestRoomFrame<true>)->Name("BM_LanGuestRoomFrameTranslated");
BENCHMARK(BM_LanGuestRoomFrame<false>)->Name("BM_LanGuestRoomFrameNative");
BENCHMARK(BM_LanWaitBusy<true>)->Name("BM_LanWaitBusyTranslated");
BENCHMARK(BM_LanWaitBusy<false>)->Name("BM_LanWaitBusyNative");

// One frame (control, slot 8, and display, slot 12) of the course table
// (factory 0x442470, 66 rows) and of the race choice screen (factory
// 0x4434C0, four rows with their labels and arrows), opened through their
// factories and init over the default synthetic image; the course table's
// row spacing, list top and lowest row are mapped over it so that 20 of its
// rows stand in the band and are drawn.
// BM_LanCourseTableFrame, BM_LanRaceChoiceFrame: us_per_frame and
// frame_share_60hz.
template <u32 Factory>
void BM_LanScreenFrame(benchmark::State& state) {
    static RoomBench* b = nullptr;  // kept for the run, with its context's module
    if (b == nullptr || !velora::bench::lan_module_over(*b->context)) {
        b = new RoomBench(Factory);
        if (Factory == 0x442470 && b->room != 0) {
            static float layout[3] = {20.0f, 240.0f, 440.0f};
            lan::State& s = lan::state(*b->context);
            s.memory.map(0x69C6A4, reinterpret_cast<std::uint8_t*>(&layout[0]), 8);
            s.memory.map(0x6280DC, reinterpret_cast<std::uint8_t*>(&layout[2]), 4);
            s.base_mappings = s.memory.count();
        }
    }
    velora::bench::lan_screen_frames(state, *b->context, b->room, b->error);
}
BENCHMARK(BM_LanScreenFrame<0x442470>)->Name("BM_LanCourseTableFrame");
BENCHMARK(BM_LanScreenFrame<0x4434C0>)->Name("BM_LanRaceChoiceFrame");

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
