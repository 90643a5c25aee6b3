// Player slots, polling and raw-joystick mapping, on SDL's virtual joysticks
// in this process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fs_test_support.h"
#include "input/controllers.h"

namespace {

// Each test gets a temporary root directory (root, used for saved mappings), a fresh SDL game
// controller subsystem and a zeroed keys array.
class Controllers : public TempFileSystemTest {
 protected:
  void SetUp() override {
    TempFileSystemTest::SetUp();
    // Lets joystick events through without a focused window, which a test process never has.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SDL_memset(keys, 0, sizeof(keys));
  }
  // Player slots are closed before the virtual devices are detached, and SDL is shut down last.
  void TearDown() override {
    controller_slots_close();
    for (SDL_Joystick *joystick : raw) SDL_JoystickClose(joystick);
    for (int index : attached) SDL_JoystickDetachVirtual(index);
    SDL_Quit();
    TempFileSystemTest::TearDown();
  }
  // A virtual game controller (SDL maps those itself); its device index.
  int attach_controller() {
    // A virtual joystick of controller type gets SDL's own mapping. The axis and button counts
    // match SDL's controller enums, and set_axis and set_button rely on that by passing those
    // enums straight in as joystick indices.
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    EXPECT_GE(index, 0) << SDL_GetError();
    attached.push_back(index);
    return index;
  }
  // A virtual joystick SDL has no mapping for, with the ids a mapping needs.
  int attach_raw(const char *name, Uint16 product) {
    // SDL_zero clears every field that is not set here, and the version tells SDL which layout the
    // struct has. The vendor and product ids go into the GUID, so each test uses its own product
    // id to get its own GUID.
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 2;
    desc.nbuttons = 3;
    desc.nhats = 1;
    desc.vendor_id = 0x1234;
    desc.product_id = product;
    desc.name = name;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    attached.push_back(index);
    return index;
  }
  // Players are numbered from 1, while player_controllers starts at 0.
  SDL_Joystick *joystick_of(int player) {
    return SDL_GameControllerGetJoystick(player_controllers[player - 1]);
  }
  void set_axis(int player, SDL_GameControllerAxis axis, Sint16 value) {
    SDL_JoystickSetVirtualAxis(joystick_of(player), axis, value);
  }
  void set_button(int player, SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_of(player), button, down ? 1 : 0);
  }
  // One poll of player 1 after SDL has taken in the virtual inputs.
  void poll() {
    // Pulls the virtual inputs into the controller state; without this, poll_game_controller would
    // still see the old values.
    SDL_GameControllerUpdate();
    poll_game_controller(1, keys, axes);
  }
  // Returns the slots that are in the DOWN state, in increasing order.
  std::vector<int> down_slots() {
    std::vector<int> slots;
    for (int i = 0; i < CONTROLLER_KEY_COUNT; i++) {
      if (keys[i] == KEY_STATE_DOWN) slots.push_back(i);
    }
    return slots;
  }
  // One state per controller slot, compared against the KEY_STATE values.
  uint32_t keys[CONTROLLER_KEY_COUNT];
  // Stick values as poll_game_controller writes them: index 0 is left X, 2 is right X, 3 is right
  // Y.
  int32_t axes[4] = {};
  // Device indices detached again in TearDown.
  std::vector<int> attached;
  std::vector<SDL_Joystick *> raw;
};

}  // namespace

// A stick must go past ±20000 to mark a slot: right is 4, left 3, down 2, up 1. The triggers use
// slots 22 and 23.
TEST_F(Controllers, StickThresholdIsTwentyThousandExclusive) {
  open_player_controller(attach_controller());
  ASSERT_NE(player_controllers[0], nullptr);
  struct {
    SDL_GameControllerAxis axis;
    Sint16 value;
    std::vector<int> slots;
  } cases[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, 20000, {}},
      {SDL_CONTROLLER_AXIS_LEFTX, 20001, {4}},
      {SDL_CONTROLLER_AXIS_LEFTX, -20000, {}},
      {SDL_CONTROLLER_AXIS_LEFTX, -20001, {3}},
      {SDL_CONTROLLER_AXIS_LEFTY, 20001, {2}},
      {SDL_CONTROLLER_AXIS_RIGHTY, -20001, {1}},
      // SDL scales a trigger's joystick axis from -32768..32767 to 0..32767:
      // 7234 reads as 20000, 7236 as 20001.
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 7234, {}},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 7236, {22}},
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, {23}},
  };
  // keys is cleared and the axis set back to 0 after each case, so no case sees a slot or a value
  // left over from the one before.
  for (const auto &c : cases) {
    SDL_memset(keys, 0, sizeof(keys));
    set_axis(1, c.axis, c.value);
    poll();
    EXPECT_EQ(down_slots(), c.slots) << "axis " << c.axis << " at " << c.value;
    set_axis(1, c.axis, 0);
  }
  // Both sticks feed the same direction slots: left X at +30000 marks 4 and right X at -30000
  // marks 3. Right Y at -123 marks nothing but is still reported in axes[3].
  set_axis(1, SDL_CONTROLLER_AXIS_LEFTX, 30000);
  set_axis(1, SDL_CONTROLLER_AXIS_RIGHTX, -30000);
  set_axis(1, SDL_CONTROLLER_AXIS_RIGHTY, -123);
  SDL_memset(keys, 0, sizeof(keys));
  poll();
  EXPECT_EQ(down_slots(), (std::vector<int>{3, 4}));
  EXPECT_EQ(axes[0], 30000);
  EXPECT_EQ(axes[2], -30000);
  EXPECT_EQ(axes[3], -123);
}

