// The network set's cases of the address records, the bounded codec, the
// address arrays and the endpoint's wire form, over the bulk set's copies.
#include "bulk_over_network.h"

#define NetworkTest BulkOverNetworkTest
#define AddressTest BulkAddressTest
#include "../network/netlib_address_test.cpp"
#undef NetworkTest
#undef AddressTest
