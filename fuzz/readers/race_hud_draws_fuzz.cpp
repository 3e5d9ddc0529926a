// The HUD's draw execution over input-made records (kinds from the record
// table or raw, unterminated texts, glyph ranges, scene draws with too few
// SpraniDraws) and race-end glyphs, then the glyphs no range placed; and
// the LAN message ticker over an input-made message block. Only the HUD's
// own notes, latched 2D faults, fault words or the standard exceptions the
// display entry catches may come out; every loop is bounded by its record.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "frontend/font_pack.h"
#include "frontend/frontend_text.h"
#include "hud/navi_display.h"
#include "hud/race_hud_display.h"
#include "race/race_hud_sprites.h"
#include "runtime/frontend_records.h"
#include "runtime/native_runtime_context.h"
#include "support/null_state_device.h"

namespace {

using namespace velora::platform;

// Record kinds that draws() picks from by index; a raw word from the input can stand in for one,
// so the executor also meets kinds outside this table.
constexpr std::uint32_t kKinds[] = {0x428980, 0x4289B0, 0x4289E0, 0x428AF0, 0x429530, 0x429580, 0x4249F0,
                                    0x42C360, 0x42CA60, 0x42CC00, 0x42CC60, 0x42CCA0, 0x42CCB0, 0x42CCC0,
                                    0x42CCE0, 0x42CDD0, 0x42CFE0, 0x42D200, 0x42D280, 0x42D5C0, 0x42D5F0,
                                    RaceHudDraw::kGlyphRange};

// A cursor over borrowed input. Reading past the end gives zeros instead of failing, so a short
// input still describes a complete run.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    // Built from the low byte up, independent of host order: with only the bytes 1 and 2 left the
    // result is 0x0201.
    std::uint32_t word() {
        std::uint32_t w = 0;
        for (int k = 0; k < 4; ++k) w |= static_cast<std::uint32_t>(byte()) << (8 * k);
        return w;
    }
    // Copies what is left, up to length, and leaves the rest of out as it was. The zero test keeps
    // memcpy from being handed a null pointer.
    void fill(void* out, std::size_t length) {
        const std::size_t n = std::min(size, length);
        if (n != 0) std::memcpy(out, data, n);
        data += n;
        size -= n;
    }
};

// Only font 9 gets glyphs: 96 characters from 32, so codes 32 to 127. The other nine keep just
// their index, so text drawn with them meets an empty font.
FrontendFontPack make_fonts() {
    FrontendFontPack pack;
    for (std::uint32_t i = 0; i < 10; ++i) pack.fonts[i].index = i;
    FrontendFont& f = pack.fonts[9];
    f.metric_a = 10;
    f.metric_b = 10;
    f.first_char = 32;
    f.glyph_count = 96;
    f.glyphs.assign(192, 6);
    f.texture.width = 160;
    f.texture.height = 60;
    return pack;
}

