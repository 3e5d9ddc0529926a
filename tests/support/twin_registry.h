// The twins: every game address that has both a native body in this
// program and a translation in a set (translated/<set>/<set>_list.h), each
// with the family of the differential target that runs the two bodies over
// one guest state (fuzz/twins/<family>/twins_<family>_fuzz.cpp).
//
// A native body counts when it names its address in its own code, in one of
// the three forms the native folders use:
//   - a dispatch row, `case 0xAABBCC:` (LAN play's dispatch and call
//     service, the traffic router, the frontend owner call and the others
//     that answer by address);
//   - a comment that opens with the address, `// 0xAABBCC: ...` or
//     `// x86 0xAABBCC ...`, which names every address before its first
//     colon;
//   - a function defined under a name that ends in the address, lowercase
//     (`collide_4f9ea0`).
// tests/app/twin_registry_test.cpp scans the native folders for these forms
// and holds every address they name against the set lists: an address that
// both a native body and a set name is a line here, or a line of kNotTwins
// with the reason it is no pair; a line here that no native body names any
// longer fails it too. scripts/twins.sh prints the lines by family
// (build/tests/vlr_twin_registry).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "translated/bulk/bulk_list.h"
#include "translated/network/network_list.h"
#include "translated/network_cars/network_cars_list.h"

