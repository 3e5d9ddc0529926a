// The 2D image queue over a bank loaded from a synthetic XST: the bytes of
// the nodes it queues, its edge cases, every fault it raises and the
// texel products of list images.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>

#include "d3d9/pc_soft_device.h"
#include "install/pack_bytes.h"
#include "race/race_hud_sprites.h"
#include "support/pack_fields.h"
#include "support/sprite_bank_writers.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using namespace velora::test_support;
using velora::platform::pack_bytes::le32;
using velora::platform::pack_bytes::lef;

// Guest address of the node pool's first byte. Nodes are 272 bytes each, so node n starts at kNode
// + 272 * n: node 1 is at 0x5D000110, and node 559, the last of 560, ends just below 0x5D025300.
constexpr std::uint32_t kNode = 0x5D000000u;

// The numbers expected by the tests come from this plan. An image is a texture index and the edges
// A, B, C, D; image 2 names texture 0x20 though only four textures exist, which the handle fault
// relies on. A group member is an image, an x and a y offset and flags; the offset 0xFFFF shows
// how offsets are widened, and image 0x99 lies past the three images. Changing an entry moves
// expectations in several tests.
XstPlan bank_plan() {
    XstPlan plan;
    for (std::uint8_t i = 0; i < 4; ++i) plan.textures.push_back({small_dds(i)});
    plan.images = {{1, 0, 0, 4, 4}, {3, 1, 2, 3, 4}, {0x20, 5, 6, 7, 8}};
    plan.groups = {{{0, 2, 3, 1}, {1, 0xFFFF, 0, 2}, {0x99, 4, 4, 3}}};
    return plan;
}

// The plan sits in bank 3, so ids read 0x3nnnn: bank in the high half, image or group index in the
// low half. Member order matters: owned must exist before s binds to it, and device and file
// before the constructor body loads from them.
struct Queue {
    PcSoftD3D9Device device{16, 16};
    std::unique_ptr<PcSprite2dState> owned = std::make_unique<PcSprite2dState>();
    PcSprite2dState& s = *owned;
    XstFile file = write_xst(bank_plan());

    Queue() { load(3); }
    void load(std::uint32_t bank) {
        std::string error;
        // A failed load throws, so the test ends here instead of running on against an empty bank.
        if (!pc_sprite_bank_load_xst(s.banks[bank], device, file.bytes, error)) throw std::runtime_error(error);
    }
    // On a fresh queue the first record makes two nodes: number 0 is the list's head and number 1
    // holds the record, which is why most checks read node 1. Keep n below 560, since the state's
    // node() gives null past the pool and word() and real() read through the pointer.
    const std::uint8_t* node(std::uint32_t n) { return s.node(kNode + 272 * n, 272); }
    std::uint32_t word(std::uint32_t n, std::uint32_t offset) { return le32(node(n) + offset); }
    float real(std::uint32_t n, std::uint32_t offset) { return lef(node(n) + offset); }
};

// Lays out the 72-byte image record by hand so the expectation does not depend on the code under
// test. Offsets not set here (28, 32, 48 and 56 to 71) stay zero and so are expected to be zero in
// the node too.
std::vector<std::uint8_t> image_record_bytes(std::uint32_t texture, std::array<std::int32_t, 4> edges, float sx,
                                             float x, float y, std::uint32_t colour, std::uint32_t flags) {
    std::vector<std::uint8_t> r(72, 0);
    pack_put32(r, 0, texture);
    for (int k = 0; k < 4; ++k) pack_put32(r, 4 + 4 * k, static_cast<std::uint32_t>(edges[k]));
    pack_putf(r, 20, sx);
    pack_putf(r, 24, 1.0f);
    pack_putf(r, 36, x);
    pack_putf(r, 40, y);
    pack_put32(r, 44, colour);
    pack_put32(r, 52, flags);
    return r;
}

