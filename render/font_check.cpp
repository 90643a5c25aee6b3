// Walks a TrueType file the way stb_truetype will, checking each offset and
// count before the library trusts it. Any thread; pure computation.
#include "render/font_check.h"
#include <vector>

namespace {

// Composite glyphs are drawn by recursion in stb_truetype; a font asking for
// more is refused rather than trusted with the stack or the heap.
constexpr int MAX_COMPONENT_DEPTH = 32;
constexpr uint64_t MAX_GLYPH_VERTICES = 1u << 20;

struct font_bytes {
  const uint8_t *data;
  uint64_t length;

  bool fits(uint64_t offset, uint64_t size) const {
    return offset <= length && size <= length - offset;
  }
  uint16_t u16(uint64_t at) const {
    return static_cast<uint16_t>((data[at] << 8) | data[at + 1]);
  }
  int16_t s16(uint64_t at) const {
    return static_cast<int16_t>(u16(at));
  }
  uint32_t u32(uint64_t at) const {
    return (static_cast<uint32_t>(u16(at)) << 16) | u16(at + 2);
  }
};

// Every table the directory names lies inside the file.
bool directory_fits(const font_bytes &b) {
  if (!b.fits(0, 12)) return false;
  uint32_t tables = b.u16(4);
  if (!b.fits(12, 16 * static_cast<uint64_t>(tables))) return false;
  for (uint32_t i = 0; i < tables; i++) {
    uint64_t entry = 12 + 16 * static_cast<uint64_t>(i);
    if (!b.fits(b.u32(entry + 8), b.u32(entry + 12))) return false;
  }
  return true;
}

// The first table with the tag, as the library finds it; 0 when absent.
uint32_t find_table(const font_bytes &b, const char *tag) {
  uint32_t tables = b.u16(4);
  for (uint32_t i = 0; i < tables; i++) {
    uint64_t entry = 12 + 16 * static_cast<uint64_t>(i);
    if (b.data[entry] == tag[0] && b.data[entry + 1] == tag[1] && b.data[entry + 2] == tag[2] &&
        b.data[entry + 3] == tag[3]) {
      return b.u32(entry + 8);
    }
  }
  return 0;
}

// The cmap subtable the library settles on (the last Unicode one); 0 when none.
uint64_t chosen_index_map(const font_bytes &b, uint32_t cmap) {
  if (!b.fits(cmap, 4)) return 0;
  uint32_t records = b.u16(cmap + 2);
  if (!b.fits(cmap + 4, 8 * static_cast<uint64_t>(records))) return 0;
  uint64_t chosen = 0;
  for (uint32_t i = 0; i < records; i++) {
    uint64_t record = cmap + 4 + 8 * static_cast<uint64_t>(i);
    uint16_t platform = b.u16(record);
    uint16_t encoding = b.u16(record + 2);
    bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
    if (unicode) chosen = cmap + static_cast<uint64_t>(b.u32(record + 4));
  }
  // The library adds in 32 bits: an offset that wraps is refused, not followed.
  return chosen < b.length ? chosen : UINT64_MAX;
}

bool cmap_subtable_fits(const font_bytes &b, uint64_t map) {
  if (!b.fits(map, 2)) return false;
  switch (b.u16(map)) {
    case 0: {
      if (!b.fits(map, 4)) return false;
      uint32_t bytes = b.u16(map + 2);
      return bytes <= 6 || b.fits(map + 6, bytes - 6);
    }
    case 6:
      return b.fits(map, 10) && b.fits(map + 10, 2 * static_cast<uint64_t>(b.u16(map + 8)));
    case 4: {
      if (!b.fits(map, 14)) return false;
      uint64_t segments = b.u16(map + 6) >> 1;
      // The binary search trusts searchRange and rangeShift, so every segment
      // index it can reach is checked, not only the declared ones.
      uint64_t reachable = (b.u16(map + 8) >> 1) + (b.u16(map + 12) >> 1) + 1;
      uint64_t ends = map + 14;
      uint64_t starts = map + 16 + 2 * segments;
      uint64_t range_offsets = map + 16 + 6 * segments;
      if (!b.fits(ends, 2 * reachable) || !b.fits(range_offsets, 2 * reachable)) return false;
      for (uint64_t i = 0; i < reachable; i++) {
        uint32_t start = b.u16(starts + 2 * i);
        uint32_t last = b.u16(ends + 2 * i);
        uint32_t offset = b.u16(range_offsets + 2 * i);
        if (offset == 0 || start > last) continue;
        if (!b.fits(range_offsets + 2 * i + offset + 2 * static_cast<uint64_t>(last - start), 2)) return false;
      }
      return true;
    }
    case 12:
    case 13:
      return b.fits(map, 16) && b.fits(map + 16, 12 * static_cast<uint64_t>(b.u32(map + 12)));
    default:
      return false;  // the library asserts on every other format
  }
}

struct glyph_walk {
  const font_bytes &b;
  uint32_t glyf;
  uint32_t loca;
  bool long_offsets;
  uint32_t glyph_count;
  // Per glyph: 0 not seen, 1 being walked, else its vertex count + 2.
  std::vector<uint64_t> seen;
  // Per glyph: how deep its components nest.
  std::vector<uint8_t> height;
  std::vector<uint8_t> flags;

