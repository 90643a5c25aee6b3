// Executes one frame buffer of render commands: top-level records, passes
// into the screen, render targets and the screenshot canvas. Main thread.
#include "render/render_interpreter.h"
#include "render/render_context.h"
#include "render/render_draw.h"
#include "render/render_ops.h"
#include "render/textures.h"

namespace {

struct pass_header {
  uint32_t r, g, b, a;
  const char *target;
  uint32_t width, height;
  uint32_t transient;
};

pass_header read_pass_header(message_buffer *buf) {
  pass_header h;
  h.r = buffer_read_u32(buf);
  h.g = buffer_read_u32(buf);
  h.b = buffer_read_u32(buf);
  h.a = buffer_read_u32(buf);
  h.target = buffer_read_string(buf, NULL);
  h.width = buffer_read_u32(buf);
  h.height = buffer_read_u32(buf);
  h.transient = buffer_read_u32(buf);
  return h;
}

sprite_record read_sprite(message_buffer *buf) {
  sprite_record s;
  s.path = buffer_read_string(buf, NULL);
  s.x = buffer_read_f32(buf);
  s.y = buffer_read_f32(buf);
  s.w = buffer_read_f32(buf);
  s.h = buffer_read_f32(buf);
  s.angle = buffer_read_f32(buf);
  s.r = buffer_read_u32(buf);
  s.g = buffer_read_u32(buf);
  s.b = buffer_read_u32(buf);
  s.a = buffer_read_u32(buf);
  s.tile_x = buffer_read_f32(buf);
  s.tile_y = buffer_read_f32(buf);
  s.tile_w = buffer_read_f32(buf);
  s.tile_h = buffer_read_f32(buf);
  s.source_x = buffer_read_f32(buf);
  s.source_y = buffer_read_f32(buf);
  s.source_w = buffer_read_f32(buf);
  s.source_h = buffer_read_f32(buf);
  s.flip_horizontally = buffer_read_u32(buf);
  s.flip_vertically = buffer_read_u32(buf);
  s.angle_anchor_x = buffer_read_f32(buf);
  s.angle_anchor_y = buffer_read_f32(buf);
  return s;
}

label_record read_label(message_buffer *buf) {
  label_record l;
  l.x = buffer_read_f32(buf);
  l.y = buffer_read_f32(buf);
  l.text = buffer_read_string(buf, NULL);
  l.font_path = buffer_read_string(buf, NULL);
  l.size = buffer_read_f32(buf);
  l.alignment = buffer_read_u32(buf);
  l.r = buffer_read_u32(buf);
  l.g = buffer_read_u32(buf);
  l.b = buffer_read_u32(buf);
  l.a = buffer_read_u32(buf);
  return l;
}

// x, y, w (or x2), h (or y2), r, g, b, a: solids, borders and lines.
struct box_record {
  float x, y, w, h;
  uint32_t r, g, b, a;
};

box_record read_box(message_buffer *buf) {
  box_record box;
  box.x = buffer_read_f32(buf);
  box.y = buffer_read_f32(buf);
  box.w = buffer_read_f32(buf);
  box.h = buffer_read_f32(buf);
  box.r = buffer_read_u32(buf);
  box.g = buffer_read_u32(buf);
  box.b = buffer_read_u32(buf);
  box.a = buffer_read_u32(buf);
  return box;
}

screenshot_record read_screenshot(message_buffer *buf) {
  screenshot_record shot;
  shot.path = buffer_read_string(buf, NULL);
  shot.x = buffer_read_f32(buf);
  shot.y = buffer_read_f32(buf);
  shot.w = buffer_read_f32(buf);
  shot.h = buffer_read_f32(buf);
  shot.tolerance = buffer_read_u32(buf);
  shot.r = buffer_read_u32(buf);
  shot.g = buffer_read_u32(buf);
  shot.b = buffer_read_u32(buf);
  shot.a = buffer_read_u32(buf);
  return shot;
}

// Reads one primitive (opcodes 1-5) and draws it unless `skip_draw`.
void execute_primitive(render_context *rc, message_buffer *buf, uint32_t op, bool skip_draw, bool on_screen) {
  switch (op) {
    case RENDER_OP_SOLID: {
      box_record box = read_box(buf);
      if (!skip_draw) draw_solid(rc, box.x, box.y, box.w, box.h, box.r, box.g, box.b, box.a);
      break;
    }
    case RENDER_OP_BORDER: {
      box_record box = read_box(buf);
      if (!skip_draw) draw_border(rc, box.x, box.y, box.w, box.h, box.r, box.g, box.b, box.a);
      break;
    }
    case RENDER_OP_LINE: {
      box_record line = read_box(buf);
      if (!skip_draw) draw_line(rc, line.x, line.y, line.w, line.h, line.r, line.g, line.b, line.a);
      break;
    }
    case RENDER_OP_SPRITE: {
      sprite_record sprite = read_sprite(buf);
      if (!skip_draw) draw_sprite(rc, &sprite);
      break;
    }
    case RENDER_OP_LABEL: {
      label_record label = read_label(buf);
      if (!skip_draw) draw_label(rc, &label, on_screen);
      break;
    }
    default:
      break;
  }
}

// The texture of a named render target of exactly this size, (re)created as
// needed; NULL when it cannot be had.
SDL_Texture *render_target(render_context *rc, const char *name, uint32_t width, uint32_t height) {
  texture_cache_entry *entry = texture_cache_get(rc, name);
  if (!entry) return NULL;
  if (entry->texture) {
    int access = 0, tw = 0, th = 0;
    if (SDL_QueryTexture(entry->texture, NULL, &access, &tw, &th) != 0) return NULL;
    if (access != SDL_TEXTUREACCESS_TARGET || static_cast<uint32_t>(tw) != width ||
        static_cast<uint32_t>(th) != height) {
      SDL_DestroyTexture(entry->texture);
      entry->texture = NULL;
    }
  }
  if (!entry->texture) {
    if (!texture_size_allowed(rc, entry, width, height)) return NULL;
    entry->texture = SDL_CreateTexture(rc->renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET,
                                       static_cast<int32_t>(width), static_cast<int32_t>(height));
    if (!entry->texture) return NULL;
    SDL_SetTextureBlendMode(entry->texture, SDL_BLENDMODE_BLEND);
  }
  return entry->texture;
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
bool execute_passes(render_context *rc, message_buffer *buf, bool skip_mode) {
  int32_t count = static_cast<int32_t>(buffer_read_u32(buf));
  uint32_t flag = buffer_read_u32(buf);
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
      } else if (header.target) {
        chosen = render_target(rc, header.target, header.width, header.height);
        unavailable = chosen == NULL;
      }

      bool skip_draw;
      if (unavailable) {
        skip_draw = true;
      } else if (!skip_mode) {
        skip_draw = false;
      } else if (header.transient) {
        skip_draw = true;
      } else if (chosen) {
        skip_draw = false;
      } else {
        skip_draw = pass_flag != 1;
      }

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
          // Never leave the renderer drawing into a texture.
          return_to_screen(rc, &current);
          return false;
        }
        uint32_t op = buffer_read_u32(buf);
        if (op == RENDER_OP_END_PASS) break;
        if (op >= RENDER_OP_SOLID && op <= RENDER_OP_BORDER) {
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

void execute_upload(render_context *rc, message_buffer *buf, bool replay_mode) {
  const char *name = buffer_read_string(buf, NULL);
  int32_t width = static_cast<int32_t>(buffer_read_u32(buf));
  int32_t height = static_cast<int32_t>(buffer_read_u32(buf));
  uint32_t length = 0;
  const uint8_t *bytes = buffer_read_bytes(buf, &length);
  if (replay_mode) return;
  if (!name || !name[0] || width <= 0 || height <= 0 || !bytes) return;
  // In 64 bits: width x height overflows 32.
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 != length) return;

  texture_cache_entry *entry = texture_cache_get(rc, name);
  if (!entry) return;
  if (entry->texture) {
    int tw = 0, th = 0;
    if (SDL_QueryTexture(entry->texture, NULL, NULL, &tw, &th) != 0) return;
    if (tw != width || th != height) {
      SDL_DestroyTexture(entry->texture);
      entry->texture = NULL;
    }
  }
  if (!entry->texture) {
    if (!texture_size_allowed(rc, entry, width, height)) return;
    entry->texture = SDL_CreateTexture(rc->renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!entry->texture) return;
    SDL_SetTextureBlendMode(entry->texture, SDL_BLENDMODE_BLEND);
  }
  SDL_UpdateTexture(entry->texture, NULL, bytes, width * 4);
}

}  // namespace