namespace velora::test::twins {

// The families, as the differential targets fall.
enum class Family {
    // Two rows of this family take words in registers: the recorder lays 0x48FD90 as EDI and then
    // its first stack word, and 0x4F1260 as EAX alone. It keeps these calls only when they come
    // from a translated caller. A change to either routine's words therefore has to be made in the
    // recorder's register_words too.
    lan_session,    // LAN play's session and lobby rows
    // Ten rows of this family, 0x5152B0 and 0x516B10 among them, are turned away by the recorder's
    // register_words whoever calls them, so a recording run writes no file for them. The family's
    // other rows are recorded as plain stack rows.
    lan_transport,  // its transport and peer records
    // Rows of this family lie scattered among others: 0x40EF10 and 0x40F050 stand between traffic
    // rows. The family is therefore stated on each line of the table and cannot be worked out from
    // an address range.
    lan_screens,    // its screens, dialogs, lists and widgets
    // Two rows here are laid from registers by the recorder: 0x455C30 as ESI alone, and 0x5162F0
    // as EBX followed by a zero word. As with the session's register rows, a native caller's call
    // of them is not kept.
    lan_race,       // its race entries, race states, results and grades
    // Most of these rows lie from 0x523170 upwards, but 0x438C60, 0x45AAA0 and 0x48C360 belong
    // here as well, far below that block.
    netlib,         // the network library's rows that LAN play answers natively
    // These rows alternate closely with those of lan_screens: 0x445500 is frontend, 0x445E60 is
    // lan_screens and 0x445FE0 is frontend again. When a line is added between such neighbours,
    // its family has to come from what the routine serves, not from the line above it.
    frontend,       // the frontend's screens and services, and the screen factories
    // Being near a traffic row does not make an address a pair of this family: 0x475F70 is one,
    // while 0x475F60, sixteen bytes below it, is a line of kNotTwins.
    traffic,        // the traffic router's rows and the network cars' passes
    course,         // the course runs and course queries
    // This family takes rewrites from several unrelated modules, so its rows are found all over
    // the table, such as 0x48F970 in the midst of the session's rows.
    modules,        // the other modules' rewrites: race modules, cameras, renderer, sound, C runtime helpers
};

// The enumerators as a list that a loop can walk, since the language offers no way to go over an
// enum itself. It is kept by hand in declaration order: a new family needs an entry here as well
// as a case in family_name. The compiler does not tie the length of this array to the enum, so an
// enumerator left out here still builds.
inline constexpr Family kFamilies[] = {Family::lan_session, Family::lan_transport, Family::lan_screens,
                                       Family::lan_race,    Family::netlib,        Family::frontend,
                                       Family::traffic,     Family::course,        Family::modules};

// Turns a family into the word used in paths. The recorder makes its folder from it, so a kept
// call of 0x401810 goes to <folder>/course/. The view points at a string literal, which lives as
// long as the program, so a caller may hold on to it without copying.
constexpr std::string_view family_name(Family f) {
    // The switch has no default on purpose of effect: with every enumerator spelled out, a
    // compiler that warns about unhandled enumerators points here when a new one is added. A
    // default label would silence that.
    switch (f) {
    // Each string is spelled like its enumerator, which is also the spelling in the differential
    // target's path, fuzz/twins/<family>/twins_<family>_fuzz.cpp. Changing a string here sends new
    // recordings to another folder than the ones already kept under the old name.
    case Family::lan_session: return "lan_session";
    case Family::lan_transport: return "lan_transport";
    case Family::lan_screens: return "lan_screens";
    case Family::lan_race: return "lan_race";
    case Family::netlib: return "netlib";
    case Family::frontend: return "frontend";
    case Family::traffic: return "traffic";
    case Family::course: return "course";
    case Family::modules: return "modules";
    }
    // Reached only by a value that no enumerator has, such as static_cast<Family>(9), since the
    // nine enumerators run from 0 to 8. Without this line such a value would run off the end of a
    // function that returns a value, which is undefined behaviour.
    return "?";
}

// One line of the registry. It is a plain aggregate, so the table below can fill it from braces
// and the whole registry is a compile-time constant that needs no set-up before first use. That
// matters to code which runs during static initialisation, as it can already look up pairs.
struct Pair {
    // The guest address of the routine's start, and the key of the table: find_pair compares it
    // for equality and order, so it occurs once and the rows rise by it.
    std::uint32_t address;
    // Plays no part in the lookup. An address has exactly one family, because a second line for
    // the same address would break the strict order that pairs_sound demands.
    Family family;
};

// The pairs, in address order: X(address, family).
#define VLR_TWIN_PAIRS(X) \
    X(0x401810, course)                  \
    X(0x404310, modules)                 \
    X(0x406870, modules)                 \
    X(0x408A80, modules)                 \
    X(0x409DF0, traffic)                 \
    X(0x409E00, traffic)                 \
    X(0x409EF0, traffic)                 \
    X(0x409F30, traffic)                 \
    X(0x409F90, traffic)                 \
    X(0x40A010, traffic)                 \
    X(0x40A020, traffic)                 \
    X(0x40A0D0, traffic)                 \
    X(0x40A170, traffic)                 \
    X(0x40A220, traffic)                 \
    X(0x40A240, traffic)                 \
    X(0x40A2D0, traffic)                 \
    X(0x40A310, traffic)                 \
    X(0x40A3E0, traffic)                 \
    X(0x40A410, traffic)                 \
    X(0x40A440, traffic)                 \
    X(0x40A7D0, traffic)                 \
    X(0x40A820, traffic)                 \
    X(0x40A840, traffic)                 \
    X(0x40EEB0, traffic)                 \
    X(0x40EF00, traffic)                 \
    X(0x40EF10, lan_screens)             \
    X(0x40EF40, traffic)                 \
    X(0x40EF70, traffic)                 \
    X(0x40EFA0, traffic)                 \
    X(0x40EFD0, traffic)                 \
    X(0x40EFF0, traffic)                 \
    X(0x40F050, lan_screens)             \
    X(0x40F080, traffic)                 \
    X(0x40F0E0, traffic)                 \
    X(0x40F110, traffic)                 \
    X(0x40F140, traffic)                 \
    X(0x40F180, traffic)                 \
    X(0x40F1F0, traffic)                 \
    X(0x40F480, traffic)                 \
    X(0x410F90, modules)                 \
    X(0x411060, modules)                 \
    X(0x411230, modules)                 \
    X(0x412880, modules)                 \
    X(0x42C370, lan_screens)             \
    X(0x42C410, frontend)                \
    X(0x42C820, frontend)                \
    X(0x42C840, frontend)                \
    X(0x4305B0, lan_session)             \
    X(0x430630, lan_session)             \
    X(0x430690, lan_session)             \
    X(0x4306A0, lan_session)             \
    X(0x4306D0, lan_session)             \
    X(0x430700, lan_session)             \
    X(0x430740, lan_session)             \
    X(0x430770, lan_session)             \
    X(0x4307B0, lan_session)             \
    X(0x430B00, lan_session)             \
    X(0x430B40, lan_session)             \
    X(0x430EE0, lan_session)             \
    X(0x431380, lan_session)             \
    X(0x431B10, lan_session)             \
    X(0x431BA0, lan_session)             \
    X(0x432C60, lan_session)             \
    X(0x433270, lan_session)             \
    X(0x434C60, lan_session)             \
    X(0x434E00, lan_session)             \
    X(0x434EB0, lan_session)             \
    X(0x4355F0, lan_session)             \
    X(0x435AE0, lan_session)             \
    X(0x435EF0, lan_session)             \
    X(0x435FF0, lan_session)             \
    X(0x438C60, netlib)                  \
    X(0x43CB40, course)                  \
    X(0x43CBC0, course)                  \
    X(0x43CC90, course)                  \
    X(0x43CD50, course)                  \
    X(0x43D340, course)                  \
    X(0x43D4D0, course)                  \
    X(0x43D6E0, course)                  \
    X(0x43DE80, course)                  \
    X(0x43DF20, course)                  \
    X(0x43E0D0, course)                  \
    X(0x43E250, course)                  \
    X(0x43E300, course)                  \
    X(0x43E3B0, course)                  \
    X(0x43E7E0, course)                  \
    X(0x43EB60, course)                  \
    X(0x43ED20, course)                  \
    X(0x440D50, lan_screens)             \
    X(0x440D70, lan_screens)             \
    X(0x440DF0, lan_screens)             \
    X(0x441690, lan_screens)             \
    X(0x4416F0, lan_screens)             \
    X(0x441750, lan_screens)             \
    X(0x441C90, lan_screens)             \
    X(0x441D50, lan_screens)             \
    X(0x441DB0, lan_screens)             \
    X(0x441ED0, frontend)                \
    X(0x4423B0, frontend)                \
    X(0x442410, frontend)                \
    X(0x442470, frontend)                \
    X(0x4424D0, frontend)                \
    X(0x442530, frontend)                \
    X(0x4426B0, frontend)                \
    X(0x4427D0, frontend)                \
    X(0x442830, frontend)                \
    X(0x442890, frontend)                \
    X(0x4428F0, frontend)                \
    X(0x442950, frontend)                \
    X(0x4429B0, frontend)                \
    X(0x442A60, frontend)                \
    X(0x442EF0, frontend)                \
    X(0x4434C0, frontend)                \
    X(0x443520, frontend)                \
    X(0x443580, frontend)                \
    X(0x4435A0, frontend)                \
    X(0x443640, frontend)                \
    X(0x443660, frontend)                \
    X(0x444650, frontend)                \
    X(0x444780, frontend)                \
    X(0x444B20, frontend)                \
    X(0x445500, frontend)                \
    X(0x445E60, lan_screens)             \
    X(0x445FE0, frontend)                \
    X(0x446010, frontend)                \
    X(0x446050, frontend)                \
    X(0x446080, frontend)                \
    X(0x446090, frontend)                \
    X(0x446100, frontend)                \
    X(0x4465E0, lan_screens)             \
    X(0x447100, frontend)                \
    X(0x447400, frontend)                \
    X(0x4474E0, lan_screens)             \
    X(0x447520, lan_screens)             \
    X(0x447730, lan_screens)             \
    X(0x4485E0, frontend)                \
    X(0x449330, traffic)                 \
    X(0x449360, traffic)                 \
    X(0x449370, traffic)                 \
    X(0x449380, traffic)                 \
    X(0x449390, traffic)                 \
    X(0x4493A0, traffic)                 \
    X(0x4493B0, traffic)                 \
    X(0x4493E0, traffic)                 \
    X(0x449580, traffic)                 \
    X(0x449640, traffic)                 \
    X(0x449800, traffic)                 \
    X(0x449860, traffic)                 \
    X(0x44BC60, course)                  \
    X(0x44BE80, modules)                 \
    X(0x44BEA0, course)                  \
    X(0x44BEC0, course)                  \
    X(0x44BEF0, course)                  \
    X(0x453C10, lan_transport)           \
    X(0x453C40, lan_transport)           \
    X(0x453CA0, lan_session)             \
    X(0x453E70, lan_session)             \
    X(0x453F80, lan_transport)           \
    X(0x454100, lan_session)             \
    X(0x454140, lan_session)             \
    X(0x454180, lan_session)             \
    X(0x454490, lan_session)             \
    X(0x4544F0, lan_session)             \
    X(0x4545D0, lan_session)             \
    X(0x4549F0, lan_session)             \
    X(0x454A90, lan_session)             \
    X(0x454B00, lan_session)             \
    X(0x454BB0, lan_session)             \
    X(0x454C60, lan_session)             \
    X(0x455670, traffic)                 \
    X(0x455A90, modules)                 \
    X(0x455B80, modules)                 \
    X(0x455BA0, modules)                 \
    X(0x455BD0, modules)                 \
    X(0x455C30, lan_race)                \
    X(0x455D30, lan_race)                \
    X(0x455D40, lan_race)                \
    X(0x455D50, traffic)                 \
    X(0x455EF0, lan_race)                \
    X(0x456000, traffic)                 \
    X(0x456540, modules)                 \
    X(0x456560, lan_race)                \
    X(0x456670, traffic)                 \
    X(0x4566C0, lan_race)                \
    X(0x456720, traffic)                 \
    X(0x456790, traffic)                 \
    X(0x4567D0, lan_race)                \
    X(0x456870, lan_race)                \
    X(0x4568E0, traffic)                 \
    X(0x4569D0, traffic)                 \
    X(0x456AE0, lan_race)                \
    X(0x456B40, lan_race)                \
    X(0x456C30, lan_race)                \
    X(0x456CB0, lan_race)                \
    X(0x456CE0, lan_race)                \
    X(0x456E00, traffic)                 \
    X(0x457210, lan_race)                \
    X(0x457410, lan_race)                \
    X(0x457480, traffic)                 \
    X(0x4575B0, lan_race)                \
    X(0x457600, lan_race)                \
    X(0x457770, traffic)                 \
    X(0x457790, lan_race)                \
    X(0x4578D0, lan_race)                \
    X(0x457940, modules)                 \
    X(0x458650, lan_race)                \
    X(0x4586A0, lan_race)                \
    X(0x459210, lan_session)             \
    X(0x459AA0, lan_race)                \
    X(0x459BB0, lan_race)                \
    X(0x459C30, traffic)                 \
    X(0x459D10, lan_race)                \
    X(0x459F60, lan_race)                \
    X(0x45A0C0, lan_race)                \
    X(0x45A2B0, lan_race)                \
    X(0x45AAA0, netlib)                  \
    X(0x45AAE0, netlib)                  \
    X(0x45AB50, netlib)                  \
    X(0x45AC10, lan_session)             \
    X(0x45ACB0, lan_session)             \
    X(0x45DFB0, modules)                 \
    X(0x45E000, modules)                 \
    X(0x4633A0, modules)                 \
    X(0x4634B0, modules)                 \
    X(0x465770, frontend)                \
    X(0x46BBF0, modules)                 \
    X(0x46BD20, lan_screens)             \
    X(0x46C240, modules)                 \
    X(0x46C2F0, modules)                 \
    X(0x46F990, traffic)                 \
    X(0x475F70, traffic)                 \
    X(0x4780D0, traffic)                 \
    X(0x47DA40, modules)                 \
    X(0x482F20, modules)                 \
    X(0x4833E0, modules)                 \
    X(0x483C10, modules)                 \
    X(0x484BD0, modules)                 \
    X(0x484DF0, modules)                 \
    X(0x485590, modules)                 \
    X(0x485B40, modules)                 \
    X(0x4872E0, modules)                 \
    X(0x4874F0, traffic)                 \
    X(0x487570, traffic)                 \
    X(0x488340, modules)                 \
    X(0x48B1A0, modules)                 \
    X(0x48C360, netlib)                  \
    X(0x48C490, lan_screens)             \
    X(0x48C520, lan_screens)             \
    X(0x48CE20, lan_screens)             \
    X(0x48CED0, lan_screens)             \
    X(0x48DA20, lan_screens)             \
    X(0x48DA80, lan_screens)             \
    X(0x48DAD0, lan_screens)             \
    X(0x48DDA0, lan_screens)             \
    X(0x48E250, lan_screens)             \
    X(0x48E260, lan_screens)             \
    X(0x48E280, lan_screens)             \
    X(0x48E2A0, lan_screens)             \
    X(0x48E490, lan_screens)             \
    X(0x48E4D0, lan_screens)             \
    X(0x48E500, lan_screens)             \
    X(0x48E510, lan_screens)             \
    X(0x48E630, lan_screens)             \
    X(0x48E6D0, lan_screens)             \
    X(0x48F040, lan_screens)             \
    X(0x48F0B0, lan_screens)             \
    X(0x48F2D0, lan_screens)             \
    X(0x48F4D0, frontend)                \
    X(0x48F4E0, modules)                 \
    X(0x48F8E0, lan_transport)           \
    X(0x48F900, lan_transport)           \
    X(0x48F910, lan_session)             \
    X(0x48F930, lan_session)             \
    X(0x48F940, lan_session)             \
    X(0x48F950, lan_session)             \
    X(0x48F960, lan_session)             \
    X(0x48F970, modules)                 \
    X(0x48FC70, lan_session)             \
    X(0x48FD90, lan_session)             \
    X(0x48FDF0, lan_session)             \
    X(0x48FEA0, lan_session)             \
    X(0x48FF00, lan_session)             \
    X(0x48FFD0, lan_transport)           \
    X(0x490020, lan_transport)           \
    X(0x490030, lan_transport)           \
    X(0x4904E0, lan_session)             \
    X(0x490530, lan_transport)           \
    X(0x490670, lan_session)             \
    X(0x490690, lan_transport)           \
    X(0x490810, lan_session)             \
    X(0x490940, lan_session)             \
    X(0x490F50, lan_session)             \
    X(0x490FD0, lan_session)             \
    X(0x491090, lan_session)             \
    X(0x491280, lan_session)             \
    X(0x491370, lan_session)             \
    X(0x4917A0, lan_transport)           \
    X(0x4917D0, lan_transport)           \
    X(0x491800, lan_transport)           \
    X(0x491840, lan_transport)           \
    X(0x491860, lan_transport)           \
    X(0x491890, lan_transport)           \
    X(0x4918A0, lan_transport)           \
    X(0x491900, lan_transport)           \
    X(0x491940, lan_transport)           \
    X(0x491990, lan_transport)           \
    X(0x491A90, lan_transport)           \
    X(0x491B60, lan_transport)           \
    X(0x491C50, lan_transport)           \
    X(0x491CC0, lan_session)             \
    X(0x491CD0, lan_session)             \
    X(0x491E60, lan_transport)           \
    X(0x491FE0, lan_screens)             \
    X(0x492690, lan_session)             \
    X(0x4926F0, lan_screens)             \
    X(0x492750, lan_screens)             \
    X(0x4927B0, lan_screens)             \
    X(0x492A00, lan_screens)             \
    X(0x492A40, lan_screens)             \
    X(0x492A80, lan_screens)             \
    X(0x492B50, lan_screens)             \
    X(0x492B70, lan_screens)             \
    X(0x492B90, lan_screens)             \
    X(0x492FB0, lan_screens)             \
    X(0x4940D0, lan_session)             \
    X(0x494270, lan_session)             \
    X(0x494370, lan_session)             \
    X(0x494410, lan_session)             \
    X(0x4944A0, lan_session)             \
    X(0x4946E0, lan_session)             \
    X(0x494730, lan_session)             \
    X(0x494A70, course)                  \
    X(0x494B90, course)                  \
    X(0x494D30, course)                  \
    X(0x494E20, course)                  \
    X(0x494EE0, course)                  \
    X(0x4951D0, course)                  \
    X(0x495340, course)                  \
    X(0x4953F0, course)                  \
    X(0x495740, modules)                 \
    X(0x495790, modules)                 \
    X(0x4957A0, modules)                 \
    X(0x495930, lan_session)             \
    X(0x498410, modules)                 \
    X(0x49A2E0, modules)                 \
    X(0x49A370, modules)                 \
    X(0x49A400, modules)                 \
    X(0x49A650, lan_screens)             \
    X(0x49B450, lan_screens)             \
    X(0x49D210, modules)                 \
    X(0x49D2E0, modules)                 \
    X(0x49E4D0, lan_session)             \
    X(0x4A5830, traffic)                 \
    X(0x4A5F10, traffic)                 \
    X(0x4A60D0, traffic)                 \
    X(0x4B00F0, traffic)                 \
    X(0x4B01A0, traffic)                 \
    X(0x4B02A0, modules)                 \
    X(0x4B0390, modules)                 \
    X(0x4B0400, modules)                 \
    X(0x4B0490, modules)                 \
    X(0x4B0790, modules)                 \
    X(0x4B07A0, modules)                 \
    X(0x4B5FD0, modules)                 \
    X(0x4B99E0, modules)                 \
    X(0x4BB300, modules)                 \
    X(0x4BFA70, lan_session)             \
    X(0x4C50C0, modules)                 \
    X(0x4C50E0, modules)                 \
    X(0x4C5110, frontend)                \
    X(0x4C5450, frontend)                \
    X(0x4C5530, frontend)                \
    X(0x4C58B0, frontend)                \
    X(0x4C5BD0, frontend)                \
    X(0x4C5BF0, frontend)                \
    X(0x4C5CD0, frontend)                \
    X(0x4C5D30, frontend)                \
    X(0x4C5DC0, frontend)                \
    X(0x4C5DF0, frontend)                \
    X(0x4C5EF0, frontend)                \
    X(0x4C5F50, frontend)                \
    X(0x4C5FE0, frontend)                \
    X(0x4C6050, frontend)                \
    X(0x4C60B0, frontend)                \
    X(0x4C6120, frontend)                \
    X(0x4C61A0, frontend)                \
    X(0x4C6300, lan_screens)             \
    X(0x4C6390, lan_screens)             \
    X(0x4C63F0, lan_screens)             \
    X(0x4C6440, lan_screens)             \
    X(0x4C6540, lan_screens)             \
    X(0x4C6610, lan_screens)             \
    X(0x4C6640, lan_screens)             \
    X(0x4C6660, lan_screens)             \
    X(0x4C6670, lan_screens)             \
    X(0x4C6700, lan_screens)             \
    X(0x4C67C0, lan_screens)             \
    X(0x4C6860, lan_screens)             \
    X(0x4C69C0, lan_screens)             \
    X(0x4C6A90, lan_screens)             \
    X(0x4C6B40, lan_screens)             \
    X(0x4C6C90, lan_screens)             \
    X(0x4C6CB0, lan_screens)             \
    X(0x4C6FD0, lan_screens)             \
    X(0x4C70F0, lan_screens)             \
    X(0x4C7360, lan_screens)             \
    X(0x4C73A0, lan_screens)             \
    X(0x4C73E0, lan_screens)             \
    X(0x4C7410, lan_screens)             \
    X(0x4C74C0, lan_screens)             \
    X(0x4C7570, lan_screens)             \
    X(0x4C7630, lan_screens)             \
    X(0x4C7670, lan_screens)             \
    X(0x4C76A0, lan_screens)             \
    X(0x4C7770, lan_screens)             \
    X(0x4C7AB0, lan_screens)             \
    X(0x4C7B20, lan_screens)             \
    X(0x4C7E30, lan_screens)             \
    X(0x4C7F30, lan_screens)             \
    X(0x4C7F90, lan_screens)             \
    X(0x4C7FB0, lan_screens)             \
    X(0x4C8030, lan_screens)             \
    X(0x4C8140, lan_screens)             \
    X(0x4C8360, lan_screens)             \
    X(0x4C85F0, lan_screens)             \
    X(0x4C8630, lan_screens)             \
    X(0x4C8660, lan_screens)             \
    X(0x4C8710, lan_screens)             \
    X(0x4C87F0, lan_screens)             \
    X(0x4C8880, lan_screens)             \
    X(0x4C8B90, lan_screens)             \
    X(0x4C8C80, lan_screens)             \
    X(0x4C8CE0, lan_screens)             \
    X(0x4C8D00, lan_screens)             \
    X(0x4C8FC0, lan_screens)             \
    X(0x4D6510, frontend)                \
    X(0x4DC080, lan_screens)             \
    X(0x4DC0E0, lan_screens)             \
    X(0x4DC140, lan_screens)             \
    X(0x4DC1A0, lan_screens)             \
    X(0x4DCBC0, lan_screens)             \
    X(0x4DCBE0, lan_screens)             \
    X(0x4DCC00, lan_screens)             \
    X(0x4DCC60, lan_screens)             \
    X(0x4DCCC0, lan_screens)             \
    X(0x4DCD60, lan_screens)             \
    X(0x4DD190, lan_screens)             \
    X(0x4DD1B0, lan_screens)             \
    X(0x4DD1C0, lan_screens)             \
    X(0x4E81D0, lan_race)                \
    X(0x4E8230, lan_race)                \
    X(0x4E82A0, lan_screens)             \
    X(0x4E9DE0, frontend)                \
    X(0x4E9FD0, lan_race)                \
    X(0x4EA030, frontend)                \
    X(0x4EA070, frontend)                \
    X(0x4EA210, frontend)                \
    X(0x4EA330, frontend)                \
    X(0x4EA3C0, frontend)                \
    X(0x4EA610, frontend)                \
    X(0x4EAEB0, frontend)                \
    X(0x4ED020, lan_screens)             \
    X(0x4ED080, lan_screens)             \
    X(0x4ED100, lan_screens)             \
    X(0x4ED360, modules)                 \
    X(0x4ED390, frontend)                \
    X(0x4ED7C0, frontend)                \
    X(0x4ED810, frontend)                \
    X(0x4ED8D0, frontend)                \
    X(0x4ED950, lan_screens)             \
    X(0x4ED9B0, frontend)                \
    X(0x4EDAB0, lan_screens)             \
    X(0x4EDC80, lan_screens)             \
    X(0x4EDD50, lan_screens)             \
    X(0x4EDDA0, lan_screens)             \
    X(0x4EDE00, lan_screens)             \
    X(0x4EDE10, lan_screens)             \
    X(0x4EDE20, lan_screens)             \
    X(0x4EDF00, lan_screens)             \
    X(0x4EDFC0, lan_screens)             \
    X(0x4EE090, lan_screens)             \
    X(0x4EE2E0, lan_screens)             \
    X(0x4EE380, lan_screens)             \
    X(0x4EE390, lan_screens)             \
    X(0x4EE5D0, lan_screens)             \
    X(0x4EE6C0, lan_screens)             \
    X(0x4EE720, lan_screens)             \
    X(0x4EE7D0, lan_screens)             \
    X(0x4EE850, lan_screens)             \
    X(0x4EE930, lan_screens)             \
    X(0x4EEA50, lan_screens)             \
    X(0x4EEE60, modules)                 \
    X(0x4EEF20, frontend)                \
    X(0x4EF1E0, modules)                 \
    X(0x4F1260, lan_session)             \
    X(0x4F1A90, traffic)                 \
    X(0x4F1BA0, traffic)                 \
    X(0x4F1CE0, lan_screens)             \
    X(0x4F1F00, lan_session)             \
    X(0x4F4680, lan_race)                \
    X(0x4F4700, lan_race)                \
    X(0x4F4740, lan_race)                \
    X(0x4F4790, lan_transport)           \
    X(0x4F4950, lan_race)                \
    X(0x4F4B80, lan_transport)           \
    X(0x4F4B90, lan_race)                \
    X(0x4F4BD0, lan_session)             \
    X(0x4F4CD0, lan_race)                \
    X(0x4F4D80, lan_transport)           \
    X(0x4F4ED0, lan_transport)           \
    X(0x4F50D0, lan_screens)             \
    X(0x4F51E0, lan_transport)           \
    X(0x4F5270, lan_race)                \
    X(0x4F52E0, lan_session)             \
    X(0x4F5360, lan_race)                \
    X(0x4F5380, lan_session)             \
    X(0x4F5390, lan_session)             \
    X(0x4F53A0, lan_race)                \
    X(0x4F53B0, lan_race)                \
    X(0x4F53D0, lan_race)                \
    X(0x4F55D0, lan_race)                \
    X(0x4F5910, lan_transport)           \
    X(0x4F5970, lan_transport)           \
    X(0x4F59F0, lan_transport)           \
    X(0x4F5A60, lan_race)                \
    X(0x4F5F00, lan_race)                \
    X(0x4F6020, lan_transport)           \
    X(0x4F65B0, traffic)                 \
    X(0x4F65D0, traffic)                 \
    X(0x4F6640, traffic)                 \
    X(0x4F67A0, traffic)                 \
    X(0x4F6820, traffic)                 \
    X(0x4F68F0, traffic)                 \
    X(0x4F6960, traffic)                 \
    X(0x4F69F0, traffic)                 \
    X(0x4F6AC0, traffic)                 \
    X(0x4F6FE0, traffic)                 \
    X(0x4F76E0, traffic)                 \
    X(0x4F7BF0, traffic)                 \
    X(0x4F8210, traffic)                 \
    X(0x4F8490, traffic)                 \
    X(0x4F86C0, traffic)                 \
    X(0x4F9000, traffic)                 \
    X(0x4F9EA0, traffic)                 \
    X(0x4FB090, course)                  \
    X(0x5051D0, traffic)                 \
    X(0x5152B0, lan_transport)           \
    X(0x515300, lan_transport)           \
    X(0x515350, lan_transport)           \
    X(0x5153E0, lan_transport)           \
    X(0x515410, lan_transport)           \
    X(0x515440, lan_transport)           \
    X(0x5155A0, lan_transport)           \
    X(0x515660, lan_transport)           \
    X(0x5156A0, lan_transport)           \
    X(0x515700, lan_transport)           \
    X(0x515780, lan_transport)           \
    X(0x5157B0, lan_transport)           \
    X(0x515800, lan_transport)           \
    X(0x515B60, lan_transport)           \
    X(0x515C30, lan_transport)           \
    X(0x515EC0, lan_race)                \
    X(0x515EE0, lan_race)                \
    X(0x515EF0, lan_race)                \
    X(0x515F70, lan_race)                \
    X(0x5162F0, lan_race)                \
    X(0x5163C0, lan_transport)           \
    X(0x516440, lan_race)                \
    X(0x516460, lan_transport)           \
    X(0x516500, lan_transport)           \
    X(0x516550, lan_race)                \
    X(0x5165F0, lan_transport)           \
    X(0x516850, lan_transport)           \
    X(0x516A10, lan_transport)           \
    X(0x516AC0, lan_transport)           \
    X(0x516B10, lan_transport)           \
    X(0x516C10, lan_transport)           \
    X(0x516CF0, lan_transport)           \
    X(0x516D10, lan_session)             \
    X(0x516DC0, lan_session)             \
    X(0x51BB10, frontend)                \
    X(0x51BBA0, frontend)                \
    X(0x51BF10, lan_session)             \
    X(0x51BF50, lan_screens)             \
    X(0x51BFD0, lan_screens)             \
    X(0x51C000, lan_session)             \
    X(0x51F560, lan_screens)             \
    X(0x51F570, lan_screens)             \
    X(0x51F580, lan_screens)             \
    X(0x51F5B0, lan_screens)             \
    X(0x51F6A0, lan_screens)             \
    X(0x5207F0, lan_race)                \
    X(0x520840, lan_race)                \
    X(0x523170, netlib)                  \
    X(0x523180, netlib)                  \
    X(0x523190, netlib)                  \
    X(0x5231A0, netlib)                  \
    X(0x5231B0, netlib)                  \
    X(0x5231C0, netlib)                  \
    X(0x523200, netlib)                  \
    X(0x523CF0, netlib)                  \
    X(0x523D00, netlib)                  \
    X(0x523D50, netlib)                  \
    X(0x523D60, netlib)                  \
    X(0x523DF0, netlib)                  \
    X(0x523E40, netlib)                  \
    X(0x523E80, netlib)                  \
    X(0x523F40, netlib)                  \
    X(0x523FB0, netlib)                  \
    X(0x524CF0, netlib)                  \
    X(0x524E00, netlib)                  \
    X(0x524EC0, netlib)                  \
    X(0x525340, netlib)                  \
    X(0x5253D0, netlib)                  \
    X(0x5254A0, netlib)                  \
    X(0x5254E0, netlib)                  \
    X(0x5255A0, netlib)                  \
    X(0x525670, netlib)                  \
    X(0x525860, netlib)                  \
    X(0x525F80, netlib)                  \
    X(0x52FD20, netlib)                  \
    X(0x531060, netlib)                  \
    X(0x531C10, netlib)                  \
    X(0x533510, netlib)                  \
    X(0x534080, netlib)                  \
    X(0x534090, netlib)                  \
    X(0x534A20, netlib)                  \
    X(0x535EF0, netlib)                  \
    X(0x564C90, netlib)                  \
    X(0x567C10, netlib)                  \
    X(0x56EE70, netlib)                  \
    X(0x570AC0, lan_screens)             \
    X(0x582194, modules)                 \
    X(0x5826D0, modules)

// Turns one row into one initialiser: X(0x401810, course) becomes {0x401810, Family::course}, with
// a comma after it, which a braced list also accepts behind its last element. The rows can thus
// use bare family names, and a misspelt one fails to compile as an unknown enumerator. Only the
// parameter in lowercase is replaced; Family with its capital is another token and stays.
#define VLR_TWIN_PAIR_ENTRY(address, family) {address, Family::family},
// The table that find_pair searches; its length follows from the rows, so adding one needs no
// count to be changed. Being inline, it is one object for the whole program, and a pointer to a
// row compares equal whichever source file obtained it. VLR_TWIN_PAIRS stays defined after this,
// so another file can expand the same rows with a macro of its own.
inline constexpr Pair kPairs[] = {VLR_TWIN_PAIRS(VLR_TWIN_PAIR_ENTRY)};
#undef VLR_TWIN_PAIR_ENTRY

// Addresses that a native body names in one of the forms above and a set
// holds, that are no pair: one body answers both ways, or the native row
// never answers.
struct NotATwin {
    // Has to be in one of the set lists and must not be in kPairs; pairs_sound checks both while
    // compiling.
    std::uint32_t address;
    // Points at one of the shared reasons below, so rows with the same cause carry the same text.
    // The compile-time check does not look at it: whether the reason still holds has to be judged
    // by whoever changes the native row or the set.
    const char* why;
};

// Shared by the twelve rows from 0x43937C to 0x4393E8. Running such an address both ways would end
// in the same import row each time, so a comparison could not show a difference. The reasons are
// defined ahead of kNotTwins because its initialisers name them.
inline constexpr const char* kImportThunk =
    "the set's line is the image's jump to the D3DX import, which the bridge's import row answers: one body";
// Holds only as long as the native row hands the call on to the translation. Once a row such as
// 0x43F730 gets a body of its own, there are two bodies to compare and its line moves from
// kNotTwins to the pairs.
inline constexpr const char* kRunsTheTranslation =
    "the native row runs the bulk set's body of the same address: one body";
// Used by five rows between 0x46C1F0 and 0x46C2C0. Their near neighbours 0x46C240 and 0x46C2F0 are
// pairs of the modules family, so the reason belongs to single addresses and not to the range
// around them.
inline constexpr const char* kRequestRunsTheTranslation =
    "the request manager's row runs the set's body of the request (or of the routine it stands for) in the "
    "traffic module's frame: one body";
// Here the two ways differ in their first step and meet in the second: the native row for 0x46C440
// goes straight to 0x481760, while the translation of 0x46C440 reaches it by a jump. Everything
// after that is the same code on the same object, which leaves nothing of the native side to
// compare.
inline constexpr const char* kManagerMethodRunsTheTranslation =
    "the race end hook's row runs the bulk set's 0x481760 with ECX = 0x7F9460, and the translation jumps to that "
    "same routine: one body";
// The reason rests on the two callbacks having no native rewrite. Others nearby, 0x4A5830 and
// 0x4A5F10, do have one and are pairs of the traffic family.
inline constexpr const char* kNetworkCarRunsTheTranslation =
    "the traffic runtime's network-car entry names the callback only to run the network-car set's body of it, "
    "which has no native rewrite: one body";
// This reason is of the other kind: the native row has a body of its own, but it never gets to
// answer. It depends on the network set holding every library routine that those two paths call.
// The compile-time check covers only the two addresses listed with it, so taking another library
// routine out of the set calls for a fresh look at these rows.
inline constexpr const char* kLibraryStart =
    "the row answers only while the network set lacks a library routine that the start-up or the service "
    "update calls; the set holds them all, so the translation always answers";

// The rows are grouped by reason and not sorted: 0x475F60 is followed by 0x46C1F0. That is fine
// because pairs_sound walks them from end to end, but a binary search like find_pair's must not be
// used on this table. To turn a line into a pair, take it out here and add it to VLR_TWIN_PAIRS in
// the same change, as an address in both tables stops the build.
inline constexpr NotATwin kNotTwins[] = {
    {0x43937C, kImportThunk}, {0x439388, kImportThunk}, {0x43938E, kImportThunk}, {0x439394, kImportThunk},
    {0x43939A, kImportThunk}, {0x4393A6, kImportThunk}, {0x4393B8, kImportThunk}, {0x4393BE, kImportThunk},
    {0x4393D0, kImportThunk}, {0x4393DC, kImportThunk}, {0x4393E2, kImportThunk}, {0x4393E8, kImportThunk},
    // The traffic router's road placement.
    {0x43F730, kRunsTheTranslation},
    // The remote car controls, run through the bulk set with the router as their call service.
    {0x4758C0, kRunsTheTranslation}, {0x475F60, kRunsTheTranslation},
    // The request manager's event callbacks and its race start request.
    {0x46C1F0, kRequestRunsTheTranslation}, {0x46C200, kRequestRunsTheTranslation},
    {0x46C210, kRequestRunsTheTranslation}, {0x46C230, kRequestRunsTheTranslation},
    {0x46C2C0, kRequestRunsTheTranslation},
    // The race end hook's manager call.
    {0x46C440, kManagerMethodRunsTheTranslation},
    // The second network-car kind's init and control.
    {0x4A5B90, kNetworkCarRunsTheTranslation}, {0x4A5C70, kNetworkCarRunsTheTranslation},
    {0x5308F0, kLibraryStart}, {0x531300, kLibraryStart},
};

// ---- The set lists' addresses

#define VLR_TWIN_LIST_ADDRESS(address, ...) address,
// The list macro calls VLR_TWIN_LIST_ADDRESS once for each of its rows; that macro keeps the first
// column and drops the others, so the array holds bare addresses in the order of the list. It
// follows the set by itself: a routine added to or taken from bulk_list.h changes this array at
// the next build.
inline constexpr std::uint32_t kBulkRoutines[] = {VLR_BULK_ROUTINES(VLR_TWIN_LIST_ADDRESS)};
// Kept apart from the bulk array because each list is sorted only within itself. Joined end to
// end, the three would no longer be certain to rise throughout, and lists would miss addresses
// that are there.
inline constexpr std::uint32_t kNetworkRoutines[] = {VLR_NETWORK_ROUTINES(VLR_TWIN_LIST_ADDRESS)};
// The third list that set_holds asks. A further set would need its own array here, a term in
// set_holds and a term in the assertion on the order of the lists.
inline constexpr std::uint32_t kNetworkCarsRoutines[] = {VLR_NETWORK_CARS_ROUTINES(VLR_TWIN_LIST_ADDRESS)};
#undef VLR_TWIN_LIST_ADDRESS

// Checks that a list rises strictly, which is what the binary search in lists relies on. Taking
// the array by reference keeps its length N in the type; as a plain pointer parameter the length
// would be lost and would have to be passed along.
template <std::size_t N>
constexpr bool ascending(const std::uint32_t (&list)[N]) {
    // Starts at 1 because each step looks back at the element before. The comparison is >= so that
    // a repeated address fails as well: for {5, 9, 9} the step at 1 passes (5 is below 9) and the
    // step at 2 finds 9 >= 9 and returns false. A list of one element makes no step and counts as
    // ascending.
    for (std::size_t i = 1; i < N; ++i)
        if (list[i - 1] >= list[i]) return false;
    // Every neighbouring pair rises, and so by transitivity does the whole list.
    return true;
}

// Binary search for an address in a list that must be strictly ascending. On an unsorted list it
// could return false for an address that is present, which is why the order of all three lists is
// asserted below. It costs few steps even for long lists, which counts here because the compiler
// itself runs it for each row of both tables.
template <std::size_t N>
constexpr bool lists(const std::uint32_t (&list)[N], std::uint32_t address) {
    // The part still to be searched is [lo, hi), with hi one past its end. What lies below lo is
    // smaller than the address, and what lies at hi or above is larger.
    std::size_t lo = 0, hi = N;
    // Each pass either returns, raises lo above mid or lowers hi to mid, so the part always
    // shrinks and the loop ends. For 0x25 in {0x10, 0x20, 0x30, 0x40}: mid is 2 and 0x30 is
    // larger, so hi becomes 2; mid is 1 and 0x20 is smaller, so lo becomes 2; lo equals hi and the
    // search is over.
    while (lo < hi) {
        // Rounds down, so mid is at least lo and below hi, and the index is valid on every pass.
        // Halving the distance rather than the sum of lo and hi keeps the arithmetic from
        // overflowing, whatever the length.
        const std::size_t mid = lo + (hi - lo) / 2;
        if (list[mid] == address) return true;
        // The bounds move differently because hi is exclusive: mid has been looked at, so lo has
        // to go past it, while hi = mid already leaves it out. With lo = mid, a part of one
        // element would never shrink and the loop would not end.
        if (list[mid] < address)
            lo = mid + 1;
        else
            hi = mid;
    }
    // The part is empty, so the address would have had to stand between two neighbours or beyond
    // an end of the list.
    return false;
}

// True when a set's list holds the address.
constexpr bool set_holds(std::uint32_t address) {
    // The sets may be asked in any order, as only the yes or no matters; the search stops at the
    // first one that holds the address. The answer does not say which set it was, nor whether
    // others hold the address too.
    return lists(kBulkRoutines, address) || lists(kNetworkRoutines, address) || lists(kNetworkCarsRoutines, address);
}

// The pair of an address, or nullptr.
constexpr const Pair* find_pair(std::uint32_t address) {
    // The same half-open search as in lists, written out because it compares a member of a struct
    // and hands back the row itself. It needs kPairs in strict address order, which pairs_sound
    // guarantees. std::size comes in through <string_view>, one of the standard headers that
    // declare it.
    std::size_t lo = 0, hi = std::size(kPairs);
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        // Only the exact start of a routine matches; an address inside its body, such as 0x401811,
        // finds nothing. The pointer leads into the constant table, so it stays valid for the
        // whole run and nobody has to free it.
        if (kPairs[mid].address == address) return &kPairs[mid];
        // An address below the first row, 0x401810, lowers hi until it reaches 0, and one above
        // the last, 0x5826D0, raises lo to the end of the table. Both finish with an empty part
        // and no read outside the array.
        if (kPairs[mid].address < address)
            lo = mid + 1;
        else
            hi = mid;
    }
    // No row is an ordinary answer and not an error, so callers have to test for it before they
    // read the family. The recorder does so first of all: a call of an address that is no pair
    // returns before its words are looked at or its lock is taken.
    return nullptr;
}

