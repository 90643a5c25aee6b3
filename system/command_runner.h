// Runs a program with an argument list, no shell between: the arguments
// reach the program exactly as given. Standard output and standard error are
// captured, standard input is empty. Simulation thread (blocks it until the
// program ends).
#pragma once
#include <cstddef>

struct command_result {
  bool started = false;   // false: the program could not be started (start_error says why)
  int start_error = 0;    // errno of the failed start
  int exit_status = -1;   // the program's exit code; 128 + N when signal N ended it
  char *output = nullptr; // standard output, NUL-ended (SDL_malloc); never NULL after command_run
  size_t output_size = 0;
  char *errors = nullptr; // standard error, likewise
  size_t errors_size = 0;
};

// argv: program and arguments, NULL-ended, argv[0] found on PATH when it
// holds no "/". env: extra "NAME=value" entries (NULL-ended, may be NULL)
// that replace or add to the process's environment for this program only.
// Fills result and answers result->started. Each captured stream keeps at
// most COMMAND_OUTPUT_LIMIT bytes; the rest is read and dropped so the
// program never blocks on a full pipe.
bool command_run(const char *const *argv, const char *const *env, command_result *result);
void command_result_free(command_result *result);

constexpr size_t COMMAND_OUTPUT_LIMIT = 16u * 1024u * 1024u;
