// Files -> Recent: the last cartridges handed to the machine, newest first,
// kept in Settings.Recent and so remembered between runs.
#pragma once

#include <QString>

class QMenu;

// Adds the "Rec&ent" popup to `files` (at the current end) and fills it.
void AddRecentMenu(QMenu* files);

// Puts `path` (made absolute) at the top of the list, once, and keeps at
// most RECENT_LIMIT entries.
void AddRecentFile(const QString& path);

// The command of entry `index` (0 is the newest): loads it as Load Rom
// does, or, if the file is gone, takes it off the list with a message.
void OpenRecentFile(int index);

// Refills the popup from Settings.Recent: one item per entry, or a single
// grayed "(empty)" item.
void RefreshRecentMenu();
