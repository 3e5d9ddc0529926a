// The race end's state: the guest blocks of the post-race screens with their
// first contents, the executable copies served read-only beside them, the
// records book's first reset, and what the other modules read and write of
// the state by guest address.
#include <cstdio>
#include <cstring>

#include "bridge/bytes.h"
#include "frontend/frontend_profiles.h"
#include "install/embedded_exe_ranges.h"
#include "install/exe_image.h"
#include "race/sp_rankings_service.h"
#include "race_end/end_modes.h"
#include "race_end/race_end_runner.h"
#include "race_end/race_records_book.h"
#include "runtime/native_runtime_context.h"
#include "runtime/race_services.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using u8 = std::uint8_t;

// The image's tables that the race-end routines read, copied out once.
std::array<u8, 1216> exe_5c4740;
// This array and the ones after it start out zero and stand for the guest bytes at the address in
// their name. Most are mapped read-only by race_end_map_tables.
std::array<u8, 40> exe_5a7ab4;
std::array<u8, 248> exe_5c2258;
// Not mapped read-only like its neighbours: the state's constructor copies it into a block of its
// own, and that copy is what the guest map shows at 0x651758.
std::array<u8, 8240> exe_651758;
std::array<u8, 144> exe_653788;
std::array<u8, 140> exe_5c2370;
std::array<u8, 32> exe_67f618;
std::array<u8, 156> exe_67f644;
std::array<u8, 1088> exe_5c1e00;
std::array<u8, 12> exe_67ee2c;
// Lies inside the span of exe_5c1e00, 0x58 bytes in, as a separate host copy. It is not mapped for
// the guest; mode36_reward_record hands out pointers into it.
std::array<u8, 648> exe_5c1e58;
// This array and exe_5e0d94 have no copy object among those below; race_end_map_tables registers
// theirs.
std::array<u8, 32> exe_67ee58;
std::array<u8, 28> exe_5e0d94;
std::array<u8, 8> exe_5b0334;  // the result displays' "%03d"

// Each entry repeats by hand the address and byte count of its array. The three must agree,
// because the count is not taken from the array: a larger one would describe bytes past its end.
const ExeCopy copy_5c4740(exe_5c4740.data(), 0x5C4740, 1216);
const ExeCopy copy_5a7ab4(exe_5a7ab4.data(), 0x5A7AB4, 40);
const ExeCopy copy_5c2258(exe_5c2258.data(), 0x5C2258, 248);
const ExeCopy copy_651758(exe_651758.data(), 0x651758, 8240);
const ExeCopy copy_653788(exe_653788.data(), 0x653788, 144);
const ExeCopy copy_5c2370(exe_5c2370.data(), 0x5C2370, 140);
const ExeCopy copy_67f618(exe_67f618.data(), 0x67F618, 32);
const ExeCopy copy_67f644(exe_67f644.data(), 0x67F644, 156);
const ExeCopy copy_5c1e00(exe_5c1e00.data(), 0x5C1E00, 1088);
const ExeCopy copy_67ee2c(exe_67ee2c.data(), 0x67EE2C, 12);
const ExeCopy copy_5c1e58(exe_5c1e58.data(), 0x5C1E58, 648);
const ExeCopy copy_5b0334(exe_5b0334.data(), 0x5B0334, 8);

// The single-float constants the race-end routines read.
constexpr float kConst5c403c = 0.7f;
constexpr float kConst67ee54 = 1.0f;
constexpr float kConst6282cc = 100.0f;
constexpr float kConst62810c = 150.0f;

// Returns the address of the float itself, so the argument must live as long as the map that uses
// it. The namespace constants do; a temporary would not.
const u8* bytes_of(const float& f) { return reinterpret_cast<const u8*>(&f); }

// A block taken from the image range that begins at its address, when that
// range is long enough; zero otherwise.
template <std::size_t N>
void from_image(std::array<u8, N>& block, u32 address) {
    // The covering range may start below the address, so the copy begins at the difference of the
    // two. Without a range covering all N bytes nothing is copied and the block keeps its earlier
    // contents.
    if (const EmbeddedExeRange* r = image_range_covering(address, static_cast<u32>(N)))
        std::memcpy(block.data(), r->bytes + (address - r->address), N);
}

}  // namespace

