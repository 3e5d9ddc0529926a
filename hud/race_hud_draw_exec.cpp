// Execution of the HUD's recorded draws on the 2D sprite runtime: scene
// draws rendered into the image queue, text laid out as glyphs, images and
// image groups queued, screen effects handed to the host.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "bridge/pc_matrix_stack.h"
#include "frontend/font_pack.h"
#include "frontend/frontend_text.h"
#include "hud/hud_local.h"
#include "hud/race_hud_display.h"
#include "race/race_end.h"
#include "race/race_hud_sprites.h"
#include "race/sprite_2d_entries.h"
#include "race/sprite_2d_playback.h"
#include "race/sprite_2d_runtime.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace {

using hud_local::real;

// Addresses noted in place of the record's kind: the first when a scene has no root, the second
// when short text lacks its flag.
constexpr std::uint32_t kSpraniRender = 0x429460;
constexpr std::uint32_t kShortTextUnflagged = 0x42C390;
// Scene ids 0x200000 to 0x4AFFFF have banks 32 to 74 in their high half, so bank_bind_tried is
// indexed from 0 to 42.
constexpr std::uint32_t kFirstBindBank = 32;
constexpr std::uint32_t kShortTextMax = 24;  // +8..+31
constexpr std::uint32_t kTextMax = 71;       // +96, one byte kept for the NUL

std::int32_t whole(std::uint32_t w) { return static_cast<std::int32_t>(w); }

// The kinds that draw a scene. Their SpraniDraws must have been resolved beforehand, in the order
// of the records.
bool sprani_kind(std::uint32_t kind) {
    switch (kind) {
        case 0x428980:
        case 0x4289B0:
        case 0x4289E0:
        case 0x428AF0:
        case 0x429530:
        case 0x429580:
            return true;
        default:
            return false;
    }
}

// The text state of one execution.
struct TextState {
    // Null until a font record succeeds; text records met before that are noted and draw nothing.
    const FrontendFont* font = nullptr;
    std::uint32_t font_index = 0;
    FrontendTextStyle style{1.0f, 1.0f, 0xFFFFFFFFu, 4, 1, 0, 640};
    FrontendTextCursor cursor{};
};

// A push matched by its pop on every path out.
struct Pushed {
    driving::PcMatrixStack& stack;
    explicit Pushed(driving::PcMatrixStack& s) : stack(s) { driving::pc_matrix_push(stack); }
    ~Pushed() { driving::pc_matrix_pop(stack); }
    Pushed(const Pushed&) = delete;
    Pushed& operator=(const Pushed&) = delete;
};

// The depth flags of a render, cleared on every path out.
struct DepthFlags {
    PcSprite2dState& state;
    DepthFlags(PcSprite2dState& s, std::uint8_t mode) : state(s) {
        // Mode 1 raises the read flag, mode 2 the write flag, any other value neither.
        state.depth_read_flag = mode == 1 ? 1 : 0;
        state.depth_write_flag = mode == 2 ? 1 : 0;
    }
    ~DepthFlags() {
        state.depth_read_flag = 0;
        state.depth_write_flag = 0;
    }
    DepthFlags(const DepthFlags&) = delete;
    DepthFlags& operator=(const DepthFlags&) = delete;
};

// Plays the records of one display call as a small state machine: font, style and cursor records
// alter the text state, which later text records use, while next_sprani walks the resolved scene
// draws. An instance serves a single run, so none of this carries over to the next call.
class Executor {
public:
    Executor(NativeRuntimeContext& c, NativeRaceHudRuntime& h, PcD3D9Device& d, driving::PcMatrixStack& s)
        : context(c), hud(h), device(d), stack(s), state(native_sprite2d(c).sprite_state) {}

