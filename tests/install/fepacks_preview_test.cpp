// The frontend preview-pack family: every member's round trip, the
// refusals, the scene lookup, the animation view and the file loader.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "install/preview_pack.h"
#include "support/pack_writers_frontend.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora::platform;
using namespace velora::test_support;

// Builds preview packs in memory and runs them through the parser, the scene lookup, the animation
// view and the file loader. Data starts as a plan from preview_plan, becomes bytes in
// write_preview_pack and comes back as a FrontendPreviewPack. A change to the plan goes through
// the writer, so offsets and checksums follow it; a change to the bytes comes later and leaves the
// pack disagreeing with itself. make_frontend_animation_view then takes a parsed pack, evaluates
// its animation source and compares the result with the stored draws. Failure tests also check
// that the caller's output keeps its earlier contents.
const char* const kTags[] = {"VLRFEP3", "VLRFEP4", "VLRFEP5", "VLRFEP6", "VLRLDP1", "VLRLDP2"};

// Decides which branch the round trip takes: these three members give an animation view, the
// others must be refused with "frontend animation absent".
bool has_animation(const std::string& tag) { return tag == "VLRFEP5" || tag == "VLRFEP6" || tag == "VLRLDP2"; }

// Compares the parsed pack with the plan it was written from, then asks for the animation view of
// the same pack. SCOPED_TRACE puts the tag in a failure message, since the assertions are shared
// by six members.
TEST(PreviewPack, RoundTripOfEveryMember) {
    for (const std::string tag : kTags) {
        SCOPED_TRACE(tag);
        PreviewPackPlan plan = preview_plan(tag);
        // Four different values show up any exchange of positions. None may be zero, because the
        // parser refuses a pack with a zero source size.
        plan.source_sizes = {11, 22, 33, 44};
        const std::vector<std::uint8_t> bytes = write_preview_pack(plan);
        FrontendPreviewPack pack;
        // Text left from an earlier call must be gone after a successful parse, so the string
        // starts non-empty.
        std::string error = "stale";
        ASSERT_TRUE(parse_frontend_preview_pack(bytes.data(), bytes.size(), pack, &error)) << error;
        EXPECT_TRUE(error.empty());
        EXPECT_EQ(pack.texture_id_limit, plan.texture_id_limit);
        EXPECT_EQ(pack.scene_limit, plan.scene_limit);
        EXPECT_EQ(pack.source_sizes, plan.source_sizes);
        ASSERT_EQ(pack.textures.size(), plan.textures.size());
        for (std::size_t t = 0; t < plan.textures.size(); ++t) {
            EXPECT_EQ(pack.textures[t].id, plan.textures[t].id);
            EXPECT_EQ(pack.textures[t].format, 1u);
            EXPECT_EQ(pack.textures[t].data.size(), 8u);
        }
        ASSERT_EQ(pack.scenes.size(), plan.scenes.size());
        for (std::size_t s = 0; s < plan.scenes.size(); ++s) {
            EXPECT_EQ(pack.scenes[s].id, plan.scenes[s].id);
            EXPECT_EQ(pack.scenes[s].first_draw, plan.scenes[s].first_draw);
            EXPECT_EQ(pack.scenes[s].draw_count, plan.scenes[s].draw_count);
        }
        ASSERT_EQ(pack.draws.size(), plan.draws.size());
        for (std::size_t d = 0; d < plan.draws.size(); ++d) {
            EXPECT_EQ(pack.draws[d].texture_id, plan.draws[d].texture_id);
            EXPECT_EQ(pack.draws[d].x1, plan.draws[d].x1);
            EXPECT_EQ(pack.draws[d].corners, plan.draws[d].corners);
            EXPECT_EQ(pack.draws[d].index, plan.draws[d].index);
        }
        EXPECT_EQ(pack.animation_source, plan.animation_source);

        GameUiPack view;
        // A marker value: success must replace it with the scene limit, and the refused members
        // must leave the 5 in place.
        view.scene_count = 5;
        if (has_animation(tag)) {
            ASSERT_TRUE(make_frontend_animation_view(pack, view, &error)) << error;
            EXPECT_EQ(view.scene_count, plan.scene_limit);
            // The view's textures are counted by the id limit and not by how many textures the
            // pack holds, so a texture id can serve directly as an index.
            EXPECT_EQ(view.textures.size(), plan.texture_id_limit);
            EXPECT_EQ(view.animation, plan.animation_source);
            EXPECT_EQ(view.textures[0].width, 4u);
            // The view carries texture dimensions for the crop checks but no pixel data; that
            // stays in the pack.
            EXPECT_TRUE(view.textures[0].blocks.empty());
        } else {
            EXPECT_FALSE(make_frontend_animation_view(pack, view, &error));
            EXPECT_EQ(error, "frontend animation absent");
            EXPECT_EQ(view.scene_count, 5u);
        }
    }
}

