// Input recordings: what was played, with keys at any moment and going back
// on the way, plays again to the same machine, in either machine model;
// damaged files and those of the other model are refused.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/crc32.h"
#include "door/input_recording.h"
#include "door/machine_door.h"
#include "core/machine_state.h"
#include "door/rewind_history.h"
#include "door/save_state.h"
#include "memory/joypad_journal.h"
#include "support/test_support.h"
#include "output/frame_rgb.h"
#include "video/pixel_format.h"

namespace fs = std::filesystem;

namespace {

const std::string DEMO = ZOLVO_BINARY_DIR "/demo/zolvo-demo.gbc";

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void Start(const std::string& rom, int rewindSeconds, uint8_t model = MODEL_ZOLVO) {
    FreshMachine();
    SetMachineModel(model);
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    StartMachine();
    SetRewindSeconds(rewindSeconds);
    std::vector<uint8_t> image = ReadFile(rom);
    ASSERT_TRUE(LoadCartridgeBytes(image.data(), image.size()));
}

// The machine as a state holds it; with the live keys let go, since a state
// also keeps the keys held at the moment, which a replay ignores.
std::vector<uint8_t> Body() {
    for (int key = 0; key < 8; ++key) SetJoypadKey(key, false);
    std::vector<uint8_t> body;
    SaveStateBody(body);
    return body;
}

// Plays `frames` frames; at some frames a key changes at the frame's start,
// at others after 3000 of its passes, in the middle of the frame.
void Play(int firstFrame, int frames, int keyShift = 0) {
    for (int frame = firstFrame; frame < firstFrame + frames; ++frame) {
        int f = frame + keyShift;
        if (f % 7 == 0) SetJoypadKey(KEY_START, f % 14 == 0);
        if (f % 5 == 0) SetJoypadKey(KEY_RIGHT, f % 10 == 0);
        if (RunUntilNextFrame(3000).End == FRAME_LIMIT) {
            if (f % 3 == 0) SetJoypadKey(KEY_A, f % 6 == 0);
            RunUntilNextFrame();
        }
    }
}

// A recording written to `path`, replayed from a fresh start of the same
// cartridge: the replay ends where the recording ended, with its frame.
void ExpectReplayEndsAt(const std::string& rom, const std::string& path, const std::vector<uint8_t>& endBody,
                        uint8_t model = MODEL_ZOLVO) {
    Start(rom, 0, model);
    for (int key = 0; key < 8; ++key) SetJoypadKey(key, false);  // live keys that must not matter
    SetJoypadKey(KEY_B, true);
    std::vector<uint8_t> bytes = ReadFile(path);
    uint64_t passes = 0, hash = 0;
    std::string why;
    ASSERT_TRUE(StartReplay(bytes.data(), bytes.size(), &passes, &hash, &why)) << why;
    uint64_t run = 0;
    while (run < passes) {
        FrameRun r = RunUntilNextFrame(passes - run);
        ASSERT_GT(r.Passes, 0u);
        run += r.Passes;
    }
    EXPECT_EQ(run, passes);
    EXPECT_TRUE(Body() == endBody) << "the replay ended on another machine";
}

class InputRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = fs::temp_directory_path() / ("zolvo-recording-" + std::to_string(::getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override {
        for (int key = 0; key < 8; ++key) SetJoypadKey(key, false);
        EndMachine();
        SetRewindSeconds(0);
        SetMachineModel(MODEL_ZOLVO);
        fs::remove_all(Dir);
    }
    std::string File(const char* name) { return (Dir / name).string(); }
    fs::path Dir;
};

TEST_F(InputRecordingTest, ARecordingStartedMidGameReplaysToTheSameMachine) {
    struct Case {
        const char* Name;
        std::string Rom;
        int RewindSeconds;
    };
    const Case cases[] = {
        {"the demo, no rewind history", DEMO, 0},
        {"the demo, with the rewind history kept", DEMO, 60},
        {"colour, double speed, HBlank VRAM transfers", TestRomPath("state_corners"), 0},
        {"battery RAM", TestRomPath("battery_boots"), 0},
    };
    for (uint8_t model : {MODEL_ZOLVO, MODEL_CONSOLE})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + ", " + MachineModelName(model) + " model");
        Start(c.Rom, c.RewindSeconds, model);
        Play(0, 25);
        RunPasses(1234);  // the recording starts in the middle of a frame
        std::string why;
        ASSERT_TRUE(StartInputRecording(File("run.zrec"), &why)) << why;
        // Keys held since before the start, unchanged for a while.
        for (int i = 0; i < 4; ++i) RunUntilNextFrame();
        Play(25, 70);
        RunPasses(777);  // and ends in the middle of one
        std::vector<uint8_t> end = Body();
        ASSERT_TRUE(StopInputRecording(&why)) << why;
        ExpectReplayEndsAt(c.Rom, File("run.zrec"), end, model);
    }
}

