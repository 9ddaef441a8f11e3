// The sound unit's behaviour. Time advances in chunks that end at frame-
// sequencer steps and register writes; within a chunk each generator steps at
// its own exact cycles, and every change of a channel's output is handed to the
// synthesis with its cycle, so the cost follows the number of changes.
#include "sound/sound_unit.h"

SoundListener SoundHearer = {nullptr, nullptr, nullptr};

namespace {

constexpr uint8_t DUTY_PATTERNS[4] = {0x80, 0x81, 0xE1, 0x7E};  // bit 7 - pos: pos 0 is bit 7
constexpr uint8_t WAVE_SHIFTS[4] = {4, 0, 1, 2};
constexpr uint32_t NOISE_DIVISORS[8] = {8, 16, 32, 48, 64, 80, 96, 112};
constexpr uint16_t LENGTH_MAX[4] = {64, 64, 256, 64};
constexpr int CONTROL_REGISTER[4] = {NR14, NR24, NR34, NR44};
constexpr int ENVELOPE_REGISTER[4] = {NR12, NR22, 0, NR42};

uint32_t PeriodValue(const SoundState& s, int c) {
    int low = c == 0 ? NR13 : c == 1 ? NR23 : NR33;
    return s.Registers[low] | uint32_t(s.Registers[low + 1] & 7) << 8;
}

// Cycles between two waveform steps.
uint32_t StepPeriod(const SoundState& s, int c) {
    if (c < 2) return (2048 - PeriodValue(s, c)) * 4;
    if (c == 2) return (2048 - PeriodValue(s, c)) * 2;
    uint8_t nr43 = s.Registers[NR43];
    return NOISE_DIVISORS[nr43 & 7] << (nr43 >> 4);
}

uint8_t ComputeLevel(const SoundState& s, int c) {
    const SoundChannel& ch = s.Channels[c];
    if (!ch.Enabled) return 0;
    switch (c) {
    case 0:
    case 1: {
        uint8_t duty = s.Registers[c == 0 ? NR11 : NR21] >> 6;
        return (DUTY_PATTERNS[duty] << ch.Position) & 0x80 ? ch.Volume : 0;
    }
    case 2: return uint8_t(ch.SampleBuffer >> WAVE_SHIFTS[(s.Registers[NR32] >> 5) & 3]);
    default: return (ch.Lfsr & 1) ? ch.Volume : 0;
    }
}

// Recomputes a channel's output after any change to what it depends on.
inline void Refresh(SoundState& s, int c, uint64_t time) {
    uint8_t level = ComputeLevel(s, c);
    if (level == s.Channels[c].Level) return;
    s.Channels[c].Level = level;
    if (SoundHearer.ChannelChanged) SoundHearer.ChannelChanged(s, c, time);
}

// DAC changes move the output even at an unchanged level.
void DacChanged(SoundState& s, int c, uint64_t time) {
    s.Channels[c].Level = ComputeLevel(s, c);
    if (SoundHearer.ChannelChanged) SoundHearer.ChannelChanged(s, c, time);
}

void Disable(SoundState& s, int c, uint64_t time) {
    s.Channels[c].Enabled = 0;
    Refresh(s, c, time);
}

uint16_t StepLfsr(uint16_t lfsr, bool sevenBit) {
    uint16_t f = uint16_t(((lfsr ^ (lfsr >> 1)) & 1) ^ 1);
    lfsr = uint16_t((lfsr >> 1) | (f << 14));
    if (sevenBit) lfsr = uint16_t((lfsr & ~0x40) | (f << 6));
    return lfsr;
}

// Many steps at once, for time that nobody listens to. The 15-bit register
// repeats every 32767 steps; in 7-bit mode all 15 bits follow the low seven
// after 8 steps and then repeat every 127.
uint16_t SkipLfsr(uint16_t lfsr, bool sevenBit, uint64_t steps) {
    if (!sevenBit) {
        steps %= 32767;
    } else if (steps > 8) {
        for (int i = 0; i < 8; ++i) lfsr = StepLfsr(lfsr, true);
        steps = (steps - 8) % 127;
    }
    for (uint64_t i = 0; i < steps; ++i) lfsr = StepLfsr(lfsr, sevenBit);
    return lfsr;
}

void WaveRead(SoundState& s) {
    SoundChannel& ch = s.Channels[2];
    uint8_t byte = s.Registers[WAVE_RAM + ch.Position / 2];
    ch.SampleBuffer = (ch.Position & 1) ? (byte & 0x0F) : (byte >> 4);
}

// Takes one waveform step of channel c.
inline void StepGenerator(SoundState& s, int c) {
    SoundChannel& ch = s.Channels[c];
    if (c < 2) {
        ch.Position = (ch.Position + 1) & 7;
    } else if (c == 2) {
        ch.Position = (ch.Position + 1) & 31;
        WaveRead(s);
    } else if ((s.Registers[NR43] >> 4) < 14) {
        ch.Lfsr = StepLfsr(ch.Lfsr, s.Registers[NR43] & 0x08);
    }
}

// Advances channel c by n cycles from `start`. Heard: step by step, handing
// each change over at its cycle. Unheard: in one go.
void AdvanceChannel(SoundState& s, int c, uint64_t start, uint32_t n, bool heard) {
    SoundChannel& ch = s.Channels[c];
    if (!ch.Enabled) return;
    if (ch.Timer == 0) ch.Timer = StepPeriod(s, c);  // only a damaged saved state has 0
    if (n < ch.Timer) {
        ch.Timer -= n;
        return;
    }
    uint32_t period = StepPeriod(s, c);
    if (!heard) {
        uint32_t rest = n - ch.Timer;
        uint32_t steps = 1 + rest / period;
        ch.Timer = period - rest % period;
        if (c < 2) {
            ch.Position = uint8_t((ch.Position + steps) & 7);
        } else if (c == 2) {
            ch.Position = uint8_t((ch.Position + steps) & 31);
            WaveRead(s);
        } else if ((s.Registers[NR43] >> 4) < 14) {
            ch.Lfsr = SkipLfsr(ch.Lfsr, s.Registers[NR43] & 0x08, steps);
        }
        ch.Level = ComputeLevel(s, c);
        return;
    }
    uint32_t at = 0;
    while (n - at >= ch.Timer) {
        at += ch.Timer;
        ch.Timer = period;
        StepGenerator(s, c);
        Refresh(s, c, start + at);
    }
    ch.Timer -= n - at;
}

uint16_t SweepCalculation(SoundState& s) {
    uint16_t delta = s.Sweep.Shadow >> (s.Registers[NR10] & 7);
    if (s.Registers[NR10] & 0x08) {
        s.Sweep.NegateUsed = 1;
        return uint16_t(s.Sweep.Shadow - delta);
    }
    return uint16_t(s.Sweep.Shadow + delta);
}

void ClockLength(SoundState& s, uint64_t time) {
    for (int c = 0; c < 4; ++c) {
        SoundChannel& ch = s.Channels[c];
        if (!ch.LengthEnable || ch.Length == 0) continue;
        if (--ch.Length == 0) Disable(s, c, time);
    }
}

void ClockSweep(SoundState& s, uint64_t time) {
    SoundSweep& sw = s.Sweep;
    if (!s.Channels[0].Enabled || --sw.Timer != 0) return;
    uint8_t pace = (s.Registers[NR10] >> 4) & 7;
    sw.Timer = pace ? pace : 8;
    if (!sw.Enabled || pace == 0) return;
    uint16_t next = SweepCalculation(s);
    if (next > 2047) {
        Disable(s, 0, time);
        return;
    }
    if ((s.Registers[NR10] & 7) == 0) return;
    sw.Shadow = next;
    s.Registers[NR13] = uint8_t(next);
    s.Registers[NR14] = uint8_t((s.Registers[NR14] & 0xF8) | (next >> 8));
    if (SweepCalculation(s) > 2047) Disable(s, 0, time);
}

void ClockEnvelopes(SoundState& s, uint64_t time) {
    for (int c = 0; c < 4; ++c) {
        if (c == 2) continue;  // the wave channel has no envelope
        SoundChannel& ch = s.Channels[c];
        if (!ch.Enabled || --ch.EnvelopeTimer != 0) continue;
        uint8_t nrx2 = s.Registers[ENVELOPE_REGISTER[c]];
        uint8_t pace = nrx2 & 7;
        ch.EnvelopeTimer = pace ? pace : 8;
        if (pace == 0 || !ch.EnvelopeRunning) continue;
        if (nrx2 & 0x08) {
            if (ch.Volume < 15) ++ch.Volume; else ch.EnvelopeRunning = 0;
        } else {
            if (ch.Volume > 0) --ch.Volume; else ch.EnvelopeRunning = 0;
        }
        Refresh(s, c, time);
    }
}

void StepSequencer(SoundState& s, uint64_t time) {
    uint8_t step = s.SequencerStep;
    s.SequencerStep = (step + 1) & 7;
    if ((step & 1) == 0) ClockLength(s, time);
    if (step == 2 || step == 6) ClockSweep(s, time);
    if (step == 7) ClockEnvelopes(s, time);
}

void Trigger(SoundState& s, int c, uint64_t time) {
    SoundChannel& ch = s.Channels[c];
    ch.Enabled = 1;
    if (ch.Length == 0) {
        ch.Length = LENGTH_MAX[c];
        // The next step will not clock length: the reload is one short.
        if (ch.LengthEnable && (s.SequencerStep & 1)) --ch.Length;
    }
    ch.Timer = StepPeriod(s, c);
    if (c == 2) ch.Position = 0;
    if (c == 3) ch.Lfsr = 0;
    if (c != 2) {
        uint8_t nrx2 = s.Registers[ENVELOPE_REGISTER[c]];
        uint8_t pace = nrx2 & 7;
        ch.Volume = nrx2 >> 4;
        ch.EnvelopeTimer = uint8_t((pace ? pace : 8) + (s.SequencerStep == 7 ? 1 : 0));
        ch.EnvelopeRunning = 1;
    }
    if (c == 0) {
        SoundSweep& sw = s.Sweep;
        uint8_t pace = (s.Registers[NR10] >> 4) & 7, shift = s.Registers[NR10] & 7;
        sw.Shadow = uint16_t(PeriodValue(s, 0));
        sw.Timer = pace ? pace : 8;
        sw.Enabled = pace != 0 || shift != 0;
        sw.NegateUsed = 0;
        if (shift != 0 && SweepCalculation(s) > 2047) ch.Enabled = 0;
    }
    if (!ch.DacOn) ch.Enabled = 0;
    Refresh(s, c, time);
}

// NRx4: the extra length clock, the new enable, then the trigger.
void WriteControl(SoundState& s, int c, uint8_t value, uint64_t time) {
    SoundChannel& ch = s.Channels[c];
    bool enable = value & 0x40, trigger = value & 0x80;
    if ((s.SequencerStep & 1) && !ch.LengthEnable && enable && ch.Length > 0) {
        if (--ch.Length == 0 && !trigger) Disable(s, c, time);
    }
    ch.LengthEnable = enable;
    if (trigger) Trigger(s, c, time);
}

// NRx2 while the channel plays nudges the volume (the colour machine's rule).
void WriteEnvelope(SoundState& s, int c, uint8_t old, uint8_t value, uint64_t time) {
    SoundChannel& ch = s.Channels[c];
    if (ch.Enabled) {
        int volume = ch.Volume;
        if ((old & 7) == 0 && ch.EnvelopeRunning) volume += 1;
        else if (!(old & 0x08)) volume += 2;
        if ((old ^ value) & 0x08) volume = 16 - volume;
        ch.Volume = uint8_t(volume & 15);
    }
    ch.DacOn = (value & 0xF8) != 0;
    if (!ch.DacOn) ch.Enabled = 0;
    DacChanged(s, c, time);
}

void PowerOff(SoundState& s, uint64_t time) {
    s.Powered = 0;
    for (int r = NR10; r < NR52; ++r) s.Registers[r] = 0;
    for (int c = 0; c < 4; ++c) {
        SoundChannel& ch = s.Channels[c];
        uint16_t length = ch.Length;
        ch = SoundChannel{};
        if (!s.ColourModel) ch.Length = length;  // the monochrome machine keeps them
        DacChanged(s, c, time);
    }
    s.Sweep = SoundSweep{};
    if (SoundHearer.MixChanged) SoundHearer.MixChanged(s, time);
}

void PowerOn(SoundState& s) {
    s.Powered = 1;
    s.SequencerStep = 0;
    s.Channels[0].Position = 0;
    s.Channels[1].Position = 0;
    s.Channels[2].SampleBuffer = 0;
}

// While the unit is off only the monochrome machine's length loads land.
void WriteWhileOff(SoundState& s, int reg, uint8_t value) {
    if (s.ColourModel) return;
    if (reg == NR11) s.Channels[0].Length = uint16_t(64 - (value & 63));
    if (reg == NR21) s.Channels[1].Length = uint16_t(64 - (value & 63));
    if (reg == NR31) s.Channels[2].Length = uint16_t(256 - value);
    if (reg == NR41) s.Channels[3].Length = uint16_t(64 - (value & 63));
}

// While channel 3 plays, the colour machine's accesses reach the byte being
// played and the monochrome machine's miss (the exact cycle is not modelled).
void WriteWaveRam(SoundState& s, int reg, uint8_t value) {
    if (!s.Channels[2].Enabled) {
        s.Registers[reg] = value;
        return;
    }
    if (s.ColourModel) s.Registers[WAVE_RAM + s.Channels[2].Position / 2] = value;
}

}  // namespace

