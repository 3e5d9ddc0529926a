// The race HUD's display entry: the gauge and arcade displays of the race
// end, the race-attack rank markers and the navigation display, each made
// into draw records and executed on the 2D sprite runtime; then what the 2D
// runtime could not serve is folded into the HUD's bookkeeping.
//
// Nothing leaves the frame: a 2D fault is latched record by record, and any
// other exception becomes the HUD's fault text while the display still
// answers as drawn.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "bridge/pc_matrix_stack.h"
#include "hud/hud_local.h"
#include "hud/race_hud_display.h"
#include "race/race_end.h"
#include "race/race_hud_sprites.h"
#include "race/race_traffic.h"
#include "race/sprani_draw.h"
#include "race/sprite_2d_entries.h"
#include "race/sprite_2d_runtime.h"
#include "race_core/race_variants.h"
#include "render/pc_scene_display_entries.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace {

using hud_local::hex;
using hud_local::real;

// The gad, attack and navi values are callbacks native_race_hud_display accepts. The two marker
// values are addresses to note when a failing call names none, and the traffic value is compared
// with a record's kind.
constexpr std::uint32_t kGadDisplay = 0x4998C0;
constexpr std::uint32_t kAttackDisplay = 0x4B0790;
constexpr std::uint32_t kAttackMarkers = 0x4B0490;
constexpr std::uint32_t kRankMarkers = 0x4B04D0;
constexpr std::uint32_t kNaviDisplay = 0x4BEB00;
constexpr std::uint32_t kTrafficSprite = 0x428AC0;

// The text layer's calls the traffic runtime queues in call order.
constexpr bool text_kind(std::uint32_t kind) {
    // These kinds must stay out of resolve(): the executor takes no SpraniDraw for them, so an
    // extra one would shift the pairing of the scene records that follow.
    return kind == 0x42CA60 || kind == 0x42CC00 || kind == 0x42CC60 || kind == 0x42CCB0 || kind == 0x42CCE0;
}

constexpr std::array<std::uint32_t, 14> kArcadeDisplays{0x498010, 0x4AEF60, 0x4AF100, 0x4AF220, 0x4AF280,
                                                        0x4B4550, 0x4B4F20, 0x4BEE80, 0x4BF3F0, 0x4C1E80,
                                                        0x4C1FA0, 0x4C22C0, 0x4C22E0, 0x4C2420};

std::array<float, 16> matrix_of(const RaceHudDraw& r) {
    std::array<float, 16> m;
    std::memcpy(m.data(), r.matrix, sizeof m);
    return m;
}

// One display call in progress. stack_offset and stack_depth are copies of the matrix stack's
// position on entry, so a failure part-way through can put the stack back whatever pushes were
// left open; the stack's contents are not saved.
struct Display {
    NativeRuntimeContext& context;
    NativeRaceHudRuntime& hud;
    PcSceneRenderer& renderer;
    PcSprite2dState& state;
    std::uint32_t callback;
    std::int64_t stack_offset;
    std::int32_t stack_depth;

    driving::PcMatrixStack& stack() { return renderer.matrix_stack; }
    void restore_stack() {
        stack().offset = stack_offset;
        stack().depth = stack_depth;
    }
    // Both lists must be emptied together, since the executor matches scene records to SpraniDraws
    // by position. The transform saved here is the one the executor and failed() write back, so
    // this has to run before draws change it.
    void begin_draws() {
        hud.draws.clear();
        hud.sprani_draws.clear();
        hud.saved_2d_transform = {state.rotation, state.scale_x, state.scale_y};
    }
    // A SPRANI-kind record resolved at once, as its emitter would have.
    void resolve(std::uint32_t scene, const std::array<float, 16>* matrix, std::uint32_t priority,
                 std::uint32_t frame, float scale) {
        sprani_draw_428a10(context.frontend.sprites, hud.sprani, stack(), scene, matrix, priority,
                           static_cast<std::int32_t>(frame), 1.0f, scale, 0.0f, hud.sprani_draws,
                           hud.saved_2d_transform);
    }

