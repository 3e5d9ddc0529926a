// A screen object built, constructed or taken down twice over one laid
// guest state: once by the network set's translation, once by the object
// runtime's native body (a factory, constructor or destroyer of
// runtime/object_records.h), each side over a guest memory of its own that
// holds the same heap bytes, the same class tables and the same exception
// chain. The native body reaches the game's routines through its services
// record, and this fixture serves each request by running that routine on
// the native side's memory exactly as the translation reaches it (the
// set's translation when the set holds it, else the stand-in), so that what
// tells the two apart is the routine's own step: its answer, the heap bytes
// it leaves, refusal against success and the calls it makes out of the
// set, in order, with the argument words they read.
//
// The heap's operator new (0x5802CF) bumps through one guest block from its
// start; it answers 0 once it is exhausted (the input can ask for that), as
// the game's allocator. The image holds the menu list's entry step. The outside routines every screen plan reaches
// (base construct and destroy, the guest's array construction and
// destruction, operator delete, the text, choice list, keyboard and UI
// resource constructors) are stood in on both sides by one answer each,
// which leaves a mark in the object so that the order of the constructor's
// own stores against them shows. A caller (the LAN screens' rigs) adds the
// stand-ins its screens need with `stand_in`, on both sides at once.
#pragma once

#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "bridge/translated_bridge.h"
#include "runtime/object_records.h"
#include "support/translated_fixture.h"
#include "translated/network/network_set.h"

namespace velora::test_support {

class ScreenTwinFixture {
public:
    using u32 = std::uint32_t;
    using u8 = std::uint8_t;
    using Answer = velora::test::TranslatedFixture::Answer;

    static constexpr u32 kHeap = 0x0D000000, kHeapBytes = 0x40000;
    static constexpr u32 kTib = 0x0EFB8000, kEndOfChain = 0xFFFFFFFF;
    static constexpr u32 kOperatorNew = 0x5802CF, kOperatorDelete = 0x5801A7;
    static constexpr u32 kArrayMake = 0x5816BD, kArrayEnd = 0x58165D;
    static constexpr u32 kBaseMake = 0x48F480, kBaseEnd = 0x48F4D0, kListStep = 0x5B018C;
    // The marks the base stand-ins leave in the object's first word.
    static constexpr u32 kBaseMadeMark = 0x00BA5E00, kBaseEndedMark = 0x00BA5EED;

    // One call out as both are compared on it: the object in ECX for a
    // method, then the argument words the routine reads.
    struct Out {
        u32 address = 0, ecx = 0;
        std::vector<u32> args;
        bool operator==(const Out&) const = default;
    };
    struct Outcome {
        bool refused = false;
        std::string why;
        u32 eax = 0, chain = 0;
        std::vector<Out> calls;
    };

    // One side: its guest memory over the network set, the heap cursor and
    // the calls it made.
    struct Side {
        velora::test::TranslatedFixture f{velora::platform::network_functions, velora::platform::network_pops_table()};
        u8* heap = nullptr;
        bool exhausted = false;
        // A side's view of an object from `at` to the heap's end.
        driving::Bytes object(u32 at) const {
            if (at < kHeap || at - kHeap >= kHeapBytes) throw std::out_of_range("object outside the heap");
            return driving::Bytes(heap + (at - kHeap), kHeapBytes - (at - kHeap));
        }
        u32 guest_of(const driving::Bytes& view, unsigned long offset) const {
            if (view.data < heap || view.data >= heap + kHeapBytes) throw std::out_of_range("view outside the heap");
            return kHeap + static_cast<u32>(view.data - heap) + static_cast<u32>(offset);
        }
        u32 run(u32 x86, u32 ecx, const std::vector<u32>& args) { return f.run(x86, ecx, args).eax; }
    };

    Side translated, native;

    ScreenTwinFixture() {
        for (Side* s : {&translated, &native}) {
            s->heap = s->f.memory.bytes(s->f.block(kHeap, kHeapBytes), kHeapBytes).data;
            s->f.module.tib = kTib;
            s->f.block(kTib, 64);
            // The menu list's entry step, as the supported build holds it.
            const float step = 16.0f;
            std::vector<u8> word(4);
            std::memcpy(word.data(), &step, 4);
            s->f.image(kListStep, word);
        }
        stand_in(kOperatorNew, 1, false, [](velora::test::TranslatedFixture& f, const velora::platform::PcRaceCall& c) {
            return f.heap_end == 0 ? 0u : f.bump(c.args[0]);
        });
        stand_in(kOperatorDelete, 1, false);
        stand_in(kArrayMake, 5, false);
        stand_in(kArrayEnd, 4, false);
        stand_in(kBaseMake, 0, true, mark(kBaseMadeMark));
        stand_in(kBaseEnd, 0, true, mark(kBaseEndedMark));
        // The part constructors outside the set: each answers its object
        // and marks its first word with its own address.
        for (const u32 x86 : {0x48E590u, 0x48E310u, 0x468E40u, 0x465160u, 0x465250u})
            stand_in(x86, 0, true, [x86](velora::test::TranslatedFixture& f, const velora::platform::PcRaceCall& c) {
                f.put32(c.ecx, x86);
                return c.ecx;
            });
    }

    // An outside routine on both sides: `words` argument words compared,
    // ECX compared for a method; the bytes it removes are the set's.
    void stand_in(u32 x86, u32 words, bool method, Answer answer = {}) {
        callees_.push_back({x86, words, method});
        const u32 pops = velora::platform::translated_pops(velora::platform::network_pops_table(), x86);
        translated.f.stand_in(x86, pops, answer);
        native.f.stand_in(x86, pops, answer);
    }
    // An answer that marks the object's first word and answers the object.
    static Answer mark(u32 word) {
        return [word](velora::test::TranslatedFixture& f, const velora::platform::PcRaceCall& c) {
            f.put32(c.ecx, word);
            return c.ecx;
        };
    }

