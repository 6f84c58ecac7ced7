#pragma once
// The screenshot tests' tools: run the real binary with SDL's offscreen GL driver until it writes its PNG,
// load the picture, and measure the share of a region's pixels that pass a colour test (coarse checks that
// survive driver differences).
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "tests/engine/TempFolder.h"

namespace BonkTest {

/// A loaded RGB screenshot.
struct Picture {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> rgb{nullptr, stbi_image_free};

    const unsigned char* At(int x, int y) const { return rgb.get() + 3 * (y * width + x); }

    /// Share of the pixels in [x0,x1)×[y0,y1) (fractions of the picture, y from the top) that satisfy `test`.
    double Share(double x0, double y0, double x1, double y1,
                 const std::function<bool(int r, int g, int b)>& test) const {
        int hits = 0, all = 0;
        for (int y = int(y0 * height); y < int(y1 * height); ++y)
            for (int x = int(x0 * width); x < int(x1 * width); ++x, ++all) {
                const unsigned char* p = At(x, y);
                if (test(p[0], p[1], p[2])) ++hits;
            }
        return all ? double(hits) / all : 0.0;
    }
    /// Mean of every channel of every pixel (0..255).
    double Brightness() const {
        double sum = 0.0;
        for (int i = 0; i < 3 * width * height; ++i) sum += rgb.get()[i];
        return width * height > 0 ? sum / (3.0 * width * height) : 0.0;
    }
};

/// Runs bonkaroo with its data in `dir`, then `args`, and loads the screenshot it wrote at the end; `env`
/// goes in front of the command (e.g. "BONKAROO_ASSETS='...'").
inline Picture ShootGame(const TempFolder& dir, const std::string& args, const std::string& env = "") {
    const std::string binary = std::string(BONK_BINARY_DIR) + "/bonkaroo";
    const std::string png = dir.Path().string() + "/shot.png";
    // Mesa's software driver leaves one-time allocations behind when it is unloaded at exit, which a
    // sanitizer build reports as leaks in an unknown module; leak checks of our own code run elsewhere.
    const std::string command = env + " ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen '" + binary +
                                "' --data-dir '" + dir.Path().string() + "/data' " + args + " --screenshot '" + png +
                                "' >'" + dir.Path().string() + "/run.log' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    Picture picture;
    int channels = 0;
    picture.rgb.reset(stbi_load(png.c_str(), &picture.width, &picture.height, &channels, 3));
    return picture;
}

}  // namespace BonkTest
