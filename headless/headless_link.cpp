/*
 * Connects the headless run to a link partner when the link options ask for one, and does nothing
 * otherwise. Starting installs the link hooks, routes loss reports to stderr, and waits up to
 * twenty times the link timeout for a partner. With the default 500 ms timeout, that wait is 10000
 * ms. A missing partner stops the link and lets the run continue unlinked. StopHeadlessLink serves
 * pending arrivals before stopping.
 */
#include "headless/headless_link.h"

#include <chrono>
#include <cstdio>

namespace {

void PrintLinkLoss(const char* message) { std::fprintf(stderr, "zolvo-headless: %s\n", message); }

}  // namespace

bool StartHeadlessLink(const LinkOptions& options, std::string& error) {
    if (!WantsLink(options)) return true;
    ReportLinkLoss = PrintLinkLoss;
    InstallLinkHooks();
    // Only a link that cannot start at all fails the run.
    if (!StartLink(options.Settings, &error)) return false;
    if (WaitForPartner(std::chrono::milliseconds(20 * options.Settings.TimeoutMs))) return true;
    StopLink();
    std::fprintf(stderr, "zolvo-headless: no link partner came within %d ms; the run goes on unlinked\n",
                 20 * options.Settings.TimeoutMs);
    return true;
}

// True only after a partner was connected and then lost.
bool PartnerLeft() { return CurrentLinkStatus() == LINK_LOST; }

void StopHeadlessLink() {
    ServeLinkArrivals();  // this is the emulation thread: a loss not yet told is told now
    StopLink();
}
