// Race variant 9's display for the modules target (the routine and its
// event display entry): one race laid both ways from the input. The
// translation runs over the guest race (the navigation race of the HUD
// twins with variant 9's block, its race file and the marker tables); its
// calls out are answered by the native routines the program would run:
// the language word, the tracked-car marker over the same race and the
// road marker on a scene renderer over the synthetic image with the
// marker models of bank 87. The native display runs over a context laid
// from the same race (variant 9's host records, the race state, the
// language and the player's course position), asking the navigation HUD's
// rank markers through its readiness callback as the race HUD does, on
// the same renderer. Compared: refusal, the HUD's draw list (the rival
// markers), the renderer's alpha queue, where the road markers wait for
// the scene's alpha pass, the device's calls in order, the renderer's
// matrix stack and queue mode, and the guest race's bytes.
//
// Included by twins_modules_fuzz.cpp inside its own namespace, after the
// renderer helpers (CallListDevice, g_device_calls,
// renderer_over_the_synthetic_image).
//
// The input's words: word 0 bits 0-2 the variant's state, bit 3 a race
// state other than 16 (13 plus bits 4-5), bits 6-8 the language (6 and 7
// past the marker tables), bits 9-10 the race file's records (0 to 3),
// bits 11-12 the current one (0 none, else the record one below, none
// past the count), bit 13 the goal far from the player, bit 14 a car slot
// without a car (slot 1 plus bits 15-18 modulo 15: the rank markers and
// the translation's rival search both stop at its unmapped record if they
// reach it); word 1 the three records' start offsets from the player's
// course position and the goal's (signed bytes); word 2 the player's
// course position (signed, low half); words 3 to 6 the race places of cars
// 1 to 15 and, last, the player's (below 0xC0: modulo 4; above: kept, 255
// no place); word 7 the cars' depths before the camera and their gaps to
// the player.
#pragma once

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "hud/navi_display.h"
#include "hud/navi_viewed_race.h"
#include "race/race_area_manager.h"
#include "race/race_end.h"
#include "race_core/race_variants.h"
#include "runtime/native_runtime_context.h"
#include "support/pmt_bank_writer.h"

