/*
 * Keeps one append-only text file per SDK name and builds JSON string literals for its lines.
 * Append opens the file afresh for each line, so no stream stays open between calls.
 */
#include "platform/AnalyticsSdkLog.h"

#include <cstdio>
#include <fstream>

#include "engine/Application.h"

namespace Platform {

std::string AnalyticsSdkLog::PathOf(std::string_view sdk) {
    const std::string& folder = Engine::Application::PersistentDataPath();
    // Without a data folder the path is relative to the working directory, for example
    // "attribution_sdk.jsonl".
    return (folder.empty() ? std::string() : folder + "/") + std::string(sdk) + "_sdk.jsonl";
}

void AnalyticsSdkLog::Append(std::string_view sdk, const std::string& jsonLine) {
    std::ofstream out(PathOf(sdk), std::ios::app | std::ios::binary);
    if (!out) return;
    out << jsonLine << '\n';
}

std::string AnalyticsSdkLog::Quote(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('"');
    return out;
}

}  // namespace Platform
