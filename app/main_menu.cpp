// The menu bar. Each item is an action carrying its command identifier as
// data, its trigger connected to the function that does the command. No item
// has a shortcut: labels are plain text (no tab); Ctrl+5 is a key of the
// window's own (window_keys.cpp), like P and Tab.
#include "app/main_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "app/app_window.h"
#include "app/audio_output.h"
#include "app/cheats_dialog.h"
#include "app/fullscreen.h"
#include "app/link_dialogs.h"
#include "app/machine_choice.h"
#include "app/presenter.h"
#include "app/recent_files.h"
#include "app/rom_dialog.h"
#include "app/window_size.h"
#include "door/machine_door.h"

namespace {

QAction* AddItem(QMenu* menu, const char* label, int id) {
    QAction* action = menu->addAction(QString::fromUtf8(label));  // labels may hold "…"
    action->setData(id);
    return action;
}

// An item whose trigger calls `handler`.
template <typename Handler>
QAction* AddCommand(QMenu* menu, const char* label, int id, Handler handler) {
    QAction* action = AddItem(menu, label, id);
    QObject::connect(action, &QAction::triggered, action, handler);
    return action;
}

// An item of a group of which exactly one is checked: the group ticks the
// chosen one and clears the others.
template <typename Handler>
void AddRadioCommand(QMenu* menu, QActionGroup* group, const char* label, int id, Handler handler) {
    QAction* action = AddCommand(menu, label, id, handler);
    action->setCheckable(true);
    group->addAction(action);
}

// A checkable item on its own, its setter told the new state when chosen.
void AddOption(QMenu* menu, const char* label, int id, void (*set)(bool)) {
    QAction* action = AddItem(menu, label, id);
    action->setCheckable(true);
    QObject::connect(action, &QAction::triggered, action, set);
}

void LoadRom() { ChooseRomFile(AppWindow); }

void BuildFilesMenu(QMenu* files) {
    AddCommand(files, "Load &Rom", CMD_LOAD_ROM, LoadRom);
    AddRecentMenu(files, OpenRecentFile);
    QMenu* save = files->addMenu(QStringLiteral("&Save State"));
    QMenu* load = files->addMenu(QStringLiteral("&Load State"));
    for (int slot = 1; slot <= STATE_SLOTS; ++slot) {
        QByteArray label = "Slot &" + QByteArray::number(slot);
        AddCommand(save, label.constData(), CMD_SAVE_STATE_1 + slot - 1, [slot] { RequestStateSave(slot); });
        AddCommand(load, label.constData(), CMD_LOAD_STATE_1 + slot - 1, [slot] { RequestStateLoad(slot); });
    }
    QAction* record = AddCommand(files, "Record &Input", CMD_RECORD_INPUT, RequestRecordingStart);
    QAction* stop = AddCommand(files, "S&top Recording", CMD_STOP_RECORDING, RequestRecordingStop);
    // Each offered only when it can act; the emulation thread serves either
    // between frames, so the menu reads the state when it opens.
    auto offer = [record, stop] {
        record->setEnabled(!IsRecordingInput() && !RunningCartridgeFile().empty());
        stop->setEnabled(IsRecordingInput());
    };
    offer();
    QObject::connect(files, &QMenu::aboutToShow, files, offer);
    AddCommand(files, "C&heats\u2026", CMD_CHEATS, [] { ShowCheatsDialog(AppWindow); });
    QMenu* link = files->addMenu(QStringLiteral("Link &Cable"));
    AddCommand(link, "&Wait for a Partner\u2026", CMD_LINK_LISTEN, ChooseLinkListen);
    AddCommand(link, "&Connect to a Partner\u2026", CMD_LINK_CONNECT, ChooseLinkConnect);
    AddCommand(link, "&Disconnect", CMD_LINK_DISCONNECT, DisconnectLink);
    files->addSeparator();
    AddCommand(files, "E&xit", CMD_EXIT, PostWindowDestroy);
}

// Sound on or off, mono or stereo, and the rate: each a radio group showing
// the present setting.
void BuildSoundMenu(QMenu* sound) {
    auto* onOff = new QActionGroup(sound);
    AddRadioCommand(sound, onOff, "&On", CMD_SOUND_ON, [] { SetAudioOn(true); });
    AddRadioCommand(sound, onOff, "&Off", CMD_SOUND_OFF, [] { SetAudioOn(false); });
    sound->addSeparator();
    QMenu* settings = sound->addMenu(QStringLiteral("&Settings"));
    auto* channels = new QActionGroup(settings);
    AddRadioCommand(settings, channels, "&Mono", CMD_SOUND_MONO, [] { SetAudioStereo(false); });
    AddRadioCommand(settings, channels, "&Stereo", CMD_SOUND_STEREO, [] { SetAudioStereo(true); });
    settings->addSeparator();
    QMenu* rate = settings->addMenu(QStringLiteral("&Rate"));
    auto* rates = new QActionGroup(rate);
    AddRadioCommand(rate, rates, "&8000hz", CMD_RATE_8000, [] { SetAudioRate(8000); });
    AddRadioCommand(rate, rates, "&11025hz", CMD_RATE_11025, [] { SetAudioRate(11025); });
    AddRadioCommand(rate, rates, "&22050hz", CMD_RATE_22050, [] { SetAudioRate(22050); });
    AddRadioCommand(rate, rates, "&44100hz", CMD_RATE_44100, [] { SetAudioRate(44100); });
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
    AddCommand(resolution, "&1x1 (160x120)", CMD_SIZE_1X, [] { SetClientScale(1); });
    AddCommand(resolution, "&2x2 (320x240)", CMD_SIZE_2X, [] { SetClientScale(2); });
    AddCommand(resolution, "&3x3 (640x480)", CMD_SIZE_3X, [] { SetClientScale(3); });
    AddCommand(resolution, "&4x4 (800x600)", CMD_SIZE_4X, [] { SetClientScale(4); });
    resolution->addSeparator();
    AddCommand(resolution, "&Toggle Fullscreen CTRL+5", CMD_FULLSCREEN, ToggleFullscreen);
    resolution->addSeparator();
    AddOption(resolution, "&Colour Correction", CMD_COLOUR_CORRECTION, SetColourCorrection);
    AddOption(resolution, "&Frame Blending", CMD_FRAME_BLENDING, SetFrameBlending);
    AddOption(resolution, "&Integer Scaling", CMD_INTEGER_SCALING, SetIntegerScaling);
}

// Whether the picture option item `id` is on; false for other items.
bool IsPictureOptionOn(int id) {
    switch (id) {
    case CMD_COLOUR_CORRECTION: return ColourCorrection();
    case CMD_FRAME_BLENDING: return FrameBlending();
    case CMD_INTEGER_SCALING: return IntegerScaling();
    default: return false;
    }
}

void CheckPictureItems(const QList<QAction*>& actions) {
    for (QAction* action : actions) {
        if (action->menu()) CheckPictureItems(action->menu()->actions());
        else if (action->isCheckable() && !action->actionGroup()) action->setChecked(IsPictureOptionOn(action->data().toInt()));
    }
}

}  // namespace