TEST(Sprite2dQueue, ImageNodeBytesAndAHeadKeepingItsOldBytes) {
    Queue q;
    // The fill lets the test tell a byte written as zero from one never touched. The snapshot on
    // the next line has to come after the fill and before the call.
    std::fill(q.s.node_pool.begin(), q.s.node_pool.end(), 0xAB);
    const GuestDiff pool(q.s.node_pool, kNode);
    pc_image_42d200(q.s, 0x30001, 10, -20, 1.5f, 7, 2.0f, 0xFF112233u);
    // Creating a head writes its first three words and nothing more. With a single element both
    // links name node 1, and the third word names the head itself.
    std::vector<std::uint8_t> head(272, 0xAB);
    pack_put32(head, 0, kNode + 272);
    pack_put32(head, 4, kNode + 272);
    pack_put32(head, 8, kNode);
    EXPECT_EQ(std::vector<std::uint8_t>(q.node(0), q.node(0) + 272), head);

    // An element, unlike a head, is cleared before it is filled: every byte outside its links and
    // record is expected to be zero although the pool held 0xAB.
    std::vector<std::uint8_t> element(272, 0);
    pack_put32(element, 8, kNode);
    // Image 1 holds texture 3 and bank 3 is merged in from bit 16, giving 0x30003. The flags go in
    // as 7 and are stored as 3. The priority 2.0 is not part of the record; it selects
    // list_heads[2].
    const auto record = image_record_bytes(0x30003, {1, 2, 3, 4}, 1.5f, 10.0f, -20.0f, 0xFF112233u, 3);
    std::copy(record.begin(), record.end(), element.begin() + 16);
    EXPECT_EQ(std::vector<std::uint8_t>(q.node(1), q.node(1) + 272), element);
    EXPECT_TRUE(pool.wrote(GuestWrites().bytes(kNode, head).bytes(kNode + 272, element)));  // no third node
    EXPECT_EQ(q.s.list_heads[2], kNode);
    EXPECT_EQ(q.s.image_nodes, 1u);
    // The head counts as a node in use but not as an image node, hence 2 here against 1 above.
    EXPECT_EQ(q.s.nodes_in_use, 2u);
}

// The texel products by an independent route: a product of an integer
// below 2^24 and a single is exact in double, so one narrowing gives the
// once-rounded single the game's x87 code stores.
float texel_u(std::int32_t v) {
    return static_cast<float>(static_cast<double>(v) * static_cast<double>(std::bit_cast<float>(0x3BFF00FFu)));
}
// The product is narrowed to single before the subtraction and the difference is narrowed again.
// Folding both into one expression would round once and could differ in the last bit, which the
// bitwise comparisons would report.
float texel_v(std::int32_t v) {
    const float product =
        static_cast<float>(static_cast<double>(v) * static_cast<double>(std::bit_cast<float>(0x3C7E03F8u)));
    return static_cast<float>(1.0 - static_cast<double>(product));
}

// Compares bit patterns because float equality treats 0.0 and -0.0 as the same value, and because
// a failure then shows the differing bits.
void expect_bits(float actual, float expected, const char* what) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(actual), std::bit_cast<std::uint32_t>(expected)) << what;
}

