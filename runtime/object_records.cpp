/*
 * Builds, resets and tears down the frontend owner and the two kinds of screen object it works
 * with, all inside byte views at fixed offsets. Constructors check the view's size, run the base
 * part first and then the members, and destructors take the parts down in the opposite order. The
 * member and array routines are reached through services, and an empty one goes to service_hole
 * with that step skipped. The self argument is not used to reach the object; it is handed back, or
 * passed on to be freed.
 */
#include "runtime/object_records.h"

#include <cstring>

#include "runtime/service_hole.h"

namespace velora::driving {
namespace {

using u32 = std::uint32_t;
namespace ol = owner_layout;

// The game's array construction and destruction and its operator delete.
constexpr u32 kConstructArray = 0x5816BD;
constexpr u32 kDestroyArray = 0x58165D;
constexpr u32 kOperatorDelete = 0x5801A7;

// The base class, the two members every class-17/19 object holds and the
// UI resource record.
constexpr u32 kBaseCtor = 0x48F480, kBaseDtor = 0x48F4D0;
constexpr u32 kPanelCtor = 0x4ED950, kPanelDtor = 0x4EDAB0;
constexpr u32 kWindowCtor = 0x48C490, kWindowDtor = 0x48C520;
constexpr u32 kUiResourceCtor = 0x465160, kUiResourceDtor = 0x465250;

// Hands on the whole object with an offset, so the routine behind the service finds its member by
// adding the two.
void call_this(const PcObjectInitServices& s, u32 routine, Bytes object, unsigned long offset) {
    if (s.call_this == nullptr) {
        service_hole("r062_this", "s.call_this");
        return;
    }
    s.call_this(s.user, routine, object, offset);
}

void call_this_arg(const PcObjectInitServices& s, u32 routine, Bytes object, unsigned long offset, u32 argument) {
    if (s.call_this_arg == nullptr) {
        service_hole("r062_this_arg", "s.call_this_arg");
        return;
    }
    s.call_this_arg(s.user, routine, object, offset, argument);
}

// The element destructor goes along with the constructor, so the service has both when it builds
// the array.
void construct_array(const PcObjectInitServices& s, Bytes object, unsigned long offset, u32 element_size, u32 count,
                     u32 constructor, u32 destructor) {
    if (s.construct_array == nullptr) {
        service_hole("r062_array", "s.construct_array");
        return;
    }
    s.construct_array(s.user, kConstructArray, object, offset, element_size, count, constructor, destructor);
}

void destroy_this(const PcObjectDestroyServices& s, u32 routine, Bytes object, unsigned long offset) {
    if (s.destroy_this == nullptr) {
        service_hole("r068_this", "s.destroy_this");
        return;
    }
    s.destroy_this(s.user, routine, object, offset);
}

void destroy_vector(const PcObjectDestroyServices& s, Bytes object, unsigned long offset, u32 element_size,
                    u32 count, u32 destructor) {
    if (s.destroy_vector == nullptr) {
        service_hole("r068_vector", "s.destroy_vector");
        return;
    }
    s.destroy_vector(s.user, kDestroyArray, object, offset, element_size, count, destructor);
}

void release(const PcObjectDestroyServices& s, u32 handle) {
    if (s.release == nullptr) {
        service_hole("r068_free", "s.release");
        return;
    }
    s.release(s.user, kOperatorDelete, handle);
}

// Covers from up to but not including to. The view is checked first because memset itself knows
// nothing of the view's end.
void fill(Bytes view, std::size_t from, std::size_t to, std::uint8_t value) {
    (void)view.sub(from, to - from);
    std::memset(view.data + from, value, to - from);
}

}  // namespace

// The first array ends where the next member begins, 5268 + 4 * 140 = 5828, and the second ends at
// the required size, 5964 + 4 * 1164 = 10620. Changing a size or count means moving what follows.
unsigned long object_ctor_4429b0(Bytes object, unsigned long self, const PcObjectInitServices& s) {
    object.require(10620);
    call_this(s, kBaseCtor, object, 0);
    // Written after the base constructor, so that this class's word is the one that stays at
    // offset 0.
    object.put32(0, 0x59DABC);
    call_this(s, kPanelCtor, object, 424);
    call_this(s, kWindowCtor, object, 484);
    construct_array(s, object, 5268, 140, 4, 0x570AC0, 0x49A650);
    call_this_arg(s, 0x490F10, object, 5828, 0);
    construct_array(s, object, 5964, 1164, 4, 0x48E590, 0x48E630);
    return self;
}

// The smaller object: the same base and two members, at other offsets and without arrays.
unsigned long object_ctor_442a60(Bytes object, unsigned long self, const PcObjectInitServices& s) {
    object.require(116);
    call_this(s, kBaseCtor, object, 0);
    object.put32(0, 0x59DAD4);
    call_this(s, kPanelCtor, object, 52);
    call_this(s, kWindowCtor, object, 112);
    return self;
}

unsigned long object_block_init_442ac0(Bytes block, unsigned long self, const PcObjectInitServices& s) {
    block.require(kSlotsBlockSize);
    block.data[0] = 0;
    // Every whole word in this range then reads 0xFFFFFFFF, or -1 when signed. The level is
    // written after the fill, which stops just short of it.
    fill(block, 8, kSlotsBlockLevel, 0xFF);
    block.put32(kSlotsBlockLevel, 0);
    construct_array(s, block, 1036, 160, 4, kUiResourceCtor, kUiResourceDtor);
    return self;
}

// Gives the owner its first values: phase 0, empty stack and list, no class in the state table and
// no mode request. A later reset sets phase 1 and repeats only part of this.
unsigned long object_state_ctor_442b20(Bytes owner, unsigned long self, unsigned char quiet,
                                       const PcObjectInitServices& s) {
    owner.require(ol::kSize);
    owner.put32(ol::kStackDepth, 0);
    owner.put32(ol::kListCount, 0);
    // The slots block is set up through the service, not by a direct call to
    // object_block_init_442ac0, so it stays unset if call_this is empty.
    call_this(s, 0x442AC0, owner, ol::kSlots);
    call_this(s, kUiResourceCtor, owner, ol::kHeaderRecord);
    call_this(s, kUiResourceCtor, owner, ol::kNotifyRecord);
    call_this(s, kUiResourceCtor, owner, ol::kStatusRecord);
    owner.put32(ol::kWork, 0);
    owner.put32(ol::kPhase, 0);
    owner.put32(ol::kClass, 0);
    owner.put32(ol::kFlags, 0);
    for (std::size_t i = 0; i < ol::kStateTableCount; ++i) owner.put32(ol::kStateTable + 4 * i, kNoClass);
    owner.data[ol::kPairDepth] = 0;
    owner.put32(ol::kState, quiet != 0 ? 0 : 3);
    owner.put32(ol::kCommit, 5);
    fill(owner, ol::kPairFirst, ol::kPairEnd, 0);
    // -1 stands for no request, since the creates store a positive mode here.
    owner.puti(ol::kModeRequest, -1);
    owner.put32(ol::kTimerPrevious, 0);
    owner.put32(ol::kTimer, 0);
    owner.put32(ol::kTimerStep, 0);
    return self;
}

// Restarts state, timers and state pairs. Stack depth, callback list, state table and commit word
// keep their values, so screens already held are not dropped here. The result is always 1.
std::uint32_t object_state_reset_442c20(Bytes owner, unsigned char quiet, float duration,
                                        const PcObjectResetServices& s) {
    owner.require(ol::kSize);
    owner.put32(ol::kWork, 0);
    owner.put32(ol::kPhase, 1);
    if (quiet != 0) {
        owner.put32(ol::kState, 0);
        owner.put32(ol::kTimerPrevious, 0);
        owner.put32(ol::kTimer, 0);
        owner.put32(ol::kTimerStep, 0);
    } else {
        owner.put32(ol::kState, 3);
        float t = 0.0f;
        if (s.call_float == nullptr)
            service_hole("object_state_reset_442c20", "services.call_float");
        else
            t = s.call_float(s.user, 0x4AF500);
        // With duration 0.5 and a factor of 4 both timers start at 2.0 and the step is 0.5.
        // Without the service the factor is 0, so the timers start at 0 but the step is still set.
        const float start = duration * t;
        owner.putf(ol::kTimerPrevious, start);
        owner.putf(ol::kTimer, start);
        owner.putf(ol::kTimerStep, duration);
    }
    owner.puti(ol::kModeRequest, -1);
    // The depth byte lies before the pairs, so one fill clears both; they must stay next to each
    // other for this to hold.
    fill(owner, ol::kPairDepth, ol::kPairEnd, 0);
    return 1;
}

float timer_value_4af500(float value) { return value; }

// Undoes object_ctor_4429b0 from the back: arrays first, then the two members, the base last,
// since the members were built on top of it.
void object_destroy_body_4435a0(Bytes object, const PcObjectDestroyServices& s) {
    object.require(10620);
    destroy_vector(s, object, 5964, 1164, 4, 0x48E630);
    destroy_vector(s, object, 5268, 140, 4, 0x49A650);
    destroy_this(s, kWindowDtor, object, 484);
    destroy_this(s, kPanelDtor, object, 424);
    destroy_this(s, kBaseDtor, object, 0);
    // The member constructed at 5,828 is left as the game leaves it.
}

// Bit 0 of flags decides whether the memory goes too: 1 or 3 frees it, 0 or 2 only destroys. The
// returned self is just the number passed in and must not be used as an object after a free.
unsigned object_destroy_443580(Bytes object, unsigned self, unsigned char flags, const PcObjectDestroyServices& s) {
    object_destroy_body_4435a0(object, s);
    if ((flags & 1) != 0) release(s, self);
    return self;
}

// Counterpart of object_ctor_442a60, again with the base last.
void object_destroy_body_443660(Bytes object, const PcObjectDestroyServices& s) {
    object.require(113);
    destroy_this(s, kWindowDtor, object, 112);
    destroy_this(s, kPanelDtor, object, 52);
    destroy_this(s, kBaseDtor, object, 0);
}

unsigned object_destroy_443640(Bytes object, unsigned self, unsigned char flags, const PcObjectDestroyServices& s) {
    // The body must run before the release, because it still works on the object's memory.
    object_destroy_body_443660(object, s);
    if ((flags & 1) != 0) release(s, self);
    return self;
}

std::uint32_t runtime_child_state_564c90(Bytes object) { return object.u32(8); }

}  // namespace velora::driving
