// What players bring, through the headless runner: cheat codes (from
// --cheat and from the list beside the cartridge) as the probe cartridge
// reads them, and patches beside the cartridge or given with --patch,
// including refused ones, which leave the cartridge unpatched.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "memory/cheat_codes.h"
#include "support/test_support.h"

#ifdef ZOLVO_HEADLESS

namespace {

// As assembled, the probe sends: the byte at 0x0200, the byte at 0x4123 in
// banks 1 and 2, and the work-RAM byte 0xC100 it cleared a frame before.
const char* const PLAIN = "05 11 22 00\nDONE\n";

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string Genie(uint16_t address, uint8_t value) {
    CheatCode code;
    code.Address = address;
    code.Value = value;
    return EncodeCheatCode(code);
}

std::string Genie(uint16_t address, uint8_t value, uint8_t compare) {
    CheatCode code;
    code.Address = address;
    code.Value = value;
    code.HasCompare = true;
    code.Compare = compare;
    return EncodeCheatCode(code);
}

std::string Shark(uint16_t address, uint8_t value) {
    CheatCode code;
    code.Kind = CHEAT_GAMESHARK;
    code.Address = address;
    code.Value = value;
    return EncodeCheatCode(code);
}

RunResult Probe(const std::string& rom, const std::string& options = "") {
    return RunHeadless(Quoted(rom) + " --serial - --frames 8 --no-save" + options);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A copy of the probe in a folder of its own, for files beside it.
std::string ProbeCopy(const std::string& name = "probe.gb") {
    std::string path = TempDir() + "/" + name;
    std::filesystem::copy_file(TestRomPath("cheat_probe"), path);
    return path;
}

TEST(CheatCodesRun, TheProbeReadsWhatTheCodesSay) {
    struct Case {
        const char* Name;
        std::vector<std::string> Codes;
        const char* Serial;
    };
    const Case cases[] = {
        {"no codes", {}, PLAIN},
        {"fixed bank", {Genie(0x0200, 0x42)}, "42 11 22 00\nDONE\n"},
        {"every switchable bank", {Genie(0x4123, 0x99)}, "05 99 99 00\nDONE\n"},
        {"only where the compare value is", {Genie(0x4123, 0x77, 0x22)}, "05 11 77 00\nDONE\n"},
        {"compare value nowhere", {Genie(0x4123, 0x77, 0x44)}, PLAIN},
        {"compare in bank 0", {Genie(0x0200, 0x66, 0x05)}, "66 11 22 00\nDONE\n"},
        {"GameShark write each frame", {Shark(0xC100, 0x55)}, "05 11 22 55\nDONE\n"},
        {"all at once", {Genie(0x0200, 0x42), Genie(0x4123, 0x77, 0x11), Shark(0xC100, 0xA5)},
         "42 77 22 A5\nDONE\n"},
    };
    for (const Case& c : cases) {
        std::string options;
        for (const std::string& code : c.Codes) options += " --cheat " + code;
        RunResult run = Probe(TestRomPath("cheat_probe"), options);
        EXPECT_EQ(run.ExitCode, 0) << c.Name << ": " << run.Err;
        EXPECT_EQ(run.Out, c.Serial) << c.Name;
    }
    RunResult bad = Probe(TestRomPath("cheat_probe"), " --cheat 990-007");
    EXPECT_EQ(bad.ExitCode, 2);
    EXPECT_NE(bad.Err.find("990-007"), std::string::npos) << bad.Err;
}

TEST(CheatCodesRun, TheListBesideTheCartridgeActsAsItsEntriesSay) {
    std::string rom = ProbeCopy("probe.zip.gb");
    std::string list = TempDir() + "/probe.zip.cht";
    std::ofstream(list) << "on " << Genie(0x4123, 0x99) << " all banks\noff " << Shark(0xC100, 0x55)
                        << " switched off\nnot a line\n";
    RunResult run = Probe(rom);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "05 99 99 00\nDONE\n");
    EXPECT_NE(run.Err.find("line 3"), std::string::npos) << run.Err;  // the bad line is named
    // --cheat adds to the list.
    run = Probe(rom, " --cheat " + Shark(0xC100, 0x12));
    EXPECT_EQ(run.Out, "05 99 99 12\nDONE\n");
}

// The patches here change the byte at 0x0200 (0x05 as assembled).
std::vector<uint8_t> IpsSetting0200(uint8_t value) {
    return {'P', 'A', 'T', 'C', 'H', 0x00, 0x02, 0x00, 0x00, 0x01, value, 'E', 'O', 'F'};
}

void AppendNumber(std::vector<uint8_t>& to, uint64_t v) {
    for (;;) {
        uint8_t x = v & 0x7F;
        v >>= 7;
        if (v == 0) {
            to.push_back(0x80 | x);
            return;
        }
        to.push_back(x);
        v -= 1;
    }
}

void AppendCrc(std::vector<uint8_t>& to, const std::vector<uint8_t>& of) {
    uint32_t crc = uint32_t(crc32(0, of.data(), uInt(of.size())));
    for (int i = 0; i < 4; ++i) to.push_back(uint8_t(crc >> (8 * i)));
}

// A BPS patch of the probe: read the source up to 0x0200, one byte from the
// patch, the source to the end.
std::vector<uint8_t> BpsSetting0200(const std::vector<uint8_t>& source, uint8_t value) {
    std::vector<uint8_t> target = source;
    target[0x200] = value;
    std::vector<uint8_t> p = {'B', 'P', 'S', '1'};
    AppendNumber(p, source.size());
    AppendNumber(p, target.size());
    AppendNumber(p, 0);
    AppendNumber(p, (0x200 - 1) << 2 | 0);
    AppendNumber(p, 0 << 2 | 1);
    p.push_back(value);
    AppendNumber(p, (source.size() - 0x201 - 1) << 2 | 0);
    AppendCrc(p, source);
    AppendCrc(p, target);
    AppendCrc(p, p);
    return p;
}

TEST(PatchesRun, APatchBesideTheCartridgeIsAppliedInMemoryOnly) {
    std::string rom = ProbeCopy();
    std::string dir = std::filesystem::path(rom).parent_path();
    std::vector<uint8_t> original = ReadBytes(rom);
    WriteBytes(dir + "/probe.ips", IpsSetting0200(0x66));
    RunResult run = Probe(rom);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "66 11 22 00\nDONE\n");
    EXPECT_EQ(ReadBytes(rom), original);  // the file on disk is never changed

