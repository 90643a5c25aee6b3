// Reads the game's "metadata/game_metadata.txt" into one record, with defaults.
// Main thread at start-up; read-only for every thread afterwards.
#include "base/metadata.h"

#include "base/file_utils.h"
#include "base/log.h"

#include <SDL.h>

#include <cstddef>
#include <cstdio>

namespace {

// The one record that get_game_metadata hands out. metadata_loaded makes only the first call read
// the file, and every later call returns this same record.
game_metadata metadata;
int metadata_loaded = 0;

// Names one char array field of game_metadata by its byte offset and size, so one loop can fill
// any text key. required_bit is OR-ed into the found mask when the field is stored; icon has bit
// 0, so it is optional.
struct text_key {
  const char *name;
  size_t offset;
  size_t size;
  uint32_t required_bit;
};

const text_key TEXT_KEYS[] = {
    {"devid", offsetof(game_metadata, devid), sizeof(game_metadata::devid), 1},
    {"devtitle", offsetof(game_metadata, devtitle), sizeof(game_metadata::devtitle), 2},
    {"gameid", offsetof(game_metadata, gameid), sizeof(game_metadata::gameid), 4},
    {"gametitle", offsetof(game_metadata, gametitle), sizeof(game_metadata::gametitle), 8},
    {"version", offsetof(game_metadata, version), sizeof(game_metadata::version), 16},
    {"icon", offsetof(game_metadata, icon), sizeof(game_metadata::icon), 0},
};

// 1|2|4|8|16, the bits of the five required keys (devid, devtitle, gameid, gametitle, version).
constexpr uint32_t ALL_REQUIRED = 31;

const char *const TRUE_WORDS[] = {"true", "yes", "1", "y"};
const char *const FALSE_WORDS[] = {"false", "no", "0", "n"};

bool is_space(char c) {
  return SDL_isspace(static_cast<unsigned char>(c)) != 0;
}

// Trims in place: returns the first non-space byte, cutting trailing spaces.
char *trim(char *text) {
  while (*text && is_space(*text)) text++;
  // end starts at the terminating NUL and walks back over trailing blanks. Writing '\0' there cuts
  // them off in the caller's buffer.
  char *end = text + SDL_strlen(text);
  while (end > text && is_space(end[-1])) end--;
  *end = '\0';
  return text;
}

bool in_words(const char *value, const char *const *words, size_t count) {
  for (size_t i = 0; i < count; i++) {
    if (SDL_strcasecmp(value, words[i]) == 0) return true;
  }
  return false;
}

// A line without '=' is accepted silently when it is empty, a '#' comment, or only blanks up to a
// '#' or the end. Anything else is reported by its line number and skipped.
void handle_plain_line(const char *line, int line_number) {
  if (line[0] == '\0' || line[0] == '#') return;
  for (const char *p = line; *p && *p != '#'; p++) {
    if (!is_space(*p)) {
      host_print_stderr("Invalid metadata on line %d, ignored\n", line_number);
      return;
    }
  }
}

// The key is split from the value by overwriting the first '=' with '\0', so any later '=' stays
// in the value: "gametitle = My = Game" gives key "gametitle" and value "My = Game". Keys match
// ignoring case.
void handle_key_line(char *line, char *equals, game_metadata *record, uint32_t *found) {
  *equals = '\0';
  const char *key = trim(line);
  const char *value = trim(equals + 1);

  for (const text_key &entry : TEXT_KEYS) {
    if (SDL_strcasecmp(key, entry.name) != 0) continue;
    char *field = reinterpret_cast<char *>(record) + entry.offset;
    // The value must leave room for the NUL, so the 32-byte devid holds at most 31 characters. A
    // longer value empties the field and leaves its bit unset, which makes the file count as
    // incomplete.
    if (SDL_strlen(value) >= entry.size) {
      host_print_stderr("Metadata for key '%s' is too large, ignoring!\n", entry.name);
      field[0] = '\0';
      return;
    }
    SDL_snprintf(field, entry.size, "%s", value);
    *found |= entry.required_bit;
    return;
  }

  if (SDL_strcasecmp(key, "compile_ruby") == 0) {
    // The true and false words are compared ignoring case, so "YES" and "N" count. Any other value
    // also gives 0, with a warning.
    if (in_words(value, TRUE_WORDS, SDL_arraysize(TRUE_WORDS))) {
      record->compile_ruby = 1;
    } else {
      if (!in_words(value, FALSE_WORDS, SDL_arraysize(FALSE_WORDS))) {
        host_print_stderr("Metadata for key '%s' isn't true or false, setting to false!\n", "compile_ruby");
      }
      record->compile_ruby = 0;
    }
    return;
  }

  host_print_stderr("Unknown game metadata key '%s', ignoring\n", key);
}

// Only the five required texts and production_flag are set here. icon and compile_ruby keep
// whatever parsing left in them.
void apply_defaults(game_metadata *record) {
  SDL_strlcpy(record->devid, "lumenforge", sizeof record->devid);
  SDL_strlcpy(record->devtitle, "Lumenforge", sizeof record->devtitle);
  SDL_strlcpy(record->gameid, "hello-SDL", sizeof record->gameid);
  SDL_strlcpy(record->gametitle, "Hello SDL", sizeof record->gametitle);
  SDL_strlcpy(record->version, "0.0.0.0.1", sizeof record->version);
  record->production_flag = 0;
}

}  // namespace

bool parse_game_metadata(const char *path, game_metadata *record) {
  // Zeroing first leaves every field the file does not give empty or 0, compile_ruby and
  // production_flag included.
  SDL_zerop(record);
  uint64_t length = 0;
  char *text = lumen_read_file(path, &length);
  // An unreadable file returns here with the record all zeros, before the icon default below is
  // applied.
  if (!text) return false;

  uint32_t found = 0;
  int line_number = 1;
  char *line = text;
  // The loop stops only at a '\0' byte, which must end the text. Each '\n', '\r' or that final
  // '\0' ends a line and is overwritten with '\0', so line is a C string. The last line is handled
  // even without a trailing newline.
  for (char *p = text;; p++) {
    char c = *p;
    if (c != '\n' && c != '\r' && c != '\0') continue;
    *p = '\0';
    char *equals = SDL_strchr(line, '=');
    if (equals) {
      handle_key_line(line, equals, record, &found);
    } else {
      handle_plain_line(line, line_number);
    }
    if (c == '\0') break;
    line_number++;
    line = p + 1;
  }

  // A repeated key only sets its bit again, so found equals 31 exactly when all five required keys
  // were stored with values that fit.
  if (found != ALL_REQUIRED) host_print_stderr("Metadata file does not have all required fields!\n");
  if (record->icon[0] == '\0') SDL_strlcpy(record->icon, "metadata/icon.png", sizeof record->icon);
  SDL_free(text);
  return found == ALL_REQUIRED;
}

bool load_game_metadata(const char *path, game_metadata *record) {
  bool complete = parse_game_metadata(path, record);
  if (!complete) apply_defaults(record);
  return complete;
}

game_metadata *get_game_metadata(void) {
  if (!metadata_loaded) {
    load_game_metadata("metadata/game_metadata.txt", &metadata);
    metadata_loaded = 1;
  }
  return &metadata;
}
