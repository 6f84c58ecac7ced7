// An analytics page file as the storage reads it back: a page that is a JSON array becomes the analytics
// request's arguments (the events kept as they are); anything else is refused.
#include <cstdint>
#include <string>

#include "core/JsonSerializer.h"
#include "fuzz/FuzzCheck.h"
#include "server/ServerAnalytics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    bool ok = false;
    const ZDCore::Utils::JsonValue page = ZDCore::Utils::JsonSerializer::JsonDecode(input, ok);
    if (!ok || !page.IsList()) return 0;
    ZDServer::Requests::AnalyticsOptions options(page.AsList(), false);
    ZDCore::Utils::JsonTable args;
    options.UpdateArgs(args);
    if (!ZDCore::Utils::JsonSerializer::JsonEncode(ZDCore::Utils::JsonValue(args)))
        BonkFuzz::Fail("analytics_page", "the request arguments of a page cannot be encoded", input);
    return 0;
}
