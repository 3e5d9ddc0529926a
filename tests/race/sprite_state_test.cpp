// The 2D sprite state: its constructor, the guest access rule, node
// allocation and the priority lists, the blend-mode setter, the two vertex
// routines and the D3DX-style matrices.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <set>

#include "bridge/d3dx_math.h"
#include "d3d9/pc_soft_device.h"
#include "install/pack_bytes.h"
#include "race/race_hud_sprites.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using velora::driving::X87;
using velora::platform::pack_bytes::le32;

struct State {
    std::unique_ptr<PcSprite2dState> owned = std::make_unique<PcSprite2dState>();
    PcSprite2dState& s = *owned;
    sprite2d::Ctx ctx{s, nullptr, nullptr, 0x42DD50};
};

TEST(Sprite2dState, ConstructorDefaults) {
    State st;
    const PcSprite2dState& s = st.s;
    // 152320 bytes is room for 560 nodes of 272.
    EXPECT_EQ(s.node_pool, std::vector<std::uint8_t>(152320, 0));
    EXPECT_EQ(s.mask_ring, std::vector<std::uint8_t>(8832, 0));
    EXPECT_EQ(s.colour, 0xFFFFFFFFu);
    EXPECT_EQ(s.flush_scale_x, 1.0f);
    EXPECT_EQ(s.flush_scale_y, 1.0f);
    EXPECT_EQ(s.rotation, 0.0f);
    EXPECT_EQ(s.scale_x, 1.0f);
    EXPECT_EQ(s.scale_y, 1.0f);
    EXPECT_EQ(s.next_node, 0u);
    EXPECT_EQ(s.nodes_in_use, 0u);
    EXPECT_EQ(s.queue_lock, 0u);
    EXPECT_EQ(s.save_depth, 0u);
    // Joining the words with OR gives 0 only when every one of them is 0, so one check covers the
    // group.
    EXPECT_EQ(s.dest_blend_cache | s.src_blend_cache | s.blend_op_cache, 0u);
    EXPECT_EQ(s.flush_work.saved_depth_test | s.flush_work.depth_saved, 0u);
    EXPECT_TRUE(s.faults.empty());
    EXPECT_EQ(s.first_fault_x86 | s.first_fault_address, 0u);
    for (std::uint32_t head : s.list_heads) EXPECT_EQ(head, 0u);
    for (const PcSpriteBank& bank : s.banks) {
        EXPECT_EQ(bank.state, 0u);
        EXPECT_TRUE(bank.header.empty() && bank.textures.empty() && bank.animation.empty());
    }
    NativeSprite2d record;
    // sprite_state has to remain the first member, so that the record's address is also the
    // state's address.
    EXPECT_EQ(static_cast<void*>(&record), static_cast<void*>(&record.sprite_state));
    EXPECT_TRUE(record.bank_status.empty());
}

