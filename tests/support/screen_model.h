// The colour handheld's screen as Colour Correction models it, from its
// published formula: what the picture tests expect a corrected colour to be.
#pragma once

struct Rgb {
    int Red, Green, Blue;
};

// The 8-bit colour shown for 5-bit channels.
inline Rgb Corrected(int r, int g, int b) {
    auto to8 = [](int sum) { return (sum > 960 ? 960 : sum) >> 2; };
    return {to8(26 * r + 4 * g + 2 * b), to8(24 * g + 8 * b), to8(6 * r + 4 * g + 22 * b)};
}
