// The backend tests' server-process fixture, compiled into the client-against-server suite too (one
// implementation of starting nimbo-server on a free port with a temporary database).
#include "tests/backend/ServerProcess.cpp"