TEST(Sprite2dQueue, QuadNodeOfAListImage) {
    Queue q;
    std::fill(q.s.node_pool.begin(), q.s.node_pool.end(), 0xCD);
    const GuestDiff pool(q.s.node_pool, kNode);
    // The quad starts at (10, 20) and is 16 wide and 8.5 high, so its far corner is (26, 28.5).
    // Priority 5.0 puts it in list 5.
    pc_image_42d300(q.s, 0, 0x30001, 10, 20, 16.0f, 8.5f, 5.0f, 0x7F00FF00u);
    EXPECT_EQ(q.word(1, 12), 1u) << "kind";
    // Bytes 16 to 87 are where an image node keeps its 72-byte record; a quad node leaves them
    // zero. The quad record starts at 88 and its 184 bytes run to the end of the node.
    for (std::uint32_t k = 16; k < 88; ++k) ASSERT_EQ(q.node(1)[k], 0) << k;
    const std::uint32_t r = 88;
    EXPECT_EQ(q.word(1, r + 0), 0x30003u);
    EXPECT_EQ(q.word(1, r + 4), 0x7F00FF00u);
    EXPECT_EQ(q.word(1, r + 8), 0x45u);
    EXPECT_EQ(q.word(1, r + 12), q.s.banks[3].textures[3]);
    // Without this check the comparison above would also pass if both handles were 0.
    EXPECT_NE(q.word(1, r + 12), 0u);
    EXPECT_EQ(q.word(1, r + 16), 1u);
    // Indices 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix, so the record carries an
    // identity.
    for (std::uint32_t k = 0; k < 16; ++k) {
        EXPECT_EQ(q.real(1, r + 20 + 4 * k), k % 5 == 0 ? 1.0f : 0.0f) << k;
    }
    const float vertices[4][3] = {{10, 20, 0}, {10, 28.5f, 0}, {26, 20, 0}, {26, 28.5f, 0}};
    for (std::uint32_t v = 0; v < 4; ++v) {
        for (std::uint32_t c = 0; c < 3; ++c) EXPECT_EQ(q.real(1, r + 84 + 12 * v + 4 * c), vertices[v][c]);
    }
    // Mode 0: u from C then A, v from B then D (image 1: A 1, B 2, C 3, D 4).
    const float pairs[4][2] = {{texel_u(3), texel_v(2)}, {texel_u(3), texel_v(4)}, {texel_u(1), texel_v(4)},
                               {texel_u(1), texel_v(2)}};
    for (std::uint32_t k = 0; k < 4; ++k) {
        expect_bits(q.real(1, r + 132 + 8 * k), pairs[k][0], "u");
        expect_bits(q.real(1, r + 136 + 8 * k), pairs[k][1], "v");
    }
    EXPECT_EQ(q.word(1, r + 164), 0u);
    EXPECT_EQ(q.word(1, r + 168), 0u);
    EXPECT_EQ(q.word(1, r + 172), 3u);
    EXPECT_EQ(q.word(1, r + 176), 3u);
    EXPECT_EQ(q.word(1, r + 180), 0u);
    EXPECT_EQ(q.s.sprite_nodes, 1u);
    EXPECT_EQ(q.s.list_heads[5], kNode);

    // The whole change to the pool: the head's three links, and the
    // element's every byte (what the row checks above, zero elsewhere).
    std::vector<std::uint8_t> element(272, 0);
    pack_put32(element, 8, kNode);
    pack_put32(element, 12, 1);
    pack_put32(element, r + 0, 0x30003u);
    pack_put32(element, r + 4, 0x7F00FF00u);
    pack_put32(element, r + 8, 0x45u);
    pack_put32(element, r + 12, q.s.banks[3].textures[3]);
    pack_put32(element, r + 16, 1);
    for (std::uint32_t k = 0; k < 16; k += 5) pack_putf(element, r + 20 + 4 * k, 1.0f);
    for (std::uint32_t v = 0; v < 4; ++v)
        for (std::uint32_t c = 0; c < 3; ++c) pack_putf(element, r + 84 + 12 * v + 4 * c, vertices[v][c]);
    for (std::uint32_t k = 0; k < 4; ++k) {
        pack_putf(element, r + 132 + 8 * k, pairs[k][0]);
        pack_putf(element, r + 136 + 8 * k, pairs[k][1]);
    }
    pack_put32(element, r + 172, 3);
    pack_put32(element, r + 176, 3);
    EXPECT_TRUE(pool.wrote(GuestWrites()
                               .u32(kNode, kNode + 272)
                               .u32(kNode + 4, kNode + 272)
                               .u32(kNode + 8, kNode)
                               .bytes(kNode + 272, element)));
}

