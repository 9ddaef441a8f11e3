// The link cable: its thread and socket, and the emulation thread's side.
#include "link/link_cable.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "door/machine_door.h"
#include "core/platform.h"
#include "link/link_ring.h"
#include "link/link_wire.h"

void (*ReportLinkLoss)(const char* message) = nullptr;

namespace {

// A message between the cable's thread and the emulation thread, tagged with
// the connection it belongs to: one left over from an earlier connection is
// dropped by whoever takes it.
struct Passed {
    uint32_t Connection = 0;
    LinkMessage Message;
};

// Why a connection ended, for the emulation thread to tell.
struct LossNote {
    char Text[240] = {};
};

// Shared by the threads. The file descriptors live as long as the program.
const int ArrivalFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);  // the cable's thread -> the emulation thread
const int CableWakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);  // anyone -> the cable's thread
std::atomic<uint8_t> Status{LINK_OFF};
std::atomic<uint32_t> Connection{0};  // the number of the newest connection
std::atomic<int> TimeoutMs{LINK_DEFAULT_TIMEOUT_MS};
std::atomic<bool> StopAsked{false};
// The emulation thread found the partner breaking a rule only it can see:
// the connection (high 32 bits) and the reason (an index into EMULATION_REASONS, from 1).
std::atomic<uint64_t> EmulationFailure{0};
const char* const EMULATION_REASONS[] = {
    "",
    "the partner replied twice to one transfer",
    "the partner left 64 transfers unanswered",
};
constexpr uint64_t REASON_SECOND_REPLY = 1;
constexpr uint64_t REASON_UNANSWERED = 2;

SpscRing<Passed, 64> ToPartner;     // the emulation thread -> the cable's thread
SpscRing<Passed, 128> FromPartner;  // the cable's thread -> the emulation thread: transfers and replies
SpscRing<LossNote, 4> Losses;       // the cable's thread -> the emulation thread

// The starting thread's: the cable's thread. Only it starts and joins it.
std::thread CableThread;

void Signal(int fd) {
    uint64_t one = 1;
    ssize_t written = write(fd, &one, sizeof one);
    (void)written;  // a full counter already wakes the reader
}

void Drain(int fd) {
    uint64_t count;
    while (read(fd, &count, sizeof count) > 0) {
    }
}

// --- The cable's thread ---------------------------------------------------

struct Cable {
    LinkSettings Settings;
    uint32_t Number = 0;
    int Listener = -1;
    int Socket = -1;
    WireReader Reader;
    WireSent Sent;
};

void Lose(const std::string& why) {
    LossNote note;
    std::snprintf(note.Text, sizeof note.Text, "The link cable is disconnected: %s. The game goes on unlinked.",
                  why.c_str());
    PushRing(Losses, note);
    Status.store(LINK_LOST);
    Signal(ArrivalFd);
    RequestLinkService();
}

std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Waits until `fd` (none when negative) is ready for `events`, something is
// queued for the partner, or `ms` passed (-1: no limit); false when the cable
// is to stop.
bool WaitFor(int fd, short events, int ms) {
    pollfd fds[2] = {{CableWakeFd, POLLIN, 0}, {fd, events, 0}};
    poll(fds, fd >= 0 ? 2 : 1, ms);
    return !StopAsked.load();
}

void SetNoDelay(int fd) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

bool SendAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Connects, trying again every quarter second until the partner listens.
// -1 when the cable is to stop or the host cannot be found (`why` says so).
int ConnectToPartner(const LinkSettings& settings, std::string& why) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string port = std::to_string(settings.Port);
    int error = getaddrinfo(settings.Address.c_str(), port.c_str(), &hints, &found);
    if (error != 0) {
        why = "cannot find " + settings.Address + ": " + gai_strerror(error);
        return -1;
    }
    for (;;) {
        for (addrinfo* a = found; a; a = a->ai_next) {
            int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
            if (fd < 0) continue;
            if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
                freeaddrinfo(found);
                return fd;
            }
            close(fd);
        }
        if (!WaitFor(-1, 0, 250)) break;
    }
    freeaddrinfo(found);
    return -1;
}

int AcceptPartner(int listener) {
    while (WaitFor(listener, POLLIN, -1)) {
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) return fd;
    }
    return -1;
}

// Sends what the emulation thread queued for this connection.
bool SendQueued(Cable& cable) {
    Passed passed;
    while (PopRing(ToPartner, passed)) {
        if (passed.Connection != cable.Number) continue;
        uint8_t bytes[LINK_MESSAGE_SIZE];
        EncodeMessage(passed.Message, bytes);
        if (!SendAll(cable.Socket, bytes, sizeof bytes)) return false;
        ++(passed.Message.Kind == LINK_TRANSFER ? cable.Sent.Transfers : cable.Sent.Replies);
    }
    return true;
}

