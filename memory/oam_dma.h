// OAM DMA: a program's write of DMA (0xFF46) copies 160 bytes from the page
// it names into OAM. The copy completes within the writing instruction and
// costs the processor no time, so the engine keeps no state between passes.
#pragma once

#include <cstdint>

// The write of `page` to DMA; the bus stores the value as written.
void WriteOamDma(uint8_t page);
