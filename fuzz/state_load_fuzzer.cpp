// Feeds arbitrary bytes to the machine state loader. The first byte's low
// three bits say what the rest is:
//
//   0  a whole state file, of any version
//   1  patches to a good version 1 file (the body as it is)
//   2  patches to the good state's body, packed into a file of the good
//      state's version here
//   3  patches to the good file as saved (its header and packed bytes)
//   4  a whole input recording (door/input_recording.h), taken to be replayed
//   5  patches to a good input recording
//
// and bit 3 the machine model it is fed to, with its own good state: clear
// for the Zolvo model (version 2 states, version 1 recordings), set for the
// console model (version 3 states, version 2 recordings). The good version 1
// file is the Zolvo model's in both, so the console model sees it refused.
//
// A patch is 4 bytes: a 3-byte offset into what it changes and the byte to
// put there. Either way the file's CRC-32 is made right here, so that the
// fuzzer gets past the checksum to the checks of the header, of the packing
// and of every field. A refused state must leave the machine as it was; an
// accepted one must run, and the good state must then load again.
//
// Between inputs the machine always holds the good state of its model: it
// starts there, a change of model loads the cartridge again in the other and
// takes its good state, a refused input must leave it there, and after an accepted one the good state
// is loaded again (and checked to be the same machine). So "as it was" is the
// good state's body, and an input costs no save of a whole file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/crc32.h"
#include "door/input_recording.h"
#include "door/machine_door.h"
#include "core/platform.h"
#include "support/state_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int PASSES_AFTER_A_LOAD = 2000;

void Expect(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

struct GoodState {
    Bytes File;  // as saved: version 2, or 3 in the console model
    Bytes Body;
    Bytes Recording;  // starting at the good state
};

// A small cartridge that keeps the LCD on and loops.
Bytes FuzzCartridge() {
    Bytes rom(0x8000, 0x00);
    const uint8_t loop[] = {0x18, 0xFE};  // JR -2
    std::memcpy(&rom[0x100], loop, sizeof loop);
    std::memcpy(&rom[0x134], "FUZZSTATE", 9);
    rom[0x147] = 0x1B;  // MBC5 with RAM and battery: banks to select
    rom[0x149] = 0x03;
    return rom;
}

// The cartridge loaded afresh in `model`.
void LoadInModel(uint8_t model) {
    static const Bytes rom = FuzzCartridge();
    SetMachineModel(model);
    Expect(LoadCartridgeBytes(rom.data(), rom.size()), "the cartridge loads");
}

// The cartridge run for a frame in `model`, and its good files.
GoodState MakeGoodState(uint8_t model) {
    LoadInModel(model);
    RunUntilNextFrame();
    GoodState good;
    good.File = SaveStateBytes();
    SaveStateBody(good.Body);
    Expect(StateFileBody(good.File) == good.Body, "the saved file holds the machine's body");
    InputRecording recording;
    recording.Model = model;
    recording.State = good.File;
    recording.Changes = {{3, 0x01}, {40, 0x80}, {41, 0x00}};
    recording.Passes = 5000;
    good.Recording = EncodeRecording(recording);
    return good;
}

// Both models' good states; the machine is left in the Zolvo model's.
struct GoodStates {
    GoodState Model[MODEL_COUNT];
    Bytes Version1;  // the Zolvo model's good state as a version 1 file
};

GoodStates MakeGoodStates() {
    Platform = PlatformServices{};
    SetFramePixelFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    StartMachine();
    GoodStates good;
    good.Model[MODEL_CONSOLE] = MakeGoodState(MODEL_CONSOLE);
    good.Model[MODEL_ZOLVO] = MakeGoodState(MODEL_ZOLVO);
    good.Version1 = MakeStateFile(1, good.Model[MODEL_ZOLVO].File, good.Model[MODEL_ZOLVO].Body);
    return good;
}

// The machine in `model` at its good state.
void UseModel(uint8_t model, const GoodState& good) {
    if (CurrentMachineModel() == model) return;
    LoadInModel(model);
    std::string why;
    Expect(LoadStateBytes(good.File.data(), good.File.size(), &why), "the good state loads in its model");
}

void Patch(Bytes& target, const uint8_t* patches, size_t size) {
    if (target.empty()) return;
    for (size_t i = 0; i + 4 <= size; i += 4) {
        size_t offset = (size_t(patches[i]) | size_t(patches[i + 1]) << 8 | size_t(patches[i + 2]) << 16) % target.size();
        target[offset] = patches[i + 3];
    }
}

void FixRecordingCrc(Bytes& file) {
    if (file.size() < 4) return;
    uint32_t crc = Crc32(file.data(), file.size() - 4);
    for (int i = 0; i < 4; ++i) file[file.size() - 4 + size_t(i)] = uint8_t(crc >> (8 * i));
}

// A recording is replayed as the headless runner does, up to a bound; then the
// good state and the live keys are back.
void TryRecording(Bytes& file, const GoodState& good, Bytes& body) {
    FixRecordingCrc(file);
    uint64_t passes = 0, hash = 0;
    std::string why;
    if (!StartReplay(file.data(), file.size(), &passes, &hash, &why)) {
        Expect(!why.empty(), "a refusal says why");
        Expect(KeysAreLive(), "a refused recording leaves the keys live");
        SaveStateBody(body);
        Expect(body == good.Body, "a refused recording leaves the machine as it was");
        return;
    }
    RunPasses(passes < PASSES_AFTER_A_LOAD ? passes : PASSES_AFTER_A_LOAD);
    ReturnToLiveKeys();
    Expect(LoadStateBytes(good.File.data(), good.File.size(), &why), "the good state loads again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const GoodStates goods = MakeGoodStates();
    // Kept from input to input: the bodies and files here are hundreds of KB.
    static Bytes state;
    static Bytes body;
    if (size == 0) return 0;

    const uint8_t model = (data[0] & 8) ? MODEL_CONSOLE : MODEL_ZOLVO;
    const GoodState& good = goods.Model[model];
    UseModel(model, good);
    const uint8_t* rest = data + 1;
    size_t restSize = size - 1;
    if ((data[0] & 7) >= 4) {
        state.assign(rest, rest + restSize);
        if (data[0] & 1) {
            state = good.Recording;
            Patch(state, rest, restSize);
        }
        TryRecording(state, good, body);
        return 0;
    }
    switch (data[0] & 3) {
    case 0:
        state.assign(rest, rest + restSize);
        break;
    case 1:
        state = goods.Version1;
        Patch(state, rest, restSize);
        break;
    case 2:
        body = good.Body;
        Patch(body, rest, restSize);
        {
            const Bytes packed = MakeStateFile(model == MODEL_ZOLVO ? 2 : 3, good.File, body);
            state.assign(packed.begin(), packed.end());  // keeps the large buffer
        }
        break;
    default:
        state = good.File;
        Patch(state, rest, restSize);
        break;
    }
    FixStateCrc(state);

    std::string why;
    if (!LoadStateBytes(state.data(), state.size(), &why)) {
        Expect(!why.empty(), "a refusal says why");
        SaveStateBody(body);
        Expect(body == good.Body, "a refused state leaves the machine as it was");
        return 0;
    }
    RunPasses(PASSES_AFTER_A_LOAD);
    Expect(LoadStateBytes(good.File.data(), good.File.size(), &why), "the good state loads again");
    SaveStateBody(body);
    Expect(body == good.Body, "the good state gives the machine it was saved from");
    return 0;
}
