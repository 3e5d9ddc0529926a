// "VLRGUI1" packs: round trips of both kinds, every refusal, the file loader.
#include <gtest/gtest.h>

#include <functional>

#include "install/gui_pack.h"
#include "support/pack_writers_frontend.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora::platform;
using namespace velora::test_support;

// A pack of `textures` atlases of 16 x 8 (DXT1 for even, DXT5 for odd ones)
// whose first scene shows atlas 1 and whose other scenes repeat it.
GuiPackPlan gui_plan(std::uint32_t textures) {
    GuiPackPlan plan;
    // The blocks stay empty here. The round trip still reads 64 or 128 bytes per texture, so
    // write_gui_pack supplies them.
    for (std::uint32_t i = 0; i < textures; ++i) plan.textures.push_back(GameUiTexture{16, 8, i % 2 ? 3u : 1u, {}});
    SprAniPlan animation;
    animation.scenes.push_back(simple_scene(1, 16, 8, {2, 0, 16, 8}));
    // Eleven textures go with 319 scenes, the shared kind; the seven of the game kind go with 108.
    // A pack that mixes these counts is refused by both parsers.
    animation.pointer_count = textures == 11 ? 319 : 108;
    plan.animation = sprani_body(animation);
    return plan;
}

using Parser = bool (*)(const std::uint8_t*, std::uint64_t, GameUiPack&, std::string*);

// Writes a pack of each kind, reads it with its own parser, compares the parts with the plan and
// the written bytes, evaluates a scene, and finally offers the pack to the other kind's parser.
TEST(GuiPack, RoundTripOfBothKinds) {
    const struct {
        std::uint32_t textures;
        std::uint32_t scenes;
        Parser parse;
        Parser other;
    } kinds[] = {{7, 108, parse_game_ui_pack, parse_shared_ui_pack}, {11, 319, parse_shared_ui_pack, parse_game_ui_pack}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.textures);
        const GuiPackPlan plan = gui_plan(kind.textures);
        const std::vector<std::uint8_t> bytes = write_gui_pack(plan);
        GameUiPack pack;
        // Old text in the error string shows that a successful parse clears it.
        std::string error = "stale";
        ASSERT_TRUE(kind.parse(bytes.data(), bytes.size(), pack, &error)) << error;
        EXPECT_TRUE(error.empty());
        EXPECT_EQ(pack.scene_count, kind.scenes);
        EXPECT_EQ(pack.animation, plan.animation);
        ASSERT_EQ(pack.textures.size(), kind.textures);
        // Start of the texture data: the 64-byte header, 24 bytes per texture record, then the
        // animation. With seven textures the animation begins at 232.
        std::uint64_t at = 64 + 24ull * kind.textures + plan.animation.size();
        for (std::uint32_t i = 0; i < kind.textures; ++i) {
            EXPECT_EQ(pack.textures[i].width, 16u);
            EXPECT_EQ(pack.textures[i].height, 8u);
            EXPECT_EQ(pack.textures[i].format, i % 2 ? 3u : 1u);
            // 16 x 8 pixels are eight blocks: 8 bytes each in DXT1 make 64, 16 bytes each in DXT5
            // make 128.
            const std::uint64_t n = i % 2 ? 128 : 64;  // 4 x 2 blocks
            ASSERT_EQ(pack.textures[i].blocks.size(), n);
            EXPECT_TRUE(std::equal(pack.textures[i].blocks.begin(), pack.textures[i].blocks.end(), bytes.begin() + at));
            // The textures lie one after another without gaps, so the next one starts where this
            // one ends.
            at += n;
        }
        std::vector<GameUiDraw> draws;
        // The last scene, 107 or 318, repeats the first, so its draw must show the same atlas and
        // the same left edge of 2.
        ASSERT_TRUE(game_ui_scene_frame_draws(pack, kind.scenes - 1, 0.0f, draws, &error)) << error;
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].atlas, 1u);
        EXPECT_EQ(draws[0].x0, 2);
        // The other kind's counts do not match.
        GameUiPack other;
        EXPECT_FALSE(kind.other(bytes.data(), bytes.size(), other, &error));
        EXPECT_EQ(error, "GAME UI pack header/CRC mismatch");
    }
}

// One way to spoil a good seven-texture pack, with the message the parser must give for it.
struct GuiRefusal {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> change;  // CRC refreshed afterwards unless it says
    const char* message;
    // Set where the buffer is refused for its size or tag, and for the damaged byte, where the
    // stale CRC is the very thing under test.
    bool keep_crc = false;
};

