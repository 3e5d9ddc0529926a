// The START loading pack built from a texture pack and a SprAni animation,
// the DDS page scan, and the frontend animations loaded from the
// installation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "install/frontend_packs.h"
#include "install/preview_pack.h"
#include "support/pack_writers_frontend.h"
#include "support/synthetic_install.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using namespace velora::test_support;

// Every ordered comparison with NaN is false, so a crop check written only as "below 0 or above
// 4096" would let it through. The NaN crop case below holds the builder to refusing it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---- scan_dds ---------------------------------------------------------------

TEST(DdsScan, PageSizesAndFormats) {
    // Several sides are not multiples of four, because DXT data is stored in 4 x 4 blocks and a
    // partial block still takes a whole one. The order mixes the three formats, so a size taken
    // from the wrong page would show.
    const std::vector<DdsPagePlan> pages = {
        {1, 1, "DXT1"}, {5, 3, "DXT5"}, {4, 4, "DXT3"}, {9, 1, "DXT1"}, {2048, 4, "DXT5"}};
    const std::vector<std::uint8_t> bytes = xst_pack(pages);
    std::vector<DdsEntry> entries;
    // The error starts filled so that the test can see a successful scan clear it.
    std::string error = "stale";
    ASSERT_TRUE(scan_dds(bytes, 5, entries, &error)) << error;
    EXPECT_TRUE(error.empty());
    ASSERT_EQ(entries.size(), 5u);
    // The format numbers follow the tags: DXT1 gives 1, DXT3 gives 2 and DXT5 gives 3.
    const std::uint32_t formats[] = {1, 3, 2, 1, 3};
    // Bytes are the blocks across times the blocks down, times 8 for DXT1 or 16 for DXT3 and DXT5.
    // The 5 x 3 DXT5 page has 2 x 1 blocks, so 32 bytes; the 9 x 1 DXT1 page has 3 x 1, so 24; the
    // 2048 x 4 DXT5 page has 512 x 1, so 8192.
    const std::uint64_t sizes[] = {8, 32, 16, 24, 8192};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].index, i);
        EXPECT_EQ(entries[i].width, pages[i].width);
        EXPECT_EQ(entries[i].height, pages[i].height);
        EXPECT_EQ(entries[i].format, formats[i]);
        EXPECT_EQ(entries[i].data.size(), sizes[i]);
        EXPECT_EQ(entries[i].data, dds_data(pages[i]));
    }
}

// Buffers shorter than a tag hold no page: none is expected of them.
TEST(DdsScan, BuffersShorterThanATag) {
    for (const std::vector<std::uint8_t>& bytes :
         {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{'D'}, std::vector<std::uint8_t>{'D', 'D', 'S'}}) {
        SCOPED_TRACE(bytes.size());
        // Two entries are there beforehand, so the empty result shows that a successful scan
        // replaces the list rather than adding to it.
        std::vector<DdsEntry> entries(2);
        std::string error = "stale";
        EXPECT_TRUE(scan_dds(bytes, 0, entries, &error));
        EXPECT_TRUE(error.empty());
        EXPECT_TRUE(entries.empty());
        // The same buffer fails as soon as one page is expected: too little data is reported as a
        // wrong count, not as a bad header.
        EXPECT_FALSE(scan_dds(bytes, 1, entries, &error));
        EXPECT_EQ(error, "unexpected SprAni DDS count");
    }
}

