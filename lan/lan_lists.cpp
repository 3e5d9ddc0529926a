// The dispatch rows of the network screens' choice lists, menus and panels.
// Each keeps the frontend's body: the choice list and the menu are the
// frontend's list objects, one over each record of network memory (kept
// in the context between calls, their rows on the module's guest heap and
// read through its memory), and the panel is the frontend's window on a
// byte view of its record. List and menu additions bracket their
// allocation with the allocation-state stack, as the game does.
#include <bit>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/guest_string.h"
#include "frontend/frontend_base.h"
#include "frontend/frontend_choice_list.h"
#include "frontend/frontend_glue.h"
#include "frontend/frontend_keyboard.h"
#include "frontend/frontend_list.h"
#include "frontend/frontend_screen_lists.h"
#include "frontend/frontend_text_widget.h"
#include "frontend/frontend_ui_resources.h"
#include "frontend/frontend_window.h"
#include "lan/lan_local.h"
#include "lan/lan_widgets.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace lan {

namespace {

using lan_local::as_float;
using lan_local::refused;

using driving::Bytes;

using lan_local::kFrameClock;
using lan_local::kWordSpace;  // the game's word space text
constexpr u32 kOwnerStep = 3488;   // the owner's float that scales a motion step
constexpr u32 kOwnerHints = 536;  // the owner's word: 2 while it shows its button hints
constexpr u32 kEntryBytes = 12;
constexpr u32 kMostEntries = 64;

NetworkWidgets& widgets(N& n) { return n.state.widgets; }

bool effect_play(void* user, u32 sound) {
    const auto& effect = *static_cast<const NativeFrontendEffect*>(user);
    return effect.play != nullptr && effect.play(effect.user, sound);
}

// The UI resource service of the widgets' rows, brought up to this frame.
FrontendUiResources& ui(N& n) {
    NetworkWidgets& w = widgets(n);
    if (!w.ui) w.ui = std::make_shared<FrontendUiResources>();
    FrontendUiResources& u = *w.ui;
    u.sprites = &n.ctx.frontend.sprites;
    u.step = n.ctx.frontend.frame_seconds;
    u.sound = n.ctx.session.effect.play != nullptr ? FrontendSoundHook{&n.ctx.session.effect, effect_play}
                                                   : FrontendSoundHook{};
    u.error = 0;
    return u;
}

std::shared_ptr<FrontendUiResources> ui_shared(N& n) {
    ui(n);
    return widgets(n).ui;
}

// Rows come from the module's guest heap, the game's operator new and free.
FrontendItemAllocator allocator(N& n) {
    FrontendItemAllocator a;
    a.memory = &n.memory;
    a.user = &n.state;
    a.allocate = [](void* user, u32 size) -> u32 { return static_cast<State*>(user)->heap->alloc(size); };
    a.release = [](void* user, u32 address) { static_cast<State*>(user)->heap->free(address); };
    return a;
}

// The image entries of a guest table, as far as they are mapped (a list
// names its entries by index; the table has no count of its own).
std::vector<FrontendSpriteEntry> entries(N& n, u32 table) {
    std::vector<FrontendSpriteEntry> out;
    if (table == 0) return out;
    for (u32 i = 0; i < kMostEntries; ++i) {
        const u32 at = table + kEntryBytes * i;
        try {
            out.push_back({n.memory.u32(at), n.memory.u32(at + 4), n.memory.u32(at + 8)});
        } catch (const PcRaceUnmapped&) {
            break;
        }
    }
    return out;
}

FrontendChoiceList& choice_list(N& n, u32 address) {
    auto& lists = widgets(n).lists;
    auto found = lists.find(address);
    if (found == lists.end()) {
        auto made = std::make_shared<FrontendChoiceList>(n.memory.bytes(address, choice_list::kSize), ui_shared(n),
                                                         n.ctx.frontend.font_pack, allocator(n));
        found = lists.emplace(address, std::move(made)).first;
    }
    ui(n);
    return *found->second;
}

FrontendList& menu(N& n, u32 address) {
    auto& menus = widgets(n).menus;
    auto found = menus.find(address);
    if (found == menus.end()) {
        auto made = std::make_shared<FrontendList>(n.memory.bytes(address, frontend_list::kSize), ui_shared(n),
                                                   n.ctx.frontend.font_pack, allocator(n));
        found = menus.emplace(address, std::move(made)).first;
    }
    ui(n);
    return *found->second;
}

// A list's destruction releases its whole chain or nothing: every link is
// read, and the rows counted against the most the list holds (not against
// the list's own count, which the chain need not match), before a row
// goes, so a chain that leaves the module's memory raises its range error
// and one that loops or runs long is refused with nothing released.
bool chain_whole(PcRaceMemory& m, u32 list, u32 first_at, u32 next_at, u32 most) {
    u32 rows = 0;
    for (u32 row = m.u32(list + first_at); row != 0; row = m.u32(row + next_at))
        if (++rows > most) return false;
    return true;
}

// A string argument that may be 0 (a row without a label).
std::string text_or_empty(N& n, u32 address) { return address == 0 ? std::string() : guest_string(n.memory, address); }

// The answers the panel's update asks for: the motion, the input action on
// its base, a menu sound and the texts' per-frame update.
struct PanelAnswers {
    N* n;
};
bool panel_answer(void* user, u32 routine, Bytes view, u32 offset, std::int32_t argument, u32& answer) {
    N& n = *static_cast<PanelAnswers*>(user)->n;
    NativeEventFunction36State& fe = n.ctx.frontend;
    switch (routine) {
    case 0x48CC00: return title_controller_motion_48cc00(view, n.memory.f32(kOwnerWindow + kOwnerStep));
    case 0x48F5F0: {
        FrontendUiResources& u = ui(n);
        FrontendUiFeedback feedback{&u, frontend_owner_bytes(fe)};
        const Bytes base = view.sub(offset, frontend_base::kSize);
        return frontend_input_action_48f5f0(base.data, base.size, fe.event.input, argument, fe.screens.input_word,
                                            &feedback, frontend_ui_input_feedback, answer);
    }
    case 0x4249F0: return ui(n).play_sound(static_cast<u32>(argument));
    case 0x47F110: return true;
    default: return false;
    }
}

}  // namespace

