// The exact bytes of development-server answers.
#include "devserver/http_response.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Starting from a null buffer with capacity 0 makes the formatter allocate. A null body is passed
// with length 0. Exactly `length` bytes are copied out, so nothing is assumed about a terminator
// after them.
std::string answer(int status, std::vector<const char *> headers, const char *body, bool head = false) {
  char *buffer = NULL;
  uint32_t capacity = 0, length = 0;
  uint32_t body_length = body ? (uint32_t)SDL_strlen(body) : 0;
  EXPECT_TRUE(http_format_response(&buffer, &capacity, &length, status, headers.data(), (uint32_t)headers.size(),
                                   body, body_length, head));
  EXPECT_LE(length, capacity);
  std::string out(buffer, length);
  SDL_free(buffer);
  return out;
}

// The expected bytes show these rules: the status text is ":)" below 400 and ":(" from 400 on, so
// 399 and -1 smile. Content-Length and Connection: close come right after the status line. A
// default Content-Type goes before them only when no caller header names Content-Type in any
// letter case. Caller lines for Content-Length and Connection are dropped whatever their case, and
// the other caller lines keep their order. A HEAD answer declares length 0 and carries no body.
TEST(HttpResponse, ExactBytes) {
  struct {
    const char *name;
    int status;
    std::vector<const char *> headers;
    const char *body;
    bool head;
    const char *expected;
  } cases[] = {
      {"plain text ok", 200, {"Content-Type: text/plain"}, "ok", false,
       "HTTP/1.0 200 :)\r\nContent-Length: 2\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nok"},
      {"default type", 200, {}, "<p>", false,
       "HTTP/1.0 200 :)\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 3\r\nConnection: close\r\n"
       "\r\n<p>"},
      {"404 frowns", 404, {"content-type: x"}, "", false,
       "HTTP/1.0 404 :(\r\nContent-Length: 0\r\nConnection: close\r\ncontent-type: x\r\n\r\n"},
      {"399 smiles", 399, {"Content-Type: x"}, NULL, false,
       "HTTP/1.0 399 :)\r\nContent-Length: 0\r\nConnection: close\r\nContent-Type: x\r\n\r\n"},
      {"negative status", -1, {"Content-Type: x"}, NULL, false,
       "HTTP/1.0 -1 :)\r\nContent-Length: 0\r\nConnection: close\r\nContent-Type: x\r\n\r\n"},
      {"the server's own headers win", 500,
       {"CONTENT-LENGTH: 99", "connection: keep-alive", "X-A: 1", "Content-Type: t", "X-B: 2"}, "e", false,
       "HTTP/1.0 500 :(\r\nContent-Length: 1\r\nConnection: close\r\nX-A: 1\r\nContent-Type: t\r\nX-B: 2\r\n\r\ne"},
      {"HEAD carries no body", 200, {"Content-Type: t"}, "whatever", true,
       "HTTP/1.0 200 :)\r\nContent-Length: 0\r\nConnection: close\r\nContent-Type: t\r\n\r\n"},
  };
  for (const auto &c : cases) EXPECT_EQ(answer(c.status, c.headers, c.body, c.head), c.expected) << c.name;
}

// The first answer fits in 4096 bytes, so neither the pointer nor the capacity may change. The
// 10000-byte body forces growth. The buffer may then move, which is why it is read back only
// through `buffer` after the call; the body must be the last 10000 bytes.
TEST(HttpResponse, ReusesALargeEnoughBufferAndGrowsASmallOne) {
  uint32_t capacity = 4096;
  char *buffer = (char *)SDL_malloc(capacity);
  char *before = buffer;
  uint32_t length = 0;
  const char *headers[] = {"Content-Type: t"};
  ASSERT_TRUE(http_format_response(&buffer, &capacity, &length, 200, headers, 1, "ok", 2, false));
  EXPECT_EQ(buffer, before);
  EXPECT_EQ(capacity, 4096u);
  std::string body(10000, 'b');
  ASSERT_TRUE(http_format_response(&buffer, &capacity, &length, 200, headers, 1, body.data(), 10000, false));
  EXPECT_GE(capacity, length);
  EXPECT_EQ(std::string(buffer + length - 10000, 10000), body);
  SDL_free(buffer);
}

}  // namespace