    // Both sides from one input: the heap's bytes (the storage as an earlier
    // tenant left it, the input repeated over the first `laid` bytes, the
    // rest zero), the heap cursor at its start, exhausted when asked, and
    // the exception chain empty.
    void lay(const u8* data, std::size_t size, std::size_t laid, bool exhausted) {
        for (Side* s : {&translated, &native}) {
            std::memset(s->heap, 0, kHeapBytes);
            for (std::size_t i = 0; size != 0 && i < laid && i < kHeapBytes; ++i)
                s->heap[i] = static_cast<u8>(data[i % size] ^ (i / size));
            s->f.heap_next = kHeap;
            s->f.heap_end = exhausted ? 0 : kHeap + kHeapBytes;
            s->f.put32(kTib, kEndOfChain);
            s->f.calls.clear();
        }
    }
    // The same bytes placed at `at` on both sides.
    void put(u32 at, const std::vector<u8>& bytes) {
        for (Side* s : {&translated, &native}) s->f.write(at, bytes);
    }
    void put32(u32 at, u32 v) {
        for (Side* s : {&translated, &native}) s->f.put32(at, v);
    }

    // The translation of `x86` with its object in ECX and its argument words.
    Outcome run_translated(u32 x86, u32 ecx, const std::vector<u32>& args) {
        Outcome o;
        try {
            o.eax = translated.run(x86, ecx, args);
        } catch (const std::exception& e) {
            o.refused = true;
            o.why = e.what();
        }
        finish(translated, o);
        return o;
    }
    // A native body over the native side; `body` answers EAX (or 0 for a
    // body that answers nothing) and reaches the game through the services
    // below.
    Outcome run_native(const std::function<u32()>& body) {
        Outcome o;
        try {
            o.eax = body();
        } catch (const std::exception& e) {
            o.refused = true;
            o.why = e.what();
        }
        finish(native, o);
        return o;
    }

    // The services records the native bodies take, each request run on the
    // native side as the translation makes it.
    driving::PcFactoryServices factory_services() {
        driving::PcFactoryServices s;
        s.user = &native;
        s.allocate = [](void* u, u32 routine, u32 size) { return side(u).run(routine, 0, {size}); };
        s.construct = [](void* u, u32 routine, u32 handle) { return side(u).run(routine, handle, {}); };
        return s;
    }
    driving::PcObjectInitServices init_services() {
        driving::PcObjectInitServices s;
        s.user = &native;
        s.call_this = [](void* u, u32 routine, driving::Bytes object, unsigned long offset) {
            side(u).run(routine, side(u).guest_of(object, offset), {});
        };
        s.call_this_arg = [](void* u, u32 routine, driving::Bytes object, unsigned long offset, u32 argument) {
            side(u).run(routine, side(u).guest_of(object, offset), {argument});
        };
        s.construct_array = [](void* u, u32 routine, driving::Bytes object, unsigned long offset, u32 element_size,
                               u32 count, u32 constructor, u32 destructor) {
            side(u).run(routine, 0, {side(u).guest_of(object, offset), element_size, count, constructor, destructor});
        };
        return s;
    }
    driving::PcObjectDestroyServices destroy_services() {
        driving::PcObjectDestroyServices s;
        s.user = &native;
        s.destroy_this = [](void* u, u32 routine, driving::Bytes object, unsigned long offset) {
            side(u).run(routine, side(u).guest_of(object, offset), {});
        };
        s.destroy_vector = [](void* u, u32 routine, driving::Bytes object, unsigned long offset, u32 element_size,
                              u32 count, u32 destructor) {
            side(u).run(routine, 0, {side(u).guest_of(object, offset), element_size, count, destructor});
        };
        s.release = [](void* u, u32 routine, u32 handle) { side(u).run(routine, 0, {handle}); };
        return s;
    }

    // What a caller could tell apart, or null: refusal, the answer (when the
    // caller reads it), the calls out, the exception chain left, the heap.
    const char* differs(const Outcome& n, const Outcome& t, bool answers) const {
        if (n.refused != t.refused) return "refusal";
        if (n.refused) return nullptr;
        if (answers && n.eax != t.eax) return "eax";
        if (n.calls != t.calls) return "calls out";
        if (n.chain != t.chain) return "exception chain";
        if (std::memcmp(native.heap, translated.heap, kHeapBytes) != 0) return "heap bytes";
        return nullptr;
    }
    // The first heap byte at which the sides part, or kHeapBytes.
    std::size_t first_apart() const {
        std::size_t i = 0;
        while (i < kHeapBytes && native.heap[i] == translated.heap[i]) ++i;
        return i;
    }

private:
    struct Callee {
        u32 x86, words;
        bool method;
    };
    std::vector<Callee> callees_;

    static Side& side(void* u) { return *static_cast<Side*>(u); }

    void finish(Side& s, Outcome& o) const {
        o.chain = s.f.u32(kTib);
        for (const velora::platform::PcRaceCall& c : s.f.calls) {
            Out out{c.address, 0, {}};
            for (const Callee& k : callees_)
                if (k.x86 == c.address) {
                    if (k.method) out.ecx = c.ecx;
                    out.args.assign(c.args, c.args + (k.words < 12 ? k.words : 12));
                }
            o.calls.push_back(out);
        }
        s.f.calls.clear();
    }
};

}  // namespace velora::test_support
