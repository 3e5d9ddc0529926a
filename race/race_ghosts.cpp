// Ghost records and their files: the record length and CRC-16, the seal,
// the ghost save slot (written through a temporary file), the save file
// loader, the best-ghost flag and the loaded-ghost queries.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "bridge/guest_heap.h"
#include "bridge/guest_string.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "install/exe_image.h"
#include "race/race_ghosts.h"

namespace velora::platform {

namespace {

// Ghost globals and record fields (race/ghost_guest_data.h).
using ghost_data::kBestLatched;
using ghost_data::kPacketCounter;
using ghost_data::kSealHold;
using ghost_data::kLoadedGhosts;
using ghost_data::kRecordingGhost;
using ghost_data::kGhostRaceKind;
constexpr std::uint32_t kCoursePathByte = ghost_data::kGhostPathCourse;
using ghost_data::kTotalTime;
using ghost_data::kSectionTimes;
using ghost_data::kPacketCount;
using ghost_data::kCrc;
using ghost_data::kLength;
using ghost_data::kDriverName;
using ghost_data::kCourseCode;
using ghost_data::kPackets;
using ghost_data::kHeadBytes;
// The heap block a seal takes its CRC in.
constexpr std::uint32_t kSealBlock = ghost_data::kSealBlockBytes;

// Runs a game routine through the context's call service and returns its result word. The
// arguments go over in list order; the longest list passed here is the two words of a section-time
// query.
std::uint32_t call(PcRaceContext& context, std::uint32_t address, std::initializer_list<std::uint32_t> args) {
    if (!context.service) throw std::logic_error("ghost: no call service");
    PcRaceCall c;
    c.address = address;
    for (std::uint32_t a : args) c.args[c.count++] = a;
    return context.service(c);
}

}  // namespace

// Walks the packet chain, because each packet's size depends on bit 0 of its own first byte and
// the next packet starts only where this one ends. Three packets that are wide, narrow and wide
// give 288 + 28 + 8 + 16 = 340. The packet count must be in the record before this is called.
std::uint32_t ghost_length_4662f0(const PcRaceMemory& memory, std::uint32_t record) {
    const std::uint32_t count = memory.u32(record + kPacketCount);
    if (count == 0) return kHeadBytes;
    std::uint64_t length = kHeadBytes;
    std::uint32_t at = record + kPackets;
    for (std::uint32_t i = 0; i < count; ++i) {
        const bool wide = (memory.u8(at) & 1) != 0;
        // The first packet is 12 bytes longer than a later one of the same width.
        const std::uint32_t bytes = i == 0 ? (wide ? 28 : 20) : (wide ? 16 : 8);
        length += bytes;
        at += bytes;
    }
    return static_cast<std::uint32_t>(length);
}

std::uint16_t ghost_crc16(const std::uint8_t* bytes, std::size_t count, const std::uint8_t* table) {
    // The guest's little-endian entries as host words first: the byte loop
    // then carries one load per byte.
    std::uint16_t words[256];
    for (std::uint32_t i = 0; i < 256; ++i)
        words[i] = static_cast<std::uint16_t>(table[2 * i] | (table[2 * i + 1] << 8));
    // The top byte of the running value, XORed with the next data byte, picks the table entry.
    // Both are 8 bits, so the index stays within 0 to 255: a first byte of 0x4E gives 0xFF ^ 0x4E
    // = 0xB1, and the value becomes 0xFF00 ^ words[0xB1]. There is no final inversion, so zero
    // bytes yield 0xFFFF.
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < count; ++i)
        crc = static_cast<std::uint16_t>((crc << 8) ^ words[(crc >> 8) ^ bytes[i]]);
    return crc;
}

std::uint16_t ghost_crc_449a80(const PcRaceMemory& memory, std::uint32_t block, std::uint32_t count) {
    const std::uint8_t* table = memory.at(kGhostCrcTable, 512, false);
    // Answers the start value without asking the map for an empty range, so the block address does
    // not matter when the count is 0.
    if (count == 0) return 0xFFFF;
    return ghost_crc16(memory.at(block, count, false), count, table);
}

void ghost_path_466be0(PcRaceMemory& memory, std::uint32_t buffer, std::uint32_t course, std::uint32_t kind) {
    // Stored before the checks below, so a call with a null buffer or an unserved kind still sets
    // the course.
    memory.put8(kCoursePathByte, static_cast<std::uint8_t>(course));
    if (buffer == 0 || kind > 11 || kind == 2 || kind == 3) return;
    // The names of the kinds are not known here: the buffer gets an empty one.
    memory.at(buffer, 256, true)[0] = 0;
}

std::string ghost_file_name(std::uint32_t course) {
    char name[24];
    // The mask limits the number to 255, so the longest name has 12 characters and fits. Two
    // digits are a minimum: 7 gives GHOST07.DAT, 200 gives GHOST200.DAT and 0x105 gives
    // GHOST05.DAT.
    std::snprintf(name, sizeof name, "GHOST%02u.DAT", course & 0xFF);
    return name;
}

