#pragma once

// Puts the machine into the state the start-up code leaves behind.
void ResetMachine();
