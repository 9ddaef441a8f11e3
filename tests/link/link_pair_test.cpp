// Two zolvo-headless runs linked over loopback, and one linked with a partner
// of the test's own: every byte both sides received is read back from their
// battery saves. The test cartridges (tests/roms/link_waiter.s,
// link_driver.s) keep the bytes received at 0xA000 + n, the count at 0x100
// and, for the driver, the count of "not ready" answers at 0x102.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "link/link_wire.h"
#include "support/test_support.h"

#ifdef ZOLVO_HEADLESS

namespace fs = std::filesystem;

namespace {

uint8_t DriverSends(int n) { return uint8_t(n ^ 0xA5); }
uint8_t WaiterAnswers(int n) { return uint8_t((n ^ 0x33) & 0xFE); }

struct Side {
    std::string Rom;  // the cartridge copy this side runs; its .sav is beside it
    int ExitCode = -1;
    std::string Err;
    std::string Save() const { return ReadText(fs::path(Rom).replace_extension(".sav").string()); }
    int Count() const { return uint8_t(Save()[0x100]) | uint8_t(Save()[0x101]) << 8; }
    int NotReady() const { return uint8_t(Save()[0x102]) | uint8_t(Save()[0x103]) << 8; }
    uint8_t Received(int n) const { return uint8_t(Save()[n]); }
};

Side Copy(const std::string& cartridge, const std::string& name) {
    Side side;
    side.Rom = TempDir() + "/" + name + ".gb";
    fs::copy_file(TestRomPath(cartridge), side.Rom);
    return side;
}

// A port nobody listens on now.
int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

std::string Command(const Side& side, const std::string& args, const std::string& tag) {
    std::string dir = TempDir();
    return "(\"" + std::string(ZOLVO_HEADLESS) + "\" \"" + side.Rom + "\" " + args + " 2>\"" + dir + "/" + tag +
           ".err\"; echo $? >\"" + dir + "/" + tag + ".code\")";
}

void Collect(Side& side, const std::string& tag) {
    side.ExitCode = std::stoi("0" + ReadText(TempDir() + "/" + tag + ".code"));
    side.Err = ReadText(TempDir() + "/" + tag + ".err");
}

// Runs both sides at once; `a` listens, `b` connects.
void RunPair(Side& a, const std::string& aArgs, Side& b, const std::string& bArgs) {
    int port = FreePort();
    std::string p = std::to_string(port);
    std::string both = Command(a, "--link-listen " + p + " " + aArgs, "a") + " & " +
                       Command(b, "--link-connect 127.0.0.1:" + p + " " + bArgs, "b") + " & wait";
    ASSERT_EQ(std::system(both.c_str()), 0);
    Collect(a, "a");
    Collect(b, "b");
}

// In either machine model on either side: the wire is the same, and in the
// console model a byte arrives when the driver's shifting of it ends (eight
// bits at 8192 Hz). The waiter answers "not ready" for its first 60 frames,
// which pass in the host's time while the driver asks again and again; a
// console-model driver's try lasts 1024 machine cycles of its own frames
// rather than 8 instructions, so it gets many more frames to outlast the
// wait on a busy machine too; it runs them in well under a second.
TEST(LinkPair, EveryByteCrossesBothWays) {
    const char* models[][2] = {{"zolvo", "zolvo"}, {"console", "console"}, {"zolvo", "console"}, {"console", "zolvo"}};
    for (auto& [waiterModel, driverModel] : models) {
        SCOPED_TRACE(std::string("waiter ") + waiterModel + ", driver " + driverModel);
        std::string tag = std::string(waiterModel) + "-" + driverModel;
        Side waiter = Copy("link_waiter", "waiter-" + tag), driver = Copy("link_driver", "driver-" + tag);
        // The driver ends after its frames; the waiter when the driver has gone.
        RunPair(waiter,
                std::string("--model ") + waiterModel + " --frames 1000000 --end-with-partner --link-timeout 5000",
                driver,
                std::string("--model ") + driverModel + " --frames " +
                    (std::string(driverModel) == "console" ? "3000" : "40") + " --link-timeout 5000");
        ASSERT_EQ(waiter.ExitCode, 0) << waiter.Err;
        ASSERT_EQ(driver.ExitCode, 0) << driver.Err;
        ASSERT_EQ(waiter.Count(), 256);
        ASSERT_EQ(driver.Count(), 256);
        for (int n = 0; n < 256; ++n) {
            EXPECT_EQ(waiter.Received(n), DriverSends(n)) << n;
            EXPECT_EQ(driver.Received(n), WaiterAnswers(n)) << n;
        }
    }
}

TEST(LinkPair, TwoDrivingSidesEachReceive0xFF) {
    Side one = Copy("link_driver", "one"), two = Copy("link_driver", "two");
    RunPair(one, "--frames 5", two, "--frames 5");
    EXPECT_EQ(one.ExitCode, 0) << one.Err;
    EXPECT_EQ(two.ExitCode, 0) << two.Err;
    EXPECT_EQ(one.Count(), 0);
    EXPECT_EQ(two.Count(), 0);
    EXPECT_GT(one.NotReady(), 0);
    EXPECT_GT(two.NotReady(), 0);
}

// The waiter leaves after 30 frames, before it ever waits on the clock: the
// driver gets 0xFF ("not ready" while the partner is there, 1 bits after),
// says that the link is gone, and runs its frames to the end.
TEST(LinkPair, APartnerGoneMidRunLeavesOneBitsAndTheRunEndsNormally) {
    Side waiter = Copy("link_waiter", "waiter"), driver = Copy("link_driver", "driver");
    RunPair(waiter, "--frames 30", driver, "--frames 400");
    EXPECT_EQ(waiter.ExitCode, 0) << waiter.Err;
    EXPECT_EQ(driver.ExitCode, 0) << driver.Err;
    EXPECT_EQ(driver.Count(), 0);
    EXPECT_GT(driver.NotReady(), 0);
    EXPECT_NE(driver.Err.find("disconnected"), std::string::npos) << driver.Err;
}

// --- A partner of the test's own ------------------------------------------

struct FakePartner {
    int Listener = -1;
    int Port = 0;
    std::thread Thread;
    std::vector<LinkMessage> Transfers;  // what the runner sent, read after the thread ended
};

// Listens on a free port; `answer` gives the reply to the n-th transfer, or
// -1 for none.
template <typename Answer>
void StartPartner(FakePartner& partner, Answer answer) {
    partner.Listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(partner.Listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    getsockname(partner.Listener, reinterpret_cast<sockaddr*>(&address), &size);
    partner.Port = ntohs(address.sin_port);
    listen(partner.Listener, 1);
    partner.Thread = std::thread([&partner, answer] {
        int fd = accept(partner.Listener, nullptr, nullptr);
        uint8_t greeting[LINK_GREETING_SIZE];
        EncodeGreeting(greeting);
        send(fd, greeting, sizeof greeting, MSG_NOSIGNAL);
        WireReader reader;
        WireSent sent;
        uint8_t buffer[512];
        ssize_t got;
        while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0) {
            const uint8_t* data = buffer;
            size_t left = size_t(got);
            while (left > 0) {
                LinkMessage m;
                if (TakeWire(reader, data, left, sent, m) != WIRE_MESSAGE) continue;
                int n = int(partner.Transfers.size());
                partner.Transfers.push_back(m);
                int reply = answer(n);
                if (reply < 0) continue;
                uint8_t bytes[LINK_MESSAGE_SIZE];
                EncodeMessage(LinkMessage{LINK_REPLY, uint8_t(reply), m.Sequence}, bytes);
                send(fd, bytes, sizeof bytes, MSG_NOSIGNAL);
                ++sent.Replies;
            }
        }
        close(fd);
    });
}

void EndPartner(FakePartner& partner) {
    partner.Thread.join();
    close(partner.Listener);
}

// The partner answers "not ready" to its first ten transfers: the driver
// sends the same byte again each time, then all 256 go across.
TEST(LinkPair, APartnerNotReadyIsAskedAgain) {
    Side driver = Copy("link_driver", "driver");
    FakePartner partner;
    int answered = 0;
    StartPartner(partner, [&answered](int n) { return n < 10 ? 0xFF : int(WaiterAnswers(answered++)); });
    RunResult run = RunHeadless("\"" + driver.Rom + "\" --frames 20 --link-connect 127.0.0.1:" +
                                std::to_string(partner.Port));
    EndPartner(partner);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(driver.NotReady(), 10);
    ASSERT_EQ(driver.Count(), 256);
    for (int n = 0; n < 256; ++n) EXPECT_EQ(driver.Received(n), WaiterAnswers(n)) << n;
    ASSERT_GE(partner.Transfers.size(), 266u);
    for (int n = 0; n < 10; ++n) EXPECT_EQ(partner.Transfers[n].Value, DriverSends(0));
    for (int n = 0; n < 256; ++n) EXPECT_EQ(partner.Transfers[10 + n].Value, DriverSends(n)) << n;
}

// A partner that never answers: each transfer waits the whole timeout and
// gets 1 bits; after 64 unanswered the link is given up with a message, and
// the run ends normally.
TEST(LinkPair, APartnerThatNeverAnswersCostsTheTimeoutEachTransfer) {
    Side driver = Copy("link_driver", "driver");
    FakePartner partner;
    StartPartner(partner, [](int) { return -1; });
    RunResult run = RunHeadless("\"" + driver.Rom + "\" --frames 3 --link-timeout 5 --link-connect 127.0.0.1:" +
                                std::to_string(partner.Port));
    EndPartner(partner);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(partner.Transfers.size(), 64u);
    for (size_t n = 0; n < partner.Transfers.size(); ++n) {
        EXPECT_EQ(partner.Transfers[n].Sequence, n);
        EXPECT_EQ(partner.Transfers[n].Value, DriverSends(0));
    }
    EXPECT_EQ(driver.Count(), 0);
    EXPECT_GE(driver.NotReady(), 64);
    EXPECT_NE(run.Err.find("64 transfers unanswered"), std::string::npos) << run.Err;
}

TEST(LinkPair, OptionsTheRunnerRefuses) {
    std::string rom = "\"" + TestRomPath("link_driver") + "\" --no-save ";
    for (const char* args : {"--link-listen 4000 --link-connect 127.0.0.1:4000", "--link-timeout 0",
                             "--link-timeout 10001", "--link-connect 4000", "--link-listen 127.0.0.1:70000"}) {
        RunResult run = RunHeadless(rom + args);
        EXPECT_EQ(run.ExitCode, 2) << args << "\n" << run.Err;
    }
}

// No partner comes: the runner waits twenty times the timeout, says so, and
// runs unlinked: its transfers end with 1 bits at once.
TEST(LinkPair, WithoutAPartnerTheRunGoesOnUnlinked) {
    Side driver = Copy("link_driver", "driver");
    RunResult run = RunHeadless("\"" + driver.Rom + "\" --frames 2 --link-timeout 5 --link-listen " +
                                std::to_string(FreePort()));
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Err.find("unlinked"), std::string::npos) << run.Err;
    EXPECT_EQ(driver.Count(), 0);
    EXPECT_GT(driver.NotReady(), 64);
}

}  // namespace

#endif
