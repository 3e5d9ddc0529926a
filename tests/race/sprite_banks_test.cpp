// Sprite banks: the XST and ANI loaders against files from the test
// writers, each refusal from one changed field, and loading on first use
// over a synthetic installation.
#include <gtest/gtest.h>

#include <functional>

#include "d3d9/pc_soft_device.h"
#include "install/pack_bytes.h"
#include "race/race_hud_sprites.h"
#include "runtime/native_runtime_context.h"
#include "support/pack_fields.h"
#include "support/sprite_bank_writers.h"
#include "support/synthetic_install.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using namespace velora::test_support;
using Bytes = std::vector<std::uint8_t>;

// A valid plan for the tests to damage. Most of them aim at texture 3, the last one, so the three
// before it have already loaded when the loader reaches the fault.
XstPlan four_textures() {
    XstPlan plan;
    for (std::uint8_t i = 0; i < 4; ++i) plan.textures.push_back({small_dds(i)});
    plan.images = {{1, 0, 0, 4, 4}, {3, 1, 2, 3, 4}};
    plan.groups = {{{0, 2, 3, 1}, {1, 0xFFFF, 0, 2}}};
    return plan;
}

// `change` edits the finished file's bytes, using the offsets the writer recorded in XstFile, and
// `error` is the exact text the loader must then give.
struct XstRefusal {
    const char* error;
    std::function<void(XstFile&)> change;
};

// The file is a header size, a pixel section size, the header from byte 8 and then the pixels. A
// header of at least 32 bytes makes 40 the smallest file, so 39 bytes are too few and a header
// size of 31 is refused. Texture entries are 20 bytes each, which puts texture 3's at 60, with its
// offset at +4 and its size at +16. The last two rows damage the DDS magic and the DDS header's
// own size, which must be 124.
TEST(SpriteBankXst, EachRefusalComesFromOneField) {
    const std::vector<XstRefusal> cases = {
        {"XST too small", [](XstFile& f) { f.bytes.resize(39); }},
        {"XST sections", [](XstFile& f) { pack_put32(f.bytes, 4, f.pixel_size + 1); }},
        {"XST sections", [](XstFile& f) { pack_put32(f.bytes, 0, 31); }},
        // 20 x n wraps to 4 in 32 bits.
        {"XST entry table", [](XstFile& f) { pack_put32(f.bytes, 8 + 8, 0x0CCCCCCDu); }},
        // offset + size wraps in 32 bits.
        {"XST texture 3 outside the pixel section",
         [](XstFile& f) { pack_put32(f.bytes, f.texture_entries + 60 + 4, 0xFFFFFFF0u); }},
        {"XST texture 3 outside the pixel section",
         [](XstFile& f) { pack_put32(f.bytes, f.texture_entries + 60 + 16, pack_get32(f.bytes, f.texture_entries + 60 + 16) + 1); }},
        {"XST texture 3 DDS", [](XstFile& f) { f.bytes[8 + f.header_size + f.dds_offsets[3]] = 'X'; }},
        {"XST texture 3 DDS",
         [](XstFile& f) { pack_put32(f.bytes, 8 + f.header_size + f.dds_offsets[3] + 4, 123); }},
    };
    for (const XstRefusal& c : cases) {
        XstFile file = write_xst(four_textures());
        c.change(file);
        PcSoftD3D9Device device(16, 16);
        PcSpriteBank bank;
        // Any value other than 2, the loaded state, would do. It shows that a refused load does
        // not write the state.
        bank.state = 7;
        std::string error;
        EXPECT_FALSE(pc_sprite_bank_load_xst(bank, device, file.bytes, error)) << c.error;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(bank.state, 7u) << "the caller clears the state";
    }
}

