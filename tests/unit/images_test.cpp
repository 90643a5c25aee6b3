// Image decoding from the virtual file system, PNG encoding, the texture
// cache's lookups and the pixel-array upload writer.
#include <gtest/gtest.h>

#include "fs_test_support.h"
#include <lodepng.h>
#include <physfs.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "base/ffi_class.h"
#include "base/host_state.h"
#include "draw/pixel_uploads.h"
#include "render/images.h"
#include "render/render_context.h"
#include "render/render_commands.h"
#include "render/textures.h"
#include "test_writers.h"

namespace fs = std::filesystem;

namespace {

// Fixture on a temporary root directory: a file written by put under root is read back by
// lmf_load_image under the same relative name, which every test below relies on.
class ImagesTest : public TempFileSystemTest {
 protected:
  // Writes in binary mode so PNG bytes such as \r\n reach the file unchanged; a length of 0 leaves
  // an empty file, which the empty.png case uses.
  void put(const std::string &name, const unsigned char *bytes, size_t length) {
    std::ofstream(root / name, std::ios::binary).write(reinterpret_cast<const char *>(bytes),
                                                              static_cast<std::streamsize>(length));
  }
};

// The 16 decoded bytes must equal the input exactly, so row 0 (red, green) comes first and each
// pixel stays R, G, B, A.
TEST_F(ImagesTest, LoadsPngRowsFromTheTop) {
  // 2 x 2: red, green / blue, half-transparent white.
  const unsigned char pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  unsigned char *png = nullptr;
  size_t length = 0;
  // lodepng_encode32 takes 8-bit RGBA and returns 0 on success; the buffer it allocates is freed
  // with free once the file is written.
  ASSERT_EQ(lodepng_encode32(&png, &length, pixels, 2, 2), 0u);
  put("img.png", png, length);
  free(png);

  int w = 0, h = 0;
  uint8_t *loaded = lmf_load_image("img.png", &w, &h);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(std::vector<uint8_t>(loaded, loaded + 16), std::vector<uint8_t>(pixels, pixels + 16));
  lmf_free_image(loaded);

  // The size pointers are optional.
  loaded = lmf_load_image("img.png", nullptr, nullptr);
  ASSERT_NE(loaded, nullptr);
  // Offset 4 * 3 + 3 is the alpha byte of the fourth pixel, the half-transparent white, so 128
  // shows the whole image decoded without the size pointers.
  EXPECT_EQ(loaded[4 * 3 + 3], 128);
  lmf_free_image(loaded);
}

TEST_F(ImagesTest, SixteenBitPngKeepsTheHighByte) {
  // One pixel, 16 bits per channel, big-endian as PNG stores it.
  const unsigned char pixel[] = {0x12, 0xAB, 0x80, 0x01, 0xFF, 0x00, 0x7F, 0xFF};
  unsigned char *png = nullptr;
  size_t length = 0;
  // LCT_RGBA with bit depth 16 makes lodepng read the eight bytes as one pixel of four 16-bit
  // channels: 0x12AB, 0x8001, 0xFF00, 0x7FFF.
  ASSERT_EQ(lodepng_encode_memory(&png, &length, pixel, 1, 1, LCT_RGBA, 16), 0u);
  put("deep.png", png, length);
  free(png);

  int w = 0, h = 0;
  uint8_t *loaded = lmf_load_image("deep.png", &w, &h);
  ASSERT_NE(loaded, nullptr);
  // Only the first byte of each channel is kept: 0x12AB gives 0x12, where scaling by 255 / 65535
  // would round 4779 to 19, that is 0x13.
  EXPECT_EQ(std::vector<uint8_t>(loaded, loaded + 4), (std::vector<uint8_t>{0x12, 0x80, 0xFF, 0x7F}));
  lmf_free_image(loaded);
}

TEST_F(ImagesTest, MissingOrUndecodableFilesGiveNull) {
  // The sizes start at 7 so the checks at the end can show that failed loads leave them untouched.
  int w = 7, h = 7;
  EXPECT_EQ(lmf_load_image("nothing.png", &w, &h), nullptr);
  EXPECT_EQ(lmf_load_image(nullptr, &w, &h), nullptr);
  // The eight signature bytes followed by text make a file that looks like a PNG but fails to
  // decode.
  const unsigned char junk[] = "\x89PNG\r\n\x1a\n this is not really a png";
  put("junk.png", junk, sizeof junk);
  EXPECT_EQ(lmf_load_image("junk.png", &w, &h), nullptr);
  put("empty.png", junk, 0);
  EXPECT_EQ(lmf_load_image("empty.png", &w, &h), nullptr);
  // A PNM header without a size decodes to 0 x 0 pixels in stb: refused.
  const unsigned char no_size[] = {'P', '6', 0xF8, 0xF8};
  put("no_size.ppm", no_size, sizeof no_size);
  EXPECT_EQ(lmf_load_image("no_size.ppm", &w, &h), nullptr);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 7);
}

