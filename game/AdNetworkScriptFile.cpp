/*
 * Turns JSON text into an ad network script, stopping at the first entry it cannot accept. Load
 * reads the whole file and hands the text to Parse, which walks the root's members and passes each
 * ad kind's object to ReadKind; both rely on the small number readers for type and range. A
 * refusal starts in Fail, which sets the message, and the false result travels back up the calls.
 * Values gather in a local script that starts from the defaults and reaches the caller only once
 * the whole document is accepted.
 */
#include "game/AdNetworkScriptFile.h"

#include <fstream>
#include <sstream>

#include "core/Json.h"
#include "core/JsonSerializer.h"

namespace {

using ZDCore::Utils::JsonTable;
using ZDCore::Utils::JsonValue;

// Returns false in every case, so a caller can set the message and refuse in one return statement.
bool Fail(std::string& error, const std::string& text) {
    error = text;
    return false;
}

// Both bounds are inclusive, and out is written only on success, so a refused value leaves it as
// it was.
bool ReadNumber(const JsonValue& value, const std::string& key, double min, double max, double& out, std::string& error) {
    if (!value.IsNumber()) return Fail(error, "\"" + key + "\" must be a number");
    const double number = value.GetDouble();
    if (number < min || number > max)
        return Fail(error, "\"" + key + "\" must lie between " + std::to_string(min) + " and " + std::to_string(max));
    out = number;
    return true;
}

bool ReadInt(const JsonValue& value, const std::string& key, int& out, std::string& error) {
    double number = 0;
    // The 1e9 ceiling fits a 32-bit int, so the cast below cannot overflow. The cast drops a
    // fraction: 2.7 is stored as 2.
    if (!ReadNumber(value, key, 0, 1e9, number, error)) return false;
    out = static_cast<int>(number);
    return true;
}

bool ReadRate(const JsonValue& value, const std::string& key, float& out, std::string& error) {
    double number = 0;
    if (!ReadNumber(value, key, 0, 1, number, error)) return false;
    out = static_cast<float>(number);
    return true;
}

// Writes into kind member by member, so a failure midway leaves the earlier members changed; Parse
// therefore passes a part of its local script. Messages carry the full path, such as
// "rewarded.fillRate".
bool ReadKind(const JsonValue& value, const std::string& name, Platform::AdKindScript& kind, std::string& error) {
    if (!value.IsTable()) return Fail(error, "\"" + name + "\" must be an object");
    for (const auto& [key, member] : value.AsTable()) {
        const std::string path = name + "." + key;
        bool ok = true;
        if (key == "fillRate") {
            ok = ReadRate(member, path, kind.fillRate, error);
        } else if (key == "showFailRate") {
            ok = ReadRate(member, path, kind.showFailRate, error);
        } else if (key == "latencyMs") {
            if (member.IsList()) {
                const auto& list = member.AsList();
                if (list.size() != 2) return Fail(error, "\"" + path + "\" must be a number or [min, max]");
                ok = ReadInt(list[0], path, kind.latencyMinMs, error) && ReadInt(list[1], path, kind.latencyMaxMs, error);
            } else {
                ok = ReadInt(member, path, kind.latencyMinMs, error);
                // A single number becomes a range of zero width: 300 sets both ends to 300.
                kind.latencyMaxMs = kind.latencyMinMs;
            }
        } else if (key == "loadErrorCode") {
            ok = ReadInt(member, path, kind.loadErrorCode, error);
        } else if (key == "showErrorCode") {
            ok = ReadInt(member, path, kind.showErrorCode, error);
        } else if (key == "loadErrorText" || key == "showErrorText") {
            if (!member.IsString()) return Fail(error, "\"" + path + "\" must be a string");
            (key == "loadErrorText" ? kind.loadErrorText : kind.showErrorText) = member.AsString();
        } else if (key == "durationMs") {
            ok = ReadInt(member, path, kind.durationMs, error);
        } else if (key == "neverEnds") {
            if (!member.IsBool()) return Fail(error, "\"" + path + "\" must be true or false");
            kind.neverEnds = member.AsBool();
        } else {
            return Fail(error, "unknown key \"" + path + "\"");
        }
        // Covers the branches that keep their reader's result in ok; the others return their error
        // directly.
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool AdNetworkScriptFile::Parse(const std::string& text, Platform::AdNetworkScript& out, std::string& error) {
    bool decoded = false;
    const JsonValue root = ZDCore::Utils::JsonSerializer::JsonDecode(text, decoded);
    if (!decoded || !root.IsTable()) return Fail(error, "not a JSON object");
    Platform::AdNetworkScript script;
    for (const auto& [key, member] : root.AsTable()) {
        if (key == "seed") {
            double seed = 0;
            // The upper bound is the largest uint32_t, which a double holds exactly, so the cast
            // stays in range; 4294967296 is refused.
            if (!ReadNumber(member, key, 0, 4294967295.0, seed, error)) return false;
            script.seed = static_cast<uint32_t>(seed);
        } else if (key == "interstitial" || key == "rewarded" || key == "banner") {
            auto& kind = key == "interstitial" ? script.interstitial : key == "rewarded" ? script.rewarded : script.banner;
            if (!ReadKind(member, key, kind, error)) return false;
        } else if (key == "rewardTiming") {
            // A value that is not a string becomes empty text, matches none of the names and so
            // gets the same message as a misspelt one.
            const std::string timing = member.IsString() ? member.AsString() : "";
            if (timing == "before_close") {
                script.rewardTiming = Platform::RewardTiming::BeforeClose;
            } else if (timing == "after_close") {
                script.rewardTiming = Platform::RewardTiming::AfterClose;
            } else if (timing == "never") {
                script.rewardTiming = Platform::RewardTiming::Never;
            } else {
                return Fail(error, "\"rewardTiming\" must be \"before_close\", \"after_close\" or \"never\"");
            }
        } else if (key == "rewardDelayMs") {
            if (!ReadInt(member, key, script.rewardDelayMs, error)) return false;
        } else if (key == "cappedPlacements") {
            if (!member.IsList()) return Fail(error, "\"cappedPlacements\" must be a list of placement names");
            for (const JsonValue& name : member.AsList()) {
                if (!name.IsString()) return Fail(error, "\"cappedPlacements\" must be a list of placement names");
                script.cappedPlacements.push_back(name.AsString());
            }
        } else {
            return Fail(error, "unknown key \"" + key + "\"");
        }
    }
    // Must stay after the loop: an earlier return leaves the caller's script untouched.
    out = std::move(script);
    return true;
}

bool AdNetworkScriptFile::Load(const std::string& path, Platform::AdNetworkScript& out, std::string& error) {
    // Binary mode hands the bytes to the decoder without line-ending translation.
    std::ifstream file(path, std::ios::binary);
    if (!file) return Fail(error, "cannot read the ad network script " + path);
    std::ostringstream text;
    text << file.rdbuf();
    if (!Parse(text.str(), out, error)) {
        // Puts the path in front of Parse's message, giving for example: the ad network script
        // ads.json: not a JSON object.
        error = "the ad network script " + path + ": " + error;
        return false;
    }
    return true;
}