// Textures that are absent or empty still take a place in the list, with handle 0, so a texture's
// number in the file stays its index in `textures`.
TEST(SpriteBankXst, LoadsTexturesAndKeepsTheHeader) {
    XstPlan plan = four_textures();
    plan.textures[2] = {small_dds(2), false};  // present flag 0
    plan.textures.push_back({});               // size 0
    const XstFile file = write_xst(plan);
    PcSoftD3D9Device device(16, 16);
    PcSpriteBank bank;
    std::string error;
    ASSERT_TRUE(pc_sprite_bank_load_xst(bank, device, file.bytes, error)) << error;
    EXPECT_EQ(bank.state, 2u);
    ASSERT_EQ(bank.textures.size(), 5u);
    EXPECT_NE(bank.textures[0], 0u);
    EXPECT_NE(bank.textures[1], 0u);
    EXPECT_EQ(bank.textures[2], 0u);
    EXPECT_NE(bank.textures[3], 0u);
    EXPECT_EQ(bank.textures[4], 0u);
    // The bank keeps its own copy of the header, without the two size words in front of it.
    EXPECT_EQ(Bytes(bank.header), Bytes(file.bytes.begin() + 8, file.bytes.begin() + 8 + file.header_size));
    std::uint32_t w = 0, h = 0;
    EXPECT_TRUE(device.texture_level_size(bank.textures[3], 0, w, h));
    EXPECT_EQ(w, 4u);
    EXPECT_EQ(h, 4u);
}

// A failure is not rolled back. The header and the handles of textures 0 to 2 stay in the bank,
// and texture 3 gets no entry at all, so after a failed load the list can be shorter than the
// file's texture count.
TEST(SpriteBankXst, KeepsHeaderAndHandlesWhenALaterTextureFails) {
    XstFile file = write_xst(four_textures());
    file.bytes[8 + file.header_size + file.dds_offsets[3]] = 'X';
    PcSoftD3D9Device device(16, 16);
    PcSpriteBank bank;
    std::string error;
    EXPECT_FALSE(pc_sprite_bank_load_xst(bank, device, file.bytes, error));
    EXPECT_EQ(bank.header.size(), file.header_size);
    EXPECT_EQ(bank.textures.size(), 3u);
}

TEST(SpriteBankXst, EdgeCases) {
    PcSoftD3D9Device device(16, 16);
    // Exactly 40 bytes: H 32, P 0 and no texture entries.
    {
        // 8 bytes of sizes and a 32-byte header make 40, so this passes the size check with
        // nothing to spare. A bank without textures still counts as loaded.
        Bytes file(40, 0);
        pack_put32(file, 0, 32);
        pack_put32(file, 8 + 4, 20);
        PcSpriteBank bank;
        std::string error;
        ASSERT_TRUE(pc_sprite_bank_load_xst(bank, device, file, error)) << error;
        EXPECT_EQ(bank.state, 2u);
        EXPECT_TRUE(bank.textures.empty());
    }
    // The last image ends exactly at the pixel section's end; one byte
    // further is refused.
    {
        XstFile file = write_xst(four_textures());
        PcSpriteBank bank;
        std::string error;
        EXPECT_TRUE(pc_sprite_bank_load_xst(bank, device, file.bytes, error)) << error;
        // Texture 3's entry starts 3 x 20 bytes into the table and its size is the word at +16.
        // The same bytes load first, so the one byte added here is the only possible cause of the
        // refusal.
        const std::uint64_t size_at = file.texture_entries + 60 + 16;
        pack_put32(file.bytes, size_at, pack_get32(file.bytes, size_at) + 1);
        EXPECT_FALSE(pc_sprite_bank_load_xst(bank, device, file.bytes, error));
        EXPECT_EQ(error, "XST texture 3 outside the pixel section");
    }
}

