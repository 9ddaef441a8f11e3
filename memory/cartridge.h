// Loading a cartridge ROM image and decoding its header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t CARTRIDGE_HEADER_SIZE = 0x150;  // a file must hold the whole header

// Answers whether the file can be loaded. On refusal returns false and puts a
// message naming the file and the reason into `why`. Changes nothing.
bool CheckCartridgeFile(const char* path, std::string* why);

// The same check for an image already in memory (`name` is used in the message).
bool CheckCartridgeImage(const uint8_t* data, size_t size, const char* name, std::string* why);

// Loads the file as the running cartridge: title, cartridge kind, ROM and RAM
// sizes, RomImage; stores the dialog folder; then calls CartridgeLoaded.
// The caller has checked the file with CheckCartridgeFile first.
void LoadCartridge(const char* path);

// Loads an image from memory the same way (used where no file exists).
void LoadCartridgeImage(const uint8_t* data, size_t size);

// Frees RomImage (program end).
void FreeRomImage();

// Called once a load has replaced RomImage, when set. The front door
// (core/machine_door.h) sets it at program start: it shows the caption and
// lets the machine run, which this layer leaves to the one above.
extern void (*CartridgeLoaded)();
