// The LAN race setup record (guest 0x65A7A4): packed by the host from the
// race option words and the active profile's open courses, unpacked by
// every copy before the race; the course group rule, the random race, the
// player- and room-name checks and the message-box request.
#include <array>
#include <cstring>
#include <string>

#include "frontend/frontend_text.h"
#include "lan/lan_local.h"
#include "lan/lan_widgets.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace lan {

namespace {

constexpr u32 kNameWords = 0x84B3A0;
constexpr u32 kNameBytes = 16;
constexpr u32 kLobbyWord = 0x659A54;
constexpr u32 kActiveProfile = 0x7C23E0;
using lan_local::kCourseKinds;
constexpr u32 kBannedTable = 0x659890;
constexpr u32 kNameMap = 0x659928;
using lan_local::kMessageId;
using lan_local::kMessageText;
constexpr u32 kMessageTextBytes = 4096;
using lan_local::kMessageKind;
using lan_local::kMessageLayer;
constexpr u32 kNameLimit = 17;
using lan_local::kCourses;
constexpr u8 kNone = 255;

// Record byte -> race option word.
struct OptionRow {
    u32 offset;
    u32 word;
};
constexpr OptionRow kOptionRows[] = {{0, 0x84B370}, {1, 0x84B374}, {2, 0x84B384},  {3, 0x84B37C},
                                     {4, 0x84B388}, {5, 0x84B38C}, {7, 0x84B394},  {8, 0x84B390},
                                     {9, 0x84B398}, {11, 0x84B39C}, {14, 0x84B380}};

// The unlock bit of each course in a licence profile, and its bit in the
// record's course mask; courses 1 and 4 are always open.
constexpr std::array<u8, kCourses> kBit = {0,  kNone, 2,  7,  kNone, 9,  3,  1,  8,  6,  4,  5,  10, 11, 12,
                                           15, 13,    17, 22, 14,    24, 18, 16, 23, 21, 19, 20, 25, 26, 27};
constexpr std::array<u8, kCourses> kCourseBit = {4,  kNone, 8,  24, kNone, 28, 10, 6,  26, 22, 12, 14, 16, 18, 20,
                                                 5,  1,     9,  25, 3,     29, 11, 7,  27, 23, 13, 15, 17, 19, 21};

bool always_open(u32 course) { return course == 1 || course == 4; }

// The guest C runtime's bounded copy: at most `limit` bytes, stopping at
// the first zero, the rest zero-padded. The source is read whole before the
// destination is written.
void bounded_copy(const PcRaceMemory& m, u32 destination, u32 source, u32 limit) {
    std::array<u8, kMessageTextBytes> bytes{};
    for (u32 i = 0; i < limit; ++i) {
        bytes[i] = m.u8(source + i);
        if (bytes[i] == 0) break;
    }
    for (u32 i = 0; i < limit; ++i) m.put8(destination + i, bytes[i]);
}

u32 sign_extend(u8 b) { return static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(b))); }

u32 rand_580f40(N& n) { return frontend_crt_random_580f40(n.ctx.frontend.random_seed); }

}  // namespace

void setup_unpack_490f50(N& n, u32 record) {
    PcRaceMemory& m = n.memory;
    // Every byte is read (and bounds-checked) before the first word changes.
    std::array<u8, kSetupRecordSize> bytes{};
    for (u32 i = 0; i < kSetupRecordSize; ++i) bytes[i] = m.u8(record + i);
    for (const OptionRow& row : kOptionRows) m.put32(row.word, sign_extend(bytes[row.offset]));
    u32 i = 0;
    for (; i < kNameBytes && bytes[20 + i] != 0; ++i) m.put8(kNameWords + i, bytes[20 + i]);
    for (; i < kNameBytes; ++i) m.put8(kNameWords + i, 0);
}

u32 setup_pack_491370(N& n, u32 record) {
    PcRaceMemory& m = n.memory;
    for (const OptionRow& row : kOptionRows) m.put8(record + row.offset, static_cast<u8>(m.u32(row.word)));
    m.put8(record + 12, m.u8(kLobbyWord));
    m.put8(record + 13, static_cast<u8>(m.u8(record + 3) + 2));
    bounded_copy(m, record + 20, kNameWords, kNameBytes);
    u32 mask = m.u32(record + 16);
    for (u32 c = 0; c < kCourses; ++c) {
        if (always_open(c)) continue;
        const u32 bit = 1u << kCourseBit[c];
        if (course_open_447520(n, kActiveProfile, c) != 0)
            mask |= bit;
        else
            mask &= ~bit;
    }
    m.put32(record + 16, mask);
    return setup_groups_491280(n, record);
}

