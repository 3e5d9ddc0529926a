// The bulk set's tables: what is built of it, in ascending address order.
#include "translated/bulk/bulk_routines.h"
#include "translated/bulk/bulk_set.h"

namespace vlrx86::tr_bulk {
const velora::platform::TranslatedFunction* Set::table() { return velora::platform::bulk_functions; }
}  // namespace vlrx86::tr_bulk

namespace velora::platform {

using namespace vlrx86::tr_bulk;

const TranslatedFunction bulk_functions[] = {
    {0x433940, F_433940},
    {0x4339A0, F_4339a0},
    {0x433A00, F_433a00},
    {0x433A40, F_433a40},
    {0x45AAA0, F_45aaa0},
    {0x48C360, F_48c360},
    {0x523170, F_523170},
    {0x523180, F_523180},
    {0x523190, F_523190},
    {0x5231A0, F_5231a0},
    {0x5231B0, F_5231b0},
    {0x5231C0, F_5231c0},
    {0x523200, F_523200},
    {0x523240, F_523240},
    {0x5232A0, F_5232a0},
    {0x523300, F_523300},
    {0x523520, F_523520},
    {0x523640, F_523640},
    {0x5236E0, F_5236e0},
    {0x5239F0, F_5239f0},
    {0x523A50, F_523a50},
    {0x523B00, F_523b00},
    {0x523BD0, F_523bd0},
    {0x523CD0, F_523cd0},
    {0x523D60, F_523d60},
    {0x523DF0, F_523df0},
    {0x523E40, F_523e40},
    {0x524CD0, F_524cd0},
    {0x524CF0, F_524cf0},
    {0x524D00, F_524d00},
    {0x524EA0, F_524ea0},
    {0x525340, F_525340},
    {0x525410, F_525410},
    {0x52E480, F_52e480},
    {0x55C690, F_55c690},
    {0x55C790, F_55c790},
    {0x55C950, F_55c950},
    {0x567C10, F_567c10},
    {0x582194, F_582194},
    {0, nullptr},
};

// No built routine reads the image's code area as data yet.
const TranslatedCodeData bulk_code_data[] = {{0, 0, nullptr}};

namespace {
// Routines that remove their own stack arguments, with the bytes removed.
const TranslatedPops bulk_pops[] = {
    {0x433940, 4},
    {0x4339A0, 4},
    {0x523240, 4},
    {0x5232A0, 4},
    {0x523300, 8},
    {0x523640, 8},
    {0x5236E0, 8},
    {0x5239F0, 4},
    {0x523A50, 8},
    {0x523B00, 12},
    {0x523BD0, 16},
    {0x523CD0, 4},
    {0x523D60, 4},
    {0x523E40, 16},
    {0x524D00, 4},
    {0x524EA0, 4},
    {0x55C690, 8},
    {0x55C790, 24},
    {0x55C950, 4},
    {0x567C10, 4},
    {0, 0},
};
}  // namespace

const TranslatedPops* bulk_pops_table() { return bulk_pops; }

namespace {
// Lookups in the set's own table bisect.
const bool registered = [] {
    std::size_t n = 0;
    while (bulk_functions[n].routine != nullptr) ++n;
    translated_register_static_table(bulk_functions, n);
    return true;
}();
}  // namespace

}  // namespace velora::platform
