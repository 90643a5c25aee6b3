// Executes one frame buffer of render commands: top-level records, passes
// into the screen, render targets and the screenshot canvas. Main thread.
#include "render/render_interpreter.h"
#include "render/render_context.h"
#include "render/render_draw.h"
#include "render/render_commands.h"
#include "render/render_ops.h"
#include "render/quad_batch.h"
#include "render/textures.h"

namespace {

// One primitive's record drawn by its kind's drawing function.
void draw_solid_record(render_context *rc, const rect_command &box, bool) {
  draw_solid(rc, box.x, box.y, box.w, box.h, box.r, box.g, box.b, box.a);
}
void draw_border_record(render_context *rc, const rect_command &box, bool) {
  draw_border(rc, box.x, box.y, box.w, box.h, box.r, box.g, box.b, box.a);
}
void draw_line_record(render_context *rc, const rect_command &line, bool) {
  draw_line(rc, line.x, line.y, line.w, line.h, line.r, line.g, line.b, line.a);
}
void draw_sprite_record(render_context *rc, const sprite_command &sprite, bool) { draw_sprite(rc, &sprite); }
void draw_label_record(render_context *rc, const label_command &label, bool on_screen) {
  draw_label(rc, &label, on_screen);
}

// Reads one primitive (an opcode of render/primitive_kinds.h) with its
// kind's record reader and draws it unless `skip_draw`.
void execute_primitive(render_context *rc, message_buffer *buf, uint32_t op, bool skip_draw, bool on_screen) {
  switch (op) {
#define EXECUTE_KIND(ID, name, marker_owner, collection, runtime_draw, ffi_draw, record, reading, chain) \
  case RENDER_OP_##ID: {                                                                                 \
    record##_command command = read_##record##_command(buf);                                            \
    if (!skip_draw) draw_##name##_record(rc, command, on_screen);                                       \
    break;                                                                                              \
  }
    PRIMITIVE_KINDS(EXECUTE_KIND)
#undef EXECUTE_KIND
    default:
      break;
  }
}

// The texture of a named render target of exactly this size, (re)created as
// needed; NULL when it cannot be had.
SDL_Texture *render_target(render_context *rc, const char *name, uint32_t width, uint32_t height) {
  texture_cache_entry *entry = texture_cache_get(rc, name);
  if (!entry) return NULL;
  return texture_cache_sized(rc, entry, width, height, SDL_TEXTUREACCESS_TARGET);
}

bool ensure_canvas(render_context *rc) {
  if (!rc->canvas_texture) {
    rc->canvas_texture = SDL_CreateTexture(rc->renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET,
                                           rc->logical_width, rc->logical_height);
  }
  return rc->canvas_texture != NULL;
}

// The screen becomes the renderer's target again, with the screen's origin.
void return_to_screen(render_context *rc, SDL_Texture **current) {
  if (!*current) return;
  SDL_SetRenderTarget(rc->renderer, NULL);
  *current = NULL;
  if (rc->grid_y_direction < 0) rc->grid_origin_y = rc->grid_screen_origin_y;
}

// A target keeps the screen's distance between its bottom edge and the
// origin (the bottom-left origin becomes the target's height); the canvas is
// the screen itself.
void take_target_origin(render_context *rc, bool screen_sized, uint32_t target_height) {
  if (rc->grid_y_direction >= 0) return;
  if (screen_sized) {
    rc->grid_origin_y = rc->grid_screen_origin_y;
  } else {
    rc->grid_origin_y = static_cast<int32_t>(target_height) - (rc->logical_height - rc->grid_screen_origin_y);
  }
}

