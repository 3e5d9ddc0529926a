// Outside bytes as the host records of a search and the player records of a
// room reach the network screens: a few frames of the host list (fill,
// settings, label refresh, draw) over up to four host records, then a few
// frames of the host room (fill, rows, draw) over up to six players whose
// cars, colours, picture frames, states, highlights, ready bytes and names
// come from the input (names in the font's printable characters); with a
// flags byte above 29, the same frames of both run as the network set's
// translations (fill, settings, rows and draw; the pad's moves the
// input's). Then the guest room, the wait screen and the error screen as
// the network set's translations over the same players and the input's
// lobby state, event bytes, pad and error code. Shared by the fuzz target
// and the tests that run it over fixed inputs. Every pass runs over the
// default synthetic image (installed when none is), whose constants and
// code data the native rows and the translations both read, so that what
// is tested is their refusal of the input's bytes, whichever VLR_NET_TR
// runs; the screens' own class tables are heap copies whose input query
// answers the word 8 bytes before the table.
#pragma once

#include <cstdint>
#include <memory>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/frontend_screen_lists.h"
#include "bridge/translated_bridge.h"
#include "frontend/frontend_text.h"
#include "lan/lan_state.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"
#include "tests/frontend/widget_fixture.h"

namespace velora::test_support {

class LanScreenHarness {
public:
    static constexpr std::uint32_t kHostBytes = 144;
    static constexpr std::uint32_t kPlayerBytes = 40;

    LanScreenHarness() : context_(new platform::NativeRuntimeContext()), fonts_(widget_fixture::font_pack()) {
        namespace lan = platform::lan;
        std::string refused;
        if (!ensure_default_synthetic_image(&refused)) throw std::runtime_error("lan screens harness: " + refused);
        lan::State& s = lan::state(*context_);
        lan::map_state(*context_, s);
        platform::PcRaceMemory& m = s.memory;
        // The guest stack the set's translations run on, when the module
        // has none yet.
        if (m.find(platform::kGuestStackBase, 4) == nullptr) {
            stack_.assign(platform::kGuestStackSize, 0);
            m.truncate(static_cast<std::size_t>(s.base_mappings));
            m.map(platform::kGuestStackBase, stack_.data(), stack_.size());
            s.base_mappings = m.count();
            lan::map_state(*context_, s);
        }
        // Texts "T<id>" for ids 0 to 1,199: a setting word past them names
        // no text.
        std::vector<std::uint8_t> file(8 + 4 * 1201, 0);
        for (std::uint32_t i = 0; i < 1200; ++i) {
            const std::uint32_t at = static_cast<std::uint32_t>(file.size());
            std::memcpy(file.data() + 8 + 4 * i, &at, 4);
            const std::string t = "T" + std::to_string(i);
            for (char ch : t) {
                file.push_back(static_cast<std::uint8_t>(ch));
                file.push_back(0);
            }
            file.push_back(0);
            file.push_back(0);
        }
        texts_.parse(file.data(), file.size());
        context_->frontend.font_pack = &fonts_;
        context_->session.text_table = &texts_;
        context_->session.effect = {nullptr, [](void*, std::uint32_t) { return true; }};
        session_ = s.heap->alloc(256);
        hosts_table_ = s.heap->alloc(64) + 8;
        room_table_ = s.heap->alloc(64) + 8;
        const std::uint32_t hosts[] = {0x4C6C90, 0x4C6A90, 0x4C6CB0, 0x4C6390, 0x4C63F0, 0x523D50,
                                       0x4C6640, 0x4C6660, 0x4C6700, 0x4C67C0, 0x4C6670};
        const std::uint32_t room[] = {0x4C7F90, 0x4C76A0, 0x4C7770, 0x4C7FB0, 0x4C7AB0, 0x523D50,
                                      0x4C73A0, 0x4C73E0, 0x4EDF00, 0x4EDFC0, 0x4C7410};
        for (std::uint32_t i = 0; i < 11; ++i) {
            m.put32(hosts_table_ + 4 * i, hosts[i]);
            m.put32(room_table_ + 4 * i, room[i]);
        }
        // The guest room's, the wait screen's and the error screen's class
        // tables for the set's translations, with the frontend base's input
        // action (the pad of the input); the lobby's leave stores its word.
        guest_table_ = s.heap->alloc(48);
        wait_table_ = s.heap->alloc(24);
        error_table_ = s.heap->alloc(24);
        lobby_table_ = s.heap->alloc(32);
        const std::uint32_t guest[] = {0x4C8CE0, 0x4C8710, 0x4C8360, 0x4C8D00, 0x4C87F0, 0x48F5F0,
                                       0x4C85F0, 0x4C8630, 0x4EDF00, 0x4EDFC0, 0x4C8660};
        const std::uint32_t wait[] = {0x4DCBE0, 0x4DC140, 0x4DC1A0, 0x47F110, 0x4DCBC0, 0x48F5F0};
        const std::uint32_t error[] = {0x4DD1C0, 0x4DCCC0, 0x4DCD60, 0x4DD190, 0x4DD1B0, 0x48F5F0};
        for (std::uint32_t i = 0; i < 11; ++i) m.put32(guest_table_ + 4 * i, guest[i]);
        // The host list's and the host room's tables for their translations,
        // with the frontend base's input action, which removes its argument
        // as a translated control's call expects.
        hosts_tr_table_ = s.heap->alloc(48);
        room_tr_table_ = s.heap->alloc(48);
        for (std::uint32_t i = 0; i < 11; ++i) {
            m.put32(hosts_tr_table_ + 4 * i, i == 5 ? 0x48F5F0 : hosts[i]);
            m.put32(room_tr_table_ + 4 * i, i == 5 ? 0x48F5F0 : room[i]);
        }
        for (std::uint32_t i = 0; i < 6; ++i) m.put32(wait_table_ + 4 * i, wait[i]);
        for (std::uint32_t i = 0; i < 6; ++i) m.put32(error_table_ + 4 * i, error[i]);
        for (std::uint32_t i = 0; i < 8; ++i) m.put32(lobby_table_ + 4 * i, 0x440DF0);
        // Its slot 4, the join the wait screen asks for, takes the chosen host
        // and a word and removes them: a text widget's position setter (the
        // session's +52 and +56, seats past the six players).
        m.put32(lobby_table_ + 16, 0x48E530);
    }