    void run() {
        for (const RaceHudDraw& r : hud.draws) {
            // Counted before it runs, so a record that faults or is refused is included.
            ++hud.draws_executed[r.kind];
            try {
                record(r);
            } catch (const Fault& f) {
                latch(state, f.x86, f.value);
            }
        }
        // scene() resets the transform for each render; here it returns to the value begin_draws()
        // saved. An exception other than Fault skips this, and the display's failed() does it
        // instead.
        state.rotation = hud.saved_2d_transform[0];
        state.scale_x = hud.saved_2d_transform[1];
        state.scale_y = hud.saved_2d_transform[2];
    }

private:
    void record(const RaceHudDraw& r) {
        const std::uint32_t* p = r.params;  // p[k] is the word at +4 + 4k
        if (sprani_kind(r.kind)) return scene(p[0]);
        switch (r.kind) {
            case 0x4249F0: {
                const NativeRaceAreaInputs& in = context.race_area_inputs;
                if (in.effect_request == nullptr) return note(hud, r.kind);
                in.effect_request(in.effect_user, p[0]);
                return;
            }
            case 0x42C360:
                text.style.flags = p[0];
                return;
            case 0x42CA60: {
                const FrontendFontPack* pack = context.frontend.font_pack;
                // A successful selection also resets scale, colour and flags but leaves mode and
                // cursor alone. A failed one drops the font, so following text is noted and not
                // drawn in the previous font.
                if (pack != nullptr && p[0] <= 9 && frontend_font_valid(*pack, p[0])) {
                    text.font = &pack->fonts[p[0]];
                    text.font_index = p[0];
                    text.style.scale_x = 1.0f;
                    text.style.scale_y = 1.0f;
                    text.style.colour = 0xFFFFFFFFu;
                    text.style.flags = 1;
                } else {
                    note(hud, r.kind);
                    text.font = nullptr;
                }
                return;
            }
            case 0x42CC00:
                // The low half is read as signed: 0xFFF6 gives -10. line_x and x start out equal.
                text.cursor.line_x = static_cast<std::int16_t>(p[0] & 0xFFFF);
                text.cursor.x = text.cursor.line_x;
                text.cursor.y = static_cast<std::int16_t>(p[1] & 0xFFFF);
                return;
            case 0x42CC60:
                // Zero keeps the scale in force: words 0.0 and 2.0 change scale_y alone.
                if (real(p[0]) != 0.0f) text.style.scale_x = real(p[0]);
                if (real(p[1]) != 0.0f) text.style.scale_y = real(p[1]);
                return;
            case 0x42CCA0:
                text.style.colour = p[0];
                return;
            case 0x42CCB0:
                text.style.mode = p[0];
                return;
            case 0x42CCC0: {
                if (text.font == nullptr) return note(hud, r.kind);
                glyphs.clear();
                character(static_cast<std::uint8_t>(p[0]));
                return native_sprite2d_glyph_records(context, device, glyphs);
            }
            case 0x42CCE0: {
                if (text.font == nullptr) return note(hud, r.kind);
                // Bit 0 is required for short text. Once a string is laid out, flags goes back to
                // 1, so a flags record lasts for one drawn string.
                if ((text.style.flags & 1) == 0) return note(hud, kShortTextUnflagged);
                const auto* chars = reinterpret_cast<const char*>(&p[1]);
                glyphs.clear();
                for (std::uint32_t k = 0; k < kShortTextMax && chars[k] != 0; ++k)
                    character(static_cast<std::uint8_t>(chars[k]));
                text.style.flags = 1;
                return native_sprite2d_glyph_records(context, device, glyphs);
            }
            case 0x42CDD0: {
                if (text.font == nullptr) return note(hud, r.kind);
                // Other modules build these records: at most 71 characters,
                // whether or not a NUL ends them.
                const auto* chars = reinterpret_cast<const char*>(r.data);
                const std::size_t length = std::find(chars, chars + kTextMax, '\0') - chars;
                glyphs.clear();
                // The racer tags' names come from the peers: a byte the font
                // has no glyph for draws nothing and the rest of the name shows.
                frontend_text_draw_shown(*text.font, text.font_index, text.style, text.cursor,
                                         std::string_view(chars, length), glyphs);
                text.style.flags = 1;
                return native_sprite2d_glyph_records(context, device, glyphs);
            }
            case 0x42CFE0: {
                PcImageRecord image;
                std::memcpy(image.data(), r.data, image.size());
                // With word 2 set, the image entry named by word 1 is looked up into the copy,
                // leaving the recorded draw as it was. The entry's bank has to be ensured first.
                if (p[2] != 0) {
                    native_sprite2d_ensure_bank(context, device, p[1] >> 16);
                    pc_image_entry_42c2f0(state, image.data(), p[1]);
                }
                std::uint16_t bank;
                // Read after the lookup, which is handed the record's bytes and may change them.
                std::memcpy(&bank, image.data() + 2, 2);
                native_sprite2d_ensure_bank(context, device, bank);
                return pc_image_record_42cfe0(state, image, real(p[0]));
            }
            case 0x42D200:
                // The image id carries its bank in the high half: 0x00210003 needs bank 0x21
                // before the call.
                native_sprite2d_ensure_bank(context, device, p[0] >> 16);
                return pc_image_42d200(state, p[0], whole(p[1]), whole(p[2]), real(p[3]), p[4], real(p[5]), p[6]);
            case 0x42D280:
                native_sprite2d_ensure_bank(context, device, p[0] >> 16);
                return pc_image_42d280(state, p[0], whole(p[1]), whole(p[2]), p[3], real(p[4]), p[5]);
            case 0x42D5C0:
            case 0x42D5F0:
                native_sprite2d_ensure_bank(context, device, p[0] >> 16);
                // The two kinds share one routine; 0x42D5C0 passes 0 where 0x42D5F0 passes word 5.
                return pc_image_group_42d5f0(state, p[0], whole(p[1]), whole(p[2]), real(p[3]), p[4],
                                             r.kind == 0x42D5F0 ? p[5] : 0);
            case RaceHudDraw::kGlyphRange: {
                const std::vector<FrontendGlyph>* all = hud.race_end_glyphs;
                // The range is half open: {3, 7} copies glyphs 3 to 6. queue_unmarked_glyphs()
                // repeats the range tests, and the two must agree or glyphs would be drawn twice
                // or not at all.
                if (all == nullptr || p[0] >= p[1] || p[1] > all->size()) return;
                glyphs.assign(all->begin() + p[0], all->begin() + p[1]);
                return native_sprite2d_glyph_records(context, device, glyphs);
            }
            default:
                return note(hud, r.kind);
        }
    }

