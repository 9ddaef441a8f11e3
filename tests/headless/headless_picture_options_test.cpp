// zolvo-headless --colour-correction and --frame-blending: they change the
// screenshot only, as the desktop program's options change what it shows;
// --frame-hash stays on the raw picture.
#include <gtest/gtest.h>

#include <png.h>

#include <string>
#include <vector>

#include "support/test_support.h"

#ifdef ZOLVO_HEADLESS

namespace {

struct Shot {
    std::vector<uint8_t> Rgb;  // 160 x 144, red, green, blue
    std::string Hash;          // the --frame-hash line
};

std::vector<uint8_t> ReadPng(const std::string& path) {
    std::vector<uint8_t> rgb;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return rgb;
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (image.width != 160 || image.height != 144 || !png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        rgb.clear();
    return rgb;
}

// The demo (it moves every frame) after `frames` frames, in 8-8-8.
Shot RunDemo(int frames, const std::string& options) {
    std::string png = TempDir() + "/shot.png";
    std::string demo = std::string(ZOLVO_BINARY_DIR) + "/demo/zolvo-demo.gbc";
    RunResult run = RunHeadless("'" + demo + "' --no-save --frames " + std::to_string(frames) + " --screenshot '" + png +
                                "' --frame-hash " + options);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    std::string hash = run.Out;
    while (!hash.empty() && hash.back() == '\n') hash.pop_back();
    hash = hash.substr(hash.rfind('\n') + 1);
    return {ReadPng(png), hash};
}

int Corrected(int sum) { return (sum > 960 ? 960 : sum) >> 2; }

}  // namespace

TEST(HeadlessPictureOptions, ScreenshotShowsTheOptionsAndTheHashStaysRaw) {
    Shot before = RunDemo(119, "");
    Shot raw = RunDemo(120, "");
    ASSERT_EQ(raw.Rgb.size(), 160u * 144 * 3);
    ASSERT_NE(before.Rgb, raw.Rgb) << "the demo should move between the two frames";

    // Colour correction by the screen model, from the raw 5-bit channels.
    Shot corrected = RunDemo(120, "--colour-correction");
    EXPECT_EQ(corrected.Hash, raw.Hash);
    ASSERT_EQ(corrected.Rgb.size(), raw.Rgb.size());
    for (size_t i = 0; i < raw.Rgb.size(); i += 3) {
        int r = raw.Rgb[i] >> 3, g = raw.Rgb[i + 1] >> 3, b = raw.Rgb[i + 2] >> 3;
        ASSERT_EQ(corrected.Rgb[i], Corrected(26 * r + 4 * g + 2 * b)) << i / 3;
        ASSERT_EQ(corrected.Rgb[i + 1], Corrected(24 * g + 8 * b)) << i / 3;
        ASSERT_EQ(corrected.Rgb[i + 2], Corrected(6 * r + 4 * g + 22 * b)) << i / 3;
    }

    // Blending: the last frame averaged with the one before it.
    Shot blended = RunDemo(120, "--frame-blending");
    EXPECT_EQ(blended.Hash, raw.Hash);
    ASSERT_EQ(blended.Rgb.size(), raw.Rgb.size());
    for (size_t i = 0; i < raw.Rgb.size(); ++i) ASSERT_EQ(blended.Rgb[i], (raw.Rgb[i] + before.Rgb[i]) / 2) << i;
}

#endif
