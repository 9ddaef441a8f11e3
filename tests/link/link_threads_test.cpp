// The link cable's threads with a running machine: the cable's thread, the
// emulation thread and a partner of the test's own exchange bytes while the
// machine runs, pauses and the partner leaves. Built on its own as well, for
// the ThreadSanitizer run: the threads share only atomics and rings.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "door/machine_door.h"
#include "core/machine_state.h"
#include "core/platform.h"
#include "link/link_cable.h"
#include "link/link_wire.h"
#include "support/test_support.h"
#include "video/pixel_format.h"

namespace {

std::atomic<int> Losses{0};

struct Partner {
    int Socket = -1;
    WireReader Reader;
    WireSent Sent;
    uint32_t Sequence = 0;
};

// Connects to the cable waiting on `port` and greets it.
bool Connect(Partner& p, int port) {
    p.Socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(p.Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
    timeval most{20, 0};
    setsockopt(p.Socket, SOL_SOCKET, SO_RCVTIMEO, &most, sizeof most);
    uint8_t greeting[LINK_GREETING_SIZE];
    EncodeGreeting(greeting);
    return send(p.Socket, greeting, sizeof greeting, MSG_NOSIGNAL) == ssize_t(sizeof greeting);
}

bool Receive(Partner& p, LinkMessage& message) {
    for (;;) {
        uint8_t byte;
        if (recv(p.Socket, &byte, 1, 0) != 1) return false;
        const uint8_t* data = &byte;
        size_t size = 1;
        WireStep step = TakeWire(p.Reader, data, size, p.Sent, message);
        if (step == WIRE_MESSAGE) return true;
        if (step == WIRE_FAILED) return false;
    }
}

void SendMessage(Partner& p, uint8_t kind, uint8_t value, uint32_t sequence) {
    uint8_t bytes[LINK_MESSAGE_SIZE];
    EncodeMessage(LinkMessage{kind, value, sequence}, bytes);
    send(p.Socket, bytes, sizeof bytes, MSG_NOSIGNAL);
    ++(kind == LINK_TRANSFER ? p.Sent.Transfers : p.Sent.Replies);
}

// A port free a moment ago.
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

// Loads `cartridge`, waits on a free port and runs the emulation thread.
int StartLinkedMachine(const char* cartridge, std::thread& emulation) {
    FreshMachine();
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    StartMachine();
    std::string why;
    EXPECT_TRUE(LoadCartridgeFile(TestRomPath(cartridge).c_str(), &why)) << why;
    InstallLinkHooks();
    Losses.store(0);
    ReportLinkLoss = [](const char*) { ++Losses; };
    LinkSettings settings;
    settings.Port = uint16_t(FreePort());
    settings.TimeoutMs = 5000;
    EXPECT_TRUE(StartLink(settings, &why)) << why;
    emulation = std::thread([] { EmulationThread(nullptr); });
    return settings.Port;
}

void EndLinkedMachine(std::thread& emulation) {
    StopEmulation();
    emulation.join();
    StopLink();
    Platform.ExchangeSerialByte = nullptr;
    Platform.ServeLink = nullptr;
    EndMachine();
    Machine.Running.store(1);
}

// The partner drives: the cartridge waits on the external clock and answers
// each byte, running or paused; then the partner leaves.
TEST(LinkThreads, APartnerDrivesARunningAndAPausedMachine) {
    std::thread emulation;
    Partner partner;
    ASSERT_TRUE(Connect(partner, StartLinkedMachine("link_waiter", emulation)));
    int answered = 0;
    // Paused for a while after the third byte: the answers still come, 0xFF
    // if the cartridge had not waited on the clock again before the pause.
    for (int transfers = 0; answered < 6; ++transfers) {
        SendMessage(partner, LINK_TRANSFER, uint8_t(answered ^ 0xA5), partner.Sequence);
        LinkMessage reply;
        ASSERT_TRUE(Receive(partner, reply));
        ASSERT_EQ(reply.Sequence, partner.Sequence++);
        if (IsPaused() && transfers % 16 == 15) SetPaused(false);
        if (reply.Value == 0xFF) continue;  // not waiting on the clock (yet or again)
        EXPECT_EQ(reply.Value, uint8_t((answered ^ 0x33) & 0xFE));
        if (++answered == 3) SetPaused(true);
    }
    close(partner.Socket);
    while (Losses.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(CurrentLinkStatus(), LINK_LOST);
    EndLinkedMachine(emulation);
}

// The machine drives: each transfer waits in the pass that starts it for the
// partner's reply, and the cartridge moves on to its next byte.
TEST(LinkThreads, TheMachineDrivesAndTheReplyComesBack) {
    std::thread emulation;
    Partner partner;
    ASSERT_TRUE(Connect(partner, StartLinkedMachine("link_driver", emulation)));
    for (int n = 0; n < 20; ++n) {
        LinkMessage transfer;
        ASSERT_TRUE(Receive(partner, transfer));
        ASSERT_EQ(transfer.Kind, LINK_TRANSFER);
        EXPECT_EQ(transfer.Sequence, uint32_t(n));
        EXPECT_EQ(transfer.Value, uint8_t(n ^ 0xA5));  // every answer was taken, none was 0xFF
        SendMessage(partner, LINK_REPLY, uint8_t(n), transfer.Sequence);
    }
    EXPECT_EQ(CurrentLinkStatus(), LINK_CONNECTED);
    EXPECT_EQ(Losses.load(), 0);
    close(partner.Socket);
    EndLinkedMachine(emulation);
}

}  // namespace
