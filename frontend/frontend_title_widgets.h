// The title widgets: the native side of the title menus. They work in the
// title owner's state block (the game's 7,568-byte kind-44 screen object:
// its choice list, scroll labels, menu slots, title window and menu list),
// draw into glyph, image and icon lists of their own that the host gathers
// every frame, answer the title owner's display target and the calls of the
// input configuration screen, and hold the settings page's hooks and the
// menu sound and volume callbacks of the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "frontend/font_pack.h"
#include "frontend/frontend_base.h"
#include "frontend/frontend_choice_list.h"
#include "frontend/frontend_items.h"
#include "frontend/frontend_list.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_text_widget.h"
#include "frontend/frontend_ui_resources.h"

namespace velora::platform {

// Offsets in the title owner's state block.
namespace title_state {
inline constexpr std::size_t kSize = 7568;
inline constexpr std::size_t kChoiceList = 0x34;    // 1,144 bytes
inline constexpr std::size_t kLabels = 0x4AC;       // four 140-byte scroll labels
inline constexpr std::size_t kObjectView = 1196;    // the part the settings rows write into
inline constexpr std::size_t kWindow = 0x9BC;       // 4,784-byte title window
inline constexpr std::size_t kBackdrop = 2544;      // u8: the game shows behind the menu
inline constexpr std::size_t kMenuList = 0x1C6C;    // 60-byte menu list
// Where the input configuration screen maps the block.
inline constexpr std::uint32_t kConfigBase = 0xF600000;
}  // namespace title_state

// Game routines the widgets answer by x86 address.
namespace title_routine {
inline constexpr std::uint32_t kDisplaySlot = 0x4D7260;       // the title owner's display slot
inline constexpr std::uint32_t kConfirmDisplay = 0x4D6510;    // display target: the confirmation window
inline constexpr std::uint32_t kWindowDisplay = 0x48C5F0;
inline constexpr std::uint32_t kSettingsControl = 0x4D86F0;
inline constexpr std::uint32_t kSettingsInit = 0x4D7440;
inline constexpr std::uint32_t kSettingsDisplay = 0x4D60C0;
inline constexpr std::uint32_t kSound = 0x4249F0;
inline constexpr std::uint32_t kInputAction = 0x48F5F0;
inline constexpr std::uint32_t kFont = 0x42CA60;
inline constexpr std::uint32_t kPosition = 0x42CC00;
inline constexpr std::uint32_t kColour = 0x42CCA0;
inline constexpr std::uint32_t kMode = 0x42CCB0;
inline constexpr std::uint32_t kFormattedText = 0x42CE70;
inline constexpr std::uint32_t kImage = 0x42D280;
inline constexpr std::uint32_t kWindowOpen = 0x48D0C0;
inline constexpr std::uint32_t kWindowClose = 0x48CA30;
inline constexpr std::uint32_t kCaption = 0x48EE80;
inline constexpr std::uint32_t kSliderInit = 0x446340;
inline constexpr std::uint32_t kSliderTick = 0x4469C0;
inline constexpr std::uint32_t kListInit = 0x4ECFB0;
inline constexpr std::uint32_t kListAddText = 0x4ED160;
inline constexpr std::uint32_t kListHide = 0x4ED360;
inline constexpr std::uint32_t kListDisplay = 0x4ED3E0;
}  // namespace title_routine

class FrontendTitleWidgets;

// The input configuration screen's runner: runs the screen routine
// `routine` on the widgets; true when handled, with its eax in `result`.
using FrontendConfigRunner = bool (*)(void* user, std::uint32_t routine, FrontendTitleWidgets& widgets,
                                      std::uint32_t& result);

// The video rows of the settings page, which the host provides: built at the
// end of the settings init, drawn below the rows above them, and stepped
// with left and right (the callable plays the menu's step sound).
struct FrontendSettingsHooks {
    bool (*init)(FrontendTitleWidgets& widgets) = nullptr;
    bool (*display)(FrontendTitleWidgets& widgets, int first_row) = nullptr;
    bool (*step)(unsigned long row, bool right, const std::function<bool()>& after) = nullptr;
};

class FrontendTitleWidgets {
public:
    // Over the title owner's `state` block (`size` bytes), the frontend
    // owner object `owner` (the button hints' object), the sprite table, the
    // fonts, the game's texts, this frame's input and the menus'
    // previous-action word. The choice list is there when the block holds
    // it (1,196 bytes).
    FrontendTitleWidgets(unsigned char* state, unsigned long size, driving::Bytes owner, FrontendSprites& sprites,
                         const FrontendFontPack& fonts, const FrontendTextTable& texts,
                         const FrontendInputSnapshot& input, unsigned& input_word);
    ~FrontendTitleWidgets();
    FrontendTitleWidgets(const FrontendTitleWidgets&) = delete;
    FrontendTitleWidgets& operator=(const FrontendTitleWidgets&) = delete;

