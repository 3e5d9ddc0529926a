/*
 * Turns model files into banks ready to draw: it splits a file into a system section, which it
 * copies and edits, and a video section, which it reads in place, then makes device buffers,
 * shader bindings and textures from them. A bank goes through open_bank, pmt_objects_begin_42e490,
 * repeated step_bank calls and install_bank. load_bank runs this in one go, while queue_bank and
 * step_banks spread it over calls under a time budget. The steps share a cursor and must run in
 * order, since the texture tables start where the object table ends. Once a bank is installed, the
 * functions taking a resource word find it by the high 16 bits and use the low 16 as an index
 * inside it.
 */
#include "render/pc_model_bank.h"

#include "bridge/perf_zone.h"
#include "runtime/dev_hooks.h"

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace velora::platform {

using driving::Bytes;
namespace rec = pmt_records;

namespace {

constexpr char kVideoSection[] = "PMT video section";
constexpr char kLockFailed[] = "PMT buffer Lock failed (the PC would copy through an invalid pointer)";

// The view borrows the vector's storage. install_bank keeps one in the model, so the system
// section must not be resized once a bank is installed.
Bytes system_view(PcPmtResources& resources) { return Bytes(resources.system.data(), resources.system.size()); }

// [offset, offset + length) inside the video section, summed in 64 bits so
// that file words cannot wrap past the check.
void require_video(const PcPmtResources& resources, std::uint64_t offset, std::uint64_t length) {
    // The offset is tested first so that the subtraction cannot wrap. With a section of 100 bytes,
    // offset 90 and length 20 fail because only 10 bytes remain, and offset 120 fails before 100 -
    // 120 is ever formed.
    if (offset > resources.video_length || resources.video_length - offset < length)
        throw std::out_of_range(kVideoSection);
}

// Locks a new buffer whole and copies `length` bytes into it.
void fill_buffer(PcD3D9Device& device, std::uint32_t handle, const std::uint8_t* source, std::uint32_t length) {
    // The lock is taken even for a zero length; only the copy is skipped then. A null lock throws,
    // which ends the load of the whole bank.
    void* target = device.lock(handle, 0, length, 0);
    if (target == nullptr) throw std::runtime_error(kLockFailed);
    if (length != 0) std::memcpy(target, source, length);
    device.unlock(handle);
}

// The counts stay signed as in the file. Callers test them against 1 before casting to unsigned,
// so a negative count means no work instead of billions of rounds.
struct ObjectRecord {
    Bytes object;
    std::int32_t parts = 0;
    std::int32_t materials = 0;
};

// The object record at `offset` and the part and material counts of its
// information record.
ObjectRecord object_at(Bytes system, std::uint64_t offset) {
    ObjectRecord o;
    o.object = system.sub(offset, rec::object::kSize);
    // The information record is found by an offset from the start of the system section, not from
    // the object. The sums below are 64-bit: an offset of 0xFFFFFFF0 plus 36 would wrap to 20 in
    // 32 bits and read a wrong word, while here it stays out of bounds.
    const std::uint32_t info = o.object.u32(rec::object::kInfo);
    o.parts = system.i32(std::uint64_t{info} + rec::info::kPartCount);
    o.materials = system.i32(std::uint64_t{info} + rec::info::kMaterialCount);
    return o;
}

// Index 2 gives 24 + 60 * 2 = 144. The load step reaches the same records through cursor.base,
// which is 24 while objects load.
std::uint64_t object_offset(std::uint32_t index) {
    return std::uint64_t{rec::kSystemHeader} + std::uint64_t{rec::object::kSize} * index;
}

// Makes the part's vertex buffers, then its index buffer, then sets up each of its material
// bindings. The table entries are read as offsets and then overwritten with handles, so a part can
// be loaded only once: a second run would take a handle for an offset.
void load_part(Bytes system, const PcPmtResources& resources, const ObjectRecord& o, std::uint32_t i,
               PcD3D9Device& device, PcShaderCache& cache, const PcShaderGlobals& shader_globals) {
    const std::uint64_t part_offset =
        std::uint64_t{o.object.u32(rec::object::kParts)} + std::uint64_t{rec::part::kSize} * i;
    const Bytes part = system.sub(part_offset, rec::part::kSize);

    const std::int32_t streams = part.i32(rec::part::kStreamCount);
    const std::uint32_t vertex_length = part.u32(rec::part::kVertexLength);
    for (std::int32_t j = 0; j < streams; ++j) {
        // Each part owns four 4-byte entries in the vertex buffer table, whatever its stream
        // count. Stream 1 of part 2 is at 16 * 2 + 4 * 1 = 36 bytes into the table.
        const std::uint64_t entry = std::uint64_t{o.object.u32(rec::object::kVertexBuffers)} + 16ull * i + 4ull * j;
        const std::uint32_t stream_record = system.u32(entry);
        // Two hops lead to the data: the entry gives the stream record, and the second word of
        // that record gives the offset inside the video section.
        const std::uint32_t data = system.u32(std::uint64_t{stream_record} + 4);
        // Checked before the buffer exists: a corrupt length must not size
        // an allocation.
        require_video(resources, data, vertex_length);
        const std::uint32_t handle = device.create_vertex_buffer(vertex_length, 0, 0, 1);
        // A zero handle skips the copy but is still stored below, so a buffer the device did not
        // make leaves 0 in the entry and the load goes on.
        if (handle != 0) fill_buffer(device, handle, resources.video + data, vertex_length);
        system.put32(entry, handle);
    }

    const std::uint64_t entry = std::uint64_t{o.object.u32(rec::object::kIndexBuffers)} + 4ull * i;
    const std::uint32_t index_record = system.u32(entry);
    const std::uint32_t data = system.u32(std::uint64_t{index_record} + 4);
    const std::uint32_t index_length = part.u32(rec::part::kIndexLength);
    // Index data lies in the system section, unlike vertex data. Taking the view here checks the
    // length before a buffer of that size is requested.
    const Bytes indices = system.sub(data, index_length);
    const std::uint32_t handle = device.create_index_buffer(index_length, 0, kPcIndex16, 1);
    if (handle != 0) fill_buffer(device, handle, indices.data, index_length);
    system.put32(entry, handle);

    if (o.materials >= 1) {
        const std::uint64_t m = static_cast<std::uint32_t>(o.materials);
        for (std::uint64_t k = 0; k < m; ++k) {
            // Bindings form a table with one row per part and one column per material. With 3
            // materials, part 2 and material 1 use record 2 * 3 + 1 = 7, at byte 168. Materials
            // themselves are shared by the parts and indexed by k alone.
            const Bytes binding = system.sub(std::uint64_t{o.object.u32(rec::object::kShaderBindings)} +
                                                 rec::kShaderBindingSize * (i * m + k),
                                             rec::kShaderBindingSize);
            const Bytes material =
                system.sub(std::uint64_t{o.object.u32(rec::object::kMaterials)} + rec::material::kSize * k,
                           rec::material::kSize);
            material_setup_40fd70(binding, material, part, device, cache, shader_globals);
        }
    }
}

}  // namespace

// An installed function wins over the fixed clock, and the fixed clock over the real one. Reading
// the fixed clock changes it, so an extra call shifts later readings by a millisecond.
std::uint64_t PcSteadyClock::nanoseconds() const {
    if (now != nullptr) return now(user);
    if (dev_hooks().fixed_clock) return fixed_ns += 1'000'000;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// The steps over one bank.

void pmt_objects_begin_42e490(PcPmtResources& resources, PcPmtLoadCursor& cursor) {
    resources.object_table_field = rec::kSystemObjectTable;
    const Bytes system = system_view(resources);
    // Covers the whole 24-byte header, so the write and the count read below stay inside it.
    system.require(rec::kSystemHeader);
    system.put32(rec::kSystemObjectTable, rec::kSystemHeader);
    resources.object_count = system.u32(rec::kSystemObjectCount);
    cursor = PcPmtLoadCursor{0, rec::kSystemHeader, 0, 0};
    // Zero marks a bank whose textures have not begun; texture_swap_406630 refuses a swap on such
    // a bank.
    resources.texture_table = 0;
}

// Loads one object per call and returns true once none are left, which can be the same call that
// loads the last one. If a part throws, objects_done has not moved.
bool pmt_objects_step_42e4f0(PcPmtResources& resources, PcPmtLoadCursor& cursor, PcD3D9Device& device,
                             PcShaderCache& shader_cache, const PcShaderGlobals& shader_globals) {
    static PcPerfZone zone("bank object");
    PcPerfScope timed(zone);
    // Also answers for a bank with no objects. The base then stays 24, which is already the end of
    // an empty table.
    if (cursor.objects_done >= resources.object_count) return true;
    const Bytes system = system_view(resources);
    const ObjectRecord o =
        object_at(system, std::uint64_t{cursor.base} + std::uint64_t{rec::object::kSize} * cursor.objects_done);
    if (o.parts >= 1) {
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(o.parts); ++i)
            load_part(system, resources, o, i, device, shader_cache, shader_globals);
    }
    cursor.objects_done += 1;
    if (cursor.objects_done < resources.object_count) return false;
    // Moves the base past the table once, after the last object; earlier it must stay put because
    // records are indexed from it. Three objects give 24 + 60 * 3 = 204, where the texture table
    // starts.
    cursor.base = static_cast<std::uint32_t>(std::uint64_t{cursor.base} +
                                             std::uint64_t{rec::object::kSize} * resources.object_count);
    return true;
}

// Lays out the texture area at T, the base left by the object steps: one word pointing to T + 4,
// then n handle words, with the records starting at T + 16 + 4n. With T = 204 and n = 5, handles
// fill 208 to 227, the base becomes 228 and records start at 240.
void pmt_textures_begin_42e850(PcPmtResources& resources, PcPmtLoadCursor& cursor) {
    const Bytes system = system_view(resources);
    const std::uint32_t t = cursor.base;
    resources.texture_table = t;
    // texture_swap_406630 follows this word to the handles, while the texture step computes the
    // same place from texture_table.
    system.put32(t, t + 4);
    const std::uint32_t n = system.u32(rec::kSystemTextureCount);
    // The record offsets are kept in 32-bit words: a texture count that
    // would carry them past 4 GiB names records no bank can hold.
    const std::uint64_t records = std::uint64_t{t} + 16 + 4ull * n;
    if (records > 0xFFFFFFFFull) Bytes::out_of_view(std::uint64_t{t} + 16, 4ull * n, system.size);
    resources.texture_records = static_cast<std::int32_t>(static_cast<std::uint32_t>(records));
    cursor.textures_done = 0;
    cursor.next_texture = static_cast<std::uint32_t>(records);
    cursor.base = static_cast<std::uint32_t>(std::uint64_t{t} + 4 + 4ull * n);
}

bool pmt_textures_step_42e8c0(PcPmtResources& resources, PcPmtLoadCursor& cursor, PcD3D9Device& device) {
    static PcPerfZone zone("bank texture");
    PcPerfScope timed(zone);
    const Bytes system = system_view(resources);
    const std::uint32_t count = system.u32(rec::kSystemTextureCount);
    // Lets a bank without textures finish without touching a slot or record.
    if (cursor.textures_done >= count) return true;
    const std::uint64_t record = cursor.next_texture;
    const std::uint64_t slot = std::uint64_t{resources.texture_table} + 4 + 4ull * cursor.textures_done;
    // The slot is cleared before anything can throw, so it does not keep a file word that could
    // later pass for a handle. It also proves the slot in bounds before a texture is made.
    system.put32(slot, 0);

    const std::uint32_t data = system.u32(record + 4);
    const std::uint64_t size = std::uint64_t{system.u32(record + 16)} + rec::kDdsHeaderBytes;
    require_video(resources, data, size);
    require_video(resources, std::uint64_t{data} + rec::kDdsCaps2, 4);
    const std::uint32_t caps2 = Bytes::load32(resources.video + data + rec::kDdsCaps2);
    // Any nonzero value selects the cube settings below, not one particular bit.
    const bool cube = caps2 != 0;

    PcTextureFileRequest request;
    request.data = resources.video + data;
    // The cast loses nothing: the size has passed the check against the video length, which
    // open_bank read from a 32-bit word.
    request.size = static_cast<std::uint32_t>(size);
    request.cube = cube ? 1 : 0;
    request.width = -1;
    request.height = -1;
    request.levels = cube ? 0xFFFFFFFFu : 4u;
    request.usage = 0;
    request.format = 0;
    request.pool = 1;
    request.filter = 1;
    request.mip_filter = cube ? 1u : 3u;
    request.colour_key = 0;
    // A result of 0 is stored like any handle and does not stop the load.
    system.put32(slot, device.create_texture_from_file(request));

    cursor.textures_done += 1;
    // Slots advance by 4 bytes and records by 20, so the record position has its own cursor field.
    cursor.next_texture += rec::kTextureRecordSize;
    return cursor.textures_done >= count;
}

// Runs the setup for the given kind over every part and material pair of one object. Returns 0
// only for an index past the object count; an object without parts or materials still gives 1.
std::uint32_t pmt_object_shaders_4103f0(PcPmtResources& resources, std::uint32_t object, std::uint32_t kind,
                                        PcD3D9Device& device, PcShaderCache& shader_cache,
                                        const PcShaderGlobals& shader_globals) {
    // Done before the range check, so the vertex shader is cleared even when the object does not
    // exist.
    device.set_vertex_shader(0);
    if (object >= resources.object_count) return 0;
    const Bytes system = system_view(resources);
    const ObjectRecord o = object_at(system, object_offset(object));
    if (o.parts < 1 || o.materials < 1) return 1;
    const std::uint64_t m = static_cast<std::uint32_t>(o.materials);
    for (std::uint64_t i = 0; i < static_cast<std::uint32_t>(o.parts); ++i) {
        const Bytes part =
            system.sub(std::uint64_t{o.object.u32(rec::object::kParts)} + rec::part::kSize * i, rec::part::kSize);
        for (std::uint64_t k = 0; k < m; ++k) {
            const Bytes binding = system.sub(std::uint64_t{o.object.u32(rec::object::kShaderBindings)} +
                                                 rec::kShaderBindingSize * (i * m + k),
                                             rec::kShaderBindingSize);
            const Bytes material =
                system.sub(std::uint64_t{o.object.u32(rec::object::kMaterials)} + rec::material::kSize * k,
                           rec::material::kSize);
            material_kind_setup_4104d0(binding, material, part, kind, device, shader_cache, shader_globals);
        }
    }
    return 1;
}

// Writes the value into the group type word of each part of the object. An object without parts
// counts as success.
std::uint32_t pmt_object_group_type_4066d0(PcPmtResources& resources, std::uint32_t object, std::uint32_t value) {
    if (object >= resources.object_count) return 0;
    const Bytes system = system_view(resources);
    const ObjectRecord o = object_at(system, object_offset(object));
    if (o.parts < 1) return 1;
    for (std::uint64_t i = 0; i < static_cast<std::uint32_t>(o.parts); ++i)
        system.put32(std::uint64_t{o.object.u32(rec::object::kParts)} + rec::part::kSize * i + rec::part::kGroupType,
                     value);
    return 1;
}

std::uint32_t pmt_object_mesh_flags_406730(PcPmtResources& resources, std::uint32_t object, std::uint32_t and_mask,
                                           std::uint32_t or_bits) {
    if (object >= resources.object_count) return 0;
    const Bytes system = system_view(resources);
    const Bytes o = system.sub(object_offset(object), rec::object::kSize);
    // Despite its name this is the offset of the object's first node. The flags are that node's
    // first word, so the other nodes keep theirs.
    const std::uint32_t flags = o.u32(rec::object::kNodes);
    // The mask applies first and the bits second, so a bit both cleared and set ends up set. Flags
    // 0x3 with mask 0xFFFFFFFE and bits 0x10 become 0x12.
    system.put32(flags, (system.u32(flags) & and_mask) | or_bits);
    return 1;
}

// The renderer's banks.

PcModelBanks::PcModelBanks(PcD3D9Device& d, PcShaderCache& cache, PcShaderGlobals& sg)
    : device(d), shader_cache(cache), shader_globals(sg) {}

// The device is held by reference and is used here, so it must outlive this object.
PcModelBanks::~PcModelBanks() {
    for (const DeferredSwap& swap : deferred_swaps) device.release(swap.texture);
}

// Checks the header and splits the file, without touching the device. On failure it returns null
// with a message in error.
std::unique_ptr<PcModelBanks::Bank> PcModelBanks::open_bank(std::vector<std::uint8_t>&& file, std::string& error) {
    if (file.size() < rec::kFileHeader) {
        error = "PMT too small";
        return nullptr;
    }
    const std::uint64_t s = Bytes::load32(file.data() + 8);
    const std::uint64_t v = Bytes::load32(file.data() + 12);
    // Both lengths were widened to 64 bits, so their sum cannot wrap. Bytes after the video
    // section are allowed.
    if (rec::kFileHeader + s + v > file.size()) {
        error = "PMT sections outside the archive";
        return nullptr;
    }
    auto bank = std::make_unique<Bank>();
    bank->file = std::move(file);
    // The system section is copied because loading writes into it. The video section is not: its
    // pointer goes into bank->file, which must therefore be moved into place first and left
    // unchanged afterwards. With a system section of 1000 bytes the video starts at byte 1016.
    bank->resources.system.assign(bank->file.begin() + rec::kFileHeader,
                                  bank->file.begin() + static_cast<std::ptrdiff_t>(rec::kFileHeader + s));
    bank->resources.video = bank->file.data() + rec::kFileHeader + s;
    bank->resources.video_length = v;
    return bank;
}

// A number already installed or queued is a success, and the file passed in is then left unused.
bool PcModelBanks::queue_bank(std::uint32_t number, std::vector<std::uint8_t>&& file, std::string& error) {
    if (installed.count(number) != 0 || bank_queued(number)) {
        error.clear();
        return true;
    }
    std::unique_ptr<Bank> bank = open_bank(std::move(file), error);
    if (bank == nullptr) return false;
    PendingBank entry;
    entry.number = number;
    pmt_objects_begin_42e490(bank->resources, entry.cursor);
    // Only the pointer moves. The Bank stays where it is on the heap, so its inner pointers
    // survive this and any growth of the queue.
    entry.bank = std::move(bank);
    pending.push_back(std::move(entry));
    error.clear();
    return true;
}

bool PcModelBanks::bank_queued(std::uint32_t number) const {
    for (const PendingBank& p : pending)
        if (p.number == number) return true;
    return false;
}

// Does one object or one texture and returns true when the bank is complete. The call that ends
// the objects also prepares the textures but returns false, so 3 objects and 2 textures take 5
// calls, and 3 objects without textures take 4.
bool PcModelBanks::step_bank(PendingBank& p) {
    if (p.bank == nullptr) throw std::invalid_argument("pending bank without its file");
    PcPmtResources& resources = p.bank->resources;
    if (!p.textures_phase) {
        if (pmt_objects_step_42e4f0(resources, p.cursor, device, shader_cache, shader_globals)) {
            pmt_textures_begin_42e850(resources, p.cursor);
            p.textures_phase = true;
        }
        return false;
    }
    return pmt_textures_step_42e8c0(resources, p.cursor, device);
}

void PcModelBanks::step_banks(double budget_ms) {
    static PcPerfZone zone("bank queue");
    PcPerfScope timed(zone);
    // Leaves before the clock is read, so an idle call does not advance the fixed clock.
    if (pending.empty()) return;
    const std::uint64_t start = clock.nanoseconds();
    while (!pending.empty()) {
        bool finished = false;
        try {
            finished = step_bank(pending.front());
        } catch (const std::exception& e) {
            loader_failures += 1;
            // Built before the erase, because it reads the number from the entry about to go.
            last_loader_error = "bank " + std::to_string(pending.front().number) + ": PMT loader: " + e.what();
            pending.erase(pending.begin());
            // Goes straight to the next bank without testing the budget. The failed number is in
            // neither list now and can be queued again.
            continue;
        }
        if (finished) {
            // The entry leaves the queue before installation, so the bank is not listed as pending
            // while it is being installed.
            PendingBank done = std::move(pending.front());
            pending.erase(pending.begin());
            install_bank(done.number, std::move(done.bank));
        }
        // The budget is tested after a step, so a queue that is not empty moves on even with a
        // budget of 0. On the fixed clock a budget of 2 allows two steps: the readings after them
        // give 1.0 and then 2.0.
        const double elapsed = static_cast<double>(clock.nanoseconds() - start) / 1000000.0;
        if (elapsed >= budget_ms) return;
    }
}

// Publishes a finished bank under its number and applies the texture swaps that were waiting for
// it.
void PcModelBanks::install_bank(std::uint32_t number, std::unique_ptr<Bank> bank) {
    if (bank == nullptr) throw std::invalid_argument("install_bank without a bank");
    bank->model.number = number;
    bank->model.bytes = system_view(bank->resources);
    bank->model.object_count = bank->resources.object_count;
    // The address is taken before the pointer moves into the map and stays good, since the Bank
    // itself does not move. The index must also be set before the swaps below, which look the bank
    // up in it.
    resources_index[number] = &bank->resources;
    installed[number] = std::move(bank);

    std::vector<DeferredSwap> due;
    for (auto it = deferred_swaps.begin(); it != deferred_swaps.end();) {
        // The high half of a resource word is the bank and the low half the texture: 0x00120005 is
        // texture 5 of bank 0x12.
        if ((it->resource >> 16) == number) {
            due.push_back(*it);
            it = deferred_swaps.erase(it);
        } else {
            ++it;
        }
    }
    for (const DeferredSwap& swap : due) {
        texture_swap_406630(swap.resource, swap.texture);
        // Drops the reference the waiting entry held. The swap took its own for the slot; if the
        // index was past the texture count it took none, and this gives up the entry's hold on the
        // texture.
        device.release(swap.texture);
    }
}

// Loads a bank to the end with no budget. A queued bank is taken over at its current cursor, so
// finished steps are not repeated and the file passed in is not used.
bool PcModelBanks::load_bank(std::uint32_t number, std::vector<std::uint8_t>&& file, std::string& error) {
    static PcPerfZone zone("bank load");
    PcPerfScope timed(zone);
    if (installed.count(number) != 0) {
        error.clear();
        return true;
    }
    PendingBank entry;
    bool taken = false;
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (it->number == number) {
            entry = std::move(*it);
            pending.erase(it);
            taken = true;
            // The erase has invalidated the iterator, so the loop must stop here.
            break;
        }
    }
    if (!taken) {
        std::unique_ptr<Bank> bank = open_bank(std::move(file), error);
        if (bank == nullptr) return false;
        entry.number = number;
        pmt_objects_begin_42e490(bank->resources, entry.cursor);
        entry.bank = std::move(bank);
    }
    try {
        while (!step_bank(entry)) {
        }
    } catch (const std::exception& e) {
        // The failure goes to the caller through error; loader_failures and last_loader_error are
        // left to step_banks. A bank taken from the queue is dropped, not put back.
        error = std::string("PMT loader: ") + e.what();
        return false;
    }
    install_bank(number, std::move(entry.bank));
    error.clear();
    return true;
}

