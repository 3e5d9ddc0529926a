// A LAN room's ready marks drawn by both bodies over one network module: the
// session record and up to twelve player records on the module's heap (past
// the eight a room holds, for a count that reads on as the game does; state,
// shown flag, mark kind, mark value and sprite index as a case gives them),
// the sprite table and the two scale floats in a constant window when no
// installed image holds them, and the frontend's icons each body queued.
// Shared by the twin tests, the fuzz target and the benchmark.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <span>
#include <string>
#include <vector>

#include "bridge/translated_bridge.h"
#include "frontend/frontend_screen_lists.h"
#include "lan/lan_state.h"
#include "runtime/native_runtime_context.h"
#include "translated/network/network_set.h"

namespace velora::test_support {

class LanReadyMarksRig {
public:
    static constexpr std::uint32_t kMostPlayers = 12, kSprites = 16;
    static constexpr std::uint32_t kSpriteTable = 0x59DCB4, kPlainScale = 0x59DCCC, kStyledScale = 0x6281E8;

    struct Player {
        bool present = true;
        std::uint32_t state = 3;
        std::uint8_t shown = 1, kind = 0;
        float mark = 0;
        std::uint32_t sprite = 0;
    };

    LanReadyMarksRig() : context_(new platform::NativeRuntimeContext()) {
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        lan::map_state(*context_, s);
        platform::PcRaceMemory& m = s.memory;
        if (m.find(kSpriteTable, 4 * kSprites) == nullptr || m.find(kStyledScale, 4) == nullptr) {
            sprites_.assign(4 * kSprites, 0);
            styled_.assign(4, 0);
            for (std::uint32_t i = 0; i < kSprites; ++i) put(sprites_, 4 * i, 0x2C0000u + 0x10 * i);
            put(sprites_, kPlainScale - kSpriteTable, std::bit_cast<std::uint32_t>(4.0f));
            put(styled_, 0, std::bit_cast<std::uint32_t>(3.0f));
            m.truncate(static_cast<std::size_t>(s.base_mappings));
            m.map_const(kSpriteTable, sprites_.data(), sprites_.size());
            m.map_const(kStyledScale, styled_.data(), styled_.size());
            s.base_mappings = m.count();
            lan::map_state(*context_, s);
        }
        session_ = s.heap->alloc(24 + 4 * kMostPlayers);
        for (std::uint32_t i = 0; i < kMostPlayers; ++i) players_[i] = s.heap->alloc(2160);
    }

    platform::NativeRuntimeContext& context() { return *context_; }
    platform::PcRaceMemory& memory() { return platform::lan::state(*context_).memory; }
    std::uint32_t session() const { return session_; }

    // The room: `count` the session's player count (any value), the players
    // in its first slots; no session at all when `open` is false.
    void place(bool open, std::int32_t count, std::span<const Player> players) {
        platform::PcRaceMemory& m = memory();
        m.put32(0x7D68AC, open ? session_ : 0);
        m.put32(session_ + 20, static_cast<std::uint32_t>(count));
        for (std::uint32_t i = 0; i < kMostPlayers; ++i) {
            const Player p = i < players.size() ? players[i] : Player{false};
            m.put32(session_ + 24 + 4 * i, p.present ? players_[i] : 0);
            m.put32(players_[i] + 8, p.state);
            m.put8(players_[i] + 0x85C, p.shown);
            m.put32(players_[i] + 0x860, std::bit_cast<std::uint32_t>(p.mark));
            m.put8(players_[i] + 0x864, p.kind);
            m.put32(players_[i] + 0x868, p.sprite);
        }
    }

    struct Outcome {
        bool ran = false;
        std::uint32_t eax = 0;
        std::vector<platform::FrontendWindowIcon> icons;
        std::string error;
    };

    // The set's translation, as the runner runs an address it sends there.
    Outcome translated(std::uint32_t x, std::uint32_t y, std::uint32_t depth) {
        return run([&] {
            namespace lan = platform::lan;
            platform::NativeRuntimeContext& c = *context_;
            lan::State& s = lan::state(c);
            lan::map_state(c, s);
            platform::TranslatedModule module = lan::network_module(c, s);
            // The routine reads no code area, so no installed image is needed.
            static constexpr platform::TranslatedCodeData kNoCodeData[] = {{0, 0, nullptr}};
            module.code_data = kNoCodeData;
            const platform::PcCallService service = [&c, &s](const platform::PcRaceCall& call) {
                return lan::network_external(c, s, call);
            };
            platform::TranslatedRegisters registers;
            const std::uint32_t args[3] = {x, y, depth};
            ++s.depth;
            struct Depth {
                lan::State& s;
                ~Depth() { --s.depth; }
            } restore{s};
            return platform::translated_call_list(s.memory, service, module, 0x4465E0, registers,
                                                  std::span<const std::uint32_t>(args, 3));
        });
    }

    // The module's native row.
    Outcome native(std::uint32_t x, std::uint32_t y, std::uint32_t depth) {
        return run([&] {
            namespace lan = platform::lan;
            lan::State& s = lan::state(*context_);
            const std::uint32_t args[3] = {x, y, depth};
            std::uint32_t out = 0;
            if (!lan::network_native_row(*context_, s, 0x4465E0, 0, args, 3, out))
                throw std::runtime_error("no native row");
            return out;
        });
    }

private:
    template <class F>
    Outcome run(F&& f) {
        Outcome o;
        std::vector<platform::FrontendWindowIcon>& icons = platform::native_frontend_lists(*context_).icons;
        icons.clear();
        try {
            o.eax = f();
            o.ran = true;
        } catch (const std::exception& e) {
            o.error = e.what();
        }
        o.icons = icons;
        icons.clear();
        return o;
    }
    static void put(std::vector<std::uint8_t>& b, std::uint32_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

    std::unique_ptr<platform::NativeRuntimeContext> context_;
    std::vector<std::uint8_t> sprites_, styled_;
    std::uint32_t session_ = 0;
    std::uint32_t players_[kMostPlayers] = {};
};

}  // namespace velora::test_support
