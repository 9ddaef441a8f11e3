// Machine -> Zolvo Model / Console Model: the machine model games run in,
// remembered with the settings, and the command line's choice for one run.
#pragma once

#include <cstdint>
#include <string>

class QMenuBar;

// Takes "--model zolvo|console" (or "--model=...") out of the arguments; the
// rest stay for the cartridge. That model is this run's, over the remembered
// one, and is not remembered. False, with the reason in `error`, for a value
// that names no model: the program then ends with exit code 2.
bool TakeModelArgument(int& argc, char** argv, std::string& error);

// Window creation, after the settings were read: this run's model (the
// command line's, or else the remembered one) asked of the machine, and its
// item checked.
void ApplyModelAtStart();

// The player's choice from the menu: remembered, and a running game writes
// its battery save and restarts in it.
void ChooseMachineModel(uint8_t model);

// The model this run uses: the last one chosen or applied at start.
uint8_t ChosenMachineModel();

// Checks the Machine item of ChosenMachineModel.
void ShowMachineModel(QMenuBar* bar);
