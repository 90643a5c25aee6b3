// Game-controller slots of player 1 and player 2. Simulation thread after
// start-up; closed by shutdown on the main thread.
#pragma once
#include <SDL.h>

extern SDL_GameController *player_controllers[2];

// Puts a newly opened controller into the first free slot; closes it when
// both are taken.
void controller_slot_attach(SDL_GameController *controller);
// Empties the slot holding the controller of that instance id and closes it.
void controller_slot_detach(SDL_JoystickID instance_id);
// Closes both players' controllers and clears the slots.
void controller_slots_close(void);
