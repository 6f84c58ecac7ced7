// The web module (libbonk_curl.so): the libcurl transport and, through libcurl, the TLS, HTTP/2, name and
// authentication libraries it brings. The program loads it when the first request goes out, so a run that
// sends none never maps them.
#include "engine/web/CurlTransport.h"

/// The module's one entry point, looked up by WebRequests::Transport.
extern "C" __attribute__((visibility("default"))) Engine::WebTransport* BonkCreateCurlTransport() {
    return new Engine::CurlTransport();
}