TEST_F(InputRecordingTest, GoingBackWhileRecordingKeepsOnlyThePlayThatStayed) {
    Start(DEMO, 60);
    Play(0, 40);
    std::string why;
    ASSERT_TRUE(StartInputRecording(File("run.zrec"), &why)) << why;
    Play(40, 50);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(RewindOneFrame());
    Play(70, 30, 3);  // other keys than the first time
    // Going back stops at the recording's start, not at the oldest frame kept.
    int back = 0;
    while (RewindOneFrame()) ++back;
    EXPECT_EQ(back, 60);
    Play(40, 33, 5);
    std::vector<uint8_t> end = Body();
    ASSERT_TRUE(StopInputRecording(&why)) << why;
    ExpectReplayEndsAt(DEMO, File("run.zrec"), end);
}

TEST_F(InputRecordingTest, ARecordingWithoutAPathIsNumberedBesideTheCartridgeAndNeverOverwrites) {
    fs::copy_file(DEMO, Dir / "game.gbc");
    WriteFile(File("game-0001.zrec"), {1, 2, 3});
    std::string why;
    FreshMachine();
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    StartMachine();
    ASSERT_TRUE(LoadCartridgeFile(File("game.gbc").c_str(), &why)) << why;
    Play(0, 10);
    StartInputRecording(std::string(), &why);
    EXPECT_TRUE(IsRecordingInput());
    Play(10, 10);
    // Loading a state ends the recording first: what it recorded is kept.
    ASSERT_TRUE(SaveStateFile(File("game.ss1").c_str(), &why)) << why;
    RequestStateLoad(1);
    ServeHostRequests();
    EXPECT_FALSE(IsRecordingInput());
    EXPECT_EQ(ReadFile(File("game-0001.zrec")), (std::vector<uint8_t>{1, 2, 3}));
    std::vector<uint8_t> kept = ReadFile(File("game-0002.zrec"));
    InputRecording decoded;
    EXPECT_TRUE(DecodeRecording(kept.data(), kept.size(), decoded, &why)) << why;
    EXPECT_FALSE(fs::exists(Dir / "game-0003.zrec"));
}

// The bytes of a recording of the demo with two key changes.
std::vector<uint8_t> SmallRecording() {
    InputRecording r;
    r.State = SaveStateBytes();
    r.StartKeys = 0x10;
    r.Changes = {{5, 0x11}, {9, 0x00}};
    r.Passes = 70224;
    r.FrameHash = 0x0123456789ABCDEFull;
    return EncodeRecording(r);
}

void PutU64(std::vector<uint8_t>& bytes, size_t at, uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// Makes the trailing CRC-32 match again, as a careful forger would.
void Reseal(std::vector<uint8_t>& bytes) {
    uint32_t crc = Crc32(bytes.data(), bytes.size() - 4);
    for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + size_t(i)] = uint8_t(crc >> (8 * i));
}

