// Development-server request reading: where the head ends, the body's
// length, and the cut into method, path, headers and body, for good and
// hostile requests. Buffers are sized exactly, so a read past the bytes
// received would leave them.
#include "devserver/http_request_parser.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One row of the table. The header lines are expected without their line ends. The body is
// expected to hold exactly content_length bytes, however many bytes follow the head in `bytes`.
struct parse_case {
  const char *name;
  std::string bytes;
  http_head_result result;
  const char *method;      // expected when the cut succeeds; NULL: the cut refuses
  const char *path;
  std::vector<std::string> headers;
  std::string body;
};

// What parse() gathered. The defaults stand for an early return: when the scan is not complete,
// when the body is short, or when the cut refuses, `cut` stays false and the strings stay empty.
struct cut_result {
  http_head_result result = HTTP_HEAD_INCOMPLETE;
  http_head head = {};
  bool cut = false;
  std::string method, path, body;
  std::vector<std::string> headers;
};

// Scans and cuts a copy of `bytes` that holds nothing more than them (plus
// the one byte the cut may use for its NUL).
cut_result parse(const std::string &bytes, uint32_t limit = HTTP_REQUEST_LIMIT) {
  cut_result out;
  std::vector<char> received(bytes.begin(), bytes.end());
  // The scan sees only the received bytes and the limit. It fills `head` with the head's size, its
  // line count and the declared body length.
  out.result = http_scan_head(received.data(), (uint32_t)received.size(), limit, &out.head);
  if (out.result != HTTP_HEAD_COMPLETE) return out;
  // The head size counts the blank line. For "post with body" that is 28 + 19 + 2 = 49 bytes of
  // head plus 5 of body, so total is 54.
  uint32_t total = out.head.header_bytes + out.head.content_length;
  if (total > received.size()) return out;  // the body is still on its way
  // Trimming to `total` keeps anything sent after the body away from the cut; the "okEXTRA" row
  // depends on this.
  std::vector<char> buffer(received.begin(), received.begin() + total);
  // The spare byte is deliberately not zero. A string the cut leaves without its own terminator
  // would run into it and show up as a mismatch in the comparisons below.
  buffer.push_back('\x7f');
  // A null result means the cut refused the head, for example a request line with no space.
  http_server_request *request = http_cut_request(buffer.data(), out.head);
  if (!request) return out;
  out.cut = true;
  // Every field is copied into std::string before the request is freed and before `buffer` goes
  // out of scope.
  out.method = request->method;
  out.path = request->path;
  for (uint32_t i = 0; i < request->header_count; i++) out.headers.push_back(request->headers[i]);
  // The body is taken by its length, not as a C string, so line ends and any other bytes inside it
  // survive.
  out.body.assign(request->body, request->body_length);
  SDL_free(request);
  return out;
}

// Builds an unfinished head of exactly `size` bytes: a request line and one header line padded
// with 'a', with no line end after it. `size` must be at least 19, the length of the fixed part; a
// smaller value would wrap size - head.size() around.
std::string big_head(size_t size) {
  std::string head = "GET / HTTP/1.0\r\nX: ";
  head.append(size - head.size(), 'a');
  return head;
}

