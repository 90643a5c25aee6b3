// Host-to-framework calls: exceptions are taken, cleared and logged, and the
// next call runs normally.
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/compile.h>
#include <mruby/string.h>

#include "base/host_calls.h"

namespace {

// Owns one interpreter for the length of a test: the state opens at construction and closes in the
// destructor, so each test starts with no classes or pending exception left by another.
struct Interpreter {
  mrb_state *mrb = mrb_open();
  ~Interpreter() { mrb_close(mrb); }
  mrb_value run(const char *code) { return mrb_load_string(mrb, code); }
};

}  // namespace

TEST(HostCalls, RaisingCallIsClearedAndTheNextCallWorks) {
  Interpreter interp;
  mrb_value obj = interp.run(
      "class Probe; def boom; raise 'x'; end; def answer; 42; end; end; Probe.new");
  bool raised = false;
  // The trailing 0 is the count of extra arguments; when the method raises, host_call answers nil,
  // sets `raised` and leaves mrb->exc empty, which is checked before the second call is made.
  mrb_value answer = host_call(interp.mrb, obj, "boom", &raised, 0);
  EXPECT_TRUE(raised);
  EXPECT_TRUE(mrb_nil_p(answer));
  EXPECT_EQ(interp.mrb->exc, nullptr);

  // `raised` still holds true from the first call, so the false below shows host_call writes it on
  // success as well, not only on failure.
  answer = host_call(interp.mrb, obj, "answer", &raised, 0);
  EXPECT_FALSE(raised);
  ASSERT_TRUE(mrb_integer_p(answer));
  EXPECT_EQ(mrb_integer(answer), 42);
}

TEST(HostCalls, ExceptionTextIsItsInspect) {
  Interpreter interp;
  // mrb_load_string does not throw: the top-level exception stays in mrb->exc, where
  // host_take_exception_text finds it.
  interp.run("raise ArgumentError, 'bad thing'");
  char text[256];
  ASSERT_TRUE(host_take_exception_text(interp.mrb, text, sizeof(text)));
  EXPECT_NE(std::string(text).find("bad thing (ArgumentError)"), std::string::npos) << text;
  EXPECT_EQ(interp.mrb->exc, nullptr);
  // A second take finds nothing, answers false and still writes an empty string into the buffer.
  EXPECT_FALSE(host_take_exception_text(interp.mrb, text, sizeof(text)));
  EXPECT_STREQ(text, "");
}

TEST(HostCalls, AnExceptionWhoseInspectFailsIsStillCleared) {
  Interpreter interp;
  // The inspect that the take calls raises again; neither exception may stay pending, and some
  // non-empty text is still written.
  interp.run("class Nasty < StandardError; def inspect; raise 'again'; end; end; raise Nasty");
  char text[256];
  EXPECT_TRUE(host_take_exception_text(interp.mrb, text, sizeof(text)));
  EXPECT_EQ(interp.mrb->exc, nullptr);
  EXPECT_STRNE(text, "");
}

TEST(HostCalls, StaleExceptionDoesNotSwallowTheNextCall) {
  Interpreter interp;
  mrb_value obj = interp.run("class Probe; def answer; 7; end; end; Probe.new");
  interp.run("raise 'left over'");
  ASSERT_NE(interp.mrb->exc, nullptr);
  // `raised` starts true and an old exception is pending before the call; the answer 7 shows
  // host_call does not count an exception already in mrb->exc as raised by this method.
  bool raised = true;
  mrb_value answer = host_call(interp.mrb, obj, "answer", &raised, 0);
  EXPECT_FALSE(raised);
  ASSERT_TRUE(mrb_integer_p(answer));
  EXPECT_EQ(mrb_integer(answer), 7);
}

TEST(HostCalls, AnswerTypesAreChecked) {
  Interpreter interp;
  EXPECT_EQ(host_answer_array_length(interp.run("[1, 2, 3]")), 3);
  // Any answer that is not an array, nil included, counts as length 0 rather than raising.
  EXPECT_EQ(host_answer_array_length(interp.run("'not an array'")), 0);
  EXPECT_EQ(host_answer_array_length(mrb_nil_value()), 0);
}
