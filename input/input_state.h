// The two players' controller key states and stick values, between the
// controller polling, the event decoding and the tick's reports. Simulation
// thread after start-up.
#pragma once
#include <cstdint>

enum key_state : uint32_t {
  KEY_STATE_NONE = 0,
  KEY_STATE_DOWN = 1,
  KEY_STATE_HELD = 2,
  KEY_STATE_UP = 3,
};

constexpr int CONTROLLER_KEY_COUNT = 28;
constexpr int CONTROLLER_KEY_QUIT = 5;

struct input_state {
  uint32_t player1_keys[CONTROLLER_KEY_COUNT];
  int32_t player_axes[2][4];
  uint32_t player2_keys[CONTROLLER_KEY_COUNT];
};

extern input_state g_input;