TEST_F(InputRecordingTest, TheFileKeepsEveryFieldAndDamagedFilesAreRefused) {
    Start(DEMO, 0);
    std::vector<uint8_t> good = SmallRecording();
    InputRecording r;
    std::string why;
    ASSERT_TRUE(DecodeRecording(good.data(), good.size(), r, &why)) << why;
    EXPECT_EQ(r.State, SaveStateBytes());
    EXPECT_EQ(r.StartKeys, 0x10);
    ASSERT_EQ(r.Changes.size(), 2u);
    EXPECT_EQ(r.Changes[1].Write, 9u);
    EXPECT_EQ(r.Changes[1].Keys, 0x00);
    EXPECT_EQ(r.Passes, 70224u);
    EXPECT_EQ(r.FrameHash, 0x0123456789ABCDEFull);

    size_t stateSize = r.State.size();
    size_t countAt = 36 + stateSize + 1;
    struct Refusal {
        const char* Name;
        std::vector<uint8_t> Bytes;
        const char* Says;
    };
    std::vector<Refusal> refusals;
    refusals.push_back({"empty", {}, "not an input recording"});
    refusals.push_back({"a state file", SaveStateBytes(), "not an input recording"});
    std::vector<uint8_t> b = good;
    b[8] = 3;
    Reseal(b);
    refusals.push_back({"another version", b, "version 3"});
    b = good;
    b[40] ^= 0x20;
    refusals.push_back({"a flipped bit", b, "damaged"});
    b.assign(good.begin(), good.begin() + 10);
    refusals.push_back({"cut inside the version", b, "truncated"});
    for (size_t cut : {size_t(30), size_t(36) + stateSize / 2, countAt + 4, good.size() - 1}) {
        b.assign(good.begin(), good.begin() + ptrdiff_t(cut));
        // Cut before the first checked field, or failing the checksum.
        refusals.push_back({"cut short", b, cut == 30 ? "truncated" : "damaged"});
    }
    b = good;
    PutU64(b, countAt, 3);
    Reseal(b);
    refusals.push_back({"a change counted but missing", b, "truncated"});
    b = good;
    PutU64(b, countAt, UINT64_MAX / 2);
    Reseal(b);
    refusals.push_back({"a huge change count", b, "truncated"});
    b = good;
    b[32] = 0xFF, b[33] = 0xFF, b[34] = 0xFF, b[35] = 0x7F;
    Reseal(b);
    refusals.push_back({"a huge state size", b, "truncated"});
    b = good;
    PutU64(b, countAt + 8 + 9, 5);  // the second change at the first's write
    Reseal(b);
    refusals.push_back({"changes out of order", b, "out of order"});
    b = good;
    b.insert(b.end() - 4, 9, 0);
    Reseal(b);
    refusals.push_back({"bytes after the end", b, "too long"});
    b = good;
    b[12] ^= 1;
    Reseal(b);
    refusals.push_back({"another cartridge", b, "another cartridge"});
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.Name);
        InputRecording out;
        std::string reason;
        EXPECT_FALSE(DecodeRecording(c.Bytes.data(), c.Bytes.size(), out, &reason));
        EXPECT_NE(reason.find(c.Says), std::string::npos) << reason;
    }
    // A state inside that does not load is refused by the replay, which
    // leaves the machine as it was.
    b = good;
    b[36 + 40] ^= 1;
    Reseal(b);
    std::vector<uint8_t> before = Body();
    uint64_t passes, hash;
    EXPECT_FALSE(StartReplay(b.data(), b.size(), &passes, &hash, &why));
    EXPECT_NE(why.find("starting state"), std::string::npos) << why;
    EXPECT_TRUE(Body() == before);
    EXPECT_EQ(Journal.Mode, JOURNAL_LIVE);
}

