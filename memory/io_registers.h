// I/O registers with side effects, the interrupt request, and the two DMA engines.
#pragma once

#include <cstdint>

// Sets the IF bit of `mask` if IE holds it.
void RequestInterrupt(uint8_t mask);

// The side effect of a program's write to a register in 0xFF00-0xFF49; may
// replace the value that the bus then stores.
void WriteIoRegister(uint16_t address, uint8_t& value);

// The colour machine's VRAM transfer register (0xFF55); may replace the value.
void WriteHdma5(uint8_t& value);

// Reads of BCPD (0xFF69) and OCPD (0xFF6B) on the colour machine.
uint8_t ReadPaletteDataRegister(uint16_t address);

// One block of an HBlank-paced VRAM transfer, at the start of each HBlank.
void HdmaHBlankStep();

struct StateStream;
// The VRAM transfer in progress and the joypad lines, for saved states.
void WalkIoState(StateStream& s);