TEST(PreviewPack, SceneLookup) {
    const std::vector<std::uint8_t> bytes = write_preview_pack(preview_plan("VLRFEP3"));
    FrontendPreviewPack pack;
    ASSERT_TRUE(parse_frontend_preview_pack(bytes.data(), bytes.size(), pack, nullptr));
    const FrontendPreviewScene* scene = find_frontend_preview_scene(pack, 0x440096);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->first_draw, 15u);
    // An id the pack does not hold gives null rather than the nearest scene, so callers must test
    // the pointer.
    EXPECT_EQ(find_frontend_preview_scene(pack, 0x440097), nullptr);
    // Not possible in a valid pack, but the first of equal ids wins.
    pack.scenes[4].id = 0x440094;
    EXPECT_EQ(find_frontend_preview_scene(pack, 0x440094), &pack.scenes[0]);
    EXPECT_EQ(find_frontend_preview_scene(FrontendPreviewPack{}, 0), nullptr);
}

// One refused pack. The round starts from the valid plan for the tag, applies the first callback,
// writes, applies the second callback and expects exactly this message. A row that needs only one
// of the callbacks passes an empty one for the other.
struct PreviewRefusal {
    const char* name;
    const char* tag;
    std::function<void(PreviewPackPlan&)> plan;         // before writing
    std::function<void(std::vector<std::uint8_t>&)> bytes;  // after writing
    const char* message;
};

// Recomputes the animation source's checksum after its bytes or its size were edited. The offset
// is read at header byte 84, the size at 88, and the result goes to 92. Without this step the old
// checksum would cause a refusal of its own and hide the check a row is aimed at. The offset and
// size must already lie inside the buffer, as they are used unchecked.
void refresh_source_crc(std::vector<std::uint8_t>& b) {
    const std::uint32_t offset = pack_get32(b, 84), size = pack_get32(b, 88);
    pack_put32(b, 92, zlib_crc32_of(b.data() + offset, size));
}