namespace twins_modules_attack {

using navi_test::Race;

constexpr u32 kState = 0x8421C0, kRecordCount = 0x8421CC, kFirst = 0x8421D0, kCurrent = 0x8421D4, kGoal = 0x686258;
constexpr u32 kRaceState = 0x78026C, kVariant = 0x780258, kCarTable = 0x799D18, kCarEntry = 60;
constexpr u32 kImage = velora::platform::Variant9::kImageBase, kImageBytes = 0x180, kRecords = kImage + 0x40;
constexpr u32 kRecordBytes = 76, kStart = 20, kCarPlace = 0xC36, kCarRoute = 0x260, kCarPosition = 100;
// The game image's marker models by language: start, then goal.
constexpr u32 kStartTable = 0x64A9E8, kGoalTable = 0x64AA00;
constexpr u32 kStartModels[6] = {0x57003D, 0x57003A, 0x57003B, 0x57003C, 0x57003E, 0x57003D};
constexpr u32 kGoalModels[6] = {0x570028, 0x570025, 0x570026, 0x570027, 0x570029, 0x570028};
// The road markers' course object, which the game passes as ECX.
constexpr u32 kMarkerObject = 0x7F9460;
constexpr u32 kDrawCall = 0xD7D7D7D7;

// The navigation race with sixteen cars, variant 9's guest block and race
// file, the marker tables and the bulk set.
struct AttackRace : navi_test::ViewedRace {
    velora::platform::TranslatedModule set;
    AttackRace() {
        block(car(6), 0x2000 * 10);
        for (u32 k = 6; k < 16; ++k) {
            memory.put32(0x799B38 + 60 * (8 + k), car(k));
            memory.put32(car(k), 8 + k);
            memory.put8(car(k) + 0x10, static_cast<u8>(k));
            memory.put8(0x7DF118 + k, static_cast<u8>((3 * k) % 7));
        }
        block(0x842100, 0x200);
        block(0x686200, 0x100);
        block(kImage, kImageBytes);
        block(0x64A900, 0x200);
        for (u32 i = 0; i < 6; ++i) {
            memory.put32(kStartTable + 4 * i, kStartModels[i]);
            memory.put32(kGoalTable + 4 * i, kGoalModels[i]);
        }
        // The extra markers' table that follows: the models of the start's.
        for (u32 i = 0; i < 6; ++i) memory.put32(kGoalTable + 24 + 4 * i, kStartModels[i]);
        memory.put32(kVariant, 9);
        set.functions = velora::platform::bulk_functions;
        set.pops = velora::platform::bulk_pops_table();
    }
    std::vector<std::vector<u8>> bytes() const { return {owned.begin(), owned.end()}; }
    void restore(const std::vector<std::vector<u8>>& b) {
        for (std::size_t i = 0; i < owned.size(); ++i) std::memcpy(owned[i].data(), b[i].data(), owned[i].size());
    }
};

// The call-list device with its draws noted in the same list.
class AttackDevice : public CallListDevice {
public:
    std::uint32_t draw_indexed_primitive(std::uint32_t type, std::int32_t base, std::uint32_t low, std::uint32_t count,
                                         std::uint32_t start, std::uint32_t primitives) override {
        for (const u32 w : {kDrawCall, type, static_cast<u32>(base), low, count, start, primitives})
            g_device_calls.push_back(w);
        return 0;
    }
};

// The native side: a context and one scene renderer over the synthetic
// image holding bank 87's marker objects, the stage records the split test
// reads in a low block of the race memory.
struct Host {
    AttackDevice device;
    PcSceneRenderer* renderer = nullptr;
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    std::array<u8, 256> low{};
    std::array<u8, 16> link{};
    Host() {
        // The bank's loader reads the renderer's words of the image too.
        renderer = renderer_over_the_synthetic_image(device, [](PcSceneRenderer& built) {
            velora::test_support::PmtBankPlan plan;
            for (int i = 0; i <= 0x3E; ++i) plan.objects.push_back(velora::test_support::pmt_cube_object());
            std::string error;
            if (!built.load_bank(87, velora::test_support::write_pmt(plan), error)) {
                std::fprintf(stderr, "twins_modules: the marker bank: %s\n", error.c_str());
                std::abort();
            }
        });
        // The stage link word (0 in the game's image, which is not installed
        // here) and the records it and the stage's layout word then name.
        PcRaceMemory& memory = native_race_area_memory(*context, renderer, true);
        memory.map(0, low.data(), low.size());
        memory.map(0x6A55C0, link.data(), link.size());
        // The course's base matrix the markers are placed from: the identity.
        for (u32 k = 0; k < 4; ++k) {
            const float one = 1.0f;
            std::memcpy(context->game_mode.course.identity_a + 20 * k, &one, 4);
        }
    }
};

struct World {
    AttackRace race;
    Host host;
    std::vector<std::vector<u8>> laid;
    u32 language = 0;
};
World& world() {
    static World* w = new World();
    return *w;
}

// The race places of cars 1 to 15 and the player's.
u8 place_of(const Input& in, u32 k) {
    const u8 b = static_cast<u8>(in.words[3 + k / 4] >> (8 * (k % 4)));
    return b < 0xC0 ? b % 4 : b;
}

void lay(Rig&, const Input& in) {
    World& w = world();
    AttackRace& r = w.race;
    r.restore(w.laid.empty() ? r.bytes() : w.laid);
    PcRaceMemory& m = r.memory;
    const u32 w0 = in.words[0];
    const u32 state = w0 & 7;
    const u32 race_state = (w0 & 8) != 0 ? 13 + ((w0 >> 4) & 3) : 16;
    w.language = (w0 >> 6) & 7;
    const u32 count = (w0 >> 9) & 3, pick = (w0 >> 11) & 3;
    const u32 current = pick != 0 && pick <= count ? kRecords + kRecordBytes * (pick - 1) : 0;
    const auto player = static_cast<std::int16_t>(in.words[2]);
    const auto offset = [&](u32 i) { return static_cast<std::int32_t>(static_cast<std::int8_t>(in.words[1] >> (8 * i))); };
    const std::int32_t goal = player + offset(3) * ((w0 & 0x2000) != 0 ? 64 : 1);
    for (u32 i = 0; i < kImageBytes; ++i) m.put8(kImage + i, static_cast<u8>(i * 0x3B + in.words[7]));
    for (u32 i = 0; i < 3; ++i) m.put32(kRecords + kRecordBytes * i + kStart, static_cast<u32>(player + offset(i)));
    m.put32(kState, state);
    m.put32(kRaceState, race_state);
    m.put32(kRecordCount, count);
    m.put32(kFirst, kRecords);
    m.put32(kCurrent, current);
    m.put32(kGoal, static_cast<u32>(goal));
    const u32 own = Race::car(0);
    m.put16(own + kCarPosition, static_cast<std::uint16_t>(player));
    m.put16(own + kCarRoute, static_cast<std::uint16_t>(player));
    m.put8(own + kCarPlace, place_of(in, 15));
    for (u32 k = 1; k < 16; ++k) {
        const u32 c = Race::car(k);
        const auto spread = static_cast<std::int8_t>(in.words[7] >> (8 * (k % 4)));
        m.put8(c + kCarPlace, place_of(in, k - 1));
        r.identity(c + 0xB0);
        const float z = static_cast<float>(spread) * 4.0f - static_cast<float>(7 * k);
        m.putf(c + 0xB0 + 56, z);
        m.putf(c + 0x1C, z);
        // Within about 30 behind or ahead: a marker drawn or not by its gap.
        m.put16(c + kCarRoute, static_cast<std::uint16_t>(player + static_cast<std::int8_t>(spread ^ (k * 0x25)) / 4));
        m.put32(kCarTable + kCarEntry * k, (w0 & 0x4000) != 0 && k == 1 + ((w0 >> 15) & 0xF) % 15 ? 0 : c);
    }
    w.laid = r.bytes();

    // The context from the same race.
    NativeRuntimeContext& c = *w.host.context;
    c.mode.current = race_state;
    c.race.manager.variant9_state = state;
    velora::platform::Variant9& v = velora::platform::variant9(c);
    const u8* image = m.at(kImage, kImageBytes, false);
    v.image.assign(image, image + kImageBytes);
    v.records = kRecords;
    v.count = count;
    v.selected = current;
    v.set_block_word(kGoal, static_cast<u32>(goal));
    velora::platform::native_race_end(c).word_4493c0 = w.language;
    c.frontend.g_7804b0[kCarPosition] = static_cast<u8>(player);
    c.frontend.g_7804b0[kCarPosition + 1] = static_cast<u8>(static_cast<std::uint16_t>(player) >> 8);
    velora::platform::set_guest_word(c.start.g_7f94c0, 0);
}

std::string hex(u32 v) {
    char b[16];
    std::snprintf(b, sizeof b, "%X", v);
    return b;
}

// What a caller reads after the run, each list led by its length: the
// HUD's draws (the rival markers), the alpha queue's entries and matrices
// (the road markers wait there for the scene's alpha pass), the device's
// calls, the renderer's matrix stack and queue mode, and the guest race's
// bytes folded into two words.
Outcome outcome(Outcome o) {
    World& w = world();
    o.answers = false;
    o.calls.clear();
    o.reads.push_back(static_cast<u32>(w.race.draws.size()));
    for (const RaceHudDraw& d : w.race.draws) {
        o.reads.push_back(d.kind);
        for (const u32 p : d.params) o.reads.push_back(p);
    }
    PcSceneRenderer& renderer = *w.host.renderer;
    const PcRenderQueue& alpha = *renderer.render_context->alpha;
    o.reads.push_back(alpha.count);
    for (u32 i = 0; i < alpha.count && i < alpha.entries.size(); ++i) {
        u32 words[15];
        std::memcpy(words, &alpha.entries[i], sizeof words);
        o.reads.insert(o.reads.end(), std::begin(words), std::end(words));
    }
    o.reads.push_back(alpha.matrix_count);
    for (u32 i = 0; i < alpha.matrix_count && i < alpha.matrices.size(); ++i)
        for (const float f : alpha.matrices[i]) o.reads.push_back(std::bit_cast<u32>(f));
    o.reads.push_back(static_cast<u32>(g_device_calls.size()));
    o.reads.insert(o.reads.end(), g_device_calls.begin(), g_device_calls.end());
    o.reads.push_back(static_cast<u32>(renderer.matrix_stack.offset));
    o.reads.push_back(static_cast<u32>(renderer.matrix_stack.depth));
    o.reads.push_back(renderer.render_context->immediate);
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const std::vector<u8>& b : w.race.owned)
        for (const u8 x : b) h = (h ^ x) * 0x100000001B3ull;
    o.reads.push_back(static_cast<u32>(h));
    o.reads.push_back(static_cast<u32>(h >> 32));
    return o;
}