// Reads what the socket has; false, with `why`, when the connection ends.
bool ReadPartner(Cable& cable, std::string& why) {
    uint8_t buffer[4096];
    ssize_t got = recv(cable.Socket, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (got < 0) {
        why = SystemError("the connection failed");
        return false;
    }
    if (got == 0) {
        why = WireEndReason(cable.Reader);
        return false;
    }
    const uint8_t* data = buffer;
    size_t size = size_t(got);
    bool transfers = false, arrivals = false;
    while (size > 0) {
        LinkMessage message;
        WireStep step = TakeWire(cable.Reader, data, size, cable.Sent, message);
        if (step == WIRE_FAILED) {
            why = cable.Reader.Error;
            return false;
        }
        if (step == WIRE_GREETED) {
            Connection.store(cable.Number);
            Status.store(LINK_CONNECTED);
        }
        if (step != WIRE_MESSAGE) continue;
        if (!PushRing(FromPartner, Passed{cable.Number, message})) {
            why = "the partner sends faster than it is answered";
            return false;
        }
        arrivals = true;
        transfers |= message.Kind == LINK_TRANSFER;
    }
    if (arrivals) Signal(ArrivalFd);
    if (transfers) RequestLinkService();
    return true;
}

void RunConnection(Cable& cable) {
    std::string why;
    for (;;) {
        if (!WaitFor(cable.Socket, POLLIN, -1)) return;  // stopped: no message
        Drain(CableWakeFd);
        uint64_t failure = EmulationFailure.load();
        if (failure >> 32 == cable.Number && (failure & 0xFFFFFFFF) != 0) {
            Status.store(LINK_LOST);  // the emulation thread has told why
            return;
        }
        if (!SendQueued(cable)) {
            Lose(SystemError("sending failed"));
            return;
        }
        pollfd readable = {cable.Socket, POLLIN, 0};
        if (poll(&readable, 1, 0) > 0 && !ReadPartner(cable, why)) {
            Lose(why);
            return;
        }
    }
}

void RunCable(Cable cable) {
    std::string why;
    if (cable.Settings.Listen) {
        cable.Socket = AcceptPartner(cable.Listener);
        close(cable.Listener);
    } else {
        cable.Socket = ConnectToPartner(cable.Settings, why);
    }
    if (cable.Socket < 0) {
        if (!why.empty()) Lose(why);
        return;
    }
    SetNoDelay(cable.Socket);
    uint8_t greeting[LINK_GREETING_SIZE];
    EncodeGreeting(greeting);
    if (!SendAll(cable.Socket, greeting, sizeof greeting))
        Lose(SystemError("sending failed"));
    else
        RunConnection(cable);
    close(cable.Socket);
}

// Binds the listening socket of `settings`; -1 with `why` when it cannot.
int Listen(const LinkSettings& settings, std::string* why) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
    addrinfo* found = nullptr;
    std::string port = std::to_string(settings.Port);
    int error = getaddrinfo(settings.Address.c_str(), port.c_str(), &hints, &found);
    if (error != 0) {
        if (why) *why = "Cannot listen on \"" + settings.Address + "\": it is not an address of this computer.";
        return -1;
    }
    int fd = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    int one = 1;
    if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (fd < 0 || bind(fd, found->ai_addr, found->ai_addrlen) != 0 || listen(fd, 1) != 0) {
        if (why)
            *why = "Cannot listen on " + settings.Address + " port " + port + ": " + std::strerror(errno) + ".";
        if (fd >= 0) close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    return fd;
}

// --- The emulation thread's side -------------------------------------------

// The connection the emulation thread last saw, and its transfers: numbered
// from 0; those that timed out are kept by number modulo 64 until their late
// reply comes, and no more than 64 of them may wait.
struct Exchange {
    uint32_t Number = 0;
    bool Failed = false;  // this side gave the connection up
    uint32_t NextTransfer = 0;
    uint64_t TimedOut = 0;
    bool Awaiting = false;
    uint32_t Awaited = 0;
};
Exchange Ours;

// This side gives the connection up at once and says why; the cable's
// thread then closes it.
void FailFromEmulation(uint64_t reason) {
    if (Ours.Failed) return;
    Ours.Failed = true;
    char text[200];
    std::snprintf(text, sizeof text, "The link cable is disconnected: %s. The game goes on unlinked.",
                  EMULATION_REASONS[reason]);
    if (ReportLinkLoss) ReportLinkLoss(text);
    EmulationFailure.store(uint64_t(Ours.Number) << 32 | reason);
    Signal(CableWakeFd);
}

// Whether a connection is up; starts afresh when it is a new one.
bool Connected() {
    if (Status.load() != LINK_CONNECTED) return false;
    uint32_t number = Connection.load();
    if (number != Ours.Number) Ours = Exchange{number};
    return !Ours.Failed;
}

void Send(uint8_t kind, uint8_t value, uint32_t sequence) {
    PushRing(ToPartner, Passed{Ours.Number, LinkMessage{kind, value, sequence}});
    Signal(CableWakeFd);
}

// A reply: the one awaited is returned through `answer`; a late one is
// dropped quietly; a second one breaks the link.
bool TakeReply(const LinkMessage& reply, uint8_t& answer) {
    if (Ours.Awaiting && reply.Sequence == Ours.Awaited) {
        Ours.Awaiting = false;
        answer = reply.Value;
        return true;
    }
    uint64_t bit = uint64_t(1) << (reply.Sequence & 63);
    if (Ours.NextTransfer - reply.Sequence <= 64 && (Ours.TimedOut & bit)) {
        Ours.TimedOut &= ~bit;
        return false;
    }
    FailFromEmulation(REASON_SECOND_REPLY);
    return false;
}

// Takes what came: the partner's transfers are answered by `answerTransfer`;
// true when the reply awaited came (in `answer`).
template <typename AnswerTransfer>
bool TakeArrivals(AnswerTransfer answerTransfer, uint8_t& answer) {
    bool replied = false;
    Passed passed;
    while (PopRing(FromPartner, passed)) {
        if (passed.Connection != Ours.Number || Ours.Failed) continue;
        if (passed.Message.Kind == LINK_TRANSFER)
            Send(LINK_REPLY, answerTransfer(passed.Message.Value), passed.Message.Sequence);
        else if (TakeReply(passed.Message, answer))
            replied = true;
    }
    return replied;
}

void ReportLosses() {
    LossNote note;
    while (PopRing(Losses, note))
        if (ReportLinkLoss) ReportLinkLoss(note.Text);
}

// Waits for an arrival until `deadline`; false when the time is up.
bool WaitForArrival(std::chrono::steady_clock::time_point deadline) {
    auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return false;
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    timespec wait{time_t(ns / 1000000000), long(ns % 1000000000)};
    pollfd fd = {ArrivalFd, POLLIN, 0};
    int n = ppoll(&fd, 1, &wait, nullptr);
    Drain(ArrivalFd);
    return n > 0;
}

}  // namespace

