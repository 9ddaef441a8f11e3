// Files -> Recent: the last cartridges handed to the machine, newest first,
// kept in Settings.Recent and so remembered between runs.
#pragma once

#include <QString>

class QMenu;

// Adds the "Rec&ent" popup to `files` (at the current end) and fills it. Each
// entry carries its command id (CMD_RECENT_FIRST + index) and its trigger
// calls `open` with its index: the menu's owner says what opening is, this
// list sits below it.
void AddRecentMenu(QMenu* files, void (*open)(int index));

// Puts `path` (made absolute) at the top of the list, once, and keeps at
// most RECENT_LIMIT entries.
void AddRecentFile(const QString& path);

// Refills the popup from Settings.Recent: one item per entry, or a single
// grayed "(empty)" item.
void RefreshRecentMenu();
