// Argument-list command runner on posix_spawnp. Simulation thread.
#include "system/command_runner.h"

#include <SDL.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

// This is the process's own environment, which only merged_environment reads.
extern char **environ;

namespace {

// A growing byte buffer, where size counts the bytes kept and capacity the bytes allocated. Once
// bytes is set, capacity always exceeds size, which leaves room for the NUL that capture_finish
// writes.
struct capture {
  char *bytes = nullptr;
  size_t size = 0;
  size_t capacity = 0;
};

// Keeps up to the limit; answers false only when memory runs out.
bool capture_append(capture *c, const char *data, size_t count) {
  // At the limit, further data is dropped but reported as success, so drain keeps emptying the
  // pipe.
  if (c->size >= COMMAND_OUTPUT_LIMIT) return true;
  // With size at the limit minus 10 and a count of 100, only 10 bytes are kept.
  if (count > COMMAND_OUTPUT_LIMIT - c->size) count = COMMAND_OUTPUT_LIMIT - c->size;
  if (c->size + count + 1 > c->capacity) {
    // Capacity starts at 4096 and doubles until it holds the data plus the NUL: a size of 4000
    // plus a count of 200 needs 4201, so the capacity becomes 8192.
    size_t capacity = c->capacity ? c->capacity : 4096;
    while (capacity < c->size + count + 1) capacity *= 2;
    char *grown = (char *)SDL_realloc(c->bytes, capacity);
    // The old buffer stays in c->bytes. Since drain ignores the false, only this chunk is lost.
    if (!grown) return false;
    c->bytes = grown;
    c->capacity = capacity;
  }
  memcpy(c->bytes + c->size, data, count);
  c->size += count;
  return true;
}

char *capture_finish(capture *c, size_t *size) {
  // A stream that never produced bytes has no buffer yet; one byte makes it "" so the result is
  // not NULL unless this allocation fails too.
  if (!c->bytes) c->bytes = (char *)SDL_malloc(1);
  if (c->bytes) c->bytes[c->size] = '\0';
  *size = c->bytes ? c->size : 0;
  return c->bytes;
}

// Compares the name part of other (up to its '=' or the whole string) with entry. "PATH=/x"
// matches "PATH=/bin" but not "PATHEXT=.a", because entry must have '=' right after the name.
bool same_name(const char *entry, const char *other) {
  const char *equals = strchr(other, '=');
  size_t length = equals ? (size_t)(equals - other) : strlen(other);
  return strncmp(entry, other, length) == 0 && entry[length] == '=';
}

// The process's environment with the extra entries put in place; the
// strings stay owned by environ and env.
const char **merged_environment(const char *const *env) {
  size_t own = 0, extra = 0;
  while (environ && environ[own]) own++;
  while (env && env[extra]) extra++;
  // own + extra + 1 is an upper bound, since a replaced entry only lowers the count.
  const char **merged = (const char **)SDL_malloc((own + extra + 1) * sizeof(char *));
  if (!merged) return nullptr;
  size_t count = 0;
  for (size_t i = 0; i < own; i++) {
    bool replaced = false;
    // Any extra entry with the same name drops the inherited one; the extras are appended after,
    // so their values are the ones kept. Duplicate names within env are both appended.
    for (size_t j = 0; j < extra && !replaced; j++) replaced = same_name(environ[i], env[j]);
    if (!replaced) merged[count++] = environ[i];
  }
  for (size_t j = 0; j < extra; j++) merged[count++] = env[j];
  merged[count] = nullptr;
  return merged;
}

// Setting both ends to -1 makes a second call close nothing.
void close_pipe(int fds[2]) {
  if (fds[0] >= 0) close(fds[0]);
  if (fds[1] >= 0) close(fds[1]);
  fds[0] = fds[1] = -1;
}

// Reads both pipes until both are closed by the program.
void drain(int out_fd, int err_fd, capture *out, capture *err) {
  // A timeout of -1 makes poll wait with no limit for either pipe.
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  capture *targets[2] = {out, err};
  int open_count = 2;
  char chunk[8192];
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      // A poll failure other than EINTR stops draining; the caller still waits for the child.
      return;
    }
    for (int i = 0; i < 2; i++) {
      // POLLHUP and POLLERR also lead to a read, so end of file is seen. A pipe retired with fd -1
      // is skipped here and ignored by poll.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t count = read(fds[i].fd, chunk, sizeof(chunk));
      if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      // Zero means end of file; any read error other than EINTR or EAGAIN also retires the pipe.
      if (count <= 0) {
        fds[i].fd = -1;
        open_count--;
        continue;
      }
      capture_append(targets[i], chunk, (size_t)count);
    }
  }
}

}  // namespace