// The texture word's bank is bits 16 to 22: high bits of the entry's own
// texture word above them leave the bank and the index as they are.
TEST(Sprite2dQueue, AListImageTakesItsBankFromBitsSixteenToTwentyTwo) {
    // The entry's word is merged with bank 3 at bit 16. For 0xFF800001 this gives 0xFF830001:
    // seven bits from bit 16 read 0x03, the right bank, while eight would read 0x83. The low half
    // still gives texture 1.
    const struct {
        std::uint32_t entry_word;
        std::uint32_t texture;
    } cases[] = {{0x00000003, 3}, {0x01000003, 3}, {0x80000002, 2}, {0xFF800001, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry_word);
        Queue q;
        std::vector<std::uint8_t>& header = q.s.banks[3].header;
        // Header word 28 is the offset of the image table and each entry takes 28 bytes, with the
        // texture word first. Patching the header after the load works because the lookup reads it
        // at each call.
        const std::uint32_t entry = le32(header.data() + 28) + 28 * 1;  // image 1's texture word
        pack_put32(header, entry, c.entry_word);
        pc_image_42d300(q.s, 0, 0x30001, 0, 0, 4.0f, 4.0f, 5.0f, 0xFFFFFFFFu);
        const std::uint32_t r = 88;
        EXPECT_EQ(q.word(1, r + 0), c.entry_word | 0x30000u);
        EXPECT_EQ(q.word(1, r + 12), q.s.banks[3].textures[c.texture]);
        EXPECT_NE(q.word(1, r + 12), 0u);
    }
}

TEST(Sprite2dQueue, TexturePairsBitForBit) {
    const struct {
        std::uint32_t mode;
        std::array<std::int32_t, 4> ua_ub_va_vb;
    } modes[] = {{1, {0, 0, 1, 3}}, {2, {2, 0, 3, 3}}, {3, {-1, -1, -2, -2}}, {0, {2, 0, 1, 3}}, {9, {2, 0, 1, 3}}};
    // Edges are unsigned 16-bit values. 65535 must stay 65535 when widened, and mode 3 must give
    // 65538 from it, neither wrapping to 2 nor starting from -1.
    const std::array<std::uint16_t, 4> edge_sets[] = {{1, 2, 3, 4}, {0, 0, 0, 0}, {127, 63, 129, 65},
                                                      {65535, 1000, 257, 65533}, {77, 12345, 4099, 31}};
    for (const auto& edges : edge_sets) {
        for (const auto& m : modes) {
            // A new queue per combination keeps the record in node 1; a second call on the same
            // queue would put it in node 2.
            Queue q;
            // Image 1's edges.
            const std::uint64_t e = q.file.image_table + 28;
            for (int k = 0; k < 4; ++k) {
                q.s.banks[3].header[e + 20 + 2 * k] = static_cast<std::uint8_t>(edges[k]);
                q.s.banks[3].header[e + 21 + 2 * k] = static_cast<std::uint8_t>(edges[k] >> 8);
            }
            pc_image_42d300(q.s, m.mode, 0x30001, 0, 0, 1.0f, 1.0f, 0.0f, 0);
            const std::int32_t a = edges[0], b = edges[1], c = edges[2], d = edges[3];
            auto pick = [&](std::int32_t code) {
                const std::int32_t values[4] = {a, b, c, d};
                return code >= 0 ? values[code] : code == -1 ? a + 3 : b + 3;
            };
            const float ua = texel_u(pick(m.ua_ub_va_vb[0])), ub = texel_u(pick(m.ua_ub_va_vb[1]));
            const float va = texel_v(pick(m.ua_ub_va_vb[2])), vb = texel_v(pick(m.ua_ub_va_vb[3]));
            const float pairs[4][2] = {{ua, va}, {ua, vb}, {ub, vb}, {ub, va}};
            for (std::uint32_t k = 0; k < 4; ++k) {
                expect_bits(q.real(1, 88 + 132 + 8 * k), pairs[k][0], "u");
                expect_bits(q.real(1, 88 + 136 + 8 * k), pairs[k][1], "v");
            }
        }
    }
    // Two values fixed by hand: texel 1 is the constant itself; row 0 is 1.
    Queue q;
    // Bank 0x4B is 75, one past the last bank, so the id resolves to nothing and the edges stay 0.
    // Mode 3 still adds its 3, hence texel_u(3) at the first corner.
    pc_image_42d300(q.s, 3, 0x4B0000, 0, 0, 1.0f, 1.0f, 0.0f, 0);
    EXPECT_EQ(q.word(1, 88 + 132), std::bit_cast<std::uint32_t>(texel_u(3)));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(texel_u(1)), 0x3BFF00FFu);
    EXPECT_EQ(texel_v(0), 1.0f);
}

