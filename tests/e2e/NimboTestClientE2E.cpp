// The backend tests' protocol client, compiled into the end-to-end suite too (for its admin calls).
#include "tests/backend/NimboTestClient.cpp"
