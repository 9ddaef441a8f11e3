// A file dropped onto the window is loaded as one chosen with Load Rom.
#pragma once

class QEvent;
class QObject;

// Drag enter, move and drop events of the main window: a drag that carries a
// local file is accepted; the drop opens its first file. True if handled.
bool HandleDropEvent(QObject* target, QEvent* event);
