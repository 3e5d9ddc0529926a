/*
 * Keeps the gauge publisher's words in one GadPubState, where guest addresses act as the keys. The
 * init empties the sprite slots and lays the start values. The control then releases sprites that
 * have finished and settles the level for the current race state. The display draws nothing
 * itself: it answers whether the state needs a drawing routine and, if so, hands that routine's
 * address to the caller.
 */
#include "hud/gad_pub.h"

#include "runtime/frontend_records.h"

namespace velora::platform {

// The layout the race end's result displays read: the medal table pointer
// at 0x83669C and the two bounce records at 0x8366C4 and 0x8366D4, so the
// stage clock at 0x8366E8 starts from 0.
void gad_pub_init_4970f0(GadPubState& gad) {
    gad.put16(0x836630, 0);
    gad.put32(0x836638, 0);
    for (const std::uint32_t slot : GadPubState::kSlots) gad.put32(slot, 0xFFFFFFFFu);
    gad.put32(0x836654, 0);
    for (std::uint32_t a = 0x836658; a < 0x836698; a += 4) gad.put32(a, 0xFFFFFFFFu);
    gad.put16(0x836698, 0);
    gad.put32(0x83669C, 0x5C1E00);
    gad.put32(0x8366A0, 0);
    gad.put32(0x8366A4, 0);
    const float bounce[2][4] = {{520.0f, 3.0f, -20.0f, 0.0f}, {500.0f, 3.0f, -20.0f, 0.0f}};
    for (std::uint32_t r = 0; r < 2; ++r)
        for (std::uint32_t i = 0; i < 4; ++i) gad.putf(0x8366C4 + 16 * r + 4 * i, bounce[r][i]);
    gad.put32(0x8366E8, 0);
    gad.put32(0x83670C, 0);
    *gad.at(0x67EE3A, 1) = 1;
}

bool gad_pub_control_498590(GadPubState& gad, FrontendSprites& sprites, std::uint32_t race_state,
                            std::uint32_t mode, float& level, std::uint32_t& fault, std::int32_t (*step)(void* user),
                            void* user) {
    for (const std::uint32_t slot : GadPubState::kSlots) {
        const std::uint32_t handle = gad.u32(slot);
        // An empty slot holds 0xFFFFFFFF, negative as a signed word, so it is skipped before its
        // handle reaches the sprite layer.
        if (static_cast<std::int32_t>(handle) < 0 || sprites.status(handle) != 3) continue;
        sprites.release(handle);
        gad.put32(slot, 0xFFFFFFFFu);
    }
    if (mode != 4 || (race_state != 19 && race_state != 21 && race_state != 22)) {
        level = 0.0f;
        return true;
    }
    if (step != nullptr) {
        const std::int32_t answer = step(user);
        if (answer == 0) {
            level = 0.0f;
            return true;
        }
        if (answer > 0) return true;
    }
    fault = 0x4985E4;
    return false;
}

bool gad_pub_display_4998c0(std::uint32_t race_state, std::uint32_t& missing) {
    const std::uint32_t s = race_state - 13;
    // States below 13 wrap to a large unsigned value and leave by the same test as those above 35.
    // A set mask bit means nothing to draw: state 14 gives s = 1, whose bit is set, while state 13
    // gives s = 0, whose bit is clear. Among the clear bits, 34 is the one state left to the
    // default case.
    if (s > 22 || ((0x4FB81Eu >> s) & 1) != 0) return true;
    switch (race_state) {
        case 13: missing = 0x499A30; break;
        case 18: missing = 0x49A060; break;
        case 19:
        case 22: missing = 0x498670; break;
        case 20:
        case 21: missing = 0x499020; break;
        case 23: missing = 0x497900; break;
        case 27: missing = 0x497960; break;
        case 33: missing = 0x48C5F0; break;
        default: missing = 0x497FA0; break;
    }
    return false;
}

}  // namespace velora::platform