void RunSound(SoundState& s, uint64_t until) {
    void (*ran)(const SoundState&) = SoundHearer.Ran;
    bool heard = ran != nullptr;
    while (s.RunClock < until) {
        uint64_t span = until - s.RunClock;
        uint32_t n = span < s.SequencerCountdown ? uint32_t(span) : s.SequencerCountdown;
        if (s.Powered)
            for (int c = 0; c < 4; ++c) AdvanceChannel(s, c, s.RunClock, n, heard);
        s.RunClock += n;
        s.SequencerCountdown = uint16_t(s.SequencerCountdown - n);
        if (s.SequencerCountdown == 0) {
            s.SequencerCountdown = SEQUENCER_PERIOD;
            if (s.Powered) StepSequencer(s, s.RunClock);
        }
        if (heard) ran(s);
    }
}

void SoundRegisterWrite(SoundState& s, uint16_t address, uint8_t value) {
    uint64_t time = SoundNow(s);
    RunSound(s, time);
    int reg = address - 0xFF10;
    if (reg >= WAVE_RAM) {
        WriteWaveRam(s, reg, value);
        return;
    }
    if (reg == NR52) {
        bool on = value & 0x80;
        if (on && !s.Powered) PowerOn(s);
        if (!on && s.Powered) PowerOff(s, time);
        return;
    }
    if (!s.Powered) {
        WriteWhileOff(s, reg, value);
        return;
    }
    uint8_t old = s.Registers[reg];
    s.Registers[reg] = value;
    switch (reg) {
    case NR10:
        // Leaving subtraction after it was used stops the channel.
        if (s.Sweep.NegateUsed && !(value & 0x08)) Disable(s, 0, time);
        break;
    case NR11:
    case NR21: {
        int c = reg == NR11 ? 0 : 1;
        s.Channels[c].Length = uint16_t(64 - (value & 63));
        Refresh(s, c, time);  // the duty acts at once
        break;
    }
    case NR31: s.Channels[2].Length = uint16_t(256 - value); break;
    case NR41: s.Channels[3].Length = uint16_t(64 - (value & 63)); break;
    case NR12: WriteEnvelope(s, 0, old, value, time); break;
    case NR22: WriteEnvelope(s, 1, old, value, time); break;
    case NR42: WriteEnvelope(s, 3, old, value, time); break;
    case NR30:
        s.Channels[2].DacOn = value >> 7;
        if (!s.Channels[2].DacOn) s.Channels[2].Enabled = 0;
        DacChanged(s, 2, time);
        break;
    case NR32: Refresh(s, 2, time); break;
    case NR14: WriteControl(s, 0, value, time); break;
    case NR24: WriteControl(s, 1, value, time); break;
    case NR34: WriteControl(s, 2, value, time); break;
    case NR44: WriteControl(s, 3, value, time); break;
    case NR50:
    case NR51:
        if (SoundHearer.MixChanged) SoundHearer.MixChanged(s, time);
        break;
    default: break;  // periods and NR43 are read when they are used
    }
}

void ResetSound(SoundState& s, bool colourModel) {
    uint64_t time = SoundNow(s);
    RunSound(s, time);
    for (uint8_t& r : s.Registers) r = 0;
    for (SoundChannel& ch : s.Channels) ch = SoundChannel{};
    s.Sweep = SoundSweep{};
    s.ColourModel = colourModel;
    s.Powered = 1;
    s.SequencerStep = 0;
    s.Registers[NR11] = 0x80;
    s.Registers[NR12] = 0xF3;
    s.Registers[NR50] = 0x77;
    s.Registers[NR51] = 0xF3;
    s.Registers[NR52] = 0x80;
    SoundChannel& ch1 = s.Channels[0];
    ch1.Enabled = 1;
    ch1.DacOn = 1;
    ch1.Timer = StepPeriod(s, 0);
    ch1.EnvelopeTimer = 3;
    for (int c = 0; c < 4; ++c) DacChanged(s, c, time);
    if (SoundHearer.MixChanged) SoundHearer.MixChanged(s, time);
}
