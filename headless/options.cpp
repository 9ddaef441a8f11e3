/*
 * Parses the command line of zolvo-headless into HeadlessOptions. Every option is a row of the
 * OPTIONS table, holding its name, an optional value name, its help text and an apply function.
 * ParseOptions looks each argument up in that table, takes its value from "=value" or from the
 * next argument, and hands the value to the row's apply function. The apply functions check
 * numbers, formats, cheats and key scripts immediately, so that main can rely on them. The same
 * table produces the usage text. After all arguments are read, the cartridge path, the link
 * options and the exclusions of --replay are checked.
 */
#include "headless/options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "door/machine_door.h"
#include "headless/frame_output.h"
#include "headless/keys_script.h"
#include "output/sound_output.h"

namespace {

bool ParseCount(const char* text, uint64_t& out, std::string& error, const char* option) {
    // Testing the first character rejects an empty text, a leading sign and leading spaces.
    // strtoull would otherwise accept "-1" and wrap it to a huge count.
    if (text[0] < '0' || text[0] > '9') {
        error = std::string(option) + " needs a whole number, not \"" + text + "\"";
        return false;
    }
    errno = 0;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text, &end, 10);
    // ERANGE catches values beyond 64 bits, and a non-NUL end catches trailing text such as "10x".
    if (errno != 0 || *end != '\0') {
        error = std::string(option) + " needs a whole number, not \"" + text + "\"";
        return false;
    }
    out = value;
    return true;
}

// A machine model by its name (MachineModelName).
bool ParseModel(const char* text, uint8_t& out, std::string& error) {
    // The accepted names are exactly those returned by MachineModelName for the models 0 to
    // MODEL_COUNT - 1.
    for (uint8_t model = 0; model < MODEL_COUNT; ++model)
        if (std::strcmp(text, MachineModelName(model)) == 0) {
            out = model;
            return true;
        }
    error = std::string("--model must be zolvo or console, not \"") + text + "\"";
    return false;
}

// One command-line option. Each row's Apply is a capture-less lambda converted to a plain function
// pointer.
struct OptionSpec {
    const char* Name;
    const char* ValueName;  // null for an option without a value
    const char* Help;
    // Value is null for options without a value. Apply returns false with error set when the value
    // is refused.
    bool (*Apply)(HeadlessOptions& options, const char* value, std::string& error);
};

