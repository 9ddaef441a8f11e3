// The desktop program's sound: the sound unit's frames, carried from the
// emulation thread through a lock-free ring to an SDL audio device, and the
// Sound menu's three settings (on or off, mono or stereo, the rate).
//
// Threads: the window thread opens and closes the device and changes the
// settings; the emulation thread feeds the ring once per frame; SDL's audio
// thread plays from it. They share only atomics and the ring.
#pragma once

#include <cstdint>

// --- Window thread ----------------------------------------------------------

// Starts SDL's audio (audio alone: Qt keeps the window) and opens the default
// device with the settings. Without a usable device the program runs silent:
// one line on stderr, and the menu still acts.
void OpenAudio();
// Closes the device and SDL's audio; after the emulation thread has ended.
// With ZOLVO_SOUND_REPORT set in the environment, prints on stderr the figures
// below (the time open, the frames played and the longest stretch played
// without a break, as frames of its stream, of the last device opened, whose
// stream a disk driver's file holds; the others since OpenAudio), and the
// pace's (frame_pacer.h).
void CloseAudio();

// The settings, for the menu and for whatever stores them. Each acts at once
// and may be called before OpenAudio (the device then opens with it).
void SetAudioOn(bool on);
bool AudioOn();  // default on
void SetAudioStereo(bool stereo);
bool AudioStereo();  // default stereo
// One of 8000, 11025, 22050, 44100 (others are ignored). An open device is
// closed and opened again at the new rate; the game runs on.
void SetAudioRate(int rate);
int AudioRate();  // default 22050

// --- Emulation thread -------------------------------------------------------

// Once per emulated frame, before the frame's wait: runs the sound unit,
// moves its finished frames into the ring and sets the next frame's rate
// adjustment from how full the ring is.
void FeedAudio();

// --- Figures (any thread) ---------------------------------------------------

bool AudioDeviceOpen();
// Times the device asked for frames while playing and the ring ran dry
// (each plays silence and waits for the ring to fill again). The report also
// says how many came of the host holding the emulation thread up (no feed for
// two frames' time, or a feed that late just before).
uint64_t AudioUnderruns();
// Frames dropped because the ring was full to its limit.
uint64_t AudioFramesDropped();
// Frames handed to the device, silence included, since OpenAudio.
uint64_t AudioFramesPlayed();
// Frames handed to the device from the ring (sound, not waiting silence).
uint64_t AudioFramesFromRing();
// Frames the sound unit finished for the device (dropped ones included).
uint64_t AudioFramesProduced();
// The open device's buffer, in frames (0 when closed).
int AudioBufferFrames();
