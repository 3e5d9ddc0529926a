// What the network screen tests share: the transport rig with fonts, a text
// table of "T<id>" and a recorded menu sound, the title widgets' volume
// hook recording each music gain, and screens in guest heap.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bridge/guest_string.h"
#include "frontend/frontend_title_widgets.h"
#include "lan/lan_screens.h"
#include "race_rig.h"

namespace lan_test {

namespace lan = velora::platform::lan;
namespace scr = velora::platform::lan::screen;

inline constexpr u32 kSetup = 0x65A7A4;
inline constexpr u32 kMusicLevel = 0x7C24B0;
inline constexpr u32 kLobbyState = 0x7D68D8;

struct ScreenRig : TransportRig {
    Screens screens;
    std::vector<float> volumes;
    std::unique_ptr<velora::platform::FrontendTitleWidgets> title;
    // The frontend owner object outlives a case: the screens' button hints
    // and level pair are put back as they were.
    std::vector<std::uint8_t> owner_before;

    ScreenRig() {
        NativeRuntimeContext& c = context();
        owner_before.assign(c.frontend.object_arena.begin(), c.frontend.object_arena.end());
        title = std::make_unique<velora::platform::FrontendTitleWidgets>(
            c.session.title_state.data(), c.session.title_state.size(),
            velora::driving::Bytes(c.frontend.object_arena.data(), c.frontend.object_arena.size()),
            c.frontend.sprites, screens.fonts, screens.texts, c.session.input, c.session.input_word);
        title->volume_hook(this, [](void* user, unsigned routine, unsigned value) {
            if (routine == 0x42FC90) static_cast<ScreenRig*>(user)->volumes.push_back(std::bit_cast<float>(value));
            return true;
        });
        c.session.title_widgets = title.get();
        m.put32(kMusicLevel, 4);
        for (u32 i = 0; i < 36; ++i) m.put8(kSetup + i, 0);
        m.put32(kHostCount, 0);
        m.put32(kLobbyState, 0);
    }
    // Game constants of a case's own over the image's: mapped as set-up
    // windows, so that the per-call windows are rebuilt above them. At most
    // eight a case; the words outlive the module's windows.
    void constants(std::initializer_list<std::pair<u32, u32>> words) {
        static std::array<u32, 8> storage{};
        std::size_t k = 0;
        for (const auto& [address, value] : words) {
            if (k == storage.size()) break;
            storage[k] = value;
            m.map(address, reinterpret_cast<std::uint8_t*>(&storage[k]), 4);
            ++k;
        }
        s.base_mappings = m.count();
    }
    ~ScreenRig() {
        NativeRuntimeContext& c = context();
        c.session.title_widgets = nullptr;
        std::copy(owner_before.begin(), owner_before.end(), c.frontend.object_arena.begin());
    }

    // Zeroed guest heap of `size` bytes.
    u32 block(u32 size) {
        const u32 at = s.heap->alloc(size);
        std::memset(m.at(at, size, true), 0, size);
        return at;
    }
    // A screen base built in guest heap.
    u32 base() { return n.screen_4ee5d0(block(scr::kSize)); }

    // The text a label holds.
    std::string label(u32 screen, u32 i) { return velora::platform::guest_string(m, scr::label(screen, i) + 0x24); }

    // Host record i: name, player count, limit index and the settings the
    // setup record carries in its bytes 4, 5, 8, 9 and 11.
    void host(u32 i, const char* name, u32 players, u32 limit, u32 kind, u32 choice, u32 o8 = 0, u32 o9 = 0,
              u32 o11 = 0) {
        const u32 e = kHosts + 144 * i;
        std::memset(m.at(e, 144, true), 0, 144);
        std::memcpy(m.at(e + 48, 17, true), name, std::strlen(name) + 1);
        m.put32(e + 44, players);
        m.put32(e + 96, limit);
        m.put32(e + 100, kind);
        m.put32(e + 104, choice);
        m.put32(e + 116, o8);
        m.put32(e + 120, o9);
        m.put32(e + 128, o11);
    }
};

}  // namespace lan_test
