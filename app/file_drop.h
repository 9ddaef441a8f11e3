// A file dropped onto the window is loaded as one chosen with Load Rom.
#pragma once

class QDropEvent;

// A drag entering, moving over or dropped on the main window (the enter and
// move events are drop events too): one that carries a local file is
// accepted; the drop opens its first file. Any other drag is not taken.
void HandleDropEvent(QDropEvent* event);