// Pixel i is i * 11 (0, 11, ..., 253), so any reordering or lost byte changes the decoded bytes.
TEST(EncodePngTest, RoundTripsAndRefusesEmptyImages) {
  std::vector<uint8_t> pixels(3 * 2 * 4);
  for (size_t i = 0; i < pixels.size(); i++) pixels[i] = static_cast<uint8_t>(i * 11);
  size_t length = 0;
  uint8_t *png = encode_png(pixels.data(), 3, 2, &length);
  ASSERT_NE(png, nullptr);
  unsigned char *decoded = nullptr;
  unsigned w = 0, h = 0;
  ASSERT_EQ(lodepng_decode32(&decoded, &w, &h, png, length), 0u);
  EXPECT_EQ(w, 3u);
  EXPECT_EQ(h, 2u);
  EXPECT_EQ(std::vector<uint8_t>(decoded, decoded + pixels.size()), pixels);
  free(decoded);
  free(png);

  // The length is preset to 99 to show that a refused encode sets it back to 0.
  length = 99;
  EXPECT_EQ(encode_png(pixels.data(), 0, 2, &length), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(encode_png(pixels.data(), 3, 0, &length), nullptr);
  EXPECT_EQ(encode_png(pixels.data(), -3, 2, &length), nullptr);
  EXPECT_EQ(encode_png(nullptr, 3, 2, &length), nullptr);
}

// A first lookup makes an entry holding the name and no texture; later lookups of that name return
// the same pointer, while a null name gives null.
TEST(TextureCacheTest, SameNameSameEntryAndBucketsHoldSeveral) {
  render_context rc = {};
  EXPECT_EQ(texture_cache_get(&rc, nullptr), nullptr);
  texture_cache_entry *a = texture_cache_get(&rc, "sprites/a.png");
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->name, "sprites/a.png");
  EXPECT_EQ(a->texture, nullptr);
  EXPECT_EQ(texture_cache_get(&rc, "sprites/a.png"), a);

  // Two different names that share a bucket are both found.
  std::string first = "n0", second;
  // Tries n1, n2, ... until a name's hash has the same low 8 bits as n0's, the bits that pick the
  // bucket, so both names must be found in one bucket.
  for (int i = 1; second.empty(); i++) {
    std::string name = "n" + std::to_string(i);
    if ((name_cache_hash(name.c_str()) & 0xFF) == (name_cache_hash(first.c_str()) & 0xFF)) second = name;
  }
  texture_cache_entry *one = texture_cache_get(&rc, first.c_str());
  texture_cache_entry *two = texture_cache_get(&rc, second.c_str());
  ASSERT_NE(one, two);
  EXPECT_EQ(texture_cache_get(&rc, first.c_str()), one);
  EXPECT_EQ(texture_cache_get(&rc, second.c_str()), two);

  // The empty name is a name like any other, in bucket 5.
  EXPECT_EQ(name_cache_hash("") & 0xFF, 5u);
  texture_cache_entry *empty = texture_cache_get(&rc, "");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(rc.texture_cache[5], empty);
  // Freeing the cache also sets its table pointer back to null.
  texture_cache_free(&rc);
  EXPECT_EQ(rc.texture_cache, nullptr);
}

TEST(TextureCacheTest, HashMatchesTheNameRule) {
  // h = 5381; h = h * 33 ^ c
  uint32_t h = 5381;
  for (const char *c = "ab"; *c; c++) h = (h * 33) ^ static_cast<unsigned char>(*c);
  EXPECT_EQ(name_cache_hash("ab"), h);
  // Bytes above 0x7F give the same low 8 bits whether signed or not.
  EXPECT_EQ(name_cache_hash("\xE9") & 0xFF, ((5381u * 33u) ^ 0xE9u) & 0xFF);
}

// The pool must be set up before buffer_acquire; set_ffi_host_state points the upload writer at
// host, and TearDown clears it before the buffer goes back to the pool.
class UploadWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(buffer_pool_init(), 1);
    buffer = buffer_acquire();
    set_ffi_host_state(&host);
  }
  void TearDown() override {
    set_ffi_host_state(nullptr);
    buffer_release(buffer);
    buffer_pool_destroy();
  }
  host_state host{};
  message_buffer *buffer = nullptr;
};

TEST_F(UploadWriterTest, WritesOneRecordDuringATick) {
  const uint32_t pixels[2] = {0xFF0000FFu, 0xFF00FF00u};
  // A tick is modelled by host.frame pointing at the buffer; outside a tick it is null.
  host.frame = buffer;
  lmf_upload_pixel_array("pix", 2, 1, pixels);
  host.frame = nullptr;

  // The record is the op code, then the name, width, height and pixel bytes: 2 pixels * 4 bytes
  // gives 8.
  EXPECT_EQ(buffer_read_u32(buffer), RENDER_OP_UPLOAD_PIXELS);
  upload_command upload = read_upload_command(buffer);
  EXPECT_STREQ(upload.name.bytes, "pix");
  EXPECT_EQ(upload.width, 2u);
  EXPECT_EQ(upload.height, 1u);
  ASSERT_EQ(upload.pixels.length, 8u);
  EXPECT_EQ(std::memcmp(upload.pixels.bytes, pixels, 8), 0);
  EXPECT_TRUE(buffer_at_end(buffer));
  EXPECT_FALSE(buffer->failed);
}

TEST_F(UploadWriterTest, WritesNothingOutsideATickOrForAnImpossibleSize) {
  const uint32_t pixel = 0;
  // host.frame is still null here, so this call writes nothing.
  lmf_upload_pixel_array("pix", 1, 1, &pixel);
  EXPECT_EQ(buffer->size, 0u);
  host.frame = buffer;
  // 65536 x 65536 x 4 bytes does not fit a byte string's length.
  lmf_upload_pixel_array("pix", 65536, 65536, &pixel);
  // The refused size writes nothing at all and leaves the buffer usable, not failed.
  EXPECT_EQ(buffer->size, 0u);
  EXPECT_FALSE(buffer->failed);
}

}  // namespace
