// Skyline packing of glyph pages and glyph insertion into the atlas.
#include <SDL.h>
#include <gtest/gtest.h>
#include <vector>
#include "render/fonts.h"

namespace {

struct node_view {
  uint32_t x, y, width;
  bool operator==(const node_view &o) const { return x == o.x && y == o.y && width == o.width; }
};
std::ostream &operator<<(std::ostream &out, const node_view &n) {
  return out << "{" << n.x << ", " << n.y << ", " << n.width << "}";
}

std::vector<node_view> nodes(const skyline_node *head) {
  std::vector<node_view> out;
  for (; head; head = head->next) out.push_back({head->x, head->y, head->width});
  return out;
}

// Places a box the way the atlas does; returns where, or -1, -1.
std::pair<int, int> place(skyline_node **head, uint32_t w, uint32_t h, uint32_t page = 512) {
  uint32_t x = 0, y = 0;
  skyline_node **link = nullptr;
  if (!skyline_find(head, page, page, w + 2, h + 2, &x, &y, &link)) return {-1, -1};
  EXPECT_EQ(skyline_place(head, link, x, y, w + 2, h + 2), 1);
  return {static_cast<int>(x), static_cast<int>(y)};
}

TEST(SkylineTest, PlacesWhereTheTopIsLowest) {
  skyline_node *head = skyline_new(512);
  EXPECT_EQ(place(&head, 10, 20), std::make_pair(0, 0));
  EXPECT_EQ(nodes(head), (std::vector<node_view>{{0, 22, 12}, {12, 0, 500}}));
  // At x 0 its top would be 34, at x 12 only 12.
  EXPECT_EQ(place(&head, 10, 10), std::make_pair(12, 0));
  EXPECT_EQ(nodes(head), (std::vector<node_view>{{0, 22, 12}, {12, 12, 12}, {24, 0, 488}}));
  skyline_free(head);
}

TEST(SkylineTest, CoversSeveralNodesAndMergesEqualHeights) {
  skyline_node *head = skyline_new(512);
  place(&head, 10, 20);  // {0,22,12} {12,0,500}
  place(&head, 10, 20);  // lands at x 12: {0,22,24} after merging
  EXPECT_EQ(nodes(head), (std::vector<node_view>{{0, 22, 24}, {24, 0, 488}}));
  // 30 wide: starting at x 0 it spans both nodes and sits on y 22; at x 24
  // it sits on 0, which is lower.
  EXPECT_EQ(place(&head, 28, 5), std::make_pair(24, 0));
  // Too wide to start right of x 0: it straddles all three nodes, sits on
  // the highest and cuts the last one short.
  EXPECT_EQ(place(&head, 490, 5), std::make_pair(0, 22));
  EXPECT_EQ(nodes(head), (std::vector<node_view>{{0, 29, 492}, {492, 0, 20}}));
  skyline_free(head);
}

TEST(SkylineTest, TieOnTopPrefersTheNarrowerStartNode) {
  skyline_node *head = skyline_new(512);
  place(&head, 98, 8);    // {0,10,100} {100,0,412}
  place(&head, 198, 28);  // {0,10,100} {100,30,200} {300,0,212}
  place(&head, 38, 8);    // x 300: {300,10,40} {340,0,172}
  ASSERT_EQ(nodes(head), (std::vector<node_view>{{0, 10, 100}, {100, 30, 200}, {300, 10, 40}, {340, 0, 172}}));
  place(&head, 170, 38);  // x 340 rises to 40
  ASSERT_EQ(nodes(head), (std::vector<node_view>{{0, 10, 100}, {100, 30, 200}, {300, 10, 40}, {340, 40, 172}}));
  // Tops tie at x 0 (node width 100) and x 300 (node width 40).
  EXPECT_EQ(place(&head, 8, 4), std::make_pair(300, 10));
  skyline_free(head);
}

TEST(SkylineTest, FullPageRefusesAndExactFitAccepts) {
  skyline_node *head = skyline_new(512);
  EXPECT_EQ(place(&head, 511, 10), std::make_pair(-1, -1));
  EXPECT_EQ(place(&head, 10, 511), std::make_pair(-1, -1));
  EXPECT_EQ(place(&head, 510, 510), std::make_pair(0, 0));
  EXPECT_EQ(place(&head, 0, 0), std::make_pair(-1, -1));
  skyline_free(head);
}

class AtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    cache.renderer = renderer;
    cache.page_width = GLYPH_PAGE_SIZE;
    cache.page_height = GLYPH_PAGE_SIZE;
    cache.page_budget = GLYPH_PAGE_BUDGET;
    cache.lock = SDL_CreateMutex();
  }
  void TearDown() override {
    for (glyph_page *page = cache.pages; page;) {
      glyph_page *next = page->next;
      SDL_DestroyTexture(page->texture);
      skyline_free(page->skyline);
      SDL_free(page);
      page = next;
    }
    for (glyph_hash_entry *&bucket : cache.buckets) {
      while (bucket) {
        glyph_hash_entry *next = bucket->next;
        SDL_free(bucket->entry_glyph);
        SDL_free(bucket);
        bucket = next;
      }
    }
    SDL_DestroyMutex(cache.lock);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }

  int insert(uint32_t key, uint32_t w, uint32_t h) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0xFFFFFFFFu);
    glyph_bitmap bitmap = {};
    bitmap.w = w;
    bitmap.h = h;
    bitmap.key = key;
    bitmap.pixels = pixels.empty() ? nullptr : pixels.data();
    bitmap.advance = 7.5f;
    return atlas_insert(&cache, &bitmap);
  }

  int page_count() {
    int n = 0;
    for (glyph_page *page = cache.pages; page; page = page->next) n++;
    return n;
  }

  SDL_Surface *surface = nullptr;
  SDL_Renderer *renderer = nullptr;
  glyph_cache cache = {};
};