void BuildMainMenu(QMenuBar* bar) {
    BuildFilesMenu(bar->addMenu(QStringLiteral("&Files")));
    QMenu* sound = bar->addMenu(QStringLiteral("&Sound"));
    BuildSoundMenu(sound);
    CheckSoundItems(sound->actions());
    QMenu* resolution = bar->addMenu(QStringLiteral("&Resolution"));
    BuildResolutionMenu(resolution);
    CheckPictureItems(resolution->actions());
    QMenu* machine = bar->addMenu(QStringLiteral("&Machine"));
    auto* models = new QActionGroup(machine);
    AddRadioCommand(machine, models, "&Zolvo Model", CMD_MODEL_ZOLVO, [] { ChooseMachineModel(MODEL_ZOLVO); });
    AddRadioCommand(machine, models, "&Console Model", CMD_MODEL_CONSOLE, [] { ChooseMachineModel(MODEL_CONSOLE); });
    ShowMachineModel(bar);
    // The About item only shows its text: choosing it does nothing.
    AddItem(bar->addMenu(QStringLiteral("&About")), ABOUT_TEXT, CMD_ABOUT);
}

void ShowSoundSettings(QMenuBar* bar) { CheckSoundItems(bar->actions()); }

void ShowPictureSettings(QMenuBar* bar) { CheckPictureItems(bar->actions()); }