// Puts a texture into an installed bank at once, or keeps it until the bank arrives. Returns 0
// only when the bank is there but its texture table is not set up.
std::uint32_t PcModelBanks::texture_swap_406630(std::uint32_t resource, std::uint32_t texture) {
    const auto found = resources_index.find(resource >> 16);
    if (found != resources_index.end() && found->second != nullptr) {
        PcPmtResources& resources = *found->second;
        if (resources.texture_table == 0) {
            swaps_refused += 1;
            return 0;
        }
        const Bytes system = system_view(resources);
        system.require(12);
        const std::uint32_t index = resource & 0xFFFFu;
        // An index past the texture count changes no slot and takes no reference, yet still counts
        // as applied and returns 1.
        if (index < system.u32(rec::kSystemTextureCount)) {
            // The word at the table offset holds the handle array's offset.
            const std::uint64_t slot = std::uint64_t{system.u32(resources.texture_table)} + 4ull * index;
            const std::uint32_t old = system.u32(slot);
            // Taken before the old handle is released: if both are the same texture, releasing
            // first could drop its last reference.
            device.add_ref(texture);
            if (old != 0) device.release(old);
            system.put32(slot, texture);
        }
        swaps_applied += 1;
        return 1;
    }
    // A resource has at most one waiting entry. A later swap replaces its texture, with the same
    // order of references, and does not raise swaps_deferred.
    for (DeferredSwap& swap : deferred_swaps) {
        if (swap.resource == resource) {
            device.add_ref(texture);
            device.release(swap.texture);
            swap.texture = texture;
            return 1;
        }
    }
    // This reference belongs to the entry until install_bank or the destructor releases it.
    device.add_ref(texture);
    deferred_swaps.push_back({resource, texture});
    swaps_deferred += 1;
    return 1;
}