TEST(SpriteBankXst, RequestsOneManagedLevelWithoutFilter) {
    // Records each request and then passes it on, so the loader gets real handles and runs through
    // all four textures.
    struct Spy : PcSoftD3D9Device {
        Spy() : PcSoftD3D9Device(16, 16) {}
        std::vector<PcTextureFileRequest> requests;
        std::uint32_t create_texture_from_file(const PcTextureFileRequest& r) override {
            requests.push_back(r);
            return PcSoftD3D9Device::create_texture_from_file(r);
        }
    } device;
    const XstFile file = write_xst(four_textures());
    PcSpriteBank bank;
    std::string error;
    ASSERT_TRUE(pc_sprite_bank_load_xst(bank, device, file.bytes, error));
    ASSERT_EQ(device.requests.size(), 4u);
    const PcTextureFileRequest& r = device.requests[1];
    // The request points into the file's own bytes, not at a copy, so those bytes must stay alive
    // and unmoved during the call.
    EXPECT_EQ(r.data, file.bytes.data() + 8 + file.header_size + file.dds_offsets[1]);
    EXPECT_EQ(r.size, small_dds().size());
    EXPECT_EQ(r.cube, 0);
    // In D3DX terms, -1 takes the size from the image, pool 1 is the managed pool and filter 1
    // means no filtering.
    EXPECT_EQ(r.width, -1);
    EXPECT_EQ(r.height, -1);
    EXPECT_EQ(r.levels, 1u);
    EXPECT_EQ(r.usage, 0u);
    EXPECT_EQ(r.format, 0u);
    EXPECT_EQ(r.pool, 1u);
    EXPECT_EQ(r.filter, 1u);
    EXPECT_EQ(r.mip_filter, 1u);
    EXPECT_EQ(r.colour_key, 0u);
}

// ---- ANI ----

constexpr std::uint32_t kBank = 40;
// Each bank's animation gets a window of 0x400000 bytes in a made-up address range. For bank 40
// the window starts at 0x4A000000, and every relocated pointer is this base plus an offset into
// the payload.
constexpr std::uint32_t kBase = 0x40000000u + kBank * 0x400000u;

std::uint32_t payload32(const Bytes& payload, std::uint64_t at) { return pack_get32(payload, at); }
// Offsets in AniFile count from the payload, which follows a 4-byte size word in the file. The
// loaded animation has no such word, so payload32 adds nothing.
void put_payload(AniFile& f, std::uint64_t at, std::uint32_t v) { pack_put32(f.bytes, 4 + at, v); }

struct AniRefusal {
    const char* error;
    std::function<void(AniFile&)> change;
};

// The large values are chosen so that adding a table's size to them, or multiplying a count by a
// record size, would wrap in 32 bits and look valid. The rows with overlapping tables stay inside
// the payload, so range checks alone would not catch them: the walk also has to know which words
// it has relocated.
TEST(SpriteBankAni, EachRefusalComesFromOneField) {
    const std::vector<AniRefusal> cases = {
        {"ani wrapper", [](AniFile& f) { pack_put32(f.bytes, 0, pack_get32(f.bytes, 0) + 1); }},
        {"ani wrapper", [](AniFile& f) { f.bytes.resize(7); }},
        {"ani scene", [](AniFile& f) { put_payload(f, 0, 0xFFFFFFF8u); }},
        {"ani component", [](AniFile& f) { put_payload(f, f.scenes[0] + 4, 0xFFFFFFF0u); }},
        {"ani component", [](AniFile& f) { put_payload(f, f.scenes[0], 1000); }},
        {"ani layer", [](AniFile& f) { put_payload(f, f.components[0][1] + 32, 0xFFFFFFC0u); }},
        {"ani footage", [](AniFile& f) { put_payload(f, f.scenes[0] + 12, 0xFFFFFFF0u); }},
        {"ani frame", [](AniFile& f) { put_payload(f, f.footage[0][0] + 12, 0x7FFFFFFF); }},
        {"ani frame", [](AniFile& f) { put_payload(f, f.footage[0][0] + 16, 0xFFFFFFFEu); }},
        // A pointer word overlapping one the walk relocated already.
        // The root component's layer table laid over the inner one's, which
        // the walk relocated already.
        {"ani layer",
         [](AniFile& f) { put_payload(f, f.components[0][1] + 32, static_cast<std::uint32_t>(f.layers[0][0][0])); }},
        // Laid 4 bytes before it: the layer's second pointer word is the one
        // relocated already.
        {"ani layer",
         [](AniFile& f) {
             put_payload(f, f.components[0][1] + 32, static_cast<std::uint32_t>(f.layers[0][0][0] - 4));
         }},
        // The footage table laid so that a footage's frame pointer is the
        // root component's layer pointer.
        {"ani footage",
         [](AniFile& f) { put_payload(f, f.scenes[0] + 12, static_cast<std::uint32_t>(f.components[0][0] + 16)); }},
    };
    for (const AniRefusal& c : cases) {
        AniFile file = write_ani(simple_ani());
        c.change(file);
        PcSpriteBank bank;
        // Old contents show how far the loader got. A wrapper error is found before the bank is
        // touched and leaves them, while an error during the walk empties the animation, so no
        // half-relocated payload remains.
        bank.animation = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(pc_sprite_bank_load_animation(bank, kBank, file.bytes, error)) << c.error;
        EXPECT_EQ(error, c.error);
        if (std::string(c.error) == "ani wrapper") {
            EXPECT_EQ(bank.animation, (Bytes{1, 2, 3})) << "left as it was";
        } else {
            EXPECT_TRUE(bank.animation.empty());
        }
    }
}