TEST(GuiPack, Refusals) {
    const GuiPackPlan plan = gui_plan(7);
    // The animation starts at 232 with its pointer table. Word 108, right after the 108 scene
    // pointers, is the terminator, at 232 + 432 = 664 in the pack.
    const std::uint64_t anim = 64 + 24 * 7;
    // First texture record. The rows below use its words at +0 index, +4 width, +8 height, +12
    // format, +16 data offset and +20 data size; record 6 is the last one.
    const std::uint64_t tex0 = 64;
    const GuiRefusal cases[] = {
        {"63 bytes", [](auto& b) { b.resize(63); }, "GAME UI pack magic/size mismatch", true},
        {"above 4 MiB", [](auto& b) { b.resize(4194305); }, "GAME UI pack magic/size mismatch", true},
        {"tag", [](auto& b) { b[6] = '2'; }, "GAME UI pack magic/size mismatch", true},
        {"tag without its zero byte", [](auto& b) { b[7] = ' '; }, "GAME UI pack magic/size mismatch", true},
        {"version", [](auto& b) { pack_put32(b, 8, 2); }, "GAME UI pack header/CRC mismatch"},
        {"header size", [](auto& b) { pack_put32(b, 12, 60); }, "GAME UI pack header/CRC mismatch"},
        {"texture count", [](auto& b) { pack_put32(b, 16, 11); }, "GAME UI pack header/CRC mismatch"},
        {"scene count", [](auto& b) { pack_put32(b, 20, 109); }, "GAME UI pack header/CRC mismatch"},
        {"animation offset", [](auto& b) { pack_put32(b, 24, 236); }, "GAME UI pack header/CRC mismatch"},
        {"animation smaller than its table", [](auto& b) { pack_put32(b, 28, 4 * 108); }, "GAME UI pack header/CRC mismatch"},
        {"animation above 4 MiB", [](auto& b) { pack_put32(b, 28, 4194305); }, "GAME UI pack header/CRC mismatch"},
        {"animation past the end", [](auto& b) { pack_put32(b, 28, static_cast<std::uint32_t>(b.size())); },
         "GAME UI pack header/CRC mismatch"},
        {"texture table offset", [](auto& b) { pack_put32(b, 32, 68); }, "GAME UI pack header/CRC mismatch"},
        {"texture data offset", [](auto& b) { pack_put32(b, 36, pack_get32(b, 36) + 4); }, "GAME UI pack header/CRC mismatch"},
        {"total size", [](auto& b) { pack_put32(b, 40, pack_get32(b, 40) - 1); }, "GAME UI pack header/CRC mismatch"},
        {"word 44 below 1,000", [](auto& b) { pack_put32(b, 44, 999); }, "GAME UI pack header/CRC mismatch"},
        {"word 48", [](auto& b) { pack_put32(b, 48, pack_get32(b, 28)); }, "GAME UI pack header/CRC mismatch"},
        {"record size", [](auto& b) { pack_put32(b, 52, 32); }, "GAME UI pack header/CRC mismatch"},
        {"word 56", [](auto& b) { pack_put32(b, 56, 1); }, "GAME UI pack header/CRC mismatch"},
        {"damaged byte", [](auto& b) { b[b.size() - 1] ^= 1; }, "GAME UI pack header/CRC mismatch", true},
        {"pointer table size word", [&](auto& b) { pack_put32(b, anim, 4 * 108); }, "GAME UI animation pointer table mismatch"},
        {"pointer table terminator", [&](auto& b) { pack_put32(b, anim + 4 * 108, 1); },
         "GAME UI animation pointer table mismatch"},
        {"texture index", [&](auto& b) { pack_put32(b, tex0 + 24, 0); }, "GAME UI texture record mismatch"},
        {"texture width 0", [&](auto& b) { pack_put32(b, tex0 + 4, 0); }, "GAME UI texture record mismatch"},
        {"texture height 2,049", [&](auto& b) { pack_put32(b, tex0 + 8, 2049); }, "GAME UI texture record mismatch"},
        {"texture width 2,049", [&](auto& b) { pack_put32(b, tex0 + 4, 2049); }, "GAME UI texture record mismatch"},
        {"texture height 0", [&](auto& b) { pack_put32(b, tex0 + 8, 0); }, "GAME UI texture record mismatch"},
        {"texture format 0", [&](auto& b) { pack_put32(b, tex0 + 12, 0); }, "GAME UI texture record mismatch"},
        {"texture format 4", [&](auto& b) { pack_put32(b, tex0 + 12, 4); }, "GAME UI texture record mismatch"},
        {"texture data offset", [&](auto& b) { pack_put32(b, tex0 + 16, pack_get32(b, tex0 + 16) + 8); },
         "GAME UI texture record mismatch"},
        {"texture data past the end", [&](auto& b) { pack_put32(b, tex0 + 24 * 6 + 20, 0x10000); },
         "GAME UI texture record mismatch"},
        {"texture size of another format", [&](auto& b) { pack_put32(b, tex0 + 12, 2); }, "GAME UI DDS byte count mismatch"},
        {"texture data short of the end",
         [&](auto& b) {
             // The total size in the header is raised along with the extra byte. Without that the
             // header check would refuse first and the trailing data would not be reached.
             b.push_back(0);
             pack_put32(b, 40, static_cast<std::uint32_t>(b.size()));
         },
         "GAME UI pack trailing data"},
        {"a scene header outside",
         [&](auto& b) { pack_put32(b, anim + 4 * 50, 0x7FFFFFF0); }, "GAME UI scene structure mismatch"},
        {"a scene that does not evaluate",
         [&](auto& b) {
             // The frame's crop x1 of the first scene's footage: beyond the atlas.
             SprAniLayout layout;
             // The same animation that gui_plan(7) builds. It is made again just to learn the
             // layout, so the two must stay equal or the offset below points at something else.
             SprAniPlan animation;
             animation.scenes.push_back(simple_scene(1, 16, 8, {2, 0, 16, 8}));
             animation.pointer_count = 108;
             sprani_body(animation, &layout);
             // Layout offsets count from the start of the animation, hence the added 232. The
             // atlas is 16 wide, so a right edge of 17 is just outside.
             pack_putf(b, anim + layout.frame[0][0] + 12, 17.0f);
         },
         "GAME footage crop outside atlas"},
    };
    const std::vector<std::uint8_t> good = write_gui_pack(plan);
    for (const GuiRefusal& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = good;
        c.change(bytes);
        // Header refusals and a wrong CRC share one message, so a stale CRC would make those rows
        // pass for the wrong reason, and would stop the later rows before their own check. Below
        // 64 bytes there is no whole header to refresh.
        if (!c.keep_crc && bytes.size() >= 64) refresh_gui_crc(bytes);
        GameUiPack pack;
        pack.scene_count = 77;  // unchanged by a failed parse
        std::string error;
        EXPECT_FALSE(parse_game_ui_pack(bytes.data(), bytes.size(), pack, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(pack.scene_count, 77u);
    }
    std::string error;
    GameUiPack pack;
    // The size given is that of a good pack, so the null pointer alone causes the refusal.
    EXPECT_FALSE(parse_game_ui_pack(nullptr, good.size(), pack, &error));
    EXPECT_EQ(error, "GAME UI pack magic/size mismatch");
    // The error pointer may be null: a refusal then just returns false.
    EXPECT_FALSE(parse_shared_ui_pack(nullptr, 0, pack, nullptr));
}

TEST(GuiPack, FileLoader) {
    TempFolder folder;
    const std::vector<std::uint8_t> game = write_gui_pack(gui_plan(7));
    const std::vector<std::uint8_t> shared = write_gui_pack(gui_plan(11));
    write_bytes(folder.file("game.gui1"), game);
    write_bytes(folder.file("shared.gui1"), shared);
    // One byte more than 4 MiB, the smallest file that is too large.
    std::vector<std::uint8_t> big(4194305, 0);
    write_bytes(folder.file("big.gui1"), big);

    GameUiPack pack;
    std::string error;
    ASSERT_TRUE(load_game_ui_pack_file(folder.file("game.gui1").c_str(), pack, &error)) << error;
    EXPECT_EQ(pack.scene_count, 108u);
    // Loads into the pack already filled from the game file, so the 319 scenes show that the old
    // content was replaced. They also serve as the mark that the failures below must leave in
    // place.
    ASSERT_TRUE(load_shared_ui_pack_file(folder.file("shared.gui1").c_str(), pack, &error)) << error;
    EXPECT_EQ(pack.scene_count, 319u);

    // The last row is a sound file given to the wrong loader: it opens and passes the size check,
    // then fails on the counts in its header.
    const struct {
        const char* path;
        bool shared;
        const char* message;
    } cases[] = {
        {nullptr, false, "null GAME UI pack path"},
        {"missing.gui1", true, "cannot open GAME UI pack"},
        {"big.gui1", false, "GAME UI pack outside bounds"},
        {"game.gui1", true, "GAME UI pack header/CRC mismatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string path = c.path ? folder.file(c.path) : std::string();
        // The path string lives until the end of the pass, so the pointer stays valid for the
        // call. The null row has to pass a real null, not an empty path.
        const char* p = c.path ? path.c_str() : nullptr;
        const bool ok = c.shared ? load_shared_ui_pack_file(p, pack, &error) : load_game_ui_pack_file(p, pack, &error);
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(pack.scene_count, 319u);
    }
}

TEST(GuiPack, DxtSizes) {
    const struct {
        std::uint64_t w, h;
        std::uint32_t format;
        std::uint64_t bytes;
    } cases[] = {
        {1, 1, 1, 8},     {4, 4, 1, 8},        {5, 3, 3, 32},       {5, 3, 2, 32},
        {0, 0, 1, 8},     {2048, 2048, 3, 4194304},
        // Page sizes from file words never wrap in 32 bits.
        {0x20000, 0x20000, 1, 0x20000ull * 0x20000 / 2},
        {0xFFFFFFFF, 0xFFFFFFFF, 3, UINT64_MAX},
    };
    for (const auto& c : cases) {
        // Sides round up to whole blocks, with at least one: 5 x 3 is 2 x 1 blocks, 32 bytes in
        // formats 2 and 3, and 0 x 0 still counts 8 bytes. The largest case has 2^30 blocks a
        // side, and 2^60 blocks of 16 bytes would be 2^64, so the result stops at UINT64_MAX.
        EXPECT_EQ(dxt_top_level_bytes(c.w, c.h, c.format), c.bytes) << c.w << " x " << c.h;
    }
}

}  // namespace
