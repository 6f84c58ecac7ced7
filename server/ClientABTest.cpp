/*
 * Reads A/B test definitions from JSON leniently: a wrong root is logged and refused, while
 * malformed entries inside it are passed over and the rest is kept.
 */
#include "server/ClientABTest.h"

#include <cmath>

#include "core/Debugger.h"
#include "core/JsonSerializer.h"
#include "engine/Resources.h"

namespace ZDServer::ClientAB {

std::optional<ClientABTestScriptable> ClientABTestScriptable::FromJson(std::string_view json) {
    bool ok = false;
    ZDCore::Utils::JsonValue root = ZDCore::Utils::JsonSerializer::JsonDecode(json, ok);
    // `tests` points into `root`, so `root` has to stay alive and unchanged until the loop ends.
    const ZDCore::Utils::JsonList* tests = ok && root.IsTable() ? root.AsTable().GetList("clientABTests") : nullptr;
    if (!tests) {
        ZDCore::Debugger::Warning("client A/B tests: the definitions are not a table with \"clientABTests\"",
                                  ZDCore::Subsystem::Server);
        return std::nullopt;
    }
    ClientABTestScriptable out;
    for (const auto& entry : *tests) {
        const ZDCore::Utils::JsonTable* t = entry.TryTable();
        if (!t) continue;
        ClientABTest test;
        test.optimusID = t->GetString("optimusID");
        test.assignPlayers = t->GetBool("assignPlayers", true);
        if (const ZDCore::Utils::JsonList* groups = t->GetList("groups")) {
            for (const auto& g : *groups) {
                const ZDCore::Utils::JsonTable* group = g.TryTable();
                // A skipped entry takes no index. ClientABTestSystem derives group letters from
                // positions, so the groups after it move up one letter.
                if (!group) continue;
                const ZDCore::Utils::JsonValue* weight = group->Find("weight");
                float w = weight && weight->IsNumber() ? weight->AsFloat() : 0.f;
                // NaN compares false with `< 0`, hence the separate finiteness test. The group is
                // kept with weight 0 so that later groups keep their letters.
                if (!std::isfinite(w) || w < 0.f) w = 0.f;
                test.groups.push_back(ClientABTestGroup{group->GetString("clientID"), w});
            }
        }
        out.clientABTests.push_back(std::move(test));
    }
    return out;
}

std::optional<ClientABTestScriptable> ClientABTestScriptable::Load(const std::string& resourcePath) {
    std::optional<std::string> text = Engine::Resources::LoadText(resourcePath);
    // Text that cannot be loaded gives nullopt without a warning from here; only FromJson logs.
    if (!text) return std::nullopt;
    return FromJson(*text);
}

}  // namespace ZDServer::ClientAB