// Addresses fall into 75 animation windows of 0x400000 bytes from 0x40000000, one per bank, and
// the node pool at 0x5D000000. A window's valid part is only as long as its bank's animation: bank
// 5 has 8 bytes, so offset 4 with length 5 fails by one. Bank 74 is filled whole to test the very
// end of the windows.
TEST(Sprite2dState, AccessRuleAtTheEdges) {
    State st;
    st.s.banks[0].animation.assign(100, 0);
    st.s.banks[74].animation.assign(0x400000, 0);
    st.s.banks[5].animation.assign(8, 0);
    struct Case {
        std::uint32_t address;
        std::uint32_t length;
        bool valid;
    };
    const Case cases[] = {
        {0x3FFFFFFF, 1, false},            // below the windows
        {0x40000000, 100, true},           // bank 0 whole
        {0x40000000, 101, false},          // one byte past bank 0's animation
        {0x40000063, 1, true},
        {0x40000064, 1, false},
        {0x40000000 + 5 * 0x400000, 8, true},
        {0x40000004 + 5 * 0x400000, 5, false},
        {0x40000000 + 6 * 0x400000, 1, false},  // bank 6 has no animation
        {0x52BFFFFF, 1, true},             // last byte of bank 74's window
        {0x52BFFFFC, 8, false},            // runs past the window
        {0x52C00000, 1, false},            // past the windows
        {0x5CFFFFFF, 1, false},
        {0x5D000000, 272, true},
        {0x5D000000 + 152320 - 4, 4, true},
        {0x5D000000 + 152320 - 4, 5, false},
        {0x5D000000 + 152320, 1, false},
        {0xFFFFFFFF, 1, false},
        {0xFFFFFFFC, 0xFFFFFFFF, false},
    };
    for (const Case& c : cases) {
        // The fault must carry the site set in the context and the address asked for, not the
        // first bad byte.
        st.ctx.x86 = 0x429460;
        bool valid = true;
        try {
            const std::uint8_t* p = sprite2d::guest(st.ctx, c.address, c.length);
            EXPECT_NE(p, nullptr);
        } catch (const Fault& fault) {
            valid = false;
            EXPECT_EQ(fault.x86, 0x429460u);
            EXPECT_EQ(fault.value, c.address);
        }
        EXPECT_EQ(valid, c.valid) << std::hex << c.address << " +" << c.length;
        // Splits the cases between the two narrower checks, which have to agree with the general
        // rule. 0x52C00000, the end of the windows, goes to the node check here, so the animation
        // check is asked about it separately below.
        const bool in_windows = c.address >= 0x40000000 && c.address < 0x52C00000;
        if (in_windows) {
            EXPECT_EQ(st.s.anim_ok(c.address, c.length), c.valid);
        } else {
            EXPECT_EQ(st.s.node(c.address, c.length) != nullptr, c.valid);
        }
    }
    EXPECT_EQ(st.s.node(0x5D000110, 1), st.s.node_pool.data() + 0x110);
    // The windows' end is no bank's: the animation rule refuses it, as it
    // does the last window's bytes past its animation.
    EXPECT_FALSE(st.s.anim_ok(0x52C00000, 1));
    // Even a length of 0 is refused here: the address itself has to lie inside a window.
    EXPECT_FALSE(st.s.anim_ok(0x52C00000, 0));
    EXPECT_TRUE(st.s.anim_ok(0x52BFFFFC, 4));
}

