// Material selection: the compiled pixel program, the alpha constant,
// texture binding with colour lists, and the normalisation cube.
#include "flush_fixture.h"
#include "render/pc_flush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::test_support::FlushBank;
using velora::test_support::FlushTest;
using velora::test_support::kColourList;
using Log = std::vector<std::string>;

std::uint32_t bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

std::string what_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

class Materials : public FlushTest {
protected:
    void apply(std::uint32_t material = 0) { apply(bank->entry(), material); }
    void apply(const velora::platform::pmt_records::DrawEntry& e, std::uint32_t material) {
        Flush(context).material_408c80(e, bank->resources, bank->material(material));
    }
    // Combiner word of stage s, instruction k, word j.
    std::uint32_t& instr(std::uint32_t s, std::uint32_t k, std::uint32_t j) { return Wref(74 * s + 35 + 8 * k + j); }
};

TEST_F(Materials, ProgramKeepsNineSlots) {
    // Stage 0 and stage 1 with five colour instructions each: ten in all.
    for (std::uint32_t s = 0; s < 2; ++s) {
        Wref(74 * s + 33) = 5;
        Wref(74 * s + 34) = 1;
        for (std::uint32_t k = 0; k < 5; ++k) {
            instr(s, k, 0) = 0xC000 + 16 * s + k;
            instr(s, k, 1) = 0xD000 + 16 * s + k;
            instr(s, k, 2) = 0xE000 + 16 * s + k;
        }
        instr(s, 0, 4) = 0xA0 + s;
        instr(s, 0, 5) = 0xB0 + s;
    }
    Wref(460) = 0xDEAD;
    Flush(context).compile_program();
    EXPECT_EQ(W(472), 9u | 0x11100u);
    EXPECT_EQ(W(451 + 8), 0xC013u);  // the ninth: stage 1's fourth
    EXPECT_EQ(W(463 + 8), 0xD013u);
    EXPECT_EQ(W(460), 0xDEADu);      // no tenth
    EXPECT_EQ(W(413 + 0), 0xE000u);  // stage 0's one alpha instruction
    EXPECT_EQ(W(413 + 1), 0x1C301010u);
    EXPECT_EQ(W(442 + 1), 0xC0u);
    EXPECT_EQ(W(413 + 5), 0xE010u);
    EXPECT_EQ(W(424 + 4), 0xA0u);  // constants of the stage's first instruction
    EXPECT_EQ(W(433 + 5), 0xB1u);
}

TEST_F(Materials, ShortProgramClearsItsUnusedSlots) {
    for (std::uint32_t n = 413; n < 472; ++n) Wref(n) = 0x77;
    Wref(33) = 2;
    Wref(18) = 1;
    Wref(26) = 1;
    globals->w(0x95AEF4) = 1;  // stage 4 left out
    Flush(context).compile_program();
    EXPECT_EQ(W(472), 2u | 0x11100u);
    EXPECT_EQ(W(473), 1u | 1u << 10);
    for (std::uint32_t j = 2; j < 9; ++j)
        for (std::uint32_t word : {413u, 424u, 433u, 442u, 451u, 463u}) EXPECT_EQ(W(word + j), 0u) << word + j;
}

TEST_F(Materials, AlphaConstant) {
    struct Case {
        float f17, pass_value;
        std::uint32_t alpha;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {-1.0f, 1.0f, 1},              // n = 0
        {3.0f, 300.0f / 255.0f, 255},  // n = 300
        {1.0f, 1.0f, 127},             // 127.5 truncated
        {0.0f, 1.0f, 63},
        {-3.0f, 1.0f, 255},            // negative
        {nan, 1.0f, 255},              // the integer indefinite
        {1e30f, 1.0f, 255},            // out of range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f17);
        bank->putf(bank->colour_table + 68, c.f17);
        Wref(409) = bits(c.pass_value);
        Wref(262) = 0;
        globals->w(0x89A534) = 0xFFFFFFFF;  // forget the colour material
        apply();
        EXPECT_EQ(W(262), c.alpha << 24);
        EXPECT_EQ(device.ps_constants()[7][3], static_cast<float>(c.alpha) * 3.0f);  // 0x6280BC holds 3.0
    }
}

