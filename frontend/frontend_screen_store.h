// The native screens' storages inside the frontend state: the objects the
// constructors build, the constructed bytes and latched refusals of the
// screens that keep them, and the words the screens' services share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "frontend/frontend_category_screens.h"
#include "frontend/frontend_fixed_choice.h"
#include "frontend/frontend_network_menus.h"
#include "frontend/frontend_requests.h"
#include "frontend/frontend_title_owner.h"
#include "frontend/frontend_unported_screens.h"
#include "frontend/frontend_welcome.h"

namespace velora::platform {

// The native screen handles (values that never address guest memory).
namespace screen_handle {
inline constexpr std::uint32_t kWelcome = 0x73000001;
inline constexpr std::uint32_t kGate = 0x73000002;
inline constexpr std::uint32_t kChoice1 = 0x73000003;
inline constexpr std::uint32_t kChoice2 = 0x73000004;
inline constexpr std::uint32_t kTitle = 0x73000005;
inline constexpr std::uint32_t kLicence21 = 0x73000006;
inline constexpr std::uint32_t kLicence24 = 0x73000007;
inline constexpr std::uint32_t kCategories = 0x73000008;
inline constexpr std::uint32_t kMissions = 0x73000009;
inline constexpr std::uint32_t kCarSelect = 0x7300000A;
inline constexpr std::uint32_t kTransmission = 0x7300000B;
inline constexpr std::uint32_t kMusic = 0x7300000C;
inline constexpr std::uint32_t kRankings = 0x7300000D;
inline constexpr std::uint32_t kGhosts = 0x7300000E;
inline constexpr std::uint32_t kCourses = 0x7300000F;
inline constexpr std::uint32_t kShowroom = 0x73000010;
inline constexpr std::uint32_t kRankingSelector = 0x73000011;
inline constexpr std::uint32_t kModes = 0x73000012;
inline constexpr std::uint32_t kBoard48 = 0x73000013;
inline constexpr std::uint32_t kBoard50 = 0x73000014;
inline constexpr std::uint32_t kNetwork6 = 0x73000015;
inline constexpr std::uint32_t kNetwork8 = 0x73000016;
inline constexpr std::uint32_t kNetwork7 = 0x73000017;
inline constexpr std::uint32_t kRequests = 0x73000018;
// A network screen's handle is this plus its class.
inline constexpr std::uint32_t kNetworkBase = 0x73000100;
}  // namespace screen_handle

// The boards' records in the state's six board records, in handle order.
namespace board_index {
inline constexpr std::size_t kRankings = 0, kGhosts = 1, kCourses = 2, kModes = 3, kBoard48 = 4, kBoard50 = 5;
}  // namespace board_index

inline constexpr std::size_t kGateScreenSize = 6072;
inline constexpr std::size_t kRankingSelectorSize = 1516;
inline constexpr std::size_t kRankingSelectorGlobalsSize = 64;
inline constexpr std::size_t kCarSelectScreenSize = 5748;
inline constexpr std::size_t kTransmissionScreenSize = 500;
inline constexpr std::size_t kMusicScreenSize = 1140;
inline constexpr std::size_t kShowroomScreenSize = 10492;

// One of the three network menus: kind 6 (332 bytes), 8 (500) or 7 (332).
struct NativeNetworkMenuStore {
    std::array<std::uint8_t, network_menu::kLargeSize> object{};
    std::size_t size = 0;
    std::uint32_t kind = 0;
    std::uint8_t constructed = 0;
    std::uint32_t latch = 0;
};

// The title owner's words the title services share: the copies of the
// owner's phase and the race variant, the network session word, and the
// title menu records a served 0x4D5E40 yields.
struct NativeTitleGlobals {
    std::uint32_t phase = 0;
    std::uint32_t variant = 0;
    std::uint32_t session_word = 0;
    std::uint8_t session_present = 0;
    std::uint8_t session_read = 0;
    TitleMenuRecords records;
    std::array<std::uint8_t, 64> menu{};   // the title menu globals the widgets take
    std::array<std::uint8_t, 64> owner{};  // the title owner globals
};

// Counters, read only by the host's status lines and the tests.
struct NativeScreenCounters {
    std::uint32_t welcome_allocations = 0;
    std::uint32_t gate_allocations = 0;
    std::uint32_t welcome_constructions = 0;
    std::uint32_t gate_constructions = 0;
    std::uint32_t title_constructions = 0;
    std::uint32_t welcome_inits = 0;
    std::uint32_t welcome_controls = 0;
    std::uint32_t gate_calls = 0;
    std::uint32_t title_inits = 0;
    std::uint32_t title_controls = 0;
    std::uint32_t title_controller_ticks = 0;  // 0x48D420 through the title call service
    std::uint32_t title_motions = 0;           // 0x48CC00
    std::uint32_t pause_flags = 0;             // the title pause-flag service
    std::uint32_t selector_controls = 0;
    std::uint32_t choice_changes = 0;
    std::uint32_t gate_moves = 0;
};

struct NativeFrontendScreenStore {
    NativeFrontendScreenStore() {
        ranking_globals.bytes = driving::Bytes(ranking_globals_bytes.data(), ranking_globals_bytes.size());
    }
    NativeFrontendScreenStore(const NativeFrontendScreenStore&) = delete;
    NativeFrontendScreenStore& operator=(const NativeFrontendScreenStore&) = delete;

