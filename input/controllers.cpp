// Player controller slots.
#include "input/controllers.h"

SDL_GameController *player_controllers[2];

void controller_slot_attach(SDL_GameController *controller) {
  if (!controller) return;
  for (SDL_GameController *&slot : player_controllers) {
    if (!slot) {
      slot = controller;
      return;
    }
  }
  SDL_GameControllerClose(controller);
}

void controller_slot_detach(SDL_JoystickID instance_id) {
  SDL_GameController *controller = SDL_GameControllerFromInstanceID(instance_id);
  if (!controller) return;
  for (SDL_GameController *&slot : player_controllers) {
    if (slot == controller) slot = NULL;
  }
  SDL_GameControllerClose(controller);
}

void controller_slots_close(void) {
  for (SDL_GameController *&slot : player_controllers) {
    if (slot) SDL_GameControllerClose(slot);
    slot = NULL;
  }
}
