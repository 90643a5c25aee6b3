// Player controller slots, controller polling and raw-joystick mapping.
// Simulation thread; controller_slots_close runs at shutdown on the main
// thread after the simulation thread has ended.
#include "input/controllers.h"

#include "base/file_utils.h"
#include "base/physfs_rwops.h"

// Slot 0 is player 1 and slot 1 is player 2; NULL marks an empty slot. A controller held here
// stays open until controller_slot_detach or controller_slots_close closes it.
SDL_GameController *player_controllers[2];

// The same name is read from the mounted files at start-up and appended to inside base_dir by
// add_controller_config.
static const char USER_MAPPINGS_FILE[] = "user_controller_mappings.txt";

// Puts a newly opened controller into the first free slot; closes it when
// both are taken or when it already sits in a slot.
static void controller_slot_attach(SDL_GameController *controller) {
  // NULL comes from a failed SDL_GameControllerOpen, so nothing is stored or closed.
  if (!controller) return;
  for (SDL_GameController *slot : player_controllers) {
    // SDL hands out the same object for a controller opened twice; one
    // player per controller.
    if (slot == controller) {
      SDL_GameControllerClose(controller);
      return;
    }
  }
  // Slots are scanned in order, so player 1 is filled before player 2.
  for (SDL_GameController *&slot : player_controllers) {
    if (!slot) {
      slot = controller;
      return;
    }
  }
  // Both slots are taken, so a third controller is closed and ignored.
  SDL_GameControllerClose(controller);
}

void open_player_controller(int device_index) { controller_slot_attach(SDL_GameControllerOpen(device_index)); }

void controller_slot_detach(SDL_JoystickID instance_id) {
  // Only a controller that is still open is found; an unknown id does nothing.
  SDL_GameController *controller = SDL_GameControllerFromInstanceID(instance_id);
  if (!controller) return;
  for (SDL_GameController *&slot : player_controllers) {
    if (slot == controller) slot = NULL;
  }
  SDL_GameControllerClose(controller);
}

void controller_slots_close(void) {
  // Slots are left NULL, so any later poll reads both players as empty.
  for (SDL_GameController *&slot : player_controllers) {
    if (slot) SDL_GameControllerClose(slot);
    slot = NULL;
  }
}

// Each value indexes the 28-entry key arrays, so 27 is the highest allowed. Polling never sets 0
// or 5 through 12; slot 5 is CONTROLLER_KEY_QUIT, which only SDL_QUIT sets.
enum controller_key_slot {
  SLOT_UP = 1,
  SLOT_DOWN = 2,
  SLOT_LEFT = 3,
  SLOT_RIGHT = 4,
  SLOT_START = 13,
  SLOT_B = 14,
  SLOT_A = 15,
  SLOT_X = 16,
  SLOT_Y = 17,
  SLOT_L1 = 18,
  SLOT_R1 = 19,
  SLOT_L3 = 20,
  SLOT_R3 = 21,
  SLOT_L2 = 22,
  SLOT_R2 = 23,
  SLOT_DIRECTIONAL_UP = 24,
  SLOT_DIRECTIONAL_DOWN = 25,
  SLOT_DIRECTIONAL_LEFT = 26,
  SLOT_DIRECTIONAL_RIGHT = 27,
};

// The buttons that press one slot each; the pad's arrows press two.
static const struct {
  SDL_GameControllerButton button;
  int slot;
  // Zero means no second slot, which is safe because polling never uses slot 0. Start, back and
  // guide all press SLOT_START.
  int second_slot;
} BUTTON_SLOTS[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN,     SLOT_DOWN,  SLOT_DIRECTIONAL_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_UP,       SLOT_UP,    SLOT_DIRECTIONAL_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT,     SLOT_LEFT,  SLOT_DIRECTIONAL_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT,    SLOT_RIGHT, SLOT_DIRECTIONAL_RIGHT},
    {SDL_CONTROLLER_BUTTON_A,             SLOT_A,     0},
    {SDL_CONTROLLER_BUTTON_B,             SLOT_B,     0},
    {SDL_CONTROLLER_BUTTON_X,             SLOT_X,     0},
    {SDL_CONTROLLER_BUTTON_Y,             SLOT_Y,     0},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER,  SLOT_L1,    0},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SLOT_R1,    0},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK,     SLOT_L3,    0},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK,    SLOT_R3,    0},
    {SDL_CONTROLLER_BUTTON_START,         SLOT_START, 0},
    {SDL_CONTROLLER_BUTTON_BACK,          SLOT_START, 0},
    {SDL_CONTROLLER_BUTTON_GUIDE,         SLOT_START, 0},
};

// Only a value strictly past the threshold counts, and each axis presses at most one direction.
// For example, x = 25000 presses SLOT_RIGHT, but x = -20000 presses nothing. Sticks press the
// plain arrow slots, never the DIRECTIONAL ones.
static void mark_stick(int32_t x, int32_t y, bool pressed[CONTROLLER_KEY_COUNT]) {
  if (x > CONTROLLER_AXIS_THRESHOLD) {
    pressed[SLOT_RIGHT] = true;
  } else if (x < -CONTROLLER_AXIS_THRESHOLD) {
    pressed[SLOT_LEFT] = true;
  }
  if (y > CONTROLLER_AXIS_THRESHOLD) {
    pressed[SLOT_DOWN] = true;
  } else if (y < -CONTROLLER_AXIS_THRESHOLD) {
    pressed[SLOT_UP] = true;
  }
}

