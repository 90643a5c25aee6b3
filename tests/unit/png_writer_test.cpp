// The row-by-row PNG writer: what it writes decodes (by an independent
// decoder) to exactly the pixels given, whatever filter each row took and
// however often the deflate strategy changed; bad use gives no file.
#include <gtest/gtest.h>

#include <lodepng.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "render/png_writer.h"

namespace {

std::vector<uint8_t> decode(const uint8_t *png, size_t length, unsigned *w, unsigned *h) {
  unsigned char *decoded = nullptr;
  EXPECT_EQ(lodepng_decode32(&decoded, w, h, png, length), 0u);
  std::vector<uint8_t> pixels;
  if (decoded) pixels.assign(decoded, decoded + static_cast<size_t>(*w) * *h * 4);
  free(decoded);
  return pixels;
}

std::vector<uint8_t> written(const std::vector<uint8_t> &pixels, int w, int h) {
  png_writer *writer = png_writer_open(w, h);
  EXPECT_NE(writer, nullptr);
  for (int y = 0; y < h; y++) EXPECT_TRUE(png_writer_add_row(writer, pixels.data() + static_cast<size_t>(y) * w * 4));
  size_t length = 0;
  uint8_t *png = png_writer_finish(writer, &length);
  EXPECT_NE(png, nullptr);
  std::vector<uint8_t> file(png, png + length);
  free(png);
  return file;
}

// Pixels chosen so that every filter wins some row: noise, gradients,
// flat rows, repeated rows (long runs switch deflate to run-length matching
// and back), and rows that differ in one byte only.
std::vector<uint8_t> mixed_image(int w, int h) {
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
  uint32_t seed = 12345;
  for (int y = 0; y < h; y++) {
    uint8_t *row = pixels.data() + static_cast<size_t>(y) * w * 4;
    int band = (y / 7) % 5;
    for (int x = 0; x < w * 4; x++) {
      seed = seed * 1103515245u + 12345u;
      switch (band) {
        case 0: row[x] = static_cast<uint8_t>(seed >> 16); break;
        case 1: row[x] = static_cast<uint8_t>(x + y); break;
        case 2: row[x] = static_cast<uint8_t>(y * 3); break;
        case 3: row[x] = 0; break;
        default: row[x] = static_cast<uint8_t>((x * 7) ^ (y * 13)); break;
      }
    }
    if (band == 3 && y % 7 == 6) row[5] = 1;
  }
  return pixels;
}

}  // namespace

TEST(PngWriter, DecodesToThePixelsGiven) {
  struct size {
    int w, h;
  };
  const size sizes[] = {{1, 1}, {3, 2}, {1, 40}, {40, 1}, {17, 70}, {129, 131}};
  for (const size &s : sizes) {
    std::vector<uint8_t> pixels = mixed_image(s.w, s.h);
    std::vector<uint8_t> file = written(pixels, s.w, s.h);
    unsigned w = 0, h = 0;
    EXPECT_EQ(decode(file.data(), file.size(), &w, &h), pixels) << s.w << " x " << s.h;
    EXPECT_EQ(w, static_cast<unsigned>(s.w));
    EXPECT_EQ(h, static_cast<unsigned>(s.h));
  }
}

// Many equal rows, as off the canvas of a large screenshot: deflated to
// almost nothing, and exact.
TEST(PngWriter, LongRunsOfEqualRowsStaySmallAndExact) {
  const int w = 500, h = 2000;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 0);
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  for (int y = 900; y < 1100; y++) {
    for (int x = 200; x < 300; x++) pixels[(static_cast<size_t>(y) * w + x) * 4] = static_cast<uint8_t>(x ^ y);
  }
  std::vector<uint8_t> file = written(pixels, w, h);
  EXPECT_LT(file.size(), 40000u);
  unsigned dw = 0, dh = 0;
  EXPECT_EQ(decode(file.data(), file.size(), &dw, &dh), pixels);
}

TEST(PngWriter, BadUseGivesNoFile) {
  EXPECT_EQ(png_writer_open(0, 5), nullptr);
  EXPECT_EQ(png_writer_open(5, 0), nullptr);
  EXPECT_EQ(png_writer_open(-1, 5), nullptr);

  std::vector<uint8_t> row(8, 7);
  png_writer *short_of_rows = png_writer_open(2, 3);
  ASSERT_NE(short_of_rows, nullptr);
  EXPECT_TRUE(png_writer_add_row(short_of_rows, row.data()));
  size_t length = 99;
  EXPECT_EQ(png_writer_finish(short_of_rows, &length), nullptr);
  EXPECT_EQ(length, 0u);

  png_writer *too_many = png_writer_open(2, 1);
  ASSERT_NE(too_many, nullptr);
  EXPECT_TRUE(png_writer_add_row(too_many, row.data()));
  EXPECT_FALSE(png_writer_add_row(too_many, row.data()));
  EXPECT_FALSE(png_writer_add_row(too_many, nullptr));
  uint8_t *png = png_writer_finish(too_many, &length);
  EXPECT_NE(png, nullptr);
  free(png);

  png_writer_discard(png_writer_open(4, 4));
  png_writer_discard(nullptr);
  EXPECT_EQ(png_writer_finish(nullptr, &length), nullptr);
}