    // The cursor is advanced even when no glyph comes back, so layout goes on past a character
    // that draws nothing. text.font is dereferenced here, so callers check it first.
    void character(std::uint8_t c) {
        FrontendGlyph glyph;
        if (frontend_text_glyph_42c720(*text.font, text.font_index, text.style, text.cursor, c, glyph))
            glyphs.push_back(glyph);
        frontend_text_advance_42c5a0(*text.font, text.style, text.cursor, c);
    }

    // A scene draw takes the next SpraniDraw once its scene is known; an
    // unknown scene's bank is bound at most once per runtime.
    void scene(std::uint32_t id) {
        FrontendSprites& sprites = context.frontend.sprites;
        FrontendSpriteTiming timing{0.0f, 0.0f, 640.0f, 480.0f, 0.0f};
        if (!sprites.bank_scene(id, timing)) {
            if (id < 0x200000 || id > 0x4AFFFF) return;
            const std::uint32_t bank = id >> 16;
            std::uint8_t& tried = hud.bank_bind_tried[bank - kFirstBindBank];
            if (tried == 0) {
                // Set before the attempt, so a failed bind is not tried again for later draws of
                // the bank.
                tried = 1;
                std::string error;
                if (!native_sprani_bind_bank(context, bank, &error)) hud.bank_bind_error = error;
            }
            // Returning here takes no SpraniDraw, so the next known scene gets the one at the
            // current position.
            if (!sprites.bank_scene(id, timing)) return;
        }
        const std::size_t index = next_sprani++;
        if (index >= hud.sprani_draws.size()) return;
        state.rotation = 0.0f;
        state.scale_x = 1.0f;
        state.scale_y = 1.0f;
        const SpraniDraw& draw = hud.sprani_draws[index];
        // From here on the resolved draw's scene decides bank and root; id serves only for the
        // count.
        native_sprite2d_ensure_bank(context, device, draw.scene >> 16);
        const std::uint32_t root = pc_sprani_scene_root(state, draw.scene);
        if (root == 0) return note(hud, kSpraniRender);
        ++hud.scenes_rendered[id];
        // The push comes first so that the load overwrites the new top and the pop gives the
        // caller's matrix back.
        Pushed pushed(stack);
        std::array<float, 16> matrix = draw.matrix;
        driving::pc_matrix_load(stack, driving::Bytes(matrix.data(), sizeof matrix));
        state.mask_pending = 0;
        state.colour = draw.colour;
        // Declared after pushed, so leaving the scope clears the depth flags before the pop, also
        // when the render throws.
        DepthFlags flags(state, draw.depth_mode);
        pc_sprani_render_429460(state, &device, stack, root, draw.frame_time, draw.alpha, draw.priority);
    }

    NativeRuntimeContext& context;
    NativeRaceHudRuntime& hud;
    PcD3D9Device& device;
    driving::PcMatrixStack& stack;
    PcSprite2dState& state;
    TextState text;
    // Scratch buffer shared by the text and glyph range records, so each use has to clear or
    // reassign it first.
    std::vector<FrontendGlyph> glyphs;
    std::size_t next_sprani = 0;
};

}  // namespace

void run_navi_draws(NativeRuntimeContext& context, NativeRaceHudRuntime& hud, PcD3D9Device& device,
                    driving::PcMatrixStack& stack) {
    Executor(context, hud, device, stack).run();
}

void queue_unmarked_glyphs(NativeRuntimeContext& context, PcD3D9Device& device, const std::vector<RaceHudDraw>& draws,
                           const std::vector<FrontendGlyph>& glyphs) {
    // With five glyphs and one range {1, 3}, glyphs 1 and 2 are marked and 0, 3 and 4 go out
    // together.
    std::vector<bool> marked(glyphs.size(), false);
    for (const RaceHudDraw& r : draws) {
        // Only a range the executor drew marks its glyphs: one it ignored
        // (empty, or past the glyphs) leaves them to be queued here.
        if (r.kind != RaceHudDraw::kGlyphRange || r.params[0] >= r.params[1] || r.params[1] > glyphs.size()) continue;
        for (std::size_t k = r.params[0]; k < r.params[1]; ++k) marked[k] = true;
    }
    std::vector<FrontendGlyph> rest;
    for (std::size_t k = 0; k < glyphs.size(); ++k)
        if (!marked[k]) rest.push_back(glyphs[k]);
    native_sprite2d_glyph_records(context, device, rest);
}

}  // namespace velora::platform
