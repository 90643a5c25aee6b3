// The HTTP client's pieces that need no server: the form body, the event
// and command records, and the bindings' argument checks and refusals (none
// of these start the worker thread). Requests against a real server are
// tested end to end.
#include <gtest/gtest.h>

#include "ruby_test_support.h"
#include <mruby.h>
#include <mruby/compile.h>
#include <mruby/string.h>

#include <string>

#include "base/message_buffer.h"
#include "host/ffi_module.h"
#include "base/host_state.h"
#include "network/http_client.h"
#include "network/http_events.h"

namespace {

// Builds the list http_form_body expects, name, value, name, value and a closing null, and copies
// the result by its reported length; the strlen check shows the body is also NUL-terminated with
// no NUL inside. The body is released with SDL_free.
std::string form_body(std::initializer_list<const char *> texts) {
  std::vector<const char *> list(texts);
  list.push_back(nullptr);
  uint32_t length = 0;
  char *body = http_form_body(list.data(), &length);
  std::string out(body, length);
  EXPECT_EQ(out.size(), strlen(body));
  SDL_free(body);
  return out;
}

TEST(HttpClient, FormBodyPercentEncodesNamesAndValues) {
  // A space becomes %20, not '+', and each byte above 0x7F is escaped by itself in upper-case hex.
  EXPECT_EQ(form_body({"a", "x y", "b", "\xC3\xA9"}), "a=x%20y&b=%C3%A9");
  // 16 = "a=x%20y" (7) + "&" (1) + "b=%C3%A9" (8).
  EXPECT_EQ(form_body({"a", "x y", "b", "\xC3\xA9"}).size(), 16u);
  // Unreserved characters pass as they are; a name whose value is missing, because the list ends,
  // is written with an empty value, "odd=".
  EXPECT_EQ(form_body({"keep", "-._~AZaz09", "odd"}), "keep=-._~AZaz09&odd=");
  // '&' and '=' in a name are escaped, as are '+', '/', '%' and '?' in a value, so no text can
  // split or join pairs.
  EXPECT_EQ(form_body({"k&=", "+/%?"}), "k%26%3D=%2B%2F%25%3F");
  // An empty list gives an empty body of length 0.
  EXPECT_EQ(form_body({}), "");
}

TEST(HttpClient, EventsAndCommandsReadBackAsWritten) {
  // The pool must be set up before buffer_acquire; it is destroyed at the end of this test.
  ASSERT_EQ(buffer_pool_init(), 1);
  message_buffer *buffer = buffer_acquire();
  ASSERT_TRUE(http_event_write_header(buffer, 77, "Name", 4, "value", 5));
  http_event event;
  ASSERT_TRUE(http_event_read(buffer, &event));
  EXPECT_EQ(event.request, 77u);
  EXPECT_EQ(event.kind, HTTP_EVENT_HEADER);
  EXPECT_EQ(std::string(event.key, event.key_length), "Name");
  EXPECT_EQ(std::string(event.value, event.value_length), "value");
  buffer_release(buffer);

  buffer = buffer_acquire();
  // A header line without a colon travels with a null value of length 0 and reads back as a null
  // pointer, not as an empty string.
  ASSERT_TRUE(http_event_write_header(buffer, 5, "NoColon", 7, nullptr, 0));
  ASSERT_TRUE(http_event_read(buffer, &event));
  EXPECT_EQ(event.value, nullptr);
  buffer_release(buffer);

  buffer = buffer_acquire();
  ASSERT_TRUE(http_event_write_number(buffer, 9, HTTP_EVENT_STATUS, HTTP_STATUS_FAILED));
  ASSERT_TRUE(http_event_read(buffer, &event));
  // HTTP_STATUS_FAILED reads back as -1 when the number is taken as a signed 32-bit value.
  EXPECT_EQ((int32_t)event.number, -1);
  buffer_release(buffer);

  buffer = buffer_acquire();
  ASSERT_TRUE(http_command_write(buffer, HTTP_COMMAND_CANCEL, 1234));
  http_command command;
  ASSERT_TRUE(http_command_read(buffer, &command));
  EXPECT_EQ(command.kind, HTTP_COMMAND_CANCEL);
  EXPECT_EQ(command.target, 1234u);
  buffer_release(buffer);

  // A record cut short is refused rather than read past its end.
  buffer = buffer_acquire();
  // Writes a request id and the DATA kind but nothing after them, so the reader runs out before
  // the record is complete.
  buffer_write_u64(buffer, 1);
  buffer_write_u32(buffer, HTTP_EVENT_DATA);
  EXPECT_FALSE(http_event_read(buffer, &event));
  buffer_release(buffer);
  buffer_pool_destroy();
}

class HttpBindingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Binds the FFI module against a fresh host_state; FFI::Misc is aliased so the Ruby lines
    // below stay short.
    mrb = mrb_open();
    state.mrb = mrb;
    bind_ffi_module(&state);
    mrb_load_string(mrb, "Misc = FFI::Misc");
  }
  void TearDown() override { mrb_close(mrb); }

  std::string ruby(const std::string &source) { return ruby_result(mrb, source); }
  // Keeps the text before the first ':', which for a raised error is its class name as these tests
  // compare it.
  static std::string raised_class(const std::string &text) { return text.substr(0, text.find(':')); }

  mrb_state *mrb = nullptr;
  host_state state{};
};

TEST_F(HttpBindingsTest, BadArgumentsRaiseAndUnusableUrlsAnswerNil) {
  // 42 is not a URL string, [1] holds a header that is not a string, and a header holding a NUL
  // byte is an ArgumentError rather than a TypeError; post refuses a symbol header and put refuses
  // a nil body.
  EXPECT_EQ(raised_class(ruby("Misc.new.http_get(Object.new, 42, nil)")), "TypeError");
  EXPECT_EQ(raised_class(ruby("Misc.new.http_get(Object.new, 'http://127.0.0.1/', [1])")), "TypeError");
  EXPECT_EQ(raised_class(ruby("Misc.new.http_get(Object.new, 'http://127.0.0.1/', [\"A: \\0\"])")), "ArgumentError");
  EXPECT_EQ(raised_class(ruby("Misc.new.http_post(Object.new, 'http://127.0.0.1/', nil, [:a])")), "TypeError");
  EXPECT_EQ(raised_class(ruby("Misc.new.http_put(Object.new, 'http://127.0.0.1/', nil, nil)")), "TypeError");
  // A wrong scheme, no scheme, an empty text or a scheme with no host each answer nil instead of
  // raising.
  for (const char *url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "127.0.0.1/x", "", "http://", "gopher://a"}) {
    EXPECT_EQ(ruby(std::string("Misc.new.http_get(Object.new, '") + url + "', nil)"), "nil") << url;
  }
}

}  // namespace