static bool trigger_pressed(SDL_GameController *controller, SDL_GameControllerAxis axis) {
  int32_t value = SDL_GameControllerGetAxis(controller, axis);
  // Either sign counts as pressed.
  return value > CONTROLLER_AXIS_THRESHOLD || value < -CONTROLLER_AXIS_THRESHOLD;
}

static void read_pressed(SDL_GameController *controller, int32_t axes[4], bool pressed[CONTROLLER_KEY_COUNT]) {
  static const SDL_GameControllerAxis STICK_AXES[4] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                                       SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY};
  // The raw stick values are passed out whether or not they pass the threshold.
  for (int i = 0; i < 4; i++) axes[i] = SDL_GameControllerGetAxis(controller, STICK_AXES[i]);
  mark_stick(axes[0], axes[1], pressed);
  mark_stick(axes[2], axes[3], pressed);
  for (const auto &entry : BUTTON_SLOTS) {
    if (!SDL_GameControllerGetButton(controller, entry.button)) continue;
    pressed[entry.slot] = true;
    if (entry.second_slot) pressed[entry.second_slot] = true;
  }
  pressed[SLOT_L2] = trigger_pressed(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
  pressed[SLOT_R2] = trigger_pressed(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
}

void poll_game_controller(int player, uint32_t keys[CONTROLLER_KEY_COUNT], int32_t axes[4]) {
  // Pressed state is rebuilt on every call, while keys carries over between ticks.
  bool pressed[CONTROLLER_KEY_COUNT] = {};
  for (int i = 0; i < 4; i++) axes[i] = 0;
  // Any player other than 1 or 2 reads like an empty slot.
  SDL_GameController *controller = (player == 1 || player == 2) ? player_controllers[player - 1] : NULL;
  if (controller) read_pressed(controller, axes, pressed);
  for (int slot = 0; slot < CONTROLLER_KEY_COUNT; slot++) {
    if (pressed[slot]) {
      // A key already HELD stays HELD. A key that is NONE or UP becomes DOWN.
      if (keys[slot] != KEY_STATE_HELD) keys[slot] = KEY_STATE_DOWN;
    } else if (keys[slot] == KEY_STATE_HELD) {
      keys[slot] = KEY_STATE_UP;
    }
  }
}

void close_raw_joystick(SDL_JoystickID id) {
  SDL_Joystick *joystick = SDL_JoystickFromInstanceID(id);
  if (joystick) SDL_JoystickClose(joystick);
}

void convert_rawjoystick_to_controller(SDL_JoystickID id) {
  SDL_Joystick *joystick = SDL_JoystickFromInstanceID(id);
  if (!joystick) return;
  // The raw handle is closed first so the device can be opened again as a controller.
  SDL_JoystickClose(joystick);
  int count = SDL_NumJoysticks();
  for (int device_index = 0; device_index < count; device_index++) {
    // The device index is found by matching instance ids, and the search stops at the first match.
    if (SDL_JoystickGetDeviceInstanceID(device_index) != id) continue;
    if (SDL_IsGameController(device_index)) open_player_controller(device_index);
    return;
  }
}

void add_controller_mapping_files(void) {
  static const char *const files[] = {
      "metadata/engine_controller_mappings.txt",
      "metadata/game_controller_mappings.txt",
      USER_MAPPINGS_FILE,
  };
  // Files that are missing are skipped. SDL closes each stream because of the 1 passed with it,
  // and a mapping for the same GUID in a later file replaces an earlier one.
  for (const char *file : files) {
    SDL_RWops *rw = physfs_rwops_open_read(file);
    if (rw) SDL_GameControllerAddMappingsFromRW(rw, 1);
  }
}

bool add_controller_config(const char *mapping, const char *base_dir) {
  if (!mapping) return false;
  size_t length = SDL_strlen(mapping);
  // The mapping, a possible ",", "\r\n" and the NUL.
  char *line = (char *)SDL_malloc(length + 4);
  if (!line) return false;
  size_t used = 0;
  for (size_t i = 0; i < length; i++) {
    unsigned char c = (unsigned char)mapping[i];
    // Control characters and DEL are dropped, so "a\nb" becomes "ab,".
    if (c < 0x20 || c == 0x7f) continue;
    line[used++] = (char)c;
  }
  // An empty result becomes a lone ",".
  if (used == 0 || line[used - 1] != ',') line[used++] = ',';
  line[used] = '\0';
  SDL_GameControllerAddMapping(line);
  // The NUL is overwritten, so the written line has no terminator. The most that used can reach is
  // length + 3, which fits the buffer.
  line[used++] = '\r';
  line[used++] = '\n';
  // Without base_dir nothing is written and false is returned, even though SDL already holds the
  // mapping.
  bool written = base_dir && append_file_in(base_dir, USER_MAPPINGS_FILE, line, used);
  SDL_free(line);
  return written;
}
