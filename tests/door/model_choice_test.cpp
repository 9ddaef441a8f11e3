// The window thread's choice of the machine model (RequestMachineModel): with
// no game it is the next load's; a running game writes its battery save and
// restarts in it as a fresh load of its file does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/machine_state.h"
#include "door/machine_door.h"
#include "door/rewind_history.h"
#include "support/test_support.h"
#include "video/pixel_format.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ModelChoice : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = TempDir() + "/model-choice";
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        // battery_boots counts its starts in battery RAM and sends the count
        // over the serial port (tests/roms/boot_counter.inc).
        Rom = Dir + "/boots.gb";
        fs::copy_file(TestRomPath("battery_boots"), Rom);
        FreshMachine();
        SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
        StartMachine();
    }
    void TearDown() override {
        EndMachine();
        SetRewindSeconds(0);
        SetMachineModel(MODEL_ZOLVO);
        fs::remove_all(Dir);
    }
    void Load(const std::string& path) {
        std::string why;
        ASSERT_TRUE(LoadCartridgeFile(path.c_str(), &why)) << why;
    }
    // What the window thread asks, served as the emulation thread serves it.
    static void Ask(uint8_t model) {
        RequestMachineModel(model);
        ServeHostRequests();
    }
    static void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) RunUntilNextFrame();
    }
    std::string Dir, Rom;
};

TEST_F(ModelChoice, WithNoGameTheModelIsTheNextLoads) {
    Ask(MODEL_CONSOLE);
    EXPECT_EQ(CurrentMachineModel(), MODEL_CONSOLE);
    Load(Rom);
    EXPECT_EQ(CurrentMachineModel(), MODEL_CONSOLE);
    EXPECT_TRUE(Recorded.LoadFailures.empty());
}

// The game counted its first start; the switch writes that count to the save
// before the restart, which reads it back and counts the second start. The
// recording under way ends (and is written), the rewind history starts
// afresh, and the caption is the one a load shows.
TEST_F(ModelChoice, ARunningGameSavesThenRestartsInTheNewModel) {
    SetRewindSeconds(60);
    Load(Rom);
    RunFrames(20);
    ASSERT_EQ(Recorded.SerialBytes, (std::vector<uint8_t>{1}));
    std::string why;
    ASSERT_TRUE(StartInputRecording(Dir + "/run.zrec", &why)) << why;
    RunFrames(5);
    ASSERT_GT(RewindFramesKept(), 0u);
    uint32_t restarts = PictureRestarts();
    Recorded.Captions.clear();

    Ask(MODEL_CONSOLE);
    EXPECT_EQ(CurrentMachineModel(), MODEL_CONSOLE);
    EXPECT_EQ(PictureRestarts(), restarts + 1);  // one load
    EXPECT_EQ(ReadFile(Dir + "/boots.sav").at(0), 1);  // written before the restart
    EXPECT_FALSE(IsRecordingInput());
    EXPECT_TRUE(fs::exists(Dir + "/run.zrec"));
    EXPECT_EQ(RewindFramesKept(), 0u);
    ASSERT_FALSE(Recorded.Captions.empty());
    EXPECT_EQ(Recorded.Captions.back(), "Mirt - BOOTS");
    EXPECT_EQ(RunningCartridgeFile(), Rom);
    EXPECT_FALSE(IsPaused());
    RunFrames(20);
    EXPECT_EQ(Recorded.SerialBytes, (std::vector<uint8_t>{1, 2}));  // started again, from the save

    // Asking for the model it runs changes nothing.
    Ask(MODEL_CONSOLE);
    EXPECT_EQ(PictureRestarts(), restarts + 1);
    Ask(MODEL_ZOLVO);
    EXPECT_EQ(CurrentMachineModel(), MODEL_ZOLVO);
    EXPECT_EQ(PictureRestarts(), restarts + 2);
    EXPECT_TRUE(Recorded.LoadFailures.empty());
}

// The file went away: the game goes on in its model, the message says so, and
// the next load runs in the model asked for.
TEST_F(ModelChoice, AGameWhoseFileIsGoneGoesOnAndTheNextLoadTakesTheModel) {
    Load(Rom);
    RunFrames(5);
    fs::remove(Rom);
    uint32_t restarts = PictureRestarts();
    Ask(MODEL_CONSOLE);
    EXPECT_EQ(CurrentMachineModel(), MODEL_ZOLVO);
    EXPECT_EQ(PictureRestarts(), restarts);
    ASSERT_EQ(Recorded.LoadFailures.size(), 1u);
    EXPECT_NE(Recorded.LoadFailures[0].find(Rom), std::string::npos) << Recorded.LoadFailures[0];
    EXPECT_NE(Recorded.LoadFailures[0].find("The game goes on in the Zolvo model; the next cartridge loaded runs in "
                                            "the console model."),
              std::string::npos)
        << Recorded.LoadFailures[0];
    Load(TestRomPath("timing_trace"));
    EXPECT_EQ(CurrentMachineModel(), MODEL_CONSOLE);
}

// A model asked for just before a load is that load's: one load, in the model.
TEST_F(ModelChoice, AModelAskedWithALoadWaitingIsThatLoads) {
    Load(TestRomPath("timing_trace"));
    uint32_t restarts = PictureRestarts();
    ASSERT_TRUE(RequestCartridgeLoad(Rom.c_str()));
    RequestMachineModel(MODEL_CONSOLE);
    ServeHostRequests();
    EXPECT_EQ(CurrentMachineModel(), MODEL_CONSOLE);
    EXPECT_EQ(RunningCartridgeFile(), Rom);
    EXPECT_EQ(PictureRestarts(), restarts + 1);
}

}  // namespace
