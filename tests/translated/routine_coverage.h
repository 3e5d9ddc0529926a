// What each translation set is meant to hold, against what it lists.
//
// routine_owners.inc is the table of {set, address} rows that the sets'
// routine descriptions assign (scripts/routine_owners.py writes it). A row
// whose set does not list its address is an absence; the only absences
// allowed are the reviewed ones below, routines named as callees whose
// bodies nothing in this system defines, each with its reason. Any other
// absence is a routine the set still lacks.
//
// The other way round, a line of a set's list that no row names is a
// routine the descriptions do not give to that set; the only such lines
// allowed are the reviewed ones of kUnnamed, each with its reason. Any other
// is a line the table does not see (an assignment the script does not read)
// or a routine the set should not carry.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "bridge/translated_bridge.h"

namespace velora::test::routine_coverage {

enum class Set { bulk, network, network_cars };

struct Owned {
    Set set;
    std::uint32_t address;
};

inline constexpr Owned kOwned[] = {
#define R(set_name, address) {Set::set_name, address},
#include "routine_owners.inc"
#undef R
};

// Why a named routine has no body in its set.
enum class Why {
    // A network-set LAN session, player or race-entry routine: the network
    // screens name it as the routine they call, no body is defined for it.
    kSession,
    // A network-set panel, choice list, text or name keyboard routine: named
    // by the screens that call it, no body is defined for it.
    kPanels,
    // The digest library's find, register and digest routines: the hash
    // object calls them, nothing gives their working; the network module
    // answers them natively, a bulk call leaves through the call service.
    kDigestLibrary,
    // The C runtime's stack probe, answered by the bridge itself.
    kStackProbe,
    // A game-state routine network code reaches on the running game (the
    // event close, suspend, pause and resume, the pause words, the start
    // flag and mode request, the race-over word, the camera reset): the
    // runtime holds that state natively, so the call leaves the set and the
    // call service answers it with the runtime's own body; a translated
    // copy would be a second body over state the runtime does not read.
    kGameState,
    // An address inside another routine that nothing calls: entered as a
    // routine it could only end in the bridge's unknown-return fault, so
    // the set leaves it out of its table.
    kNotARoutine,