// Rows where the scan completes but the cut refuses have a null method. In "length with blanks and
// zeros", the value 007 reads as 7, so the 7-byte body is kept whole. A header holding only the
// name is accepted as length 0, but a name followed by only blanks is refused. The NUL row passes
// an explicit length of 26 so the NUL stays in the bytes.
const parse_case cases[] = {
    {"minimal", "GET / HTTP/1.0\r\n\r\n", HTTP_HEAD_COMPLETE, "GET", "/", {}, ""},
    {"line feeds only", "GET /a?b=c HTTP/1.1\nHost: x\n\n", HTTP_HEAD_COMPLETE, "GET", "/a?b=c", {"Host: x"}, ""},
    {"mixed line ends", "GET /m HTTP/1.0\r\nA: 1\nB: 2\r\n\n", HTTP_HEAD_COMPLETE, "GET", "/m", {"A: 1", "B: 2"}, ""},
    {"post with body", "POST /lumen/eval/ HTTP/1.0\r\nContent-Length: 5\r\n\r\nhello", HTTP_HEAD_COMPLETE, "POST",
     "/lumen/eval/", {"Content-Length: 5"}, "hello"},
    {"body keeps its line ends", "POST / HTTP/1.0\r\nContent-Length: 6\r\n\r\na\r\nb\n\n", HTTP_HEAD_COMPLETE,
     "POST", "/", {"Content-Length: 6"}, "a\r\nb\n\n"},
    {"lower-case length", "POST / HTTP/1.0\r\ncontent-length: 3\r\n\r\nabc", HTTP_HEAD_COMPLETE, "POST", "/",
     {"content-length: 3"}, "abc"},
    {"length with blanks and zeros", "POST / HTTP/1.0\r\nContent-Length: \t007  \r\n\r\n1234567", HTTP_HEAD_COMPLETE,
     "POST", "/", {"Content-Length: \t007  "}, "1234567"},
    {"bare length name is too short to count", "POST / HTTP/1.0\r\nContent-Length:\r\n\r\n", HTTP_HEAD_COMPLETE,
     "POST", "/", {"Content-Length:"}, ""},
    {"bytes after the body are not part of it", "POST / HTTP/1.0\r\nContent-Length: 2\r\n\r\nokEXTRA",
     HTTP_HEAD_COMPLETE, "POST", "/", {"Content-Length: 2"}, "ok"},
    {"line without a colon", "GET / HTTP/1.0\r\nno colon here\r\n\r\n", HTTP_HEAD_COMPLETE, "GET", "/",
     {"no colon here"}, ""},
    {"path without a version", "GET /only\r\n\r\n", HTTP_HEAD_COMPLETE, "GET", "/only", {}, ""},
    {"empty method", " /x HTTP/1.0\r\n\r\n", HTTP_HEAD_COMPLETE, "", "/x", {}, ""},
    {"a NUL cuts a header short", std::string("GET / HTTP/1.0\r\nA: x\0y\r\n\r\n", 26), HTTP_HEAD_COMPLETE, "GET",
     "/", {"A: x"}, ""},
    {"request line without a space", "GET\r\nHost: x\r\n\r\n", HTTP_HEAD_COMPLETE, NULL, NULL, {}, ""},
    {"empty request line", "\r\n", HTTP_HEAD_COMPLETE, NULL, NULL, {}, ""},
    {"no blank line yet", "GET / HTTP/1.0\r\nHost: x\r\n", HTTP_HEAD_INCOMPLETE, NULL, NULL, {}, ""},
    {"two carriage returns are not a line end", "GET / HTTP/1.0\r\r\n\r\r\n", HTTP_HEAD_INCOMPLETE, NULL, NULL, {},
     ""},
    {"negative length", "POST / HTTP/1.0\r\nContent-Length: -1\r\n\r\n", HTTP_HEAD_REFUSED, NULL, NULL, {}, ""},
    {"length past 64 bits", "POST / HTTP/1.0\r\nContent-Length: 18446744073709551617\r\n\r\n", HTTP_HEAD_REFUSED,
     NULL, NULL, {}, ""},
    {"length past 32 bits", "POST / HTTP/1.0\r\nContent-Length: 4294967296\r\n\r\n", HTTP_HEAD_REFUSED, NULL, NULL,
     {}, ""},
    {"length over the limit", "POST / HTTP/1.0\r\nContent-Length: 524289\r\n\r\n", HTTP_HEAD_REFUSED, NULL, NULL, {},
     ""},
    {"length with a plus", "POST / HTTP/1.0\r\nContent-Length: +5\r\n\r\n", HTTP_HEAD_REFUSED, NULL, NULL, {}, ""},
    {"length in hex", "POST / HTTP/1.0\r\nContent-Length: 0x10\r\n\r\n", HTTP_HEAD_REFUSED, NULL, NULL, {}, ""},
    {"length with an exponent", "POST / HTTP/1.0\r\nContent-Length: 1e3\r\n\r\n", HTTP_HEAD_REFUSED, NULL, NULL, {},
     ""},
    {"two numbers", "POST / HTTP/1.0\r\nContent-Length: 5 5\r\n\r\n", HTTP_HEAD_REFUSED, NULL, NULL, {}, ""},
    {"length of blanks only", "POST / HTTP/1.0\r\nContent-Length: \r\n\r\n", HTTP_HEAD_REFUSED, NULL, NULL, {}, ""},
    {"two lengths", "POST / HTTP/1.0\r\nContent-Length: 1\r\nContent-length: 1\r\n\r\nx", HTTP_HEAD_REFUSED, NULL,
     NULL, {}, ""},
};

