// The menu bar "menu1": its popups, items, states and command identifiers.
#pragma once

class QMenuBar;

// Command identifiers carried by the menu items (QAction::data()).
constexpr int CMD_LOAD_ROM = 40001;
constexpr int CMD_EXIT = 40006;
constexpr int CMD_SIZE_1X = 40022;
constexpr int CMD_SIZE_2X = 40023;
constexpr int CMD_SIZE_3X = 40024;
constexpr int CMD_SIZE_4X = 40025;
constexpr int CMD_SOUND_ON = 40033;
constexpr int CMD_SOUND_OFF = 40034;
constexpr int CMD_SOUND_MONO = 40036;
constexpr int CMD_SOUND_STEREO = 40037;
constexpr int CMD_ABOUT = 40038;
constexpr int CMD_RATE_8000 = 40039;
constexpr int CMD_RATE_11025 = 40040;
constexpr int CMD_RATE_22050 = 40041;
constexpr int CMD_RATE_44100 = 40042;
constexpr int CMD_FULLSCREEN = 40043;
// Resolution: the picture options, checkable items.
constexpr int CMD_COLOUR_CORRECTION = 40151;
constexpr int CMD_FRAME_BLENDING = 40152;
constexpr int CMD_INTEGER_SCALING = 40153;
// Files -> Recent, entry 0 (the newest) to 7.
constexpr int CMD_RECENT_FIRST = 40101;
// Machine state slots 1-4 (Files > Save State / Load State): slot n is id + n - 1.
constexpr int CMD_SAVE_STATE_1 = 40111;
constexpr int CMD_LOAD_STATE_1 = 40121;
constexpr int STATE_SLOTS = 4;
// Files > Record Input and Stop Recording: input recordings beside the cartridge.
constexpr int CMD_RECORD_INPUT = 40131;
constexpr int CMD_STOP_RECORDING = 40132;
// Files -> Cheats….
constexpr int CMD_CHEATS = 40141;
// Files -> Link Cable.
constexpr int CMD_LINK_LISTEN = 40161;
constexpr int CMD_LINK_CONNECT = 40162;
constexpr int CMD_LINK_DISCONNECT = 40163;
// Machine: the machine model, a radio group.
constexpr int CMD_MODEL_ZOLVO = 40171;
constexpr int CMD_MODEL_CONSOLE = 40172;

// Text of the About item: the program, its authors and the year.
constexpr const char* ABOUT_TEXT = "Zolvo by the Zolvo developers, 2026";

// Fills `bar` with the five popups; each item's trigger is connected to the
// function that does its command. The Sound items show the settings of
// audio_output.h as they are then, the Machine items the model of the run
// (app/machine_choice.h).
void BuildMainMenu(QMenuBar* bar);
// Checks the Sound items that match the present settings (after the settings
// were changed other than through the menu).
void ShowSoundSettings(QMenuBar* bar);
// Checks the picture option items as the options now are.
void ShowPictureSettings(QMenuBar* bar);