// Pointers in the file are payload offsets, and loading adds the bank's base to each one exactly
// once. Frame words are not pointers: they get the bank number in their upper half, so frame word
// 2 in bank 40 becomes 0x280002.
TEST(SpriteBankAni, RelocatesEveryPointerOnceAndTagsFrames) {
    const AniFile file = write_ani(simple_ani(3));
    PcSpriteBank bank;
    std::string error;
    ASSERT_TRUE(pc_sprite_bank_load_animation(bank, kBank, file.bytes, error)) << error;
    const Bytes& p = bank.animation;
    const Bytes original(file.bytes.begin() + 4, file.bytes.end());
    ASSERT_EQ(p.size(), original.size());
    EXPECT_EQ(payload32(p, 0), kBase + file.scenes[0]);
    // A zero pointer means none and must stay 0. Adding the base would turn it into a
    // valid-looking pointer to the start of the payload.
    EXPECT_EQ(payload32(p, 4), 0u);
    EXPECT_EQ(payload32(p, file.scenes[0] + 4), kBase + file.components[0][0]);
    EXPECT_EQ(payload32(p, file.scenes[0] + 12), kBase + file.footage[0][0]);
    EXPECT_EQ(payload32(p, file.components[0][1] + 32), kBase + file.layers[0][1][0]);
    const std::uint64_t child = file.layers[0][1][1];
    EXPECT_EQ(payload32(p, child + 8), kBase + file.footage[0][0]);
    EXPECT_EQ(payload32(p, child + 12), kBase + file.layers[0][1][0]);
    // The six track pointers fill the words from +48 to +68. Their original values are read from
    // the file, so the check holds wherever the writer placed the tracks.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(payload32(p, child + 48 + 4 * k), payload32(original, child + 48 + 4 * k) + kBase);
    }
    // The nested layer has only its first track.
    const std::uint64_t nested = file.layers[0][1][0];
    EXPECT_EQ(payload32(p, nested + 52), 0u);
    EXPECT_EQ(payload32(p, file.footage[0][0] + 16), kBase + file.frames[0][0][0]);
    for (std::uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(payload32(p, file.frames[0][0][k]), kBank << 16 | k);
    }
    // Nothing else changed: the table word, the scene's two pointers, the
    // components' layer pointers, the layers' content, parent and track
    // pointers, the footage's frame pointer and the frame words.
    std::vector<std::uint64_t> words = {0, file.scenes[0] + 4, file.scenes[0] + 12, file.components[0][0] + 32,
                                        file.components[0][1] + 32, file.footage[0][0] + 16};
    for (const auto& component : file.layers[0]) {
        for (std::uint64_t layer : component) {
            // Visits eight words of each layer: 8 and 12, then a jump from 16 to 48 and on up to
            // 68. The words in between are left out of the list, so the last loop requires them to
            // be unchanged.
            for (std::uint64_t k = 8; k <= 68; k += 4) {
                if (k == 16) k = 48;
                words.push_back(layer + k);
            }
        }
    }
    for (std::uint64_t frame : file.frames[0][0]) words.push_back(frame);
    std::vector<bool> may_change(p.size(), false);
    // Being listed only permits a change. A null track pointer is listed and stays 0; the exact
    // new values are those checked above.
    for (std::uint64_t w : words) {
        for (int k = 0; k < 4; ++k) may_change[w + k] = true;
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (!may_change[i]) {
            EXPECT_EQ(p[i], original[i]) << "payload byte " << i;
        }
    }
}