void draws(Input& in) {
    // Static because building it once is enough and each run's context keeps a pointer to it.
    static const FrontendFontPack fonts = make_fonts();
    velora::test_support::NullStateDevice device;
    auto context = std::make_unique<NativeRuntimeContext>();
    context->frontend.font_pack = &fonts;
    NativeSprite2d& rt = native_sprite2d(*context);
    for (std::uint32_t b = 0; b < kSpriteBankCount; ++b) rt.bank_status[b] = "fuzz";
    context->frontend.sprites.bind_timing(0x21, std::vector<FrontendSpriteTiming>(4, {10, 0, 64, 32, 0}));
    NativeRaceHudRuntime& hud = native_race_hud(*context);
    // Room for 64 matrices of 64 bytes. The arena starts as zeros, so the identity has to be
    // written before anything is drawn through the stack.
    std::vector<std::uint8_t> arena(64 * 64, 0);
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
    velora::driving::pc_matrix_identity(stack);

    const std::size_t count = in.byte() % 65;
    for (std::size_t k = 0; k < count; ++k) {
        RaceHudDraw r;
        const std::uint8_t pick = in.byte();
        // A pick below 22 indexes the table directly, 0xFF takes a raw word, and the rest wrap: 30
        // gives entry 8, 0x42CA60.
        r.kind = pick < std::size(kKinds) ? kKinds[pick] : (pick == 0xFF ? in.word() : kKinds[pick % std::size(kKinds)]);
        for (std::uint32_t& p : r.params) p = in.word();
        // The length may equal the whole buffer, which leaves the text without a terminator.
        const std::size_t text = std::min<std::size_t>(in.byte(), sizeof r.data);
        in.fill(r.data, text);
        in.fill(r.matrix, in.byte() % 65);
        hud.draws.push_back(r);
    }
    // At most 8 scenes against up to 64 records, so scene draws can outnumber the entries they
    // consume.
    const std::size_t scenes = in.byte() % 9;
    for (std::size_t k = 0; k < scenes; ++k) {
        SpraniDraw d;
        d.scene = in.word();
        d.priority = in.word();
        d.depth_mode = in.byte();
        in.fill(d.matrix.data(), sizeof d.matrix);
        hud.sprani_draws.push_back(d);
    }
    std::vector<FrontendGlyph> glyphs(in.byte() % 33);
    for (FrontendGlyph& g : glyphs) {
        g.x = static_cast<float>(in.byte());
        g.layer = in.byte();
    }
    // The HUD borrows this local vector, so the pointer is cleared after the run, also when the
    // run threw.
    hud.race_end_glyphs = &glyphs;
    try {
        run_navi_draws(*context, hud, device, stack);
    } catch (const std::exception&) {
    }
    hud.race_end_glyphs = nullptr;
    // Outside the try block: an exception from this pass ends the fuzz run as a failure.
    queue_unmarked_glyphs(*context, device, hud.draws, glyphs);
}

void ticker(Input& in) {
    PcRaceMemory memory;
    // Zeroed blocks with input laid over small windows, for example guest 0x7EE070 to 0x7EE207 in
    // the first; the cursor block stays zero.
    std::vector<std::uint8_t> block(0x300, 0), anchor(0x100, 0), frame(0x400, 0), cursor(0x100, 0);
    in.fill(block.data() + 0x70, 0x198);
    in.fill(anchor.data() + 0xBC, 8);
    in.fill(frame.data() + 0x278, 4);
    memory.map(0x7EE000, block.data(), block.size());
    memory.map(0x63E000, anchor.data(), anchor.size());
    memory.map(0x780000, frame.data(), frame.size());
    memory.map(0x956B00, cursor.data(), cursor.size());
    static FrontendTextTable table = [] {
        FrontendTextTable t;
        // "txet", the length, two offsets ended by 0, then "A" and "BC" as
        // UTF-16 units ended by 0.
        const std::uint8_t file[] = {'t', 'x', 'e', 't', 30, 0, 0, 0, 20, 0, 0, 0, 24, 0, 0,
                                     0,   0,   0,   0,   0,  'A', 0, 0, 0, 'B', 0, 'C', 0, 0, 0};
        // The offsets count from the start of the file: 20 lands on 'A', 24 on 'B', and 30 is the
        // full length. Changing a text means changing these numbers too.
        t.parse(file, sizeof file);
        return t;
    }();
    std::vector<RaceHudDraw> out;
    NaviPubServices s;
    s.memory = &memory;
    s.text_table = &table;
    s.draws = &out;
    // Four passes over the same memory, so each frame starts from what the previous one wrote.
    for (int frames = 0; frames < 4; ++frames)
        navi_guarded(s, [&] {
            N n(s, memory);
            return messages_456540(n);
        });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    // The low bit of the first byte chooses the target; the target reads on from the second byte.
    if (in.byte() & 1)
        ticker(in);
    else
        draws(in);
    return 0;
}
