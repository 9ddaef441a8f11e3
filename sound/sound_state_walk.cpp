// The sound unit's part of a saved machine. The synthesis buffers are not in
// it: after a load the host calls ResetSoundOutput.
#include "sound/sound_state_walk.h"

#include "core/machine_state.h"
#include "core/state_stream.h"

namespace {

void WalkChannel(StateStream& s, SoundChannel& ch) {
    Walk(s, ch.Enabled);
    Walk(s, ch.DacOn);
    Walk(s, ch.LengthEnable);
    Walk(s, ch.Length);
    Walk(s, ch.Timer);
    Walk(s, ch.Position);
    Walk(s, ch.Volume);
    Walk(s, ch.EnvelopeTimer);
    Walk(s, ch.EnvelopeRunning);
    Walk(s, ch.SampleBuffer);
    Walk(s, ch.Lfsr);
    Walk(s, ch.Level);
}

}  // namespace

void WalkSoundState(StateStream& s) {
    SoundState& sound = Machine.Sound;
    Walk(s, sound.Clock);
    Walk(s, sound.RunClock);
    Walk(s, sound.Registers);
    Walk(s, sound.Powered);
    Walk(s, sound.ColourModel);
    Walk(s, sound.SequencerStep);
    Walk(s, sound.SequencerCountdown);
    for (SoundChannel& ch : sound.Channels) WalkChannel(s, ch);
    Walk(s, sound.Sweep.Shadow);
    Walk(s, sound.Sweep.Timer);
    Walk(s, sound.Sweep.Enabled);
    Walk(s, sound.Sweep.NegateUsed);
    if (s.Loading) {
        // A damaged state must not send the unit outside its tables: keep every
        // position, level and step to the range it can have.
        for (SoundChannel& ch : sound.Channels) {
            ch.Position &= 31;
            ch.Volume &= 15;
            ch.Level &= 15;
        }
        sound.SequencerStep &= 7;
    }
}