    std::array<std::uint8_t, welcome::kSize> welcome{};
    std::array<std::uint8_t, kGateScreenSize> gate{};
    std::array<std::array<std::uint8_t, fixed_choice::kSize>, 2> choices{};
    std::array<std::uint32_t, 2> choice_latch{};
    // The item each fixed choice showed after its last control (word 232).
    std::array<std::uint32_t, 2> choice_item{};
    // Stands in for a fixed choice's refusal of 0x4940D0 when non-zero.
    std::uint32_t substitute_4940d0 = 0;

    FrontendCategoryState categories;
    FrontendMissionState missions;
    FrontendRequestState requests;
    std::uint8_t categories_constructed = 0;
    std::uint8_t missions_constructed = 0;
    std::uint8_t requests_constructed = 0;
    std::uint32_t categories_latch = 0;
    std::uint32_t missions_latch = 0;
    std::uint32_t requests_latch = 0;
    // The game as the requests screen reads it: the image's tables, the
    // three missions' stage records and the words at 0x84B7D0 (each menu
    // category's stage records, then the map position, which outlives the
    // screen). Mapped again whenever what it maps moved.
    struct RequestGuest {
        std::array<std::uint8_t, 44> words{};
        PcRaceMemory memory;
        std::array<const void*, 4> bound{};
        std::array<std::size_t, 3> lengths{};
        std::uint8_t mapped = 0;
    } request_guest;

    std::array<std::uint8_t, kRankingSelectorSize> ranking_selector{};
    std::uint32_t ranking_selector_latch = 0;
    std::array<std::uint8_t, kRankingSelectorGlobalsSize> ranking_globals_bytes{};
    RankingSelectorGlobals ranking_globals;

    // Handles 0x73000015, 0x73000016 and 0x73000017.
    std::array<NativeNetworkMenuStore, 3> network_menus{NativeNetworkMenuStore{{}, network_menu::kSmallSize, 6, 0, 0},
                                                        NativeNetworkMenuStore{{}, network_menu::kLargeSize, 8, 0, 0},
                                                        NativeNetworkMenuStore{{}, network_menu::kSmallSize, 7, 0, 0}};

    // The objects of the screens whose state lives with the context (car
    // select, transmission, music, showroom): the handle table's view, in
    // which the class query finds the class word at +8.
    std::array<std::uint8_t, kCarSelectScreenSize> car_select{};
    std::array<std::uint8_t, kTransmissionScreenSize> transmission{};
    std::array<std::uint8_t, kMusicScreenSize> music{};
    std::array<std::uint8_t, kShowroomScreenSize> showroom{};
    std::uint8_t showroom_constructed = 0;

    // The selector's words: the class of the screen it last controlled,
    // the per-control word and the gate cursor it last saw.
    std::uint32_t selector_class = 83;
    std::uint32_t control_word = 0;
    std::uint32_t gate_cursor = 0;
    std::uint32_t last_result = 0;

    // With VLR_NET_SCREENS: the (class, slot) pairs already printed, one bit
    // per slot / 4.
    std::array<std::uint32_t, 96> network_seen{};

    NativeTitleGlobals title;
    NativeScreenCounters counters;
};

}  // namespace velora::platform
