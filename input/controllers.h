// Game-controller slots of player 1 and player 2, their per-tick polling into
// controller keys and stick values, and the raw-joystick steps that turn an
// unmapped joystick into a controller. Simulation thread after start-up;
// closed by shutdown on the main thread.
#pragma once
#include <SDL.h>
#include <cstdint>

#include "input/input_state.h"

extern SDL_GameController *player_controllers[2];

// A stick or trigger counts as pressed beyond this magnitude.
constexpr int32_t CONTROLLER_AXIS_THRESHOLD = 20000;

// Opens the joystick device as a game controller into the first free slot;
// closes it again when both slots are taken. Nothing when it cannot open.
void open_player_controller(int device_index);
// Empties the slot holding the controller of that instance id and closes it.
void controller_slot_detach(SDL_JoystickID instance_id);
// Closes both players' controllers and clears the slots.
void controller_slots_close(void);

// Reads player 1's or player 2's controller into its key states and four
// stick values (left x, left y, right x, right y); an empty slot reads as
// nothing pressed and centred sticks.
void poll_game_controller(int player, uint32_t keys[CONTROLLER_KEY_COUNT], int32_t axes[4]);

// Closes the raw joystick of that instance id, if it is open.
void close_raw_joystick(SDL_JoystickID id);
// Closes the raw joystick of that instance id and, when SDL now knows a
// mapping for it, opens it as a player's controller. Nothing when no
// joystick of that id is open.
void convert_rawjoystick_to_controller(SDL_JoystickID id);
// Adds the mappings of "metadata/engine_controller_mappings.txt",
// "metadata/game_controller_mappings.txt" and "user_controller_mappings.txt",
// in that order, from the mounted files. Main thread at start-up.
void add_controller_mapping_files(void);

// Hands the mapping to SDL at once and appends it as one line to
// "user_controller_mappings.txt" in base_dir. The mapping is cleaned first:
// control characters are dropped (one mapping, one line) and it ends with
// "," (SDL appends its own field after the last one). True when the line was
// written.
bool add_controller_config(const char *mapping, const char *base_dir);
