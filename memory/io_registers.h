// The interrupt request, and the dispatch of the I/O registers whose writes
// have side effects to their devices' homes (core/divider.h, core/timer.h,
// core/serial_shifter.h, core/lcd_sequencer.h, memory/joypad_register.h,
// memory/oam_dma.h; the colour machine's VRAM transfer, memory/vram_transfer.h,
// is reached by the bus itself).
#pragma once

#include <cstdint>

// Sets the IF bit of `mask`: in the Zolvo model only if IE holds it, in the
// console model whatever IE holds.
void RequestInterrupt(uint8_t mask);

// The side effect of a program's write to a register in 0xFF00-0xFF49; may
// replace the value that the bus then stores.
void WriteIoRegister(uint16_t address, uint8_t& value);

// Reads of BCPD (0xFF69) and OCPD (0xFF6B) on the colour machine.
uint8_t ReadPaletteDataRegister(uint16_t address);

// A program's write to 0xFF00-0xFF7F in the console model, the units up to
// date: returns true if the register's home took the write whole; false
// leaves it to the bus, as in the Zolvo model.
bool WriteIoRegisterConsole(uint16_t address, uint8_t value);

// What a program reads from 0xFF00-0xFF7F in the console model, once the
// clocked units are up to date: the keys live at P1, and every register's
// unused bits as 1, by the machine kind.
uint8_t ReadIoRegisterConsole(uint16_t address);

// In the console model, the writes WriteIoRegisterConsole drops: on the
// monochrome console, every colour register's (0xFF4D-0xFF77), so they keep
// reading 0xFF.
bool ConsoleIgnoresIoWrite(uint16_t address);