// Checks which message a broken pack gets, and so also the order of the checks: where an edit
// upsets two rules, the expected text is that of the rule tested first.
TEST(PreviewPack, Refusals) {
    const auto no_plan = [](PreviewPackPlan&) {};
    const auto no_bytes = [](std::vector<std::uint8_t>&) {};
    const char* header = "frontend pack header mismatch";
    const char* texture = "frontend texture record mismatch";
    const char* scene = "frontend scene record mismatch";
    const char* draw = "frontend draw record mismatch";
    const char* corner = "frontend draw coordinate outside bounds";
    // Header positions used by the rows: version 8, header size 12, record sizes 20, 28 and 36,
    // draw count 32, table offsets 40, 44 and 48, texture data offset 52, total size 56, limits 60
    // and 64, animation offset, size and CRC 84, 88 and 92. The header takes 224 bytes, hence the
    // 223-byte case. Texture, scene and draw records take 32, 24 and 64 bytes, so their last words
    // sit at 28, 20 and 60. Adding one draw to the count therefore moves the texture data offset
    // by 64.
    const PreviewRefusal cases[] = {
        {"223 bytes", "VLRLDP1", no_plan, [](auto& b) { b.resize(223); }, "frontend pack size outside bounds"},
        {"above 24 MiB", "VLRLDP1", no_plan, [](auto& b) { b.resize(25165825); }, "frontend pack size outside bounds"},
        {"unknown tag", "VLRLDP1", no_plan, [](auto& b) { b[6] = '3'; }, "frontend pack magic mismatch"},
        {"version of another member", "VLRFEP4", no_plan, [](auto& b) { pack_put32(b, 8, 5); }, header},
        {"header size", "VLRFEP4", no_plan, [](auto& b) { pack_put32(b, 12, 225); }, header},
        {"six textures in a loading pack", "VLRLDP1",
         [](auto& s) {
             // Five copies bring the loading pack to six textures. The copies get ids of their own
             // so that no duplicate is involved, and the header message shows that the count is
             // tested before the texture records.
             for (std::uint32_t id = 1; id < 6; ++id) s.textures.push_back(s.textures[0]), s.textures.back().id = id;
         },
         no_bytes, header},
        {"eight scenes in a loading pack", "VLRLDP1", [](auto& s) { s.scenes.pop_back(); s.draws.pop_back(); },
         no_bytes, header},
        {"no draws", "VLRFEP4", [](auto& s) { s.draws.clear(); s.scenes[0].draw_count = 0; }, no_bytes, header},
        {"130 textures", "VLRFEP4",
         [](auto& s) {
             // 129 copies and the original make 130, one more than the number accepted in
             // LimitsThatPass.
             for (std::uint32_t id = 1; id < 130; ++id) s.textures.push_back(s.textures[0]), s.textures.back().id = id;
         },
         no_bytes, header},
        {"225 scenes", "VLRFEP4",
         [](auto& s) {
             // Adds 224 scenes to the first. Scene n starts at draw n and has one draw, so the
             // ranges stay contiguous and the count of 225 is what the header check meets.
             for (std::uint32_t n = 1; n < 225; ++n) {
                 s.scenes.push_back({0x440000 + n, 640, 480, n, 1});
                 // The copied index of 0 stays right here: a draw's index counts from zero within
                 // its scene, and these scenes have one draw each.
                 s.draws.push_back(s.draws[0]);
             }
         },
         no_bytes, header},
        {"10,001 draws", "VLRFEP6",
         [](auto& s) {
             for (std::uint32_t d = 1; d < 10001; ++d) {
                 s.draws.push_back(s.draws[0]);
                 // All the draws belong to scene 0, so each one needs its own position as its
                 // index.
                 s.draws.back().index = d;
             }
             s.scenes[0].draw_count = 10001;
         },
         no_bytes, header},
        {"27 draws in FEP3", "VLRFEP3",
         [](auto& s) { s.draws.push_back(s.draws.back()); s.draws.back().index = 2; s.scenes[8].draw_count = 3; },
         no_bytes, header},
        {"nine textures in FEP3", "VLRFEP3", [](auto& s) { s.textures.pop_back(); }, no_bytes, header},
        {"texture record size", "VLRFEP4", no_plan, [](auto& b) { pack_put32(b, 20, 36); }, header},
        {"scene record size", "VLRFEP4", no_plan, [](auto& b) { pack_put32(b, 28, 28); }, header},
        {"draw record size", "VLRFEP4", no_plan, [](auto& b) { pack_put32(b, 36, 60); }, header},
        {"texture table offset", "VLRFEP4", no_plan, [](auto& b) { pack_put32(b, 40, 228); }, header},
        {"draw table offset", "VLRFEP4", no_plan, [](auto& b) { pack_put32(b, 48, pack_get32(b, 48) + 4); }, header},
        {"texture data offset", "VLRFEP4", no_plan, [](auto& b) { pack_put32(b, 52, pack_get32(b, 52) + 4); },
         header},
        {"a draw more than the file holds", "VLRFEP4", no_plan,
         [](auto& b) { pack_put32(b, 32, pack_get32(b, 32) + 1); pack_put32(b, 52, pack_get32(b, 52) + 64); }, header},
        {"scene table offset", "VLRFEP4", no_plan, [](auto& b) { pack_put32(b, 44, pack_get32(b, 44) + 4); }, header},
        {"total size", "VLRFEP4", no_plan, [](auto& b) { pack_put32(b, 56, pack_get32(b, 56) + 1); }, header},
        {"texture id limit", "VLRFEP4", no_plan, [](auto& b) { pack_put32(b, 60, 128); }, header},
        {"scene limit", "VLRLDP2", no_plan, [](auto& b) { pack_put32(b, 64, 10); }, header},
        {"animation source below 900 bytes", "VLRFEP5",
         [](auto& s) { s.animation_source.resize(896); }, no_bytes, header},
        {"animation source short of the end", "VLRFEP5", no_plan,
         [](auto& b) { pack_put32(b, 88, pack_get32(b, 88) - 4); refresh_source_crc(b); }, header},
        {"animation source CRC", "VLRLDP2", no_plan, [](auto& b) { b.back() ^= 0x10; }, header},
        {"animation source in a pack without one", "VLRLDP1", no_plan, [](auto& b) { pack_put32(b, 88, 40); }, header},
        {"animation source past the end", "VLRFEP5", no_plan,
         [](auto& b) { pack_put32(b, 84, static_cast<std::uint32_t>(b.size()) + 4); }, header},
        {"animation offset in a pack without one", "VLRLDP1", no_plan, [](auto& b) { pack_put32(b, 84, 224); },
         header},
        {"animation CRC in a pack without one", "VLRLDP1", no_plan, [](auto& b) { pack_put32(b, 92, 0x8000'0001u); },
         header},
        {"a source size of zero", "VLRFEP4", [](auto& s) { s.source_sizes[2] = 0; }, no_bytes,
         "frontend source sizes missing"},
        {"texture id at the limit", "VLRLDP2",
         [](auto& s) { s.textures[0].id = 5; for (auto& d : s.draws) d.texture_id = 5; }, no_bytes, texture},
        {"FEP3 texture ids out of order", "VLRFEP3", [](auto& s) { std::swap(s.textures[0], s.textures[1]); },
         no_bytes, texture},
        {"two textures with one id", "VLRFEP4",
         [](auto& s) { s.textures.push_back(s.textures[0]); }, no_bytes, texture},
        {"texture width 0", "VLRFEP4", [](auto& s) { s.textures[0].width = 0; s.textures[0].data.resize(8); },
         no_bytes, texture},
        {"texture height 2,049", "VLRFEP4", [](auto& s) { s.textures[0].height = 2049; }, no_bytes, texture},
        {"texture width 2,049", "VLRFEP4", [](auto& s) { s.textures[0].width = 2049; }, no_bytes, texture},
        {"texture height 0", "VLRFEP4", [](auto& s) { s.textures[0].height = 0; s.textures[0].data.resize(8); },
         no_bytes, texture},
        {"texture format 4", "VLRFEP4", [](auto& s) { s.textures[0].format = 4; }, no_bytes, texture},
        {"fourth FEP3 texture of format 0", "VLRFEP3", [](auto& s) { s.textures[3].format = 0; }, no_bytes, texture},
        {"texture data cut short", "VLRLDP1", no_plan,
         [](auto& b) { b.resize(b.size() - 4); pack_put32(b, 56, static_cast<std::uint32_t>(b.size())); }, texture},
        {"texture data size", "VLRFEP4", [](auto& s) { s.textures[0].data.resize(16, 0x80); }, no_bytes, texture},
        {"texture data offset", "VLRFEP4", no_plan, [](auto& b) { pack_put32(b, 224 + 16, pack_get32(b, 224 + 16) + 1); },
         texture},
        {"texture last word", "VLRFEP4", no_plan, [](auto& b) { pack_put32(b, 224 + 28, 1); }, texture},
        {"texture CRC", "VLRFEP4", no_plan, [](auto& b) { pack_put32(b, 224 + 24, pack_get32(b, 224 + 24) ^ 1); }, texture},
        {"loading scene id", "VLRLDP1", [](auto& s) { s.scenes[0].id = 0x2F0001; }, no_bytes, scene},
        {"FEP3 scene id", "VLRFEP3", [](auto& s) { s.scenes[8].id = 0x440091; }, no_bytes, scene},
        {"FEP4 scene ids not increasing", "VLRFEP4",
         [](auto& s) {
             // Repeats the id 0x440000 instead of going above it. The new scene starts at draw 1
             // and the next line supplies that draw, which leaves the id order as the fault.
             s.scenes.push_back({0x440000, 640, 480, 1, 1});
             s.draws.push_back(s.draws[0]);
         },
         no_bytes, scene},
        {"FEP4 scene id 224", "VLRFEP4", [](auto& s) { s.scenes[0].id = 0x440000 + 224; }, no_bytes, scene},
        {"FEP4 scene id below the first", "VLRFEP4", [](auto& s) { s.scenes[0].id = 0x43FFFF; }, no_bytes, scene},
        {"FEP6 scene id 224", "VLRFEP6", [](auto& s) { s.scenes[0].id = 0x440000 + 224; }, no_bytes, scene},
        {"FEP4 scene of 640 x 481", "VLRFEP4", [](auto& s) { s.scenes[0].height = 481; }, no_bytes, scene},
        {"FEP6 scene of 0 x 1", "VLRFEP6", [](auto& s) { s.scenes[0].width = 0; s.scenes[0].height = 1; },
         no_bytes, scene},
        {"FEP6 scene of 1 x 0", "VLRFEP6", [](auto& s) { s.scenes[0].width = 1; s.scenes[0].height = 0; },
         no_bytes, scene},
        {"FEP6 scene of 1 x 4,097", "VLRFEP6", [](auto& s) { s.scenes[0].width = 1; s.scenes[0].height = 4097; },
         no_bytes, scene},
        {"FEP5 scene of 800 x 600", "VLRFEP5", [](auto& s) { s.scenes[0].width = 800; s.scenes[0].height = 600; },
         no_bytes, scene},
        {"FEP5 scene of 800 x 600 without draws", "VLRFEP5",
         [](auto& s) { s.scenes.push_back({0x440001, 800, 600, 1, 0}); }, no_bytes, scene},
        {"FEP6 scene of 4,097 x 1", "VLRFEP6", [](auto& s) { s.scenes[0].width = 4097; s.scenes[0].height = 1; },
         no_bytes, scene},
        {"first draw not 0", "VLRLDP1", [](auto& s) { s.scenes[0].first_draw = 1; }, no_bytes, scene},
        {"scene without draws outside FEP6", "VLRLDP1",
         [](auto& s) {
             // Empties scene 1 and moves the later scenes down by one draw: scene 2 starts at 1
             // and scene 8 at 7. The ranges remain contiguous, so the empty scene itself is what
             // gets refused. The ninth draw is now covered by no scene, but that check comes after
             // the scene records.
             s.scenes[1].draw_count = 0;
             s.scenes[1].first_draw = 1;
             for (int i = 2; i < 9; ++i) s.scenes[i].first_draw = static_cast<std::uint32_t>(i - 1);
         },
         no_bytes, scene},
        {"draws past the table", "VLRLDP1", [](auto& s) { s.scenes[8].draw_count = 2; }, no_bytes, scene},
        {"scene last word", "VLRFEP4", no_plan, [](auto& b) { pack_put32(b, pack_get32(b, 44) + 20, 1); }, scene},
        {"draws no scene covers", "VLRFEP4",
         [](auto& s) { s.draws.push_back(s.draws[0]); }, no_bytes, "frontend scene draw coverage mismatch"},
        {"draw of an unknown texture", "VLRFEP4", [](auto& s) { s.draws[0].texture_id = 1; }, no_bytes, draw},
        {"empty crop", "VLRFEP4", [](auto& s) { s.draws[0].x0 = 4; }, no_bytes, draw},
        {"crop past the texture", "VLRFEP4", [](auto& s) { s.draws[0].y1 = 5; }, no_bytes, draw},
        {"crop past the texture's width", "VLRFEP4", [](auto& s) { s.draws[0].x1 = 5; }, no_bytes, draw},
        {"crop of no height", "VLRFEP4", [](auto& s) { s.draws[0].y0 = 4; }, no_bytes, draw},
        {"draw word 56", "VLRFEP4", no_plan, [](auto& b) { pack_put32(b, pack_get32(b, 48) + 56, 0x100u); }, draw},
        {"draw index", "VLRFEP4", [](auto& s) { s.draws[0].index = 1; }, no_bytes, draw},
        {"draw last words", "VLRFEP4", no_plan, [](auto& b) { pack_put32(b, pack_get32(b, 48) + 60, 1); }, draw},
        {"corner 4,096.5", "VLRLDP2", [](auto& s) { s.draws[3].corners[5] = 4096.5f; }, no_bytes, corner},
        {"corner -4,097", "VLRFEP4", [](auto& s) { s.draws[0].corners[0] = -4097; }, no_bytes, corner},
        {"corner 8,192.5 in FEP6", "VLRFEP6", [](auto& s) { s.draws[0].corners[7] = 8192.5f; }, no_bytes, corner},
        {"NaN corner", "VLRFEP6", [](auto& s) { s.draws[0].corners[2] = std::nanf(""); }, no_bytes, corner},
        {"byte after the texture data", "VLRLDP1", no_plan,
         [](auto& b) { b.push_back(0); pack_put32(b, 56, static_cast<std::uint32_t>(b.size())); },
         "frontend pack trailing bytes"},
        {"gap before the animation source", "VLRFEP6", no_plan,
         [](auto& b) {
             // Puts one byte between the texture data and the animation source. The source offset
             // and the total size are then corrected, and the source's own bytes and checksum are
             // unchanged, so the header still passes and the gap is found only when the end of the
             // texture data is compared with the start of the source.
             const std::uint32_t at = pack_get32(b, 84);
             b.insert(b.begin() + at, 0);
             pack_put32(b, 84, at + 1);
             pack_put32(b, 56, static_cast<std::uint32_t>(b.size()));
         },
         "frontend pack trailing bytes"},
        {"pointer table size word", "VLRFEP5", no_plan,
         [](auto& b) { pack_put32(b, pack_get32(b, 84), 896); refresh_source_crc(b); }, "KOVA_FE animation pointer table mismatch"},
        {"pointer table terminator", "VLRLDP2", no_plan,
         [](auto& b) { pack_put32(b, pack_get32(b, 84) + 36, 8); refresh_source_crc(b); },
         "KOVA_FE animation pointer table mismatch"},
    };
    for (const PreviewRefusal& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewPackPlan plan = preview_plan(c.tag);
        c.plan(plan);
        std::vector<std::uint8_t> bytes = write_preview_pack(plan);
        c.bytes(bytes);
        FrontendPreviewPack pack;
        pack.scene_limit = 3;  // a failed parse leaves the pack as it was
        std::string error;
        EXPECT_FALSE(parse_frontend_preview_pack(bytes.data(), bytes.size(), pack, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(pack.scene_limit, 3u);
    }
    FrontendPreviewPack pack;
    std::string error;
    // The length of 1,000 is within the accepted sizes, so this refusal comes from the null
    // pointer, which shares the size message.
    EXPECT_FALSE(parse_frontend_preview_pack(nullptr, 1000, pack, &error));
    EXPECT_EQ(error, "frontend pack size outside bounds");
}

// The accepted side of limits that Refusals crosses: 4,096 against 4,096.5 for a corner, 8,192
// against 8,192.5 in FEP6, 129 against 130 textures, 224 against 225 scenes, 10,000 against 10,001
// draws. When a limit moves, both tests need the new number.
TEST(PreviewPack, LimitsThatPass) {
    const struct {
        const char* name;
        const char* tag;
        std::function<void(PreviewPackPlan&)> plan;
    } cases[] = {
        {"corner 4,096 in a loading pack", "VLRLDP2", [](auto& s) { s.draws[0].corners[1] = -4096.0f; }},
        {"corner 8,192 in FEP6", "VLRFEP6", [](auto& s) { s.draws[0].corners[6] = 8192.0f; }},
        {"FEP6 scene of 800 x 600 without draws", "VLRFEP6",
         [](auto& s) { s.scenes.push_back({0x440001, 800, 600, 1, 0}); }},
        {"texture of 2,048 x 2,048", "VLRFEP4",
         [](auto& s) { s.textures[0].width = 2048; s.textures[0].height = 2048; }},
        {"texture ids up to 128", "VLRFEP4",
         [](auto& s) { s.textures.push_back(s.textures[0]); s.textures.back().id = 128; }},
        {"129 textures", "VLRFEP5",
         [](auto& s) {
             // Gives ids 1 to 128 to the copies, so the count and the highest id reach their
             // limits together.
             for (std::uint32_t id = 1; id < 129; ++id) s.textures.push_back(s.textures[0]), s.textures.back().id = id;
         }},
        {"224 scenes", "VLRFEP4",
         [](auto& s) {
             // The last id added is 0x440000 + 223, the highest one FEP4 accepts; 224 is refused
             // as a scene record.
             for (std::uint32_t n = 1; n < 224; ++n) {
                 s.scenes.push_back({0x440000 + n, 640, 480, n, 1});
                 s.draws.push_back(s.draws[0]);
             }
         }},
        {"10,000 draws", "VLRFEP6",
         [](auto& s) {
             for (std::uint32_t d = 1; d < 10000; ++d) {
                 s.draws.push_back(s.draws[0]);
                 s.draws.back().index = d;
             }
             s.scenes[0].draw_count = 10000;
         }},
        {"FEP6 scene of 4,096 x 1", "VLRFEP6", [](auto& s) { s.scenes[0].width = 4096; s.scenes[0].height = 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewPackPlan plan = preview_plan(c.tag);
        c.plan(plan);
        const std::vector<std::uint8_t> bytes = write_preview_pack(plan);
        FrontendPreviewPack pack;
        std::string error;
        EXPECT_TRUE(parse_frontend_preview_pack(bytes.data(), bytes.size(), pack, &error)) << error;
    }
}

// ---- the animation view -------------------------------------------------------------

// A FEP5 pack whose scene 0 shows textures 0 then 1 (layers are walked last
// first), with the flattened draws given.
PreviewPackPlan two_layer_pack(std::vector<std::uint32_t> draw_textures) {
    PreviewPackPlan plan = preview_plan("VLRFEP5");
    plan.textures.push_back(plan.textures[0]);
    plan.textures.back().id = 1;
    SprAniScene scene;
    // The first number of a frame is its texture, so footage 0 shows texture 1 and footage 1 shows
    // texture 0. The crossing makes the walk order visible in the texture ids.
    scene.footage.push_back(SprAniFootage{4, 4, {SprAniFrame{1, 0, 0, 4, 4}}, {}, {}});
    scene.footage.push_back(SprAniFootage{4, 4, {SprAniFrame{0, 0, 0, 4, 4}}, {}, {}});
    SprAniLayer a, b;
    a.footage = 0;
    b.footage = 1;
    // Layer b is visited first and gives texture 0, then layer a gives texture 1.
    scene.components.push_back(SprAniComponent{{a, b}, {}, {}});
    SprAniPlan animation;
    animation.scenes.push_back(scene);
    // FEP5 needs one pointer for each of its 224 scene ids. With the closing word the table takes
    // 4 x 224 + 4 = 900 bytes, the smallest animation source the parser accepts for this member.
    animation.pointer_count = 224;
    plan.animation_source = sprani_body(animation);
    plan.draws.clear();
    for (std::size_t i = 0; i < draw_textures.size(); ++i) {
        FrontendPreviewDraw d;
        d.texture_id = draw_textures[i];
        d.x1 = 4;
        d.y1 = 4;
        d.index = static_cast<std::uint32_t>(i);
        plan.draws.push_back(d);
    }
    // Keeps the scene's range equal to the number of stored draws. Otherwise the parser would
    // refuse the pack before the view could compare anything.
    plan.scenes[0].draw_count = static_cast<std::uint32_t>(draw_textures.size());
    return plan;
}

// The parser accepts all three packs, since it does not evaluate the animation. The comparison
// takes place in the view: first a pack that agrees, then the same two draws exchanged, then one
// draw where the animation produces two.
TEST(PreviewAnimationView, MustReproduceTheFlattenedDraws) {
    const struct {
        const char* name;
        std::vector<std::uint32_t> draws;
        const char* message;  // null: passes
    } cases[] = {
        {"same order", {0, 1}, nullptr},
        {"layers in another order", {1, 0}, "KOVA_FE animated layer order mismatch"},
        {"one draw fewer", {0}, "KOVA_FE animated draw count mismatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = write_preview_pack(two_layer_pack(c.draws));
        FrontendPreviewPack pack;
        std::string error;
        ASSERT_TRUE(parse_frontend_preview_pack(bytes.data(), bytes.size(), pack, &error)) << error;
        GameUiPack view;
        const bool ok = make_frontend_animation_view(pack, view, &error);
        EXPECT_EQ(ok, c.message == nullptr) << error;
        if (c.message) {
            EXPECT_EQ(error, c.message);
            EXPECT_EQ(view.scene_count, 0u);
        }
    }
}

// Each edit moves one edge by one and leaves a non-empty crop inside the 4 x 4 texture, so the
// parser has no objection. A view that compared only texture ids, or only some edges, would let
// one of these through.
TEST(PreviewAnimationView, EachCropEdgeMustMatch) {
    const struct {
        const char* name;
        std::function<void(FrontendPreviewDraw&)> edit;
    } cases[] = {
        {"x0", [](auto& d) { d.x0 = 1; }},
        {"y0", [](auto& d) { d.y0 = 1; }},
        {"x1", [](auto& d) { d.x1 = 3; }},
        {"y1", [](auto& d) { d.y1 = 3; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewPackPlan plan = two_layer_pack({0, 1});
        c.edit(plan.draws[1]);
        const std::vector<std::uint8_t> bytes = write_preview_pack(plan);
        FrontendPreviewPack pack;
        std::string error;
        ASSERT_TRUE(parse_frontend_preview_pack(bytes.data(), bytes.size(), pack, &error)) << error;
        GameUiPack view;
        EXPECT_FALSE(make_frontend_animation_view(pack, view, &error));
        EXPECT_EQ(error, "KOVA_FE animated layer order mismatch");
    }
}

// A pack built by hand rather than parsed: limits of zero give no view, and
// a scene whose draws run past the pack's is refused rather than read.
TEST(PreviewAnimationView, HandBuiltPacksOutsideTheParsedForm) {
    // Parsed once, then copied for each row, so an edit made for one row cannot reach the next.
    const std::vector<std::uint8_t> bytes = write_preview_pack(preview_plan("VLRFEP5"));
    FrontendPreviewPack parsed;
    std::string error;
    ASSERT_TRUE(parse_frontend_preview_pack(bytes.data(), bytes.size(), parsed, &error)) << error;
    const struct {
        const char* name;
        std::function<void(FrontendPreviewPack&)> edit;
        const char* message;
    } cases[] = {
        {"as parsed", [](auto&) {}, nullptr},
        {"texture id limit 0", [](auto& p) { p.texture_id_limit = 0; }, "frontend animation absent"},
        {"scene limit 0", [](auto& p) { p.scene_limit = 0; }, "frontend animation absent"},
        {"draws past the pack's", [](auto& p) { p.draws.pop_back(); }, "KOVA_FE animated draw count mismatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrontendPreviewPack pack = parsed;
        c.edit(pack);
        GameUiPack view;
        view.scene_count = 7;
        const bool ok = make_frontend_animation_view(pack, view, &error);
        EXPECT_EQ(ok, c.message == nullptr) << error;
        if (c.message) {
            EXPECT_EQ(error, c.message);
            EXPECT_EQ(view.scene_count, 7u);
        } else {
            // The 224 comes from the scene limit of FEP5, not from the number of scenes stored in
            // the pack.
            EXPECT_EQ(view.scene_count, 224u);
        }
    }
}

TEST(PreviewAnimationView, CropDifferenceAndEvaluationFailures) {
    // A crop that differs from the flattened one.
    PreviewPackPlan plan = two_layer_pack({0, 1});
    // The stored crop now starts at 1 while the animation's starts at 0; the texture ids still
    // agree.
    plan.draws[1].x0 = 1;
    std::vector<std::uint8_t> bytes = write_preview_pack(plan);
    FrontendPreviewPack pack;
    std::string error;
    ASSERT_TRUE(parse_frontend_preview_pack(bytes.data(), bytes.size(), pack, &error)) << error;
    GameUiPack view;
    EXPECT_FALSE(make_frontend_animation_view(pack, view, &error));
    EXPECT_EQ(error, "KOVA_FE animated layer order mismatch");

    // The view has no texture slot 2: the evaluation's own message stands.
    plan = two_layer_pack({0, 1});
    SprAniPlan animation;
    // The first argument is the texture id. The pack stores textures 0 and 1 only, so this footage
    // names one that has no data.
    animation.scenes.push_back(simple_scene(2, 4, 4, {0, 0, 4, 4}));
    animation.pointer_count = 224;
    plan.animation_source = sprani_body(animation);
    // With a limit of 129 the view has an entry for id 2, but no texture gives it a size. The
    // evaluation therefore complains about a 4 x 4 crop that does not fit, not about a missing
    // atlas, and the view passes that text on.
    plan.texture_id_limit = 129;
    bytes = write_preview_pack(plan);
    ASSERT_TRUE(parse_frontend_preview_pack(bytes.data(), bytes.size(), pack, &error)) << error;
    EXPECT_FALSE(make_frontend_animation_view(pack, view, &error));
    EXPECT_EQ(error, "GAME footage crop outside atlas");
}

// The good file is loaded first and the same pack is then used for the failing loads, so the nine
// scenes must survive each failure.
TEST(PreviewPack, FileLoader) {
    TempFolder folder;
    const std::vector<std::uint8_t> bytes = write_preview_pack(preview_plan("VLRLDP2"));
    write_bytes(folder.file("start.ldp2"), bytes);
    // One byte more than 24 MiB. The loader has its own message for this, different from the one
    // the parser gives for a buffer of the same size.
    write_bytes(folder.file("big.ldp2"), std::vector<std::uint8_t>(25165825, 0));
    std::vector<std::uint8_t> damaged = bytes;
    damaged[0] = 'X';
    write_bytes(folder.file("damaged.ldp2"), damaged);
    FrontendPreviewPack pack;
    std::string error;
    ASSERT_TRUE(load_frontend_preview_pack_file(folder.file("start.ldp2").c_str(), pack, &error)) << error;
    EXPECT_EQ(pack.scenes.size(), 9u);
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {nullptr, "null frontend pack path"},
        {"missing.ldp2", "cannot open frontend pack"},
        {"big.ldp2", "frontend pack file outside bounds"},
        {"damaged.ldp2", "frontend pack magic mismatch"},
    };
    for (const auto& c : cases) {
        // The path is held in a named string because c_str() points into it during the call. The
        // null row skips it and passes a real null pointer, which an empty string would not test.
        const std::string path = c.file ? folder.file(c.file) : std::string();
        EXPECT_FALSE(load_frontend_preview_pack_file(c.file ? path.c_str() : nullptr, pack, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(pack.scenes.size(), 9u);
    }
}

}  // namespace
