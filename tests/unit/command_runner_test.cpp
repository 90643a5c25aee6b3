// The argument-list command runner and FFI::Misc#run_command: arguments
// reach the program untouched (no shell reads them), output and exit status
// come back, a program that cannot start is told apart from one that failed.
#include "system/command_runner.h"

#include <gtest/gtest.h>
#include <mruby.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/ffi_module.h"
#include "base/host_state.h"
#include "ruby_test_support.h"

namespace {

// Copies the words and the environment into vectors and appends the null pointer that ends each
// argv and envp array. With no env given, envp holds only that null.
command_result run(std::initializer_list<const char *> words, std::initializer_list<const char *> env = {}) {
  std::vector<const char *> argv(words), envp(env);
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  command_result result;
  command_run(argv.data(), envp.data(), &result);
  return result;
}

// Builds the string from a pointer and a size, so the captured bytes are compared by their count
// and not cut at a zero byte.
std::string text(const char *bytes, size_t size) { return std::string(bytes, size); }

}  // namespace

TEST(CommandRunner, ArgumentsReachTheProgramAsGivenAndNoShellReadsThem) {
  // mkdtemp replaces the XXXXXX with a unique suffix and creates the directory, so the marker path
  // cannot already exist from an earlier run.
  char dir[] = "/tmp/wizards_runner_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string marker = std::string(dir) + "/pwned";
  // The argument holds quotes, a $( ) substitution, backticks and a semicolon; a shell reading any
  // of them would create the marker file.
  std::string nasty = "a b 'c' \"d\" $(touch " + marker + ") `touch " + marker + "`; touch " + marker;
  // printf reuses its format for each argument: the nasty one gives "[...]\n" and the trailing
  // empty one gives "[]\n", which shows an empty argument is passed on and not dropped.
  command_result result = run({"printf", "[%s]\\n", nasty.c_str(), ""});
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(text(result.output, result.output_size), "[" + nasty + "]\n[]\n");
  // access returns 0 only when the marker exists.
  EXPECT_NE(access(marker.c_str(), F_OK), 0) << "a shell ran the argument";
  command_result_free(&result);
  rmdir(dir);
}

TEST(CommandRunner, ExitStatusErrorsAndEnvironmentComeBack) {
  // Here sh -c runs a script on purpose, to show that standard output and standard error come back
  // in separate buffers.
  command_result failed = run({"sh", "-c", "echo out; echo err >&2; exit 3"});
  EXPECT_TRUE(failed.started);
  EXPECT_EQ(failed.exit_status, 3);
  EXPECT_EQ(text(failed.output, failed.output_size), "out\n");
  EXPECT_EQ(text(failed.errors, failed.errors_size), "err\n");
  command_result_free(&failed);

  // A program killed by signal 9 reports 128 + 9 = 137, the way shells report such a death.
  command_result killed = run({"sh", "-c", "kill -9 $$"});
  EXPECT_EQ(killed.exit_status, 128 + 9);
  command_result_free(&killed);

  command_result env = run({"sh", "-c", "printf '%s|%s' \"$WIZARD_TEST_VALUE\" \"$HOME\""},
                           {"WIZARD_TEST_VALUE=x y", "HOME=/nowhere"});
  EXPECT_EQ(text(env.output, env.output_size), "x y|/nowhere");
  command_result_free(&env);

  // Standard input is empty: a program reading it ends at once.
  command_result input = run({"cat"});
  EXPECT_EQ(input.exit_status, 0);
  EXPECT_EQ(input.output_size, 0u);
  command_result_free(&input);
}

TEST(CommandRunner, AProgramThatCannotStartIsNotAFailedRun) {
  // A missing program is reported by started being false, a nonzero start_error and exit_status
  // -1. Output is still an empty C string, not a null pointer.
  command_result missing = run({"/nonexistent/lumenforge-publish", "x"});
  EXPECT_FALSE(missing.started);
  EXPECT_NE(missing.start_error, 0);
  EXPECT_EQ(missing.exit_status, -1);
  EXPECT_STREQ(missing.output, "");
  command_result_free(&missing);
  command_result unnamed = run({""});
  EXPECT_FALSE(unnamed.started);
  command_result_free(&unnamed);
}

TEST(CommandRunner, RunCommandBindingAnswersStatusOutputAndErrors) {
  mrb_state *mrb = mrb_open();
  host_state state{};
  state.mrb = mrb;
  bind_ffi_module(&state);
  auto ruby = [&](const std::string &source) { return ruby_result(mrb, source); };
  // The binding answers [status, output, errors]. '$(x) y' comes back unchanged, because no shell
  // expands it.
  EXPECT_EQ(ruby("FFI::Misc.new.run_command(['printf', '%s', '$(x) y'], nil)"), "[0, \"$(x) y\", \"\"]");
  EXPECT_EQ(ruby("FFI::Misc.new.run_command(['sh', '-c', 'printf \"$V\"; exit 4'], { 'V' => 'v' })"),
            "[4, \"v\", \"\"]");
  // When the program cannot start, the status is nil and errors holds the system's message for the
  // start error.
  EXPECT_EQ(ruby("FFI::Misc.new.run_command(['/nonexistent/tool'], nil)"),
            "[nil, \"\", \"No such file or directory\"]");
  EXPECT_EQ(ruby("FFI::Misc.new.run_command([], nil)"), "ArgumentError: run_command needs a program");
  EXPECT_EQ(ruby("FFI::Misc.new.run_command(['echo', 1], nil)"), "TypeError: run_command takes Strings");
  // A zero byte inside an argument is refused. Only the class of the error is compared.
  EXPECT_EQ(ruby("FFI::Misc.new.run_command(['echo', \"a\\0b\"], nil)").substr(0, 14), "ArgumentError:");
  EXPECT_EQ(ruby("FFI::Misc.new.run_command(['echo'], { 'A=B' => 'c' })"),
            "ArgumentError: run_command: an environment name is empty or holds '='");
  EXPECT_EQ(ruby("FFI::Misc.new.run_command(['echo'], 'A=B')"),
            "TypeError: run_command takes nil or a Hash of names and values");
  mrb_close(mrb);
}

TEST(CommandRunner, TheProgramGetsNoBlockedOrIgnoredSignals) {
  sigset_t blocked, saved;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  // SIGTERM is blocked and SIGPIPE ignored in the test process before the run, then restored
  // afterwards. The child's status must show neither, so the runner has to reset both for the
  // program.
  pthread_sigmask(SIG_BLOCK, &blocked, &saved);
  void (*saved_pipe)(int) = signal(SIGPIPE, SIG_IGN);
  // grep reads its own /proc/self/status, so the masks it prints are those of the started program.
  // This only works on Linux.
  command_result result = run({"grep", "-E", "^(SigBlk|SigIgn)", "/proc/self/status"});
  signal(SIGPIPE, saved_pipe);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  EXPECT_EQ(result.exit_status, 0);
  // SIGTERM is not blocked and SIGPIPE (bit 13) not ignored.
  std::string status = text(result.output, result.output_size);
  EXPECT_TRUE(status.find("SigBlk:\t0000000000000000") != std::string::npos) << status;
  size_t ignored_at = status.find("SigIgn:\t");
  ASSERT_NE(ignored_at, std::string::npos) << status;
  // "SigIgn:\t" is 8 characters, followed by a 16-digit hex mask in which signal n is bit n - 1,
  // so SIGPIPE (13) is bit 12.
  unsigned long long ignored = std::stoull(status.substr(ignored_at + 8, 16), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << status;
  command_result_free(&result);
}
