// Glyph atlas: 512 x 512 page textures packed by a skyline rule, one pixel of
// border around every glyph. Main thread only (creates and updates textures).
#include "render/fonts.h"

// The first node spans the whole page at x 0 and height 0, since calloc zeroes them. The answer is
// NULL when allocation fails.
skyline_node *skyline_new(uint32_t page_width) {
  skyline_node *node = static_cast<skyline_node *>(SDL_calloc(1, sizeof(skyline_node)));
  if (node) node->width = page_width;
  return node;
}

// Frees every node of one skyline list. NULL counts as an empty list.
void skyline_free(skyline_node *head) {
  while (head) {
    skyline_node *next = head->next;
    SDL_free(head);
    head = next;
  }
}

// Tries each node as the left end of a need_w by need_h box. The box rests on the highest node it
// spans, and the start giving the lowest top wins, with ties going to the narrower start node.
// Example: on a 512 page with nodes (x 0, w 100, y 20) and (x 100, w 412, y 0), a 150 x 30 box
// tops out at 20+30 = 50 from the first and 0+30 = 30 from the second, so it answers x 100, y 0.
// link_out is the pointer that points at the chosen node, for skyline_place.
bool skyline_find(skyline_node **head, uint32_t page_width, uint32_t page_height, uint32_t need_w,
                  uint32_t need_h, uint32_t *x_out, uint32_t *y_out, skyline_node ***link_out) {
  if (need_w > page_width || need_h > page_height) return false;
  bool found = false;
  uint32_t best_top = 0, best_width = 0;
  for (skyline_node **link = head; *link; link = &(*link)->next) {
    skyline_node *start = *link;
    // The cast to 64 bits keeps x plus width from wrapping past page_width.
    if (static_cast<uint64_t>(start->x) + need_w > page_width) continue;
    uint64_t covered = 0;
    uint32_t y = 0;
    skyline_node *node = start;
    while (node && covered < need_w) {
      if (node->y > y) y = node->y;
      covered += node->width;
      node = node->next;
    }
    // The nodes ran out before the box's width was covered.
    if (covered < need_w) continue;
    if (static_cast<uint64_t>(y) + need_h > page_height) continue;
    uint32_t top = y + need_h;
    if (!found || top < best_top || (top == best_top && start->width < best_width)) {
      found = true;
      best_top = top;
      best_width = start->width;
      *x_out = start->x;
      *y_out = y;
      *link_out = link;
    }
  }
  return found;
}

// Expects x, y and link from skyline_find on this same list, unchanged since. Inserts the box's
// top edge before the start node, then removes or trims the nodes it now covers and merges
// neighbours of equal height. Continuing the example, the new node (x 100, w 150, y 30) trims (x
// 100, w 412) to (x 250, w 262).
bool skyline_place(skyline_node **head, skyline_node **link, uint32_t x, uint32_t y, uint32_t need_w,
                   uint32_t need_h) {
  skyline_node *placed = static_cast<skyline_node *>(SDL_calloc(1, sizeof(skyline_node)));
  // Failing here leaves the list untouched.
  if (!placed) return false;
  placed->x = x;
  placed->y = y + need_h;
  placed->width = need_w;
  placed->next = *link;
  *link = placed;

  uint32_t right = x + need_w;
  while (placed->next) {
    skyline_node *node = placed->next;
    // Nodes starting at or beyond the box's right edge are not under it.
    if (node->x >= right) break;
    uint32_t node_right = node->x + node->width;
    if (node_right > right) {
      node->width = node_right - right;
      node->x = right;
      break;
    }
    placed->next = node->next;
    SDL_free(node);
  }

  // Merging over the whole list leaves one node per run of equal height.
  for (skyline_node *node = *head; node && node->next;) {
    skyline_node *next = node->next;
    if (next->y == node->y) {
      node->width += next->width;
      node->next = next->next;
      SDL_free(next);
    } else {
      node = next;
    }
  }
  return true;
}

