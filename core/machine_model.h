// The machine models a cartridge can run on. The Zolvo model is this
// program's own machine (docs/machine-model.md) and the default; the console
// model follows the console as publicly documented (docs/console-model.md).
// Each device keeps both behaviours in its own home; the loop and the
// instruction set are built once per model from one source (a template
// parameter), and the door picks the loop by Machine.Model. A further model
// is one more value here and one more instantiation there.
#pragma once

#include <cstdint>

enum MachineModel : uint8_t {
    MODEL_ZOLVO = 0,
    MODEL_CONSOLE = 1,
};
constexpr int MODEL_COUNT = 2;

// The model's name as messages and the command line use it: "zolvo", "console".
inline const char* MachineModelName(uint8_t model) { return model == MODEL_CONSOLE ? "console" : "zolvo"; }
