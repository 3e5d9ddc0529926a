// The renderer's globals reached by guest address, and the render-pass
// records.
#include "render/pc_render_globals.h"
#include "scene_image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using velora::platform::PcRenderGlobals;

// Checks that guest addresses resolve to the right host words, and that bad addresses fail with
// the right kind of error. Every test gets newly built globals over the scene image, so writes in
// one test do not reach the next. Lookups run through error_of, which turns an exception into
// text, so that one table can hold both good and bad addresses. The pass tests call the record
// functions and then read the twelve words from 0x897D30 back through the same lookup.
class RenderGlobals : public ::testing::Test {
protected:
    // The image must be in place before the globals are built, since a test below expects the word
    // at 0x740C9C to come from it.
    void SetUp() override {
        velora::test_support::install_scene_image();
        globals = std::make_unique<PcRenderGlobals>();
    }
    std::unique_ptr<PcRenderGlobals> globals;
};

// The error a lookup raises, or "" when it answers.
template <typename F>
std::string error_of(F&& f) {
    // The prefix keeps the exception type in the compared text. Another type is not caught here
    // and fails the test.
    try {
        f();
    } catch (const std::invalid_argument& e) {
        return std::string("invalid: ") + e.what();
    } catch (const std::out_of_range& e) {
        return std::string("range: ") + e.what();
    }
    return "";
}

const std::string kOutside = "range: PC renderer global outside the modelled ranges";
const std::string kUnaligned = "invalid: unaligned PC renderer global";

TEST_F(RenderGlobals, LookupEdges) {
    struct Case {
        std::uint32_t address;
        std::string error;
    };
    const Case cases[] = {
        {0x897D30, ""},         // first word of range 0
        {0x95DF00, ""},         // last word of range 8
        {0x95DF04, kOutside},   // just past it
        {0x89BD44, ""},         // last word of range 3
        {0x89BD48, kOutside},   // the gap between ranges 3 and 4
        {0x89BDB0, kOutside},
        {0x89BDB4, ""},         // first word of range 4
        {0x740C98, ""},         // the index base
        {0x740C94, kOutside},   // below it
        {0x00000000, kOutside},
        {0xFFFFFFFC, kOutside},
        {0x897D32, kUnaligned},
    };
    // The reading, searching and float-writing paths must agree on each address, down to the error
    // text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(error_of([&] { globals->w(c.address); }), c.error);
        EXPECT_EQ(error_of([&] { globals->w_search(c.address); }), c.error);
        EXPECT_EQ(error_of([&] { globals->putf(c.address, 1.0f); }), c.error);
    }
    // Compares addresses, not values: both lookups must refer to the same stored word.
    EXPECT_EQ(&globals->w(0x897D30), &globals->w_search(0x897D30));
    EXPECT_EQ(&globals->w(0x95DF00), &globals->ranges()[8].words.back());
}

TEST_F(RenderGlobals, FastPathAgreesWithTheSearchEverywhere) {
    const std::uint32_t top = 0x95DF04 + 64;
    for (std::uint32_t a = 0x740C98; a < top; a += 4) {
        // Left null when a lookup throws, so the pointer comparison below also holds for addresses
        // that fail on both paths.
        std::uint32_t* fast = nullptr;
        std::uint32_t* slow = nullptr;
        const std::string fast_error = error_of([&] { fast = &globals->w(a); });
        const std::string slow_error = error_of([&] { slow = &globals->w_search(a); });
        ASSERT_EQ(fast_error, slow_error) << std::hex << a;
        ASSERT_EQ(fast, slow) << std::hex << a;
    }
}

TEST_F(RenderGlobals, ShaderSwitchComesFromTheImage) {
    EXPECT_EQ(globals->w(0x740C9C), velora::test_support::kSceneShaderSwitch);
    EXPECT_EQ(globals->w(0x740C98), 0u);
}

TEST_F(RenderGlobals, BytesOfAWord) {
    globals->w(0x897D30) = 0x11223344;
    // The lowest address holds the lowest byte: of 0x11223344, address +1 gives 0x33 and +3 gives
    // 0x11.
    EXPECT_EQ(globals->byte(0x897D31), 0x33);
    EXPECT_EQ(globals->byte(0x897D33), 0x11);
    globals->put_byte(0x897D33, 0xAB);
    EXPECT_EQ(globals->w(0x897D30), 0xAB223344u);
    // An odd address is no alignment error for a byte. This one belongs to the word at 0x89BD48,
    // which lies in the gap.
    EXPECT_EQ(error_of([&] { globals->byte(0x89BD49); }), kOutside);
    EXPECT_EQ(error_of([&] { globals->put_byte(0x89BD4B, 1); }), kOutside);
}

