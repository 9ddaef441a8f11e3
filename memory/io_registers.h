// The interrupt request, and the dispatch of the I/O registers whose writes
// have side effects to their devices' homes (core/divider.h, core/timer.h,
// core/serial_shifter.h, core/lcd_sequencer.h, memory/joypad_register.h,
// memory/oam_dma.h; the colour machine's VRAM transfer, memory/vram_transfer.h,
// is reached by the bus itself).
#pragma once

#include <cstdint>

// Sets the IF bit of `mask` if IE holds it.
void RequestInterrupt(uint8_t mask);

// The side effect of a program's write to a register in 0xFF00-0xFF49; may
// replace the value that the bus then stores.
void WriteIoRegister(uint16_t address, uint8_t& value);

// Reads of BCPD (0xFF69) and OCPD (0xFF6B) on the colour machine.
uint8_t ReadPaletteDataRegister(uint16_t address);