    // Faults a translation may meet over the input's bytes that are not its
    // own: a guest address outside guest memory.
    static bool guest_memory_fault(const std::string& what) { return what.find("not mapped") != std::string::npos; }

    // Runs one input; false, with `failure` set, when a screen call raised or
    // the scratch stack moved.
    bool run(const std::uint8_t* data, std::size_t size) {
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        lan::map_state(*context_, s);
        platform::PcRaceMemory& m = s.memory;
        std::size_t at = 0;
        auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
        auto word = [&]() {
            std::uint32_t v = 0;
            for (std::uint32_t i = 0; i < 4; ++i) v |= std::uint32_t{next()} << (8 * i);
            return v;
        };
        const std::uint32_t flags = next();
        const std::uint32_t hosts = flags % 5;
        // Above 29 the flags choose the host list's and the host room's
        // translations over the same records.
        const bool translated_rooms = flags / 30 % 2 == 1;
        // Names keep to the font's printable characters (a character the font
        // lacks is the draw's own refusal); every other byte is the input's.
        auto printable = [](std::uint8_t b) { return static_cast<std::uint8_t>(b == 0 ? 0 : 0x20 + b % 95); };
        for (std::uint32_t h = 0; h < 4; ++h)
            for (std::uint32_t i = 0; i < kHostBytes; ++i) {
                const std::uint8_t b = h < hosts ? next() : 0;
                m.put8(0x7DBDB8 + kHostBytes * h + i, i >= 48 && i < 64 ? printable(b) : b);
            }
        // The search ends each name field with a zero, as it stores them.
        for (std::uint32_t h = 0; h < 4; ++h) m.put8(0x7DBDB8 + kHostBytes * h + 64, 0);
        m.put32(0x659930, hosts);
        m.put32(lan::kSessionWord, 0);
        m.put8(0x84AA00, 1);
        m.put32(0x7D68D8, 0);
        const std::uint32_t sp = lan::N::sp;
        platform::NativeFrontendLists& frame = platform::native_frontend_lists(*context_);
        frame.glyphs.clear();
        frame.images.clear();
        frame.icons.clear();
        lan::N n(*context_, s);
        try {
            if (translated_rooms) {
                translated_rooms_pass(next, word, flags);
                translated_screens(next, word);
                m.put32(lan::kSessionWord, 0);
                if (lan::N::sp != sp) {
                    failure = "the scratch stack moved";
                    return false;
                }
                return true;
            }
            // The host list: browsing with the actions of the input.
            const std::uint32_t list = n.hosts_new_441690();
            m.put32(list, hosts_table_);
            n.hosts_open_4c6a90(list);
            for (std::uint32_t f = 0; f < 4; ++f) {
                const std::uint32_t action = next() % 6;
                m.put32(hosts_table_ - 8, action == 1 || action == 0 ? 12 : action);
                n.hosts_update_4c6cb0(list);
                n.hosts_draw_4c6390(list);
            }
            n.call(0x4C6C90, {1}, list);  // destroyed and given back to the heap
            // The host room over the input's players.
            const std::uint32_t players = 1 + flags / 5 % 6;
            std::memset(m.at(session_, 256, true), 0, 256);
            for (std::uint32_t k = 0; k < players; ++k) {
                const std::uint32_t p = 0x7D6958 + 2160 * k;
                std::memset(m.at(p, 2160, true), 0, 2160);
                m.put32(p + 148, word());
                m.put32(p + 152, word());
                m.put32(p + 156, word());
                m.put32(p + 8, word());
                m.put32(p + 12, word());
                m.put8(p + 2140, next());
                for (std::uint32_t i = 0; i < 16; ++i) m.put8(p + 32 + i, printable(next()));
                m.put32(session_ + 24 + 4 * k, p);
            }
            m.put32(session_ + 20, players);
            m.put32(session_ + 88, 0x7D6958);
            m.put8(session_ + 5, flags & 1);
            m.put8(session_ + 7, 1);
            m.put32(lan::kSessionWord, session_);
            const std::uint32_t room = n.room_new(true);
            m.put32(room, room_table_);
            n.room_open(room);
            for (std::uint32_t f = 0; f < 4; ++f) {
                const std::uint32_t action = next() % 6;
                // Decide and cancel open other screens; the rows are the subject.
                m.put32(room_table_ - 8, action <= 1 ? 12 : action);
                n.room_update_4c7770(room);
                n.room_draw(room);
            }
            n.call(0x4C7F90, {1}, room);
            translated_screens(next, word);
        } catch (const std::exception& e) {
            failure = e.what();
            m.put32(lan::kSessionWord, 0);
            return false;
        }
        m.put32(lan::kSessionWord, 0);
        if (lan::N::sp != sp) {
            failure = "the scratch stack moved";
            return false;
        }
        return true;
    }

