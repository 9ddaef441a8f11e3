// Files -> Recent: the last cartridges handed to the machine, newest first,
// kept in Settings.Recent and so remembered between runs.
#pragma once

#include <QString>

class QMenu;

// Adds the "Rec&ent" popup to `files` (at the current end) and fills it. Each
// entry's trigger calls `onCommand` with its command id (CMD_RECENT_FIRST +
// index): the menu's owner handles the commands, this list sits below it.
void AddRecentMenu(QMenu* files, void (*onCommand)(int id));

// Puts `path` (made absolute) at the top of the list, once, and keeps at
// most RECENT_LIMIT entries.
void AddRecentFile(const QString& path);

// Refills the popup from Settings.Recent: one item per entry, or a single
// grayed "(empty)" item.
void RefreshRecentMenu();
