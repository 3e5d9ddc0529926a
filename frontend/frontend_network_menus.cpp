#include "frontend/frontend_network_menus.h"

#include <initializer_list>
#include <stdexcept>
#include <string>

namespace velora::platform {
namespace {

using driving::Bytes;
using u32 = std::uint32_t;
namespace VLR_UNITY_ID {
namespace nm = network_menu;
namespace nr = network_menu_routine;
namespace ng = network_guest;
namespace fb = frontend_base;
namespace ur = ui_resource;

constexpr u32 kOne = 0x3F800000;       // 1.0f
constexpr u32 kMinusOne = 0xBF800000;  // -1.0f

// The item tables of the three carousels, as the game's image holds them
// (entry 2k + 1 holds item k).
constexpr FrontendCarouselEntry kTable6[4] = {
    {0x4400D5, 0, 14}, {0x4400D5, 14, 14}, {0x4400D5, 14, 29}, {0x4400D5, 29, 29}};
constexpr FrontendCarouselEntry kTable7[6] = {{0x4400D6, 0, 14},  {0x4400D6, 14, 14}, {0x4400D6, 14, 38},
                                              {0x4400D6, 38, 38}, {0x4400D6, 38, 64}, {0x4400D6, 64, 64}};
constexpr FrontendCarouselEntry kTable8[4] = {
    {0x4400DF, 0, 14}, {0x4400DF, 14, 14}, {0x4400DF, 14, 41}, {0x4400DF, 41, 41}};

// Kind 6's next screen of each item (the first word of each 8-byte entry
// of the game's table 0x68C164).
constexpr u32 kKind6Screens[2] = {7, 8};

// The kind-8 overlay: the intro plays frames 0 to 14 forwards, the outro
// the same frames backwards, in sprite group 4 and play mode 3.
constexpr u32 kOverlayScene = 0x4400DF;
constexpr u32 kOverlayLast = 14;
constexpr u32 kOverlayGroup = 4;
constexpr u32 kOverlayPlay = 3;

// The screen opened by kind 6 without the network, through owner action 4.
constexpr u32 kOfflineScreen = 22;
// The screen kind 7's item 1 opens (the name entry).
constexpr u32 kNameScreen = 26;
constexpr u32 kLobbyStarting = 22;

struct Kind {
    u32 vtable;
    std::size_t size;
    u32 items;
    u32 init, control, destroy;
};

bool kind_of(u32 kind, Kind& out) {
    switch (kind) {
    case 6: out = {0x5C96C0, nm::kSmallSize, 2, nr::kInit6, nr::kControl6, nr::kDestroy6}; return true;
    case 7: out = {0x5C9744, nm::kSmallSize, 3, nr::kInit7, nr::kControl7, nr::kDestroy7}; return true;
    case 8: out = {0x5C97A8, nm::kLargeSize, 2, nr::kInit8, nr::kControl8, nr::kDestroy8}; return true;
    default: return false;
    }
}

// One call of a slot: the object, its kind and the services, with the
// routine that a missing guest service is reported as.
struct Menu {
    Bytes object;
    u32 kind;
    Kind k;
    NetworkMenuServices& s;
    u32 routine;

    bool refuse(u32 address) {
        s.missing = address;
        return false;
    }
    // The first refusal of the UI service, else `fallback`.
    bool ui_refused(u32 fallback) { return refuse(s.ui != nullptr && s.ui->error != 0 ? s.ui->error : fallback); }

    Bytes carousel() const { return object.sub(nm::kCarousel, carousel::kSize); }
    Bytes overlay() const { return object.sub(nm::kOverlay, ur::kSize); }
    FrontendCarouselServices carousel_services() const { return FrontendCarouselServices{s.ui, s.step, 0}; }