TEST(SpriteBankAni, EdgeCases) {
    std::string error;
    // A payload of exactly one window is accepted; one byte more is not.
    {
        Bytes file(4 + 0x400000, 0);
        pack_put32(file, 0, 0x400000);
        PcSpriteBank bank;
        EXPECT_TRUE(pc_sprite_bank_load_animation(bank, 74, file, error)) << error;
        EXPECT_EQ(bank.animation.size(), 0x400000u);
        file.push_back(0);
        // The size word is raised together with the data, so the wrapper still matches and only
        // the window limit can refuse the file. That check comes before the old animation is
        // replaced, hence the 9 still there afterwards.
        pack_put32(file, 0, 0x400001);
        bank.animation = {9};
        EXPECT_FALSE(pc_sprite_bank_load_animation(bank, 74, file, error));
        EXPECT_EQ(error, "ani larger than its window");
        EXPECT_EQ(bank.animation, Bytes{9});
    }
    // Four zero bytes: no scenes.
    {
        // The size word says 4, and the scene table after it holds a single null entry.
        Bytes file = {4, 0, 0, 0, 0, 0, 0, 0};
        PcSpriteBank bank;
        EXPECT_TRUE(pc_sprite_bank_load_animation(bank, 32, file, error)) << error;
        EXPECT_EQ(bank.animation, Bytes(4, 0));
    }
    // Frame word 5 in bank 40.
    {
        AniPlan plan = simple_ani(1);
        plan.scenes[0].footage[0].frames[0].texture = 5;
        const AniFile file = write_ani(plan);
        PcSpriteBank bank;
        ASSERT_TRUE(pc_sprite_bank_load_animation(bank, 40, file.bytes, error)) << error;
        // 40 is 0x28, so the tag is 0x280000 and the frame's own 5 stays in the low half.
        EXPECT_EQ(payload32(bank.animation, file.frames[0][0][0]), 0x280005u);
    }
}

// Scenes and components hold pointers, and reaching one twice would add the base twice, so the
// walk refuses the second visit. Frame words may be shared: the last block expects one tag on them
// however many footages lead there.
TEST(SpriteBankAni, ASharedComponentIsRefusedASharedFrameTableIsNot) {
    AniPlan plan = simple_ani(2);
    plan.scenes.push_back(plan.scenes[0]);
    {
        AniFile file = write_ani(plan);
        // Scene 1 uses scene 0's components.
        put_payload(file, file.scenes[1] + 4, static_cast<std::uint32_t>(file.components[0][0]));
        PcSpriteBank bank;
        std::string error;
        EXPECT_FALSE(pc_sprite_bank_load_animation(bank, kBank, file.bytes, error));
        EXPECT_EQ(error, "ani component");
        EXPECT_TRUE(bank.animation.empty());
    }
    {
        AniFile file = write_ani(plan);
        // The table lists scene 0 twice.
        put_payload(file, 4, static_cast<std::uint32_t>(file.scenes[0]));
        PcSpriteBank bank;
        std::string error;
        EXPECT_FALSE(pc_sprite_bank_load_animation(bank, kBank, file.bytes, error));
        EXPECT_EQ(error, "ani scene");
    }
    {
        AniFile file = write_ani(plan);
        // Scene 1's footage reads scene 0's frames.
        put_payload(file, file.footage[1][0] + 16, static_cast<std::uint32_t>(file.frames[0][0][0]));
        PcSpriteBank bank;
        std::string error;
        ASSERT_TRUE(pc_sprite_bank_load_animation(bank, kBank, file.bytes, error)) << error;
        EXPECT_EQ(payload32(bank.animation, file.frames[0][0][1]), kBank << 16 | 1);
    }
}

