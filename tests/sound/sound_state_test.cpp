// The sound unit's state goes with a saved machine: what is loaded back plays
// on exactly as the original does.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/machine_state.h"
#include "core/state_stream.h"
#include "sound/sound_analysis.h"
#include "sound/sound_state_walk.h"
#include "sound/sound_unit.h"

TEST(SoundState, SavedAndLoadedStatePlaysOnTheSame) {
    using namespace sound_tests;
    // Every channel busy, with a sweep and envelopes in progress.
    Script s = {{0x24, 0x57}, {0x25, 0xDB}, {0x10, 0x2A}, {0x11, 0x81}, {0x12, 0xF3}, {0x13, 0x40}, {0x14, 0xC6},
                {0x16, 0x40}, {0x17, 0x1A}, {0x19, 0x85}, {0x1A, 0x80}, {0x1C, 0x40}, {0x1E, 0x86},
                {0x21, 0xB1}, {0x22, 0x49}, {0x23, 0x80}};
    PlayScript(s, 7);
    std::vector<uint8_t> saved;
    StateStream out = SavingStream(saved);
    WalkSoundState(out);

    SoundState original = Machine.Sound;
    Machine.Sound = SoundState{};
    StateStream in = LoadingStream(saved.data(), saved.size());
    WalkSoundState(in);
    EXPECT_FALSE(in.Failed);
    EXPECT_EQ(in.Position, saved.size());

    // Run both on by the same time, with the same write, and compare every field.
    SoundState loaded = Machine.Sound;
    for (SoundState* state : {&original, &loaded}) {
        state->Clock += 123456;
        SoundRegisterWrite(*state, 0xFF21, 0x00);
        state->Clock += 654321;
        RunSound(*state, SoundNow(*state));
    }
    std::vector<uint8_t> a, b;
    Machine.Sound = original;
    StateStream sa = SavingStream(a);
    WalkSoundState(sa);
    Machine.Sound = loaded;
    StateStream sb = SavingStream(b);
    WalkSoundState(sb);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, saved);  // and it did move
}