  uint64_t location(uint32_t index) const {
    return long_offsets ? b.u32(loca + 4 * static_cast<uint64_t>(index))
                        : 2 * static_cast<uint64_t>(b.u16(loca + 2 * static_cast<uint64_t>(index)));
  }

  // The glyph's outline lies inside the file; its vertex count in *vertices
  // and the depth its components nest to in *nesting.
  bool glyph_fits(uint32_t index, int depth, uint64_t *vertices, int *nesting) {
    *vertices = 0;
    *nesting = 0;
    if (index >= glyph_count) return true;  // the library draws nothing for it
    if (seen[index] == 1 || depth > MAX_COMPONENT_DEPTH) return false;  // a composite inside itself
    if (seen[index] > 1) {
      *vertices = seen[index] - 2;
      *nesting = height[index];
      return true;
    }
    uint64_t start = location(index);
    uint64_t end = location(index + 1);
    if (start == end) {
      seen[index] = 2;
      return true;
    }
    uint64_t g = glyf + start;
    // The library keeps glyph offsets in an int.
    if (start > end || g >= 0x7FFFFFFF || !b.fits(g, end - start) || !b.fits(g, 10)) return false;
    seen[index] = 1;
    // The outline is read within the glyph's own extent.
    font_bytes outline{b.data, glyf + end};
    int16_t contours = b.s16(g);
    bool ok = contours > 0 ? simple_fits(outline, g, contours, vertices)
              : contours < 0 ? composite_fits(outline, g, depth, vertices, nesting)
                             : true;
    if (!ok || *vertices > MAX_GLYPH_VERTICES || *nesting > MAX_COMPONENT_DEPTH) return false;
    seen[index] = *vertices + 2;
    height[index] = static_cast<uint8_t>(*nesting);
    return true;
  }

  bool simple_fits(const font_bytes &b, uint64_t g, int contours, uint64_t *vertices) {
    uint64_t ends = g + 10;
    if (!b.fits(ends, 2 * static_cast<uint64_t>(contours) + 2)) return false;
    // End points must rise, or the library's contour walk runs off its list.
    for (int i = 1; i < contours; i++) {
      if (b.u16(ends + 2 * i) <= b.u16(ends + 2 * (i - 1))) return false;
    }
    uint32_t points = b.u16(ends + 2 * (contours - 1)) + 1u;
    uint64_t p = ends + 2 * static_cast<uint64_t>(contours) + 2 + b.u16(ends + 2 * static_cast<uint64_t>(contours));
    flags.assign(points, 0);
    uint64_t coordinate_bytes = 0;
    uint8_t flag = 0;
    uint32_t repeat = 0;
    for (uint32_t i = 0; i < points; i++) {
      if (repeat == 0) {
        if (!b.fits(p, 1)) return false;
        flag = b.data[p++];
        if (flag & 8) {
          if (!b.fits(p, 1)) return false;
          repeat = b.data[p++];
        }
      } else {
        repeat--;
      }
      flags[i] = flag;
      coordinate_bytes += (flag & 2) ? 1 : (flag & 16) ? 0 : 2;
      coordinate_bytes += (flag & 4) ? 1 : (flag & 32) ? 0 : 2;
    }
    if (!b.fits(p, coordinate_bytes)) return false;
    // A last contour of one off-curve point makes the library read one
    // vertex past its own array.
    bool last_alone = contours == 1 ? points == 1 : b.u16(ends + 2 * (contours - 2)) + 2u == points;
    if (last_alone && !(flags[points - 1] & 1)) return false;
    *vertices = points + 2 * static_cast<uint64_t>(contours);
    return true;
  }

