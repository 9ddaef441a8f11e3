/*
 * Sets up each unit test's surroundings. Recorded gathers what the platform callbacks receive.
 * FreshMachine rebuilds the global Machine in place and points Platform at those callbacks. The
 * remaining helpers build cartridge images, give each test its own folder under the build tree,
 * and run the headless program with its output captured.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

#include "core/machine_state.h"
#include "door/rewind_history.h"
#include "core/platform.h"
#include "door/machine_door.h"
#include "memory/cartridge.h"

RecordingPlatform Recorded;

namespace {
// Each callback copies what it is given, so the caller's text need not outlive the call.
void RecordCaption(const char* text) { Recorded.Captions.emplace_back(text); }
void RecordPresent(void*) { ++Recorded.FramesPresented; }
void RecordLoadFailure(const char* message) { Recorded.LoadFailures.emplace_back(message); }
void RecordSerial(uint8_t value) { Recorded.SerialBytes.push_back(value); }
}  // namespace

void FreshMachine() {
    UnloadCartridge();  // the door forgets the cartridge too (its bank count, a recording)
    Opcode* table[512];
    Opcode* consoleTable[512];
    std::memcpy(table, Machine.OpcodeTable, sizeof table);  // the opcode objects outlive a test
    std::memcpy(consoleTable, Machine.ConsoleOpcodeTable, sizeof consoleTable);
    // An explicit destructor followed by placement new resets every field to MachineState's
    // defaults while the global keeps its address. The two 512-entry tables are copied out first
    // and back afterwards, so opcode pointers filled in earlier survive the reset.
    Machine.~MachineState();
    new (&Machine) MachineState();
    std::memcpy(Machine.OpcodeTable, table, sizeof table);
    std::memcpy(Machine.ConsoleOpcodeTable, consoleTable, sizeof consoleTable);
    SetMachineModel(MODEL_ZOLVO);  // and no model waits for a load
    SetRewindSeconds(0);
    ClearRewindHistory();
    // Recorded is emptied and Platform reset to its defaults before the four recorders are set;
    // any other service keeps the PlatformServices default.
    Recorded = RecordingPlatform{};
    Platform = PlatformServices{};
    Platform.SetCaption = RecordCaption;
    Platform.PresentFrame = RecordPresent;
    Platform.ReportLoadFailure = RecordLoadFailure;
    Platform.SerialByteSent = RecordSerial;
}

std::vector<uint8_t> MakeRomImage(uint32_t banks, uint8_t typeCode, uint8_t romSizeCode,
                                  uint8_t ramSizeCode, const char* title, uint8_t colourFlag) {
    std::vector<uint8_t> image(size_t(banks) * 16384);
    // Each byte holds its bank number truncated to 8 bits: byte 0x4000 reads 1, and bank 256 would
    // read 0 again.
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i / 16384);
    // Clears 0x100 to 0x14F. A title shorter than 16 characters is therefore zero-padded, and one
    // of 16 or more is cut at 16 with no terminator.
    std::memset(&image[0x100], 0, 0x50);
    std::memcpy(&image[0x134], title, std::min<size_t>(std::strlen(title), 16));
    image[0x143] = colourFlag;
    image[0x147] = typeCode;
    image[0x148] = romSizeCode;
    image[0x149] = ramSizeCode;
    return image;
}

std::string TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test the folder is named zolvo. A '/' in a parameterised test's name
    // becomes '_' so the name stays one path component.
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "zolvo";
    for (char& c : name)
        if (c == '/') c = '_';
    // Inside the build tree, so that test runs of two build trees never share files.
    auto dir = std::filesystem::path(ZOLVO_BINARY_DIR) / "test-files" / name;
    // The folder is wiped only on the first call for a given test name; later calls in the same
    // test return it with its files intact.
    static std::string prepared;  // emptied once per test, then reused
    if (prepared != dir.string()) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        prepared = dir.string();
    }
    return dir.string();
}

std::string WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = TempDir() + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

std::string TestRomPath(const std::string& name) { return std::string(ZOLVO_ROM_DIR) + "/" + name + ".gb"; }

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#ifdef ZOLVO_HEADLESS
RunResult RunHeadless(const std::string& args) {
    std::string errPath = TempDir() + "/stderr.txt";
    // The program path and the stderr file are wrapped in single quotes, and `args` is pasted in
    // unchanged.
    std::string command = std::string("'") + ZOLVO_HEADLESS + "' " + args + " 2>'" + errPath + "'";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    // If the pipe cannot be opened, the result keeps ExitCode -1 and empty output.
    if (!pipe) return result;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.Out.append(buffer, got);
    int status = pclose(pipe);
    // A run ended by a signal reports -1 rather than an exit code.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Err = ReadText(errPath);
    return result;
}
#endif
