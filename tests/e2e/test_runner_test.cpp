// The framework's test runner through `--test`: what it logs and the exit
// code a run ends with.
#include <gtest/gtest.h>

#include <string>

#include "e2e/game_runner.h"

namespace {



// Runs `--test app/tests.rb` on a game whose tick must never run.
game_run run_tests(const std::string &tests_rb, const std::string &test_file = "app/tests.rb") {
  // The tick prints a marker so the check below can prove that --test ran the tests instead of the
  // game's tick. The tests file is always written to app/tests.rb, so giving another test_file
  // makes --test look for a file that was never written.
  std::string game = make_game("def tick args\n  puts 'game tick ran'\nend\n");
  write_text_file(game + "/app/tests.rb", tests_rb);
  game_run_options options;
  options.args = {game, "--test", test_file};
  options.timeout_seconds = 20;
  game_run run = run_game(options);
  remove_tree(game);
  // Checked here for every caller: the run has to end through its own quit request, not through
  // the runner's timeout.
  EXPECT_FALSE(run.timed_out) << run.out;
  EXPECT_FALSE(contains(run.out, "game tick ran")) << run.out;
  EXPECT_TRUE(contains(run.out, "Quit requested")) << run.out;
  return run;
}

}  // namespace

// Every test in this fixture either passes or asserts nothing, and an inconclusive test alone does
// not make the exit code non-zero.
TEST(TestRunner, PassingFileExitsZeroWithASummary) {
  game_run run = run_tests(fixture_text("test_runner/passing_tests.rb"));
  EXPECT_EQ(run.exit_code, 0) << run.out;
  // The log names each test as it runs, then its verdict; the summary then lists the passed tests
  // by name before the inconclusive ones.
  EXPECT_TRUE(contains(run.out,
                       "* TEST: velk.test.start has been invoked.\n"
                       "** Running: test_custom\nInconclusive.\n"
                       "** Running: test_sum\nPassed.\n"
                       "** Running: test_truth\nPassed.\n"
                       "** Summary\n*** Passed\n2 test(s) passed.\n**** :test_sum\n**** :test_truth\n"
                       "*** Inconclusive\n"))
      << run.out;
  EXPECT_TRUE(contains(run.out,
                       "NOTE FOR INCONCLUSIVE TESTS: No assertion was performed in the test.\n"
                       "Add assert.ok! at the end of the test if you are using your own assertions.\n"))
      << run.out;
  EXPECT_TRUE(contains(run.out,
                       "1 test(s) inconclusive.\n**** :test_custom\n"
                       "*** Failed\n0 test(s) failed.\n"))
      << run.out;
}

TEST(TestRunner, FailingTestExitsNonZeroAndIsNamedInTheSummary) {
  game_run run = run_tests(fixture_text("test_runner/failing_tests.rb"));
  // Any non-zero code is enough; no particular value is expected.
  EXPECT_NE(run.exit_code, 0) << run.out;
  EXPECT_TRUE(contains(run.out, "1 test(s) passed.\n**** :test_fine\n")) << run.out;
  // A failed equality assertion reports actual and expected values, with nil shown as (nil),
  // followed by the assertion's own message.
  EXPECT_TRUE(contains(run.out,
                       "*** Failed\n2 test(s) failed.\n"
                       "**** Test name: :test_nil_actual\n"
                       "actual:\n(nil)\n\ndid not equal\n\nexpected:\n1.\nthe score\n"))
      << run.out;
  // "* ERROR:" is taken out of the exception's text.
  // Followed by where the test failed.
  EXPECT_TRUE(contains(run.out, "**** Test name: :test_raises\nbroken on purpose\n** Backtrace:\n"
                                "*** app/tests.rb:5:in test_raises\n"))
      << run.out;
  // The closing line counts failures and wrong signatures separately.
  EXPECT_TRUE(contains(run.out, "did not pass (2 failed, 0 with a wrong signature).")) << run.out;
}

TEST(TestRunner, MissingOrUnparsableFileExitsNonZero) {
  struct row {
    std::string tests_rb;
    std::string test_file;
    std::string message;
  };
  // The first row writes a valid file but asks for app/nope.rb, which does not exist. The second
  // asks for the written file, whose method has no closing end, so it fails to parse, and the
  // message goes on to give the line.
  const row rows[] = {
      {"def test_x args, assert\n  assert.ok!\nend\n", "app/nope.rb",
       "* ERROR: --test file app/nope.rb does not exist; no tests ran."},
      {"def test_x args, assert\n  assert.ok!\n", "app/tests.rb",
       "* ERROR: --test file app/tests.rb does not parse; no tests ran.\nline "},
  };
  for (const row &r : rows) {
    game_run run = run_tests(r.tests_rb, r.test_file);
    EXPECT_NE(run.exit_code, 0) << run.out;
    EXPECT_TRUE(contains(run.out, r.message)) << run.out;
    // In neither case is the runner started.
    EXPECT_FALSE(contains(run.out, "velk.test.start has been invoked")) << run.out;
  }
}

