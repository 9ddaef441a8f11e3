// The cartridge load for the door's own files.
#pragma once

// Emulation thread: serves the window thread's load request.
void ServeLoadRequest();
