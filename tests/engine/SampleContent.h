#pragma once
// The sample promotion content (scripts/make_promo_content.sh): two 2 s clips at 640 × 360 (H.264 in MP4,
// VP9 in WebM) and a PNG, made once into build/sample-content and reused by later runs.
#include <cstdlib>
#include <string>

namespace BonkTest {

/// The sample content folder, made on first use in this process; empty when the script failed (no ffmpeg).
inline const std::string& SampleContentDir() {
    static const std::string dir = [] {
        const std::string out = std::string(BONK_SOURCE_DIR) + "/build/sample-content";
        const std::string command = std::string(BONK_SOURCE_DIR) + "/scripts/make_promo_content.sh '" + out + "' >/dev/null";
        return std::system(command.c_str()) == 0 ? out : std::string();
    }();
    return dir;
}

}  // namespace BonkTest
