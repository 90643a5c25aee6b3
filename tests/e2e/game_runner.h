// Runs the installed executable headless on a fixture game and collects
// its exit code and output.
#pragma once
#include <mutex>
#include <string>
#include <vector>

struct game_run {
  int exit_code = -1000;  // -1000: did not exit on its own
  bool timed_out = false;
  std::string out;
  std::string err;
  double seconds = 0;
  long max_rss_kb = -1;  // the game's peak resident memory; -1: not known
};

struct game_run_options {
  std::vector<std::string> args;            // after the executable
  std::vector<std::string> env;             // extra NAME=value entries (replace the defaults)
  // The installation folder to run from (its "lumenforge" is run, and it is
  // the base directory logs go to). Empty: a private copy of build/dist,
  // removed afterwards, so parallel tests never share files.
  std::string install_dir;
  std::string executable_name = "lumenforge";
  std::string working_dir;                  // empty: the current one
  double timeout_seconds = 30;
  // Sends SIGTERM this many seconds after start (0: never), or after the
  // condition below first holds when one is given.
  double sigterm_after_seconds = 0;
  // Conditions that wait for the game instead of the clock, so a loaded
  // machine does not cut a run short: standard output holds this text, or
  // this file exists (an absolute path). Checked every 10 ms.
  std::string sigterm_when_output_has;
  std::string sigterm_when_file_exists;
};

// Runs the game. Its timeout and SIGTERM delay are multiplied by
// LUMEN_TEST_TIME_SCALE, set by slower checking builds (sanitizers), 1
// otherwise. They only wait for the game: a busy machine stretches a run, so
// no test bounds its length from above.
game_run run_game(const game_run_options &options);

// A private copy of the installation folder; remove it with remove_tree.
std::string make_install_copy();
// Held while an installation is copied and while run_game forks. A test that
// starts other programs (popen, system) while a game starts on another
// thread holds it too, or its child could keep a copied executable open for
// writing and the game would fail to start.
std::mutex &fork_lock();

// A fresh temporary directory, removed by the caller with remove_tree.
std::string make_temp_dir(const std::string &prefix);
void remove_tree(const std::string &path);
void write_text_file(const std::string &path, const std::string &text);
std::string read_text_file(const std::string &path);
bool file_exists_at(const std::string &path);
std::string fixture_path(const std::string &name);
// The text of a file under tests/fixtures; throws (failing the test) when it
// is missing, so a moved fixture never runs as an empty game.
std::string fixture_text(const std::string &name);

// Text checks on a run's output.
bool contains(const std::string &text, const std::string &part);
size_t count_of(const std::string &text, const std::string &part);

// Ruby for a fixture game: `report(name) { ... }` prints "name: " and the
// block's inspect text, or "raised Class \"message\"" when it raises.
extern const char *const REPORT_RB;
// The rest of the output line that begins with "name: "; "<missing>" when
// there is none.
std::string reported_line(const std::string &out, const std::string &name);

// A loopback TCP port nothing listens on right now.
int free_loopback_port();

struct curl_answer {
  int status = 0;  // 0: no answer
  std::string body;
};

// curl with the given arguments (options and the URL, shell-quoted by the
// caller); the status code comes from curl's own report after the body.
curl_answer curl(const std::string &arguments);

// A throwaway game folder whose "app/main.rb" holds the given source.
std::string make_game(const std::string &main_rb);
