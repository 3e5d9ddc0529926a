// The title menu's video rows over the GPU back end: which rows there are,
// how a row steps (never wrapping) and what the step applies, and what the
// rows draw.
#include "app/settings_access.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/video_settings.h"
#include "frontend/frontend_option.h"
#include "frontend/frontend_scroll_text.h"
#include "support/pack_writers_frontend.h"
#include "support/synthetic_install.h"
#include "tests/frontend/widget_fixture.h"

namespace {

using namespace velora;
using enhancements::Antialiasing;
using enhancements::GpuVideoBackend;
using enhancements::VideoSettings;

// The text table holds one text, "-", as text 0, or nothing at all when with_text is false. A
// parse failure throws because gtest's ASSERT macros need a function that returns void, and this
// one also runs in a member initialiser.
platform::FrontendTextTable table(bool with_text) {
    platform::FrontendTextTable t;
    if (!with_text) return t;
    const auto file = test_support::write_text_table({{'-'}});
    std::string error;
    if (!t.parse(file.data(), file.size(), &error)) throw std::runtime_error(error);
    return t;
}

// Member order matters here: widgets is declared after the buffers, sprites, fonts and texts it is
// built over, so it is destroyed before them.
struct Rows : ::testing::Test {
    test_support::TempDir dir;
    std::unique_ptr<GpuVideoBackend> backend;
    std::vector<std::uint8_t> state = std::vector<std::uint8_t>(platform::title_state::kSize, 0);
    std::vector<std::uint8_t> owner = std::vector<std::uint8_t>(4096, 0);
    platform::FrontendSprites sprites;
    platform::FrontendFontPack fonts = widget_fixture::font_pack();
    platform::FrontendTextTable texts = table(true);
    platform::FrontendInputSnapshot input;
    unsigned input_word = 12;
    std::unique_ptr<platform::FrontendTitleWidgets> widgets;
    int afters = 0;
    // Counts the steps that really changed a setting. A step that is refused leaves afters alone,
    // which is how the tests tell the two apart, since settings_step returns true in both cases.
    std::function<bool()> after = [this] {
        ++afters;
        return true;
    };

    // The back end and its rates must be in place before init, because init decides which rows
    // exist: rates given later add no row until init runs again. The settings read as widescreen,
    // resolution, anti-aliasing and frame rate.
    void make(VideoSettings settings, std::vector<unsigned> rates = {60}) {
        backend = std::make_unique<GpuVideoBackend>(dir.path() + "/options.ini", settings);
        backend->set_frame_rates(std::move(rates), nullptr);
        // Only a plain pointer is registered; the fixture keeps ownership through backend.
        enhancements::set_video_backend(backend.get());
        widgets = std::make_unique<platform::FrontendTitleWidgets>(state.data(), state.size(),
                                                                   driving::Bytes(owner.data(), owner.size()),
                                                                   sprites, fonts, texts, input, input_word);
        ASSERT_TRUE(enhancements::SettingsAccess::init(*widgets));
    }
    // Runs before the fixture's members are destroyed, so the global pointer is cleared while the
    // back end still exists. It also leaves the next test with no back end registered.
    void TearDown() override { enhancements::set_video_backend(nullptr); }

