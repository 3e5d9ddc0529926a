// The network set's cases of the hash routines through the library's entries,
// over the bulk set's copies.
#include "bulk_over_network.h"

#define NetworkTest BulkOverNetworkTest
#include "../network/netlib_crypto_test.cpp"
#undef NetworkTest
