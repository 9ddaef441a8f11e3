// The link cable between two Zolvo programs, on one computer or across a
// network (the wire: link/link_wire.h). One cable per program.
//
// Threads:
// - the starting thread (the window thread, or the headless runner's main)
//   starts and stops the cable and never waits on the network;
// - the cable's own thread listens or connects, greets, and then alone reads
//   and writes the socket;
// - the emulation thread exchanges bytes through the hooks InstallLinkHooks
//   puts in Platform, and waits only inside ExchangeSerialByte.
// They share atomics and single-producer rings (link/link_ring.h) only.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

constexpr uint16_t LINK_DEFAULT_PORT = 47474;
constexpr const char* LINK_DEFAULT_ADDRESS = "127.0.0.1";
constexpr int LINK_DEFAULT_TIMEOUT_MS = 500;
constexpr int LINK_MOST_TIMEOUT_MS = 10000;

struct LinkSettings {
    bool Listen = true;  // wait for a partner at Address; else connect to it
    std::string Address = LINK_DEFAULT_ADDRESS;
    uint16_t Port = LINK_DEFAULT_PORT;
    int TimeoutMs = LINK_DEFAULT_TIMEOUT_MS;  // the longest wait for a partner's reply
};

enum LinkStatus : uint8_t {
    LINK_OFF,        // no cable, or it was disconnected
    LINK_WAITING,    // listening or connecting, or greeting
    LINK_CONNECTED,  // bytes go across
    LINK_LOST,       // the connection ended; the game runs unlinked
};

// Starting thread: stops a cable that runs, then starts this one. Listening
// binds at once, so a port that cannot be had is refused here (false, the
// reason in `why`); connecting retries in the cable's thread until the
// partner listens.
bool StartLink(const LinkSettings& settings, std::string* why);

// Starting thread: ends the cable, quietly. Returns at once: the cable's
// thread waits on nothing but its wake-up and the socket.
void StopLink();

// Any thread.
LinkStatus CurrentLinkStatus();

// Starting thread, before the machine runs: waits until the partner is
// connected or `most` has passed. True when connected.
bool WaitForPartner(std::chrono::milliseconds most);

// Puts the cable's hooks in Platform (ExchangeSerialByte, ServeLink); once,
// before the emulation thread starts. Without a connection they answer as an
// unlinked port does.
void InstallLinkHooks();

// Where the emulation thread tells of a connection that ended, and why (the
// desktop shows a message box, the headless runner a line on stderr).
extern void (*ReportLinkLoss)(const char* message);

// Emulation thread: sleeps until `deadline`, answering the partner's bytes at
// once as they come (the desktop's pace between frames).
void SleepServingLink(std::chrono::steady_clock::time_point deadline);

// Emulation thread (the hooks).
uint8_t ExchangeLinkByte(uint8_t sent);
void ServeLinkArrivals();