std::uint32_t ghost_save_open_416700(NativeGhostRuntime& runtime, const std::string& folder,
                                     const std::array<std::uint32_t, 7>& words) {
    // Cleared first: opening again drops bytes not yet flushed, and an open refused for lack of a
    // folder leaves the slot closed.
    runtime.save = {};
    if (folder.empty()) return 0;
    runtime.save.open = true;
    runtime.save.path = folder + "/" + ghost_file_name(words[6]);
    return 1;
}

bool ghost_save_write_4168d0(NativeGhostRuntime& runtime, const PcRaceMemory& memory, std::uint32_t handle,
                             std::uint32_t record, std::uint32_t length) {
    // 1 is the one handle that a successful open gives out.
    if (!runtime.save.open || handle != 1) return false;
    // The source range is resolved before the buffer changes, so a range the map refuses leaves
    // earlier bytes in place.
    const std::uint8_t* from = length != 0 ? memory.at(record, length, false) : nullptr;
    std::vector<std::uint8_t>& out = runtime.save.bytes;
    // A second write replaces the first instead of adding to it. A 340-byte record makes 344
    // bytes, and the loader accepts the file only when this length equals the file size less 4.
    out.assign(4, 0);
    driving::Bytes::store32(out.data(), length);
    if (from) out.insert(out.end(), from, from + length);
    return true;
}

bool ghost_save_flush_4167f0(NativeGhostRuntime& runtime, std::string* error) {
    auto fail = [&](const std::string& text) {
        if (error) *error = text;
        return false;
    };
    if (!runtime.save.open) return fail("ghost save: no save slot is open");
    const std::string& path = runtime.save.path;
    const std::vector<std::uint8_t>& bytes = runtime.save.bytes;
    // The old file stays until the new one is complete on the disk.
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return fail("ghost save: cannot create " + temp);
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The data must reach the disk before the rename; otherwise a power loss could leave the final
    // name on an incomplete file.
    const bool flushed = written && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    // Closed even after a failed write, so the handle is released, and its result counts because a
    // close can report a write error too.
    const bool closed = std::fclose(f) == 0;
    if (!written || !flushed || !closed) {
        std::remove(temp.c_str());
        return fail("ghost save: cannot write " + temp);
    }
    // On POSIX, the rename replaces an existing file in one step, so a reader finds either the old
    // file or the new one.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return fail("ghost save: cannot write " + path);
    }
    // Reached on success only. After a failure the slot stays open with its bytes, so the flush
    // can be called again.
    runtime.save = {};
    return true;
}

std::uint32_t ghost_save_load_423030(PcRaceMemory& memory, GuestHeap& heap, const std::string& folder,
                                     std::uint32_t file, std::uint32_t size, std::uint32_t name) {
    const std::string text = guest_string(memory, name);
    // The name is joined to the folder below, so separators and the two dot names are refused to
    // keep it inside. The limit leaves room for the closing zero before the buffer address at
    // +0x130.
    if (text.empty() || text.size() >= 0x130 || text.find_first_of("/\\") != std::string::npos || text == "." ||
        text == "..")
        throw std::runtime_error("423030: save file name refused");
    // Checks the whole file record up front, before the old buffer is freed.
    memory.at(file, 0x13C, true);

    const std::uint32_t old = memory.u32(file + 0x130);
    if (old != 0) heap.free(old);
    // Cleared at once, so that if the allocation fails and throws, the record does not keep a
    // freed address that the next load would free again.
    memory.put32(file + 0x130, 0);
    const std::uint32_t buffer = heap.alloc(size);
    if (buffer == 0) throw std::runtime_error("423030: no guest memory for the save buffer");
    memory.put32(file + 0x130, buffer);
    memory.put32(file + 0x134, size);
    guest_put_string(memory, file, text);

    std::uint8_t* to = size != 0 ? memory.at(buffer, size, true) : nullptr;
    std::vector<std::uint8_t> bytes;
    // No folder and a failed read both end as empty bytes, which the fill rejects after zeroing
    // the buffer. A sound file may be shorter than the buffer: 40 payload bytes in a 100-byte
    // buffer leave 60 zeros.
    if (folder.empty() || !read_file(folder + "/" + text, bytes)) bytes.clear();
    if (!ghost_save_fill(bytes, to, size)) return 0;
    memory.put8(file + 0x138, 0);
    return 1;
}

void ghost_seal_record(PcRaceMemory& memory, std::uint32_t record) {
    const std::uint32_t length = ghost_length_4662f0(memory, record);
    // Stored before the copy is made, so the copy carries the new length.
    memory.put32(record + kLength, length);
    // The game takes the CRC in a zeroed heap block holding a copy of the
    // record; a length past that block would read beyond it.
    if (length > kSealBlock) throw std::runtime_error("ghost: record length past its seal block");
    std::vector<std::uint8_t> block(kSealBlock, 0);
    std::memcpy(block.data(), memory.at(record, kGhostRecordSize, false), kGhostRecordSize);
    // Only the copy gets this filler, so the record's previous CRC has no effect on the result.
    // Anything that checks the CRC has to put the same value there first.
    driving::Bytes::store32(block.data() + kCrc, 0xFFFF);
    const std::uint16_t crc = ghost_crc16(block.data(), length, memory.at(kGhostCrcTable, 512, false));
    memory.put32(record + kCrc, crc);
}