  bool composite_fits(const font_bytes &b, uint64_t g, int depth, uint64_t *vertices, int *nesting) {
    uint64_t p = g + 10;
    uint64_t total = 0;
    int deepest = 0;
    for (;;) {
      if (!b.fits(p, 4)) return false;
      uint16_t flag = b.u16(p);
      uint32_t component = b.u16(p + 2);
      p += 4;
      if (!(flag & 2)) return false;  // matched points: the library asserts
      p += (flag & 1) ? 4 : 2;
      p += (flag & 8) ? 2 : (flag & 64) ? 4 : (flag & 128) ? 8 : 0;
      if (!b.fits(p, 0)) return false;
      uint64_t part = 0;
      int part_nesting = 0;
      if (!glyph_fits(component, depth + 1, &part, &part_nesting)) return false;
      total += part;
      if (part_nesting > deepest) deepest = part_nesting;
      if (total > MAX_GLYPH_VERTICES || deepest >= MAX_COMPONENT_DEPTH) return false;
      if (!(flag & 32)) break;
    }
    *vertices = total;
    *nesting = deepest + 1;
    return true;
  }
};

bool kern_fits(const font_bytes &b, uint32_t kern) {
  if (!kern) return true;
  if (!b.fits(kern, 4)) return false;
  if (b.u16(kern + 2) < 1) return true;
  if (!b.fits(kern, 10)) return false;
  if (b.u16(kern + 8) != 1) return true;
  return b.fits(kern, 12) && b.fits(kern + 18, 6 * static_cast<uint64_t>(b.u16(kern + 10)));
}

// The highest coverage index the table can answer, -1 when it answers none.
bool coverage_fits(const font_bytes &b, uint64_t table, int64_t *highest) {
  *highest = -1;
  if (!b.fits(table, 4)) return false;
  uint32_t count = b.u16(table + 2);
  switch (b.u16(table)) {
    case 1:
      *highest = static_cast<int64_t>(count) - 1;
      return b.fits(table + 4, 2 * static_cast<uint64_t>(count));
    case 2:
      if (!b.fits(table + 4, 6 * static_cast<uint64_t>(count))) return false;
      for (uint32_t i = 0; i < count; i++) {
        uint64_t record = table + 4 + 6 * static_cast<uint64_t>(i);
        int64_t first = b.u16(record), last = b.u16(record + 2), index = b.u16(record + 4);
        if (last >= first && index + last - first > *highest) *highest = index + last - first;
      }
      return true;
    default:
      return true;
  }
}

bool class_def_fits(const font_bytes &b, uint64_t table) {
  if (!b.fits(table, 2)) return false;
  switch (b.u16(table)) {
    case 1:
      return b.fits(table, 6) && b.fits(table + 6, 2 * static_cast<uint64_t>(b.u16(table + 4)));
    case 2:
      return b.fits(table, 4) && b.fits(table + 4, 6 * static_cast<uint64_t>(b.u16(table + 2)));
    default:
      return true;
  }
}

bool pair_subtable_fits(const font_bytes &b, uint64_t table) {
  if (!b.fits(table, 4)) return false;
  int64_t highest = -1;
  if (!coverage_fits(b, table + b.u16(table + 2), &highest)) return false;
  if (highest < 0) return true;
  uint16_t format = b.u16(table);
  if (format == 1) {
    if (!b.fits(table, 10)) return false;
    if (b.u16(table + 4) != 4 || b.u16(table + 6) != 0) return true;
    // The pair-set offset and its count are read before the index is checked.
    uint32_t sets = b.u16(table + 8);
    if (!b.fits(table + 10, 2 * static_cast<uint64_t>(highest + 1))) return false;
    for (int64_t i = 0; i <= highest; i++) {
      uint64_t pairs = table + b.u16(table + 10 + 2 * i);
      if (!b.fits(pairs, 2)) return false;
      if (i < sets && !b.fits(pairs + 2, 4 * static_cast<uint64_t>(b.u16(pairs)))) return false;
    }
    return true;
  }
  if (format == 2) {
    if (!b.fits(table, 16)) return false;
    if (b.u16(table + 4) != 4 || b.u16(table + 6) != 0) return true;
    if (!class_def_fits(b, table + b.u16(table + 8)) || !class_def_fits(b, table + b.u16(table + 10))) return false;
    uint64_t classes = static_cast<uint64_t>(b.u16(table + 12)) * b.u16(table + 14);
    return b.fits(table + 16, 2 * classes);
  }
  return true;
}

bool gpos_fits(const font_bytes &b, uint32_t gpos) {
  if (!gpos) return true;
  if (!b.fits(gpos, 4)) return false;
  if (b.u16(gpos) != 1 || b.u16(gpos + 2) != 0) return true;  // never read further
  if (!b.fits(gpos, 10)) return false;
  uint64_t list = gpos + static_cast<uint64_t>(b.u16(gpos + 8));
  if (!b.fits(list, 2) || !b.fits(list + 2, 2 * static_cast<uint64_t>(b.u16(list)))) return false;
  uint32_t lookups = b.u16(list);
  for (uint32_t i = 0; i < lookups; i++) {
    uint64_t lookup = list + b.u16(list + 2 + 2 * static_cast<uint64_t>(i));
    if (!b.fits(lookup, 6)) return false;
    if (b.u16(lookup) != 2) continue;
    uint32_t subtables = b.u16(lookup + 4);
    if (!b.fits(lookup + 6, 2 * static_cast<uint64_t>(subtables))) return false;
    for (uint32_t s = 0; s < subtables; s++) {
      if (!pair_subtable_fits(b, lookup + b.u16(lookup + 6 + 2 * static_cast<uint64_t>(s)))) return false;
    }
  }
  return true;
}

}  // namespace