// Footage records sharing one frame table: every frame visit counts, and
// the walk stops after 64 x payload size / 20 visits.
AniFile shared_frames(std::uint32_t footages, std::uint32_t frames) {
    // Only footage 0 gets a frame table from the writer. The others are added as records, and
    // their frame count and pointer are then patched to that same table, so visits grow as
    // footages x frames while the file grows only with their sum.
    AniPlan plan = simple_ani(frames);
    plan.scenes[0].footage.resize(footages);
    AniFile file = write_ani(plan);
    for (std::uint32_t i = 1; i < footages; ++i) {
        put_payload(file, file.footage[0][i] + 12, frames);
        put_payload(file, file.footage[0][i] + 16, static_cast<std::uint32_t>(file.frames[0][0][0]));
    }
    return file;
}

TEST(SpriteBankAni, TheWalkIsBounded) {
    std::string error;
    PcSpriteBank bank;
    const AniFile fits = shared_frames(50, 50);  // 2,500 visits
    EXPECT_TRUE(pc_sprite_bank_load_animation(bank, kBank, fits.bytes, error)) << error;
    const AniFile runaway = shared_frames(200, 200);  // 40,000 visits
    // Guards the test itself: the limit falls below 40,000 only while the payload is under 12,500
    // bytes. If the writer's records grew past that, the load would be allowed and the refusal
    // below would prove nothing.
    ASSERT_LT(64 * (runaway.bytes.size() - 4) / 20, 40000u);
    EXPECT_FALSE(pc_sprite_bank_load_animation(bank, kBank, runaway.bytes, error));
    EXPECT_EQ(error, "ani frame");
}

// ---- loading on first use ----

Bytes xst_bytes(std::uint32_t textures) {
    XstPlan plan;
    for (std::uint32_t i = 0; i < textures; ++i) plan.textures.push_back({small_dds(static_cast<std::uint8_t>(i))});
    return write_xst(plan).bytes;
}

// The context holds a plain pointer to the installation's store. `install` is declared first and
// so destroyed last, which keeps the store alive as long as the context.
struct BankFixture {
    OpenedInstall install;
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    PcSoftD3D9Device device{16, 16};

    BankFixture() { context->frontend.retail_store = &install.store; }
    std::string status(std::uint32_t bank) {
        native_sprite2d_ensure_bank(*context, device, bank);
        NativeSprite2d& s = native_sprite2d(*context);
        auto it = s.bank_status.find(bank);
        return it == s.bank_status.end() ? "<none>" : it->second;
    }
    PcSpriteBank& bank(std::uint32_t b) { return native_sprite2d(*context).sprite_state.banks[b]; }
};