std::uint32_t PcModelBanks::object_shaders_4103f0(std::uint32_t resource, std::uint32_t kind) {
    // Allows bank numbers up to 0x222 with any object index. A resource of 0xFFFFFFFF therefore
    // throws here, while the two functions below return 0 for it.
    if (resource > 0x222FFFFu) throw std::out_of_range("4103F0: resource outside the 7C2800 bank table");
    PcPmtResources* r = resources(resource >> 16);
    if (r == nullptr) {
        // Matches pmt_object_shaders_4103f0, which clears the vertex shader before its own range
        // check, so a missing bank and a missing object leave the same state.
        device.set_vertex_shader(0);
        return 0;
    }
    return pmt_object_shaders_4103f0(*r, resource & 0xFFFFu, kind, device, shader_cache, shader_globals);
}

std::uint32_t PcModelBanks::object_group_type_4066d0(std::uint32_t resource, std::uint32_t value) {
    // Stops the all-ones word before it is split into bank 0xFFFF and object 0xFFFF.
    if (resource == 0xFFFFFFFFu) return 0;
    PcPmtResources* r = resources(resource >> 16);
    if (r == nullptr) return 0;
    return pmt_object_group_type_4066d0(*r, resource & 0xFFFFu, value);
}

std::uint32_t PcModelBanks::object_mesh_flags_406730(std::uint32_t resource, std::uint32_t and_mask,
                                                     std::uint32_t or_bits) {
    if (resource == 0xFFFFFFFFu) return 0;
    PcPmtResources* r = resources(resource >> 16);
    if (r == nullptr) return 0;
    return pmt_object_mesh_flags_406730(*r, resource & 0xFFFFu, and_mask, or_bits);
}

// The pointer stays good while the bank is installed, since the map owns it through a unique_ptr;
// installing the same number again destroys the old bank.
const PcModelBank* PcModelBanks::model(std::uint32_t number) const {
    const auto found = installed.find(number);
    return found != installed.end() ? &found->second->model : nullptr;
}

PcPmtResources* PcModelBanks::resources(std::uint32_t number) {
    const auto found = resources_index.find(number);
    return found != resources_index.end() ? found->second : nullptr;
}

// The cast is unchecked: banks must point to a PcModelBanks, here and in resources_lookup.
const PcModelBank* PcModelBanks::model_lookup(void* banks, std::uint32_t number) {
    return static_cast<const PcModelBanks*>(banks)->model(number);
}

PcPmtResources* PcModelBanks::resources_lookup(void* banks, std::uint32_t number) {
    return static_cast<PcModelBanks*>(banks)->resources(number);
}

}  // namespace velora::platform