    // The reasons of listed routines that no row names:
    //
    // A game routine that the descriptions name only as a callee and leave
    // to the implementer (no translation and no native rewrite is given for
    // it, only what its callers rely on): the set carries a body written to
    // that contract, so that its callers run instead of faulting.
    kOpenCallee,
    // The sound stream decoder's file routines (open, clear, information,
    // read, seek and the time queries): the stream's description has its
    // routines call them directly as routines of the set and leaves how they
    // are provided open; the set carries bodies that behave as the
    // functions they stand for.
    kStreamDecoder,
    // A routine that the descriptions give to another translation set only
    // (the network-car set's course queries and car model record, the
    // network set's course directions): this set lists the one body of
    // that address so that its own callers reach it directly, where
    // the descriptions send the call out of the set.
    kOtherSetsRoutine,
    // A routine that only descriptions the table does not read give to the
    // set: the summaries of what one subsystem uses of another (the array
    // construction, the network client and start-up, the race settings'
    // random fill stub) and the native network module's.
    kSummaryOnly,
};

struct Unbodied {
    Set set;
    std::uint32_t address;
    Why why;
};

inline constexpr Set B = Set::bulk;
inline constexpr Set N = Set::network;
inline constexpr Set NC = Set::network_cars;
inline constexpr Why kSession = Why::kSession;
inline constexpr Why kPanels = Why::kPanels;
inline constexpr Why kDigestLibrary = Why::kDigestLibrary;
inline constexpr Why kStackProbe = Why::kStackProbe;
inline constexpr Why kGameState = Why::kGameState;
inline constexpr Why kNotARoutine = Why::kNotARoutine;
inline constexpr Why kOpenCallee = Why::kOpenCallee;
inline constexpr Why kStreamDecoder = Why::kStreamDecoder;
inline constexpr Why kOtherSetsRoutine = Why::kOtherSetsRoutine;
inline constexpr Why kSummaryOnly = Why::kSummaryOnly;

// The reviewed absences, by set and address.
inline constexpr Unbodied kUnbodied[] = {
    {B, 0x536040, kDigestLibrary}, {B, 0x536140, kDigestLibrary}, {B, 0x5361C0, kDigestLibrary},
    {N, 0x4536C0, kSession}, {N, 0x453DF0, kSession}, {N, 0x453EE0, kSession}, {N, 0x453FE0, kSession},
    {N, 0x454060, kSession}, {N, 0x4541F0, kSession}, {N, 0x454200, kSession}, {N, 0x454220, kSession},
    {N, 0x454230, kSession}, {N, 0x454240, kSession}, {N, 0x457210, kSession},
    {N, 0x457410, kSession}, {N, 0x457790, kSession}, {N, 0x4578D0, kSession}, {N, 0x490290, kSession},
    {N, 0x494790, kSession}, {N, 0x49E4D0, kSession}, {N, 0x4EDCE0, kSession}, {N, 0x4F4590, kSession},
    {N, 0x4F46A0, kSession}, {N, 0x4F58F0, kSession},
    {N, 0x468710, kPanels}, {N, 0x468780, kPanels}, {N, 0x4687C0, kPanels}, {N, 0x468D70, kPanels},
    {N, 0x468E40, kPanels}, {N, 0x46BD20, kPanels}, {N, 0x48B130, kPanels}, {N, 0x48B140, kPanels},
    {N, 0x48B150, kPanels}, {N, 0x48B160, kPanels}, {N, 0x48B170, kPanels}, {N, 0x48B180, kPanels},
    {N, 0x48B190, kPanels}, {N, 0x48B1D0, kPanels}, {N, 0x48B1E0, kPanels}, {N, 0x48CA90, kPanels},
    {N, 0x48CAD0, kPanels}, {N, 0x48CAE0, kPanels}, {N, 0x48CBC0, kPanels},
    {N, 0x48CEF0, kPanels}, {N, 0x48D0C0, kPanels}, {N, 0x48D570, kPanels}, {N, 0x48D970, kPanels},
    {N, 0x48DB30, kPanels}, {N, 0x48DC10, kPanels}, {N, 0x48DC60, kPanels},
    {N, 0x48E310, kPanels},
    {N, 0x48E440, kPanels}, {N, 0x48E530, kPanels}, {N, 0x48E590, kPanels},
    {N, 0x48EE80, kPanels}, {N, 0x48EF30, kPanels}, {N, 0x48EF40, kPanels}, {N, 0x48F280, kPanels},
    {N, 0x48FFF0, kPanels}, {N, 0x4AF500, kPanels}, {N, 0x4ECFB0, kPanels},
    {N, 0x4ED160, kPanels}, {N, 0x4ED250, kPanels}, {N, 0x4ED2A0, kPanels}, {N, 0x4ED3E0, kPanels},
    {N, 0x4ED880, kPanels}, {N, 0x4ED8A0, kPanels}, {N, 0x4ED8C0, kPanels}, {N, 0x4ED930, kPanels},
    {N, 0x4EDA60, kPanels}, {N, 0x4EDAF0, kPanels}, {N, 0x4EDB90, kPanels}, {N, 0x4EDCC0, kPanels},
    {N, 0x4EDCF0, kPanels},
    {N, 0x582920, kStackProbe},
    {N, 0x43F860, kGameState}, {N, 0x43F8C0, kGameState}, {N, 0x43F9D0, kGameState}, {N, 0x4401D0, kGameState},
    {N, 0x440930, kGameState}, {N, 0x4409C0, kGameState}, {N, 0x440A10, kGameState}, {N, 0x449040, kGameState},
    {N, 0x450230, kGameState}, {N, 0x4857C0, kGameState},
    {N, 0x440001, kNotARoutine},
};

// The reviewed list lines that no row names, by set and address.
inline constexpr Unbodied kUnnamed[] = {
    {B, 0x406870, kOpenCallee}, {B, 0x407930, kOpenCallee}, {B, 0x40A920, kOpenCallee}, {B, 0x412880, kOpenCallee},
    {B, 0x42A070, kOpenCallee}, {B, 0x449470, kOpenCallee}, {B, 0x449C40, kOpenCallee}, {B, 0x453300, kOpenCallee},
    {B, 0x453310, kOpenCallee}, {B, 0x455B20, kOpenCallee}, {B, 0x45C990, kOpenCallee}, {B, 0x4AA370, kOpenCallee},
    {B, 0x4F6BD0, kOpenCallee}, {B, 0x4FBBB0, kOpenCallee}, {B, 0x4FDF20, kOpenCallee}, {B, 0x51C310, kOpenCallee},
    {B, 0x5217C0, kOpenCallee}, {B, 0x5826D0, kOpenCallee},
    {B, 0x549A60, kStreamDecoder}, {B, 0x549B60, kStreamDecoder}, {B, 0x54AA10, kStreamDecoder},
    {B, 0x54AB70, kStreamDecoder}, {B, 0x54ABB0, kStreamDecoder}, {B, 0x54B150, kStreamDecoder},
    {B, 0x43CB40, kOtherSetsRoutine}, {B, 0x43CBC0, kOtherSetsRoutine}, {B, 0x43CC90, kOtherSetsRoutine},
    {B, 0x43D4D0, kOtherSetsRoutine}, {B, 0x43D6E0, kOtherSetsRoutine}, {B, 0x43DE80, kOtherSetsRoutine},
    {B, 0x43E7E0, kOtherSetsRoutine}, {B, 0x4866C0, kOtherSetsRoutine}, {NC, 0x494A70, kOtherSetsRoutine},
    {B, 0x4035C0, kSummaryOnly}, {N, 0x45AC10, kSummaryOnly}, {N, 0x45ACB0, kSummaryOnly}, {N, 0x48F960, kSummaryOnly},
};

inline const char* set_name(Set s) {
    return s == Set::bulk ? "bulk" : (s == Set::network ? "network" : "network_cars");
}

inline bool holds(const platform::TranslatedFunction* table, std::uint32_t address) {
    for (const platform::TranslatedFunction* f = table; f->routine != nullptr; ++f) {
        if (f->x86 == address) return true;
    }
    return false;
}

inline std::vector<std::uint32_t> owned_by(Set s) {
    std::vector<std::uint32_t> out;
    for (const Owned& o : kOwned) {
        if (o.set == s) out.push_back(o.address);
    }
    return out;
}

inline const Unbodied* reviewed(Set s, std::uint32_t address) {
    for (const Unbodied& u : kUnbodied) {
        if (u.set == s && u.address == address) return &u;
    }
    return nullptr;
}

inline const Unbodied* reviewed_unnamed(Set s, std::uint32_t address) {
    for (const Unbodied& u : kUnnamed) {
        if (u.set == s && u.address == address) return &u;
    }
    return nullptr;
}

inline std::string address_text(std::uint32_t a) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(a));
    return text;
}