// The ruled language past the marker tables: the native refused with its
// own text after the rank markers ran, the translation drew its road
// markers from the words that follow the table; the rival markers and the
// guest race are the same.
bool language_ruled(const Outcome& native, const Outcome& translated) {
    namespace rulings = velora::test_support::modules_rulings;
    if (!rulings::language_past_the_marker_tables(world().language)) return false;
    if (!native.refused || native.why != "4B0490: language outside the marker tables" || translated.refused)
        return false;
    const std::vector<u32>& a = native.reads;
    const std::vector<u32>& b = translated.reads;
    if (a.empty() || b.size() < a.size()) return false;
    const std::size_t rivals = 1 + std::size_t{8} * a[0];
    return rivals <= a.size() && std::equal(a.begin(), a.begin() + rivals, b.begin()) &&
           std::equal(a.end() - 2, a.end(), b.end() - 2);
}

void begin(World& w) {
    w.race.restore(w.laid);
    w.race.draws.clear();
    w.race.s.missing = 0;
    w.race.s.unmapped = 0;
    velora::driving::pc_matrix_identity(w.race.stack);
    PcRenderQueue& alpha = *w.host.renderer->render_context->alpha;
    alpha.count = 0;
    alpha.matrix_count = 0;
    g_device_calls.clear();
}

