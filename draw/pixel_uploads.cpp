// Pixel-array uploads queued into the frame being built, for native
// extensions. Simulation thread.
#include "draw/pixel_uploads.h"

#include "base/ffi_class.h"
#include "base/host_state.h"
#include "base/message_buffer.h"
#include "render/render_commands.h"

void lmf_upload_pixel_array(const char *name, int width, int height, const uint32_t *pixels) {
  host_state *host = ffi_host_state();
  message_buffer *frame = host ? host->frame : NULL;
  if (!frame || frame->failed) return;
  // The byte count in 64 bits: it must fit a byte string's u32 length.
  int64_t count = 0;
  if (width > 0 && height > 0) count = static_cast<int64_t>(width) * height * 4;
  if (count >= static_cast<int64_t>(NULL_STRING_LENGTH)) return;
  if (count > 0 && !pixels) return;
  // A non-NULL pointer even for no pixels, so the record carries an empty
  // byte string rather than the null string.
  static const char none = 0;
  const char *bytes = count > 0 ? reinterpret_cast<const char *>(pixels) : &none;
  write_upload_command(frame, upload_command{record_text_of(name), static_cast<uint32_t>(width),
                                             static_cast<uint32_t>(height),
                                             record_text{bytes, static_cast<uint64_t>(count)}});
}