// Expectations narrow row by row. Every row checks the scan result. Complete rows also check
// whether a cut happened. The fields are compared only when a cut was both expected and done, so a
// failed cut is reported once and not again as empty fields.
TEST(HttpRequestParser, TableOfGoodAndHostileRequests) {
  for (const parse_case &c : cases) {
    cut_result out = parse(c.bytes);
    EXPECT_EQ(out.result, c.result) << c.name;
    if (c.result != HTTP_HEAD_COMPLETE) continue;
    EXPECT_EQ(out.cut, c.method != NULL) << c.name;
    if (!c.method || !out.cut) continue;
    EXPECT_EQ(out.method, c.method) << c.name;
    EXPECT_EQ(out.path, c.path) << c.name;
    EXPECT_EQ(out.headers, c.headers) << c.name;
    EXPECT_EQ(out.body, c.body) << c.name;
  }
}

// However the bytes arrive, the head is found exactly when its last byte
// is in, and never earlier.
TEST(HttpRequestParser, EveryPrefixOfARequestWaitsForMore) {
  // Only rows that cut are used, since their `header_bytes` marks where the head ends. For
  // "minimal" that is 18, so prefixes 0 to 17 are tried, including the last one, which ends in
  // "\r\n\r" and must not count as a head end.
  for (const parse_case &c : cases) {
    if (c.result != HTTP_HEAD_COMPLETE || !c.method) continue;
    cut_result whole = parse(c.bytes);
    for (size_t k = 0; k < whole.head.header_bytes; k++) {
      EXPECT_EQ(parse(c.bytes.substr(0, k)).result, HTTP_HEAD_INCOMPLETE) << c.name << " prefix " << k;
    }
  }
}

// Head plus body may equal the limit but not pass it. Here 40 + 960 = 1000 is accepted and 40 +
// 961 = 1001 is refused.
TEST(HttpRequestParser, HeadAndBodyAreMeasuredAgainstTheLimitTogether) {
  const std::string head = "POST / HTTP/1.0\r\nContent-Length: ";
  // 40 bytes of head with a three-digit length.
  std::string fits = head + "960\r\n\r\n";
  ASSERT_EQ(fits.size(), 40u);
  EXPECT_EQ(parse(fits, 1000).result, HTTP_HEAD_COMPLETE);
  EXPECT_EQ(parse(fits, 1000).head.content_length, 960u);
  EXPECT_EQ(parse(head + "961\r\n\r\n", 1000).result, HTTP_HEAD_REFUSED);
}

TEST(HttpRequestParser, AHeadAsLargeAsTheLimitIsRefused) {
  // A head still unfinished at 999 bytes waits for more. Once the unfinished head reaches the
  // limit it is refused instead of waiting. The last check repeats this with the default limit.
  EXPECT_EQ(parse(big_head(999), 1000).result, HTTP_HEAD_INCOMPLETE);
  EXPECT_EQ(parse(big_head(1000), 1000).result, HTTP_HEAD_REFUSED);
  EXPECT_EQ(parse(big_head(HTTP_REQUEST_LIMIT)).result, HTTP_HEAD_REFUSED);
}

TEST(HttpRequestParser, CountsTheLinesBeforeTheBlankOne) {
  // The head is 16 + 6 + 6 + 2 = 30 bytes. The line count includes the request line, so it is 3,
  // while the cut returns only the 2 header lines.
  cut_result out = parse("GET / HTTP/1.0\r\nA: 1\r\nB: 2\r\n\r\n");
  EXPECT_EQ(out.head.header_lines, 3u);
  EXPECT_EQ(out.head.header_bytes, 30u);
  EXPECT_EQ(out.headers.size(), 2u);
}

}  // namespace
