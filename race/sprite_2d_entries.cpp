// The sprite 2D runtime's entries over the context's NativeSprite2d.
#include "race/sprite_2d_entries.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <exception>

#include "bridge/pc_matrix_stack.h"
#include "bridge/x87.h"
#include "d3d9/pc_d3d9_device.h"
#include "frontend/font_pack.h"
#include "frontend/frontend_text.h"
#include "race/race_end.h"
#include "race/race_hud_sprites.h"
#include "race/sprani_draw.h"
#include "race/sprite_2d_flush.h"
#include "race/sprite_2d_playback.h"
#include "render/pc_scene_renderer.h"
#include "runtime/dev_hooks.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

using driving::X87;

namespace {

// These words do two jobs: the dispatchers below compare the caller's routine with them, and
// guarded counts an ordinary exception under them.
constexpr std::uint32_t kInit = 0x427E30;
constexpr std::uint32_t kControl = 0x427F70;
constexpr std::uint32_t kPoolDisplay = 0x428170;
constexpr std::uint32_t kUiDisplay = 0x49E4B0;
constexpr std::uint32_t kFlush = 0x42D710;
constexpr std::uint32_t kOverlayFont = 9;

// Runs one step of an entry. A fault is counted by its own words, anything
// else a step throws under the entry's routine with value 0; the frame goes
// on either way.
template <class Step>
void guarded(PcSprite2dState& state, std::uint32_t routine, Step&& step) {
    try {
        // Nothing is rolled back when the step throws, so records it had already queued and fields
        // it had already set stay as they are.
        step();
    } catch (const Fault& f) {
        latch(state, f.x86, f.value);
    } catch (const std::exception&) {
        latch(state, routine, 0);
    }
}

// A float truncated toward zero; NaN and values outside the 32-bit range
// give the integer indefinite, as the game's conversion does.
std::int32_t truncate32(X87 v) {
    // The test is written as a negated range so that NaN, for which both comparisons are false,
    // also takes this branch. The lower bound is one below the 32-bit minimum because
    // -2147483648.9 still truncates to a valid value. Without the test the cast below would be
    // undefined for such input.
    if (!(v.value > -2147483649.0 && v.value < 2147483648.0)) return static_cast<std::int32_t>(0x80000000u);
    return static_cast<std::int32_t>(v.value);
}

// Keeps the low 16 bits and reads them as signed, so 40000 becomes -25536.
std::int16_t word16(std::int64_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

// Read afresh before each round of queueing and copied into the sprite state, so records are
// queued under the lock word of that moment.
std::uint32_t queue_lock_word(NativeRuntimeContext& context) { return guest_word(context.frontend.g_8a8cdc); }

// Queues the glyphs' image records (bank 0 and the queue lock are the
// caller's).
void queue_glyphs(PcSprite2dState& state, const std::vector<FrontendGlyph>& glyphs) {
    for (const FrontendGlyph& g : glyphs) {
        // Zero filling matters. As the flush reads these offsets, it means a pivot of 0, 0 (bytes
        // 28 and 32), no rotation (48), no flags (52) and no direct texture handle (56), so the
        // texture is found through the word at byte 0.
        PcImageRecord record{};
        // This depends on the glyph beginning with seven 4-byte fields in exactly this order;
        // moving or inserting a field there would corrupt each record.
        std::memcpy(record.data(), &g, 28);  // texture word, the cell's edges and the two scales
        std::memcpy(record.data() + 36, &g.x, 4);
        std::memcpy(record.data() + 40, &g.y, 4);
        std::memcpy(record.data() + 44, &g.colour, 4);
        pc_image_record_42cfe0(state, record, static_cast<float>(g.layer));
    }
}

void pool_display(NativeRuntimeContext& context, NativeSprite2d& runtime, const Sprite2dTarget& target) {
    PcSprite2dState& state = runtime.sprite_state;
    FrontendSprites& sprites = context.frontend.sprites;
    for (std::uint32_t i = 0; i < FrontendSprites::kSlots; ++i) {
        const FrontendSprite* slot = sprites.get(i);
        // The upper half of the token is the bank number. Banks are brought in before the pool is
        // displayed, each under its own guard, so one bank that throws does not keep the other
        // slots' banks out.
        if (slot->in_use == 1 && slot->shown == 1)
            guarded(state, kPoolDisplay, [&] { native_sprite2d_ensure_bank(context, target.device, slot->token >> 16); });
    }
    state.queue_lock = queue_lock_word(context);
    guarded(state, kPoolDisplay,
            [&] { pc_sprite_pool_display_428170(state, &target.device, target.stack, sprites); });
    // Counts the attempt: the guard has already swallowed a fault by the time control gets here.
    ++runtime.displays;
}

void draw_icon(NativeRuntimeContext& context, PcSprite2dState& state, const Sprite2dTarget& target,
               const FrontendWindowIcon& icon, std::vector<SpraniDraw>& draws) {
    // The tag goes in the upper half and the scene in the lower: tag 3 with scene 5 gives
    // 0x00030005, and the shift on the next line gets 3 back as the bank.
    const std::uint32_t scene = std::uint32_t{icon.tag} << 16 | icon.scene;
    native_sprite2d_ensure_bank(context, target.device, scene >> 16);
    SpraniGlobals globals;
    // The colour the animation starts from is whatever the previous drawing left in the shared
    // state.
    globals.colour = state.colour;
    const std::array<float, 16> place = sprani_translation(icon.x, icon.y);
    SpraniTransform transform{};
    draws.clear();
    if (!sprani_draw_428a10(context.frontend.sprites, globals, target.stack, scene, &place, icon.layer, icon.frame,
                            1.0f, 1.0f, 0.0f, draws, transform))
        return;
    for (const SpraniDraw& draw : draws) {
        // A draw without a root is counted and skipped, and the remaining draws of the icon still
        // run.
        const std::uint32_t root = pc_sprani_scene_root(state, draw.scene);
        if (root == 0) {
            ++state.missing_roots;
            continue;
        }
        driving::pc_matrix_push(target.stack);
        // Pops on every way out of this iteration, including a throw from the load or the render.
        // The icon's guard in ui_display swallows such a throw, so without this the matrix stack
        // would grow by one for each fault.
        struct Pop {
            driving::PcMatrixStack& stack;
            ~Pop() { driving::pc_matrix_pop(stack); }
        } pop{target.stack};
        std::array<float, 16> matrix = draw.matrix;
        driving::pc_matrix_load(target.stack, driving::Bytes(matrix.data(), 64));
        // Rotation and scale are the same for all draws of the icon, while matrix, colour and
        // frame time belong to each draw. They are set again before every render, and the pending
        // mask is cleared so that nothing carries over from an earlier one.
        state.rotation = transform[0];
        state.scale_x = transform[1];
        state.scale_y = transform[2];
        state.colour = draw.colour;
        state.mask_pending = 0;
        pc_sprani_render_429460(state, &target.device, target.stack, root, draw.frame_time, draw.alpha,
                                draw.priority);
    }
}

void ui_display(NativeRuntimeContext& context, NativeSprite2d& runtime, const Sprite2dTarget& target) {
    PcSprite2dState& state = runtime.sprite_state;
    // With no items at all, neither the banks nor the display counter are touched.
    if (runtime.frontend_glyphs.empty() && runtime.frontend_images.empty() && runtime.frontend_icons.empty()) return;
    guarded(state, kUiDisplay, [&] {
        // Both banks share one guard, so if bank 0 throws, bank 3 is not tried; the items are
        // queued regardless.
        native_sprite2d_ensure_bank(context, target.device, 0);
        native_sprite2d_ensure_bank(context, target.device, 3);
    });
    state.queue_lock = queue_lock_word(context);
    for (const FrontendListImage& image : runtime.frontend_images) {
        const auto& a = image.args;
        // Arguments are raw 32-bit words. real() reinterprets the bits, so 0x3F800000 is 1.0,
        // while whole() reads the same word as a signed integer.
        auto real = [&](std::size_t k) { return std::bit_cast<float>(a[k]); };
        auto whole = [&](std::size_t k) { return static_cast<std::int32_t>(a[k]); };
        // An image with any other routine word is skipped without a fault. These calls have no
        // guard of their own: a throw here is caught in native_sprite2d_display, and the glyphs,
        // icons and counters of this display are then left out.
        if (image.routine == 0x42D300) {
            pc_image_42d300(state, a[0], a[1], whole(3), whole(4), real(6), real(7), real(8), a[2]);
        } else if (image.routine == 0x42D280) {
            pc_image_42d280(state, a[1], whole(3), whole(4), a[5], real(8), a[2]);
        }
    }
    if (dev_hooks().glyphs) {
        std::fprintf(stderr, "49E4B0 glyphs:");
        for (const FrontendGlyph& g : runtime.frontend_glyphs)
            std::fprintf(stderr, " [t%u m%u %.0f,%.0f c%08x]", g.font, static_cast<std::uint32_t>(g.layer),
                         static_cast<double>(g.x), static_cast<double>(g.y), g.colour);
        std::fprintf(stderr, "\n");
    }
    queue_glyphs(state, runtime.frontend_glyphs);
    // Kept between frames, so a frame allocates nothing once warm.
    static thread_local std::vector<SpraniDraw> draws;
    for (const FrontendWindowIcon& icon : runtime.frontend_icons)
        guarded(state, kUiDisplay, [&] { draw_icon(context, state, target, icon, draws); });
    ++runtime.ui_displays;
    // The totals add up the items handed in, including images that matched no routine and icons
    // that faulted.
    runtime.glyphs += static_cast<std::uint32_t>(runtime.frontend_glyphs.size());
    runtime.images += static_cast<std::uint32_t>(runtime.frontend_images.size());
    runtime.icons += static_cast<std::uint32_t>(runtime.frontend_icons.size());
}

// The overlay text as glyphs of font 9: a black copy, then a white one a
// pixel up and to the left, right-aligned by its longest line.
void overlay(NativeRuntimeContext& context, const Sprite2dTarget& target) {
    const std::string& text = g_pc_overlay_text;
    const FrontendFontPack* pack = context.frontend.font_pack;
    if (text.empty() || pack == nullptr || !frontend_font_valid(*pack, kOverlayFont)) return;
    const FrontendFont& font = pack->fonts[kOverlayFont];
    const FrontendFontRecord record = frontend_font_record(font, kOverlayFont);
    // Finds the length in bytes of the longest line. The line feed itself is not counted: "ab", a
    // line feed and "cde" give 3.
    std::size_t longest = 0, run = 0;
    for (char c : text) {
        run = c == '\n' ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    const X87 scale(0.7f);
    // The product is rounded to float first, then scaled and cut. As 0.7f lies slightly below 0.7,
    // ten characters of cell width 20 give 139, not 140.
    const std::int32_t extent =
        truncate32(X87(X87(static_cast<double>(longest)) * X87(record.cell_width)).stored() * scale);
    // With a cell height of 20 the scaled height is cut to 13, so lines are 16 pixels apart.
    const std::int32_t line_step = truncate32(scale * X87(record.cell_height)) + 3;
    FrontendTextStyle style;
    style.scale_x = 0.7f;
    style.scale_y = 0.7f;
    style.mode = 20;
    style.flags = 1;
    style.wrap_width = 640;
    static thread_local std::vector<FrontendGlyph> glyphs;
    glyphs.clear();
    auto lay_out = [&](std::int64_t x, std::int64_t y, std::uint32_t colour) {
        style.colour = colour;
        FrontendTextCursor cursor;
        // x is the right edge of the block. All lines share the left edge computed from the
        // longest one, so an extent of 139 and x = 632 start each line at 493, and shorter lines
        // end early.
        cursor.line_x = cursor.x = word16(x - extent);
        cursor.y = word16(y);
        for (char ch : text) {
            // Made unsigned so that bytes above 127 do not turn into negative character codes.
            const std::uint8_t c = static_cast<std::uint8_t>(ch);
            if (c == '\n') {
                cursor.x = cursor.line_x;
                cursor.y = word16(std::int64_t{cursor.y} + line_step);
                continue;
            }
            FrontendGlyph glyph;
            // The cursor advances even when no glyph comes back, so a character without a picture
            // still takes its space.
            if (frontend_text_glyph_42c720(font, kOverlayFont, style, cursor, c, glyph)) glyphs.push_back(glyph);
            frontend_text_advance_42c5a0(font, style, cursor, c);
        }
    };
    lay_out(633, 151, 0xFF000000u);
    lay_out(632, 150, 0xFFFFFFFFu);
    // This only queues the records; they reach the screen in the flush that the leaf runs next.
    native_sprite2d_glyph_records(context, target.device, glyphs);
}

}  // namespace

Sprite2dTarget sprite2d_target(PcSceneRenderer& renderer) {
    // The target holds references into the renderer, so it must not outlive it, and the flush
    // context must be non-null here. The pass word is copied, which is why a target is built anew
    // for each call.
    return Sprite2dTarget{renderer.device, *renderer.flush_context, renderer.matrix_stack,
                          renderer.frame_state.current_pass};
}

bool native_sprite2d_event(NativeRuntimeContext& context, std::uint32_t routine) {
    if (routine != kInit && routine != kControl) return false;
    const std::uint32_t mode = context.mode.current;
    // The control event runs only in mode 16 or a race-end mode; false tells the caller that
    // nothing was done. Init has no such condition.
    if (routine == kControl && mode != 16 && !native_race_end_mode_active(mode)) return false;
    NativeSprite2d& runtime = native_sprite2d(context);
    PcSprite2dState& state = runtime.sprite_state;
    if (routine == kInit) {
        guarded(state, kInit, [&] {
            SpraniGlobals globals;
            globals.colour = 0xFFFFFFFFu;
            sprani_init_427e30(context.frontend.sprites, globals);
            // Takes whatever colour the init leaves in the globals, which started as opaque white.
            // If the init throws, the old colour stays.
            state.colour = globals.colour;
        });
        ++runtime.inits;
        runtime.init_mode = mode;
        return true;
    }
    guarded(state, kControl, [&] {
        FrontendSpriteClock clock;
        clock.step = 1;
        // The word is read as signed: the second step runs while its top bit is clear and stops
        // once it is set, as in 0x80000000.
        clock.second_step = static_cast<std::int32_t>(queue_lock_word(context)) >= 0 ? 1 : 0;
        clock.paused = guest_word(context.frontend.g_95b214) != 0 ? 1 : 0;
        context.frontend.sprites.tick(clock);
    });
    ++runtime.controls;
    return true;
}

bool native_sprite2d_display(NativeRuntimeContext& context, PcSceneRenderer& renderer, std::uint32_t routine) {
    // Checked here as well as in the overload below, so that no target is built, and no flush
    // context dereferenced, for a foreign routine.
    if (routine != kPoolDisplay && routine != kUiDisplay) return false;
    return native_sprite2d_display(context, sprite2d_target(renderer), routine);
}

bool native_sprite2d_display(NativeRuntimeContext& context, const Sprite2dTarget& target, std::uint32_t routine) {
    if (routine != kPoolDisplay && routine != kUiDisplay) return false;
    NativeSprite2d& runtime = native_sprite2d(context);
    // The outer guard catches what the displays run outside their own guards, so a recognised
    // routine is answered with true after a fault too.
    guarded(runtime.sprite_state, routine, [&] {
        if (routine == kPoolDisplay) {
            pool_display(context, runtime, target);
        } else {
            ui_display(context, runtime, target);
        }
    });
    return true;
}

bool native_sprite2d_leaf(NativeRuntimeContext& context, PcSceneRenderer& renderer, std::uint32_t routine,
                          std::uint32_t argument) {
    if (routine != kFlush) return false;
    return native_sprite2d_leaf(context, sprite2d_target(renderer), routine, argument);
}

bool native_sprite2d_leaf(NativeRuntimeContext& context, const Sprite2dTarget& target, std::uint32_t routine,
                          std::uint32_t argument) {
    if (routine != kFlush) return false;
    NativeSprite2d& runtime = native_sprite2d(context);
    PcSprite2dState& state = runtime.sprite_state;
    // Must come before the flush, because the overlay only queues records. It has its own guard,
    // so a failed overlay still leaves the lists to be flushed.
    if (argument > 20) guarded(state, kFlush, [&] { overlay(context, target); });
    // The difference to this value also counts the draws made before a fault.
    const std::uint32_t before = state.draws;
    guarded(state, kFlush, [&] {
        // Refreshed for each flush; the list pass uses the D3DX sprite only when this flag and the
        // pointer are both set.
        state.device_has_sprite = target.device.sprite() != nullptr ? 1 : 0;
        pc_2d_flush_42d710(state, target.flush, target.device.sprite(), 0, argument, target.mode);
    });
    ++runtime.flushes;
    runtime.last_draws = state.draws - before;
    if (runtime.last_draws != 0) ++runtime.frames_drawn;
    return true;
}

void native_sprite2d_set_frontend(NativeRuntimeContext& context, const std::vector<FrontendGlyph>& glyphs,
                                  const std::vector<FrontendListImage>& images,
                                  const std::vector<FrontendWindowIcon>& icons) {
    NativeSprite2d& runtime = native_sprite2d(context);
    // The address checks let a caller edit the runtime's own vectors and pass them back without a
    // copy onto themselves.
    if (&glyphs != &runtime.frontend_glyphs) runtime.frontend_glyphs = glyphs;
    if (&images != &runtime.frontend_images) runtime.frontend_images = images;
    if (&icons != &runtime.frontend_icons) runtime.frontend_icons = icons;
}

void native_sprite2d_glyph_records(NativeRuntimeContext& context, PcD3D9Device& device,
                                   const std::vector<FrontendGlyph>& glyphs) {
    if (glyphs.empty()) return;
    NativeSprite2d& runtime = native_sprite2d(context);
    native_sprite2d_ensure_bank(context, device, 0);
    runtime.sprite_state.queue_lock = queue_lock_word(context);
    queue_glyphs(runtime.sprite_state, glyphs);
}

std::string native_sprite2d_status(const NativeRuntimeContext& context) {
    // Looks at the pointer directly, so asking for the status works on a const context that has no
    // runtime.
    const NativeSprite2d* runtime = context.sprite2d.get();
    if (runtime == nullptr) return "2D renderer: not used";
    const PcSprite2dState& s = runtime->sprite_state;
    // Fifteen numbers of at most ten digits plus the fixed text stay well under 512 bytes;
    // snprintf would cut the line rather than overrun.
    char head[512];
    std::snprintf(head, sizeof head,
                  "2D renderer event398 inits=%u (last in mode %u) controls=%u displays=%u ui_displays=%u glyphs=%u "
                  "images=%u icons=%u flushes=%u frames_drawn=%u last_draws=%u pool_draws=%u missing_roots=%u "
                  "sprite_nodes=%u strips=%u",
                  runtime->inits, runtime->init_mode, runtime->controls, runtime->displays, runtime->ui_displays,
                  runtime->glyphs, runtime->images, runtime->icons, runtime->flushes, runtime->frames_drawn,
                  runtime->last_draws, s.pool_draws, s.missing_roots, s.sprite_nodes, s.strips);
    std::string line = head;
    line += " missing:";
    for (const auto& [x86, count] : s.faults) {
        char item[40];
        // The routine word in hex, then the count: " 42d710x3" stands for three faults under
        // 0x42D710.
        std::snprintf(item, sizeof item, " %xx%u", x86, count);
        line += item;
    }
    line += " banks:";
    for (const auto& [bank, text] : runtime->bank_status) {
        char number[16];
        std::snprintf(number, sizeof number, "%x", bank);
        line += " [";
        line += number;
        line += ": ";
        // The bank's text has no fixed length, so it is appended to the string and not formatted
        // into a buffer.
        line += text;
        line += "]";
    }
    return line;
}

}  // namespace velora::platform
