// State files put together by hand from the layouts in door/save_state.h, for
// the tests and the state fuzzer: a file of either version around a body, and
// the body of a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Bytes 0-63 of a state file, magic to display format: alike in every version.
constexpr size_t STATE_COMMON_HEADER_SIZE = 64;

// The unpacked body of a version 1, 2 or 3 state file; empty if the file is
// not laid out as one.
std::vector<uint8_t> StateFileBody(const std::vector<uint8_t>& file);

// A state file of `version` (1: the body as it is; 2 and later: the body
// packed as one frame; 3: with the model of `like`) with the first 64 bytes
// of `like`, its version field set to `version`, around `body`, and its
// CRC-32 right.
std::vector<uint8_t> MakeStateFile(uint32_t version, const std::vector<uint8_t>& like,
                                   const std::vector<uint8_t>& body);

// The machine model a state file names: version 3's field, 0 (Zolvo) before.
uint32_t StateFileModel(const std::vector<uint8_t>& file);

// Sets a file's last four bytes to the CRC-32 of the bytes before them.
void FixStateCrc(std::vector<uint8_t>& file);
