/*
 * Writes one line of processor state per hook call to the trace file, after skipping a set number
 * of calls. StartTrace opens the file, sets the skip count and hooks WriteTraceLine; StopTrace
 * unhooks first, then flushes or closes.
 */
#include "headless/trace.h"

#include <cstdio>

#include "door/machine_door.h"

namespace {

FILE* TraceOut = nullptr;
uint64_t LinesToSkip = 0;

constexpr char HEX[] = "0123456789ABCDEF";

char* PutText(char* out, const char* text) {
    while (*text) *out++ = *text++;
    return out;
}

char* PutHex8(char* out, uint8_t value) {
    *out++ = HEX[value >> 4];
    *out++ = HEX[value & 15];
    return out;
}

char* PutHex16(char* out, uint16_t value) { return PutHex8(PutHex8(out, uint8_t(value >> 8)), uint8_t(value)); }

char* PutField8(char* out, const char* label, uint8_t value) { return PutHex8(PutText(out, label), value); }

void WriteTraceLine() {
    // Skipped lines are never formatted, so skipping costs almost nothing.
    if (LinesToSkip > 0) {
        --LinesToSkip;
        return;
    }
    char line[TRACE_LINE_CAPACITY];
    std::fwrite(line, 1, size_t(FormatTraceLine(line)), TraceOut);
}

}  // namespace

// Every field has a fixed width, so a line is always 121 bytes including its newline (39 for A
// through L, 16 for SP and PC, 18 for PCMEM, 6 for IME, then 41 for the timer and interrupt
// fields). That fits TRACE_LINE_CAPACITY's 128. No terminating zero is written.
int FormatTraceLine(char* out) {
    TraceView r;
    ReadTraceView(r);
    char* p = out;
    p = PutField8(p, "A:", r.A);
    p = PutField8(p, " F:", r.F);
    p = PutField8(p, " B:", r.B);
    p = PutField8(p, " C:", r.C);
    p = PutField8(p, " D:", r.D);
    p = PutField8(p, " E:", r.E);
    p = PutField8(p, " H:", r.H);
    p = PutField8(p, " L:", r.L);
    p = PutHex16(PutText(p, " SP:"), r.SP);
    p = PutHex16(PutText(p, " PC:"), r.PC);
    p = PutText(p, " PCMEM:");
    for (int i = 0; i < 4; ++i) {
        if (i) *p++ = ',';
        p = PutHex8(p, r.AtPC[i]);
    }
    p = PutText(p, " IME:");
    *p++ = r.InterruptsEnabled ? '1' : '0';
    p = PutField8(p, " IF:", r.IF);
    p = PutField8(p, " IE:", r.IE);
    p = PutField8(p, " LY:", r.LY);
    p = PutField8(p, " STAT:", r.STAT);
    p = PutField8(p, " DIV:", r.DIV);
    p = PutField8(p, " TIMA:", r.TIMA);
    *p++ = '\n';
    return int(p - out);
}

bool StartTrace(const std::string& path, uint64_t skip, std::string& error) {
    TraceOut = path == "-" ? stdout : std::fopen(path.c_str(), "wb");
    if (!TraceOut) {
        error = "cannot write the trace to \"" + path + "\"";
        return false;
    }
    // One line comes per instruction, so a 64 KiB full buffer saves a write call on each line.
    std::setvbuf(TraceOut, nullptr, _IOFBF, 1 << 16);
    LinesToSkip = skip;
    SetTraceHook(WriteTraceLine);
    return true;
}

void StopTrace() {
    // Unhooking before closing keeps the hook from writing to a closed file.
    SetTraceHook(nullptr);
    if (!TraceOut) return;
    // Standard output is flushed but left open for the rest of the program.
    if (TraceOut == stdout)
        std::fflush(stdout);
    else
        std::fclose(TraceOut);
    TraceOut = nullptr;
}