// Each case departs from a good two-page pack in one respect and names the exact message, so the
// table also pins which check speaks first. A third tag, for instance, is reported as a wrong
// count before page sizes are compared.
TEST(DdsScan, Refusals) {
    // The first page holds one DXT1 block, 8 bytes, and the second four DXT5 blocks, 64 bytes. The
    // data_bytes overrides below are measured against these two sizes.
    const std::vector<DdsPagePlan> good = {{4, 4, "DXT1"}, {8, 8, "DXT5"}};
    const struct {
        const char* name;
        // A function rather than a finished buffer, so that each case can copy and change the good
        // pages; it runs only when the loop reaches the case.
        std::function<std::vector<std::uint8_t>()> bytes;
        const char* message;
    } cases[] = {
        {"a third page", [&] { auto p = good; p.push_back({4, 4, "DXT1"}); return xst_pack(p); },
         "unexpected SprAni DDS count"},
        {"one page", [&] { return xst_pack({good[0]}); }, "unexpected SprAni DDS count"},
        {"no page", [&] { return std::vector<std::uint8_t>(300, 0x41); }, "unexpected SprAni DDS count"},
        {"header size 120", [&] { auto p = good; p[1].header_size = 120; return xst_pack(p); },
         "invalid SprAni DDS header"},
        {"last header cut short",
         [&] {
             // The second argument of 0 is used where a case cuts or patches at byte positions
             // counted from the ends of the pack.
             auto b = xst_pack({good[0]}, 0);
             auto last = b;
             last.resize(last.size() - 8 - 1);  // its data and one header byte gone
             b.insert(b.end(), last.begin(), last.end());
             return b;
         },
         "invalid SprAni DDS header"},
        {"DXT2", [&] { auto p = good; p[0].fourcc = "DXT2"; return xst_pack(p); }, "unsupported SprAni DDS format"},
        {"mipmapped page", [&] { auto p = good; p[0].data_bytes = 8 + 8; return xst_pack(p); },
         "SprAni DDS pages are not contiguous top-level images"},
        {"mipmapped last page", [&] { auto p = good; p[1].data_bytes = 64 + 16 + 16; return xst_pack(p); },
         "SprAni DDS pages are not contiguous top-level images"},
        {"short page", [&] { auto p = good; p[1].data_bytes = 63; return xst_pack(p); },
         "SprAni DDS pages are not contiguous top-level images"},
        {"a page's header cut by the next page",
         [&] {
             // The second tag now stands 16 bytes before the place where the first page's header
             // and data should end. The fields that give the first page's size lie ahead of the
             // cut, so the header still reads well and the refusal comes from the page positions.
             auto b = xst_pack({good[0]}, 0);
             auto second = xst_pack({good[1]}, 0);
             b.resize(b.size() - 8 - 8);  // the first page's data and its header's last 8 bytes gone
             b.insert(b.end(), second.begin(), second.end());
             return b;
         },
         "SprAni DDS pages are not contiguous top-level images"},
        {"next page inside the header",
         [&] {
             auto b = xst_pack(good, 0);
             // A DDS page opens with a 4-byte tag and a 124-byte header, so offset 100 is still
             // inside the first header. The scan counts this tag as a page of its own, finds three
             // where two are expected, and stops at the count.
             std::memcpy(b.data() + 100, "DDS ", 4);
             return b;
         },
         "unexpected SprAni DDS count"},
        // A page so large that a 32-bit size would wrap to exactly the data left.
        {"page size past 32 bits",
         [&] { auto p = good; p[1].width = 65536; p[1].height = 65536; p[1].data_bytes = 0; return xst_pack(p); },
         "SprAni DDS pages are not contiguous top-level images"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = c.bytes();
        // One entry is put in first, and the size check after the call shows that a refused scan
        // leaves the caller's list at that size.
        std::vector<DdsEntry> entries(1);
        std::string error;
        const std::uint32_t expected = 2;
        EXPECT_FALSE(scan_dds(bytes, expected, entries, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(entries.size(), 1u);
    }
}

// ---- build_start_loading_pack ------------------------------------------------------

const std::vector<DdsPagePlan> kPages = {
    {8, 8, "DXT1"}, {5, 3, "DXT5"}, {16, 16, "DXT3"}, {1, 1, "DXT1"}, {64, 32, "DXT5"}};

// Nine 640 x 480 scenes. Scene 0 shows page 3, scene 1 a rotated layer of
// page 0 inside a moved component, the others page 4, so the textures are
// used in the order 3, 0, 4 and pages 1 and 2 are left out.
SprAniPlan start_animation() {
    // Scenes 0 and 1 differ from the rest so that texture order, rotation and nesting are each
    // visible in the result. Tests that replace a scene should keep the list at nine, since the
    // builder refuses eight.
    SprAniPlan plan;
    plan.scenes.push_back(simple_scene(3, 1, 1, {0, 0, 1, 1}));
    SprAniScene turned = simple_scene(0, 8, 4, {0, 0, 8, 4});
    turned.components[0].layers[0].rotation = 90;
    turned.components[0].layers[0].position_x = 100;
    // The new component holds a layer whose source is component 0, the one with the picture. The
    // builder starts from the last component, so appending this one makes it the parent and its
    // offset of 50 applies on top of the child's own transform.
    SprAniLayer move;
    move.component = 0;
    move.position_y = 50;
    turned.components.push_back(SprAniComponent{{move}, {}, {}});
    plan.scenes.push_back(turned);
    for (int i = 2; i < 9; ++i) plan.scenes.push_back(simple_scene(4, 64, 32, {0, 0, 64, 32}));
    return plan;
}

// Packs the pages and wraps the body as the builder expects them. The stored sizes are free
// numbers, unrelated to the real lengths, so a test can tell in the pack header whether the stored
// or the unpacked size was written.
StartLoadingSources sources_of(const std::vector<DdsPagePlan>& pages, const std::vector<std::uint8_t>& body) {
    StartLoadingSources s;
    s.texture_pack = xst_pack(pages);
    s.texture_stored_size = 1234;
    s.animation = sprani_file(body);
    s.animation_stored_size = 567;
    return s;
}

// Checks the pack twice: first raw header fields at fixed offsets, then the whole content through
// the preview reader. The first part catches a layout change that writer and reader might share
// without noticing.
TEST(StartLoading, BuildsAPackThePreviewReaderAccepts) {
    const std::vector<std::uint8_t> body = sprani_body(start_animation());
    const StartLoadingSources sources = sources_of(kPages, body);
    std::vector<std::uint8_t> out;
    std::string error = "stale";
    ASSERT_TRUE(build_start_loading_pack(sources, out, &error)) << error;
    EXPECT_TRUE(error.empty());

    // The length 8 is given on both sides because the tag ends in a zero byte, which a plain C
    // string would drop from the comparison.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), 8), std::string("VLRLDP2\0", 8));
    EXPECT_EQ(pack_get32(out, 64), 9u);     // scene limit: the animation's pointer count
    EXPECT_EQ(pack_get32(out, 68), 1234u);  // stored texture pack
    EXPECT_EQ(pack_get32(out, 72), sources.texture_pack.size());
    EXPECT_EQ(pack_get32(out, 76), 567u);
    EXPECT_EQ(pack_get32(out, 80), sources.animation.size());
    // The body alone is counted here, while offset 80 counts the animation file with its 4-byte
    // length prefix.
    EXPECT_EQ(pack_get32(out, 88), body.size());
    for (std::uint64_t at = 96; at < 224; ++at) EXPECT_EQ(out[at], 0) << at;

    FrontendPreviewPack pack;
    ASSERT_TRUE(parse_frontend_preview_pack(out.data(), out.size(), pack, &error)) << error;
    ASSERT_EQ(pack.textures.size(), 3u);
    // Textures are listed by first use, not by page number, and keep the page number as their id.
    const std::uint32_t order[] = {3, 0, 4};
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(pack.textures[t].id, order[t]);
        EXPECT_EQ(pack.textures[t].width, kPages[order[t]].width);
        EXPECT_EQ(pack.textures[t].data, dds_data(kPages[order[t]]));
    }
    ASSERT_EQ(pack.scenes.size(), 9u);
    ASSERT_EQ(pack.draws.size(), 9u);
    for (std::uint32_t s = 0; s < 9; ++s) {
        // Scene ids are a fixed base plus the scene's position, so scene 8 has 0x2F0008. With one
        // draw per scene, first_draw equals the scene number and the index within the scene is 0.
        EXPECT_EQ(pack.scenes[s].id, 0x2F0000 + s);
        EXPECT_EQ(pack.scenes[s].first_draw, s);
        EXPECT_EQ(pack.scenes[s].draw_count, 1u);
        EXPECT_EQ(pack.draws[s].index, 0u);
    }
    // Scene 1: the footage corner (w, 0) = (8, 0) turned a quarter lands at
    // the layer's position plus (0, 8), then moved down 50 by its parent.
    const FrontendPreviewDraw& turned = pack.draws[1];
    EXPECT_EQ(turned.texture_id, 0u);
    // Corners are x, y pairs in the order (0, 0), (8, 0), (8, 4), (0, 4). A quarter turn takes (x,
    // y) to (-y, x), so (8, 4) becomes (-4, 8); adding 100 across and 50 down gives (96, 58).
    const float expected[8] = {100, 50, 100, 58, 96, 58, 96, 50};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(turned.corners[i], expected[i], 1e-4) << i;
    EXPECT_EQ(pack.animation_source, body);

    // The animation view reproduces the flattened draws.
    GameUiPack view;
    // The view is indexed by page number, unlike the pack's list by first use. Page 4 therefore
    // needs five slots although only three textures are present.
    ASSERT_TRUE(make_frontend_animation_view(pack, view, &error)) << error;
    EXPECT_EQ(view.scene_count, 9u);
    ASSERT_EQ(view.textures.size(), 5u);
    EXPECT_EQ(view.textures[4].width, 64u);
    EXPECT_EQ(view.textures[1].width, 0u);  // unused page: no slot data
}

// Halves tell the rounding rules apart: 0.5 must give 1 and 2.5 must give 3, where rounding to
// even would give 0 and 2. 1.49 gives 1, and 4096 is the largest value accepted.
TEST(StartLoading, CropRoundsHalvesAwayFromZeroAndAcceptsTheLimit) {
    SprAniPlan plan = start_animation();
    plan.scenes[0] = simple_scene(3, 1, 1, {0.5f, 1.49f, 4096.0f, 2.5f});
    std::vector<std::uint8_t> out;
    std::string error;
    ASSERT_TRUE(build_start_loading_pack(sources_of(kPages, sprani_body(plan)), out, &error)) << error;
    // Offset 48 of the header holds the position of the draw table. Its first record is scene 0's
    // draw, with the four crop values in a row from byte 4.
    const std::uint64_t draws = pack_get32(out, 48);
    EXPECT_EQ(pack_get32(out, draws + 4), 1u);
    EXPECT_EQ(pack_get32(out, draws + 8), 1u);
    EXPECT_EQ(pack_get32(out, draws + 12), 4096u);
    EXPECT_EQ(pack_get32(out, draws + 16), 3u);
}

// A page used again after a later one is listed once, where it was first used.
TEST(StartLoading, APageUsedAgainAfterAnotherIsListedOnce) {
    SprAniPlan plan = start_animation();
    // Pages are now used in the order 3, 0, 4 and so on, then 0 again. The last draw must refer
    // back to the existing entry instead of adding a fourth texture.
    plan.scenes[8] = simple_scene(0, 8, 4, {0, 0, 8, 4});
    std::vector<std::uint8_t> out;
    std::string error;
    ASSERT_TRUE(build_start_loading_pack(sources_of(kPages, sprani_body(plan)), out, &error)) << error;
    FrontendPreviewPack pack;
    ASSERT_TRUE(parse_frontend_preview_pack(out.data(), out.size(), pack, &error)) << error;
    ASSERT_EQ(pack.textures.size(), 3u);
    EXPECT_EQ(pack.textures[0].id, 3u);
    EXPECT_EQ(pack.textures[1].id, 0u);
    EXPECT_EQ(pack.textures[2].id, 4u);
    ASSERT_EQ(pack.draws.size(), 9u);
    EXPECT_EQ(pack.draws[8].texture_id, 0u);
}

// A chain of components each with `fan` layers naming the one below.
SprAniScene fan_scene(int fan, int levels) {
    // The simple scene supplies component 0, so the loop adds levels - 1 more, each naming the one
    // before it. The last one added is the outermost.
    SprAniScene scene = simple_scene(0, 4, 4, {0, 0, 4, 4});
    // Without frames the deepest component draws nothing. A wide fan then produces no draws, so a
    // limit on draws alone could not end the walk through its layers.
    scene.footage[0].frames.clear();
    for (int i = 1; i < levels; ++i) {
        SprAniLayer layer;
        layer.component = i - 1;
        scene.components.push_back(SprAniComponent{std::vector<SprAniLayer>(fan, layer), {}, {}});
    }
    return scene;
}

// A chain of `levels` components, one layer each, whose deepest shows page 4.
SprAniScene drawn_chain(int levels) {
    // A fan of 1 gives a plain chain, and the frame put back yields exactly one draw. A chain of
    // 65 components has 64 steps from the outermost to the deepest.
    SprAniScene scene = fan_scene(1, levels);
    scene.footage[0].frames.push_back(SprAniFrame{4, 0, 0, 4, 4});
    return scene;
}

TEST(StartLoading, LimitsThatPass) {
    // These cases sit on the accepted edge, and their neighbours are in the refusals: 4096 against
    // 4097 or 0 for scene sides, 64 levels against 65, and 4096 against 4096.5 for crops. The last
    // case also shows that a crop may reach far beyond its page, since page 4 is only 64 x 32.
    const struct {
        const char* name;
        std::function<void(SprAniPlan&)> change;
    } cases[] = {
        {"a scene of 4,096 x 4,096", [](SprAniPlan& a) { a.scenes[5].width = 4096; a.scenes[5].height = 4096; }},
        {"a scene of 1 x 1", [](SprAniPlan& a) { a.scenes[5].width = 1; a.scenes[5].height = 1; }},
        {"components nested 64 deep", [](SprAniPlan& a) { a.scenes[6] = drawn_chain(65); }},
        {"crop from 0 to 4,096", [](SprAniPlan& a) { a.scenes[7] = simple_scene(4, 4, 4, {0, 0, 4096, 4096}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SprAniPlan animation = start_animation();
        c.change(animation);
        std::vector<std::uint8_t> out;
        std::string error;
        EXPECT_TRUE(build_start_loading_pack(sources_of(kPages, sprani_body(animation)), out, &error)) << error;
        EXPECT_EQ(pack_get32(out, 32), 9u);  // one draw per scene
    }
}

struct BuildRefusal {
    const char* name;
    // Runs first and changes the plans, for faults that the pack writers can still write out.
    std::function<void(std::vector<DdsPagePlan>&, SprAniPlan&)> plan;
    // Runs on the finished files, for faults that need a particular field overwritten. Layout
    // offsets count from the start of the body, so a position in the animation file is the offset
    // plus 4 for the length prefix.
    std::function<void(StartLoadingSources&, const SprAniLayout&)> bytes;
    const char* message;
};

// A refused build must give the exact message and leave the output alone. Since the messages are
// exact, moving a check ahead of another in the builder can change which one a case receives.
TEST(StartLoading, Refusals) {
    // Stand for "no change" in the step that a case doesn't use: this one for the files, the next
    // for the plans.
    const auto none = [](StartLoadingSources&, const SprAniLayout&) {};
    const auto keep = [](std::vector<DdsPagePlan>&, SprAniPlan&) {};
    // Scene 4 is an ordinary scene showing page 4, so changing its only frame reaches the crop and
    // texture checks with everything before it valid.
    auto footage_frame = [](SprAniPlan& s) -> SprAniFrame& { return s.scenes[4].footage[0].frames[0]; };
    const BuildRefusal cases[] = {
        {"a sixth page, before the animation is looked at",
         [](auto& p, auto&) { p.push_back({4, 4, "DXT1"}); },
         [](StartLoadingSources& s, const SprAniLayout&) { s.animation.clear(); }, "unexpected SprAni DDS count"},
        {"a mipmapped page", [](auto& p, auto&) { p[2].data_bytes = 256 + 64; }, none,
         "SprAni DDS pages are not contiguous top-level images"},
        {"animation of 7 bytes", keep, [](StartLoadingSources& s, const SprAniLayout&) { s.animation.resize(7); },
         "unexpected SprAni animation wrapper"},
        {"length prefix", keep, [](StartLoadingSources& s, const SprAniLayout&) { s.animation[0] ^= 1; },
         "unexpected SprAni animation wrapper"},
        {"pointer table of 4 bytes", keep, [](StartLoadingSources& s, const SprAniLayout&) { pack_put32(s.animation, 4, 4); },
         "invalid SprAni scene pointer table"},
        {"pointer table size not a multiple of 4", keep,
         [](StartLoadingSources& s, const SprAniLayout&) { pack_put32(s.animation, 4, 42); },
         "invalid SprAni scene pointer table"},
        {"pointer table beyond the body", keep,
         [](StartLoadingSources& s, const SprAniLayout&) {
             // The file is four bytes longer than the body because of the prefix, so this size is
             // just past what the body can hold.
             pack_put32(s.animation, 4, static_cast<std::uint32_t>(s.animation.size()));
         },
         "invalid SprAni scene pointer table"},
        {"terminator", [](auto&, SprAniPlan& a) { a.terminator = 7; }, none, "SprAni scene terminator mismatch"},
        {"eight scenes", [](auto&, SprAniPlan& a) { a.scenes.pop_back(); }, none, "SprAni scene token out of range"},
        {"scene pointer outside", keep,
         [](StartLoadingSources& s, const SprAniLayout&) { pack_put32(s.animation, 4 + 4 * 3, 0x7FFFFFFF); },
         "SprAni scene pointer out of range"},
        {"scene pointer 8 bytes before the end", keep,
         [](StartLoadingSources& s, const SprAniLayout&) {
             // Taking off 4 turns the file size into the body size, and 8 more puts the scene that
             // far before the end. The pointer itself lies inside the body, but a scene record has
             // a table pointer at byte 12, so it can't fit in the 8 bytes left.
             pack_put32(s.animation, 4 + 4 * 3, static_cast<std::uint32_t>(s.animation.size() - 4 - 8));
         },
         "SprAni scene pointer out of range"},
        {"no components", keep,
         [](StartLoadingSources& s, const SprAniLayout& l) { pack_put32(s.animation, 4 + l.scene[2], 0); },
         "invalid SprAni scene"},
        {"scene width 0", [](auto&, SprAniPlan& a) { a.scenes[5].width = 0; }, none, "invalid SprAni scene"},
        {"scene height 4097", [](auto&, SprAniPlan& a) { a.scenes[5].height = 4097; }, none, "invalid SprAni scene"},
        {"scene width 4097", [](auto&, SprAniPlan& a) { a.scenes[5].width = 4097; }, none, "invalid SprAni scene"},
        {"scene height 0", [](auto&, SprAniPlan& a) { a.scenes[5].height = 0; }, none, "invalid SprAni scene"},
        {"component table outside", keep,
         [](StartLoadingSources& s, const SprAniLayout& l) { pack_put32(s.animation, 4 + l.scene[6] + 4, 0xFFFFFF); },
         "invalid SprAni scene"},
        {"footage table outside", keep,
         [](StartLoadingSources& s, const SprAniLayout& l) { pack_put32(s.animation, 4 + l.scene[6] + 12, 0xFFFFFF); },
         "invalid SprAni scene"},
        {"a component that contains itself",
         [](auto&, SprAniPlan& a) {
             // The simple scene has component 0 only, so the one added here gets index 1 and its
             // layer names itself. The walk has to stop instead of going round forever.
             SprAniLayer self;
             self.component = 1;
             a.scenes[7].components.push_back(SprAniComponent{{self}, {}, {}});
         },
         none, "SprAni component pointer invalid"},
        {"layers that all name the next component", [](auto&, SprAniPlan& a) { a.scenes[8] = fan_scene(8, 40); }, none,
         "SprAni component pointer invalid"},
        {"components nested 65 deep", [](auto&, SprAniPlan& a) { a.scenes[6] = drawn_chain(66); }, none,
         "SprAni component pointer invalid"},
        {"layer table outside", [](auto&, SprAniPlan& a) { a.scenes[3].components[0].raw_layer_table = 0xFFFFF0; },
         none, "SprAni layer table invalid"},
        {"layer source in no table", [](auto&, SprAniPlan& a) { a.scenes[3].components[0].layers[0].raw_source = 1; },
         none, "SprAni layer source invalid"},
        {"layer source inside a component", keep,
         [](StartLoadingSources& s, const SprAniLayout& l) {
             // Byte 8 of a layer holds its source. The value points into a real component but 4
             // bytes past its start, which shows that a source must match the start of a record
             // and not merely fall within the table.
             pack_put32(s.animation, 4 + l.layer[3][0][0] + 8, l.component[3][0] + 4);
         },
         "SprAni layer source invalid"},
        {"layer source inside a footage", keep,
         [](StartLoadingSources& s, const SprAniLayout& l) {
             pack_put32(s.animation, 4 + l.layer[3][0][0] + 8, l.footage[3][0] + 4);
         },
         "SprAni layer source invalid"},
        {"frame pointer outside", [](auto&, SprAniPlan& a) { a.scenes[3].footage[0].raw_frame_table = 0xFFFFF0; },
         none, "SprAni frame pointer invalid"},
        {"crop 4096.5", [&](auto&, SprAniPlan& a) { footage_frame(a).x1 = 4096.5f; }, none, "SprAni crop invalid"},
        {"negative crop", [&](auto&, SprAniPlan& a) { footage_frame(a).y0 = -0.5f; }, none, "SprAni crop invalid"},
        {"NaN crop", [&](auto&, SprAniPlan& a) { footage_frame(a).y1 = kNaN; }, none, "SprAni crop invalid"},
        {"texture 5", [&](auto&, SprAniPlan& a) { footage_frame(a).texture = 5; }, none, "SprAni draw texture outside XST"},
        {"more than 24 MiB",
         [](std::vector<DdsPagePlan>& p, SprAniPlan& a) {
             // A 4096 x 4096 DXT1 page is 1024 x 1024 blocks of 8 bytes, or 8 MiB. Three make
             // exactly 24 MiB, so pages 3 and 4 and the pack's own tables take it over the limit.
             for (int i = 0; i < 3; ++i) p[i] = DdsPagePlan{4096, 4096, "DXT1"};
             // Only pages that a scene shows are put in the pack, so each of the three large ones
             // needs a scene. Scenes 0 and 5 to 8 go on using pages 3 and 4.
             for (int i = 0; i < 3; ++i) a.scenes[2 + i] = simple_scene(i, 4, 4, {0, 0, 4, 4});
         },
         none, "generated frontend cache exceeds limit"},
    };
    for (const BuildRefusal& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DdsPagePlan> pages = kPages;
        SprAniPlan animation = start_animation();
        // The order matters: the plan must be changed before the body is written, and the layout
        // is filled by that writing, so the byte patch can only come afterwards.
        c.plan(pages, animation);
        SprAniLayout layout;
        const std::vector<std::uint8_t> body = sprani_body(animation, &layout);
        StartLoadingSources sources = sources_of(pages, body);
        c.bytes(sources, layout);
        // Recognisable bytes, compared after the call to show that a failed build writes nothing
        // to the output.
        std::vector<std::uint8_t> out = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(build_start_loading_pack(sources, out, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3}));
    }
}

// ---- through the installation ---------------------------------------------------------

TEST(StartLoading, FromTheInstallation) {
    // The store route must give the same bytes as building directly from the same data. That
    // covers both the unpacking and the sizes the store passes on.
    SyntheticInstall install;
    const std::vector<std::uint8_t> textures = xst_pack(kPages);
    const std::vector<std::uint8_t> animation = sprani_file(sprani_body(start_animation()));
    install.write_sz(kStartLoadingTexturePath, textures);
    install.write_sz(kStartLoadingAnimationPath, animation);
    RetailAssetStore store;
    std::string error;
    ASSERT_TRUE(retail_asset_store_open(store, install.root(), &error)) << error;
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(build_retail_start_loading(store, out, &error)) << error;

    StartLoadingSources sources;
    sources.texture_pack = textures;
    // The stored size is the compressed length. It goes into the pack header, so the comparison
    // would fail if the store route passed the unpacked size instead.
    sources.texture_stored_size = zlib_compress(textures).size();
    sources.animation = animation;
    sources.animation_stored_size = zlib_compress(animation).size();
    std::vector<std::uint8_t> direct;
    ASSERT_TRUE(build_start_loading_pack(sources, direct, &error)) << error;
    EXPECT_EQ(out, direct);

    install.remove(kStartLoadingAnimationPath);
    // A second store is opened after the removal, so the outcome can't rest on anything the first
    // one has already read.
    RetailAssetStore fresh;
    ASSERT_TRUE(retail_asset_store_open(fresh, install.root(), &error)) << error;
    std::vector<std::uint8_t> kept = {9};
    EXPECT_FALSE(build_retail_start_loading(fresh, kept, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(kept, std::vector<std::uint8_t>{9});
}

TEST(FrontendAnimations, LoadRetailSprani) {
    SyntheticInstall install;
    SprAniPlan kova;
    kova.scenes.push_back(simple_scene(0, 4, 4, {0, 0, 4, 4}));
    // The table has 224 pointers although the plan describes a single scene. The count given to
    // the loader must go with this table, not with the number of scenes in the plan.
    kova.pointer_count = 224;
    const std::vector<std::uint8_t> body = sprani_body(kova);
    install.write_sz("Sprani/ani_SPRANI_KOVA_FE_CVT.sz", sprani_file(body));
    // The last of two scenes has no width.
    SprAniPlan etc;
    etc.scenes = {simple_scene(0, 4, 4, {0, 0, 4, 4}), simple_scene(0, 4, 4, {0, 0, 4, 4})};
    etc.scenes[1].width = 0;
    const std::vector<std::uint8_t> etc_body = sprani_body(etc);
    install.write_sz("Sprani/ani_SPRANI_ETC_CVT.sz", sprani_file(etc_body));
    std::vector<std::uint8_t> wrapped = sprani_file(body);
    // Flipping one bit changes the length prefix by 4, so it no longer agrees with the bytes that
    // follow.
    wrapped[0] ^= 4;
    install.write_sz("Sprani/ani_SPRANI_BAD_CVT.sz", wrapped);
    // Seven bytes whose prefix counts the three after it: too short to hold a
    // pointer table, whatever the prefix says.
    install.write_sz("Sprani/ani_SPRANI_SHORT_CVT.sz", std::vector<std::uint8_t>{3, 0, 0, 0, 0xA1, 0xB2, 0xC3});

    RetailAssetStore store;
    std::string error;
    ASSERT_TRUE(retail_asset_store_open(store, install.root(), &error)) << error;
    GameUiPack pack;
    // Old textures are left in the pack to show that loading an animation clears them.
    pack.textures.resize(3);
    ASSERT_TRUE(load_retail_sprani(store, "KOVA_FE", 224, pack, &error)) << error;
    EXPECT_TRUE(pack.textures.empty());
    EXPECT_EQ(pack.animation, body);
    EXPECT_EQ(pack.scene_count, 224u);

    // The same pack goes through all the calls from here on, so each check depends on what the
    // calls before it left. This failure comes after the new animation has been stored, and a
    // false result therefore doesn't mean that the pack is unchanged.
    EXPECT_FALSE(load_retail_sprani(store, "ETC", 2, pack, &error));
    EXPECT_EQ(error, "ETC animation scenes invalid");
    EXPECT_EQ(pack.animation, etc_body);  // kept either way
    EXPECT_EQ(pack.scene_count, 2u);

    // A bad wrapper is refused before the pack is touched, so the ETC animation from the previous
    // call is still there.
    EXPECT_FALSE(load_retail_sprani(store, "BAD", 224, pack, &error));
    EXPECT_EQ(error, "BAD animation wrapper invalid");
    EXPECT_EQ(pack.animation, etc_body);

    EXPECT_FALSE(load_retail_sprani(store, "SHORT", 1, pack, &error));
    EXPECT_EQ(error, "SHORT animation wrapper invalid");
    EXPECT_EQ(pack.animation, etc_body);

    // The file is the one that loaded above; a scene count of 0 is enough to have it refused.
    EXPECT_FALSE(load_retail_sprani(store, "KOVA_FE", 0, pack, &error));
    EXPECT_EQ(error, "KOVA_FE animation scenes invalid");
    EXPECT_FALSE(load_retail_sprani(store, "MISSING", 1, pack, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