TEST_F(AtlasTest, GlyphImageSitsInsideItsBorder) {
  ASSERT_EQ(insert(glyph_key('a', 22), 10, 20), 1);
  ASSERT_EQ(insert(glyph_key('b', 22), 10, 10), 1);
  glyph *a = glyph_lookup(&cache, glyph_key('a', 22));
  glyph *b = glyph_lookup(&cache, glyph_key('b', 22));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->x, 1u);
  EXPECT_EQ(a->y, 1u);
  EXPECT_EQ(b->x, 13u);
  EXPECT_EQ(b->y, 1u);
  EXPECT_EQ(a->texture, cache.pages->texture);
  EXPECT_FLOAT_EQ(a->advance, 7.5f);
  EXPECT_EQ(glyph_lookup(&cache, glyph_key('c', 22)), nullptr);
}

TEST_F(AtlasTest, PageSizedGlyphFitsANewPageAndALargerOneIsRefused) {
  ASSERT_EQ(insert(glyph_key(1, 22), 10, 10), 1);
  EXPECT_EQ(page_count(), 1);
  ASSERT_EQ(insert(glyph_key(2, 22), 510, 510), 1);
  EXPECT_EQ(page_count(), 2);
  EXPECT_EQ(glyph_lookup(&cache, glyph_key(2, 22))->x, 1u);
  // Larger than a page: refused at once instead of adding pages forever.
  EXPECT_EQ(insert(glyph_key(3, 22), 511, 4), 0);
  EXPECT_EQ(insert(glyph_key(4, 22), 4, 511), 0);
  EXPECT_EQ(page_count(), 2);
  EXPECT_EQ(glyph_lookup(&cache, glyph_key(3, 22)), nullptr);
}

TEST_F(AtlasTest, EmptyGlyphKeepsItsMetricsWithoutPixels) {
  ASSERT_EQ(insert(glyph_key(' ', 22), 0, 0), 1);
  glyph *space = glyph_lookup(&cache, glyph_key(' ', 22));
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->w, 0u);
  EXPECT_FLOAT_EQ(space->advance, 7.5f);
}

TEST_F(AtlasTest, NewerPagesAreTriedFirst) {
  ASSERT_EQ(insert(glyph_key(1, 22), 510, 400), 1);
  ASSERT_EQ(insert(glyph_key(2, 22), 510, 400), 1);  // second page
  EXPECT_EQ(page_count(), 2);
  // Fits below the glyph on either page: the newest is used.
  ASSERT_EQ(insert(glyph_key(3, 22), 20, 20), 1);
  EXPECT_EQ(glyph_lookup(&cache, glyph_key(3, 22))->texture, cache.pages->texture);
  EXPECT_EQ(glyph_lookup(&cache, glyph_key(3, 22))->y, 403u);
}

// One label cycling its size must not grow the atlas without bound: past
// the page budget the heights used least recently go, with their glyphs.
TEST_F(AtlasTest, PagesPastTheBudgetDropTheLeastRecentlyUsedHeight) {
  cache.page_budget = 2;
  auto use = [&](uint32_t height) { cache.height_used[height] = ++cache.use_clock; };
  use(20);
  ASSERT_EQ(insert(glyph_key('a', 20), 10, 10), 1);
  use(30);
  ASSERT_EQ(insert(glyph_key('a', 30), 10, 10), 1);
  EXPECT_EQ(page_count(), 2);
  use(20);  // 20 is used again: 30 is now the oldest
  use(40);
  ASSERT_EQ(insert(glyph_key('a', 40), 10, 10), 1);
  EXPECT_EQ(page_count(), 2);
  EXPECT_EQ(cache.page_count, 2u);
  EXPECT_NE(glyph_lookup(&cache, glyph_key('a', 20)), nullptr);
  EXPECT_EQ(glyph_lookup(&cache, glyph_key('a', 30)), nullptr);
  EXPECT_NE(glyph_lookup(&cache, glyph_key('a', 40)), nullptr);
  // A height that needs more pages than the budget starts over on its own.
  for (uint32_t cp = 'b'; cp < 'g'; cp++) ASSERT_EQ(insert(glyph_key(cp, 40), 510, 510), 1);
  EXPECT_LE(page_count(), 2);
}

TEST(GlyphBitmapOrderTest, TallerFirstThenWider) {
  glyph_bitmap bitmaps[4] = {};
  uint32_t sizes[4][2] = {{5, 10}, {4, 30}, {9, 20}, {12, 20}};
  for (int i = 0; i < 4; i++) {
    bitmaps[i].w = sizes[i][0];
    bitmaps[i].h = sizes[i][1];
  }
  qsort(bitmaps, 4, sizeof(glyph_bitmap), glyph_bitmap_compare);
  EXPECT_EQ(bitmaps[0].h, 30u);
  EXPECT_EQ(bitmaps[1].w, 12u);
  EXPECT_EQ(bitmaps[2].w, 9u);
  EXPECT_EQ(bitmaps[3].h, 10u);
}

}  // namespace