    // Before the title owner is built again: the lists of this frame, the
    // menu lists and the choice list's rows are dropped, the confirmation
    // and the failing routine cleared, the text state back to its default.
    // The callbacks and hooks stay.
    void reset();
    // Empties the glyph, image and icon lists for the frame to come.
    void begin_frame();
    // Clears the choice list's rows (x86 0x48E440); false without a choice
    // list or when the list refuses.
    bool clear();
    // The title owner's frame values. The widgets take the game's frame
    // clock word (the menu lists' arrows pulse with it) and the frame step
    // the UI resources move by; the globals and the owner's window step are
    // the title owner's own. False, nothing taken, for a step that is not
    // finite.
    bool frame(driving::Bytes menu_globals, driving::Bytes owner_globals, float motion_step, float second,
               std::uint32_t frame_word, float step);

    // The title owner's slots. The display target 0x4D6510 (ecx the title
    // owner, offset 0) answers the confirmation when one was given and
    // otherwise draws the title window, answering 1. Every other routine is
    // refused with its own address as the failing routine; the display slot
    // 0x4D7260 among them, as the title states it chooses between are not
    // known here.
    bool invoke(std::uint32_t routine, unsigned long offset, std::uint32_t& out);

    // The menu volume routines (0x42FC90 music, 0x42EFA0 effects) through
    // the host's volume callback; false without one.
    bool volume(std::uint32_t routine, std::uint32_t value);
    void volume_hook(void* user, bool (*set)(void* user, unsigned routine, unsigned value));
    // The host's menu sound callback: it stands for the game routine
    // 0x4249F0 wherever the widgets play a sound.
    void effect(void* user, bool (*play)(void* user, unsigned command));
    // Plays a menu sound; a missing callback or a refusal records 0x4249F0
    // as the failing routine.
    bool play_effect(std::uint32_t command);

    // A frontend routine of the input configuration screen, on the object
    // at `offset` in the state block (the screen maps the block at
    // 0xF600000): text font 0x42CA60, position 0x42CC00, colour 0x42CCA0,
    // mode 0x42CCB0, formatted text 0x42CE70 (the second string, at the
    // cursor), image 0x42D280 (six words), the window 0x48D0C0 (title and
    // message are the two strings) and 0x48CA30, the caption 0x48EE80 (the
    // second string), the slider 0x446340 and 0x4469C0, the UI resource
    // reset 0x465250, the menu lists (0x4ECFB0 set up, 0x4ED160 add a row
    // with the first string, 0x4ED360 hide a row, 0x4ED3E0 draw and the
    // list routines of FrontendList::call) and the owner services 0x4249F0
    // (menu sound) and 0x48F5F0 (input action). False, with the routine as
    // the failing routine, for another routine, missing words or strings,
    // an object that does not lie in the block, or a refusal.
    bool config_call(std::uint32_t routine, unsigned long offset, const std::uint32_t* words, std::size_t count,
                     const std::vector<std::string>& strings, std::uint32_t& result);

    // The input configuration screen's runner, with its user data.
    void configuration(void* user, FrontendConfigRunner runner);
    // Runs the screen routine through the runner; false without one.
    bool configure(std::uint32_t routine, std::uint32_t& result);

    // Virtual slot 0x14 of the object at 0xF600000: this tick's menu action
    // (0 confirm, 1 leave, 2 up, 3 left, 4 down, 5 right, 12 none) from the
    // input, reported to the button hints with `argument`. False when the
    // input action failed.
    bool owner_input_14(std::int32_t argument, std::uint32_t& action);

    // The settings page. The control steps the video rows (4 and up) with
    // left (3) and right (5); the game's own four rows are not ported, so any
    // other press refuses with 0x4D86F0. The init and the display report the
    // game's own rows as not ported and go on with the video rows: the init
    // ends with the hooks' init, the display draws them below four rows.
    void settings(FrontendSettingsHooks hooks) { settings_ = hooks; }
    bool title_settings_control_4d86f0(std::uint32_t row, std::uint32_t action);
    bool settings_init_4d7440();
    bool settings_display_4d60c0();

    // The widgets' own confirmation flag, which stands in for the game's
    // confirmation word: cleared when a retry or quit confirmation opens,
    // non-zero once the player has confirmed.
    void open_confirmation() { confirmation_ = 0; }
    void confirm(std::uint32_t value) { confirmation_ = value; }
    std::uint32_t confirmation() const { return confirmation_; }

