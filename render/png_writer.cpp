// A PNG file written row by row with zlib's deflate. Each row gets the
// filter whose bytes sum smallest (the usual adaptive choice); a row equal to
// the one before is all zeros under the "up" filter, and a long run of such
// rows (a screenshot far larger than the canvas) is deflated with run-length
// matching, which does the same work several times faster.
#include "render/png_writer.h"

#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Size of the deflate output buffer; each time it fills, it becomes one IDAT chunk.
const size_t IDAT_BYTES = 64 * 1024;
// The number of consecutive rows equal to the one before that switches deflate to run-length
// matching.
const int SAME_ROWS_BEFORE_RLE = 8;
const int COMPRESSION_LEVEL = 6;
const uint8_t SIGNATURE[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Values 0 to 4 are the PNG filter type bytes written first in each row.
enum filter_type : uint8_t { FILTER_NONE, FILTER_SUB, FILTER_UP, FILTER_AVERAGE, FILTER_PAETH };

// Growable output. Once failed is set it stays set, and later appends do nothing.
struct byte_buffer {
  uint8_t *bytes = nullptr;
  size_t length = 0;
  size_t capacity = 0;
  bool failed = false;
};

// Capacity starts at 4096 and doubles until the data fits, so 4096 bytes held plus 10 more grows
// it to 8192. Overflow or a failed realloc sets failed and keeps the old bytes.
void append(byte_buffer *out, const void *bytes, size_t length) {
  if (out->failed) return;
  if (length > SIZE_MAX - out->length) {
    out->failed = true;
    return;
  }
  if (out->length + length > out->capacity) {
    size_t capacity = out->capacity ? out->capacity : 4096;
    while (capacity < out->length + length) {
      if (capacity > SIZE_MAX / 2) {
        out->failed = true;
        return;
      }
      capacity *= 2;
    }
    uint8_t *grown = static_cast<uint8_t *>(realloc(out->bytes, capacity));
    if (!grown) {
      out->failed = true;
      return;
    }
    out->bytes = grown;
    out->capacity = capacity;
  }
  memcpy(out->bytes + out->length, bytes, length);
  out->length += length;
}

void put_u32(uint8_t *at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

// A chunk is a big-endian length, four type bytes and the data, then a CRC-32 over the type and
// data but not the length.
void append_chunk(byte_buffer *out, const char *type, const uint8_t *data, size_t length) {
  uint8_t head[8];
  put_u32(head, static_cast<uint32_t>(length));
  memcpy(head + 4, type, 4);
  append(out, head, 8);
  if (length) append(out, data, length);
  uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(type), 4);
  if (length) crc = crc32(crc, data, static_cast<uInt>(length));
  uint8_t tail[4];
  put_u32(tail, static_cast<uint32_t>(crc));
  append(out, tail, 4);
}

// Predicts from the left, above and upper-left bytes, picking whichever is nearest a + b - c, with
// ties going to a, then b. Example: a 10, b 20, c 15 gives p 15 and distances 5, 5 and 0, so c.
uint8_t paeth(uint8_t a, uint8_t b, uint8_t c) {
  int p = a + b - c;
  int pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Writes the filtered row (type byte first) into `into` and answers the sum
// of its bytes read as signed values: the smaller, the better it deflates.
uint64_t filter_row(uint8_t type, const uint8_t *row, const uint8_t *above, size_t length, uint8_t *into) {
  into[0] = type;
  uint8_t *out = into + 1;
  uint64_t sum = 0;
  for (size_t i = 0; i < length; i++) {
    // Bytes four back are the same channel of the pixel to the left; the first pixel has zeros
    // there.
    uint8_t a = i >= 4 ? row[i - 4] : 0;
    uint8_t b = above[i];
    uint8_t c = i >= 4 ? above[i - 4] : 0;
    uint8_t value = row[i];
    switch (type) {
      case FILTER_SUB: value = static_cast<uint8_t>(value - a); break;
      case FILTER_UP: value = static_cast<uint8_t>(value - b); break;
      case FILTER_AVERAGE: value = static_cast<uint8_t>(value - ((a + b) >> 1)); break;
      case FILTER_PAETH: value = static_cast<uint8_t>(value - paeth(a, b, c)); break;
      default: break;
    }
    out[i] = value;
    // Bytes from 128 up count as negatives, so 255 adds 1 and 3 adds 3.
    sum += value < 128 ? value : 256 - value;
  }
  return sum;
}

}  // namespace

// best and trial swap instead of copying, and above holds the last raw row. same_rows and
// run_length steer the deflate strategy.
struct png_writer {
  int width = 0;
  int height = 0;
  int rows_added = 0;
  size_t row_bytes = 0;
  uint8_t *above = nullptr;  // the previous row; zeros above the first
  uint8_t *best = nullptr;   // type byte and filtered row
  uint8_t *trial = nullptr;
  uint8_t *compressed = nullptr;  // IDAT_BYTES
  z_stream stream = {};
  bool stream_open = false;
  bool failed = false;
  int same_rows = 0;
  bool run_length = false;
  byte_buffer out;
};

namespace {

// Wraps what deflate produced into an IDAT chunk, then gives the whole buffer back to the stream.
void flush_idat(png_writer *writer) {
  size_t length = IDAT_BYTES - writer->stream.avail_out;
  if (length) append_chunk(&writer->out, "IDAT", writer->compressed, length);
  writer->stream.next_out = writer->compressed;
  writer->stream.avail_out = static_cast<uInt>(IDAT_BYTES);
  if (writer->out.failed) writer->failed = true;
}

void deflate_bytes(png_writer *writer, const uint8_t *bytes, size_t length) {
  z_stream &stream = writer->stream;
  while (length > 0 && !writer->failed) {
    // avail_in is a uInt, so longer input is fed in pieces of at most UINT_MAX bytes.
    uInt piece = length > UINT_MAX ? UINT_MAX : static_cast<uInt>(length);
    stream.next_in = const_cast<Bytef *>(bytes);
    stream.avail_in = piece;
    while (stream.avail_in > 0 && !writer->failed) {
      int result = deflate(&stream, Z_NO_FLUSH);
      // Z_BUF_ERROR is not counted as a failure; a full output buffer is emptied after each call.
      if (result != Z_OK && result != Z_BUF_ERROR) writer->failed = true;
      if (stream.avail_out == 0) flush_idat(writer);
    }
    bytes += piece;
    length -= piece;
  }
}

// Changing the strategy first deflates what is pending; zlib asks for more
// room until it has.
void use_run_length(png_writer *writer, bool run_length) {
  if (writer->run_length == run_length) return;
  int strategy = run_length ? Z_RLE : Z_DEFAULT_STRATEGY;
  // Tries at most 64 times. If the switch never takes, run_length stays as it was and the next row
  // tries again.
  for (int attempt = 0; attempt < 64 && !writer->failed; attempt++) {
    int result = deflateParams(&writer->stream, COMPRESSION_LEVEL, strategy);
    if (result == Z_OK) {
      writer->run_length = run_length;
      return;
    }
    if (result != Z_BUF_ERROR) break;
    flush_idat(writer);
  }
  // Staying with the strategy in force is no fault.
}

void release(png_writer *writer) {
  if (!writer) return;
  if (writer->stream_open) deflateEnd(&writer->stream);
  free(writer->above);
  free(writer->best);
  free(writer->trial);
  free(writer->compressed);
  free(writer->out.bytes);
  delete writer;
}

}  // namespace

png_writer *png_writer_open(int width, int height) {
  // A row is four bytes per pixel plus its filter type byte, and that must fit in size_t.
  if (width <= 0 || height <= 0 || static_cast<uint64_t>(width) * 4 > SIZE_MAX - 1) return nullptr;
  png_writer *writer = new (std::nothrow) png_writer;
  if (!writer) return nullptr;
  writer->width = width;
  writer->height = height;
  writer->row_bytes = static_cast<size_t>(width) * 4;
  // Zeroed so the first row is filtered against an all-zero row above, as PNG defines.
  writer->above = static_cast<uint8_t *>(calloc(writer->row_bytes, 1));
  writer->best = static_cast<uint8_t *>(malloc(writer->row_bytes + 1));
  writer->trial = static_cast<uint8_t *>(malloc(writer->row_bytes + 1));
  writer->compressed = static_cast<uint8_t *>(malloc(IDAT_BYTES));
  if (!writer->above || !writer->best || !writer->trial || !writer->compressed ||
      deflateInit(&writer->stream, COMPRESSION_LEVEL) != Z_OK) {
    release(writer);
    return nullptr;
  }
  writer->stream_open = true;
  writer->stream.next_out = writer->compressed;
  writer->stream.avail_out = static_cast<uInt>(IDAT_BYTES);

  // The signature and IHDR go into the output before any row data.
  append(&writer->out, SIGNATURE, sizeof(SIGNATURE));
  uint8_t header[13];
  put_u32(header, static_cast<uint32_t>(width));
  put_u32(header + 4, static_cast<uint32_t>(height));
  header[8] = 8;   // bits a channel
  header[9] = 6;   // RGBA
  header[10] = 0;  // deflate
  header[11] = 0;  // adaptive filtering
  header[12] = 0;  // not interlaced
  append_chunk(&writer->out, "IHDR", header, sizeof(header));
  if (writer->out.failed) {
    release(writer);
    return nullptr;
  }
  return writer;
}

bool png_writer_add_row(png_writer *writer, const uint8_t *rgba_row) {
  if (!writer || !rgba_row || writer->failed || writer->rows_added >= writer->height) return false;
  size_t length = writer->row_bytes;
  // Only a row after the first can repeat, because above holds the previous row only then.
  bool same = writer->rows_added > 0 && memcmp(rgba_row, writer->above, length) == 0;
  writer->same_rows = same ? writer->same_rows + 1 : 0;
  // Example: the eighth consecutive row equal to its predecessor switches to Z_RLE. The first
  // differing row resets the count and switches back.
  use_run_length(writer, writer->same_rows >= SAME_ROWS_BEFORE_RLE);
  // An identical row under the up filter is all zeros, so above needs no update.
  if (same) {
    writer->best[0] = FILTER_UP;
    memset(writer->best + 1, 0, length);
  } else {
    // NONE is tried first, and a later type replaces it only with a strictly smaller sum, so ties
    // keep the earlier type.
    uint64_t best_sum = filter_row(FILTER_NONE, rgba_row, writer->above, length, writer->best);
    for (uint8_t type = FILTER_SUB; type <= FILTER_PAETH; type++) {
      uint64_t sum = filter_row(type, rgba_row, writer->above, length, writer->trial);
      if (sum < best_sum) {
        best_sum = sum;
        uint8_t *swap = writer->best;
        writer->best = writer->trial;
        writer->trial = swap;
      }
    }
    memcpy(writer->above, rgba_row, length);
  }
  deflate_bytes(writer, writer->best, length + 1);
  writer->rows_added++;
  return !writer->failed;
}

uint8_t *png_writer_finish(png_writer *writer, size_t *length_out) {
  // length_out reads 0 on every failure.
  if (length_out) *length_out = 0;
  if (!writer) return nullptr;
  // Needs every row added; otherwise the writer is freed and the answer is NULL.
  if (writer->failed || writer->rows_added != writer->height) {
    release(writer);
    return nullptr;
  }
  z_stream &stream = writer->stream;
  stream.next_in = nullptr;
  stream.avail_in = 0;
  // Z_FINISH repeats, emptying the output buffer between calls, until the stream ends.
  for (;;) {
    int result = deflate(&stream, Z_FINISH);
    if (result == Z_STREAM_END) break;
    if (result != Z_OK && result != Z_BUF_ERROR) {
      writer->failed = true;
      break;
    }
    flush_idat(writer);
    if (writer->failed) break;
  }
  // Emits the last, partly filled buffer.
  if (!writer->failed) flush_idat(writer);
  append_chunk(&writer->out, "IEND", nullptr, 0);
  if (writer->failed || writer->out.failed) {
    release(writer);
    return nullptr;
  }
  // The caller owns the returned bytes, which were allocated with realloc. The writer is freed on
  // every path, so it must not be used again.
  uint8_t *file = writer->out.bytes;
  if (length_out) *length_out = writer->out.length;
  writer->out.bytes = nullptr;
  release(writer);
  return file;
}

// Frees a writer that will not be passed to png_writer_finish.
void png_writer_discard(png_writer *writer) { release(writer); }