// A recording names its model: the Zolvo model's keeps version 1, as every
// earlier recording (the state size right after the cartridge), the console
// model's is version 2 with the model before the state size. Each plays only
// in its own model; the other is refused naming both.
TEST_F(InputRecordingTest, ARecordingPlaysOnlyInItsOwnModel) {
    std::vector<uint8_t> made[MODEL_COUNT];
    for (uint8_t model : {MODEL_ZOLVO, MODEL_CONSOLE}) {
        Start(DEMO, 0, model);
        Play(0, 5);
        std::string why;
        ASSERT_TRUE(StartInputRecording(File("run.zrec"), &why)) << why;
        Play(5, 5);
        ASSERT_TRUE(StopInputRecording(&why)) << why;
        made[model] = ReadFile(File("run.zrec"));
        ASSERT_GE(made[model].size(), 40u);
    }
    const std::vector<uint8_t>& zolvo = made[MODEL_ZOLVO];
    const std::vector<uint8_t>& console = made[MODEL_CONSOLE];
    auto u32 = [](const std::vector<uint8_t>& b, size_t at) {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    };
    EXPECT_EQ(u32(zolvo, 8), 1u);
    EXPECT_EQ(std::memcmp(&zolvo[36], "ZOLVOSS", 7), 0);  // the state right after its size at 32
    EXPECT_EQ(u32(zolvo, 32) + 36 + 1 + 8 + 9 * u32(zolvo, 36 + u32(zolvo, 32) + 1) + 8 + 8 + 4, zolvo.size());
    EXPECT_EQ(u32(console, 8), 2u);
    EXPECT_EQ(u32(console, 32), 1u);
    EXPECT_EQ(std::memcmp(&console[40], "ZOLVOSS", 7), 0);
    EXPECT_EQ(u32(console, 36 + 4 + 8), 3u);  // its state is a console-model state

    std::vector<uint8_t> unknown = console;
    unknown[32] = 7;
    Reseal(unknown);
    struct Case {
        const char* Name;
        uint8_t Running;
        const std::vector<uint8_t>& Bytes;
        const char* Says;  // empty: it plays
    };
    const Case cases[] = {
        {"the Zolvo model's in the Zolvo model", MODEL_ZOLVO, zolvo, ""},
        {"the console model's in the console model", MODEL_CONSOLE, console, ""},
        {"the console model's in the Zolvo model", MODEL_ZOLVO, console,
         "The recording was made in the console model; the machine runs the Zolvo model."},
        {"the Zolvo model's in the console model", MODEL_CONSOLE, zolvo,
         "The recording was made in the Zolvo model; the machine runs the console model."},
        {"one of model 7", MODEL_CONSOLE, unknown, "machine model 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Start(DEMO, 0, c.Running);
        InputRecording out;
        std::string why;
        bool plays = *c.Says == '\0';
        EXPECT_EQ(DecodeRecording(c.Bytes.data(), c.Bytes.size(), out, &why), plays) << why;
        if (plays) {
            EXPECT_EQ(out.Model, c.Running);
        } else {
            EXPECT_NE(why.find(c.Says), std::string::npos) << why;
        }
    }
}

// The headless runner: --record writes the run, --replay plays it and checks
// its last frame; a changed frame hash fails with exit 1, a bad file exit 2.
int RunHeadless(const std::string& arguments, std::string* output = nullptr) {
    std::string command = std::string(ZOLVO_HEADLESS) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string text;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    int status = pipe ? ::pclose(pipe) : -1;
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(InputRecordingTest, TheHeadlessRunnerRecordsAndReplays) {
    std::string rom = File("game.gbc");
    fs::copy_file(DEMO, rom);
    std::string rec = File("keys.zrec");
    std::string out;
    ASSERT_EQ(RunHeadless(rom + " --no-save --frames 200 --keys '20:+start 23:-start 60:+right 120:-right' --frame-hash --record " +
                  rec, &out), 0) << out;
    std::string hash = out.substr(out.size() - 17, 16);
    EXPECT_EQ(RunHeadless(rom + " --no-save --replay " + rec + " --frame-hash", &out), 0) << out;
    EXPECT_EQ(out.substr(out.size() - 17, 16), hash);

    // From a state: the recording starts there.
    std::string state = File("mid.ss1");
    ASSERT_EQ(RunHeadless(rom + " --no-save --frames 90 --keys '10:+start 13:-start' --save-state " + state, &out), 0) << out;
    ASSERT_EQ(RunHeadless(rom + " --no-save --frames 100 --load-state " + state + " --keys '5:+a 9:-a' --record " + rec, &out),
              0) << out;
    EXPECT_EQ(RunHeadless(rom + " --no-save --replay " + rec, &out), 0) << out;

    // The recorded hash changed: the replay says where and what.
    std::vector<uint8_t> bytes = ReadFile(rec);
    bytes[bytes.size() - 5] ^= 1;
    Reseal(bytes);
    WriteFile(rec, bytes);
    EXPECT_EQ(RunHeadless(rom + " --no-save --replay " + rec, &out), 1) << out;
    EXPECT_NE(out.find("pass "), std::string::npos) << out;
    EXPECT_NE(out.find("hash"), std::string::npos) << out;

    struct Refused {
        const char* Name;
        std::string Arguments;
    };
    bytes[20] ^= 1;
    WriteFile(rec, bytes);
    std::string other = File("other.zrec");
    ASSERT_EQ(RunHeadless(TestRomPath("battery_boots") + " --no-save --frames 5 --record " + other, &out), 0) << out;
    // The console model's recording plays with --model console only.
    std::string console = File("console.zrec");
    ASSERT_EQ(RunHeadless(rom + " --model console --no-save --frames 30 --keys '5:+a 9:-a' --record " + console, &out), 0)
        << out;
    EXPECT_EQ(RunHeadless(rom + " --model console --no-save --replay " + console, &out), 0) << out;
    EXPECT_EQ(RunHeadless(rom + " --no-save --replay " + console, &out), 2) << out;
    EXPECT_NE(out.find("The recording was made in the console model; the machine runs the Zolvo model."),
              std::string::npos) << out;
    const Refused refused[] = {
        {"damaged", rom + " --replay " + rec},
        {"missing", rom + " --replay " + File("none.zrec")},
        {"another cartridge", rom + " --no-save --replay " + other},
        {"with --keys", rom + " --replay " + rec + " --keys 1:+a"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RunHeadless(c.Arguments, &out), 2) << out;
    }
}

}  // namespace