void execute_render_buffer(render_context *rc, message_buffer *buf, bool skip_mode, bool replay_mode) {
  if (!rc || buffer_at_end(buf)) return;
  while (!buffer_at_end(buf)) {
    uint32_t op = buffer_read_u32(buf);
    switch (op) {
      case RENDER_OP_NOP:
        break;
      case RENDER_OP_SCREENSHOT: {
        screenshot_record shot = read_screenshot(buf);
        if (!replay_mode) write_screenshot(rc, &shot);
        break;
      }
      case RENDER_OP_SET_GRID: {
        float origin_x = buffer_read_f32(buf);
        float origin_y = buffer_read_f32(buf);
        int32_t direction = static_cast<int32_t>(buffer_read_u32(buf));
        if (!replay_mode) {
          rc->grid_origin_x = trunc_i32(origin_x);
          rc->grid_origin_y = trunc_i32(origin_y);
          rc->grid_screen_origin_y = rc->grid_origin_y;
          rc->grid_y_direction = direction;
          rc->grid_set = 1;
        }
        break;
      }
      case RENDER_OP_PASSES:
        if (!execute_passes(rc, buf, skip_mode)) return;
        break;
      case RENDER_OP_UNLOAD_SPRITE: {
        const char *name = buffer_read_string(buf, NULL);
        if (!replay_mode && name && name[0]) {
          texture_cache_entry *entry = texture_cache_get(rc, name);
          if (entry && entry->texture) {
            SDL_DestroyTexture(entry->texture);
            entry->texture = NULL;
          }
        }
        break;
      }
      case RENDER_OP_TOGGLE_CURSOR: {
        uint32_t show = buffer_read_u32(buf);
        if (!replay_mode) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
        break;
      }
      case RENDER_OP_TOGGLE_FULLSCREEN: {
        uint32_t on = buffer_read_u32(buf);
        if (!replay_mode && rc->window) SDL_SetWindowFullscreen(rc->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        break;
      }
      case RENDER_OP_UPLOAD_PIXELS:
        execute_upload(rc, buf, replay_mode);
        break;
      case RENDER_OP_OPEN_URL: {
        const char *url = buffer_read_string(buf, NULL);
        if (!replay_mode && url && url[0]) SDL_OpenURL(url);
        break;
      }
      default:
        // Primitives outside a pass, a stray end of pass or an unknown
        // opcode: nothing after it is executed.
        return;
    }
  }
}