    void race_end(bool gad) {
        std::vector<RaceHudDraw> draws;
        std::vector<FrontendGlyph> glyphs;
        unsigned int failed = 0;
        const bool ran = gad ? native_race_end_gad_display(context, draws, glyphs, failed)
                             : native_race_end_arcade_display(context, callback, draws, glyphs, failed);
        // A refusal does not end the display: whatever records and glyphs were produced before it
        // are still drawn below.
        if (!ran) note(hud, failed != 0 ? failed : callback);
        if (draws.empty()) return native_sprite2d_glyph_records(context, renderer.device, glyphs);
        begin_draws();
        for (const RaceHudDraw& r : draws) {
            hud.draws.push_back(r);
            // A record of this kind gives a position in words 1 and 2, turned into a translation
            // matrix. 0x4289B0 brings its own matrix, and a nonzero word 4 there passes none.
            // Other kinds get no SpraniDraw here.
            if (r.kind == 0x429530) {
                const std::array<float, 16> m = sprani_translation(real(r.params[1]), real(r.params[2]));
                resolve(r.params[0], &m, r.params[3], r.params[4], 1.0f);
            } else if (r.kind == 0x4289B0) {
                const std::array<float, 16> m = matrix_of(r);
                resolve(r.params[0], r.params[4] == 0 ? &m : nullptr, r.params[1], r.params[3], 1.0f);
            }
        }
        // hud.race_end_glyphs points at a local vector while the draws run. The guard clears it
        // when run_navi_draws throws, before glyphs is destroyed; the normal path clears it by
        // hand, and the guard then repeats that without effect.
        struct Lend {
            NativeRaceHudRuntime& hud;
            ~Lend() { hud.race_end_glyphs = nullptr; }
        } lend{hud};
        hud.race_end_glyphs = &glyphs;
        run_navi_draws(context, hud, renderer.device, stack());
        hud.race_end_glyphs = nullptr;
        queue_unmarked_glyphs(context, renderer.device, draws, glyphs);
    }

    // 0x4B0790: the attack event's display callback, whose work is 0x4B0490's.
    void attack_markers() {
        begin_draws();
        std::uint32_t missing = 0, unmapped = 0;
        const bool shown = native_race_attack_display_4b0490(context, renderer, [&] {
            if (hud.navi_ready != 1 || hud.navi_failed == 1) {
                missing = kRankMarkers;
                return false;
            }
            NaviPubServices services;
            if (!race_hud_navi_services(context, hud, renderer, false, services)) {
                missing = services.missing != 0 ? services.missing : kRankMarkers;
                return false;
            }
            if (navi_rank_markers_4b04d0(services)) return true;
            missing = services.missing;
            unmapped = services.unmapped;
            return false;
        });
        // On refusal the most specific address known is noted and the stack put back, yet the
        // draws recorded up to then still run.
        if (!shown) {
            note(hud, missing != 0 ? missing : kAttackMarkers);
            if (unmapped != 0) ++hud.unmapped_reads[unmapped];
            restore_stack();
        }
        run_navi_draws(context, hud, renderer.device, stack());
    }

    void navi() {
        ++hud.navi_displays;
        if (hud.navi_ready != 1 || hud.navi_failed == 1) return note(hud, kNaviDisplay);
        NaviPubServices services;
        const bool mapped = race_hud_navi_services(context, hud, renderer, true, services);
        // Runs before the mapped test so that a refused call leaves no draws of an earlier one in
        // the lists.
        begin_draws();
        if (!mapped) return note(hud, services.missing != 0 ? services.missing : kNaviDisplay);
        if (context.traffic != nullptr) {
            std::vector<RaceHudDraw>& queued = context.traffic->pending_draws;
            for (const RaceHudDraw& r : queued) traffic_draw(services, r);
            queued.clear();
        }
        // Traffic draws may have left addresses here; once cleared, they cannot be reported as the
        // navigation display's.
        services.missing = 0;
        services.unmapped = 0;
        if (!navi_pub_display_4beb00(services)) {
            note(hud, services.missing != 0 ? services.missing : kNaviDisplay);
            if (services.unmapped != 0) ++hud.unmapped_reads[services.unmapped];
            restore_stack();
        }
        run_navi_draws(context, hud, renderer.device, stack());
        // scene() resets the mask flag in the 2D state before each render, so what the last
        // executed draw leaves is carried back to the resolving side.
        hud.sprani.mask_pending = state.mask_pending;
    }

