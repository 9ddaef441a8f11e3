// The input recording being made, and the window thread's requests to start
// or stop one (door/machine_door.h says what a host sees).
#pragma once

// Ends the recording being made and writes it; problems go to the host.
void FinishRecording();

// The window thread asked for a start or a stop; served between frames.
bool RecordingRequested();
void ServeRecordingRequest();

// A frame ended while a recording runs: a presented one is the picture whose
// hash closes the recording.
void KeepFrameForRecording(bool presented);