// One installation covers the outcomes side by side: loaded, broken, missing file and no path.
// Banks with an animation report both parts, and a failed animation does not stop the textures
// from loading, as bank 41 shows.
TEST(SpriteBankEnsure, StatusTexts) {
    {
        auto context = std::make_unique<NativeRuntimeContext>();
        PcSoftD3D9Device device(16, 16);
        native_sprite2d_ensure_bank(*context, device, 3);
        EXPECT_EQ(native_sprite2d(*context).bank_status.at(3), "no retail store");
    }
    BankFixture f;
    f.install.install.write_sz("sprite/spr_etc_xst.sz", xst_bytes(3));
    Bytes broken = xst_bytes(2);
    broken.resize(39);
    f.install.install.write_sz("sprite/spr_font_xst.sz", broken);
    f.install.install.write_sz("SPRANI/ani_SPRANI_METER_F50.sz", write_ani(simple_ani()).bytes);
    f.install.install.write_sz("sprite/spr_sprani_meter_f50_xst.sz", xst_bytes(12));
    Bytes bad_ani = write_ani(simple_ani()).bytes;
    // Byte 4 of the file is the payload's first word, the first scene pointer. The wrapper stays
    // valid, so the error comes from the walk.
    pack_put32(bad_ani, 4, 0xFFFFFFF8u);
    f.install.install.write_sz("SPRANI/ani_SPRANI_METER_FX.sz", bad_ani);
    f.install.install.write_sz("sprite/spr_sprani_meter_fx_xst.sz", xst_bytes(1));
    f.install.install.write_sz("sprite/spr_sprani_demosplash_cvt_xst.sz", xst_bytes(1));

    EXPECT_EQ(f.status(1), "no XST path");
    EXPECT_EQ(f.status(3), "xst loaded (3 textures)");
    EXPECT_EQ(f.bank(3).state, 2u);
    EXPECT_EQ(f.status(0), "xst failed: XST too small");
    EXPECT_EQ(f.bank(0).state, 0u);
    // rfind from position 0 tests only the start of the text. No file was written for this bank,
    // and the rest of the message is left open.
    EXPECT_EQ(f.status(18).rfind("xst failed: ", 0), 0u) << f.status(18);
    EXPECT_EQ(f.status(69), "no SPRANI path");
    // Bank 69's texture file does exist in the installation, but without an animation path the
    // bank stops there and its textures are not read.
    EXPECT_TRUE(f.bank(69).header.empty());
    EXPECT_EQ(f.status(40), "ani loaded, xst loaded (12 textures)");
    EXPECT_FALSE(f.bank(40).animation.empty());
    EXPECT_EQ(f.status(41), "ani failed: ani scene, xst loaded (1 textures)");
    EXPECT_EQ(f.status(42).rfind("ani failed: ", 0), 0u);
    EXPECT_NE(f.status(42).find(", xst failed: "), std::string::npos);
    EXPECT_EQ(f.status(75), "<none>");
}

// The first failure is final for the context. The file written afterwards is a good one, yet the
// bank keeps its failed status, state 0 and no textures.
TEST(SpriteBankEnsure, AFailedBankIsNotRetried) {
    BankFixture f;
    EXPECT_EQ(f.status(3).rfind("xst failed: ", 0), 0u);
    f.install.install.write_sz("sprite/spr_etc_xst.sz", xst_bytes(3));
    const std::string first = f.status(3);
    EXPECT_EQ(first.rfind("xst failed: ", 0), 0u);
    EXPECT_EQ(f.bank(3).state, 0u);
    EXPECT_TRUE(f.bank(3).textures.empty());
}

// Checks the ends of both tables and the gaps inside them: texture paths run from 0 to 74 without
// 1, animation paths from 32 to 74 without 69. The letter case of the folder differs between
// entries and is compared exactly.
TEST(SpriteBankPaths, Tables) {
    EXPECT_EQ(native_sprite2d_xst_path(0).value(), "sprite/spr_font_xst.sz");
    EXPECT_FALSE(native_sprite2d_xst_path(1));
    EXPECT_EQ(native_sprite2d_xst_path(74).value(), "SPRITE/spr_sprani_taextra_cvt_xst.sz");
    EXPECT_FALSE(native_sprite2d_xst_path(75));
    EXPECT_FALSE(native_sprite2d_ani_path(31));
    EXPECT_EQ(native_sprite2d_ani_path(32).value(), "SPRANI/ani_SPRANIOLL_LOGO.sz");
    EXPECT_FALSE(native_sprite2d_ani_path(69));
    EXPECT_EQ(native_sprite2d_ani_path(74).value(), "SPRANI/ani_SPRANI_TAEXTRA_CVT.sz");
    EXPECT_FALSE(native_sprite2d_ani_path(75));
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