u32 race_configuration_48f950(N& n, u32 record) {
    PcRaceMemory& m = n.memory;
    constexpr u32 kIndices = 0x8360D8;
    constexpr u32 kAny = 0xFFFFFFFF;
    const auto index = [&](u32 i) { return m.u32(kIndices + 4 * i); };
    const auto put = [&](u32 field, u32 v) { m.put32(record + field, v); };
    // 0 any, 1 and 2 the first two choices.
    const auto three = [&](u32 field, u32 v) {
        if (v <= 2) put(field, v - 1);
    };
    put(0, 1);
    three(4, index(0));
    if (index(1) < 26) put(8, index(1) == 0 ? kAny : index(1));
    if (index(3) < 7) put(12, index(3) - 1);
    if (index(2) < 6) put(16, index(2) - 1);
    const u32 set = index(4), c = index(5);
    switch (set) {
    case 0:
        put(20, kAny);
        put(24, kAny);
        break;
    case 1:
        put(20, 0);
        three(24, c);
        break;
    case 2:
    case 3:
    case 4: {
        // A course number counted over the three sets, then the set's first
        // number taken off: a choice outside the set lowers the old word.
        constexpr u32 kBase[5] = {0, 0, 2, 22, 26}, kSize[5] = {0, 0, 20, 4, 3};
        put(20, set - 1);
        if (c == 0)
            put(24, kAny);
        else if (c <= kSize[set])
            put(24, c - 1 + kBase[set]);
        put(24, m.u32(record + 24) - kBase[set]);
        break;
    }
    default: break;
    }
    put(28, kAny);
    if (index(7) < 6) put(32, index(7) - 1);
    const u32 e = index(6);
    if (e == 0) put(36, kAny);
    if (e == 2 || e == 3) put(36, e - 2);
    three(40, index(8));
    put(44, kAny);
    put(52, kAny);
    three(48, index(9));
    return index(9) <= 2 ? 0 : index(9) - 2;
}

void setup_random_490fd0(N& n, u32 record) {
    PcRaceMemory& m = n.memory;
    // Seeded from the start tick counter at every call, as the game's routine
    // does, so that one count gives one race whoever drew before.
    n.ctx.frontend.random_seed = m.u32(race::kStartTicks);
    const u32 r = rand_580f40(n) % 4;
    const u32 kind = r == 3 ? 0 : r;
    m.put8(record + 4, static_cast<u8>(kind));
    const u32 choices = kind == 2 ? 4 : kind == 1 ? 20 : 2;
    m.put8(record + 5, static_cast<u8>(rand_580f40(n) % choices));
    m.put8(record + 8, static_cast<u8>(rand_580f40(n) % 2));
    m.put8(record + 9, rand_580f40(n) % 100 > 49 ? 1 : 0);
    m.put8(record + 11, rand_580f40(n) % 100 > 49 ? 1 : 0);
}

u32 setup_course_491090(N& n, u32 record, u32 course) {
    if (course >= kCourses) return 0;
    if (always_open(course)) return 1;
    return (n.memory.u32(record + 16) >> kCourseBit[course]) & 1;
}

u32 course_open_447520(N& n, u32 profile, u32 course) {
    if (course >= kCourses) return 0;
    if (always_open(course)) return 1;
    const u32 bit = kBit[course];
    return (n.memory.u8(profile + 40 + bit / 8) >> (bit % 8)) & 1;
}