    std::string failure;
    // Translated passes run to their end, and those a guest address outside
    // guest memory stopped (the last one's text).
    std::uint32_t translated_passes = 0, translated_stops = 0, translated_room_passes = 0;
    std::string last_stop;

private:
    // A routine of the network set run as its translation on the module,
    // whatever VLR_NET_TR says, with the module's call service.
    std::uint32_t translated(std::uint32_t address, std::uint32_t ecx, std::vector<std::uint32_t> args = {}) {
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        lan::map_state(*context_, s);
        const platform::TranslatedModule module = lan::network_module(*context_, s);
        const platform::PcCallService service = [&](const platform::PcRaceCall& call) {
            return lan::network_external(*context_, s, call);
        };
        platform::TranslatedRegisters registers;
        registers.ecx = ecx;
        running_ = address;
        return platform::translated_call_list(s.memory, service, module, address, registers, args);
    }

    // The input's players as the host room's session holds them.
    template <class Next, class Word>
    std::uint32_t place_players(Next& next, Word& word, std::uint32_t flags) {
        namespace lan = platform::lan;
        platform::PcRaceMemory& m = lan::state(*context_).memory;
        auto printable = [](std::uint8_t b) { return static_cast<std::uint8_t>(b == 0 ? 0 : 0x20 + b % 95); };
        const std::uint32_t players = 1 + flags / 5 % 6;
        std::memset(m.at(session_, 256, true), 0, 256);
        for (std::uint32_t k = 0; k < players; ++k) {
            const std::uint32_t p = 0x7D6958 + 2160 * k;
            std::memset(m.at(p, 2160, true), 0, 2160);
            m.put32(p + 148, word());
            m.put32(p + 152, word());
            m.put32(p + 156, word());
            m.put32(p + 8, word());
            m.put32(p + 12, word());
            m.put8(p + 2140, next());
            for (std::uint32_t i = 0; i < 16; ++i) m.put8(p + 32 + i, printable(next()));
            m.put32(session_ + 24 + 4 * k, p);
        }
        m.put32(session_ + 20, players);
        m.put32(session_ + 88, 0x7D6958);
        m.put8(session_ + 5, flags & 1);
        m.put8(session_ + 7, 1);
        m.put32(lan::kSessionWord, session_);
        return players;
    }

    // The pad buttons of the actions 2 to 5 (up, left, down, right).
    static std::uint32_t move_buttons(std::uint32_t action) {
        switch (action) {
        case 2: return 0x400;
        case 3: return 0x1000;
        case 4: return 0x800;
        case 5: return 0x2000;
        default: return 0;
        }
    }