    // A draw the traffic runtime queued for the HUD.
    void traffic_draw(NaviPubServices& services, const RaceHudDraw& r) {
        // Three kinds are replayed through navigation routines; the rest are appended to the draw
        // list here, with a SpraniDraw unless they are text. missing is reset before each routine,
        // and a refusal is noted under the record's kind.
        const std::uint32_t* p = r.params;
        if (r.kind == kTrafficSprite) {
            services.missing = 0;
            if (!navi_sprite_428ac0(services, p[0], matrix_of(r), static_cast<std::int32_t>(p[2]), real(p[3]),
                                    real(p[4]), p[5]))
                note(hud, kTrafficSprite);
            return;
        }
        if (r.kind == 0x4295D0) {
            // A 3D sprite a request's display queued outside the Thrill Chase
            // display: the record the Thrill Chase map plays, position in the
            // matrix words.
            services.missing = 0;
            if (!navi_sprite3d_4295d0(services, p[0], {r.matrix[0], r.matrix[1], r.matrix[2]},
                                      static_cast<std::int32_t>(p[1]), static_cast<std::int32_t>(p[2]), real(p[3]),
                                      real(p[4]), real(p[5]), p[6], r.matrix[3]))
                note(hud, 0x4295D0);
            return;
        }
        if (r.kind == 0x4BC990) {
            // The HUD text of a draw outside the Thrill Chase display.
            const auto* text = reinterpret_cast<const char*>(r.data);
            services.missing = 0;
            // The text need not end in a NUL: strnlen stops at 16 bytes.
            if (!navi_digits_4ba9d0(services, p[0], static_cast<std::int32_t>(p[1]), static_cast<std::int32_t>(p[2]),
                                    std::string_view(text, strnlen(text, 16)), 9, 1.0f))
                note(hud, 0x4BC990);
            return;
        }
        hud.draws.push_back(r);
        if (text_kind(r.kind)) return;  // played by the draw execution as it stands
        if (r.kind == 0x429530) {
            const std::array<float, 16> m = sprani_translation(real(p[1]), real(p[2]));
            resolve(p[0], &m, p[3], p[4], 1.0f);
        } else {
            // Word 4 is a scale here, while race_end() reads the same word of a 0x4289B0 record as
            // a flag and passes 1.0.
            const std::array<float, 16> m = matrix_of(r);
            resolve(p[0], &m, p[1], p[3], real(p[4]));
        }
    }

    // What the 2D runtime counted and its first fault, into the HUD's notes.
    void fold_in() {
        // A count of 3 becomes three notes, so the notes keep the number of faults and not just
        // the addresses.
        for (const auto& [x86, count] : state.faults)
            for (std::uint32_t k = 0; k < count; ++k) note(hud, x86);
        // An existing text wins, including the one failed() has just written for this call.
        if (state.first_fault_x86 != 0 && hud.fault.empty())
            hud.fault = "2D " + hex(state.first_fault_x86) + " at " + hex(state.first_fault_address);
        state.faults.clear();
        state.first_fault_x86 = 0;
        state.first_fault_address = 0;
    }

    // Brings shared state back after a throw: the stack to its entry position, the transform to
    // the one begin_draws() saved, both depth flags off, and no pointer left to race-end glyphs.
    // Its text replaces an earlier one.
    void failed(const char* what) {
        hud.fault = hex(callback) + ": " + what;
        note(hud, callback);
        restore_stack();
        state.rotation = hud.saved_2d_transform[0];
        state.scale_x = hud.saved_2d_transform[1];
        state.scale_y = hud.saved_2d_transform[2];
        state.depth_read_flag = 0;
        state.depth_write_flag = 0;
        hud.race_end_glyphs = nullptr;
    }
};

}  // namespace

bool native_arcade_display_callback(std::uint32_t callback) {
    return std::find(kArcadeDisplays.begin(), kArcadeDisplays.end(), callback) != kArcadeDisplays.end();
}

bool native_race_hud_display(NativeRuntimeContext& context, PcSceneRenderer& renderer, std::uint32_t callback,
                             std::uint32_t, std::uint32_t) {
    const bool arcade = native_arcade_display_callback(callback);
    // False means the callback is not one of these displays and nothing has been touched. Past
    // this line the answer is true, even when the display fails.
    if (!arcade && callback != kGadDisplay && callback != kAttackDisplay && callback != kNaviDisplay) return false;
    NativeRaceHudRuntime& hud = native_race_hud(context);
    PcSprite2dState& state = native_sprite2d(context).sprite_state;
    hud.frame = context.frame_number;
    state.queue_lock = guest_word(context.frontend.g_8a8cdc);
    Display d{context, hud, renderer, state, callback, renderer.matrix_stack.offset, renderer.matrix_stack.depth};
    try {
        if (callback == kGadDisplay) {
            ++hud.gad_displays;
            d.race_end(true);
        } else if (arcade) {
            ++hud.arcade_displays;
            d.race_end(false);
        } else if (callback == kAttackDisplay) {
            d.attack_markers();
        } else {
            d.navi();
        }
    } catch (const Fault& f) {
        // Latching keeps the fault's own address and value, where failed() notes just the
        // callback.
        latch(state, f.x86, f.value);
        d.failed("2D fault");
    } catch (const std::exception& e) {
        d.failed(e.what());
    }
    // Runs after a caught exception as well, so faults latched before it are still counted.
    d.fold_in();
    drain_sounds(context, hud);
    return true;
}

}  // namespace velora::platform