// The set's absences that the reviewed list does not explain, as text
// ("0x4ABCDE" each), ready for a failure message.
inline std::vector<std::string> unexplained_absences(Set s, const platform::TranslatedFunction* table) {
    std::vector<std::string> out;
    for (const std::uint32_t a : owned_by(s)) {
        if (holds(table, a) || reviewed(s, a) != nullptr) continue;
        out.push_back(address_text(a));
    }
    return out;
}

// The set's list lines that no row names and kUnnamed does not explain, as
// text ("0x4ABCDE" each, in the list's order).
inline std::vector<std::string> unnamed_lines(Set s, const platform::TranslatedFunction* table) {
    std::vector<std::string> out;
    const std::vector<std::uint32_t> owned = owned_by(s);
    for (const platform::TranslatedFunction* f = table; f->routine != nullptr; ++f) {
        if (std::binary_search(owned.begin(), owned.end(), f->x86) || reviewed_unnamed(s, f->x86) != nullptr) continue;
        out.push_back(address_text(f->x86));
    }
    return out;
}

// What is stale in the table or the reviewed lists of one set, as text: rows
// out of order or repeated, a reviewed absence given twice, named by
// nothing, or listed by the set after all, and a reviewed unnamed line
// given twice, named by a row after all, or no longer listed.
inline std::vector<std::string> review_problems(Set s, const platform::TranslatedFunction* table) {
    std::vector<std::string> out;
    const std::vector<std::uint32_t> owned = owned_by(s);
    if (owned.empty()) out.emplace_back("no row names the set");
    for (std::size_t i = 1; i < owned.size(); ++i)
        if (owned[i - 1] >= owned[i]) out.push_back(address_text(owned[i]) + " out of order or repeated");
    std::vector<std::uint32_t> seen;
    for (const Unbodied& u : kUnbodied) {
        if (u.set != s) continue;
        const std::string a = address_text(u.address);
        if (std::find(seen.begin(), seen.end(), u.address) != seen.end()) out.push_back(a + " reviewed twice");
        seen.push_back(u.address);
        if (!std::binary_search(owned.begin(), owned.end(), u.address))
            out.push_back(a + " is reviewed but named by nothing");
        if (holds(table, u.address)) out.push_back(a + " is reviewed as absent but the set lists it");
    }
    seen.clear();
    for (const Unbodied& u : kUnnamed) {
        if (u.set != s) continue;
        const std::string a = address_text(u.address);
        if (std::find(seen.begin(), seen.end(), u.address) != seen.end()) out.push_back(a + " reviewed twice");
        seen.push_back(u.address);
        if (std::binary_search(owned.begin(), owned.end(), u.address))
            out.push_back(a + " is reviewed as named by nothing but a row names it");
        if (!holds(table, u.address)) out.push_back(a + " is reviewed as a listed line but the set does not list it");
    }
    return out;
}

inline std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& i : items) out += (out.empty() ? "" : " ") + i;
    return out;
}

}  // namespace velora::test::routine_coverage
