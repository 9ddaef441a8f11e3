// PLACEHOLDER until the sequencer lands.
#include "core/lcd_sequencer.h"
const ModeStep ModeTable[MODE_TABLE_SIZE] = {};
void LcdSequencerPass() {}