u32 setup_groups_491280(N& n, u32 record) {
    PcRaceMemory& m = n.memory;
    if (m.u8(record + 8) != 0) return 0;
    if (m.u8(record + 7) == 0) return 0;
    const u32 v = m.u8(record + 7);
    bool kind14 = false, kind15 = false, kind17 = false;
    for (u32 c = 0; c < 15; ++c) {
        if (setup_course_491090(n, record, c) == 0) continue;
        const u32 kind = m.u32(kCourseKinds + 4 * c);
        kind14 = kind14 || kind == 14;
        kind15 = kind15 || kind == 15 || kind == 16;
        kind17 = kind17 || kind == 17 || kind == 18;
    }
    // The level falls step by step, each step reading it again, until the
    // courses hold what a level needs (or it is 0), as the game's routine
    // lowers it: host and guests then agree on the record whichever body
    // packed it.
    if (v == 4 && (m.u32(record + 16) & 0x2AAAAAAA) == 0) m.put8(record + 7, 3);
    if (m.u8(record + 7) == 3 && !kind17) m.put8(record + 7, 2);
    if (m.u8(record + 7) == 2 && !kind15) m.put8(record + 7, 1);
    if (m.u8(record + 7) == 1 && !kind14) m.put8(record + 7, 0);
    return 0;
}

u32 name_map_48fd90(N& n, u32 source, u32 destination, u32 limit) {
    PcRaceMemory& m = n.memory;
    // The first byte decides an empty name before the limit is looked at,
    // and each character is followed by a look at the next byte: the walk
    // reads the bytes the game's reads, the one after the limit's last
    // character too, and refuses where they are not there.
    if (m.u8(source) == 0) {
        m.put8(destination, 0);
        return 0;
    }
    const u32 map = m.u32(kNameMap);
    // The game compares the count with the limit as signed numbers, and
    // writes each character as it maps it: a destination laid over the
    // source ahead of the walk reads back what was written.
    const std::int32_t most = static_cast<std::int32_t>(limit);
    std::int32_t written = 0;
    bool spaced = false;
    for (u32 at = source; written < most;) {
        const u8 b = m.u8(at);
        if (b >= 32) {
            const u8 mapped = m.u8(map + (b - 32u));
            if (mapped != '.' && !(mapped == ' ' && spaced)) {
                m.put8(destination + static_cast<u32>(written), mapped);
                ++written;
                if (mapped == ' ') spaced = true;
            }
        }
        if (m.u8(++at) == 0) break;
    }
    m.put8(destination + static_cast<u32>(written), 0);
    return static_cast<u32>(written);
}

u32 name_banned_48fdf0(N& n, u32 text) {
    PcRaceMemory& m = n.memory;
    // The table of word addresses lies at 0x659890 itself, ended by a zero
    // address: a first word of 0 is the empty list.
    if (m.u32(kBannedTable) == 0) return 0;
    // The search's buffers hold 20 bytes of text and 32 of a word: a longer
    // text or word is searched as its first 19 and 31 characters.
    constexpr std::size_t kTextRoom = 19, kWordRoom = 31;
    // The game copies the text only once it holds a word to search for: a
    // list of empty words never reads it.
    std::string lowered;
    bool copied = false;
    std::string word;
    for (u32 slot = kBannedTable;; slot += 4) {
        const u32 entry = m.u32(slot);
        if (entry == 0) return 0;
        if (m.u8(entry) == 0) continue;
        word.clear();
        // The word is copied whole before it is decoded, so its bytes are
        // read up to the stored terminator; a stored 1 decodes to the
        // terminator, and the search sees the word up to there.
        bool ended = false;
        for (u32 at = entry; at - entry < kWordRoom; ++at) {
            const u8 b = m.u8(at);
            if (b == 0) break;
            ended = ended || b == 1;
            if (!ended) word.push_back(static_cast<char>(b - 1));
        }
        if (!copied) {
            for (u32 at = text; lowered.size() < kTextRoom; ++at) {
                char c = static_cast<char>(m.u8(at));
                if (c == 0) break;
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
                lowered.push_back(c);
            }
            copied = true;
        }
        if (lowered.find(word) != std::string::npos) return 1;
    }
}

u32 name_ok_48fea0(N& n, u32 name) {
    N::Frame scratch(n, 32);
    name_map_48fd90(n, name, scratch.address(), kNameLimit);
    return name_banned_48fdf0(n, scratch.address()) != 0 ? 0 : 1;
}

void message_492690(N& n, u32 kind, u32 text, u32 id, u32 layer) {
    PcRaceMemory& m = n.memory;
    bounded_copy(m, kMessageText, text, kMessageTextBytes);
    m.put32(kMessageId, id);
    m.put32(kMessageKind, kind);
    m.put32(kMessageLayer, layer);
}

}  // namespace lan
}  // namespace velora::platform