Outcome translated(Rig&, const Input&, u32 x86) {
    World& w = world();
    begin(w);
    NativeRuntimeContext& context = *w.host.context;
    PcSceneRenderer& renderer = *w.host.renderer;
    const velora::platform::PcCallService service = [&](const PcRaceCall& c) -> u32 {
        switch (c.address) {
        case 0x4493C0: return velora::platform::native_race_end(context).word_4493c0;
        case 0x4BBC70: {
            w.race.s.missing = 0;
            const bool drawn = velora::platform::navi_guarded(w.race.s, [&] {
                velora::platform::N n = w.race.n();
                return velora::platform::marker_4bbc70(n, c.edi, c.args[0], c.args[1]);
            });
            if (!drawn) throw std::runtime_error("the car marker refused: " + hex(w.race.s.missing));
            return 0;
        }
        case 0x505CA0:
            if (c.ecx != kMarkerObject || c.args[2] != 0 || c.args[3] != std::bit_cast<u32>(1.0f) ||
                c.args[4] != std::bit_cast<u32>(1.0f))
                throw std::runtime_error("the road marker asked with other words");
            velora::platform::road_marker_505ca0(context, renderer, static_cast<std::int32_t>(c.args[0]), c.args[1]);
            return 0;
        default: throw std::runtime_error("the display calls " + hex(c.address));
        }
    };
    return outcome(guarded([&](Outcome&) {
        velora::platform::translated_call(w.race.memory, service, w.race.set, x86, 0, {});
    }));
}

Outcome native(Rig&, const Input&) {
    World& w = world();
    begin(w);
    return outcome(guarded([&](Outcome&) {
        const bool shown = velora::platform::native_race_attack_display_4b0490(
            *w.host.context, *w.host.renderer, [&] { return velora::platform::navi_rank_markers_4b04d0(w.race.s); });
        if (!shown) throw std::runtime_error("the rank markers refused: " + hex(w.race.s.missing));
    }));
}

Rig& rig() {
    static Rig* r = new Rig(bulk_functions, bulk_pops_table());
    return *r;
}

}  // namespace twins_modules_attack
