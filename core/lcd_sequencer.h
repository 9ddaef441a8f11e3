// The LCD timing sequencer.
#pragma once

#include <cstdint>

struct ModeStep {
    uint16_t Mode;  // 0 HBlank, 1 VBlank line, 2 OAM search, 3 pixel transfer, 9 end
    uint8_t Line;
    uint8_t Pad;
};

constexpr int MODE_TABLE_SIZE = 443;
extern const ModeStep ModeTable[MODE_TABLE_SIZE];

// The sequencer's part of a pass, when the LCD is off or its step is due:
// the LCD-off count, or the next step of the frame (core/clocked_units.h,
// LcdSequencer::Act).
void LcdSequencerPass();

struct StateStream;
// The sequencer's place in the frame, for saved states.
void WalkLcdState(StateStream& s);
