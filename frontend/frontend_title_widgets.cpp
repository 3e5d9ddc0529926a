/*
 * Carries out the title menus' widget routines on one block of state bytes and collects what they
 * draw as glyphs, images and icons. Callers name a routine by x86 address and a widget by its
 * offset; config_call checks the arguments, makes a view of the widget's bytes and passes the work
 * to the text, list, window, slider or input code. A refusal leaves the routine's address in
 * failing_. Font, style and cursor persist between calls, so the order of text calls matters. Each
 * frame is expected to set the clock and step through frame() before lists are displayed.
 */
#include "frontend/frontend_title_widgets.h"

#include <bit>
#include <cmath>

#include "frontend/frontend_option.h"
#include "frontend/frontend_window.h"
#include "runtime/service_hole.h"

namespace velora::platform {

namespace {

using driving::Bytes;
namespace VLR_UNITY_ID {
namespace tr = title_routine;

// Arguments travel as 32-bit words, so the bits are reinterpreted and not converted: 0x3F800000
// becomes 1.0, where a numeric conversion would give 1,065,353,216.
float as_float(std::uint32_t bits) { return std::bit_cast<float>(bits); }

}  // namespace VLR_UNITY_ID
}  // namespace

// Keeps pointers to the sprites, fonts, texts, input snapshot and input word, so all of them must
// outlive this object. The sound hook holds `this`, which ties it to the object's present address.
// When the state block is too small for the choice list, choice_ stays null: clear() is then
// refused and item_count() gives 0.
FrontendTitleWidgets::FrontendTitleWidgets(unsigned char* state, unsigned long size, Bytes owner,
                                           FrontendSprites& sprites, const FrontendFontPack& fonts,
                                           const FrontendTextTable& texts, const FrontendInputSnapshot& input,
                                           unsigned& input_word)
    : state_(state, size), owner_(owner), fonts_(&fonts), texts_(&texts), input_(&input), input_word_(&input_word) {
    ui_->sprites = &sprites;
    ui_->sound = FrontendSoundHook{this, &FrontendTitleWidgets::play_hook};
    if (state_.fits(title_state::kChoiceList, choice_list::kSize))
        choice_ = std::make_unique<FrontendChoiceList>(state_.sub(title_state::kChoiceList, choice_list::kSize), ui_,
                                                       fonts_);
    reset_text();
}

FrontendTitleWidgets::~FrontendTitleWidgets() = default;

void FrontendTitleWidgets::reset_text() {
    font_ = 0;
    // Until a font routine sets this again, formatted text is refused.
    font_set_ = false;
    style_ = FrontendTextStyle{};
    cursor_ = FrontendTextCursor{};
}

// Drops the list wrappers, so pointers handed out by list_at are invalid afterwards and the next
// use makes new ones over the same bytes. The volume, effect and configuration hooks stay
// installed.
void FrontendTitleWidgets::reset() {
    begin_frame();
    lists_.clear();
    if (choice_ != nullptr)
        choice_ = std::make_unique<FrontendChoiceList>(state_.sub(title_state::kChoiceList, choice_list::kSize), ui_,
                                                       fonts_);
    lines_ = FrontendTextLines{};
    reset_text();
    confirmation_ = 0;
    failing_ = 0;
    // A left-over error here would be reported in place of the routine that really failed in
    // input_action and the slider tick.
    ui_->error = 0;
    clock_ = 0.0f;
}

// Empties only the drawn output; the font, cursor and window lines carry over into the next frame.
void FrontendTitleWidgets::begin_frame() {
    glyphs_.clear();
    images_.clear();
    icons_.clear();
}

bool FrontendTitleWidgets::clear() {
    if (choice_ == nullptr || !choice_->clear_48e440()) return refuse(0x48E440);
    return true;
}

bool FrontendTitleWidgets::frame(Bytes, Bytes, float, float, std::uint32_t frame_word, float step) {
    // Tested before anything is stored, so a NaN or infinite step leaves the previous step and
    // clock in force. This false does not set failing_.
    if (!std::isfinite(step)) return false;
    ui_->step = step;
    // The word is converted by value, unlike the words given to as_float: frame 120 gives 120.0.
    // Above 16,777,216 a float can no longer hold each whole number, so neighbouring frames may
    // share a clock value.
    clock_ = static_cast<float>(frame_word);
    return true;
}

// Returns false so that a caller can record the address and fail in one statement. A later refusal
// replaces the address, and a later success leaves it in place.
bool FrontendTitleWidgets::refuse(std::uint32_t routine) {
    failing_ = routine;
    return false;
}

// 0x4D6510: the title owner's display target, the one routine answered here.
bool FrontendTitleWidgets::invoke(std::uint32_t routine, unsigned long offset, std::uint32_t& out) {
    using namespace VLR_UNITY_ID;
    out = 0;
    // The routine acts on the owner itself, so only offset 0 is accepted.
    if (routine != tr::kConfirmDisplay || offset != 0) return refuse(routine);
    // The game's confirmation display: an answer given ends it; otherwise the
    // title window is drawn.
    if (confirmation_ != 0) {
        out = confirmation_;
        return true;
    }
    if (!state_.fits(title_state::kWindow, frontend_window::kSize)) return refuse(routine);
    // A failed draw is recorded under the window display's own address, which tells it apart from
    // a state block too small for the window.
    if (!frontend_window_display_48c5f0(state_.sub(title_state::kWindow, frontend_window::kSize), fonts_, lines_,
                                        glyphs_, images_, icons_))
        return refuse(tr::kWindowDisplay);
    out = 1;
    return true;
}

// Without a hook the answer is false, and failing_ is left alone, unlike for a missing effect
// hook.
bool FrontendTitleWidgets::volume(std::uint32_t routine, std::uint32_t value) {
    return volume_ != nullptr && volume_(volume_user_, routine, value);
}

// `user` is stored untouched and handed back as the hook's first argument; a null `set` removes
// the hook.
void FrontendTitleWidgets::volume_hook(void* user, bool (*set)(void*, unsigned, unsigned)) {
    volume_user_ = user;
    volume_ = set;
}

void FrontendTitleWidgets::effect(void* user, bool (*play)(void*, unsigned)) {
    effect_user_ = user;
    effect_ = play;
}

bool FrontendTitleWidgets::play_effect(std::uint32_t command) {
    using namespace VLR_UNITY_ID;
    if (effect_ == nullptr || !effect_(effect_user_, command)) return refuse(tr::kSound);
    return true;
}

// Bridges the plain function pointer in the sound hook to the member function. Sounds started
// inside a widget therefore take the same path as direct ones, and their failure shows up as
// kSound.
bool FrontendTitleWidgets::play_hook(void* user, std::uint32_t sound) {
    return static_cast<FrontendTitleWidgets*>(user)->play_effect(sound);
}

// Feedback is given on owner_, whichever widget's input was being read.
bool FrontendTitleWidgets::feedback_hook(void* user, std::uint32_t button_bit, std::int32_t argument) {
    auto& self = *static_cast<FrontendTitleWidgets*>(user);
    return self.ui_->input_feedback(self.owner_, button_bit, argument);
}

// `view` is written only on success, so callers may use it only after a true answer.
bool FrontendTitleWidgets::object(unsigned long offset, std::size_t length, Bytes& view) const {
    if (state_.data == nullptr || !state_.fits(offset, length)) return false;
    view = state_.sub(offset, length);
    return true;
}

bool FrontendTitleWidgets::input_action(unsigned long offset, std::int32_t argument, std::uint32_t& action) {
    using namespace VLR_UNITY_ID;
    Bytes base;
    if (!object(offset, frontend_base::kSize, base)) return refuse(tr::kInputAction);
    // `this` is passed as the hook's user pointer, which feedback_hook casts back. If ui_ holds an
    // error, that is reported in preference, since it names the inner routine that failed.
    if (!frontend_input_action_48f5f0(base.data, base.size, *input_, argument, *input_word_, this,
                                      &FrontendTitleWidgets::feedback_hook, action))
        return refuse(ui_->error != 0 ? ui_->error : tr::kInputAction);
    return true;
}

bool FrontendTitleWidgets::owner_input_14(std::int32_t argument, std::uint32_t& action) {
    // The owner's own base record sits at the start of the state block, hence offset 0.
    return input_action(0, argument, action);
}

// Gives one wrapper per offset, made on first use, so repeated calls on a list reach the same
// object. The map owns it through a unique_ptr, and adding other lists does not move it. Null
// means that the list would not fit in the state block.
FrontendList* FrontendTitleWidgets::list_at(unsigned long offset) {
    auto found = lists_.find(offset);
    if (found != lists_.end()) return found->second.get();
    Bytes view;
    if (!object(offset, frontend_list::kSize, view)) return nullptr;
    auto made = std::make_unique<FrontendList>(view, ui_, fonts_);
    FrontendList* list = made.get();
    lists_.emplace(offset, std::move(made));
    return list;
}

bool FrontendTitleWidgets::text_call(std::uint32_t routine, const std::uint32_t* words, std::size_t count,
                                     const std::vector<std::string>& strings, std::uint32_t& result) {
    using namespace VLR_UNITY_ID;
    switch (routine) {
    case tr::kFont:
        // The range is tested first, so the font check sees only numbers from 0 to 9.
        if (count < 1 || words[0] > 9 || !frontend_font_valid(*fonts_, words[0])) return refuse(routine);
        font_ = words[0];
        font_set_ = true;
        // Choosing a font also resets scale and colour, so a colour has to be set after the font;
        // one set before it is lost. The mode is kept.
        style_.scale_x = style_.scale_y = 1.0f;
        style_.colour = 0xFFFFFFFF;
        result = 1;
        return true;
    case tr::kPosition:
        if (count < 2) return refuse(routine);
        // Only the low 16 bits count, read as signed: 0xFFFFFFF6 becomes -10, and 65,530 becomes
        // -6.
        cursor_.x = cursor_.line_x = static_cast<std::int16_t>(words[0]);
        cursor_.y = static_cast<std::int16_t>(words[1]);
        return true;
    case tr::kColour:
        if (count < 1) return refuse(routine);
        style_.colour = words[0];
        return true;
    case tr::kMode:
        if (count < 1) return refuse(routine);
        style_.mode = words[0];
        return true;
    case tr::kFormattedText: {
        // The text drawn is the second string, so a call with just one is refused.
        if (!font_set_ || strings.size() < 2) return refuse(routine);
        if (!frontend_text_draw(fonts_->fonts[font_], font_, style_, cursor_, strings[1], glyphs_))
            return refuse(routine);
        result = 1;
        return true;
    }
    case tr::kImage: {
        if (count < 6) return refuse(routine);
        FrontendListImage image;
        image.routine = routine;
        // Exactly six words are copied and further ones ignored. The image is only queued here, in
        // call order.
        for (std::size_t i = 0; i < 6; ++i) image.args[i] = words[i];
        images_.push_back(image);
        return true;
    }
    default:
        return refuse(routine);
    }
}

bool FrontendTitleWidgets::list_call(std::uint32_t routine, unsigned long offset, const std::uint32_t* words,
                                     std::size_t count, const std::vector<std::string>& strings,
                                     std::uint32_t& result) {
    using namespace VLR_UNITY_ID;
    FrontendList* list = list_at(offset);
    if (list == nullptr) return refuse(routine);
    switch (routine) {
    case tr::kListInit:
        // Item image table, row width, vertical, scrolling, row limit.
        if (count < 5) return refuse(routine);
        // The two flags keep just their low byte, so a word of 256 arrives as 0.
        if (!list->initialize_4ecfb0(words[0], {}, as_float(words[1]), static_cast<std::uint8_t>(words[2]),
                                     static_cast<std::uint8_t>(words[3]), static_cast<std::int32_t>(words[4])))
            return refuse(routine);
        return true;
    case tr::kListAddText: {
        if (count < 2 || strings.empty()) return refuse(routine);
        std::uint32_t index = 0;
        if (!list->add_text_4ed160(strings[0], static_cast<std::int32_t>(words[1]), index)) return refuse(routine);
        result = index;
        return true;
    }
    case tr::kListHide: {
        // The row can no longer be chosen, then is no longer shown. A
        // selection on it steps to the next row when that one can be chosen
        // and stays put otherwise, never going back to an earlier row.
        if (count < 1) return refuse(routine);
        const auto index = static_cast<std::int32_t>(words[0]);
        Bytes item = list->item(index);
        // Hiding a row that does not exist counts as done and changes nothing.
        if (item.data == nullptr) return true;
        item.puti(list_item::kSelectable, 0);
        const Bytes record = list->list();
        // The sum is made in 64 bits so that the largest index cannot overflow. With three rows
        // and row 1 selected, hiding row 1 moves the selection to row 2 if that can be chosen.
        // Hiding a selected row 2 leaves it there, because 3 is not below 3.
        if (record.i32(frontend_list::kSelected) == index &&
            std::int64_t{index} + 1 < std::int64_t{record.i32(frontend_list::kCount)}) {
            const Bytes next = list->item(index + 1);
            if (next.data != nullptr && next.i32(list_item::kSelectable) != 0) record.puti(frontend_list::kSelected, index + 1);
        }
        item.puti(list_item::kShown, 0);
        return true;
    }
    case tr::kListDisplay:
        // Uses the clock last set by frame(), or 0 after a reset.
        if (!list->display_4ed3e0(clock_, glyphs_, images_)) return refuse(routine);
        return true;
    default:
        if (!list->call(routine, words, count, result)) return refuse(routine);
        return true;
    }
}

bool FrontendTitleWidgets::config_call(std::uint32_t routine, unsigned long offset, const std::uint32_t* words,
                                       std::size_t count, const std::vector<std::string>& strings,
                                       std::uint32_t& result) {
    using namespace VLR_UNITY_ID;
    // Cleared first, so routines that yield no value, and refused ones, answer 0.
    result = 0;
    // A null array is treated as holding no words, which lets the count checks below reject the
    // call before anything is read.
    if (words == nullptr) count = 0;
    Bytes view;
    switch (routine) {
    case tr::kSound:
        return count >= 1 ? play_effect(words[0]) : refuse(routine);
    case tr::kInputAction:
        if (count < 1) return refuse(routine);
        return input_action(offset, static_cast<std::int32_t>(words[0]), result);
    case tr::kFont:
    case tr::kPosition:
    case tr::kColour:
    case tr::kMode:
    case tr::kFormattedText:
    case tr::kImage:
        return text_call(routine, words, count, strings, result);
    case tr::kWindowOpen:
        // Title, message, flags, x, y, width, height, text mode, last byte.
        if (count < 9 || strings.size() < 2 || !object(offset, frontend_window::kSize, view)) return refuse(routine);
        // The same lines_ is passed to the window's display in invoke, so it has to stay as it is
        // between opening and drawing.
        if (!frontend_window_init_48d0c0(view, fonts_, texts_, lines_, strings[0], strings[1], words[2],
                                         as_float(words[3]), as_float(words[4]), as_float(words[5]),
                                         as_float(words[6]), words[7], static_cast<std::uint8_t>(words[8])))
            return refuse(routine);
        return true;
    case tr::kWindowClose:
        if (!object(offset, frontend_window::kSize, view)) return refuse(routine);
        frontend_window_suspend_48ca30(view);
        return true;
    case tr::kCaption:
        // The caption keeps its font and colour; only its text changes.
        if (strings.size() < 2 || !object(offset, text_widget::kSize, view)) return refuse(routine);
        // The font and colour are read back from the caption's own record and passed in again.
        if (!frontend_text_set_48f280(view, strings[1], view.u32(text_widget::kFont), view.u32(text_widget::kColour)))
            return refuse(routine);
        return true;
    case tr::kSliderInit:
        // Frame table, minimum, maximum, x, y, sprite group.
        if (count < 6 || !object(offset, slider_widget::kSize, view)) return refuse(routine);
        frontend_slider_init_446340(view, words[0], static_cast<std::int32_t>(words[1]),
                                    static_cast<std::int32_t>(words[2]), as_float(words[3]), as_float(words[4]),
                                    words[5]);
        return true;
    case tr::kSliderTick:
        if (!object(offset, slider_widget::kSize, view)) return refuse(routine);
        if (!slider_tick_4469c0(view, *ui_)) return refuse(ui_->error != 0 ? ui_->error : routine);
        return true;
    case ui_routine::kReset:
        if (!object(offset, ui_resource::kSize, view)) return refuse(routine);
        if (!ui_->call(routine, view, words, count, result)) return refuse(routine);
        return true;
    case tr::kListInit:
    case tr::kListAddText:
    case tr::kListHide:
    case tr::kListDisplay:
    // These addresses have no case of their own in list_call; its default branch hands them to
    // FrontendList::call with the words as they came.
    case 0x4ED250:
    case 0x4ED2A0:
    case 0x4ED390:
    case 0x4ED880:
    case 0x4ED8A0:
    case 0x4ED8C0:
    case 0x4EDA60:
        return list_call(routine, offset, words, count, strings, result);
    default:
        return refuse(routine);
    }
}

void FrontendTitleWidgets::configuration(void* user, FrontendConfigRunner runner) {
    config_user_ = user;
    config_ = runner;
}

bool FrontendTitleWidgets::configure(std::uint32_t routine, std::uint32_t& result) {
    result = 0;
    if (config_ == nullptr) return refuse(routine);
    // The runner receives this object to work on. If it fails, its false is returned without an
    // address being recorded here.
    return config_(config_user_, routine, *this, result);
}

bool FrontendTitleWidgets::title_settings_control_4d86f0(std::uint32_t row, std::uint32_t action) {
    using namespace VLR_UNITY_ID;
    // The row test also keeps `row - 4` from wrapping. Row 4 becomes setting 0, so Left on row 6
    // calls step(2, false, ...). Rows 0 to 3, and other actions on any row, fall through to the
    // refusal below.
    if (row >= 4 && (action == kActionLeft || action == kActionRight)) {
        if (settings_.step == nullptr) return refuse(tr::kSettingsControl);
        return settings_.step(row - 4, action == kActionRight, [this] { return play_effect(0); });
    }
    driving::service_hole("title_settings_control_4d86f0", "game settings rows");
    return refuse(tr::kSettingsControl);
}

bool FrontendTitleWidgets::settings_init_4d7440() {
    driving::service_hole("FrontendTitleWidgets::settings_init_4d7440", "game settings rows");
    // Having no init hook counts as success; with one, its answer decides.
    return settings_.init == nullptr || settings_.init(*this);
}

bool FrontendTitleWidgets::settings_display_4d60c0() {
    driving::service_hole("FrontendTitleWidgets::settings_display_4d60c0", "game settings rows");
    // The 4 matches the first row that title_settings_control_4d86f0 passes to the settings hook.
    return settings_.display == nullptr || settings_.display(*this, 4);
}

bool FrontendTitleWidgets::backdrop() const {
    return state_.sub(title_state::kBackdrop, 1).data[0] != 0;
}

std::size_t FrontendTitleWidgets::item_count() const {
    if (choice_ == nullptr) return 0;
    const std::int32_t count = choice_->list().i32(choice_list::kCount);
    // The stored count is signed, and a negative one would turn into a huge size_t, so it is
    // reported as 0.
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

}  // namespace velora::platform
