// Creates and destroys the render context: window, renderer, placeholder
// texture, default font and the frame queue. Main thread only.
#include "render/render_context.h"

#include <physfs.h>

#include "base/metadata.h"
#include "render/fonts.h"
#include "render/images.h"
#include "render/quad_batch.h"
#include "render/textures.h"

// Side in pixels of the square placeholder texture; its pixel buffer is PLACEHOLDER_SIZE *
// PLACEHOLDER_SIZE * 4 bytes.
static const int PLACEHOLDER_SIZE = 256;

// Writes R, G, B, A bytes: a one-pixel red frame around a black and white checkerboard of 16-pixel
// cells. The x + 15 shifts the columns so cells begin after the frame column. For example, x =
// 1..16 gives column 1 and y = 1..15 gives row 0, a sum of 1, which is odd, so white; x = 17 gives
// column 2, so black.
void fill_placeholder_pixels(uint8_t *pixels) {
  for (int y = 0; y < PLACEHOLDER_SIZE; y++) {
    for (int x = 0; x < PLACEHOLDER_SIZE; x++) {
      uint8_t *p = pixels + ((size_t)y * PLACEHOLDER_SIZE + x) * 4;
      bool border = x == 0 || y == 0 || x == PLACEHOLDER_SIZE - 1 || y == PLACEHOLDER_SIZE - 1;
      uint8_t shade = ((y / 16) + ((x + 15) / 16)) % 2 == 0 ? 0 : 255;
      p[0] = border ? 255 : shade;
      p[1] = border ? 0 : shade;
      p[2] = border ? 0 : shade;
      p[3] = 255;
    }
  }
}

// An empty path or an image that fails to load leaves the window's icon as it was. icon_path must
// not be NULL, since its first byte is read.
static void set_window_icon(SDL_Window *window, const char *icon_path) {
  if (!icon_path[0]) return;
  int width = 0, height = 0;
  uint8_t *pixels = lmf_load_image(icon_path, &width, &height);
  if (!pixels) return;
  // The surface borrows the loaded pixels without copying them, so the image is freed only after
  // the surface.
  SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4,
                                                            SDL_PIXELFORMAT_ABGR8888);
  if (surface) {
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
  }
  lmf_free_image(pixels);
}

// Tries an accelerated renderer with vsync, then accelerated without vsync, then any renderer SDL
// offers.
static SDL_Renderer *create_renderer(SDL_Window *window) {
  SDL_Renderer *renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
  return renderer;
}

static SDL_Texture *create_placeholder_texture(SDL_Renderer *renderer) {
  uint8_t *pixels = (uint8_t *)SDL_malloc((size_t)PLACEHOLDER_SIZE * PLACEHOLDER_SIZE * 4);
  if (!pixels) {
    SDL_OutOfMemory();
    return NULL;
  }
  fill_placeholder_pixels(pixels);
  SDL_Texture *texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                           PLACEHOLDER_SIZE, PLACEHOLDER_SIZE);
  if (texture) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // A texture whose upload fails is destroyed. The pixel buffer is freed on every path.
    if (SDL_UpdateTexture(texture, NULL, pixels, PLACEHOLDER_SIZE * 4) != 0) {
      SDL_DestroyTexture(texture);
      texture = NULL;
    }
  }
  SDL_free(pixels);
  return texture;
}

render_context *render_context_create(bool fullscreen, bool hidden, int32_t logical_width,
                                      int32_t logical_height, int32_t window_width,
                                      int32_t window_height, int32_t window_x, int32_t window_y) {
  // calloc zeroes every field, so render_context_destroy can undo a partial build at any failure
  // below. The pointers it checks itself are skipped while still NULL.
  render_context *rc = (render_context *)SDL_calloc(1, sizeof(render_context));
  if (!rc) {
    SDL_OutOfMemory();
    return NULL;
  }
  rc->frame_queue = queue_create();
  rc->font_lock = SDL_CreateMutex();
  if (!rc->frame_queue || !rc->font_lock) {
    render_context_destroy(rc);
    return NULL;
  }
  rc->logical_width = logical_width;
  rc->logical_height = logical_height;

  rc->window = window_create(fullscreen, hidden, logical_width, logical_height);
  if (!rc->window) {
    render_context_destroy(rc);
    return NULL;
  }
  set_window_icon(rc->window->sdl_window, get_game_metadata()->icon);

  // Set before the renderer is created, because SDL reads this hint at creation.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  rc->renderer = create_renderer(rc->window->sdl_window);
  if (!rc->renderer) {
    render_context_destroy(rc);
    return NULL;
  }
  // Clears and presents once, so the window shows black before the first frame arrives.
  SDL_SetRenderDrawColor(rc->renderer, 0, 0, 0, 255);
  SDL_RenderClear(rc->renderer);
  SDL_RenderPresent(rc->renderer);
  // The output size is in pixels and can differ from the window's size, for example on high-DPI
  // displays.
  SDL_GetRendererOutputSize(rc->renderer, &rc->output_width, &rc->output_height);

  rc->placeholder_texture = create_placeholder_texture(rc->renderer);
  if (!rc->placeholder_texture) {
    render_context_destroy(rc);
    return NULL;
  }

  rc->default_font = font_load(rc->renderer, "font.ttf");
  // Called before the NULL check, which is harmless because the guard returns on a NULL font. The
  // batch does not exist yet, but the guard keeps rc, so a later flush reaches whatever batch rc
  // holds by then.
  quad_batch_guard_font(rc, rc->default_font);
  if (!rc->default_font) {
    // Keep the loader's reason as the error text through the clean-up.
    char reason[256];
    SDL_strlcpy(reason, SDL_GetError(), sizeof(reason));
    render_context_destroy(rc);
    // "%s" keeps any '%' in the saved reason from being read as a format.
    SDL_SetError("%s", reason);
    return NULL;
  }

  SDL_RenderSetLogicalSize(rc->renderer, logical_width, logical_height);
  SDL_SetRenderDrawBlendMode(rc->renderer, SDL_BLENDMODE_BLEND);
  // Without a batch (out of memory, or the software renderer) every record
  // is drawn by itself: the same picture, more calls.
  rc->batch = quad_batch_create(rc->renderer);

  window_place(rc->window, window_x, window_y, window_width, window_height);
  return rc;
}

// Caches and textures are released before the renderer that owns them, and the renderer before its
// window.
void render_context_destroy(render_context *rc) {
  if (!rc) return;
  font_cache_free(rc);
  texture_cache_free(rc);
  font_free(rc->default_font);
  quad_batch_destroy(rc->batch);
  if (rc->placeholder_texture) SDL_DestroyTexture(rc->placeholder_texture);
  if (rc->canvas_texture) SDL_DestroyTexture(rc->canvas_texture);
  if (rc->renderer) SDL_DestroyRenderer(rc->renderer);
  window_destroy(rc->window);
  buffer_release(rc->kept_frame);
  queue_destroy(rc->frame_queue);
  if (rc->font_lock) SDL_DestroyMutex(rc->font_lock);
  SDL_free(rc);
}
