// The network set's cases of the library objects' destructors, over the bulk set's copies.
#include "bulk_over_network.h"

#define NetworkTest BulkOverNetworkTest
#define ObjectsTest BulkObjectsTest
#define DigestTest BulkDigestTest
#include "../network/netlib_objects_test.cpp"
#undef NetworkTest
#undef ObjectsTest
#undef DigestTest
