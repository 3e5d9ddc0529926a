// The network set's cases of the strings, pointer arrays and path helpers,
// over the bulk set's copies.
#include "bulk_over_network.h"

#define NetworkTest BulkOverNetworkTest
#include "../network/netlib_strings_test.cpp"
#undef NetworkTest