struct EdgeCase {
    const char* name;
    std::function<void(Queue&)> check;
};

// Every case runs on its own Queue, so node numbers and counters start from zero in each and the
// cases can be reordered freely.
TEST(Sprite2dQueue, EdgeCases) {
    const std::vector<EdgeCase> cases = {
        {"559 in use: the head is made, the element is not",
         [](Queue& q) {
             sprite2d::Ctx ctx{q.s};
             // These 559 nodes belong to no list. The call then takes node 559 for the head of
             // list 7 and finds no room for the element, so the head's word 4 stays 0 and no image
             // node is counted. A full pool is not a fault.
             for (int i = 0; i < 559; ++i) sprite2d::allocate_node(ctx);
             pc_image_42d280(q.s, 0x30000, 0, 0, 0, 7.0f, 0);
             EXPECT_EQ(q.s.nodes_in_use, 560u);
             EXPECT_EQ(q.s.list_heads[7], kNode + 272 * 559);
             EXPECT_EQ(le32(q.s.node(q.s.list_heads[7], 4)), 0u);
             EXPECT_EQ(q.s.image_nodes, 0u);
             EXPECT_TRUE(q.s.faults.empty());
         }},
        {"flags 7 store 3, flags 4 store 0",
         [](Queue& q) {
             pc_image_42d280(q.s, 0x30000, 0, 0, 7, 1.0f, 0);
             pc_image_42d280(q.s, 0x30000, 0, 0, 4, 1.0f, 0);
             EXPECT_EQ(q.word(1, 16 + 52), 3u);
             EXPECT_EQ(q.word(2, 16 + 52), 0u);
         }},
        {"id 0x4B0000 queues texture word and edges 0",
         [](Queue& q) {
             pc_image_42d280(q.s, 0x4B0000, 3, 4, 0, 1.0f, 0);
             // The five words are the texture word and the four edges. The position is still
             // stored and the record still queued: an unresolved id does not cancel the draw.
             for (std::uint32_t k = 0; k < 20; k += 4) EXPECT_EQ(q.word(1, 16 + k), 0u);
             EXPECT_EQ(q.real(1, 16 + 36), 3.0f);
             EXPECT_EQ(q.s.image_nodes, 1u);
         }},
        {"list image: a bank not loaded draws nothing, an unresolved id bank 0's first texture",
         [](Queue& q) {
             // With the bank's state at 0 the handle is stored as 0. An unresolved id leaves the
             // texture word at 0, which reads as bank 0, texture 0, so bank 0 has to be loaded
             // before the second call.
             q.s.banks[3].state = 0;
             pc_image_42d300(q.s, 0, 0x30001, 0, 0, 1.0f, 1.0f, 1.0f, 0);
             EXPECT_EQ(q.word(1, 88 + 12), 0u);
             q.load(0);
             pc_image_42d300(q.s, 0, 0x4B0000, 0, 0, 1.0f, 1.0f, 1.0f, 0);
             EXPECT_EQ(q.word(2, 88 + 0), 0u);
             EXPECT_EQ(q.word(2, 88 + 12), q.s.banks[0].textures[0]);
             EXPECT_NE(q.word(2, 88 + 12), 0u);
         }},
        {"mode 3 samples (A + 3, B + 3) at every corner",
         [](Queue& q) {
             pc_image_42d300(q.s, 3, 0x30001, 0, 0, 1.0f, 1.0f, 1.0f, 0);
             for (std::uint32_t k = 0; k < 4; ++k) {
                 // Image 1 has A 1 and B 2, so all four corners sample column 4 and row 5.
                 expect_bits(q.real(1, 88 + 132 + 8 * k), texel_u(4), "u");
                 expect_bits(q.real(1, 88 + 136 + 8 * k), texel_v(5), "v");
             }
         }},
        {"an unresolved member reuses the previous member's texture and edges",
         [](Queue& q) {
             pc_image_group_42d5f0(q.s, 0x30000, 100, 200, 3.0f, 0xFFu, 0x100);
             ASSERT_EQ(q.s.image_nodes, 3u);
             // Member 2's image 0x99 lies past the image count.
             for (std::uint32_t k = 0; k < 20; k += 4) EXPECT_EQ(q.word(3, 16 + k), q.word(2, 16 + k));
             EXPECT_EQ(q.word(3, 16 + 0), 0x30003u);
             EXPECT_EQ(q.real(3, 16 + 36), 104.0f);
             EXPECT_EQ(q.real(3, 16 + 40), 204.0f);
             EXPECT_EQ(q.word(3, 16 + 52), 0x103u);
             EXPECT_EQ(q.word(1, 16 + 0), 0x30001u);
             EXPECT_EQ(q.word(1, 16 + 52), 0x101u);
             EXPECT_EQ(q.word(1, 16 + 44), 0xFFu);
             EXPECT_EQ(q.real(1, 16 + 20), 1.0f);
             EXPECT_EQ(q.real(1, 16 + 24), 1.0f);
         }},
        {"a member x offset of 0xFFFF adds 65,535; the sum wraps at 32 bits",
         [](Queue& q) {
             pc_image_group_42d5f0(q.s, 0x30000, -70000, 0, 3.0f, 0, 0);
             // Member 1 is the third node, number 2. Read as signed, its offset would be -1 and
             // give -70001; read as unsigned it gives -4465.
             EXPECT_EQ(q.real(2, 16 + 36), -70000.0f + 65535.0f);
             pc_image_group_42d5f0(q.s, 0x30000, 0x7FFFFFFF, 0, 3.0f, 0, 0);
             // The second group joins the same list without a new head, taking nodes 4 to 6, so
             // its member 1 is node 5. 0x7FFFFFFF + 0xFFFF wraps to 0x8000FFFE, a negative x.
             EXPECT_EQ(q.real(5, 16 + 36), static_cast<float>(static_cast<std::int32_t>(0x7FFFFFFFu + 0xFFFFu)));
         }},
        {"two faults at one site count 2 and keep the first",
         [](Queue& q) {
             q.s.list_heads[1] = 0x12345678;
             q.s.list_heads[2] = 0x22222222;
             pc_image_42d280(q.s, 0x30000, 0, 0, 0, 1.0f, 0);
             pc_image_42d280(q.s, 0x30000, 0, 0, 0, 2.0f, 0);
             // The count is kept per fault site, while the first-fault pair is written once: the
             // second bad head, 0x22222222, must not replace 0x12345678.
             EXPECT_EQ(q.s.faults.at(0x42CFE0), 2u);
             EXPECT_EQ(q.s.first_fault_x86, 0x42CFE0u);
             EXPECT_EQ(q.s.first_fault_address, 0x12345678u);
         }},
        {"a header of exactly 32 bytes holds the table words: its one image lies in the header itself",
         [](Queue& q) {
             std::vector<std::uint8_t>& header = q.s.banks[3].header;
             header.assign(32, 0);
             pack_put32(header, 0, 0x55);
             header[20] = 9;
             pack_put32(header, 24, 1);
             // The table offset of 0 lays the 28-byte entry over the header's start. The edges
             // begin at byte 20, so A is the 9 put there and C, at byte 24, is the image count
             // itself, which is why the record's word 12 is 1.
             pack_put32(header, 28, 0);
             std::uint8_t record[20] = {};
             pc_image_entry_42c2f0(q.s, record, 0x30000);
             EXPECT_EQ(le32(record), 0x30055u);
             EXPECT_EQ(le32(record + 4), 9u);
             EXPECT_EQ(le32(record + 12), 1u);
         }},
        {"a group at the bank's group count, or in a bank with no tables, queues nothing; below the count it queues",
         [](Queue& q) {
             // The header's group count put down to 0 leaves group 0's
             // entry in place: index 0 then stands at the count.
             pack_put32(q.s.banks[3].header, 16, 0);
             pc_image_group_42d5f0(q.s, 0x30000, 0, 0, 1.0f, 0, 0);
             pc_image_group_42d5f0(q.s, 0x40000, 0, 0, 1.0f, 0, 0);
             EXPECT_EQ(q.s.nodes_in_use, 0u);
             EXPECT_EQ(q.s.image_nodes, 0u);
             pack_put32(q.s.banks[3].header, 16, 1);
             pc_image_group_42d5f0(q.s, 0x30000, 0, 0, 1.0f, 0, 0);
             EXPECT_EQ(q.s.image_nodes, 3u);
             EXPECT_TRUE(q.s.faults.empty());
         }},
        {"a locked queue drops the record silently",
         [](Queue& q) {
             q.s.queue_lock = 1;
             pc_image_42d280(q.s, 0x30000, 0, 0, 0, 1.0f, 0);
             // Both the single image and the group have to respect the lock, and neither may take
             // a node for a list head.
             pc_image_group_42d5f0(q.s, 0x30000, 0, 0, 1.0f, 0, 0);
             EXPECT_EQ(q.s.nodes_in_use, 0u);
             EXPECT_TRUE(q.s.faults.empty());
         }},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Queue q;
        c.check(q);
    }
}

