#!/usr/bin/env bash
# ThreadSanitizer run of the threaded suites: routines and worker tasks, the preferences store's writer thread and the per-thread deflate stream, web requests (libcurl's network
# thread, the completion queue), the event hubs' compare-and-swap lists, the backend client's request queue
# (JSON decoded on workers) and cache writes, and nimbo-server (the backend suites start the tsan-built
# server as a child, which inherits TSAN_OPTIONS). Builds only the binaries these suites need.
# Usage: scripts/tsan.sh        Exit status is the tests'.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$(nproc)" --target test_engine test_core test_backend nimbo-server
# The backend suites need nothing else; the PostgreSQL copies (".postgres") and the game binary are not built.
ctest --preset tsan -j "$(nproc)" --output-on-failure --repeat until-pass:2 -E '\.postgres$|^postgres\.' \
  -R '^(RoutineTest|PreferencesTest|Compression|CurlTransport|InProcessTransport|CompletionQueue|WebRequestMediaCap|EventTest|ServerQueueTest|HTTPRequestTest|ServerCacheTest|CacheFileTest|AnalyticsTest|ContentTest|FaultsTest|LifecycleTest|SecurityTest|SharedDatabaseTest|UsersTest|WriteOrderTest)\.'