    bool put32(u32 address, u32 value) {
        if (s.put32 == nullptr || !s.put32(s.user, address, value)) return refuse(routine);
        return true;
    }
    bool put8(u32 address, std::uint8_t value) {
        if (s.put8 == nullptr || !s.put8(s.user, address, value)) return refuse(routine);
        return true;
    }
    bool call(u32 target, u32 self, std::initializer_list<u32> args) {
        u32 eax = 0;
        if (s.call == nullptr || !s.call(s.user, target, self, args.begin(), args.size(), eax)) return refuse(target);
        return true;
    }
    // x86 0x440E00 on the frontend owner: its mode word.
    bool owner_mode(u32 value) {
        if (!s.owner.fits(0x08, 4)) return refuse(0x440E00);
        s.owner.put32(0x08, value);
        return true;
    }
    bool ui_call(u32 target, Bytes record, u32& result) {
        if (s.ui == nullptr) return refuse(target);
        s.ui->error = 0;
        if (!s.ui->call(target, record, nullptr, 0, result)) return ui_refused(target);
        return true;
    }
    bool overlay_play(u32 first, u32 last, u32 speed) {
        if (s.ui == nullptr) return refuse(ui_routine::kConfigure);
        s.ui->error = 0;
        const u32 words[11] = {kOverlayScene, first, last, kOverlayGroup, kOverlayPlay, 0, 0, kOne, kOne, speed, 0};
        if (!frontend_ui_configure_commit(*s.ui, overlay(), words)) return ui_refused(ui_routine::kCommit);
        return true;
    }
};

bool init(Menu& m) {
    const FrontendCarouselTable table = network_menu_table(m.kind);
    if (m.kind == 8) {
        m.object.data[nm::kLeaving] = 0;
        m.object.put32(nm::kLeaveResult, 0);
    }
    m.object.put32(fb::kTargetKind, nm::kNoScreen);
    FrontendCarouselServices cs = m.carousel_services();
    if (!frontend_carousel_init_51b7b0(m.carousel(), table, 0, table.count, cs)) return m.refuse(cs.fault);
    if (m.kind == 7) {
        if (!m.put8(ng::kEnterName, 0) || !m.put32(ng::kMenuChoice, 3)) return false;
    }
    if (m.kind == 8) return m.overlay_play(0, kOverlayLast, kOne);
    return true;
}

// x86 0x4C6050: the outro of kind 8.
bool leave(Menu& m) {
    FrontendCarouselServices cs = m.carousel_services();
    if (!frontend_carousel_release_51bc30(m.carousel(), cs)) return m.refuse(cs.fault);
    u32 ignored = 0;
    if (!m.ui_call(ui_routine::kReset, m.overlay(), ignored)) return false;
    if (!m.overlay_play(kOverlayLast, 0, kMinusOne)) return false;
    m.object.data[nm::kLeaving] = 1;
    return true;
}

bool confirm(Menu& m, u32& result) {
    const std::int32_t item = m.object.i32(nm::kCurrentItem);
    // The item is a word of the object: one outside the kind's items would
    // read past kind 6's screen table, so it is an error for every kind.
    if (item < 0 || static_cast<u32>(item) >= m.k.items)
        throw std::out_of_range("network menu item " + std::to_string(item) + " outside kind " +
                                std::to_string(m.kind) + "'s items");
    result = 0;
    switch (m.kind) {
    case 6: {
        // The next screen of the item, from the game's table 0x68C164.
        const u32 next = kKind6Screens[item];
        m.object.put32(fb::kTargetKind, next);
        if (next == 8) {
            if (!m.owner_mode(0)) return false;
            m.object.put32(fb::kTargetKind, 8);
            result = 1;
            return true;
        }
        if (!m.owner_mode(1)) return false;
        std::uint8_t available = 0;
        if (m.s.read8 == nullptr || !m.s.read8(m.s.user, ng::kAvailable, available)) return m.refuse(m.routine);
        if (available != 0) {
            m.object.put32(fb::kTargetKind, 7);
            result = 1;
            return true;
        }
        if (!m.put32(ng::kOffline, 1)) return false;
        m.object.put32(fb::kTargetKind, kOfflineScreen);
        result = 4;
        return true;
    }
    case 7:
        if (!m.owner_mode(1)) return false;
        // The name is copied before the item is looked at: every item,
        // also the name entry, refreshes the buffer.
        if (m.s.copy_entered_name == nullptr || !m.s.copy_entered_name(m.s.user)) return m.refuse(m.routine);
        if (item == 1) {
            if (!m.put32(ng::kMenuChoice, 1) || !m.put8(ng::kEnterName, 1)) return false;
            m.object.put32(fb::kTargetKind, kNameScreen);
            result = 4;
            return true;
        }
        if (!m.put32(ng::kMenuChoice, static_cast<u32>(item)) || !m.put32(ng::kLobbyState, kLobbyStarting))
            return false;
        return item == 0 ? m.call(nr::kSessionJoin, 0, {1, 1}) : m.call(nr::kSessionFind, 0, {1});
    default: {  // 8
        if (!m.owner_mode(0)) return false;
        if (m.s.copy_name == nullptr || !m.s.copy_name(m.s.user)) return m.refuse(m.routine);
        if (!m.call(nr::kSessionCheck, ng::kSession, {})) return false;
        // The mode word and the name are already written when the network
        // turns out not to be ready.
        if (m.s.ready == nullptr) return m.refuse(m.routine);
        if (!m.s.ready(m.s.user)) return m.call(nr::kErrorNotice, ng::kSession, {0});
        if (!m.put32(ng::kLobbyState, kLobbyStarting)) return false;
        if (item == 0) return m.call(nr::kSessionJoin, 0, {0, 1});
        return m.call(nr::kSessionGate, 0, {1}) && m.call(nr::kSessionFind, 0, {0});
    }
    }
}

bool control(Menu& m, u32& result) {
    result = 0;
    const FrontendCarouselTable table = network_menu_table(m.kind);
    if (m.kind == 8) {
        // While the intro or the outro plays no input is read.
        u32 ready = 0;
        if (!m.ui_call(ui_routine::kTick, m.overlay(), ready) || !m.ui_call(ui_routine::kReady, m.overlay(), ready))
            return false;
        if (ready == 0 && m.object.u32(nm::kOverlay + ur::kHandle) != 0xFFFFFFFF) return true;
        if (m.object.data[nm::kLeaving] != 0) {
            result = m.object.u32(nm::kLeaveResult);
            return true;
        }
    }
    FrontendCarouselServices cs = m.carousel_services();
    if (!frontend_carousel_tick_51be30(m.carousel(), table, cs)) return m.refuse(cs.fault);
    if (m.kind == 7 && !m.put8(ng::kEnterName, 0)) return false;

    if (m.s.input == nullptr || m.s.input_word == nullptr || m.s.ui == nullptr) return m.refuse(0x48F5F0);
    FrontendUiFeedback feedback{m.s.ui, m.s.owner};
    u32 action = kNoAction;
    m.s.ui->error = 0;
    if (!frontend_input_action_48f5f0(m.object.data, m.object.size, *m.s.input, 1, *m.s.input_word, &feedback,
                                      frontend_ui_input_feedback, action))
        return m.ui_refused(0x48F5F0);

    switch (action) {
    case kActionLeft:
    case kActionRight:
        if (!frontend_carousel_move(m.carousel(), table, action == kActionRight, cs)) return m.refuse(cs.fault);
        return true;
    case kActionBack:
        if (m.kind != 8) {
            result = 2;
            return true;
        }
        m.object.put32(nm::kLeaveResult, 2);
        return leave(m);
    case kActionConfirm:
        return confirm(m, result);
    default:
        return true;
    }
}

bool destroy(Menu& m) {
    FrontendCarouselServices cs = m.carousel_services();
    if (!frontend_carousel_release_51bc30(m.carousel(), cs)) return m.refuse(cs.fault);
    u32 ignored = 0;
    if (m.kind == 8 && !m.ui_call(ui_routine::kReset, m.overlay(), ignored)) return false;
    if (!m.ui_call(ui_routine::kReset, m.carousel().sub(carousel::kResource, ur::kSize), ignored)) return false;
    m.object.put32(fb::kVtable, fb::kBaseVtable);
    return true;
}

}  // namespace VLR_UNITY_ID
}  // namespace

std::size_t network_name_copy(Bytes source, Bytes buffer) {
    using namespace VLR_UNITY_ID;
    buffer.require(ng::kNameBufferSize);
    std::size_t n = 0;
    while (n + 1 < ng::kNameBufferSize && n < source.size && source.data[n] != 0) {
        buffer.data[n] = source.data[n];
        ++n;
    }
    buffer.data[n] = 0;
    return n;
}

FrontendCarouselTable network_menu_table(u32 kind) {
    using namespace VLR_UNITY_ID;
    switch (kind) {
    case 6: return {kTable6, 0x5C9684, 4};
    case 7: return {kTable7, 0x5C96D8, 6};
    case 8: return {kTable8, 0x5C9760, 4};
    default: return {};
    }
}

// 0x4C5CD0, 0x4C5EF0, 0x4C60B0: the constructors of kinds 6, 7 and 8.
bool network_menu_construct(std::uint8_t* storage, std::size_t size, u32 kind, u32& input_word) {
    using namespace VLR_UNITY_ID;
    Kind k;
    if (storage == nullptr || !kind_of(kind, k) || size < k.size) return false;
    if (!title_base_construct_48f480(storage, size, input_word)) return false;
    const Bytes object(storage, k.size);
    object.put32(fb::kVtable, k.vtable);
    title_ui_resource_construct_465160(storage + nm::kCarousel + carousel::kResource, ur::kSize);
    if (kind == 8) title_ui_resource_construct_465160(storage + nm::kOverlay, ur::kSize);
    object.put32(fb::kKind, kind);
    return true;
}

// 0x4C5D30, 0x4C5BD0, 0x4C5BF0, 0x4C5F50, 0x4C5DC0, 0x4C5DF0, 0x4C6120, 0x4C5FE0, 0x4C61A0:
// the destroy, init and control of kinds 6, 7 and 8, in that order.
bool network_menu_slot(std::uint8_t* storage, std::size_t size, u32 kind, u32 slot, NetworkMenuServices& services,
                       u32& result) {
    using namespace VLR_UNITY_ID;
    result = 0;
    Kind k;
    if (storage == nullptr || !kind_of(kind, k) || size < k.size) return false;
    const Bytes object(storage, k.size);
    switch (slot) {
    case 0: {
        Menu m{object, kind, k, services, k.destroy};
        return destroy(m);
    }
    case 4: {
        Menu m{object, kind, k, services, k.init};
        if (!init(m)) return false;
        result = 1;
        return true;
    }
    case 8: {
        Menu m{object, kind, k, services, k.control};
        return control(m, result);
    }
    case 12:
    case 16:
        return true;
    default:
        return false;
    }
}

}  // namespace velora::platform