// The word expected with a fault depends on the site: an id for the table lookups, the merged
// texture word for a missing handle, and the list head for a queue fault.
struct FaultCase {
    const char* name;
    std::function<void(Queue&)> run;
    std::uint32_t x86;
    std::uint32_t value;
    std::uint32_t queued;  // records queued before the fault
};

TEST(Sprite2dQueue, EveryFaultWithItsWord) {
    auto put = [](Queue& q, std::uint64_t at, std::uint32_t v) { pack_put32(q.s.banks[3].header, at, v); };
    const std::vector<FaultCase> cases = {
        {"image entry past the header",
         [&](Queue& q) {
             // An entry needs 28 bytes and this offset leaves 27, so the read misses by one byte.
             put(q, 28, q.file.header_size - 27);
             pc_image_42d280(q.s, 0x30000, 0, 0, 0, 1.0f, 0);
         },
         0x42C324, 0x30000, 0},
        {"image table offset wraps in 32 bits",
         [&](Queue& q) {
             // Image 1's entry would be at 0xFFFFFFF0 + 28, which in 32 bits wraps to 12, inside
             // the header. The sum must be judged without that wrap.
             put(q, 28, 0xFFFFFFF0u);
             pc_image_42d300(q.s, 0, 0x30001, 0, 0, 1, 1, 1, 0);
         },
         0x42C324, 0x30001, 0},
        {"texture index past the loaded bank's handles",
         [&](Queue& q) { pc_image_42d300(q.s, 0, 0x30002, 0, 0, 1, 1, 1, 0); }, 0x42D3F9, 0x30020, 0},
        {"group entry past the header",
         [&](Queue& q) {
             put(q, 20, 0xFFFFFFFCu);
             pc_image_group_42d5f0(q.s, 0x30000, 0, 0, 1.0f, 0, 0);
         },
         0x42D634, 0x30000, 0},
        {"member loop ends at the header's end",
         [&](Queue& q) {
             // The group entry's first word now asks for far more members than exist. The three
             // real ones are queued before the reads leave the header, and they stay queued after
             // the fault.
             put(q, q.file.group_table, 0xFFFFFFFFu);
             pc_image_group_42d5f0(q.s, 0x30000, 0, 0, 1.0f, 0, 0);
         },
         0x42D680, 0x30000, 3},
        {"member image entry past the header",
         [&](Queue& q) {
             put(q, 28, q.file.header_size - 27);
             pc_image_group_42d5f0(q.s, 0x30000, 0, 0, 1.0f, 0, 0);
         },
         0x42C324, 0x30000, 0},
        {"image record to a head outside the pool",
         [&](Queue& q) {
             // This is the first address past the pool, 0x5D000000 + 152320.
             q.s.list_heads[4] = 0x5D025300;
             pc_image_record_42cfe0(q.s, PcImageRecord{}, 4.0f);
         },
         0x42CFE0, 0x5D025300, 0},
        {"quad record to a head outside the pool",
         [&](Queue& q) {
             q.s.list_heads[4] = 0x40000000;
             pc_image_42d300(q.s, 0, 0x30001, 0, 0, 1, 1, 4.0f, 0);
         },
         0x42D0C0, 0x40000000, 0},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        Queue q;
        c.run(q);
        EXPECT_EQ(q.s.first_fault_x86, c.x86);
        EXPECT_EQ(q.s.first_fault_address, c.value);
        // Comparing the whole map also proves that no other site recorded a fault and that this
        // one did so once.
        EXPECT_EQ(q.s.faults, (std::map<std::uint32_t, std::uint32_t>{{c.x86, 1}}));
        EXPECT_EQ(q.s.image_nodes + q.s.sprite_nodes, c.queued);
    }
}

