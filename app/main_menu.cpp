// The menu bar. Items carry their command identifier and report it to
// OnCommand, which acts on Load Rom, Exit, the state slots and the four sizes only. No item has
// a shortcut: labels are plain text (no tab), so "CTRL+5" is only words.
#include "app/main_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/window_procedure.h"

namespace {

enum ItemState { ENABLED = 0, GRAYED = 1, CHECKED = 2 };

void AddItem(QMenu* menu, const char* label, int id, int state = ENABLED) {
    QAction* action = menu->addAction(QString::fromLatin1(label));
    action->setData(id);
    action->setEnabled(!(state & GRAYED));
    // Only checked items are checkable: an unchecked checkable item would show
    // an empty tick box that the original menu does not have.
    if (state & CHECKED) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    QObject::connect(action, &QAction::triggered, action, [id] { OnCommand(id); });
}

void BuildFilesMenu(QMenu* files) {
    AddItem(files, "Load &Rom", CMD_LOAD_ROM);
    files->addSeparator();
    AddItem(files, "E&xit", CMD_EXIT);
    files->addSeparator();
    QMenu* save = files->addMenu(QStringLiteral("&Save State"));
    QMenu* load = files->addMenu(QStringLiteral("&Load State"));
    for (int slot = 1; slot <= STATE_SLOTS; ++slot) {
        QByteArray label = "Slot &" + QByteArray::number(slot);
        AddItem(save, label.constData(), CMD_SAVE_STATE_1 + slot - 1);
        AddItem(load, label.constData(), CMD_LOAD_STATE_1 + slot - 1);
    }
}

void BuildSoundMenu(QMenu* sound) {
    AddItem(sound, "&On", CMD_SOUND_ON, GRAYED | CHECKED);
    AddItem(sound, "&Off", CMD_SOUND_OFF, GRAYED);
    sound->addSeparator();
    QMenu* settings = sound->addMenu(QStringLiteral("&Settings"));
    AddItem(settings, "&Mono", CMD_SOUND_MONO, GRAYED);
    AddItem(settings, "&Stereo", CMD_SOUND_STEREO, GRAYED | CHECKED);
    settings->addSeparator();
    QMenu* rate = settings->addMenu(QStringLiteral("&Rate"));
    AddItem(rate, "&8000hz", CMD_RATE_8000, GRAYED);
    AddItem(rate, "&11025hz", CMD_RATE_11025, GRAYED);
    AddItem(rate, "&22050hz", CMD_RATE_22050, GRAYED | CHECKED);
    AddItem(rate, "&44100hz", CMD_RATE_44100, GRAYED);
}

void BuildResolutionMenu(QMenu* resolution) {
    AddItem(resolution, "&1x1 (160x120)", CMD_SIZE_1X);
    AddItem(resolution, "&2x2 (320x240)", CMD_SIZE_2X);
    AddItem(resolution, "&3x3 (640x480)", CMD_SIZE_3X);
    AddItem(resolution, "&4x4 (800x600)", CMD_SIZE_4X);
    resolution->addSeparator();
    AddItem(resolution, "&Toggle Fullscreen CTRL+5", CMD_FULLSCREEN, GRAYED);
}

}  // namespace

void BuildMainMenu(QMenuBar* bar) {
    BuildFilesMenu(bar->addMenu(QStringLiteral("&Files")));
    BuildSoundMenu(bar->addMenu(QStringLiteral("&Sound")));
    BuildResolutionMenu(bar->addMenu(QStringLiteral("&Resolution")));
    AddItem(bar->addMenu(QStringLiteral("&About")), ABOUT_TEXT, CMD_ABOUT);
}