// Fractions are cut toward zero and the result is held to 0 to 20, so 7.99 gives 7, -0.9 gives 0
// and 25 gives 20. The clamp works on a 64-bit value: 9.2233715e18, just below 2^63, still gives
// 20, while 1e30 and NaN do not fit and end in list 0.
TEST(Sprite2dNodes, PriorityToList) {
    const struct {
        float priority;
        std::uint32_t list;
    } cases[] = {{20.9f, 20}, {-3.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {25.0f, 20},
                 {1e30f, 0},  {-0.9f, 0}, {7.99f, 7}, {-1e30f, 0}, {9.2233715e18f, 20}, {21.0f, 20}, {21.9f, 20}, {20.0f, 20}};
    for (const auto& c : cases) {
        // A fresh state makes the head the pool's first node, whichever list it belongs to.
        State st;
        const std::uint32_t head = sprite2d::list_head(st.ctx, c.priority);
        EXPECT_EQ(head, 0x5D000000u) << c.priority;
        for (std::uint32_t i = 0; i < 21; ++i) EXPECT_EQ(st.s.list_heads[i], i == c.list ? head : 0u) << c.priority;
    }
}

TEST(Sprite2dNodes, HeadAndElementsLinkBothWays) {
    State st;
    std::fill(st.s.node_pool.begin(), st.s.node_pool.end(), 0x5A);
    const velora::test_support::GuestDiff pool(st.s.node_pool, 0x5D000000);
    const std::uint32_t head = sprite2d::list_head(st.ctx, 4.0f);
    // 4.0 and 4.5 share list 4, so the second call must return the existing head and take no node.
    EXPECT_EQ(sprite2d::list_head(st.ctx, 4.5f), head);
    const std::uint32_t a = sprite2d::node_42dd50(st.ctx, head);
    const std::uint32_t b = sprite2d::node_42dd50(st.ctx, head);
    EXPECT_EQ(a, 0x5D000000u + 272);
    EXPECT_EQ(b, 0x5D000000u + 544);
    const std::uint8_t* h = st.s.node(head, 12);
    EXPECT_EQ(le32(h), a);
    EXPECT_EQ(le32(h + 4), b);
    EXPECT_EQ(le32(h + 8), head);
    const std::uint8_t* na = st.s.node(a, 12);
    EXPECT_EQ(le32(na), b);
    EXPECT_EQ(le32(na + 4), 0u);
    EXPECT_EQ(le32(na + 8), head);
    const std::uint8_t* nb = st.s.node(b, 12);
    EXPECT_EQ(le32(nb), 0u);
    EXPECT_EQ(le32(nb + 4), a);
    EXPECT_EQ(le32(nb + 8), head);
    EXPECT_EQ(st.s.nodes_in_use, 3u);
    EXPECT_EQ(st.s.next_node, 3u);
    // The three nodes' links are all the pool gains: each node's record
    // bytes keep what the pool held.
    EXPECT_TRUE(pool.wrote(velora::test_support::GuestWrites()
                               .u32(head, a).u32(head + 4, b).u32(head + 8, head)
                               .u32(a, b).u32(a + 4, 0).u32(a + 8, head)
                               .u32(b, 0).u32(b + 4, a).u32(b + 8, head)));
}

// The head takes one node and the loop 559, which empties the pool and brings next_node round to
// 0. After that an existing head is still found, since finding it needs no node, but a new head, a
// new element and a bare allocation all return 0.
TEST(Sprite2dNodes, AFullPoolOrALockRefuses) {
    State st;
    const std::uint32_t head = sprite2d::list_head(st.ctx, 1.0f);
    for (int i = 0; i < 559; ++i) ASSERT_NE(sprite2d::node_42dd50(st.ctx, head), 0u);
    EXPECT_EQ(st.s.nodes_in_use, 560u);
    EXPECT_EQ(st.s.next_node, 0u);
    EXPECT_EQ(sprite2d::list_head(st.ctx, 2.0f), 0u);
    EXPECT_EQ(sprite2d::list_head(st.ctx, 1.0f), head);
    EXPECT_EQ(sprite2d::node_42dd50(st.ctx, head), 0u);
    EXPECT_EQ(sprite2d::allocate_node(st.ctx), 0u) << "every node is out";

    State locked;
    // Any non-zero lock value counts, not just 1.
    locked.s.queue_lock = 0xFFFFFFFF;
    EXPECT_EQ(sprite2d::list_head(locked.ctx, 1.0f), 0u);
    EXPECT_EQ(locked.s.nodes_in_use, 0u);
}

// The pool is used as a ring, but lists can be released out of order. Nodes 0 to 9 stay with list
// 20 and nodes 10 to 559 are released, so the 550 allocations must step over the first ten.
// Handing one out again would overwrite a record that is still waiting.
TEST(Sprite2dNodes, ANodeOfAListStillWaitingIsNotHandedOutAgain) {
    State st;
    // List 3 is flushed, list 20 (past the flushed range) stays queued.
    const std::uint32_t waiting = sprite2d::list_head(st.ctx, 20.0f);
    std::set<std::uint32_t> kept = {waiting};
    for (int i = 0; i < 9; ++i) kept.insert(sprite2d::node_42dd50(st.ctx, waiting));
    const std::uint32_t flushed = sprite2d::list_head(st.ctx, 3.0f);
    std::vector<std::uint32_t> gone = {flushed};
    while (st.s.nodes_in_use < 560) gone.push_back(sprite2d::node_42dd50(st.ctx, flushed));
    // Releasing gives back the nodes but does not touch the list, so the caller clears the head
    // itself; otherwise list 3 would go on naming a free node.
    for (std::uint32_t n : gone) st.s.release_node(n);
    st.s.list_heads[3] = 0;
    EXPECT_EQ(st.s.nodes_in_use, 10u);
    // Ring order resumes at node 0, which list 20 still holds.
    EXPECT_EQ(st.s.next_node, 0u);
    for (int i = 0; i < 550; ++i) {
        const std::uint32_t n = sprite2d::allocate_node(st.ctx);
        ASSERT_NE(n, 0u);
        EXPECT_EQ(kept.count(n), 0u) << std::hex << n;
    }
    EXPECT_EQ(sprite2d::allocate_node(st.ctx), 0u);
    // The waiting list is intact.
    EXPECT_EQ(le32(st.s.node(waiting, 4)), 0x5D000000u + 272);
}

TEST(Sprite2dNodes, ReleasingSomethingOtherThanANodeChangesNothing) {
    State st;
    sprite2d::allocate_node(st.ctx);
    // In turn: null, an address inside a node, the start of a node that is not in use, and the
    // first address past the pool.
    for (std::uint32_t a : {0u, 0x5D000001u, 0x5D000000u + 272u, 0x5D000000u + 560u * 272u}) st.s.release_node(a);
    EXPECT_EQ(st.s.nodes_in_use, 1u);
    st.s.release_node(0x5D000000u);
    // A second release of the same node must not lower the count again, or the count would no
    // longer match the nodes really in use.
    st.s.release_node(0x5D000000u);
    EXPECT_EQ(st.s.nodes_in_use, 0u);
}

// Counts what reaches the device's render states.
struct CountingDevice : PcSoftD3D9Device {
    CountingDevice() : PcSoftD3D9Device(8, 8) {}
    int gets = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sets;
    // Both overrides record the call and pass it on, so the device keeps real values for the
    // setter to compare with.
    std::uint32_t get_render_state(std::uint32_t state) override {
        ++gets;
        return PcSoftD3D9Device::get_render_state(state);
    }
    void set_render_state(std::uint32_t state, std::uint32_t value) override {
        sets.emplace_back(state, value);
        PcSoftD3D9Device::set_render_state(state, value);
    }
};

TEST(Sprite2dBlend, SentOnceUntilTheCachesAreReset) {
    State st;
    CountingDevice device;
    // The qualified call goes round the counting override. Starting from 2 makes the blend
    // operation differ from what 0x45 needs, so all three states have to be sent.
    device.PcSoftD3D9Device::set_render_state(171, 2);
    st.ctx.device = &device;
    // No mode gives this value, so each cache is sure to mismatch and the setter has to ask the
    // device.
    st.s.dest_blend_cache = st.s.src_blend_cache = st.s.blend_op_cache = 0xFFFFFFFF;
    sprite2d::blend_42a2b0(st.ctx, 0x45);
    using Sets = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    // In 0x45 the low digit 5 is the destination factor, the next digit 4 the source factor and
    // the bits above the operation. The Direct3D values are one higher here: 6 for state 20, 5 for
    // state 19 and 1 for state 171.
    EXPECT_EQ(device.sets, (Sets{{20, 6}, {19, 5}, {171, 1}}));
    EXPECT_EQ(device.gets, 3);
    sprite2d::blend_42a2b0(st.ctx, 0x45);
    EXPECT_EQ(device.sets.size(), 3u);
    EXPECT_EQ(device.gets, 3);
    // The flush resets the caches at each list; someone else changed the
    // device meanwhile.
    device.PcSoftD3D9Device::set_render_state(20, 2);
    st.s.dest_blend_cache = st.s.src_blend_cache = st.s.blend_op_cache = 0xFFFFFFFF;
    sprite2d::blend_42a2b0(st.ctx, 0x45);
    // All three states are read again but only state 20 is sent, because the other two already
    // hold the wanted values on the device.
    EXPECT_EQ(device.sets, (Sets{{20, 6}, {19, 5}, {171, 1}, {20, 6}}));
    EXPECT_EQ(device.gets, 6);
    // Additive: operations 5..7 repeat ADD, SUBTRACT, REVSUBTRACT.
    sprite2d::blend_42a2b0(st.ctx, 0x741);
    EXPECT_EQ(device.sets.back(), (std::pair<std::uint32_t, std::uint32_t>{171, 3}));
    EXPECT_EQ(st.s.dest_blend_cache, 1u);
    EXPECT_EQ(st.s.src_blend_cache, 4u);
    // The caches hold the index from the mode word and not the Direct3D value: the operation is
    // cached as 7 although 3 was sent.
    EXPECT_EQ(st.s.blend_op_cache, 7u);
}

TEST(Sprite2dBlend, FactorIndicesPastTheTableLeaveStateAndCache) {
    State st;
    CountingDevice device;
    st.ctx.device = &device;
    st.s.dest_blend_cache = 5;
    st.s.src_blend_cache = 4;
    for (std::uint32_t i = 11; i < 16; ++i) {
        // Both factor digits are out of range at once, from 0xBB to 0xFF. The operation bits are 0
        // and match the cache's initial 0, so nothing at all may reach the device.
        sprite2d::blend_42a2b0(st.ctx, i | i << 4);
        EXPECT_EQ(st.s.dest_blend_cache, 5u);
        EXPECT_EQ(st.s.src_blend_cache, 4u);
    }
    EXPECT_TRUE(device.sets.empty());
}

TEST(Sprite2dVertices, CornerWriter) {
    std::array<sprite2d::PcQuadVertex, 4> v{};
    const float c = std::bit_cast<float>(0x3F3504F3u);  // ~cos 45 degrees
    // The same value serves as cosine and sine, a turn of 45 degrees. The offset (-16, 8) lands
    // near (82.53, 43.84): 100 - 11.31 - 5.66 - 0.5 across and 50 + 5.66 - 11.31 - 0.5 down.
    sprite2d::QuadCorners42be60 corners{v, c, c, X87(100.0f), X87(50.0f), X87(0.5f), 0x80FF0000u};
    corners(2, X87(-16.0f), X87(8.0f));
    // Each step rounded to single: u cos, v sin, their difference, + X, - bias.
    const float uc = static_cast<float>(-16.0 * c), vs = static_cast<float>(8.0 * c);
    const float x = static_cast<float>(static_cast<float>(static_cast<float>(uc - vs) + 100.0f) - 0.5f);
    const float vc = static_cast<float>(8.0 * c), us = static_cast<float>(-16.0 * c);
    const float y = static_cast<float>(static_cast<float>(static_cast<float>(vc + us) + 50.0f) - 0.5f);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(v[2].x), std::bit_cast<std::uint32_t>(x));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(v[2].y), std::bit_cast<std::uint32_t>(y));
    EXPECT_EQ(v[2].z, 0.0f);
    EXPECT_EQ(v[2].rhw, 1.0f);
    EXPECT_EQ(v[2].colour, 0x80FF0000u);
    // Writing corner 2 must leave the other corners alone.
    EXPECT_EQ(v[0].colour, 0u);
}