// Executes one RENDER_OP_PASSES record; false when the buffer ended or
// failed inside it.
bool execute_passes(render_context *rc, message_buffer *buf, render_mode mode) {
  passes_command passes = read_passes_command(buf);
  int32_t count = static_cast<int32_t>(passes.count);
  uint32_t flag = passes.screenshot;
  if (count <= 0) return true;

  SDL_Texture *current = NULL;  // the screen
  for (int32_t i = 0; i < count; i++) {
    uint64_t header_start = buf->read_pos;
    uint32_t pass_flag = flag;
    bool canvas_run = pass_flag == 1 && i == count - 1 && ensure_canvas(rc);
    for (;;) {
      pass_header header = read_pass_header(buf);
      SDL_Texture *chosen = NULL;
      bool unavailable = false;
      if (canvas_run) {
        chosen = rc->canvas_texture;
      } else if (header.target.bytes) {
        chosen = render_target(rc, header.target.bytes, header.width, header.height);
        unavailable = chosen == NULL;
      }

      // A pass is read without drawing when its target cannot be had; in
      // skip mode also unless it outlasts the frame: a persistent render
      // target or the canvas, or the screen of a frame taking a screenshot.
      bool outlasts_frame = !header.transient && (chosen != NULL || pass_flag == 1);
      bool skip_draw = unavailable || (mode == RENDER_MODE_SKIP && !outlasts_frame);

      if (unavailable) {
        // The screen is taken as current; it must get its own origin back or
        // the next screen pass would be drawn at the target's.
        return_to_screen(rc, &current);
      } else if (chosen != current) {
        SDL_SetRenderTarget(rc->renderer, chosen);
        current = chosen;
        take_target_origin(rc, canvas_run || chosen == NULL, header.height);
      }

      if (!skip_draw) {
        if (!chosen) {
          rc->screen_not_cleared = 0;
          rc->clear_r = static_cast<uint8_t>(header.r);
          rc->clear_g = static_cast<uint8_t>(header.g);
          rc->clear_b = static_cast<uint8_t>(header.b);
        }
        SDL_SetRenderDrawColor(rc->renderer, static_cast<uint8_t>(header.r), static_cast<uint8_t>(header.g),
                               static_cast<uint8_t>(header.b), static_cast<uint8_t>(header.a));
        SDL_RenderClear(rc->renderer);
      }

      for (;;) {
        if (buffer_at_end(buf)) {
          quad_batch_flush(rc);
          // Never leave the renderer drawing into a texture.
          return_to_screen(rc, &current);
          return false;
        }
        uint32_t op = buffer_read_u32(buf);
        if (op == RENDER_OP_END_PASS) {
          // What a pass gathered is drawn into its own target.
          quad_batch_flush(rc);
          break;
        }
        if (render_op_is_primitive(op)) {
          execute_primitive(rc, buf, op, skip_draw, current == NULL);
        }
        // Any other opcode is skipped as a single word.
      }

      if (!canvas_run) break;
      // The last pass went into the canvas; now draw it again into its own
      // target.
      buf->read_pos = header_start;
      pass_flag = 0;
      canvas_run = false;
    }
  }
  return_to_screen(rc, &current);
  return true;
}

void execute_upload(render_context *rc, message_buffer *buf, bool side_effects) {
  upload_command upload = read_upload_command(buf);
  const char *name = upload.name.bytes;
  int32_t width = static_cast<int32_t>(upload.width);
  int32_t height = static_cast<int32_t>(upload.height);
  uint64_t length = upload.pixels.length;
  const char *bytes = upload.pixels.bytes;
  if (!side_effects) return;
  if (!name || !name[0] || width <= 0 || height <= 0 || !bytes) return;
  // In 64 bits: width x height overflows 32.
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 != length) return;

  texture_cache_entry *entry = texture_cache_get(rc, name);
  if (!entry) return;
  SDL_Texture *texture = texture_cache_sized(rc, entry, width, height, SDL_TEXTUREACCESS_STATIC);
  if (texture) SDL_UpdateTexture(texture, NULL, bytes, width * 4);
}

}  // namespace

void execute_render_buffer(render_context *rc, message_buffer *buf, render_mode mode) {
  if (!rc || buffer_at_end(buf)) return;
  // Replaying the kept frame must not repeat its screenshots, uploads, URLs
  // and the like.
  const bool side_effects = mode != RENDER_MODE_REPLAY;
  while (!buffer_at_end(buf)) {
    uint32_t op = buffer_read_u32(buf);
    switch (op) {
      case RENDER_OP_NOP:
        break;
      case RENDER_OP_SCREENSHOT: {
        screenshot_command shot = read_screenshot_command(buf);
        if (side_effects) write_screenshot(rc, &shot);
        break;
      }
      case RENDER_OP_SET_GRID: {
        grid_command grid = read_grid_command(buf);
        if (side_effects) {
          rc->grid_origin_x = trunc_i32(grid.origin_x);
          rc->grid_origin_y = trunc_i32(grid.origin_y);
          rc->grid_screen_origin_y = rc->grid_origin_y;
          rc->grid_y_direction = grid.y_direction;
          rc->grid_set = 1;
        }
        break;
      }
      case RENDER_OP_PASSES:
        if (!execute_passes(rc, buf, mode)) return;
        break;
      case RENDER_OP_UNLOAD_SPRITE: {
        const char *name = read_text_command(buf).text.bytes;
        if (side_effects && name && name[0]) {
          texture_cache_entry *entry = texture_cache_get(rc, name);
          if (entry) texture_cache_set(entry, NULL, 0, 0);
        }
        break;
      }
      case RENDER_OP_TOGGLE_CURSOR: {
        uint32_t show = read_flag_command(buf).on;
        if (side_effects) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
        break;
      }
      case RENDER_OP_TOGGLE_FULLSCREEN: {
        uint32_t on = read_flag_command(buf).on;
        if (side_effects && rc->window) SDL_SetWindowFullscreen(rc->window->sdl_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        break;
      }
      case RENDER_OP_UPLOAD_PIXELS:
        execute_upload(rc, buf, side_effects);
        break;
      case RENDER_OP_OPEN_URL: {
        const char *url = read_text_command(buf).text.bytes;
        if (side_effects && url && url[0]) SDL_OpenURL(url);
        break;
      }
      case RENDER_OP_SET_WINDOW_TITLE: {
        const char *title = read_text_command(buf).text.bytes;
        if (side_effects && title && rc->window) SDL_SetWindowTitle(rc->window->sdl_window, title);
        break;
      }
      default:
        // Primitives outside a pass, a stray end of pass or an unknown
        // opcode: nothing after it is executed.
        return;
    }
  }
}