TEST_F(Materials, ColourMaterialConstants) {
    apply();
    const auto& vs = device.vs_constants();
    EXPECT_EQ(vs[18], (std::array<float, 4>{0.125f, 0.25f, 0.375f, 0.5f}));
    EXPECT_EQ(vs[19], (std::array<float, 4>{0.625f, 0.75f, 0.875f, 1.0f}));
    EXPECT_EQ(vs[20], (std::array<float, 4>{1.625f, 1.75f, 1.875f, 2.0f}));
    // Same material of the same object: nothing recomputed.
    device.log.clear();
    apply();
    EXPECT_EQ(device.count("vsc"), 0u);
    // Another object key recomputes.
    auto e = bank->entry();
    e.bank = 9;
    apply(e, 0);
    EXPECT_EQ(device.count("vsc 18"), 1u);
}

TEST_F(Materials, LightProductPerEnabledSlot) {
    globals->w(0x95DC68 + 4 * 2) = 1;
    globals->putf(0x95DC7C + 104 * 2 + 20, 2.0f);
    globals->putf(0x95DC7C + 104 * 2 + 24, 4.0f);
    globals->putf(0x95DC7C + 104 * 2 + 28, 0.5f);
    apply();
    // (S.r F8, S.g F9, S.b F10, F16) with Fk = (k + 1) / 8.
    const std::array<float, 4> product = {2.25f, 5.0f, 0.6875f, 2.125f};
    EXPECT_EQ(device.vs_constants()[34], product);
    EXPECT_EQ(globals->light_product, product);
    EXPECT_EQ(device.count("vsc 32"), 0u);
}

TEST_F(Materials, ProgramMadeOnceAndBound) {
    apply();
    ASSERT_EQ(device.pixel_shaders.size(), 1u);
    // The empty layers leave stage 0 in mode 3 and the alpha of stages 0 to
    // 2 at their defaults: three slots, of which two find an alpha list.
    EXPECT_EQ(W(472), 3u | 0x11100u);
    EXPECT_EQ(device.pixel_shaders[0], (std::vector<std::uint32_t>{0xFFFF0101, 0x51, 0xAB000001, 0xAB000010,
                                                                   0xAB000030, 0xAB000030, 0xAB0000EE, 0xFFFF}));
    const std::uint32_t handle = globals->w(0x95AEE8);
    EXPECT_EQ(device.pixel_shader(), handle);
    // Dirty again with the same key: found in the cache, not made again.
    Wref(403) = 1;
    apply();
    EXPECT_EQ(device.pixel_shaders.size(), 1u);
    EXPECT_EQ(globals->pixel_programs.size(), 1u);
    // Nine further keys cycle the eight-entry cache; the first key then
    // misses the cache but its checksum still finds the shader.
    for (std::uint32_t k = 1; k <= 9; ++k) {
        Wref(403) = 1;
        Wref(18) = k & 1;
        Wref(22) = k >> 1;
        apply();
    }
    const std::size_t made = device.pixel_shaders.size();
    Wref(403) = 1;
    Wref(18) = 0;
    Wref(22) = 0;
    apply();
    EXPECT_EQ(device.pixel_shaders.size(), made);
    EXPECT_EQ(globals->w(0x95AEE8), handle);
}