bool ghost_total_time_466460(NativeGhostRuntime& runtime) { return runtime.latch(GhostUnported(0x466460)); }
bool ghost_trim_467260(NativeGhostRuntime& runtime) { return runtime.latch(GhostUnported(0x467260)); }

// Checks whether the recording qualifies, asks the two routines it depends on, and only then fills
// in the record and seals it. A true answer therefore does not prove that a seal took place.
bool ghost_finalize_4675f0(NativeGhostRuntime& runtime, PcRaceContext& context, std::uint16_t race,
                           std::uint32_t name) {
    PcRaceMemory& memory = context.memory;
    const std::uint32_t packets = memory.u32(kPacketCounter);
    if (packets == 0) return true;
    const auto frames = static_cast<std::int32_t>(call(context, 0x4505D0, {}));
    // The limits are exact: 600 frames are held back and 601 go on, while 63000 pass and 63001 are
    // held back unless the race-kind word is nonzero.
    if (frames <= 600) return true;
    const bool race_kind = memory.u32(kGhostRaceKind) != 0;
    if (frames > 63000 && !race_kind) return true;
    if (memory.u32(kSealHold) != 0) return true;

    // The latch answers false, so a recording that passes the checks stops here with the fault
    // latched and its record unchanged.
    if (!ghost_total_time_466460(runtime)) return false;
    if (race_kind && !ghost_trim_467260(runtime)) return false;

    const std::uint32_t rec = memory.u32(kRecordingGhost);
    std::memcpy(memory.at(rec + kDriverName, 23, true), memory.at(name, 23, false), 23);
    memory.put32(rec, kGhostMagic);
    const std::uint32_t course = (race & 0x8000) != 0 ? call(context, 0x450320, {}) : race;
    memory.put8(rec + kCourseCode, static_cast<std::uint8_t>(course));
    memory.put32(rec + kTotalTime, call(context, 0x451180, {1}));
    // Fifteen rows of four words, 16 bytes a row: row 2, column 3 lands at +44 from the start of
    // the table.
    for (std::uint32_t r = 0; r < 15; ++r)
        for (std::uint32_t c = 0; c < 4; ++c)
            memory.put32(rec + kSectionTimes + 16 * r + 4 * c, call(context, 0x450610, {r, c}));
    memory.put32(rec + kPacketCount, packets);
    // Comes last, because the length walk needs the packet count stored just above and the CRC
    // must cover the finished fields.
    ghost_seal_record(memory, rec);
    return true;
}

void pose_clear_4f6250(PcRaceMemory& memory, std::uint32_t pose) { std::memset(memory.at(pose, 40, true), 0, 40); }

std::uint32_t ghost_recording_record(const PcRaceMemory& memory) { return memory.u32(kRecordingGhost); }

// Only ever sets the flag; an equal time does not count as better. The comparison is with the
// first loaded record alone.
void ghost_best_467c60(PcRaceMemory& memory) {
    const std::uint32_t rec = memory.u32(kRecordingGhost);
    if (rec == 0 || memory.u32(rec) != kGhostMagic) return;
    const std::uint32_t loaded = memory.u32(kLoadedGhosts);
    const bool stored = loaded != 0 && memory.u32(loaded) == kGhostMagic;
    if (!stored || memory.u32(rec + kTotalTime) < memory.u32(loaded + kTotalTime)) memory.put8(kBestLatched, 1);
}

void ghost_best_clear_465f20(PcRaceMemory& memory) { memory.put8(kBestLatched, 0); }

std::uint32_t ghost_present_465f70(const PcRaceMemory& memory, std::uint32_t slot) {
    const std::uint32_t g = memory.u32(kLoadedGhosts);
    if (g == 0) return 0;
    return memory.u32(g + slot * kGhostRecordSize) == kGhostMagic ? 1 : 0;
}

// The absent value is the largest unsigned word, so in an unsigned comparison any smaller time
// beats it.
std::uint32_t ghost_time_466190(const PcRaceMemory& memory, std::uint32_t slot) {
    // Without a table no slot holds a ghost; the game's read at the slot's
    // offset from address 0 would fault.
    const std::uint32_t g = memory.u32(kLoadedGhosts);
    if (g == 0) return 0xFFFFFFFF;
    const std::uint32_t record = g + slot * kGhostRecordSize;
    if (memory.u32(record) != kGhostMagic) return 0xFFFFFFFF;
    return memory.u32(record + kTotalTime);
}

}  // namespace velora::platform
