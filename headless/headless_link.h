// The headless runner's link cable (link/link_cable.h): started before the
// first pass, and ended with the run.
#pragma once

#include <string>

#include "link/link_options.h"

// Starts the cable the options ask for and waits for the partner at most
// twenty times the link timeout; without a partner by then the run goes on
// unlinked, with a line on stderr. False (with `error`) when the cable cannot
// start at all, as when the port cannot be had.
bool StartHeadlessLink(const LinkOptions& options, std::string& error);

// The partner was there and has gone.
bool PartnerLeft();

void StopHeadlessLink();
