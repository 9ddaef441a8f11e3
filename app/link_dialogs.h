// Files -> Link Cable: waiting for a partner, connecting to one, and the
// disconnect; and the link options of the command line. The cable itself is
// link/link_cable.h; the window thread only starts and stops it.
#pragma once

#include <QString>

#include "link/link_options.h"

class QWidget;

// Window thread: asks for the address and port to wait on (default
// 127.0.0.1 and 47474), then waits there for a partner. A port that cannot
// be had is shown in a message box.
void ChooseLinkListen();

// Window thread: asks for the partner's host and port, then connects to it,
// trying again until the partner listens.
void ChooseLinkConnect();

// Window thread: ends the link quietly; the game goes on unlinked.
void DisconnectLink();

// Asks for a host and port in a small dialog, filled with `host` and `port`.
// False when the player cancels. Replaceable so that tests can answer it.
extern bool (*AskLinkAddress)(QWidget* owner, const QString& title, QString& host, int& port);

// Takes the link options out of the arguments (the rest stay for the
// cartridge). False, with the reason in `error`, for options the program
// refuses: it then ends with exit code 2.
bool TakeLinkArguments(int& argc, char** argv, LinkOptions& options, std::string& error);

// Starts the cable the command line asked for, if any; a failure is shown
// in a message box.
void StartLinkFromOptions(const LinkOptions& options);

// The cable's hooks in the platform services, and the message box for a lost
// connection. Before the emulation thread starts.
void InstallLinkServices();