// Start, Back and Guide share slot 13. Each pad direction marks its stick direction slot (1 to 4)
// as well as its own slot (24 to 27).
TEST_F(Controllers, ButtonsAndPadMarkTheirSlots) {
  open_player_controller(attach_controller());
  struct {
    SDL_GameControllerButton button;
    std::vector<int> slots;
  } cases[] = {
      {SDL_CONTROLLER_BUTTON_A, {15}},          {SDL_CONTROLLER_BUTTON_B, {14}},
      {SDL_CONTROLLER_BUTTON_X, {16}},          {SDL_CONTROLLER_BUTTON_Y, {17}},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {18}}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {19}},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, {20}},  {SDL_CONTROLLER_BUTTON_RIGHTSTICK, {21}},
      {SDL_CONTROLLER_BUTTON_START, {13}},      {SDL_CONTROLLER_BUTTON_BACK, {13}},
      {SDL_CONTROLLER_BUTTON_GUIDE, {13}},      {SDL_CONTROLLER_BUTTON_DPAD_UP, {1, 24}},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {2, 25}}, {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {3, 26}},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {4, 27}},
  };
  for (const auto &c : cases) {
    SDL_memset(keys, 0, sizeof(keys));
    set_button(1, c.button, true);
    poll();
    EXPECT_EQ(down_slots(), c.slots) << "button " << c.button;
    set_button(1, c.button, false);
  }
}

TEST_F(Controllers, KeyStatesThroughAPressAndARelease) {
  open_player_controller(attach_controller());
  set_button(1, SDL_CONTROLLER_BUTTON_A, true);
  poll();
  EXPECT_EQ(keys[15], KEY_STATE_DOWN);
  // poll leaves HELD alone while the button stays down, and it turns a released button into UP.
  keys[15] = KEY_STATE_HELD;  // what the tick's report does
  poll();
  EXPECT_EQ(keys[15], KEY_STATE_HELD);
  set_button(1, SDL_CONTROLLER_BUTTON_A, false);
  poll();
  EXPECT_EQ(keys[15], KEY_STATE_UP);
  // Pressed again before the release was reported.
  set_button(1, SDL_CONTROLLER_BUTTON_A, true);
  poll();
  // A press that follows an unreported release reads as DOWN again, not HELD.
  EXPECT_EQ(keys[15], KEY_STATE_DOWN);
  // A removed controller releases what it held.
  keys[15] = KEY_STATE_HELD;
  axes[0] = 77;
  // Detaching the controller makes the next poll release its held keys to UP and reset its axes to
  // 0.
  controller_slot_detach(SDL_JoystickInstanceID(joystick_of(1)));
  poll();
  EXPECT_EQ(keys[15], KEY_STATE_UP);
  EXPECT_EQ(axes[0], 0);
}

// There are only two player slots; a third controller is closed as soon as it is opened, so SDL no
// longer knows its instance id.
TEST_F(Controllers, AThirdControllerIsClosedAtOnce) {
  int first = attach_controller();
  int second = attach_controller();
  int third = attach_controller();
  SDL_JoystickID third_id = SDL_JoystickGetDeviceInstanceID(third);
  open_player_controller(first);
  open_player_controller(second);
  open_player_controller(third);
  EXPECT_NE(player_controllers[0], nullptr);
  EXPECT_NE(player_controllers[1], nullptr);
  EXPECT_EQ(SDL_GameControllerFromInstanceID(third_id), nullptr);
  // The same device opened again takes no second slot.
  controller_slot_detach(SDL_JoystickInstanceID(joystick_of(2)));
  // Opening the device that already holds slot 1 leaves the free slot 2 empty.
  open_player_controller(first);
  EXPECT_EQ(player_controllers[1], nullptr);
  // Player 1 unplugged: player 2 stays, the next controller is player 1.
  open_player_controller(second);
  SDL_GameController *player_two = player_controllers[1];
  controller_slot_detach(SDL_JoystickInstanceID(joystick_of(1)));
  EXPECT_EQ(player_controllers[0], nullptr);
  EXPECT_EQ(player_controllers[1], player_two);
  // A new controller takes the first empty slot, here player 1, while player 2 stays where it was.
  open_player_controller(third);
  EXPECT_NE(player_controllers[0], nullptr);
  EXPECT_EQ(SDL_JoystickGetDeviceInstanceID(third), SDL_JoystickInstanceID(joystick_of(1)));
}