bool StartLink(const LinkSettings& settings, std::string* why) {
    StopLink();
    Cable cable;
    cable.Settings = settings;
    if (settings.Listen && (cable.Listener = Listen(settings, why)) < 0) return false;
    TimeoutMs.store(settings.TimeoutMs);
    cable.Number = Connection.load() + 1;
    StopAsked.store(false);
    Drain(CableWakeFd);
    Status.store(LINK_WAITING);
    CableThread = std::thread(RunCable, std::move(cable));
    return true;
}

void StopLink() {
    if (!CableThread.joinable()) return;
    StopAsked.store(true);
    Signal(CableWakeFd);
    CableThread.join();
    // A connection number is never used twice, so that nothing left of this
    // one is taken for the next.
    Connection.store(Connection.load() + 1);
    Status.store(LINK_OFF);
    Signal(ArrivalFd);  // an exchange waiting for its reply gives up at once
}

LinkStatus CurrentLinkStatus() { return LinkStatus(Status.load()); }

bool WaitForPartner(std::chrono::milliseconds most) {
    auto deadline = std::chrono::steady_clock::now() + most;
    while (Status.load() == LINK_WAITING && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return Status.load() == LINK_CONNECTED;
}

void InstallLinkHooks() {
    Platform.ExchangeSerialByte = ExchangeLinkByte;
    Platform.ServeLink = ServeLinkArrivals;
}

uint8_t ExchangeLinkByte(uint8_t sent) {
    ReportLosses();
    if (!Connected()) return 0xFF;
    uint8_t answer = 0xFF;
    // Replies that came late are dropped before a new transfer.
    auto busy = [](uint8_t) -> uint8_t { return 0xFF; };  // this side drives: the partner's transfer gets 0xFF
    TakeArrivals(busy, answer);
    if (__builtin_popcountll(Ours.TimedOut) >= 64) {
        FailFromEmulation(REASON_UNANSWERED);
        return 0xFF;
    }
    Ours.Awaiting = true;
    Ours.Awaited = Ours.NextTransfer++;
    Send(LINK_TRANSFER, sent, Ours.Awaited);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs.load());
    for (;;) {
        if (TakeArrivals(busy, answer)) return answer;
        if (Ours.Failed || Status.load() != LINK_CONNECTED || !WaitForArrival(deadline)) break;
    }
    if (TakeArrivals(busy, answer)) return answer;  // came with the last look
    Ours.Awaiting = false;
    Ours.TimedOut |= uint64_t(1) << (Ours.Awaited & 63);
    return 0xFF;
}

void ServeLinkArrivals() {
    ReportLosses();
    if (!Connected()) {
        Passed stale;
        while (PopRing(FromPartner, stale)) {
        }
        return;
    }
    uint8_t answer = 0;
    TakeArrivals(TakeLinkByte, answer);
}

void SleepServingLink(std::chrono::steady_clock::time_point deadline) {
    if (Status.load() != LINK_CONNECTED) {
        std::this_thread::sleep_until(deadline);
        return;
    }
    while (WaitForArrival(deadline)) ServeLinkArrivals();
}