// The point is a row vector: x is 2 * 2 + 10 = 14, y is 6 and z is 8. The fourth value, 2, comes
// from m[15] and is returned as it is, without dividing the others by it.
TEST(Sprite2dVertices, TransformReadsThePoolUnderTheRule) {
    State st;
    const float point[3] = {2.0f, 3.0f, 4.0f};
    std::memcpy(st.s.node_pool.data() + 272 + 84, point, 12);
    velora::driving::PcMatrix16 m{};
    m[0] = m[5] = m[10] = m[15] = 2.0f;
    m[12] = 10.0f;
    const auto out = sprite2d::vertex_42a3a0(st.ctx, 0x5D000110, 84, m);
    EXPECT_EQ(out, (std::array<float, 4>{14.0f, 6.0f, 8.0f, 2.0f}));
    st.ctx.x86 = 0x42A3A0;
    try {
        // A point takes 12 bytes and only 8 remain in the pool, so the read must fault even though
        // the address itself is valid.
        sprite2d::vertex_42a3a0(st.ctx, 0x5D000000 + 152320 - 8, 0, m);
        ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
        EXPECT_EQ(f.x86, 0x42A3A0u);
        EXPECT_EQ(f.value, 0x5D000000u + 152320 - 8);
    }
}

// Rows are laid out for row vectors: the sine is at index 1, its negative at index 4, and a
// translation sits at 12 and 13.
TEST(Sprite2dMatrices, RotationAndTransformation) {
    const float a = 0.75f;
    const auto r = pc_d3dx_rotation_z(a);
    EXPECT_EQ(r[0], static_cast<float>(std::cos(0.75)));
    EXPECT_EQ(r[1], static_cast<float>(std::sin(0.75)));
    EXPECT_EQ(r[4], -static_cast<float>(std::sin(0.75)));
    EXPECT_EQ(r[5], r[0]);
    EXPECT_EQ(r[10], 1.0f);
    EXPECT_EQ(r[15], 1.0f);
    EXPECT_EQ(r[2] + r[3] + r[6] + r[8] + r[12], 0.0f);

    // With an angle of 0 the result is plain scale and translation, compared over all sixteen
    // values.
    const auto plain = pc_d3dx_transformation_2d(2.0f, 3.0f, 0.0f, 5.0f, -7.0f);
    velora::driving::PcMatrix16 expect{};
    expect[0] = 2.0f;
    expect[5] = 3.0f;
    expect[10] = expect[15] = 1.0f;
    expect[12] = 5.0f;
    expect[13] = -7.0f;
    EXPECT_EQ(plain, expect);

    velora::driving::PcMatrix16 scale{};
    scale[0] = 2.0f;
    scale[5] = 3.0f;
    scale[10] = scale[15] = 1.0f;
    // The order is scale, then rotation, then translation. The translation is added after the
    // product, so 5 and -7 are neither scaled nor turned.
    auto turned = velora::driving::pc_d3dx_matrix_multiply(scale, r);
    turned[12] += 5.0f;
    turned[13] += -7.0f;
    EXPECT_EQ(pc_d3dx_transformation_2d(2.0f, 3.0f, a, 5.0f, -7.0f), turned);
}

}  // namespace