// Holds both tables against the set lists and against each other, at compile time. It returns a
// bare yes or no, so when the assertion fails the row at fault has to be looked for among the
// latest changes to the tables or to the sets.
constexpr bool pairs_sound() {
    // Runs before the loop over kNotTwins for a reason: that loop uses find_pair, whose answer can
    // be relied on only once the pairs are known to be in order.
    for (std::size_t i = 0; i < std::size(kPairs); ++i) {
        // The test i > 0 has to come first: at i = 0 the unsigned i - 1 would wrap round to the
        // largest value and read outside the array, which is an error in a constant expression. A
        // new line belongs where its address falls, so 0x409E80 would go between 0x409E00 and
        // 0x409EF0; anywhere else, or written twice, it stops here.
        if (i > 0 && kPairs[i - 1].address >= kPairs[i].address) return false;
        // Catches a mistyped address and a routine that has since left its set. It covers the
        // translated side only; that a native body names the address is checked by the scan in
        // twin_registry_test.cpp.
        if (!set_holds(kPairs[i].address)) return false;
    }
    // A line here has to earn its place both ways. If no set holds the address any longer, there
    // is no translation to explain away and the line is stale; if the address is also a pair, the
    // two tables contradict each other.
    for (const NotATwin& n : kNotTwins)
        if (!set_holds(n.address) || find_pair(n.address) != nullptr) return false;
    // From here on find_pair and set_holds can be used without checks of their own, given that the
    // set lists are in order, which the first assertion below settles.
    return true;
}

// Comes ahead of the next assertion because that one rests on it: with a list out of order,
// set_holds could miss an address and pairs_sound would then reject a correct row. If both fail,
// the order of the lists is the one to mend first.
static_assert(ascending(kBulkRoutines) && ascending(kNetworkRoutines) && ascending(kNetworkCarsRoutines),
              "the set lists read in address order");
// Evaluated in every source file that includes this header, at no cost when the program runs. A
// change to one of the three set lists can therefore stop the build here without this file being
// touched, for instance when a routine that is still a pair is taken out of its set.
static_assert(pairs_sound(),
              "every pair is in address order, once, and held by a set; a line of kNotTwins is held and no pair");

}  // namespace velora::test::twins