// A test method taking one argument is reported with the signature it needs, and its body never
// runs.
TEST(TestRunner, WrongSignatureIsReportedAndCountedNowhere) {
  game_run run = run_tests(fixture_text("test_runner/wrong_signatures.rb"));
  EXPECT_NE(run.exit_code, 0) << run.out;
  EXPECT_FALSE(contains(run.out, "one argument ran")) << run.out;
  EXPECT_TRUE(contains(run.out,
                       "** Running: test_one_argument\n"
                       "I found a test method called :test_one_argument. But it needs to have\n"
                       "the following method signature:\n#+begin_src\ndef test_one_argument args, assert\n\nend\n"
                       "#+end_src\n"))
      << run.out;
  // A wrong number of arguments inside a test is a failure of that test.
  EXPECT_TRUE(contains(run.out, "1 test(s) passed.\n**** :test_optional\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "1 test(s) failed.\n**** Test name: :test_calls_badly\n")) << run.out;
  // A wrong signature appears only in this closing count; it is in neither the passed list nor the
  // failed list, yet the run still exits non-zero.
  EXPECT_TRUE(contains(run.out, "(1 failed, 1 with a wrong signature)")) << run.out;
}

// Once some tests are focused, only those run, and unfocused tests are not even named in the log.
TEST(TestRunner, FocusedTestsNarrowTheRun) {
  game_run run = run_tests(fixture_text("test_runner/focused_tests.rb"));
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_TRUE(contains(run.out, "** Running: focus_test_a\nPassed.\n** Running: focus_test_b\nPassed.\n")) << run.out;
  EXPECT_FALSE(contains(run.out, "test_not_focused")) << run.out;
  EXPECT_TRUE(contains(run.out, "2 test(s) passed.\n")) << run.out;
}

TEST(TestRunner, FileWithoutTestsSaysSoAndExitsNonZero) {
  game_run run = run_tests("puts 'tests file loaded'\n");
  EXPECT_NE(run.exit_code, 0) << run.out;
  EXPECT_TRUE(contains(run.out, "tests file loaded\n")) << run.out;
  EXPECT_TRUE(contains(run.out,
                       "No tests were found. To create a test. Define a method\nthat begins with test_. "
                       "For example:\n#+begin_src\ndef test_game_over args, assert\n\nend\n#+end_src\n"))
      << run.out;
  EXPECT_FALSE(contains(run.out, "** Summary")) << run.out;
}

TEST(TestRunner, RunOrderIsSortedAndStable) {
  std::string tests_rb;
  const char *names[] = {"test_m", "test_c", "test_x", "test_a", "test_k", "test_b", "test_z", "test_e"};
  // The eight tests are defined out of order, so a summary listed by definition order would fail
  // the check below.
  for (const char *name : names) tests_rb += std::string("def ") + name + " args, assert\n  assert.ok!\nend\n";
  game_run run = run_tests(tests_rb);
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_TRUE(contains(run.out,
                       "**** :test_a\n**** :test_b\n**** :test_c\n**** :test_e\n**** :test_k\n**** :test_m\n"
                       "**** :test_x\n**** :test_z\n"))
      << run.out;
  // Each test asserts ok!, so all eight pass.
  EXPECT_EQ(count_of(run.out, "Passed.\n"), 8u) << run.out;
}

// The lists keep every run's results: a second run adds to the first.
TEST(TestRunner, SecondRunAddsToTheFirst) {
  // --eval with --no-tick loads the file without ticking the game, and the file starts the runner
  // twice by itself.
  std::string game = make_game("def tick args\nend\n");
  write_text_file(game + "/app/twice.rb",
                  R"RB(def test_one args, assert
  assert.ok!
end
$velk.tests.start
$velk.tests.start
puts "after two runs: passed=#{$tests.passed.length} running=#{$tests.running?}"
)RB");
  game_run_options options;
  options.args = {game, "--eval", "app/twice.rb", "--no-tick"};
  options.timeout_seconds = 20;
  game_run run = run_game(options);
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_TRUE(contains(run.out, "1 test(s) passed.\n**** :test_one\n*** Inconclusive\n")) << run.out;
  // In the second summary test_one appears twice, because the passed list keeps the first run's
  // entry.
  EXPECT_TRUE(contains(run.out, "2 test(s) passed.\n**** :test_one\n**** :test_one\n*** Inconclusive\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "after two runs: passed=2 running=false\n")) << run.out;
}

// A run started before --test's own (here by the test file as it loads)
// does not decide the exit code: its failure stays in the summary's lists,
// but the exit code looks only at what --test's own run added.
TEST(TestRunner, ExitCodeComesFromTheTestSwitchsOwnRun) {
  // Loading the file starts a first run in which the test fails ($calls is 1). The --test run then
  // passes it ($calls is 2), so the test runs twice.
  game_run run = run_tests(
      R"RB($calls = 0
def test_fails_only_the_first_time args, assert
  $calls += 1
  assert.equal! $calls, 2
end
$velk.tests.start
)RB");
  EXPECT_EQ(count_of(run.out, "** Running: test_fails_only_the_first_time\n"), 2u) << run.out;
  EXPECT_EQ(count_of(run.out, "1 test(s) failed.\n**** Test name: :test_fails_only_the_first_time\n"), 2u) << run.out;
  // The final summary still carries the first run's failure next to the second run's pass.
  EXPECT_TRUE(contains(run.out, "1 test(s) passed.\n**** :test_fails_only_the_first_time\n"
                                "*** Inconclusive\n0 test(s) inconclusive.\n*** Failed\n1 test(s) failed.\n"))
      << run.out;
  EXPECT_FALSE(contains(run.out, "did not pass")) << run.out;
  // Zero, because only the failures added by --test's own run decide the exit code.
  EXPECT_EQ(run.exit_code, 0) << run.out;
}
