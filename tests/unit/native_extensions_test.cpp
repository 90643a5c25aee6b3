// The native-extension lookup table and the foreign-object release function.
// (Loading real libraries is checked end to end, where the executable
// exports the interpreter for them.)
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/data.h>
#include <mruby/string.h>

#include <malloc.h>

#include <cstdlib>
#include <initializer_list>

#include "extensions/native_extensions.h"
#include "draw/pixel_uploads.h"
#include "render/images.h"

#include "base/sanitizer_build.h"
#if LUMEN_UNDER_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace {

TEST(NativeExtensions, LookupHandsOutExactlyTheSeventeenNames) {
  const char *const names[] = {
      "mrb_raise", "mrb_module_get", "mrb_class_get_under", "mrb_get_args", "lmf_free_foreign_object",
      "mrb_define_module_under", "mrb_str_new_cstr", "mrb_define_class_under", "mrb_define_module_function",
      "mrb_data_object_alloc", "mrb_module_get_under", "mrb_define_method", "mrb_define_class_method",
      "mrb_exc_get", "lmf_upload_pixel_array", "lmf_load_image", "lmf_free_image"};
  for (const char *name : names) EXPECT_NE(extension_api_lookup(name), nullptr) << name;
  EXPECT_EQ(extension_api_lookup("mrb_raise"), (void *)mrb_raise);
  EXPECT_EQ(extension_api_lookup("mrb_get_args"), (void *)mrb_get_args);
  EXPECT_EQ(extension_api_lookup("lmf_load_image"), (void *)lmf_load_image);
  for (const char *other : {"mrb_funcall", "mrb_load_string", "MRB_RAISE", "mrb_raise ", "", "system"}) {
    EXPECT_EQ(extension_api_lookup(other), nullptr) << other;
  }
  EXPECT_EQ(extension_api_lookup(nullptr), nullptr);
}

TEST(NativeExtensions, ExcGetThroughTheTableFindsTheClass) {
  mrb_state *mrb = mrb_open();
  auto exc_get = (RClass * (*)(mrb_state *, const char *)) extension_api_lookup("mrb_exc_get");
  EXPECT_EQ(exc_get(mrb, "ArgumentError"), mrb_class_get(mrb, "ArgumentError"));
  mrb_close(mrb);
}

struct watched_block {
  void *pointer;
  size_t size;
};

// How many bytes `call` gives back to the allocator, the watched blocks
// being all it may free. glibc's count of bytes in use covers all arenas and
// mapped blocks; the sanitizers' allocator keeps freed blocks in quarantine,
// still counted as in use, so there each watched block is asked about.
template <typename Call>
size_t bytes_released_by(Call call, std::initializer_list<watched_block> watched) {
#if LUMEN_UNDER_ASAN
  call();
  size_t released = 0;
  for (const watched_block &block : watched) {
    if (!__sanitizer_get_ownership(block.pointer)) released += block.size;
  }
  return released;
#else
  (void)watched;
  struct mallinfo2 before = mallinfo2();
  call();
  struct mallinfo2 after = mallinfo2();
  return (before.uordblks + before.hblkhd) - (after.uordblks + after.hblkhd);
#endif
}

// Each call is watched on the heap: the block goes back only when the
// record owns it and is of the owned-block kind; the record itself always.
// Both are large, so that glibc does not keep them in a per-thread cache
// that still counts as in use.
TEST(NativeExtensions, ForeignObjectsFreeTheirBlockOnlyWhenOwned) {
  const size_t record_size = 64 * 1024;
  const size_t block_size = 256 * 1024;
  struct row {
    const char *what;
    uint32_t kind;
    uint32_t owned;
    bool block_freed;
  };
  const row rows[] = {
      {"owned block", FOREIGN_OBJECT_KIND_OWNED_BLOCK, 1, true},
      {"borrowed block", FOREIGN_OBJECT_KIND_OWNED_BLOCK, 0, false},
      {"other kind", FOREIGN_OBJECT_KIND_OWNED_BLOCK + 1, 1, false},
  };
  for (const row &r : rows) {
    void *block = malloc(block_size);
    foreign_object *record = (foreign_object *)malloc(record_size);
    ASSERT_NE(block, nullptr);
    ASSERT_NE(record, nullptr);
    *record = {r.kind, block, r.owned};
    size_t released = bytes_released_by([record] { lmf_free_foreign_object(nullptr, record); },
                                        {{record, record_size}, {block, block_size}});
    EXPECT_GE(released, record_size) << r.what << ": the record is freed";
    if (r.block_freed) {
      EXPECT_GE(released, record_size + block_size) << r.what;
    } else {
      EXPECT_LT(released, record_size + block_size) << r.what << ": the block is left alone";
      free(block);
    }
  }
  lmf_free_foreign_object(nullptr, nullptr);
}

}  // namespace