// A slot's colour fragment comes from the record matching both its op and
// its modifier; matching one of the two finds none.
TEST_F(Materials, AColourFragmentMatchesBothWordsOfItsRecord) {
    const struct {
        const char* what;
        std::uint32_t op, modifier;
        bool fragment;
    } cases[] = {
        {"both words", 0, 0, true},
        {"the op alone", 0, 0x1C00, false},
        {"the modifier alone", 0x0C200000, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        globals = std::make_unique<PcRenderGlobals>();
        context.globals = globals.get();
        Wref(472) = 1 | 0x11100;
        Wref(451) = c.op;
        Wref(463) = c.modifier;
        Wref(413) = 0x1C301010;
        Wref(442) = 0xC0;
        const std::size_t made = device.pixel_shaders.size();
        Flush(context).select_program();
        ASSERT_EQ(device.pixel_shaders.size(), made + 1);
        std::vector<std::uint32_t> expected = {0xFFFF0101, 0x51, 0xAB000001, 0xAB000010};
        if (c.fragment) expected.push_back(0xAB000020);
        expected.insert(expected.end(), {0xAB000030, 0xAB0000EE, 0xFFFF});
        EXPECT_EQ(device.pixel_shaders.back(), expected);
    }
}

TEST_F(Materials, ColouredRegisterSlotsLeaveFragments) {
    // Two slots; the second's colour modifier has 0x50 in its second digit
    // and adds neither a colour nor an alpha fragment.
    Wref(472) = 2 | 0x11100;
    for (std::uint32_t j = 0; j < 2; ++j) {
        Wref(451 + j) = 0;
        Wref(413 + j) = 0x1C301010;
        Wref(442 + j) = 0xC0;
    }
    Wref(463) = 0;
    Wref(464) = 0x53;
    Flush(context).select_program();
    ASSERT_EQ(device.pixel_shaders.size(), 1u);
    EXPECT_EQ(device.pixel_shaders[0], (std::vector<std::uint32_t>{0xFFFF0101, 0x51, 0xAB000001, 0xAB000010,
                                                                   0xAB000020, 0xAB000030, 0xAB0000EE, 0xFFFF}));
    EXPECT_EQ(device.pixel_shader(), globals->w(0x95AEE8));
    // Pixel shader 1.4 programs start with their own version token alone.
    globals->put_byte(0x740C9C, 1);
    Wref(472) = 0x11100;
    Flush(context).select_program();
    ASSERT_EQ(device.pixel_shaders.size(), 2u);
    EXPECT_EQ(device.pixel_shaders[1], (std::vector<std::uint32_t>{0xFFFF0104, 0xAB000010, 0xAB0000EF, 0xFFFF}));
}

TEST_F(Materials, TexturesAndColourLists) {
    struct Case {
        std::uint32_t list;
        std::int32_t column;
        std::uint32_t id, handle;
        std::string error;
    };
    const Case cases[] = {
        {0, 1, 0x50000, 0x3000, ""},
        {kColourList, 1, 0x50001, 0x3001, ""},
        {kColourList, 3, 0x50000, 0x3000, ""},  // no substitute
        {kColourList, 4, 0x50005, 0, ""},       // beyond the bank's textures
        {kColourList, 2, 0, 0, "408C80 colour texture bank not loaded"},
    };
    context.colour_list = &pc_colour_list_lookup;
    bank->put(bank->material(0) + 8 + 16, 0);  // layer 0: texture 0
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        globals->w(0x89A4FC) = 0xFFFFFFFE;
        auto e = bank->entry();
        e.colour_list = c.list;
        e.colour_index = c.column;
        device.log.clear();
        EXPECT_EQ(what_of([&] { apply(e, 0); }), c.error);
        if (!c.error.empty()) continue;
        EXPECT_EQ(globals->w(0x89A4FC), c.id);
        EXPECT_EQ(device.lines("tex 0"), (Log{"tex 0 " + [&] {
                                              char b[16];
                                              std::snprintf(b, sizeof b, "%x", c.handle);
                                              return std::string(b);
                                          }()}));
    }
}

