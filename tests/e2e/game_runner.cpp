// Process plumbing for the end-to-end tests: fork, exec with the headless
// environment, wait with a deadline.
#include "e2e/game_runner.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char **environ;

std::string make_temp_dir(const std::string &prefix) {
  std::string pattern = "/tmp/" + prefix + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  char *made = mkdtemp(buffer.data());
  return made ? std::string(made) : std::string();
}

// No shell: paths with quotes or "$(...)" in them stay paths.
void remove_tree(const std::string &path) {
  if (path.empty() || path == "/") return;
  std::error_code ignored;  // leftovers in /tmp are harmless
  std::filesystem::remove_all(path, ignored);
}

void write_text_file(const std::string &path, const std::string &text) {
  std::error_code failed;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), failed);
  if (failed) return;
  std::ofstream file(path, std::ios::binary);
  file << text;
}

std::string read_text_file(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream buffer;
  buffer << file.rdbuf();
  return buffer.str();
}

bool file_exists_at(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

const char *const REPORT_RB = R"RB(
def report name
  value = begin
    yield.inspect
  rescue Exception => e
    "raised #{e.class} #{e.message.inspect}"
  end
  puts "#{name}: #{value}"
end
)RB";

std::string reported_line(const std::string &out, const std::string &name) {
  std::string key = "\n" + name + ": ";
  std::string text = "\n" + out;
  size_t at = text.find(key);
  if (at == std::string::npos) return "<missing>";
  at += key.size();
  return text.substr(at, text.find('\n', at) - at);
}

size_t count_of(const std::string &text, const std::string &part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) count++;
  return count;
}

// Copying an installation keeps files open for writing in this process; a
// child forked meanwhile by another test thread inherits them, and the
// copied executable then refuses to start ("text file busy", exit 127).
// Copies and forks take turns.
std::mutex &fork_lock() {
  static std::mutex lock;
  return lock;
}

std::string make_install_copy() {
  std::string dir = make_temp_dir("lumen-install-");
  std::error_code failed;
  std::lock_guard<std::mutex> hold(fork_lock());
  // The installed files only: a game run by hand from build/dist leaves its
  // logs and backups there, and a copy of those would change what a test
  // finds.
  std::string contents = DIST_CONTENTS;
  for (size_t start = 0; start <= contents.size() && !failed;) {
    size_t end = contents.find('|', start);
    if (end == std::string::npos) end = contents.size();
    std::filesystem::path name = contents.substr(start, end - start);
    start = end + 1;
    std::filesystem::path to = std::filesystem::path(dir) / name;
    std::filesystem::create_directories(to.parent_path(), failed);
    if (!failed) std::filesystem::copy_file(std::filesystem::path(DIST_DIR) / name, to, failed);
  }
  return failed ? std::string() : dir;
}

std::string fixture_path(const std::string &name) { return std::string(FIXTURES_DIR) + "/" + name; }

std::string fixture_text(const std::string &name) {
  std::string path = fixture_path(name);
  if (!file_exists_at(path)) throw std::runtime_error("missing fixture file " + path);
  return read_text_file(path);
}

int free_loopback_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, (sockaddr *)&address, sizeof(address));
  socklen_t length = sizeof(address);
  getsockname(fd, (sockaddr *)&address, &length);
  close(fd);
  return ntohs(address.sin_port);
}

curl_answer curl(const std::string &arguments) {
  std::string command = "curl -s --max-time 10 -w '\\n%{http_code}' " + arguments + " 2>/dev/null";
  FILE *pipe;
  {
    std::lock_guard<std::mutex> hold(fork_lock());
    pipe = popen(command.c_str(), "r");
  }
  std::string out;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0) out.append(chunk, n);
  pclose(pipe);
  curl_answer answer;
  size_t last = out.rfind('\n');
  if (last == std::string::npos) return answer;
  answer.status = std::atoi(out.c_str() + last + 1);
  answer.body = out.substr(0, last);
  return answer;
}

