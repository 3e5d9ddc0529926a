#include "translated_fixture.h"

#include "bridge/fresh_blocks.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace velora::test {

namespace {
// The driver is a plain function with no fixture argument, so it finds its fixture here; one
// pointer per thread keeps runs on different threads apart.
thread_local TranslatedFixture* g_running = nullptr;
}

TranslatedFixture::TranslatedFixture(const platform::TranslatedFunction* table, const platform::TranslatedPops* pops)
    : set_table_(table), set_pops_(pops) {
    service_ = [this](const PcRaceCall& call) -> std::uint32_t {
        calls.push_back(call);
        auto it = stand_ins_.find(call.address);
        if (it == stand_ins_.end())
            throw std::runtime_error("fixture: no stand-in for " + vlrx86::hex(call.address));
        // An answer runs out of its own map entry, so it must not replace or drop itself. An empty
        // answer returns 0.
        return it->second.answer ? it->second.answer(*this, call) : 0;
    };
    rebuild_tables();
    // A zeroed guest stack of the fixture's own: on the bridge's stack of
    // the thread, words an earlier test left above a frame would reach what
    // a test records of a call (a no-argument call's "first word").
    block(platform::kGuestStackBase, platform::kGuestStackSize);
}

TranslatedFixture::~TranslatedFixture() = default;

void TranslatedFixture::rebuild_tables() {
    table_.clear();
    table_.push_back({kFixtureDriver, &TranslatedFixture::driver});
    for (const platform::TranslatedFunction* f = set_table_; f && f->routine; ++f)
        if (!stand_ins_.count(f->x86)) table_.push_back(*f);
    for (const auto& [x86, routine] : image_routines_) table_.push_back({x86, routine});
    std::sort(table_.begin(), table_.end(), [](const auto& a, const auto& b) { return a.x86 < b.x86; });
    // The end mark goes on after the sort; sorted with the rest, its address 0 would come first
    // and end the table at once.
    table_.push_back({0, nullptr});
    // Set again on each rebuild because the vector may have moved its storage.
    module.functions = table_.data();
    module.pops = set_pops_;
    if (chain_table_ == nullptr) return;
    chained_.clear();
    // Filtering keeps the given table's order, and no sort follows.
    for (const platform::TranslatedFunction* f = chain_table_; f->routine; ++f)
        if (!stand_ins_.count(f->x86)) chained_.push_back(*f);
    chained_.push_back({0, nullptr});
    next_.functions = chained_.data();
    next_.pops = set_pops_;
    module.next = &next_;
}

void TranslatedFixture::chain(const platform::TranslatedFunction* table) {
    chain_table_ = table;
    rebuild_tables();
}

void TranslatedFixture::image_routine(std::uint32_t x86, vlrx86::Routine routine) {
    image_routines_[x86] = routine;
    rebuild_tables();
}

std::uint32_t TranslatedFixture::block(std::uint32_t guest, std::uint32_t size) {
    // The vector starts zeroed and sits behind its own pointer, so the mapped address holds when
    // blocks_ grows.
    blocks_.push_back(std::make_unique<std::vector<std::uint8_t>>(size));
    memory.map(guest, blocks_.back()->data(), size);
    return guest;
}

void TranslatedFixture::image(std::uint32_t guest, const std::vector<std::uint8_t>& bytes) {
    blocks_.push_back(std::make_unique<std::vector<std::uint8_t>>(bytes));
    memory.map_const(guest, blocks_.back()->data(), bytes.size());
}

void TranslatedFixture::image32(std::uint32_t guest, const std::vector<std::uint32_t>& words) {
    std::vector<std::uint8_t> bytes;
    // Low byte first: 0x12345678 becomes 78 56 34 12.
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    image(guest, bytes);
}

void TranslatedFixture::stand_in(std::uint32_t x86, std::uint32_t pops, Answer answer) {
    // Checked before anything changes, as a wrong count would leave the caller's stack pointer off
    // after the call.
    const std::uint32_t listed = platform::translated_pops(set_pops_, x86);
    if (listed != pops)
        throw std::logic_error("fixture: stand-in " + vlrx86::hex(x86) + " removes " + std::to_string(pops) +
                               " bytes, the set's pops table says " + std::to_string(listed));
    stand_ins_[x86] = {pops, std::move(answer)};
    rebuild_tables();
}

void TranslatedFixture::stand_in_event_close(Answer answer) {
    stand_in(0x4401D0, 0, [answer = std::move(answer)](TranslatedFixture& f, const PcRaceCall& c) {
        platform::pc_answer_ecx(c, c.args[0]);
        return answer ? answer(f, c) : 0u;
    });
}

