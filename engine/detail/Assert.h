#pragma once
// Programmer-error checks of the engine: the message names the fix. Always on; a failed check prints
// to stderr (whether or not logging is enabled) and aborts, because continuing would corrupt the world.
#include <cstdio>
#include <cstdlib>

#define ENGINE_ASSERT(cond, message)                                                         \
    do {                                                                                      \
        if (!(cond)) {                                                                        \
            std::fprintf(stderr, "engine: %s (%s:%d)\n", message, __FILE__, __LINE__);        \
            std::abort();                                                                     \
        }                                                                                     \
    } while (0)
