/*
 * Creates game objects: a small wrapper per factory passes a byte size and a constructor address
 * to one shared routine, which allocates and then constructs through caller-supplied services. One
 * table, keyed by factory address, holds the size, constructor, class numbers and wrapper; the
 * other maps a class number to a factory address. To get from a class to an object, take the
 * address from the second table, find its row with pc_object_factory_row and call the wrapper
 * stored there. Sizes and constructors stand both in the wrappers and in the first table, so the
 * two must be changed together.
 */
#include "runtime/object_records.h"

#include <algorithm>
#include <iterator>

#include "runtime/service_hole.h"

namespace velora::driving {
namespace {

using u32 = std::uint32_t;

// The game's operator new.
constexpr u32 kOperatorNew = 0x5802CF;

// Shared body of the factories; the result is a handle, with 0 meaning no object. For
// object_factory_441450 it asks allocate for 1880 bytes through kOperatorNew, and if that gives
// handle 0x1000 it calls construct with 0x4C5120 and 0x1000. What construct returns is passed on,
// so callers must keep that value and not assume it equals the allocated handle.
u32 run_factory(const PcFactoryServices& services, u32 size, u32 constructor) {
    // Nothing can be built without an allocator, so the result is the same 0 as for a failed
    // allocation.
    if (services.allocate == nullptr) {
        service_hole("r060_factory", "services.allocate");
        return 0;
    }
    const u32 handle = services.allocate(services.user, kOperatorNew, size);
    // A failed allocation ends here, so no constructor runs on handle 0.
    if (handle == 0) return 0;
    // This check follows the allocation, so without a constructor service the result is still the
    // nonzero handle of memory on which no constructor has run.
    if (services.construct == nullptr) {
        service_hole("r060_factory", "services.construct");
        return handle;
    }
    return services.construct(services.user, constructor, handle);
}

}  // namespace

// In these wrappers the hex digits in the name are the factory's address, the first number is the
// object's size in bytes and the second is its constructor's address. The names use lower-case hex
// and the tables upper-case, so search for an address without regard to case.
u32 object_factory_441450(const PcFactoryServices& services) { return run_factory(services, 1880, 0x4C5120); }
u32 object_factory_4414b0(const PcFactoryServices& services) { return run_factory(services, 340, 0x4C5550); }
u32 object_factory_441510(const PcFactoryServices& services) { return run_factory(services, 340, 0x4C5980); }
u32 object_factory_441570(const PcFactoryServices& services) { return run_factory(services, 332, 0x4C5CD0); }
u32 object_factory_4415d0(const PcFactoryServices& services) { return run_factory(services, 332, 0x4C5EF0); }
u32 object_factory_441630(const PcFactoryServices& services) { return run_factory(services, 500, 0x4C60B0); }
u32 object_factory_441690(const PcFactoryServices& services) { return run_factory(services, 8704, 0x4C6300); }
u32 object_factory_4416f0(const PcFactoryServices& services) { return run_factory(services, 12744, 0x4C6FD0); }
u32 object_factory_441750(const PcFactoryServices& services) { return run_factory(services, 7952, 0x4C8030); }
u32 object_factory_4417b0(const PcFactoryServices& services) { return run_factory(services, 5748, 0x4C8DE0); }
u32 object_factory_441810(const PcFactoryServices& services) { return run_factory(services, 1140, 0x4C9A90); }
u32 object_factory_441870(const PcFactoryServices& services) { return run_factory(services, 163740, 0x4CB300); }
// Registered for two classes, 48 and 57, so the factory address alone does not tell which class
// was asked for.
u32 object_factory_4418d0(const PcFactoryServices& services) { return run_factory(services, 163740, 0x4CCFC0); }
u32 object_factory_441930(const PcFactoryServices& services) { return run_factory(services, 162244, 0x4CE170); }
u32 object_factory_441990(const PcFactoryServices& services) { return run_factory(services, 162408, 0x4CEBF0); }
u32 object_factory_4419f0(const PcFactoryServices& services) { return run_factory(services, 162728, 0x4D05E0); }
u32 object_factory_441a50(const PcFactoryServices& services) { return run_factory(services, 163048, 0x4D2710); }
u32 object_factory_441ab0(const PcFactoryServices& services) { return run_factory(services, 10492, 0x4D4230); }
u32 object_factory_441b10(const PcFactoryServices& services) { return run_factory(services, 7568, 0x4D7140); }
u32 object_factory_441b70(const PcFactoryServices& services) { return run_factory(services, 1516, 0x4D9010); }
// Serves classes 50 and 53. The wrapper takes no class argument, so both get the same 162568 bytes
// and constructor 0x4DA2F0.
u32 object_factory_441bd0(const PcFactoryServices& services) { return run_factory(services, 162568, 0x4DA2F0); }
u32 object_factory_441c30(const PcFactoryServices& services) { return run_factory(services, 161240, 0x4DB680); }
// This constructor and the next lie below the ones above, so constructor addresses do not rise
// with factory addresses.
u32 object_factory_441c90(const PcFactoryServices& services) { return run_factory(services, 4900, 0x4926F0); }
u32 object_factory_441cf0(const PcFactoryServices& services) { return run_factory(services, 4784, 0x48C490); }
u32 object_factory_441d50(const PcFactoryServices& services) { return run_factory(services, 216, 0x4DC080); }
u32 object_factory_441db0(const PcFactoryServices& services) { return run_factory(services, 4840, 0x4DCC00); }
u32 object_factory_441e10(const PcFactoryServices& services) { return run_factory(services, 500, 0x4DD410); }
u32 object_factory_441e70(const PcFactoryServices& services) { return run_factory(services, 4516, 0x4DD5C0); }
u32 object_factory_441ed0(const PcFactoryServices& services) { return run_factory(services, 4844, 0x4DE6F0); }
u32 object_factory_441f30(const PcFactoryServices& services) { return run_factory(services, 380, 0x4DE9D0); }
u32 object_factory_441f90(const PcFactoryServices& services) { return run_factory(services, 6072, 0x4DEC60); }
u32 object_factory_441ff0(const PcFactoryServices& services) { return run_factory(services, 10012, 0x4DF820); }
u32 object_factory_442050(const PcFactoryServices& services) { return run_factory(services, 7016, 0x4DFAF0); }
u32 object_factory_4420b0(const PcFactoryServices& services) { return run_factory(services, 5188, 0x4E0680); }
u32 object_factory_442110(const PcFactoryServices& services) { return run_factory(services, 51048, 0x4E1890); }
u32 object_factory_442170(const PcFactoryServices& services) { return run_factory(services, 17548, 0x4E3AC0); }
u32 object_factory_4421d0(const PcFactoryServices& services) { return run_factory(services, 17564, 0x4E4C60); }
u32 object_factory_442230(const PcFactoryServices& services) { return run_factory(services, 8368, 0x4E5590); }
u32 object_factory_442290(const PcFactoryServices& services) { return run_factory(services, 5992, 0x4E5720); }
u32 object_factory_4422f0(const PcFactoryServices& services) { return run_factory(services, 7660, 0x4E5B20); }
u32 object_factory_442350(const PcFactoryServices& services) { return run_factory(services, 6984, 0x4E60C0); }
u32 object_factory_4423b0(const PcFactoryServices& services) { return run_factory(services, 9976, 0x4E6220); }
u32 object_factory_442410(const PcFactoryServices& services) { return run_factory(services, 8916, 0x493020); }
u32 object_factory_442470(const PcFactoryServices& services) { return run_factory(services, 78056, 0x4E7600); }
u32 object_factory_4424d0(const PcFactoryServices& services) { return run_factory(services, 34984, 0x4E7A90); }
u32 object_factory_442530(const PcFactoryServices& services) { return run_factory(services, 4908, 0x4E7D60); }
u32 object_factory_442590(const PcFactoryServices& services) { return run_factory(services, 1652, 0x4E8130); }
u32 object_factory_4425f0(const PcFactoryServices& services) { return run_factory(services, 17544, 0x4E9160); }
u32 object_factory_442650(const PcFactoryServices& services) { return run_factory(services, 9224, 0x4E9E50); }
u32 object_factory_4426b0(const PcFactoryServices& services) { return run_factory(services, 7244, 0x4EB100); }
u32 object_factory_442710(const PcFactoryServices& services) { return run_factory(services, 7184, 0x4302C0); }
u32 object_factory_442770(const PcFactoryServices& services) { return run_factory(services, 7184, 0x4AFE30); }
// Needs 7188 bytes, 4 more than its neighbours from object_factory_442710 to
// object_factory_442950, so the group cannot share one size constant.
u32 object_factory_4427d0(const PcFactoryServices& services) { return run_factory(services, 7188, 0x4EB2E0); }
u32 object_factory_442830(const PcFactoryServices& services) { return run_factory(services, 7184, 0x4EB5B0); }
u32 object_factory_442890(const PcFactoryServices& services) { return run_factory(services, 7184, 0x4EB8D0); }
u32 object_factory_4428f0(const PcFactoryServices& services) { return run_factory(services, 7184, 0x4EB9E0); }
// Its class, 74, has a row in kFactoryRows but no entry in R069CallbackInitTable, so a search of
// that table alone does not lead here.
u32 object_factory_442950(const PcFactoryServices& services) { return run_factory(services, 7184, 0x4EBD10); }
// Factory addresses rise in steps of 0x60 up to 0x442950 and then jump to 0x4434C0, so an address
// cannot be computed from a position in the list.
u32 object_factory_4434c0(const PcFactoryServices& services) { return run_factory(services, 10624, 0x4429B0); }
u32 object_factory_443520(const PcFactoryServices& services) { return run_factory(services, 4896, 0x442A60); }

namespace {

// Among its fields a row gives the factory address, object size, constructor address, class,
// second class and, last, the wrapper to call. The second class is kNoClass except for 0x4418D0
// (48 and 57) and 0x441BD0 (50 and 53). Rows follow factory address, not class: 0x441810 with
// class 4 comes after 0x4417B0 with class 10. Editing a size here does not change what is
// allocated, because the wrappers pass their own literals to run_factory.
const PcObjectFactoryRow kFactoryRows[] = {
    {0x441450, 1880, 0x4C5120, 0, kNoClass, true, object_factory_441450},
    {0x4414B0, 340, 0x4C5550, 1, kNoClass, true, object_factory_4414b0},
    {0x441510, 340, 0x4C5980, 2, kNoClass, true, object_factory_441510},
    {0x441570, 332, 0x4C5CD0, 6, kNoClass, true, object_factory_441570},
    {0x4415D0, 332, 0x4C5EF0, 7, kNoClass, true, object_factory_4415d0},
    {0x441630, 500, 0x4C60B0, 8, kNoClass, true, object_factory_441630},
    {0x441690, 8704, 0x4C6300, 11, kNoClass, false, object_factory_441690},
    {0x4416F0, 12744, 0x4C6FD0, 12, kNoClass, false, object_factory_4416f0},
    {0x441750, 7952, 0x4C8030, 13, kNoClass, false, object_factory_441750},
    {0x4417B0, 5748, 0x4C8DE0, 10, kNoClass, true, object_factory_4417b0},
    {0x441810, 1140, 0x4C9A90, 4, kNoClass, true, object_factory_441810},
    {0x441870, 163740, 0x4CB300, 36, kNoClass, true, object_factory_441870},
    {0x4418D0, 163740, 0x4CCFC0, 48, 57, true, object_factory_4418d0},
    {0x441930, 162244, 0x4CE170, 51, kNoClass, true, object_factory_441930},
    {0x441990, 162408, 0x4CEBF0, 37, kNoClass, true, object_factory_441990},
    {0x4419F0, 162728, 0x4D05E0, 38, kNoClass, true, object_factory_4419f0},
    {0x441A50, 163048, 0x4D2710, 39, kNoClass, false, object_factory_441a50},
    {0x441AB0, 10492, 0x4D4230, 43, kNoClass, true, object_factory_441ab0},
    {0x441B10, 7568, 0x4D7140, 44, kNoClass, true, object_factory_441b10},
    {0x441B70, 1516, 0x4D9010, 49, kNoClass, true, object_factory_441b70},
    {0x441BD0, 162568, 0x4DA2F0, 50, 53, true, object_factory_441bd0},
    {0x441C30, 161240, 0x4DB680, 52, kNoClass, false, object_factory_441c30},
    {0x441C90, 4900, 0x4926F0, 46, kNoClass, false, object_factory_441c90},
    {0x441CF0, 4784, 0x48C490, 45, kNoClass, false, object_factory_441cf0},
    {0x441D50, 216, 0x4DC080, 14, kNoClass, false, object_factory_441d50},
    {0x441DB0, 4840, 0x4DCC00, 15, kNoClass, false, object_factory_441db0},
    {0x441E10, 500, 0x4DD410, 16, kNoClass, true, object_factory_441e10},
    {0x441E70, 4516, 0x4DD5C0, 24, kNoClass, true, object_factory_441e70},
    {0x441ED0, 4844, 0x4DE6F0, 61, kNoClass, false, object_factory_441ed0},
    {0x441F30, 380, 0x4DE9D0, 20, kNoClass, false, object_factory_441f30},
    {0x441F90, 6072, 0x4DEC60, 22, kNoClass, true, object_factory_441f90},
    {0x441FF0, 10012, 0x4DF820, 29, kNoClass, false, object_factory_441ff0},
    {0x442050, 7016, 0x4DFAF0, 30, kNoClass, false, object_factory_442050},
    {0x4420B0, 5188, 0x4E0680, 31, kNoClass, false, object_factory_4420b0},
    {0x442110, 51048, 0x4E1890, 21, kNoClass, true, object_factory_442110},
    {0x442170, 17548, 0x4E3AC0, 32, kNoClass, false, object_factory_442170},
    {0x4421D0, 17564, 0x4E4C60, 33, kNoClass, false, object_factory_4421d0},
    {0x442230, 8368, 0x4E5590, 40, kNoClass, false, object_factory_442230},
    {0x442290, 5992, 0x4E5720, 41, kNoClass, false, object_factory_442290},
    {0x4422F0, 7660, 0x4E5B20, 42, kNoClass, false, object_factory_4422f0},
    {0x442350, 6984, 0x4E60C0, 47, kNoClass, false, object_factory_442350},
    {0x4423B0, 9976, 0x4E6220, 25, kNoClass, false, object_factory_4423b0},
    {0x442410, 8916, 0x493020, 26, kNoClass, false, object_factory_442410},
    {0x442470, 78056, 0x4E7600, 27, kNoClass, false, object_factory_442470},
    {0x4424D0, 34984, 0x4E7A90, 28, kNoClass, false, object_factory_4424d0},
    {0x442530, 4908, 0x4E7D60, 34, kNoClass, false, object_factory_442530},
    {0x442590, 1652, 0x4E8130, 58, kNoClass, true, object_factory_442590},
    {0x4425F0, 17544, 0x4E9160, 59, kNoClass, true, object_factory_4425f0},
    {0x442650, 9224, 0x4E9E50, 60, kNoClass, true, object_factory_442650},
    {0x4426B0, 7244, 0x4EB100, 65, kNoClass, false, object_factory_4426b0},
    {0x442710, 7184, 0x4302C0, 66, kNoClass, false, object_factory_442710},
    {0x442770, 7184, 0x4AFE30, 68, kNoClass, false, object_factory_442770},
    {0x4427D0, 7188, 0x4EB2E0, 70, kNoClass, false, object_factory_4427d0},
    {0x442830, 7184, 0x4EB5B0, 71, kNoClass, false, object_factory_442830},
    {0x442890, 7184, 0x4EB8D0, 72, kNoClass, false, object_factory_442890},
    {0x4428F0, 7184, 0x4EB9E0, 73, kNoClass, false, object_factory_4428f0},
    {0x442950, 7184, 0x4EBD10, 74, kNoClass, false, object_factory_442950},
    {0x4434C0, 10624, 0x4429B0, 17, kNoClass, false, object_factory_4434c0},
    {0x443520, 4896, 0x442A60, 19, kNoClass, false, object_factory_443520},
};
// Stops the build if a row is lost or doubled; there is one row per wrapper. The contents of the
// rows are not checked.
static_assert(std::size(kFactoryRows) == 59);

}  // namespace

// Pairs of class number and factory address, in rising class order with gaps, so a position is not
// a class: position 3 holds class 4, because class 3 has no entry. object_runtime_init_4436c0
// therefore indexes its live table by the class in the entry. The 60 entries name 58 factories, as
// 0x4418D0 and 0x441BD0 each appear twice.
const std::array<PcObjectEventCallbackEntry, 60> R069CallbackInitTable = {{
    {0, 0x441450}, {1, 0x4414B0}, {2, 0x441510}, {4, 0x441810}, {6, 0x441570}, {7, 0x4415D0},
    {8, 0x441630}, {10, 0x4417B0}, {11, 0x441690}, {12, 0x4416F0}, {13, 0x441750}, {14, 0x441D50},
    {15, 0x441DB0}, {16, 0x441E10}, {17, 0x4434C0}, {19, 0x443520}, {20, 0x441F30}, {21, 0x442110},
    {22, 0x441F90}, {24, 0x441E70}, {25, 0x4423B0}, {26, 0x442410}, {27, 0x442470}, {28, 0x4424D0},
    {29, 0x441FF0}, {30, 0x442050}, {31, 0x4420B0}, {32, 0x442170}, {33, 0x4421D0}, {34, 0x442530},
    {36, 0x441870}, {37, 0x441990}, {38, 0x4419F0}, {39, 0x441A50}, {40, 0x442230}, {41, 0x442290},
    {42, 0x4422F0}, {43, 0x441AB0}, {44, 0x441B10}, {45, 0x441CF0}, {46, 0x441C90}, {47, 0x442350},
    {48, 0x4418D0}, {49, 0x441B70}, {50, 0x441BD0}, {51, 0x441930}, {52, 0x441C30}, {53, 0x441BD0},
    {57, 0x4418D0}, {58, 0x442590}, {59, 0x4425F0}, {60, 0x442650}, {61, 0x441ED0}, {65, 0x4426B0},
    {66, 0x442710}, {68, 0x442770}, {70, 0x4427D0}, {71, 0x442830}, {72, 0x442890}, {73, 0x4428F0},
}};

// The span views the static table, so it stays valid for the whole run and callers need not copy
// the rows.
std::span<const PcObjectFactoryRow> pc_object_factory_rows() { return kFactoryRows; }

// Looks up by factory address, not by class, and only an exact address matches. 0x441BD0 gives the
// row with 162568 bytes and classes 50 and 53, while 0x441BD1 gives nullptr. The pointer leads
// into the static table, so the caller must not free it.
const PcObjectFactoryRow* pc_object_factory_row(u32 factory) {
    // A linear scan does not depend on the order of the rows, so a new one may go anywhere in the
    // table.
    const auto* row = std::find_if(std::begin(kFactoryRows), std::end(kFactoryRows),
                                   [factory](const PcObjectFactoryRow& r) { return r.factory == factory; });
    return row == std::end(kFactoryRows) ? nullptr : row;
}

}  // namespace velora::driving