bool list_native(N& n, u32 address, u32 ecx, const u32* args, u32 count, u32& r) {
    PcRaceMemory& m = n.memory;
    const u32 self = ecx;
    auto arg = [&](u32 i) -> u32 { return i < count ? args[i] : 0; };
    auto give = [&](u32 value) {
        r = value;
        return true;
    };
    auto check = [&](bool ok) {
        if (!ok) refused(address);
    };
    NativeEventFunction36State& fe = n.ctx.frontend;
    std::vector<FrontendGlyph>& glyphs = native_frontend_lists(n.ctx).glyphs;
    std::vector<FrontendListImage>& images = native_frontend_lists(n.ctx).images;
    FrontendTextLines& lines = widgets(n).lines;
    switch (address) {
    // ---- Choice list
    case 0x48E310: {
        const Bytes list = m.bytes(self, choice_list::kSize);
        check(title_transform_construct_48e310(list.data, list.size));
        // A record built anew holds no rows: the old object releases none.
        widgets(n).lists.erase(self);
        choice_list(n, self);
        return give(self);
    }
    case 0x48D970: {
        const u32 format = arg(6);
        const Bytes record = format != 0 ? m.bytes(format, text_format::kSize) : Bytes();
        const std::vector<FrontendSpriteEntry> table = entries(n, arg(0));
        FrontendChoiceList& list = choice_list(n, self);
        check(list.initialize_48d970(arg(0), table, (arg(1) & 0xFF) != 0, static_cast<std::int32_t>(arg(2)),
                                     static_cast<std::int32_t>(arg(3)), (arg(4) & 0xFF) != 0,
                                     static_cast<std::int32_t>(arg(5)), record, static_cast<std::uint8_t>(arg(7))));
        return give(self);
    }
    case 0x48DAD0:
        check(frontend_choice_item_construct_48dad0(m.bytes(self, choice_item::kSize), fe.screens.input_word));
        return give(self);
    case 0x48DA20: check(frontend_choice_item_destroy_48da20(ui(n), m.bytes(self, choice_item::kSize))); return give(0);
    case 0x48DA80:
        m.bytes(arg(0), choice_item::kSize);  // the whole row is in the module's memory
        check(frontend_list_link(m, m.bytes(self, choice_list::kSize), choice_list::kFirst, choice_item::kNext,
                                 choice_list::kMostRows, arg(0)));
        return give(0);
    case 0x48DB30: {
        const std::string text = guest_string(m, arg(0));
        FrontendChoiceList& list = choice_list(n, self);
        u32 index = 0;
        push_440d50(n, 1);
        check(list.add_text_48db30(text, fe.screens.input_word, index));
        pop_440d70(n);
        return give(index);
    }
    case 0x48DC10: check(choice_list(n, self).prev_48dc10(arg(0))); return give(0);
    case 0x48DC60: check(choice_list(n, self).next_48dc60(arg(0))); return give(0);
    case 0x48DDA0:
        check(choice_list(n, self).display_48dda0(fe.frame_seconds, lines, glyphs, images, m.f32(kFrameClock)));
        return give(0);
    case 0x48E440: check(choice_list(n, self).clear_48e440()); return give(0);
    case 0x48E490:
        // The object releases every chained row as it goes.
        check(chain_whole(m, self, choice_list::kFirst, choice_item::kNext,
                          static_cast<u32>(choice_list::kMostRows)));
        {
            // Every chained row goes, in chain order, whatever the row count
            // says; then the object, which finds no rows left.
            FrontendChoiceList& list = choice_list(n, self);
            for (u32 row = m.u32(self + choice_list::kFirst); row != 0;) {
                const u32 next = m.u32(row + choice_item::kNext);
                check(frontend_choice_item_destroy_48da20(ui(n), m.bytes(row, choice_item::kSize)));
                list.store().release(row);
                row = next;
            }
            m.put32(self + choice_list::kFirst, 0);
        }
        widgets(n).lists.erase(self);
        return give(0);

    // ---- Menu
    case 0x4ED950: {
        const Bytes record = m.bytes(self, frontend_list::kSize);
        check(title_list_construct_4ed950(record.data, record.size));
        widgets(n).menus.erase(self);
        menu(n, self);
        return give(self);
    }
    case 0x4ECFB0: {
        const std::vector<FrontendSpriteEntry> table = entries(n, arg(0));
        check(menu(n, self).initialize_4ecfb0(arg(0), table, as_float(arg(1)), static_cast<std::uint8_t>(arg(2)),
                                              static_cast<std::uint8_t>(arg(3)), static_cast<std::int32_t>(arg(4))));
        return give(0);
    }
    case 0x4ED100: check(frontend_list_item_construct_4ed100(m.bytes(self, list_item::kSize))); return give(self);
    case 0x4ED020: check(frontend_list_item_destroy_4ed020(ui(n), m.bytes(self, list_item::kSize))); return give(0);
    case 0x4ED080:
        m.bytes(arg(0), list_item::kSize);
        check(frontend_list_link(m, m.bytes(self, frontend_list::kSize), frontend_list::kFirst, list_item::kNext,
                                 frontend_list::kMostItems, arg(0)));
        return give(0);
    case 0x4ED160: {
        const std::string text = text_or_empty(n, arg(0));
        FrontendList& list = menu(n, self);
        u32 index = 0;
        push_440d50(n, 1);
        check(list.add_text_4ed160(arg(0) != 0 ? std::string_view(text.c_str(), text.size()) : std::string_view(),
                                   static_cast<std::int32_t>(arg(1)), index));
        pop_440d70(n);
        return give(index);
    }
    case 0x4ED250: check(menu(n, self).prev_4ed250()); return give(0);
    case 0x4ED2A0: check(menu(n, self).next_4ed2a0()); return give(0);
    // The selection moved to the argument, only from a selection within
    // the items (AL 1); any other selection stays (AL 0).
    case 0x4ED930: {
        const std::int32_t selected = m.i32(self), count = m.i32(self + 4);
        if (selected < 0 || selected >= count) return give(0);
        m.put32(self, arg(0));
        return give(1);
    }
    case 0x4ED3E0: check(menu(n, self).display_4ed3e0(m.f32(kFrameClock), glyphs, images)); return give(0);
    case 0x4EDA60: check(menu(n, self).clear_4eda60()); return give(0);
    case 0x4EDAB0:
        check(chain_whole(m, self, frontend_list::kFirst, list_item::kNext,
                          static_cast<u32>(frontend_list::kMostItems)));
        {
            // Every chained item goes, in chain order, whatever the item
            // count says; then the object, which finds no items left.
            FrontendList& list = menu(n, self);
            for (u32 item = m.u32(self + frontend_list::kFirst); item != 0;) {
                const u32 next = m.u32(item + list_item::kNext);
                check(frontend_list_item_destroy_4ed020(ui(n), m.bytes(item, list_item::kSize)));
                list.store().release(item);
                item = next;
            }
            m.put32(self + frontend_list::kFirst, 0);
        }
        widgets(n).menus.erase(self);
        return give(0);

    // ---- Name keyboard (the network game setup screen's)
    case 0x468E40:
        check(keyboard_construct_468e40(m.bytes(self, name_keyboard::kSize), fe.screens.input_word));
        return give(self);
    case 0x468710: {
        const std::string name = text_or_empty(n, arg(0));
        keyboard_name_468710(m.bytes(self, name_keyboard::kSize), name);
        return give(0);
    }
    case 0x468780:
        keyboard_limits_468780(m.bytes(self, name_keyboard::kSize), static_cast<std::int32_t>(arg(0)),
                               static_cast<std::int32_t>(arg(1)));
        return give(0);
    case 0x4687C0:
        keyboard_position_4687c0(m.bytes(self, name_keyboard::kSize), as_float(arg(0)), as_float(arg(1)));
        return give(0);
    case 0x468D70:
        m.bytes(self, name_keyboard::kSize);
        m.put32(self + name_keyboard::kInput, arg(0));
        return give(0);
    case 0x468880: check(keyboard_init_468880(m.bytes(self, name_keyboard::kSize), ui(n))); return give(1);
    case 0x468F20: check(keyboard_suspend_468f20(m.bytes(self, name_keyboard::kSize), ui(n))); return give(1);
    case 0x469130: {
        // The keyboard's per-frame control is not ported: it reports itself
        // and answers "cancelled", so the name row closes on the old name.
        u32 result = 0;
        keyboard_tick_469130(m.bytes(self, name_keyboard::kSize), ui(n), result);
        return give(2);
    }

    // ---- Panel
    case 0x48C490:
        check(title_controller_construct_48c490(m.bytes(self, frontend_window::kSize), fe.screens.input_word));
        return give(self);
    case 0x48C5B0: title_controller_init_48c5b0(m.bytes(self, frontend_window::kSize)); return give(1);
    case 0x48D0C0: {
        const Bytes panel = m.bytes(self, frontend_window::kSize);
        const std::string title = guest_string(m, arg(0));
        const std::string message = guest_string(m, arg(1));
        check(frontend_window_init_48d0c0(panel, fe.font_pack, n.ctx.session.text_table, lines, title, message, arg(2),
                                          as_float(arg(3)), as_float(arg(4)), as_float(arg(5)), as_float(arg(6)),
                                          arg(7), static_cast<std::uint8_t>(arg(8))));
        return give(1);
    }
    case 0x48CEF0:
        check(frontend_window_height_48cef0(m.bytes(self, frontend_window::kSize), fe.font_pack, lines,
                                            static_cast<std::uint8_t>(arg(0)), static_cast<std::int32_t>(arg(1))));
        return give(0);
    case 0x48CC00:
        check(title_controller_motion_48cc00(m.bytes(self, frontend_window::kSize), m.f32(kOwnerWindow + kOwnerStep)));
        return give(0);
    case 0x48D420: {
        PanelAnswers answers{&n};
        FrontendWindowServices services;
        services.user = &answers;
        services.answer = panel_answer;
        services.window_word = m.u32(kOwnerWindow + kOwnerHints);
        u32 result = 0;
        check(title_controller_tick_48d420(m.bytes(self, frontend_window::kSize), services, result));
        return give(result);
    }
    case 0x48C5F0:
        check(frontend_window_display_48c5f0(m.bytes(self, frontend_window::kSize), fe.font_pack, lines, glyphs,
                                             images, native_frontend_lists(n.ctx).icons));
        return give(0);
    case 0x48C520: frontend_window_destroy_48c520(m.bytes(self, frontend_window::kSize)); return give(0);
    case 0x48CED0:
        frontend_window_delete_48ced0(m.bytes(self, frontend_window::kSize), self, arg(0), allocator(n));
        return give(self);
    case 0x48CE20: {
        u32 below = 0;
        check(frontend_window_message_scroll_48ce20(m.bytes(self, frontend_window::kSize), fe.font_pack,
                                                    guest_string(m, arg(0)), guest_string(m, kWordSpace),
                                                    static_cast<std::int32_t>(arg(1)), (arg(2) & 0xFF) != 0, glyphs,
                                                    below));
        return give(below);
    }
    case 0x48CBC0:
        check(frontend_window_message_48cbc0(m, m.bytes(self, frontend_window::kSize), arg(0)));
        return give(0);
    default: return false;
    }
}

}  // namespace lan
}  // namespace velora::platform