    // The host list's frames (fill, settings, label refresh, rows, draw)
    // and then the host room's (fill, rows, panel, draw) as the set's
    // translations over the input's host and player records, the moves of
    // the pad the input's. A guest address outside guest memory ends the
    // pass; anything else raised is the failure.
    template <class Next, class Word>
    void translated_rooms_pass(Next& next, Word& word, std::uint32_t flags) {
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        platform::PcRaceMemory& m = s.memory;
        platform::FrontendInputSnapshot& pad = context_->frontend.event.input;
        lan::N n(*context_, s);
        std::uint32_t list = 0, room = 0;
        try {
            list = n.hosts_new_441690();
            m.put32(list, hosts_tr_table_);
            translated(0x4C6A90, list);
            for (std::uint32_t f = 0; f < 4; ++f) {
                pad = {};
                pad.buttons = move_buttons(next() % 6);
                translated(0x4C6CB0, list);
                translated(0x4C6390, list);
            }
            pad = {};
            translated(0x4C6C90, list, {1});
            list = 0;
            place_players(next, word, flags);
            room = n.room_new(true);
            m.put32(room, room_tr_table_);
            translated(0x4C76A0, room);
            for (std::uint32_t f = 0; f < 4; ++f) {
                pad = {};
                pad.buttons = move_buttons(next() % 6);
                translated(0x4C7770, room);
                translated(0x4C7FB0, room);
            }
            pad = {};
            translated(0x4C7F90, room, {1});
            room = 0;
        } catch (const std::exception& e) {
            pad = {};
            m.put32(lan::kSessionWord, 0);
            if (!guest_memory_fault(e.what())) throw;
            ++translated_stops;
            last_stop = std::to_string(running_) + ": " + e.what();
            return;
        }
        ++translated_room_passes;
        m.put32(lan::kSessionWord, 0);
    }

    // The guest room over the room's players, then the wait and the error
    // screens' controls, as the set's translations: the pad, the lobby
    // state, the session's event bytes, the busy byte and the error code are
    // the input's. A guest address outside guest memory ends the pass.
    template <class Next, class Word>
    void translated_screens(Next& next, Word& word) {
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        platform::PcRaceMemory& m = s.memory;
        platform::FrontendInputSnapshot& pad = context_->frontend.event.input;
        lan::N n(*context_, s);
        std::uint32_t guest = 0, wait = 0, error = 0;
        try {
            m.put32(session_, lobby_table_);
            m.put8(session_ + 7, 0);
            m.put32(lan::kSessionWord, session_);
            guest = n.room_new(false);
            m.put32(guest, guest_table_);
            translated(0x4C8710, guest);
            for (std::uint32_t f = 0; f < 4; ++f) {
                pad = {};
                pad.buttons = next();
                translated(0x4C8360, guest);
                translated(0x4C8D00, guest);
            }
            pad = {};
            translated(0x4C8CE0, guest, {1});
            guest = 0;
            m.put32(lan::kSessionWord, 0);
            wait = n.call(0x441D50, {});
            m.put32(wait, wait_table_);
            error = n.call(0x441DB0, {});
            m.put32(error, error_table_);
            m.put32(0x63AA70, 0xFFFFFFFF);
            m.put32(0x7D68CC, next());
            translated(0x4DC140, wait);
            translated(0x4DCCC0, error);
            for (std::uint32_t f = 0; f < 6; ++f) {
                m.put32(0x7D68D8, next() % 40);
                const std::uint32_t events = word();
                for (std::uint32_t i = 0; i < 16; ++i) m.put8(0x7D68BC + i, (events >> i) & 1);
                for (std::uint32_t i = 0; i < 4; ++i) m.put8(0x7D68D0 + i, (events >> (16 + i)) & 1);
                m.put8(0x830C00, (events >> 20) & 1);
                pad = {};
                pad.buttons = next();
                translated(0x4DC1A0, wait);
                translated(0x4DCD60, error);
            }
        } catch (const std::exception& e) {
            pad = {};
            m.put32(lan::kSessionWord, 0);
            if (!guest_memory_fault(e.what())) throw;
            ++translated_stops;
            last_stop = std::to_string(running_) + ": " + e.what();
            return;
        }
        ++translated_passes;
        pad = {};
        translated(0x4DCBE0, wait, {1});
        translated(0x4DD1C0, error, {1});
        m.put32(lan::kSessionWord, 0);
    }

    std::vector<std::uint8_t> stack_;
    std::uint32_t running_ = 0;
    std::uint32_t guest_table_ = 0, wait_table_ = 0, error_table_ = 0, lobby_table_ = 0;
    std::uint32_t hosts_tr_table_ = 0, room_tr_table_ = 0;

    // Owns the module: its state, windows, heap and widgets end with it.
    std::unique_ptr<platform::NativeRuntimeContext> context_;
    platform::FrontendFontPack fonts_;
    platform::FrontendTextTable texts_;
    std::uint32_t session_ = 0, hosts_table_ = 0, room_table_ = 0;
};

}  // namespace velora::test_support