// A colour list substitutes a layer's texture only through the lookup
// service, only for a texture the list holds, and from a bank still loading
// (no texture area yet) binds none under the substitute's id.
TEST_F(Materials, ColourListSubstitutesNeedTheServiceTheListAndALoadedBank) {
    enum class Other { absent, loading, loaded };
    const struct {
        const char* what;
        bool service;
        std::uint32_t layer_texture;
        std::int32_t column;
        Other other;  // bank 6, which column 2 names
        std::uint32_t id, handle;
    } cases[] = {
        {"substituted", true, 0, 1, Other::absent, 0x50001, 0x3001},
        {"no lookup service", false, 0, 1, Other::absent, 0x50000, 0x3000},
        {"a texture the list does not hold", true, 1, 1, Other::absent, 0x50001, 0x3001},
        {"another bank loaded", true, 0, 2, Other::loaded, 0x60001, 0x3001},
        {"another bank still loading", true, 0, 2, Other::loading, 0x60001, 0},
    };
    FlushBank other;
    struct Banks {
        PcPmtResources *five, *six;
    } banks{&bank->resources, nullptr};
    context.bank_resources = [](void* user, std::uint32_t number) -> PcPmtResources* {
        const auto& b = *static_cast<Banks*>(user);
        return number == FlushBank::kNumber ? b.five : number == 6 ? b.six : nullptr;
    };
    context.bank_resources_user = &banks;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        context.colour_list = c.service ? &pc_colour_list_lookup : nullptr;
        other.resources.texture_table = c.other == Other::loading ? 0 : bank->resources.texture_table;
        banks.six = c.other == Other::absent ? nullptr : &other.resources;
        bank->put(bank->material(0) + 8 + 16, c.layer_texture);
        globals->w(0x89A4FC) = 0xFFFFFFFE;
        auto e = bank->entry();
        e.colour_list = kColourList;
        e.colour_index = c.column;
        device.log.clear();
        EXPECT_EQ(what_of([&] { apply(e, 0); }), "");
        EXPECT_EQ(globals->w(0x89A4FC), c.id);
        char line[24];
        std::snprintf(line, sizeof line, "tex 0 %x", c.handle);
        EXPECT_EQ(device.lines("tex 0"), Log{line});
    }
}

TEST_F(Materials, ReflectionTextureThroughTheHandleArray) {
    // Effect 5 binds the environment texture named at +84 on stage 3.
    bank->put(bank->material(0) + 4, 5u << 19);
    bank->put(bank->material(0) + 84, 1);
    apply();
    EXPECT_EQ(device.textures()[3], 0x3001u);
    EXPECT_EQ(W(411), 5u);
}

// Turning to an effect from none (0) or from effect 12 puts the colour
// write and alpha reference back while the stage-four switch (404) is on;
// from another effect, or with the switch off, neither is sent.
TEST_F(Materials, AnEffectFromNoneOrTwelveRestoresTheColourWriteAndAlphaReference) {
    bank->put(bank->material(0) + 4, 5u << 19);
    bank->put(bank->material(0) + 84, 1);
    const struct {
        std::uint32_t previous, stage_four;
        bool restored;
    } cases[] = {{0, 1, true}, {12, 0x80000000u, true}, {7, 1, false}, {0, 0, false}, {12, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.previous << " " << c.stage_four);
        Wref(410) = c.previous;
        Wref(404) = c.stage_four;
        Wref(405) = 0x0B;
        Wref(407) = 0x5D;
        device.set_render_state(168, 0xF);
        device.set_render_state(24, 0x80);
        device.log.clear();
        apply();
        EXPECT_EQ(W(410), 5u);
        EXPECT_EQ(device.lines("rs 168 "), c.restored ? Log{"rs 168 b"} : Log{});
        EXPECT_EQ(device.lines("rs 24 "), c.restored ? Log{"rs 24 5d"} : Log{});
    }
}

TEST_F(Materials, EmptyLayerUnbindsOnce) {
    bank = std::make_unique<FlushBank>(1, 2);
    bank->put(bank->material(0) + 8 + 16, 0);
    apply(0);
    EXPECT_EQ(device.lines("tex 0"), (Log{"tex 0 3000"}));
    device.log.clear();
    apply(1);
    EXPECT_EQ(device.lines("tex 0"), (Log{"tex 0 0"}));
    EXPECT_EQ(globals->w(0x89A4FC), 0xFFFFFFFFu);
    device.log.clear();
    apply(1);
    EXPECT_TRUE(device.lines("tex").empty());
}