    // Byte 2544 of the state block; a block shorter than 2,545 bytes raises
    // the view's range error.
    bool backdrop() const;

    driving::Bytes state() const { return state_; }
    // The title object as guest view: the state block.
    driving::Bytes title_object() const { return state_; }
    const FrontendTextTable& texts() const { return *texts_; }
    const FrontendFontPack& fonts() const { return *fonts_; }
    FrontendChoiceList* choice_list() { return choice_.get(); }
    // The menu list whose record lies at `offset` of the state block, made
    // on first use; null when the record does not fit the block.
    FrontendList* list(unsigned long offset) { return list_at(offset); }
    std::size_t item_count() const;
    std::uint32_t layer() const { return layer_; }
    void set_layer(std::uint32_t layer) { layer_ = layer; }
    std::uint32_t& input_word() { return *input_word_; }

    std::vector<FrontendGlyph>& glyphs() { return glyphs_; }
    std::vector<FrontendListImage>& images() { return images_; }
    std::vector<FrontendWindowIcon>& icons() { return icons_; }
    const std::vector<FrontendGlyph>& glyphs() const { return glyphs_; }
    const std::vector<FrontendListImage>& images() const { return images_; }
    const std::vector<FrontendWindowIcon>& icons() const { return icons_; }

    // The x86 address of the widget routine that failed last, 0 when none.
    std::uint32_t failing_routine() const { return failing_; }
    void fail(std::uint32_t routine) { failing_ = routine; }

    FrontendUiResources& ui() { return *ui_; }

    // x86 0x446440: resets the slider's UI resource, configures it with
    // entry minimum + position of the slider's frame table (animation, first
    // and last frame), its sprite group, looping, at its x and y, scales and
    // speed 1.0, and commits it; `result` is the commit's. Only the game's
    // two tables (0x5CC048, 11 entries; 0x5CC118, 10 entries) are known: any
    // other table, or an entry outside the table, is refused with 0x446440
    // in the service's `error` and nothing changed. False as well when the
    // service refused a request. A view under 192 bytes raises its range
    // error.
    static bool slider_refresh_446440(driving::Bytes slider, FrontendUiResources& ui, std::uint32_t& result);

    // x86 0x4469C0: ticks the slider's UI resource, then refreshes when the
    // resource is ready or has no sprite. False when a request was refused.
    static bool slider_tick_4469c0(driving::Bytes slider, FrontendUiResources& ui);

private:
    static bool play_hook(void* user, std::uint32_t sound);
    static bool feedback_hook(void* user, std::uint32_t button_bit, std::int32_t argument);
    bool refuse(std::uint32_t routine);
    bool object(unsigned long offset, std::size_t length, driving::Bytes& view) const;
    FrontendList* list_at(unsigned long offset);
    bool list_call(std::uint32_t routine, unsigned long offset, const std::uint32_t* words, std::size_t count,
                   const std::vector<std::string>& strings, std::uint32_t& result);
    bool text_call(std::uint32_t routine, const std::uint32_t* words, std::size_t count,
                   const std::vector<std::string>& strings, std::uint32_t& result);
    bool input_action(unsigned long offset, std::int32_t argument, std::uint32_t& action);
    void reset_text();

    driving::Bytes state_;
    driving::Bytes owner_;
    const FrontendFontPack* fonts_;
    const FrontendTextTable* texts_;
    const FrontendInputSnapshot* input_;
    unsigned* input_word_;
    // Shared with the lists, whose ends reset their rows' sprites through it.
    std::shared_ptr<FrontendUiResources> ui_ = std::make_shared<FrontendUiResources>();
    std::unique_ptr<FrontendChoiceList> choice_;
    std::map<unsigned long, std::unique_ptr<FrontendList>> lists_;  // the menu lists, by offset

    std::vector<FrontendGlyph> glyphs_;
    std::vector<FrontendListImage> images_;
    std::vector<FrontendWindowIcon> icons_;
    FrontendTextLines lines_{};

    // The text state of the configuration screen's text routines.
    std::uint32_t font_ = 0;
    bool font_set_ = false;
    FrontendTextStyle style_{};
    FrontendTextCursor cursor_{};

    float clock_ = 0.0f;
    std::uint32_t layer_ = 14;
    std::uint32_t confirmation_ = 0;
    std::uint32_t failing_ = 0;

    void* effect_user_ = nullptr;
    bool (*effect_)(void*, unsigned) = nullptr;
    void* volume_user_ = nullptr;
    bool (*volume_)(void*, unsigned, unsigned) = nullptr;
    void* config_user_ = nullptr;
    FrontendConfigRunner config_ = nullptr;
    FrontendSettingsHooks settings_{};
};

}  // namespace velora::platform