PcRaceEndState::PcRaceEndState() {
    // Filling with 0xFF makes every 32-bit word of these four blocks read as -1, not 0.
    block_687774.fill(0xFF);
    block_67f638.fill(0xFF);
    block_8367a0.fill(0xFF);
    block_67ee50.fill(0xFF);
    driving::Bytes::store32(block_68697c.data(), 15);
    // As a signed word this is -15, the counterpart of the 15 stored just before it.
    driving::Bytes::store32(block_68697c.data() + 4, 0xFFFFFFF1);
    // The index is a guest address minus the block's base: here byte 8, and byte 20 on the next
    // line. Only the low byte of each word is written. The word at 0x7F1960 is also the one
    // native_race_end_word reads for 0x45AEE0.
    block_7f1958[0x7F1960 - 0x7F1958] = 2;
    block_7f1958[0x7F196C - 0x7F1958] = 15;
    // Takes whatever the array holds at this moment, so the state has to be constructed after the
    // array has been filled from the image. Later guest writes change the block and leave the
    // array alone.
    block_651758 = exe_651758;
    from_image(block_6898c0, 0x6898C0);
    from_image(block_65a7a0, 0x65A7A0);
    from_image(block_638df0, 0x638DF0);
}

// The one list that ties guest addresses to host storage; map and guest both walk it. A new block
// needs an entry here and a matching kBlocks: too small a count does not compile, too large a one
// leaves trailing entries that name no block. The host pointers point into this object, so they
// are valid only while it lives at the same place.
std::array<PcRaceEndBlock, PcRaceEndState::kBlocks> PcRaceEndState::blocks() {
    auto b = [](u32 address, auto& bytes) {
        return PcRaceEndBlock{address, bytes.data(), static_cast<u32>(bytes.size())};
    };
    return {{
        b(0x836CE0, block_836ce0), b(0x836D08, block_836d08), b(0x8367AC, block_8367ac), b(0x842048, block_842048),
        b(0x687774, block_687774), b(0x842888, block_842888), b(0x84288C, block_84288c), b(0x842820, block_842820),
        b(0x842288, block_842288), b(0x780440, block_780440), b(0x844928, block_844928), b(0x84A208, block_84a208),
        b(0x6898C0, block_6898c0), b(0x65A7A0, block_65a7a0), b(0x830368, block_830368), b(0x830380, block_830380),
        b(0x7D3A90, block_7d3a90), b(0x84DF40, block_84df40), b(0x7D6720, block_7d6720), b(0x7D6768, block_7d6768),
        b(0x83DAE0, block_83dae0), b(0x7F1958, block_7f1958), b(0x67EE3C, block_67ee3c), b(0x65994C, block_65994c),
        b(0x836D18, block_836d18), b(0x8369B4, block_8369b4), b(0x67F638, block_67f638), b(0x84B900, block_84b900),
        b(0x651758, block_651758), b(0x7D68BC, block_7d68bc), b(0x836CE4, block_836ce4), b(0x8367F0, block_8367f0),
        b(0x7D3A74, block_7d3a74), b(0x638DF0, block_638df0), b(0x836848, block_836848), b(0x8367A0, block_8367a0),
        b(0x67EE50, block_67ee50), b(0x8366AC, block_8366ac), b(0x68697C, block_68697c),
    }};
}

// The map receives pointers to the state's own arrays, so what a run writes by guest address stays
// in the state after the map is gone. The state must outlive the map.
void PcRaceEndState::map(PcRaceMemory& memory) {
    for (const PcRaceEndBlock& b : blocks()) memory.map(b.address, b.host, b.length);
}

// Finds the host bytes behind a guest span. The whole span must fit in one block: a span that
// crosses a block's end gives null even if another block follows directly.
std::uint8_t* PcRaceEndState::guest(u32 address, u32 length) {
    for (const PcRaceEndBlock& b : blocks()) {
        // The sums are made in 64 bits so that offset plus length cannot wrap. For 0x7F1960 and
        // length 4 in the block at 0x7F1958 the offset is 8, so the block must hold at least 12
        // bytes. An address below the block gives a huge offset, which the first half of the test
        // rejects.
        const std::uint64_t offset = std::uint64_t{address} - b.address;
        if (address >= b.address && offset + length <= b.length) return b.host + offset;
    }
    return nullptr;
}

