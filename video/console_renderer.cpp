#include "video/console_renderer.h"

#include "core/machine_state.h"
#include "core/state_stream.h"
#include "video/renderer.h"

// Until the console model draws by its own rules, a line is drawn by the
// Zolvo model's renderer when it is finished.
void ConsoleFrameStarts() {}
void ConsoleLineStarts(uint8_t) {}
void ConsoleDrawLineTo(int) {}
void ConsoleFinishLine() {
    uint8_t line = Machine.MemoryImage[REG_LY];
    for (uint16_t column = 0; column <= 20; ++column) RenderTileColumn(line, column);
    FinishScanline(line);
}
int ConsoleLineObjectCount() { return 0; }
uint8_t ConsoleLineObjectX(int) { return 0; }
int ConsoleWindowStartX() { return -1; }
void WalkConsoleRendererState(StateStream&) {}