TEST_F(RenderGlobals, Matrices) {
    std::array<float, 16> m{};
    for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i) + 0.5f;
    globals->put_matrix(0x95D860, m);
    EXPECT_EQ(globals->matrix(0x95D860), m);
    EXPECT_EQ(globals->f(0x95D860 + 60), 15.5f);
    EXPECT_EQ(error_of([&] { globals->matrix(0x95D862); }), kUnaligned);
    EXPECT_EQ(error_of([&] { globals->put_matrix(0x95D862, m); }), kUnaligned);
    // A matrix over the end of range 8 writes the words before the gap and fails.
    EXPECT_EQ(error_of([&] { globals->put_matrix(0x95DEF0, m); }), kOutside);
    // Element 4 is the last to fit: 0x95DEF0 + 16 is 0x95DF00, and element 5 would go to 0x95DF04.
    EXPECT_EQ(globals->f(0x95DF00), 4.5f);
    // Reads of a matrix that no range holds whole fail alike: in a gap, below
    // the lowest range, just past the highest one, and over a range's end.
    for (std::uint32_t address : {0x89BD48u, 0x00000000u, 0x95DF04u, 0xFFFFFFC0u, 0x95DEF0u}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(error_of([&] { globals->matrix(address); }), kOutside);
    }
    // A matrix that spans two ranges side by side is read word by word.
    for (std::uint32_t i = 0; i < 16; ++i) globals->putf(0x8A89F0 + 4 * i, static_cast<float>(i) - 3.0f);
    const std::array<float, 16> spanning = globals->matrix(0x8A89F0);
    for (std::uint32_t i = 0; i < 16; ++i) EXPECT_EQ(spanning[i], static_cast<float>(i) - 3.0f) << i;
}

TEST_F(RenderGlobals, ObjectKeysRunInOrderOfFirstUse) {
    // The pair is ordered and a repeat takes no new number: (1, 2) keeps its key, while (2, 1)
    // gets the next one.
    EXPECT_EQ(globals->object_key(1, 2), 0x80000001u);
    EXPECT_EQ(globals->object_key(3, 4), 0x80000002u);
    EXPECT_EQ(globals->object_key(1, 2), 0x80000001u);
    EXPECT_EQ(globals->object_key(2, 1), 0x80000003u);
    EXPECT_EQ(globals->object_key(0xFFFFFFFF, 0xFFFFFFFF), 0x80000004u);
}

std::array<std::uint32_t, 12> pass_words(const PcRenderGlobals& g) {
    std::array<std::uint32_t, 12> out{};
    for (std::uint32_t i = 0; i < 12; ++i) out[i] = g.w(0x897D30 + 4 * i);
    return out;
}

TEST_F(RenderGlobals, PassDefaultsByMode) {
    struct Case {
        std::uint32_t mode;
        std::array<std::uint32_t, 12> words;
    };
    const Case cases[] = {
        {0, {1, 0, 0, 128, 1, 15, 1, 1, 0, 8, 0, 15}},
        {1, {1, 0, 1, 128, 1, 15, 1, 1, 0, 8, 0, 7}},
        {2, {1, 0, 0, 128, 1, 0, 0, 1, 0, 8, 0, 0}},
    };
    // The modes run over the same globals without a reset, so a word that differs from the row
    // before must really be written, such as the last one: 15, then 7, then 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        velora::platform::render_pass_defaults_404540(*globals, c.mode);
        EXPECT_EQ(pass_words(*globals), c.words);
    }
}

TEST_F(RenderGlobals, PassRecordFromFlags) {
    velora::platform::render_pass_record_4044f0(*globals, 1, 5, 6, 7, 0x1000000B);
    // A record is six words long, so record 1 starts at word 6. Of the flags 0x1000000B the last
    // word keeps 0xB, without the high bit.
    const auto words = pass_words(*globals);
    EXPECT_EQ((std::array<std::uint32_t, 6>{words[6], words[7], words[8], words[9], words[10], words[11]}),
              (std::array<std::uint32_t, 6>{1, 5, 6, 7, 1, 0xB}));
    velora::platform::render_pass_record_4044f0(*globals, 0, 1, 1, 1, 0);
    EXPECT_EQ(globals->w(0x897D30), 0u);
    EXPECT_EQ(globals->w(0x897D40), 0u);
}

TEST_F(RenderGlobals, PassIndexOutsideTheTwoRecordsWritesNothing) {
    const auto before = pass_words(*globals);
    const std::uint32_t next = globals->w(0x89A4F8);
    // 0xFFFFFFFF is -1 when taken as signed, which would name a record before the first.
    for (std::uint32_t index : {2u, 3u, 0xFFFFFFFFu}) {
        EXPECT_EQ(error_of([&] { velora::platform::render_pass_record_4044f0(*globals, index, 1, 1, 1, 0xF); }),
                  kOutside);
    }
    EXPECT_EQ(pass_words(*globals), before);
    EXPECT_EQ(globals->w(0x89A4F8), next);
}

}  // namespace
