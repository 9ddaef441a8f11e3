// PLACEHOLDER until the I/O registers land.
#include "memory/io_registers.h"
void RequestInterrupt(uint8_t) {}
void WriteIoRegister(uint16_t, uint8_t&) {}
void WriteHdma5(uint8_t&) {}
uint8_t ReadPaletteDataRegister(uint16_t) { return 0; }
void HdmaHBlankStep() {}
