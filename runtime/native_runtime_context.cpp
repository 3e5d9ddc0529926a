/*
 * Prepares a fresh context and ties its mirrored globals to guest addresses. The constructor fills
 * in the starting values that the members' own initialisers leave out. The block table then pairs
 * guest addresses with pointers into the context's fields, and the mapper walks that table to
 * register each pair with a memory map. The table holds pointers and no copies, so it is good only
 * while the context lives.
 */
#include "runtime/native_runtime_context.h"

#include <algorithm>
#include <cstring>

namespace velora::platform {

NativeRuntimeContext::NativeRuntimeContext() {
    effects.selected = 0xFFFFFFFF;
    effects.enabled = 1;

    // Each of the six rankings gets its own zeroed buffer of 163740 elements, so its size is fixed
    // before a loader or screen touches it.
    for (FrontendRankings& r : frontend.rankings) r.buffer.assign(163740, 0);
    // The length depends on the index: records 0 and 1 hold 332 elements, record 2 holds 500.
    frontend.record_manager.records[0].assign(332, 0);
    frontend.record_manager.records[1].assign(332, 0);
    frontend.record_manager.records[2].assign(500, 0);
    frontend.car_select.buffer.assign(10492, 0);
    // Only the first word changes; the other three keep the zero from the member's initialiser, so
    // each of the 136 entries starts as {7, 0, 0, 0}.
    for (auto& entry : frontend.entries) entry[0] = 7;
    // The sprite slots start in their reset state by construction.
}

std::array<NativeRuntimeGuestBlock, kNativeRuntimeGuestBlockCount> native_runtime_guest_blocks(
    NativeRuntimeContext& c) {
    // The digits in each alias match the group number passed in its rows. Group 12 has a single
    // row and is reached through c directly.
    auto& g6 = c.game_mode;
    auto& g7 = c.start;
    auto& g8 = c.mission;
    auto& g9 = c.race;
    auto& g11 = c.effects_globals;
    auto& g13 = c.frontend;
    // The length is the field's own size, 4 for a GuestWord, so a field must hold its bytes
    // inline; a vector would expose its header instead of its contents.
    auto block = [](u32 guest, auto& bytes, u8 group) {
        return NativeRuntimeGuestBlock{guest, reinterpret_cast<u8*>(&bytes), static_cast<u32>(sizeof bytes), group};
    };
    // Rows stay in ascending guest order, and their number must equal the count constant: an extra
    // row fails to compile, a missing one leaves a last entry with a null host and length 0. The
    // row at 0x7C211C overlaps the one at 0x7B17F8: it starts 67876 bytes in, and 67876 + 704 =
    // 68580, exactly that block's end, so both addresses reach the same host bytes.
    std::array<NativeRuntimeGuestBlock, kNativeRuntimeGuestBlockCount> blocks = {{
        block(0x635F2C, g6.course.word_a, 6),
        block(0x635F30, g6.course.word_b, 6),
        block(0x64DEEC, g8.g_64deec, 8),
        block(0x64DEF0, g8.g_64def0, 8),
        block(0x64DF64, g8.g_64df64, 8),
        block(0x64E190, g8.g_64e190, 8),
        block(0x64E194, g8.g_64e194, 8),
        block(0x655B59, g7.g_655b59, 7),
        block(0x656234, g7.g_656234, 7),
        block(0x67F614, g7.g_67f614, 7),
        block(0x680AD4, g8.g_680ad4, 8),
        block(0x6840EC, g9.g_6840ec, 9),
        block(0x6840F0, g9.g_6840f0, 9),
        block(0x6840F4, g9.g_6840f4, 9),
        block(0x780248, g7.g_780248, 7),
        block(0x780260, g9.manager.g_780260, 9),
        block(0x780280, g11.g_780280, 11),
        block(0x7804B0, g13.g_7804b0, 13),
        block(0x79F5EC, g11.g_79f5ec, 11),
        block(0x79FE10, g13.g_79fe10, 13),
        block(0x7B17F8, g13.g_7b17f8, 13),
        NativeRuntimeGuestBlock{0x7C211C, g13.g_7b17f8.data() + (0x7C211C - 0x7B17F8), 704, 13},
        block(0x7C23E0, g13.g_7c23e0, 13),
        block(0x7D26A8, g13.g_7d26a8, 13),
        block(0x7D2DA0, g6.course.identity_a, 6),
        block(0x7D2DE0, g6.course.second_copy, 6),
        block(0x7D2E80, g9.g_7d2e80, 9),
        block(0x7D2E88, g9.g_7d2e88, 9),
        block(0x7D30A8, g6.course.first_copy, 6),
        block(0x7D3124, g6.course.cleared_a, 6),
        block(0x7D3130, g6.course.identity_b, 6),
        block(0x7D3178, g6.course.cleared_b, 6),
        block(0x7D3190, g6.course.placement, 6),
        block(0x7D33B0, g6.course.link_flag, 6),
        block(0x7D33C0, g6.course.depth, 6),
        block(0x7D33C4, g6.course.record_count, 6),
        block(0x7D33D8, g6.course.inline_record, 6),
        block(0x7D3650, g9.manager.state.bytes, 9),
        block(0x7D6764, g9.g_7d6764, 9),
        block(0x7DD138, g9.g_7dd138, 9),
        block(0x7DE418, g9.car_world.car_block_7de418, 9),
        block(0x7F1938, g9.g_7f1938, 9),
        block(0x7F2428, g9.g_7f2428, 9),
        block(0x7F8ABC, g9.g_7f8abc, 9),
        block(0x7F94C0, g7.g_7f94c0, 7),
        block(0x7F95A8, g6.course.mode, 6),
        block(0x803710, g8.g_803710, 8),
        block(0x8037B8, g8.g_8037b8, 8),
        block(0x8037BC, g9.g_8037bc, 9),
        block(0x804388, g8.g_804388, 8),
        block(0x80FB04, g8.g_80fb04, 8),
        block(0x80FB0C, g8.g_80fb0c, 8),
        block(0x80FB14, g9.g_80fb14, 9),
        block(0x80FB2C, g8.g_80fb2c, 8),
        block(0x82E7F0, g13.g_82e7f0, 13),
        block(0x830364, g13.g_830364, 13),
        block(0x83036C, g9.g_83036c, 9),
        block(0x83036D, g7.g_83036d, 7),
        block(0x830374, g13.g_830374, 13),
        block(0x830394, g7.g_830394, 7),
        block(0x8361B4, g7.g_8361b4, 7),
        block(0x836374, g9.manager.g_836374, 9),
        block(0x83637C, g9.manager.g_83637c, 9),
        block(0x836388, g8.g_836388, 8),
        block(0x8367C0, g7.g_8367c0, 7),
        block(0x8367F4, g9.g_8367f4, 9),
        block(0x83DB30, g9.g_83db30, 9),
        block(0x84210C, g9.g_84210c, 9),
        block(0x842130, g11.g_842130, 11),
        block(0x84BD08, g7.g_84bd08, 7),
        block(0x84BF60, g7.g_84bf60, 7),
        block(0x84CEC8, g9.g_84cec8, 9),
        block(0x84D6D8, g9.g_84d6d8, 9),
        block(0x84DEF8, g9.g_84def8, 9),
        block(0x8A8C18, g11.g_8a8c18, 11),
        block(0x8A8CDC, g13.g_8a8cdc, 13),
        block(0x95AF0C, c.frame.presented, 12),
        block(0x95AF4C, g11.g_95af4c, 11),
        block(0x95B214, g13.g_95b214, 13),
        block(0x95D860, g11.g_95d860, 11),
        block(0x98ABCC, g11.g_98abcc, 11),
    }};
    return blocks;
}

void map_native_runtime_guest_blocks(NativeRuntimeContext& context, PcRaceMemory& memory) {
    // This pass also maps 0x8A8C18 to the context's 68 bytes, so the renderer's mapping has to
    // come after it. The renderer link is read once here; attaching a renderer later does not
    // alter a map already filled.
    for (const NativeRuntimeGuestBlock& b : native_runtime_guest_blocks(context)) memory.map(b.guest, b.host, b.length);
    // An attached renderer's block replaces the context's own.
    if (context.renderer_links.globals_8a8c18 != nullptr) memory.map(0x8A8C18, context.renderer_links.globals_8a8c18, 68);
}

}  // namespace velora::platform