// The name holds CR, LF and a comma, none of which may appear inside a mapping line.
TEST_F(Controllers, ASavedMappingTurnsARawJoystickIntoAController) {
  int device = attach_raw("Pad\r\nevil,line", 0x0001);
  ASSERT_FALSE(SDL_IsGameController(device));
  SDL_Joystick *joystick = SDL_JoystickOpen(device);
  ASSERT_NE(joystick, nullptr);
  SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
  char guid[33];
  SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick), guid, sizeof(guid));

  // Without a mapping it is closed and nothing opens; a second call finds
  // nothing open and does nothing.
  convert_rawjoystick_to_controller(id);
  EXPECT_EQ(SDL_JoystickFromInstanceID(id), nullptr);
  EXPECT_EQ(player_controllers[0], nullptr);
  convert_rawjoystick_to_controller(id);

  joystick = SDL_JoystickOpen(device);
  ASSERT_NE(joystick, nullptr);
  // Start is the last field: without the closing comma SDL would lose it.
  std::string mapping = std::string(guid) + ",Pad evil line,platform:Linux,a:b0,b:b1,leftx:a0,lefty:a1,start:b2";
  // add_controller_config returns 1 on success. It drops the trailing "\r\n", then saves the line
  // with a closing comma and a CRLF line end in root's user_controller_mappings.txt.
  ASSERT_EQ(add_controller_config((mapping + "\r\n").c_str(), root.c_str()), 1);
  EXPECT_EQ(slurp(root / "user_controller_mappings.txt"), mapping + ",\r\n");
  // Now that a mapping exists, the same instance id reopens as the player 1 controller.
  convert_rawjoystick_to_controller(id);
  ASSERT_NE(player_controllers[0], nullptr);
  EXPECT_EQ(SDL_JoystickInstanceID(joystick_of(1)), id);

  // Raw button 2 is start:b2 in the mapping, so slot 13 goes down.
  SDL_JoystickSetVirtualButton(joystick_of(1), 2, 1);
  poll();
  EXPECT_EQ(down_slots(), (std::vector<int>{13}));

  // A second mapping is appended after the first.
  ASSERT_EQ(add_controller_config("x,y", root.c_str()), 1);
  // The file is appended to, not rewritten, and the second line is saved the same way as the
  // first.
  EXPECT_EQ(slurp(root / "user_controller_mappings.txt"), mapping + ",\r\nx,y,\r\n");
}

TEST_F(Controllers, CloseRawJoystickClosesOnlyAnOpenOne) {
  int device = attach_raw("Stick", 0x0002);
  SDL_Joystick *joystick = SDL_JoystickOpen(device);
  SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
  // An id that matches no open joystick is ignored, and the open one stays open.
  close_raw_joystick(id + 100);
  EXPECT_NE(SDL_JoystickFromInstanceID(id), nullptr);
  close_raw_joystick(id);
  EXPECT_EQ(SDL_JoystickFromInstanceID(id), nullptr);
}

// The next start reads the saved line back, "\r\n" and all, and start (its
// last field) still works.
TEST_F(Controllers, TheSavedMappingAppliesAtTheNextStart) {
  int device = attach_raw("Saved Pad", 0x0003);
  char guid[33];
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(device), guid, sizeof(guid));
  std::string mapping = std::string(guid) + ",Saved Pad,platform:Linux,a:b0,start:b2";
  ASSERT_EQ(add_controller_config(mapping.c_str(), root.c_str()), 1);
  // The device is detached here, so attached is cleared to keep TearDown from detaching it again.
  // SDL_Quit drops the mapping that SDL holds in memory.
  SDL_JoystickDetachVirtual(device);
  attached.clear();
  SDL_Quit();

  ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  // After the restart the mapping comes only from the saved file, which
  // add_controller_mapping_files reads back.
  add_controller_mapping_files();
  device = attach_raw("Saved Pad", 0x0003);
  ASSERT_TRUE(SDL_IsGameController(device));
  open_player_controller(device);
  ASSERT_NE(player_controllers[0], nullptr);
  SDL_JoystickSetVirtualButton(joystick_of(1), 2, 1);
  poll();
  EXPECT_EQ(down_slots(), (std::vector<int>{13}));
}