std::string make_game(const std::string &main_rb) {
  std::string dir = make_temp_dir("lumen-game-");
  write_text_file(dir + "/app/main.rb", main_rb);
  return dir;
}

static std::vector<std::string> headless_environment(const std::vector<std::string> &extra,
                                                     const std::string &data_home) {
  static const char *const dropped[] = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_", "ALSOFT_", "XDG_DATA_HOME="};
  std::vector<std::string> env;
  for (char **e = environ; *e; e++) {
    bool drop = false;
    for (const char *prefix : dropped) drop = drop || strncmp(*e, prefix, strlen(prefix)) == 0;
    if (!drop) env.push_back(*e);
  }
  const std::string defaults[] = {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy",
                                   "ALSOFT_DRIVERS=null", "SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1",
                                   "XDG_DATA_HOME=" + data_home};
  // An extra entry replaces the default of the same name.
  for (const std::string &d : defaults) {
    std::string name = d.substr(0, d.find('=') + 1);
    bool replaced = false;
    for (const std::string &e : extra) replaced = replaced || e.compare(0, name.size(), name) == 0;
    if (!replaced) env.push_back(d);
  }
  for (const std::string &e : extra) env.push_back(e);
  return env;
}

// Whether the run is ready for its SIGTERM clock to start.
static bool sigterm_condition_holds(const game_run_options &options, const std::string &out_path) {
  if (!options.sigterm_when_output_has.empty()) {
    return read_text_file(out_path).find(options.sigterm_when_output_has) != std::string::npos;
  }
  if (!options.sigterm_when_file_exists.empty()) return file_exists_at(options.sigterm_when_file_exists);
  return options.sigterm_after_seconds > 0;
}

static double time_scale() {
  const char *text = getenv("LUMEN_TEST_TIME_SCALE");
  double scale = text ? atof(text) : 1.0;
  return scale >= 1.0 ? scale : 1.0;
}

game_run run_game(const game_run_options &options) {
  game_run result;
  const double scale = time_scale();
  std::string scratch = make_temp_dir("lumen-run-");
  std::string out_path = scratch + "/stdout";
  std::string err_path = scratch + "/stderr";
  std::string data_home = scratch + "/data";
  mkdir(data_home.c_str(), 0700);

  std::vector<std::string> env = headless_environment(options.env, data_home);
  std::string install_dir = options.install_dir.empty() ? make_install_copy() : options.install_dir;
  std::vector<std::string> args;
  args.push_back(install_dir + "/" + options.executable_name);
  for (const std::string &a : options.args) args.push_back(a);

  // Built before the fork: the child of a threaded process only opens,
  // duplicates, changes folder and executes.
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char *> envp;
  for (std::string &e : env) envp.push_back(const_cast<char *>(e.c_str()));
  envp.push_back(nullptr);

  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  {
    std::lock_guard<std::mutex> hold(fork_lock());
    pid = fork();
  }
  if (pid == 0) {
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    if (!options.working_dir.empty() && chdir(options.working_dir.c_str()) != 0) _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }

  bool term_sent = false;
  // When the SIGTERM clock started: at once, or when the condition first held.
  std::optional<double> waiting_since;
  int status = 0;
  for (;;) {
    struct rusage usage = {};
    pid_t done = wait4(pid, &status, WNOHANG, &usage);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (done == pid) {
      result.seconds = elapsed;
      result.max_rss_kb = usage.ru_maxrss;
      if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) result.exit_code = 128 + WTERMSIG(status);
      break;
    }
    if (!waiting_since && sigterm_condition_holds(options, out_path)) waiting_since = elapsed;
    if (!term_sent && waiting_since && elapsed - *waiting_since >= options.sigterm_after_seconds * scale) {
      kill(pid, SIGTERM);
      term_sent = true;
    }
    if (elapsed > options.timeout_seconds * scale) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.timed_out = true;
      result.seconds = elapsed;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  result.out = read_text_file(out_path);
  result.err = read_text_file(err_path);
  remove_tree(scratch);
  if (options.install_dir.empty()) remove_tree(install_dir);
  return result;
}