// One row per option; the usage text is built from this table.
const OptionSpec OPTIONS[] = {
    {"--model", "MODEL", "the machine model: zolvo (default), the program's own, or console, the console as documented",
     [](HeadlessOptions& o, const char* v, std::string& e) { return ParseModel(v, o.Model, e); }},
    {"--frames", "N", "run until N frames ended: shown, passed with the LCD off, or 70224 passes without either; default 600",
     [](HeadlessOptions& o, const char* v, std::string& e) { return ParseCount(v, o.Frames, e, "--frames"); }},
    {"--max-passes", "N", "stop after N loop passes, whatever the frame count",
     [](HeadlessOptions& o, const char* v, std::string& e) { return ParseCount(v, o.MaxPasses, e, "--max-passes"); }},
    {"--serial", "FILE", "write every byte the cartridge sends over the serial port to FILE (- = stdout)",
     [](HeadlessOptions& o, const char* v, std::string&) {
         // Paths are stored as given; opening them and reporting failures happens later, after the
         // cartridge has loaded.
         o.SerialPath = v;
         return true;
     }},
    {"--trace", "FILE", "write one line of processor state per executed instruction to FILE (- = stdout)",
     [](HeadlessOptions& o, const char* v, std::string&) {
         o.TracePath = v;
         return true;
     }},
    {"--trace-start", "N", "leave out the first N trace lines",
     [](HeadlessOptions& o, const char* v, std::string& e) { return ParseCount(v, o.TraceStart, e, "--trace-start"); }},
    {"--bench", nullptr, "print frames, instructions, seconds, fps and speed at the end",
     [](HeadlessOptions& o, const char*, std::string&) {
         o.Bench = true;
         return true;
     }},
    {"--rewind-seconds", "N", "keep N seconds (at most 600) of rewind history as the desktop program does, to measure its cost",
     [](HeadlessOptions& o, const char* v, std::string& e) {
         // The count is parsed as 64 bits before the range check, so 601 and far larger values are
         // both refused.
         if (!ParseCount(v, o.RewindSeconds, e, "--rewind-seconds")) return false;
         if (o.RewindSeconds <= 600) return true;
         e = "--rewind-seconds takes 0 to 600";
         return false;
     }},
    {"--no-save", nullptr, "neither read nor write the cartridge's battery save (.sav beside the ROM)",
     [](HeadlessOptions& o, const char*, std::string&) {
         o.NoSave = true;
         return true;
     }},
    {"--keys", "SCRIPT", "press and release buttons by frame, e.g. \"30:+right 90:-right 100:+a 102:-a\"",
     [](HeadlessOptions& o, const char* v, std::string& e) {
         // The script is parsed here only to validate it, and the events are thrown away. The text
         // is kept in Keys, and main parses it again when the run starts.
         std::vector<KeyEvent> events;
         o.Keys = v;
         return ParseKeyScript(v, events, e);
     }},
    {"--pixel-format", "F", "display format to draw in: rgb565, rgb555, rgb888 or xrgb8888 (default)",
     [](HeadlessOptions& o, const char* v, std::string& e) {
         // The name is stored before it is checked, but a bad name ends parsing, so a run only
         // ever sees a name that FindPixelFormat accepts.
         o.PixelFormat = v;
         if (FindPixelFormat(v)) return true;
         e = std::string("--pixel-format must be one of ") + PixelFormatNames() + ", not \"" + v + "\"";
         return false;
     }},
    {"--screenshot", "FILE", "write the last presented frame to FILE as a PNG",
     [](HeadlessOptions& o, const char* v, std::string&) {
         o.ScreenshotPath = v;
         return true;
     }},
    {"--colour-correction", nullptr, "with --screenshot: colours as the colour handheld's screen showed them",
     [](HeadlessOptions& o, const char*, std::string&) {
         o.ColourCorrection = true;
         return true;
     }},
    {"--frame-blending", nullptr, "with --screenshot: the frame averaged with the one before it",
     [](HeadlessOptions& o, const char*, std::string&) {
         o.FrameBlending = true;
         return true;
     }},
    {"--frame-hash", nullptr, "print the FNV-1a 64 hash of the last presented frame's RGB bytes, as the last line",
     [](HeadlessOptions& o, const char*, std::string&) {
         o.FrameHash = true;
         return true;
     }},
    {"--load-state", "FILE", "after the cartridge load, continue from the machine state in FILE",
     [](HeadlessOptions& o, const char* v, std::string&) {
         o.LoadStatePath = v;
         return true;
     }},
    {"--save-state", "FILE", "at the end of the run, save the machine state to FILE (replaced whole)",
     [](HeadlessOptions& o, const char* v, std::string&) {
         o.SaveStatePath = v;
         return true;
     }},
    {"--record", "FILE", "write the run as an input recording to FILE, from its start (or --load-state's state)",
     [](HeadlessOptions& o, const char* v, std::string&) {
         o.RecordPath = v;
         return true;
     }},
    {"--replay", "FILE", "play the input recording FILE to its end instead of --frames; exit 1 if its last frame differs",
     [](HeadlessOptions& o, const char* v, std::string&) {
         o.ReplayPath = v;
         return true;
     }},
    {"--audio", "FILE", "write the sound of the whole run to FILE (16-bit PCM WAV, stereo)",
     [](HeadlessOptions& o, const char* v, std::string&) {
         o.AudioPath = v;
         return true;
     }},
    {"--mono", nullptr, "with --audio: one channel instead of two",
     [](HeadlessOptions& o, const char*, std::string&) {
         o.Mono = true;
         return true;
     }},
    {"--sample-rate", "R", "with --audio: 8000, 11025, 22050 or 44100 (default) samples per second",
     [](HeadlessOptions& o, const char* v, std::string& e) {
         uint64_t rate = 0;
         // The limit of 44100 is checked before the cast to int, so a huge count cannot wrap into
         // some other int value. IsSoundRate decides among the rates that remain.
         if (ParseCount(v, rate, e, "--sample-rate") && rate <= 44100 && IsSoundRate(int(rate))) {
             o.SampleRate = int(rate);
             return true;
         }
         e = std::string("--sample-rate must be 8000, 11025, 22050 or 44100, not \"") + v + "\"";
         return false;
     }},
    {"--cheat", "CODE", "a Game Genie (ABC-DEF, ABC-DEF-GHI) or GameShark (01VVLLHH) code; may be given again",
     [](HeadlessOptions& o, const char* v, std::string& e) {
         std::string why;
         // Cheats accumulate in the order given, unlike other options, where a later value
         // replaces an earlier one.
         o.Cheats.push_back(v);
         if (CheckCheatCode(v, &why)) return true;
         e = std::string("--cheat \"") + v + "\": " + why;
         return false;
     }},
    {"--patch", "FILE", "apply this IPS, UPS or BPS patch instead of one beside the cartridge",
     [](HeadlessOptions& o, const char* v, std::string&) {
         o.PatchPath = v;
         return true;
     }},
    {"--link-listen", "[ADDR:]PORT", "wait for a link partner on ADDR (default 127.0.0.1) and PORT before the first pass",
     [](HeadlessOptions& o, const char* v, std::string& e) { return ApplyLinkOption(o.Link, "--link-listen", v, e); }},
    {"--link-connect", "HOST:PORT", "connect to a link partner at HOST and PORT before the first pass",
     [](HeadlessOptions& o, const char* v, std::string& e) { return ApplyLinkOption(o.Link, "--link-connect", v, e); }},
    {"--link-timeout", "MS", "the longest wait for the link partner's reply, 1 to 10000 ms (default 500); the partner is awaited 20 times as long",
     [](HeadlessOptions& o, const char* v, std::string& e) { return ApplyLinkOption(o.Link, "--link-timeout", v, e); }},
    {"--end-with-partner", nullptr, "with a link: the run also ends, normally, when the partner leaves",
     [](HeadlessOptions& o, const char*, std::string&) {
         o.EndWithPartner = true;
         return true;
     }},
};