    // BPS comes before IPS, with a note naming the one left aside.
    WriteBytes(dir + "/probe.bps", BpsSetting0200(original, 0x77));
    run = Probe(rom);
    EXPECT_EQ(run.Out, "77 11 22 00\nDONE\n");
    EXPECT_NE(run.Err.find("probe.ips"), std::string::npos) << run.Err;

    // --patch takes the place of the patches beside.
    std::string chosen = TempDir() + "/other.ips";
    WriteBytes(chosen, IpsSetting0200(0x88));
    run = Probe(rom, " --patch " + Quoted(chosen));
    EXPECT_EQ(run.Out, "88 11 22 00\nDONE\n");
}

TEST(PatchesRun, ARefusedPatchNamesItselfAndTheCartridgeRunsUnpatched) {
    std::string rom = ProbeCopy();
    std::string dir = std::filesystem::path(rom).parent_path();
    std::vector<uint8_t> source = ReadBytes(rom);
    std::vector<uint8_t> wrongSource = source;
    wrongSource[0x300] ^= 1;
    std::vector<uint8_t> truncated = IpsSetting0200(0x66);
    truncated.resize(truncated.size() - 4);  // the record's byte and "EOF" cut off
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
    };
    const Case cases[] = {
        {"another.bps", BpsSetting0200(wrongSource, 0x77)},  // made for another cartridge
        {"cut.ips", truncated},
        {"far.ips", {'P', 'A', 'T', 'C', 'H', 0x80, 0x00, 0x00, 0x00, 0x01, 0x00, 'E', 'O', 'F'}},  // past 8 MB
        {"missing.ups", {}},
    };
    for (const Case& c : cases) {
        std::string patch = dir + "/" + c.Name;
        if (!c.Bytes.empty()) WriteBytes(patch, c.Bytes);
        RunResult run = Probe(rom, " --patch " + Quoted(patch));
        EXPECT_EQ(run.ExitCode, 0) << c.Name;
        EXPECT_EQ(run.Out, PLAIN) << c.Name;
        EXPECT_NE(run.Err.find(c.Name), std::string::npos) << run.Err;
    }
}

TEST(PatchesRun, AStateOfTheUnpatchedGameIsAnotherCartridgesState) {
    std::string rom = ProbeCopy();
    std::string dir = std::filesystem::path(rom).parent_path();
    std::string state = dir + "/plain.state";
    RunResult run = Probe(rom, " --save-state " + Quoted(state));
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    WriteBytes(dir + "/probe.ips", IpsSetting0200(0x66));
    run = Probe(rom, " --load-state " + Quoted(state));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("cartridge"), std::string::npos) << run.Err;
}

}  // namespace

#endif
