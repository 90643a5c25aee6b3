// The players' key states and stick values. Simulation thread after start-up.
#include "input/input_state.h"

input_state g_input;