bool command_run(const char *const *argv, const char *const *env, command_result *result) {
  *result = command_result{};
  capture out, err;
  int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  const char **environment = nullptr;
  posix_spawn_file_actions_t actions;
  bool actions_made = false;
  pid_t pid = -1;
  int failure = 0;

  // A missing or empty program name fails with ENOENT before any pipe is made.
  if (!argv || !argv[0] || !argv[0][0]) {
    failure = ENOENT;
  } else if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    failure = errno;
  } else if (!(environment = merged_environment(env))) {
    failure = ENOMEM;
  } else if ((failure = posix_spawn_file_actions_init(&actions)) == 0) {
    actions_made = true;
    // Standard input reads from /dev/null, so the program sees end of file at once.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    // The program starts with no signal blocked and the usual ones at
    // their defaults, whatever this thread blocks or the host ignores.
    posix_spawnattr_t attributes;
    bool attributes_made = posix_spawnattr_init(&attributes) == 0;
    if (attributes_made) {
      sigset_t none, defaults;
      sigemptyset(&none);
      sigemptyset(&defaults);
      static const int reset_signals[] = {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD};
      for (int signal_number : reset_signals) sigaddset(&defaults, signal_number);
      posix_spawnattr_setsigmask(&attributes, &none);
      posix_spawnattr_setsigdefault(&attributes, &defaults);
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    // posix_spawnp returns an error number instead of setting errno, and it searches PATH when
    // argv[0] has no '/'.
    failure = posix_spawnp(&pid, argv[0], &actions, attributes_made ? &attributes : nullptr, (char *const *)argv,
                           (char *const *)environment);
    if (attributes_made) posix_spawnattr_destroy(&attributes);
  }
  if (actions_made) posix_spawn_file_actions_destroy(&actions);
  // The strings in the merged list belong to environ and env, so only the array is freed. On paths
  // where it was never made, it is NULL.
  SDL_free(environment);

  if (failure == 0) {
    // The parent's write ends must be closed; otherwise drain would never see end of file.
    close(out_pipe[1]);
    close(err_pipe[1]);
    out_pipe[1] = err_pipe[1] = -1;
    // Draining before waitpid keeps the child from blocking on a full pipe while the parent waits.
    drain(out_pipe[0], err_pipe[0], &out, &err);
    int status = 0;
    pid_t waited;
    while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    result->started = true;
    // A status that cannot be learnt stays -1: never taken for success.
    if (waited == pid && WIFEXITED(status)) result->exit_status = WEXITSTATUS(status);
    else if (waited == pid && WIFSIGNALED(status)) result->exit_status = 128 + WTERMSIG(status);
  } else {
    result->start_error = failure;
  }
  // These calls close the read ends, and on failed starts the write ends as well.
  close_pipe(out_pipe);
  close_pipe(err_pipe);
  result->output = capture_finish(&out, &result->output_size);
  result->errors = capture_finish(&err, &result->errors_size);
  return result->started;
}

// Pointers and sizes are reset, so a second call frees nothing twice.
void command_result_free(command_result *result) {
  SDL_free(result->output);
  SDL_free(result->errors);
  result->output = result->errors = nullptr;
  result->output_size = result->errors_size = 0;
}