void race_end_map_tables(PcRaceMemory& memory) {
    // Copies registered here are made when the tables are first mapped.
    static const ExeCopy late_67ee58(exe_67ee58.data(), 0x67EE58, 32);
    // Like the one above, a function-local static: constructed once, on the first call, and before
    // the mapping below that uses its array.
    static const ExeCopy late_5e0d94(exe_5e0d94.data(), 0x5E0D94, 28);
    memory.map_const(0x5C4740, exe_5c4740.data(), exe_5c4740.size());
    memory.map_const(0x5A7AB4, exe_5a7ab4.data(), exe_5a7ab4.size());
    memory.map_const(0x5C2258, exe_5c2258.data(), exe_5c2258.size());
    memory.map_const(0x653788, exe_653788.data(), exe_653788.size());
    memory.map_const(0x67F618, exe_67f618.data(), exe_67f618.size());
    memory.map_const(0x5C1E00, exe_5c1e00.data(), exe_5c1e00.size());
    // The guest sees the four bytes of the host float, so host and guest must share the same float
    // format and byte order.
    memory.map_const(0x5C403C, bytes_of(kConst5c403c), 4);
    memory.map_const(0x67EE54, bytes_of(kConst67ee54), 4);
    memory.map_const(0x67EE2C, exe_67ee2c.data(), exe_67ee2c.size());
    memory.map_const(0x67EE58, exe_67ee58.data(), exe_67ee58.size());
    memory.map_const(0x6282CC, bytes_of(kConst6282cc), 4);
    memory.map_const(0x62810C, bytes_of(kConst62810c), 4);
    memory.map_const(0x5E0D94, exe_5e0d94.data(), exe_5e0d94.size());
    memory.map_const(0x67F644, exe_67f644.data(), exe_67f644.size());
    memory.map_const(0x5C2370, exe_5c2370.data(), exe_5c2370.size());
    memory.map_const(0x5B0334, exe_5b0334.data(), exe_5b0334.size());
}

const std::uint8_t* mode36_reward_record(int index) {
    // The table holds nine records of 72 bytes, 648 in all. Index 8 starts at byte 576 and ends
    // exactly at the table's end, so it is the last one allowed.
    if (index < 0 || index > 8) return nullptr;
    return exe_5c1e58.data() + 72 * static_cast<std::size_t>(index);
}

NativeRaceEnd::NativeRaceEnd() {
    from_image(logo_68479c, 0x68479C);
    // The records book's first reset, on a map of its own: the book, the
    // tables, the settings, the book pointer and the image's default rows.
    PcRaceMemory memory;
    // The guest expects a pointer variable holding the book's address. This local stands in for it
    // during the reset and disappears together with the local map.
    std::uint8_t pointer[4];
    driving::Bytes::store32(pointer, kBookAddress);
    memory.map(kBookAddress, block_7d3a90.data(), block_7d3a90.size());
    memory.map(kTablesAddress, block_84df40.data(), block_84df40.size());
    memory.map(kSettingsAddress, block_7d6720.data(), block_7d6720.size());
    memory.map(kBookPointer, pointer, 4);
    if (const EmbeddedExeRange* r = image_range_covering(kDefaultRows, kDefaultRowsBytes))
        memory.map_const(kDefaultRows, r->bytes + (kDefaultRows - r->address), kDefaultRowsBytes);
    // Without the image the default rows are not there: the reset faults,
    // and the state is made latched instead of throwing into its caller.
    try {
        // Writes through the map into the blocks of this object, so the book is filled in place
        // and nothing has to be copied back.
        sp_book_init_453440(memory);
    } catch (...) {
        u32 address = 0;
        std::string text;
        // Only an exception that the fault table does not recognise leaves the constructor; a
        // recognised one becomes the latched fault, and race_end_run then refuses later runs.
        if (!race_end_fault(std::current_exception(), address, text)) throw;
        race_end_latch(*this, address, text);
    }
}

NativeRaceEnd& native_race_end(NativeRuntimeContext& context) { return native_runtime_state(context.race_end); }

// ---- What other modules read and write by guest address -------------------------

driving::Bytes native_race_end_view(NativeRuntimeContext& context) {
    NativeRaceEnd& end = native_race_end(context);
    return driving::Bytes(end.block_84df40.data(), end.block_84df40.size());
}

namespace {

// The word a game routine's answer is kept in, or null.
std::uint32_t* end_word(NativeRaceEnd& end, u32 routine, u8*& guest) {
    // At most one of the two results is set. Words kept as host integers come back as the return
    // value, the word that lives in a guest block comes back through guest, and an unknown routine
    // leaves both null.
    guest = nullptr;
    switch (routine) {
    case 0x4EDCE0: return &end.result_words[0];
    case 0x4493C0: return &end.word_4493c0;
    // This word belongs to a mapped block, so it is reached as bytes and the race-end routines see
    // the same value by guest address.
    case 0x45AEE0: guest = end.guest(0x7F1960, 4); return nullptr;
    default: return nullptr;
    }
}

}  // namespace

// An unknown routine reads as 0, which a caller cannot tell from a stored 0.
std::uint32_t native_race_end_word(NativeRuntimeContext& context, u32 routine) {
    u8* guest = nullptr;
    const std::uint32_t* word = end_word(native_race_end(context), routine, guest);
    if (word != nullptr) return *word;
    return guest != nullptr ? driving::Bytes::load32(guest) : 0;
}

