// The record boards of the frontend: the rankings board, the ghost, course
// and mode rankings boards (board48), the ranking list board (board50) and
// the rankings modes menu. Each board is a FrontendRankings record in the
// frontend state driven through construct, destroy, init, control, display
// and suspend, with a services record the runtime builds for every call.
#pragma once

#include <cstdint>
#include <vector>

#include "bridge/bytes.h"
#include "runtime/frontend_input.h"
#include "runtime/frontend_profile_records.h"
#include "runtime/frontend_records.h"
#include "runtime/object_ui.h"

namespace velora::platform {

struct FrontendUiResources;
struct FrontendFontPack;
class FrontendTextTable;
namespace rankings {
struct LogEntry;  // frontend/frontend_rankings_shared.h
}

// What a board call gets; built afresh for every call.
struct FrontendRankingServices {
    // The call's UI resource service: the sprite table, its error word (0 on
    // entry), the frame step and the menu sound hook (0x4249F0).
    FrontendUiResources* ui = nullptr;
    // The frontend owner object (4,096 bytes).
    driving::Bytes owner;
    // The globals of the owner's embedded UI commands.
    driving::PcUiNotifyGlobals* notify = nullptr;
    // The active licence (1,036 bytes) and the profiles' common block
    // (68,580 bytes, the saved ranking tables).
    LicenseRecord* licence = nullptr;
    LicenseCommonBlock* common = nullptr;
    const FrontendInputSnapshot* input = nullptr;
    // The menus' shared previous-action word.
    std::uint32_t* last_action = nullptr;
    // The boards' shared globals block.
    driving::Bytes globals;
    // May be null.
    const FrontendFontPack* fonts = nullptr;
    const FrontendTextTable* texts = nullptr;
    float step = 0.0f;  // the frame step
    // Only for the modes menu, board48 and the board50 list: the record
    // manager, and the race end's records book (11,200 bytes; empty when the
    // race end keeps none or no context is attached).
    FrontendRecordManager* menu_state = nullptr;
    driving::Bytes book;
    // The routine the call could not serve (0 on entry).
    std::uint32_t fault_out = 0;
    // A call log for tests: every UI request, text display and list image
    // of the call, in order (null in every runtime entry); object addresses
    // are logged as offsets from `log_base`.
    std::vector<rankings::LogEntry>* log = nullptr;
    const std::uint8_t* log_base = nullptr;
};

// Each routine is one game routine by x86 address; true on success, false
// with the refused routine in `services.fault_out`. A control's result word
// is 0 while the board stays, else its leave code.

// Rankings board (class 36).
bool frontend_rankings_construct_4cb300(FrontendRankings& board, FrontendRankingServices& services);
bool frontend_rankings_destroy_4caeb0(FrontendRankings& board, FrontendRankingServices& services);
bool frontend_rankings_init_4caf80(FrontendRankings& board, FrontendRankingServices& services);
bool frontend_rankings_control_4cb480(FrontendRankings& board, FrontendRankingServices& services,
                                      std::uint32_t& result);
// Also board48's display.
bool frontend_rankings_display_4cc390(FrontendRankings& board, FrontendRankingServices& services);
bool frontend_rankings_suspend_4ca6f0(FrontendRankings& board, FrontendRankingServices& services);

// Ghost rankings board (class 37).
bool frontend_ghosts_construct_4cebf0(FrontendRankings& board, FrontendRankingServices& services);
bool frontend_ghosts_destroy_4ce830(FrontendRankings& board, FrontendRankingServices& services);
bool frontend_ghosts_init_4cece0(FrontendRankings& board, FrontendRankingServices& services);
bool frontend_ghosts_control_4cef30(FrontendRankings& board, FrontendRankingServices& services,
                                    std::uint32_t& result);
bool frontend_ghosts_display_4ce3b0(FrontendRankings& board, FrontendRankingServices& services);
bool frontend_ghosts_suspend_4ce3e0(FrontendRankings& board, FrontendRankingServices& services);

// Course rankings board (class 38).
bool frontend_courses_construct_4d05e0(FrontendRankings& board, FrontendRankingServices& services);
bool frontend_courses_destroy_4d00d0(FrontendRankings& board, FrontendRankingServices& services);
bool frontend_courses_init_4d01a0(FrontendRankings& board, FrontendRankingServices& services);
bool frontend_courses_control_4d06d0(FrontendRankings& board, FrontendRankingServices& services,
                                     std::uint32_t& result);
bool frontend_courses_display_4cfb10(FrontendRankings& board, FrontendRankingServices& services);
bool frontend_courses_suspend_4cfb40(FrontendRankings& board, FrontendRankingServices& services);

// Rankings modes menu (class 51); it has no display.
bool frontend_modes_construct_4ce170(FrontendRankings& board, FrontendRankingServices& services);
bool frontend_modes_destroy_4cdea0(FrontendRankings& board, FrontendRankingServices& services);
bool frontend_modes_init_4cdc10(FrontendRankings& board, FrontendRankingServices& services);
bool frontend_modes_control_4cdf40(FrontendRankings& board, FrontendRankingServices& services,
                                   std::uint32_t& result);
bool frontend_modes_suspend_4cdd50(FrontendRankings& board, FrontendRankingServices& services);

// Mode rankings board (board48, class 48 or 57); its display is
// frontend_rankings_display_4cc390.
bool frontend_board48_construct_4ccfc0(FrontendRankings& board, FrontendRankingServices& services);
bool frontend_board48_destroy_4ccaf0(FrontendRankings& board, FrontendRankingServices& services);
bool frontend_board48_init_4ccbc0(FrontendRankings& board, FrontendRankingServices& services);
bool frontend_board48_control_4cd140(FrontendRankings& board, FrontendRankingServices& services,
                                     std::uint32_t& result);
bool frontend_board48_suspend_4cc3c0(FrontendRankings& board, FrontendRankingServices& services);

// Ranking list board (board50, class 50 or 53).
bool frontend_board50_construct_4da2f0(FrontendRankings& board, FrontendRankingServices& services);
bool frontend_board50_destroy_4d9cb0(FrontendRankings& board, FrontendRankingServices& services);
bool frontend_board50_init_4d9d70(FrontendRankings& board, FrontendRankingServices& services);
bool frontend_board50_control_4da3f0(FrontendRankings& board, FrontendRankingServices& services,
                                     std::uint32_t& result);
bool frontend_board50_display_4d9430(FrontendRankings& board, FrontendRankingServices& services);
bool frontend_board50_suspend_4d9460(FrontendRankings& board, FrontendRankingServices& services);

}  // namespace velora::platform