TEST_F(Materials, Refusals) {
    bank->resources.texture_table = 0;
    EXPECT_EQ(what_of([&] { apply(); }), "408C80 bank without texture table (uninitialised on the PC)");
    bank = std::make_unique<FlushBank>();
    EXPECT_THROW(Flush(context).material_408c80(bank->entry(), bank->resources,
                                                static_cast<std::uint32_t>(bank->resources.system.size()) - 40),
                 std::out_of_range);
    EXPECT_EQ(what_of([&] { render_material_census(context, 6); }), "census bank not loaded");
    context.bank_resources = nullptr;
    EXPECT_THROW(render_material_census(context, 5), std::bad_function_call);
}

TEST_F(Materials, CensusRunsEveryMaterial) {
    bank = std::make_unique<FlushBank>(1, 3);
    for (std::uint32_t m = 0; m < 3; ++m) bank->put(bank->material(m), 2 - m);
    render_material_census(context, 5);
    // The last material applied was the third, with colour material 0.
    EXPECT_EQ(globals->w(0x89A534), 0u);
    EXPECT_EQ(device.log.back(), "ps 0");
}

TEST_F(Materials, NormalCube) {
    std::uint32_t handle = 0;
    ASSERT_EQ(render_normal_cube_420b80(context, 64, handle), 0u);
    EXPECT_EQ(handle, 0x600u);
    const std::uint32_t corner[6] = {0xFFC9C9C9, 0xFF35C935, 0xFF35C935, 0xFF3535C9, 0xFF35C9C9, 0xFFC9C935};
    for (std::uint32_t f = 0; f < 6; ++f) EXPECT_EQ(device.faces[f][0], corner[f]) << "face " << f;
    // The far corner of face 0 points to (1, -1, -1).
    EXPECT_EQ(device.faces[0][64 * 64 - 1], 0xFFC93535u);
    EXPECT_EQ(device.count("release 70"), 6u);
}

TEST_F(Materials, NormalCubeRefusals) {
    std::uint32_t handle = 0x55;
    device.accept_cubes = false;
    EXPECT_EQ(render_normal_cube_420b80(context, 64, handle), 0x80004005u);
    EXPECT_EQ(handle, 0x55u);
    device.accept_cubes = true;
    device.fail_locks = true;
    EXPECT_EQ(what_of([&] { render_normal_cube_420b80(context, 8, handle); }), "420B80: cube map surface lock failed");
    // A lock whose rows are narrower than a face's: refused, the lock and
    // the surface given back; rows exactly a face wide are filled.
    device.fail_locks = false;
    for (const std::uint32_t edge : {7u, 8u}) {
        SCOPED_TRACE(edge);
        device.log.clear();
        device.unlocked.clear();
        device.pitch_edge = edge;
        if (edge == 7) {
            EXPECT_EQ(what_of([&] { render_normal_cube_420b80(context, 8, handle); }),
                      "420B80: cube map surface lock failed");
            EXPECT_EQ(device.unlocked, std::vector<std::uint32_t>{0x700});
            EXPECT_EQ(device.count("release 700"), 1u);
        } else {
            EXPECT_EQ(render_normal_cube_420b80(context, 8, handle), 0u);
            EXPECT_EQ(device.unlocked, (std::vector<std::uint32_t>{0x700, 0x701, 0x702, 0x703, 0x704, 0x705}));
            EXPECT_EQ(device.count("release 70"), 6u);
        }
    }
    device.pitch_edge = 0;
}

TEST(ColourList, Lookup) {
    velora::test_support::install_scene_image(velora::test_support::place_flush_words);
    std::uint32_t value = 0;
    EXPECT_TRUE(pc_colour_list_alt_408c80(kColourList, 0x50000, 1, value));
    EXPECT_EQ(value, 0x50001u);
    value = 7;
    EXPECT_FALSE(pc_colour_list_alt_408c80(kColourList, 0x50003, 1, value));
    EXPECT_EQ(value, 7u);
    EXPECT_THROW(pc_colour_list_alt_408c80(kColourList, 0x50000, 0x40000000, value), std::out_of_range);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