// A value for an unknown routine is dropped without notice.
void native_race_end_set_word(NativeRuntimeContext& context, u32 routine, u32 value) {
    u8* guest = nullptr;
    std::uint32_t* word = end_word(native_race_end(context), routine, guest);
    if (word != nullptr) *word = value;
    if (guest != nullptr) driving::Bytes::store32(guest, value);
}

bool native_race_end_guest_byte(NativeRuntimeContext& context, u32 address, std::uint8_t& out) {
    const u8* byte = native_race_end(context).guest(address, 1);
    // An address outside the blocks also sets out to 0, so the return value has to be checked to
    // tell it from a real zero byte.
    out = byte != nullptr ? *byte : 0;
    return byte != nullptr;
}

void native_race_end_set_start(NativeRuntimeContext& context, u32 start_word) {
    NativeRaceEnd& end = native_race_end(context);
    // Keeps the low 16 bits, low byte first: 0x12345 is stored as 0x45, 0x23, and the rest is
    // lost.
    end.block_8367f0[0] = static_cast<u8>(start_word);
    end.block_8367f0[1] = static_cast<u8>(start_word >> 8);
}

void native_race_end_clear_start_byte(NativeRuntimeContext& context) {
    native_race_end(context).block_836ce4.fill(0);
}

bool native_race_end_select(NativeRuntimeContext& context, u32 which, u32 index) {
    // Has to come before the lookups, since which indexes a host array and the pointers found
    // below are used without a null test. With which 1 and index 3, the four bytes at table + 12
    // go into the second selection word.
    if (which > 1 || index >= NativeRaceEnd::kSelectionEntries) return false;
    NativeRaceEnd& end = native_race_end(context);
    const u8* entry = end.guest(NativeRaceEnd::kSelectionTable + 4 * index, 4);
    u8* word = end.guest(NativeRaceEnd::kSelectionWords[which], 4);
    std::memcpy(word, entry, 4);
    return true;
}

// ---- The rankings service ---------------------------------------------------------

std::uint32_t native_sp_rankings_service(NativeRuntimeContext& context, int value) {
    // The request is named by a routine's address. Any value but the two known ones answers 0 and
    // touches nothing.
    const u32 code = static_cast<u32>(value);
    if (code != 0x4F3CC0 && code != 0x4165C0) return 0;
    NativeRaceEnd& end = native_race_end(context);
    if (code == 0x4F3CC0) {
        // A small map for this one step: only the book, the tables and the book pointer are
        // reachable, so the routine called here must not need the settings or the default rows.
        PcRaceMemory memory;
        std::uint8_t pointer[4];
        driving::Bytes::store32(pointer, kBookAddress);
        memory.map(kBookAddress, end.block_7d3a90.data(), end.block_7d3a90.size());
        memory.map(kTablesAddress, end.block_84df40.data(), end.block_84df40.size());
        memory.map(kBookPointer, pointer, 4);
        sp_tables_from_book_4f3cc0(memory);
        return 1;
    }
    // With no save folder there is nothing to load, and the request still counts as answered.
    const std::string& folder = context.frontend.save_folder;
    if (folder.empty()) return 1;
    std::string why;
    // Loads straight into the book block. The tables are not touched by this; the 0x4F3CC0 request
    // is what derives them from the book. Only a refused file is reported, other outcomes pass
    // silently.
    if (rankings_load(profile_file_ops_posix(), folder, end.block_7d3a90.data(), &why) == RankingsLoad::refused)
        std::fprintf(stderr, "rankings: %s; the records book is kept\n", why.c_str());
    return 1;
}

std::uint32_t sp_rankings_save_4165f0(NativeRuntimeContext& context, PcRaceMemory& memory, ProfileFileOps* ops) {
    NativeRaceEnd& end = native_race_end(context);
    const std::string& folder = context.frontend.save_folder;
    if (folder.empty()) return 1;
    // The book is found through the pointer word in the run's own map, not through the state's
    // block, so the save follows whatever that word holds.
    const u8* book = memory.at(memory.u32(kBookPointer), kBookBytes, false);
    int error = 0;
    // A null ops selects the POSIX file operations. The counter rises only after a successful
    // save.
    if (rankings_save(ops != nullptr ? *ops : profile_file_ops_posix(), folder, book, error))
        ++end.rankings_saves;
    else
        std::fprintf(stderr, "rankings: saving %s/%s failed (%s); the old file is kept\n", folder.c_str(),
                     kRankingsFile, std::strerror(error));
    // A failed save also answers 1; the caller can notice it only by the counter that did not move
    // or the printed line.
    return 1;
}

}  // namespace velora::platform
