// The network set's cases of the hash object, random source and the small
// value routines, over the bulk set's copies.
#include "bulk_over_network.h"

#define NetworkTest BulkOverNetworkTest
#define ClientFixture BulkClientFixture
#define ValuesTest BulkValuesTest
#include "../network/netlib_values_test.cpp"
#undef NetworkTest
#undef ClientFixture
#undef ValuesTest
