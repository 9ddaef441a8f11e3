// The menu bar. Items carry their command identifier and report it to
// OnCommand. No item has a shortcut: labels are plain text (no tab); Ctrl+5
// is a key of the window's own (window_procedure.cpp), like P and Tab.
#include "app/main_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "app/audio_output.h"
#include "app/recent_files.h"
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

// An item of a group of which exactly one is checked: the group ticks the
// chosen one and clears the others.
void AddRadioItem(QMenu* menu, QActionGroup* group, const char* label, int id) {
    AddItem(menu, label, id);
    QAction* action = menu->actions().last();
    action->setCheckable(true);
    group->addAction(action);
}

void BuildFilesMenu(QMenu* files) {
    AddItem(files, "Load &Rom", CMD_LOAD_ROM);
    AddRecentMenu(files, OnCommand);
    QMenu* save = files->addMenu(QStringLiteral("&Save State"));
    QMenu* load = files->addMenu(QStringLiteral("&Load State"));
    for (int slot = 1; slot <= STATE_SLOTS; ++slot) {
        QByteArray label = "Slot &" + QByteArray::number(slot);
        AddItem(save, label.constData(), CMD_SAVE_STATE_1 + slot - 1);
        AddItem(load, label.constData(), CMD_LOAD_STATE_1 + slot - 1);
    }
    files->addSeparator();
    AddItem(files, "E&xit", CMD_EXIT);
}

// Sound on or off, mono or stereo, and the rate: each a radio group showing
// the present setting.
void BuildSoundMenu(QMenu* sound) {
    auto* onOff = new QActionGroup(sound);
    AddRadioItem(sound, onOff, "&On", CMD_SOUND_ON);
    AddRadioItem(sound, onOff, "&Off", CMD_SOUND_OFF);
    sound->addSeparator();
    QMenu* settings = sound->addMenu(QStringLiteral("&Settings"));
    auto* channels = new QActionGroup(settings);
    AddRadioItem(settings, channels, "&Mono", CMD_SOUND_MONO);
    AddRadioItem(settings, channels, "&Stereo", CMD_SOUND_STEREO);
    settings->addSeparator();
    QMenu* rate = settings->addMenu(QStringLiteral("&Rate"));
    auto* rates = new QActionGroup(rate);
    AddRadioItem(rate, rates, "&8000hz", CMD_RATE_8000);
    AddRadioItem(rate, rates, "&11025hz", CMD_RATE_11025);
    AddRadioItem(rate, rates, "&22050hz", CMD_RATE_22050);
    AddRadioItem(rate, rates, "&44100hz", CMD_RATE_44100);
}

// Whether the Sound item `id` names the present setting.
bool IsSoundSetting(int id) {
    switch (id) {
    case CMD_SOUND_ON: return AudioOn();
    case CMD_SOUND_OFF: return !AudioOn();
    case CMD_SOUND_MONO: return !AudioStereo();
    case CMD_SOUND_STEREO: return AudioStereo();
    case CMD_RATE_8000: return AudioRate() == 8000;
    case CMD_RATE_11025: return AudioRate() == 11025;
    case CMD_RATE_22050: return AudioRate() == 22050;
    case CMD_RATE_44100: return AudioRate() == 44100;
    default: return false;
    }
}

void CheckSoundItems(const QList<QAction*>& actions) {
    for (QAction* action : actions) {
        if (action->menu()) CheckSoundItems(action->menu()->actions());
        else if (action->actionGroup() && IsSoundSetting(action->data().toInt())) action->setChecked(true);
    }
}

void BuildResolutionMenu(QMenu* resolution) {
    AddItem(resolution, "&1x1 (160x120)", CMD_SIZE_1X);
    AddItem(resolution, "&2x2 (320x240)", CMD_SIZE_2X);
    AddItem(resolution, "&3x3 (640x480)", CMD_SIZE_3X);
    AddItem(resolution, "&4x4 (800x600)", CMD_SIZE_4X);
    resolution->addSeparator();
    AddItem(resolution, "&Toggle Fullscreen CTRL+5", CMD_FULLSCREEN);
}

}  // namespace

void BuildMainMenu(QMenuBar* bar) {
    BuildFilesMenu(bar->addMenu(QStringLiteral("&Files")));
    QMenu* sound = bar->addMenu(QStringLiteral("&Sound"));
    BuildSoundMenu(sound);
    CheckSoundItems(sound->actions());
    BuildResolutionMenu(bar->addMenu(QStringLiteral("&Resolution")));
    AddItem(bar->addMenu(QStringLiteral("&About")), ABOUT_TEXT, CMD_ABOUT);
}

void ShowSoundSettings(QMenuBar* bar) { CheckSoundItems(bar->actions()); }