// The lookup throws and records nothing, so the state's fault map stays empty. The drawing calls
// are the ones that catch a fault and note it, as the table of faults above shows.
TEST(Sprite2dQueue, TheLookupLetsItsFaultReachTheCaller) {
    Queue q;
    pack_put32(q.s.banks[3].header, 28, q.file.header_size - 27);
    std::uint8_t record[72] = {};
    try {
        pc_image_entry_42c2f0(q.s, record, 0x30000);
        ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
        EXPECT_EQ(f.x86, 0x42C324u);
        EXPECT_EQ(f.value, 0x30000u);
    }
    EXPECT_TRUE(q.s.faults.empty());
    // An unresolved id leaves the record as it was.
    std::memset(record, 0x5A, sizeof record);
    pc_image_entry_42c2f0(q.s, record, 0x4B0000);
    // Index 3 equals the image count, the first index out of range, while the id before it fails
    // on its bank.
    pc_image_entry_42c2f0(q.s, record, 0x30003);
    for (std::uint8_t b : record) EXPECT_EQ(b, 0x5A);
}

TEST(Sprite2dQueue, RecordsOfOneListKeepTheirOrder) {
    Queue q;
    PcImageRecord record{};
    for (std::uint8_t i = 0; i < 5; ++i) {
        record[0] = i;
        pc_image_record_42cfe0(q.s, record, 9.0f);
    }
    // The walk goes from the head's word 4 through word 4 of each node until it reads 0. The
    // record starts at byte 16 of the node, so its first byte carries the number set above.
    std::uint32_t at = le32(q.s.node(q.s.list_heads[9], 4));
    for (std::uint8_t i = 0; i < 5; ++i) {
        ASSERT_NE(at, 0u);
        EXPECT_EQ(q.s.node(at, 272)[16], i);
        at = le32(q.s.node(at, 4));
    }
    EXPECT_EQ(at, 0u);
}

}  // namespace
