// The machine model of the desktop program: the menu's choice, remembered in
// the settings, and the command line's, which rules one run without being
// remembered.
#include "app/machine_choice.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <cstring>

#include "app/main_menu.h"
#include "app/settings.h"
#include "door/machine_door.h"

namespace {

// The command line's model for this run; -1 without one.
int CommandLineModel = -1;
// This run's model, set by ApplyModelAtStart or ChooseMachineModel; ChosenMachineModel returns it
// and the Machine items are checked by it.
uint8_t RunModel = MODEL_ZOLVO;

// The model named `name` (MachineModelName), or -1.
int ModelNamed(const char* name) {
    for (int model = 0; model < MODEL_COUNT; ++model)
        if (std::strcmp(name, MachineModelName(uint8_t(model))) == 0) return model;
    return -1;
}

// The model a Machine item's command identifier stands for; -1 for every other item, so no other
// item is ever checked.
int ItemModel(int id) { return id == CMD_MODEL_ZOLVO ? MODEL_ZOLVO : id == CMD_MODEL_CONSOLE ? MODEL_CONSOLE : -1; }

// Only sets a check, never clears one: unticking the other model is left to the items' action
// group.
void CheckModelItems(const QList<QAction*>& actions) {
    for (QAction* action : actions) {
        if (action->menu()) CheckModelItems(action->menu()->actions());
        else if (ItemModel(action->data().toInt()) == RunModel) action->setChecked(true);
    }
}

}  // namespace

bool TakeModelArgument(int& argc, char** argv, std::string& error) {
    CommandLineModel = -1;
    // Next index for an argument that stays; argv[0] always stays. For "zolvo --model console
    // game.rom": i=1 takes "console" and skips to 2, game.rom moves to argv[1], argc becomes 2.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        if (std::strcmp(argv[i], "--model") == 0) {
            if (i + 1 >= argc) {
                error = "--model needs a value (zolvo or console)";
                return false;
            }
            value = argv[++i];
        } else if (std::strncmp(argv[i], "--model=", 8) == 0) {
            value = argv[i] + 8;
        } else {
            argv[kept++] = argv[i];
            continue;
        }
        // A later --model overrides an earlier one, but each value must name a model.
        CommandLineModel = ModelNamed(value);
        if (CommandLineModel < 0) {
            error = std::string("--model must be zolvo or console, not \"") + value + "\"";
            return false;
        }
    }
    argc = kept;
    // Keeps argv ending in a null pointer, as main received it.
    argv[argc] = nullptr;
    return true;
}

void ApplyModelAtStart() {
    // The command line's model wins and is not written to Settings, so it lasts one run only.
    RunModel = uint8_t(CommandLineModel >= 0 ? CommandLineModel : Settings.Model);
    RequestMachineModel(RunModel);
}

void ChooseMachineModel(uint8_t model) {
    RunModel = model;
    Settings.Model = model;
    RequestMachineModel(model);
}

uint8_t ChosenMachineModel() { return RunModel; }

void ShowMachineModel(QMenuBar* bar) { CheckModelItems(bar->actions()); }
