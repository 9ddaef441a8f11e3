// The instruction trace: one line of processor state per executed instruction,
// written before its fetch.
#pragma once

#include <cstdint>
#include <string>

// Opens `path` ("-" = standard output) and hooks the trace into the loop,
// leaving out the first `skip` lines. False with `error` set if it cannot open.
bool StartTrace(const std::string& path, uint64_t skip, std::string& error);

// Unhooks the trace and flushes and closes its file.
void StopTrace();

// Formats the current state as one trace line with its newline; `out` holds at
// least TRACE_LINE_CAPACITY bytes. Returns the length.
constexpr int TRACE_LINE_CAPACITY = 128;
int FormatTraceLine(char* out);