// A replay brings its own start and keys.
bool CheckReplayAlone(const HeadlessOptions& o, std::string& error) {
    if (o.ReplayPath.empty()) return true;
    // Only the first conflicting option is named, in this order: --keys, --load-state, --record,
    // --rewind-seconds.
    const char* other = !o.Keys.empty() ? "--keys" : !o.LoadStatePath.empty() ? "--load-state"
                      : !o.RecordPath.empty() ? "--record" : o.RewindSeconds != 0 ? "--rewind-seconds" : nullptr;
    if (other) error = std::string("--replay cannot be combined with ") + other;
    return other == nullptr;
}

const OptionSpec* FindOption(const std::string& name) {
    // A linear search with exact names, so abbreviations are not accepted.
    for (const OptionSpec& row : OPTIONS)
        if (name == row.Name) return &row;
    return nullptr;
}

}  // namespace

ParseResult ParseOptions(int argc, const char* const* argv, HeadlessOptions& options, std::string& error) {
    // Arguments are applied in the order given, so for most options the last value wins.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Help and version win at once, even when later arguments would be refused.
        if (arg == "--help" || arg == "-h") return PARSE_HELP;
        if (arg == "--version") return PARSE_VERSION;
        // Any argument without a leading dash, and any one-character argument, is taken as the
        // cartridge path.
        if (arg.size() < 2 || arg[0] != '-' || arg == "-") {
            if (!options.RomPath.empty()) {
                error = "only one cartridge can be run, but \"" + options.RomPath + "\" and \"" + arg + "\" were given";
                return PARSE_ERROR;
            }
            options.RomPath = arg;
            continue;
        }
        // "--name=value" and "--name value" are both accepted.
        std::string name = arg;
        const char* value = nullptr;
        size_t equals = arg.find('=');
        if (equals != std::string::npos) {
            name = arg.substr(0, equals);
            // The value points into argv itself, just after the '='. "--frames=" gives an empty
            // value, which ParseCount refuses.
            value = argv[i] + equals + 1;
        }
        const OptionSpec* row = FindOption(name);
        if (!row) {
            error = "unknown option \"" + name + "\"";
            return PARSE_ERROR;
        }
        if (row->ValueName && !value) {
            if (i + 1 >= argc) {
                error = name + " needs a value (" + row->ValueName + ")";
                return PARSE_ERROR;
            }
            // The next argument is taken whatever it looks like, so "--serial -" sends serial
            // output to stdout.
            value = argv[++i];
        } else if (!row->ValueName && value) {
            error = name + " takes no value";
            return PARSE_ERROR;
        }
        if (!row->Apply(options, value, error)) return PARSE_ERROR;
    }
    // The cartridge is required, but is checked only after every option, so option errors are
    // reported first.
    if (options.RomPath.empty()) {
        error = "no cartridge was given";
        return PARSE_ERROR;
    }
    if (!CheckLinkOptions(options.Link, error)) return PARSE_ERROR;
    return CheckReplayAlone(options, error) ? PARSE_RUN : PARSE_ERROR;
}

void PrintUsage(FILE* out) {
    std::fprintf(out, "usage: zolvo-headless ROM [options]\n\n"
                      "Runs the cartridge ROM without a window, as fast as the host allows.\n\n"
                      "options:\n");
    // One column for all the texts, at least two spaces right of the longest
    // option (the manual page is made from this text and needs the gap).
    int width = 20;
    // The column is as wide as the longest "NAME VALUE" plus one, and never below 20. For
    // "--link-listen [ADDR:]PORT" (25 characters) the width is 26, and the space in the format
    // gives the two-space gap.
    for (const OptionSpec& row : OPTIONS)
        width = std::max(width, int(std::strlen(row.Name) + (row.ValueName ? 1 + std::strlen(row.ValueName) : 0)) + 1);
    for (const OptionSpec& row : OPTIONS) {
        std::string left = std::string(row.Name) + (row.ValueName ? std::string(" ") + row.ValueName : "");
        std::fprintf(out, "  %-*s %s\n", width, left.c_str(), row.Help);
    }
    // --help and --version are not in the table, because ParseOptions handles them before any
    // lookup; their lines are added here.
    std::fprintf(out, "  %-*s %s\n", width, "--help", "show this text");
    std::fprintf(out, "  %-*s %s\n", width, "--version", "print the version");
}
