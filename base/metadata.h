// The game's description, read once from "metadata/game_metadata.txt" at
// start-up (main thread), read-only afterwards.
#pragma once
#include <cstdint>

struct game_metadata {
  char devid[32];
  char devtitle[128];
  char gameid[32];
  char gametitle[128];
  char version[32];
  char icon[128];
  uint32_t production_flag;
  uint32_t compile_ruby;
};

game_metadata *get_game_metadata(void);
bool parse_game_metadata(const char *path, game_metadata *record);
// Parses `path` into `record`; when that fails, the fixed defaults replace the
// five required texts. Returns what parsing returned.
bool load_game_metadata(const char *path, game_metadata *record);
