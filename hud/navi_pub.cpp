// The navigation publisher's services, blocks, executable tables and draw
// emission.
#include "hud/navi_pub.h"

#include <cstring>

#include "bridge/pc_race_memory.h"
#include "install/exe_image.h"
#include "hud/navi_n.h"
#include "runtime/frontend_records.h"

namespace velora::platform {
namespace {

// These arrays are zero before any of the ExeCopy objects below is constructed, so a copy made
// during construction is not cleared again. Until the image is installed, readers see zeros.
std::array<std::uint8_t, 1216> exe_5c6c00{};
std::array<std::uint8_t, 13312> exe_5a94d8{};
std::array<std::uint8_t, 13312> exe_5ac818{};
std::array<std::uint8_t, 256> exe_5b3c34{};
std::array<std::uint8_t, 2048> exe_688b00{};
const ExeCopy copy_5c6c00(exe_5c6c00.data(), 0x5C6C00, 1216);
const ExeCopy copy_5a94d8(exe_5a94d8.data(), 0x5A94D8, 13312);
const ExeCopy copy_5ac818(exe_5ac818.data(), 0x5AC818, 13312);
const ExeCopy copy_5b3c34(exe_5b3c34.data(), 0x5B3C34, 256);
const ExeCopy copy_688b00(exe_688b00.data(), 0x688B00, 2048);

// Offsets count bytes with params[0] at 4, so offset 8 is params[1] and offset 20 is params[4].
std::uint32_t word(const RaceHudDraw& r, int offset) { return r.params[(offset - 4) / 4]; }
// Copies the bits, because the params hold floats as raw words; a numeric cast would change the
// value.
float real(const RaceHudDraw& r, int offset) {
    float f;
    std::memcpy(&f, &r.params[(offset - 4) / 4], 4);
    return f;
}

}  // namespace

// Stores the position twice in guest memory, as two pairs of 16-bit words, and records the same
// truncated values. An x of -1 therefore reaches the record as 65535.
void N::text_position(std::int32_t x, std::int32_t y) {
    const auto cx = static_cast<std::uint16_t>(x), cy = static_cast<std::uint16_t>(y);
    m.put16(0x956BB8, cx);
    m.put16(0x956BBA, cy);
    m.put16(0x956BB4, cx);
    m.put16(0x956BB6, cy);
    RaceHudDraw r;
    r.kind = 0x42CC00;
    r.params[0] = cx;
    r.params[1] = cy;
    emit(r);
}

// Records one draw and resolves the sprite-animation kinds at once, while
// the matrix stack and the sprite table are in this call's state. An
// unknown scene leaves the record without a SpraniDraw.
void N::emit(const RaceHudDraw& r) {
    // The record is kept first, so it exists even when the sprite services needed below are
    // absent.
    if (s.draws != nullptr) s.draws->push_back(r);
    if (s.sprani_draws == nullptr || s.sprites == nullptr || s.matrix_stack == nullptr ||
        s.sprani_globals == nullptr || s.sprani_transform == nullptr)
        return;
    // The word at offset 4 is the scene for all the kinds handled below; they differ in matrix,
    // priority, frame and alpha.
    auto draw = [&](const std::array<float, 16>* matrix, std::uint32_t priority, std::int32_t frame,
                    float alpha) {
        sprani_draw_428a10(*s.sprites, *s.sprani_globals, *s.matrix_stack, word(r, 4), matrix, priority, frame,
                           alpha, 1.0f, 0.0f, *s.sprani_draws, *s.sprani_transform);
    };
    switch (r.kind) {
        case 0x428980:
            // This kind carries neither matrix nor frame: it draws frame 1 with no matrix of its
            // own.
            draw(nullptr, word(r, 8), 1, 1.0f);
            break;
        case 0x4289B0: {
            std::array<float, 16> matrix;
            std::memcpy(matrix.data(), r.matrix, sizeof matrix);
            // The record's matrix counts only when the word at offset 20 is zero; otherwise a null
            // matrix is passed, as for the kind above.
            draw(word(r, 20) == 0 ? &matrix : nullptr, word(r, 8), static_cast<std::int32_t>(word(r, 16)), 1.0f);
            break;
        }
        case 0x429530:
        case 0x429580: {
            const std::array<float, 16> matrix = sprani_translation(real(r, 8), real(r, 12));
            // The two kinds share one parameter layout, and only 0x429580 reads an alpha, at
            // offset 24.
            draw(&matrix, word(r, 16), static_cast<std::int32_t>(word(r, 20)),
                 r.kind == 0x429580 ? real(r, 24) : 1.0f);
            break;
        }
        default:
            break;
    }
}

void N::sound(std::uint32_t id) {
    if (s.sounds != nullptr) s.sounds->push_back(id);
}

std::uint32_t N::mission_type() {
    // A zero pointer means no mission and gives type 0, without the read at +0x20.
    const std::uint32_t mission = m.u32(0x83637C);
    return mission == 0 ? 0 : m.u32(mission + 0x20);
}

std::uint32_t N::sprite_create(std::uint32_t sprite, std::uint32_t group, std::uint32_t mode) {
    if (s.sprites == nullptr) {
        // An earlier fault is kept. The value returned has its top bit set, so callers that store
        // it see no live sprite.
        if (s.missing == 0) s.missing = 0x428320;
        return 0xFFFFFFFFu;
    }
    return s.sprites->create(sprite, group, mode, -1, -1, false, s.sprite_option);
}

const std::array<std::uint8_t, 1216>& NaviExeTables::layout_5c6c00() { return exe_5c6c00; }
const std::array<std::uint8_t, 13312>& NaviExeTables::quests_5a94d8() { return exe_5a94d8; }
const std::array<std::uint8_t, 13312>& NaviExeTables::quests_5ac818() { return exe_5ac818; }
const std::array<std::uint8_t, 256>& NaviExeTables::labels_5b3c34() { return exe_5b3c34; }
const std::array<std::uint8_t, 2048>& NaviExeTables::data_688b00() { return exe_688b00; }
const std::array<std::uint8_t, 18>& NaviExeTables::kinds_45dccc() {
    static std::array<std::uint8_t, 18> table{};
    // Filled at once when the image is installed already, else at installation.
    static const ExeCopy copy(table.data(), 0x45DCCC, 18);
    return table;
}

// 0x2200 is the storage offset of block 0x688B00 in kBlocks. The bytes are copied once, so an
// object built before the image is installed keeps zeros there, and later writes to the storage do
// not reach the executable table.
NaviPubGlobals::NaviPubGlobals() { std::memcpy(storage_.data() + 0x2200, exe_688b00.data(), exe_688b00.size()); }

void NaviPubGlobals::map(PcRaceMemory& memory) {
    // Guest address 0x7F1910, for instance, lies 0x10 into the third block and so at storage
    // offset 0x2A10.
    for (const Block& b : kBlocks) memory.map(b.guest, storage_.data() + b.offset, b.length);
}

bool navi_pub_display_4beb00(NaviPubServices& s) {
    // When an unmapped access ends the body, draws and sounds already pushed stay in their lists.
    return navi_guarded(s, [&] { return navi_pub_display_4beb00_impl(s); });
}

bool navi_rival_labels_4bad20(NaviPubServices& s, std::uint32_t car_record) {
    return navi_guarded(s, [&] { return navi_rival_labels_4bad20_impl(s, car_record); });
}

void navi_emit_draw(NaviPubServices& services, const RaceHudDraw& draw) {
    if (services.memory == nullptr) return;
    N(services, *services.memory).emit(draw);
}

bool navi_sprite_428ac0(NaviPubServices& s, std::uint32_t scene, const std::array<float, 16>& matrix,
                        std::int32_t frame, float scale, float rotation, std::uint32_t depth_write) {
    // The draws list is not among the requirements: without it the sprite is still resolved and
    // only the record below is left out.
    if (s.sprites == nullptr || s.sprani_globals == nullptr || s.sprani_draws == nullptr ||
        s.sprani_transform == nullptr || s.matrix_stack == nullptr) {
        if (s.missing == 0) s.missing = 0x428AC0;
        return false;
    }
    if (!sprani_draw_428af0(*s.sprites, *s.sprani_globals, *s.matrix_stack, scene, matrix, frame, scale, rotation,
                            depth_write, *s.sprani_draws, *s.sprani_transform))
        return true;
    // Pushed only after the sprite has been resolved, the reverse of emit's order. The record
    // names the scene alone; matrix, frame, scale and rotation go to the sprite draw.
    if (s.draws != nullptr) {
        RaceHudDraw r;
        r.kind = 0x428AF0;
        r.params[0] = scene;
        s.draws->push_back(r);
    }
    return true;
}

}  // namespace velora::platform