bool font_bytes_sound(const uint8_t *bytes, uint64_t length) {
  if (!bytes) return false;
  font_bytes b{bytes, length};
  if (!directory_fits(b)) return false;
  uint32_t cmap = find_table(b, "cmap"), loca = find_table(b, "loca"), head = find_table(b, "head");
  uint32_t glyf = find_table(b, "glyf"), hhea = find_table(b, "hhea"), hmtx = find_table(b, "hmtx");
  uint32_t maxp = find_table(b, "maxp");
  if (!cmap || !head || !hhea || !hmtx || !glyf || !loca) return false;
  if (!b.fits(head, 54) || !b.fits(hhea, 36) || (maxp && !b.fits(maxp, 6))) return false;
  uint32_t glyph_count = maxp ? b.u16(maxp + 4) : 0xFFFF;

  uint64_t map = chosen_index_map(b, cmap);
  if (map == 0 || !cmap_subtable_fits(b, map)) return false;

  uint32_t long_metrics = b.u16(hhea + 34);
  if (long_metrics == 0 || !b.fits(hmtx, 4 * static_cast<uint64_t>(long_metrics))) return false;
  if (glyph_count > long_metrics &&
      !b.fits(hmtx + 4 * static_cast<uint64_t>(long_metrics), 2 * static_cast<uint64_t>(glyph_count - long_metrics))) {
    return false;
  }

  uint16_t loca_format = b.u16(head + 50);
  if (loca_format < 2) {
    bool long_offsets = loca_format == 1;
    if (!b.fits(loca, (long_offsets ? 4 : 2) * (static_cast<uint64_t>(glyph_count) + 1))) return false;
    glyph_walk walk{b, glyf, loca, long_offsets, glyph_count, std::vector<uint64_t>(glyph_count, 0),
                    std::vector<uint8_t>(glyph_count, 0), {}};
    for (uint32_t i = 0; i < glyph_count; i++) {
      uint64_t vertices = 0;
      int nesting = 0;
      if (!walk.glyph_fits(i, 0, &vertices, &nesting)) return false;
    }
  }
  return kern_fits(b, find_table(b, "kern")) && gpos_fits(b, find_table(b, "GPOS"));
}