void TranslatedFixture::drop_stand_in(std::uint32_t x86) {
    // The rebuild puts the set's own routine back, if it has one at this address.
    stand_ins_.erase(x86);
    rebuild_tables();
}

std::vector<PcRaceCall> TranslatedFixture::calls_to(std::uint32_t x86) const {
    std::vector<PcRaceCall> out;
    for (const PcRaceCall& c : calls)
        if (c.address == x86) out.push_back(c);
    return out;
}

std::vector<std::uint8_t> TranslatedFixture::read(std::uint32_t a, std::uint32_t n) const {
    std::vector<std::uint8_t> out(n);
    for (std::uint32_t i = 0; i < n; ++i) out[i] = memory.u8(a + i);
    return out;
}

void TranslatedFixture::write(std::uint32_t a, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) memory.put8(a + static_cast<std::uint32_t>(i), bytes[i]);
}

std::uint32_t TranslatedFixture::bump(std::uint32_t n) {
    const std::uint32_t size = block_size(n);
    // Comparing the room left avoids overflow in heap_next + size. An unset heap or a full one
    // gives 0; blocks are never given back.
    if (heap_next == 0 || heap_end - heap_next < size) return 0;
    const std::uint32_t a = heap_next;
    heap_next += size;
    return a;
}

std::uint32_t TranslatedFixture::fresh(std::uint32_t n) {
    const std::uint32_t a = bump(n);
    // As the guest heap: a rig that asks for a pattern sees every byte a
    // routine leaves unwritten in a block it was given.
    if (const std::uint8_t fill = platform::fresh_block_fill(); a != 0 && fill != 0)
        for (std::uint32_t i = 0, size = block_size(n); i < size; ++i) memory.put8(a + i, fill);
    return a;
}

void TranslatedFixture::fill_block_to_come(std::uint32_t at, std::uint32_t bytes) {
    // Unlike fresh(), this fills with 0xCC when no pattern is asked for, and it leaves heap_next
    // alone.
    const std::uint8_t fill = platform::fresh_block_fill() != 0 ? platform::fresh_block_fill() : 0xCC;
    for (std::uint32_t i = 0; i < block_size(bytes); ++i) memory.put8(at + i, fill);
}

void TranslatedFixture::driver(vlrx86::Cpu& c) {
    TranslatedFixture& f = *g_running;
    const std::uint32_t entry = c.esp;
    // Pushed last to first, so the first argument lies just above the return address.
    for (auto it = f.target_args_.rbegin(); it != f.target_args_.rend(); ++it) vlrx86::push32(c, *it);
    vlrx86::push32(c, kFixtureReturn);
    // The last value in `fpu` ends up as st0.
    for (double v : f.fpu) vlrx86::fpu_push(c, v);
    std::memcpy(c.xmm[0], &f.xmm0, 4);
    const std::uint32_t before = c.esp;
    c.ecx = f.target_ecx_;
    if (vlrx86::Routine r = c.find_routine(f.target_))
        r(c);
    else
        c.call_external(c, f.target_);
    // The return takes 4 bytes and the rest is arguments: if esp rises by 12, the routine removed
    // 8.
    f.result_.removed = c.esp - before - 4;
    f.result_.eax = c.eax;
    f.result_.ecx = c.ecx;
    f.result_.edx = c.edx;
    f.result_.fpu_top = c.fpu_top;
    f.result_.st0 = vlrx86::st(c, 0);
    std::memcpy(&f.result_.xmm0, c.xmm[0], 4);
    // Drops any arguments the target left and the driver's own return address.
    c.esp = entry + 4;
}

TranslatedFixture::Result TranslatedFixture::run(std::uint32_t x86, std::uint32_t ecx,
                                                 const std::vector<std::uint32_t>& args, std::uint32_t eax) {
    target_ = x86;
    target_ecx_ = ecx;
    target_args_ = args;
    result_ = {};
    TranslatedFixture* saved = g_running;
    g_running = this;
    struct Restore {
        TranslatedFixture* saved;
        ~Restore() { g_running = saved; }
    } restore{saved};
    platform::TranslatedRegisters r = registers;
    // Only the copy changes, so `registers` serves the next run as it was.
    r.eax = eax;
    platform::translated_call_list(memory, service_, module, kFixtureDriver, r, {});
    return result_;
}

}  // namespace velora::test