    std::vector<std::string> labels() {
        std::vector<std::string> out;
        platform::FrontendChoiceList* list = widgets->choice_list();
        // The list gives no count here; the first item with null data marks its end. The list
        // itself must exist, so a test without a choice list cannot call this.
        for (std::int32_t i = 0;; ++i) {
            driving::Bytes item = list->item(i);
            if (item.data == nullptr) break;
            out.push_back(std::string(platform::frontend_text_value_48eec0(item.sub(336, 1164))));
        }
        return out;
    }
};

TEST_F(Rows, ASixtyHertzScreenHasNoFrameRateRow) {
    make({false, {640, 480}, Antialiasing::off, 60});
    EXPECT_EQ(labels(), (std::vector<std::string>{"ASPECT RATIO", "RESOLUTION", "ANTI-ALIASING"}));
    EXPECT_EQ(widgets->title_object().f32(1168), -152.0f);
    EXPECT_EQ(widgets->title_object().f32(1172), -9.0f);
    const driving::Bytes row = widgets->choice_list()->item(1);
    EXPECT_EQ(row.u32(1440), 9u);
    EXPECT_EQ(row.f32(1480), 1.0f);
    // Compared exactly, with no tolerance: the row must hold the same float that the literal 1.1f
    // gives.
    EXPECT_EQ(row.f32(1484), 1.1f);
}

TEST_F(Rows, AFastScreenAddsTheFrameRateRow) {
    make({false, {640, 480}, Antialiasing::off, 60}, {60, 120});
    EXPECT_EQ(labels().size(), 4u);
    EXPECT_EQ(labels().back(), "FRAME RATE");
    // Row indexes start at 0, so 3 is the fourth row, the one that exists only because a rate
    // besides 60 was given.
    ASSERT_TRUE(enhancements::settings_step(3, true, after));
    EXPECT_EQ(backend->current().frame_rate, 120u);
    ASSERT_TRUE(enhancements::settings_step(3, true, after));  // no wrap to 60
    EXPECT_EQ(backend->current().frame_rate, 120u);
    // Two steps but one change: 60 to 120 applied, then 120 stayed at the end of the list.
    EXPECT_EQ(afters, 1);
}

TEST_F(Rows, TheFirstResolutionStepsOnlyRight) {
    make({false, {640, 480}, Antialiasing::off, 60});
    // A left step at the first choice still returns true; only the unchanged height and the zero
    // count show that nothing was applied.
    ASSERT_TRUE(enhancements::settings_step(1, false, after));
    EXPECT_EQ(afters, 0);
    EXPECT_EQ(backend->current().resolution.height, 480u);
    ASSERT_TRUE(enhancements::settings_step(1, true, after));
    EXPECT_EQ(afters, 1);
    EXPECT_EQ(backend->current().resolution.height, 720u);
}

TEST_F(Rows, TheAspectRatioKeepsTheHeight) {
    make({false, {1440, 1080}, Antialiasing::off, 60});
    ASSERT_TRUE(enhancements::settings_step(0, true, after));
    // The width follows from the kept height: 1080 * 16 / 9 = 1920, and on the way back 1080 * 4 /
    // 3 = 1440.
    EXPECT_EQ(backend->current().resolution, (enhancements::Resolution{1920, 1080}));
    EXPECT_TRUE(backend->current().widescreen);
    ASSERT_TRUE(enhancements::settings_step(0, false, after));
    EXPECT_EQ(backend->current().resolution, (enhancements::Resolution{1440, 1080}));
    EXPECT_FALSE(backend->current().widescreen);
}

TEST_F(Rows, AntiAliasingStepsThroughItsModesInOrderAndStopsAtTheLast) {
    make({false, {640, 480}, Antialiasing::off, 60});
    // The expected mode after each of four steps from off. msaa4 stands twice because the fourth
    // step has nowhere to go, hence three calls of after below.
    const Antialiasing order[] = {Antialiasing::fxaa, Antialiasing::msaa2, Antialiasing::msaa4, Antialiasing::msaa4};
    for (const Antialiasing mode : order) {
        ASSERT_TRUE(enhancements::settings_step(2, true, after));
        EXPECT_EQ(backend->current().antialiasing, mode);
    }
    EXPECT_EQ(afters, 3);
}

TEST_F(Rows, RowsPastTheLastOrWithoutABackEndChangeNothing) {
    make({false, {640, 480}, Antialiasing::off, 60});
    ASSERT_TRUE(enhancements::settings_step(3, true, after));
    enhancements::set_video_backend(nullptr);
    // Row 1 could step from 480 to 720 here, so the missing back end is the one thing that stops
    // it.
    ASSERT_TRUE(enhancements::settings_step(1, true, after));
    EXPECT_EQ(afters, 0);
    EXPECT_EQ(backend->current().resolution.height, 480u);
    enhancements::set_video_backend(backend.get());
    // The back end is put back because after is called only for a step that changes something. An
    // empty function then throws, so a caller must pass a callable one.
    EXPECT_THROW(enhancements::settings_step(1, true, std::function<bool()>()), std::bad_function_call);
}

// The row just past the last, after the rows were built again without the
// frame rate row: the screen's rates may step again, but no row shows them.
TEST_F(Rows, TheRowJustPastAShrunkListChangesNothing) {
    make({false, {640, 480}, Antialiasing::off, 60}, {60, 120});
    ASSERT_EQ(labels().size(), 4u);
    backend->set_frame_rates({60}, nullptr);
    ASSERT_TRUE(enhancements::SettingsAccess::init(*widgets));
    // With 60 as the only rate the step would have nowhere to go anyway. Offering 120 again leaves
    // the missing row as the only reason for the step to do nothing.
    backend->set_frame_rates({60, 120}, nullptr);
    ASSERT_TRUE(enhancements::settings_step(3, true, after));
    EXPECT_EQ(afters, 0);
    EXPECT_EQ(backend->current().frame_rate, 60u);
}

TEST_F(Rows, TheDisplayDrawsEachRowsChoiceWithItsArrowsBelowTheRowsAbove) {
    make({false, {640, 480}, Antialiasing::off, 60});
    // The 4 is the number of rows already above these, and each row is 16 units high.
    ASSERT_TRUE(enhancements::SettingsAccess::display(*widgets, 4));
    // Each row at its first choice: the right arrow only.
    ASSERT_EQ(widgets->images().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // The arrows sit 3 below their row's text line: the first at 161 + 16 * 4 + 3 = 228, then
        // 244 and 260, while the first glyph is at 225.
        EXPECT_EQ(widgets->images()[i].args[1], platform::kOptionArrowImage);
        EXPECT_EQ(static_cast<std::int32_t>(widgets->images()[i].args[4]),
                  161 + 16 * (4 + static_cast<std::int32_t>(i)) + 3);
    }
    ASSERT_FALSE(widgets->glyphs().empty());
    EXPECT_EQ(widgets->glyphs().front().x, 321.0f);
    EXPECT_EQ(widgets->glyphs().front().y, 161.0f + 16 * 4);
    // After a step the resolution row shows both arrows.
    widgets->begin_frame();
    ASSERT_TRUE(enhancements::settings_step(1, true, after));
    ASSERT_TRUE(enhancements::SettingsAccess::display(*widgets, 4));
    // One arrow for the aspect ratio, two for the resolution at 720 and one for anti-aliasing. The
    // three images of the earlier frame are not counted, and the new choice shows without another
    // init.
    EXPECT_EQ(widgets->images().size(), 4u);
}

TEST_F(Rows, WithoutTextZeroTheInitFailsAsTheSettingsInit) {
    // The empty table must be in place before the widgets are built over it. make() is not used
    // because it asserts that init succeeds.
    texts = table(false);
    backend = std::make_unique<GpuVideoBackend>(dir.path() + "/options.ini", VideoSettings{});
    enhancements::set_video_backend(backend.get());
    widgets = std::make_unique<platform::FrontendTitleWidgets>(state.data(), state.size(),
                                                               driving::Bytes(owner.data(), owner.size()), sprites,
                                                               fonts, texts, input, input_word);
    EXPECT_FALSE(enhancements::SettingsAccess::init(*widgets));
    EXPECT_EQ(widgets->failing_routine(), 0x4D7440u);
}

TEST_F(Rows, WithoutABackEndThereAreNoRows) {
    // No back end is registered in this test. That is not an error: init and display both succeed
    // and simply produce nothing.
    widgets = std::make_unique<platform::FrontendTitleWidgets>(state.data(), state.size(),
                                                               driving::Bytes(owner.data(), owner.size()), sprites,
                                                               fonts, texts, input, input_word);
    EXPECT_TRUE(enhancements::SettingsAccess::init(*widgets));
    EXPECT_TRUE(labels().empty());
    EXPECT_TRUE(enhancements::SettingsAccess::display(*widgets, 4));
    EXPECT_TRUE(widgets->glyphs().empty());
}

// A title state too short for the choice list gives the menu no list to add
// rows to: with the back end present there are still no rows, nothing to
// draw and no row to step.
TEST_F(Rows, WithoutAChoiceListThereAreNoRows) {
    backend = std::make_unique<GpuVideoBackend>(dir.path() + "/options.ini", VideoSettings{});
    backend->set_frame_rates({60, 120}, nullptr);
    enhancements::set_video_backend(backend.get());
    // The buffer ends exactly at the offset where the choice list would begin, so choice_list()
    // returns null.
    std::vector<std::uint8_t> short_state(platform::title_state::kChoiceList, 0);
    widgets = std::make_unique<platform::FrontendTitleWidgets>(short_state.data(), short_state.size(),
                                                               driving::Bytes(owner.data(), owner.size()), sprites,
                                                               fonts, texts, input, input_word);
    ASSERT_EQ(widgets->choice_list(), nullptr);
    EXPECT_TRUE(enhancements::SettingsAccess::init(*widgets));
    EXPECT_TRUE(enhancements::SettingsAccess::display(*widgets, 4));
    EXPECT_TRUE(widgets->glyphs().empty());
    EXPECT_TRUE(enhancements::settings_step(0, true, after));
    EXPECT_EQ(afters, 0);
    // An applied step would save to this file, so its absence shows that neither init, display nor
    // the step changed a setting.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/options.ini")) << "nothing applied";
}

}  // namespace