namespace {

// Builds an empty page with a full-width skyline and a static ARGB texture of the cache's page
// size. On failure it answers NULL with nothing left allocated.
glyph_page *page_new(glyph_cache *cache) {
  glyph_page *page = static_cast<glyph_page *>(SDL_calloc(1, sizeof(glyph_page)));
  if (!page) return NULL;
  page->skyline = skyline_new(cache->page_width);
  page->texture = SDL_CreateTexture(cache->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                    static_cast<int>(cache->page_width), static_cast<int>(cache->page_height));
  if (!page->skyline || !page->texture) {
    skyline_free(page->skyline);
    if (page->texture) SDL_DestroyTexture(page->texture);
    SDL_free(page);
    return NULL;
  }
  // Blending lets each glyph's alpha coverage show what lies under it.
  SDL_SetTextureBlendMode(page->texture, SDL_BLENDMODE_BLEND);
  // Start transparent: the borders between glyphs are never uploaded.
  size_t bytes = static_cast<size_t>(cache->page_width) * cache->page_height * 4;
  void *clear = SDL_calloc(bytes, 1);
  // If the zeroed buffer cannot be allocated, the page is still returned without clearing.
  if (clear) {
    SDL_UpdateTexture(page->texture, NULL, clear, static_cast<int>(cache->page_width * 4));
    SDL_free(clear);
  }
  return page;
}

// Frees the pages of one pixel height and the glyphs on them.
void drop_height(glyph_cache *cache, uint32_t height) {
  // The callback runs before anything is freed and outside the lock.
  if (cache->before_drop) cache->before_drop(cache->before_drop_context);
  SDL_LockMutex(cache->lock);
  for (int i = 0; i < GLYPH_BUCKETS; i++) {
    glyph_hash_entry **link = &cache->buckets[i];
    while (*link) {
      glyph_hash_entry *entry = *link;
      // The key's low byte is the same height byte atlas_insert files pages under.
      if ((entry->key & 0xFF) == height) {
        *link = entry->next;
        SDL_free(entry->entry_glyph);
        SDL_free(entry);
      } else {
        link = &entry->next;
      }
    }
  }
  SDL_UnlockMutex(cache->lock);
  // The page list is walked without the lock; only the hash entries are locked.
  glyph_page **link = &cache->pages;
  while (*link) {
    glyph_page *page = *link;
    if (page->height == height) {
      *link = page->next;
      SDL_DestroyTexture(page->texture);
      skyline_free(page->skyline);
      SDL_free(page);
      cache->page_count--;
    } else {
      link = &page->next;
    }
  }
}

// Drops the least recently used heights (the one being added last) until
// one more page stays within the budget.
void make_room(glyph_cache *cache, uint32_t adding) {
  // Each pass drops every page of one height, so the count falls by at least one and the loop
  // ends. Example: with budget 4, pages of heights 16, 16, 24 and 32 last used at 50, 10 and 70,
  // and 16 being added, the 24 page goes and 3 remain.
  while (cache->pages && cache->page_count >= cache->page_budget) {
    glyph_page *oldest = NULL;
    for (glyph_page *page = cache->pages; page; page = page->next) {
      if (page->height == adding) continue;
      if (!oldest || cache->height_used[page->height] < cache->height_used[oldest->height]) oldest = page;
    }
    // When only pages of the height being added are left, those go too.
    drop_height(cache, oldest ? oldest->height : adding);
  }
}

}  // namespace

bool atlas_insert(glyph_cache *cache, const glyph_bitmap *bitmap) {
  if (!cache || !bitmap) return false;
  // Two more pixels per axis give one pixel of border on each side. Widening to 64 bits keeps the
  // sum from wrapping.
  uint64_t need_w = static_cast<uint64_t>(bitmap->w) + 2;
  uint64_t need_h = static_cast<uint64_t>(bitmap->h) + 2;
  // A glyph larger than a page fits no page, however many are added.
  if (need_w > cache->page_width || need_h > cache->page_height) return false;

  glyph_page *page = NULL;
  uint32_t x = 0, y = 0;
  skyline_node **link = NULL;
  // Pages are kept per pixel height, taken from the key's low byte.
  uint32_t height = bitmap->key & 0xFF;
  // New pages are pushed at the head, so the newest page of this height is tried first. The first
  // page that fits is used, not the best one.
  for (glyph_page *candidate = cache->pages; candidate; candidate = candidate->next) {
    if (candidate->height != height) continue;
    if (skyline_find(&candidate->skyline, cache->page_width, cache->page_height, static_cast<uint32_t>(need_w),
                     static_cast<uint32_t>(need_h), &x, &y, &link)) {
      page = candidate;
      break;
    }
  }
  // make_room runs before the page is made, so adding it keeps the count within page_budget.
  if (!page) {
    make_room(cache, height);
    page = page_new(cache);
    if (!page) return false;
    page->height = height;
    page->next = cache->pages;
    cache->pages = page;
    cache->page_count++;
    if (!skyline_find(&page->skyline, cache->page_width, cache->page_height, static_cast<uint32_t>(need_w),
                      static_cast<uint32_t>(need_h), &x, &y, &link)) {
      return false;
    }
  }

  glyph *made = static_cast<glyph *>(SDL_calloc(1, sizeof(glyph)));
  glyph_hash_entry *entry = static_cast<glyph_hash_entry *>(SDL_calloc(1, sizeof(glyph_hash_entry)));
  // The short-circuit calls skyline_place only when both allocations succeeded, so a failure
  // leaves the skyline as it was.
  if (!made || !entry ||
      !skyline_place(&page->skyline, link, x, y, static_cast<uint32_t>(need_w), static_cast<uint32_t>(need_h))) {
    SDL_free(made);
    SDL_free(entry);
    return false;
  }

  // An empty glyph (a space) has no pixels to upload, only its metrics.
  if (bitmap->pixels && bitmap->w > 0 && bitmap->h > 0) {
    // Pixels go one in from the box's corner, inside the border.
    SDL_Rect rect = {static_cast<int>(x + 1), static_cast<int>(y + 1), static_cast<int>(bitmap->w),
                     static_cast<int>(bitmap->h)};
    SDL_UpdateTexture(page->texture, &rect, bitmap->pixels, static_cast<int>(bitmap->w * 4));
  }

  // The glyph keeps the page's texture pointer, which is valid until drop_height destroys that
  // page.
  made->texture = page->texture;
  made->x = x + 1;
  made->y = y + 1;
  made->w = bitmap->w;
  made->h = bitmap->h;
  made->advance = bitmap->advance;
  made->left_bearing = bitmap->left_bearing;
  made->x0 = bitmap->x0;
  made->y0 = bitmap->y0;
  made->x1 = bitmap->x1;
  made->y1 = bitmap->y1;
  entry->key = bitmap->key;
  entry->entry_glyph = made;

  // Insertion is locked because lookups may run on other threads. The entry goes at its bucket's
  // head, so a repeated key is found newest first.
  SDL_LockMutex(cache->lock);
  glyph_hash_entry **bucket = &cache->buckets[wang_hash(bitmap->key) & (GLYPH_BUCKETS - 1)];
  entry->next = *bucket;
  *bucket = entry;
  SDL_UnlockMutex(cache->lock);
  return true;
}
