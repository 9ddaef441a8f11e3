#include "headless/trace.h"

#include <cstdio>

#include "core/emulation_loop.h"
#include "core/machine_state.h"
#include "cpu/opcode.h"
#include "memory/address_space.h"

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
    if (LinesToSkip > 0) {
        --LinesToSkip;
        return;
    }
    char line[TRACE_LINE_CAPACITY];
    std::fwrite(line, 1, size_t(FormatTraceLine(line)), TraceOut);
}

}  // namespace

int FormatTraceLine(char* out) {
    const RegisterFile& r = Machine.Registers;
    const uint8_t* io = Machine.MemoryImage;
    char* p = out;
    p = PutField8(p, "A:", r.A);
    p = PutField8(p, " F:", FlagsToF(Machine.Flags));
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
        p = PutHex8(p, ReadByte(uint16_t(r.PC + i)));
    }
    p = PutText(p, " IME:");
    *p++ = Machine.ImeEnabled ? '1' : '0';
    p = PutField8(p, " IF:", io[REG_IF]);
    p = PutField8(p, " IE:", io[REG_IE]);
    p = PutField8(p, " LY:", io[REG_LY]);
    p = PutField8(p, " STAT:", io[REG_STAT]);
    p = PutField8(p, " DIV:", io[REG_DIV]);
    p = PutField8(p, " TIMA:", io[REG_TIMA]);
    *p++ = '\n';
    return int(p - out);
}

bool StartTrace(const std::string& path, uint64_t skip, std::string& error) {
    TraceOut = path == "-" ? stdout : std::fopen(path.c_str(), "wb");
    if (!TraceOut) {
        error = "cannot write the trace to \"" + path + "\"";
        return false;
    }
    std::setvbuf(TraceOut, nullptr, _IOFBF, 1 << 16);
    LinesToSkip = skip;
    TraceHook = WriteTraceLine;
    return true;
}

void StopTrace() {
    TraceHook = nullptr;
    if (!TraceOut) return;
    if (TraceOut == stdout)
        std::fflush(stdout);
    else
        std::fclose(TraceOut);
    TraceOut = nullptr;
}
