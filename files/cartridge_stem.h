// The name a cartridge's own files are made from: the battery save, the
// states, the screenshots, the cheat list, the patches beside it.
#pragma once

#include <string>

// The cartridge file's path without its extension: "/g/game.gb" gives
// "/g/game". An archive's extension goes too, and with it a cartridge
// extension just before it, so "game.zip" and "game.gb.gz" both give "game".
// A dot that opens the file name (".hidden") or sits in a folder's name is no
// extension.
std::string CartridgeStem(const std::string& romPath);
