// The native-extension lookup table and the foreign-object release function.
// (Loading real libraries is checked end to end, where the executable
// exports the interpreter for them.)
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/data.h>
#include <mruby/string.h>

#include <cstdlib>

#include "extensions/native_extensions.h"
#include "draw/pixel_uploads.h"
#include "render/images.h"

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

TEST(NativeExtensions, ForeignObjectsFreeTheirBlockOnlyWhenOwned) {
  // Run under a leak checker these show what is freed; here they must not
  // crash on any combination, including a borrowed pointer.
  static char borrowed[4];
  foreign_object *owned = (foreign_object *)malloc(sizeof(foreign_object));
  *owned = {FOREIGN_OBJECT_KIND_OWNED_BLOCK, malloc(16), 1};
  lmf_free_foreign_object(nullptr, owned);
  foreign_object *not_owned = (foreign_object *)malloc(sizeof(foreign_object));
  *not_owned = {FOREIGN_OBJECT_KIND_OWNED_BLOCK, borrowed, 0};
  lmf_free_foreign_object(nullptr, not_owned);
  foreign_object *other_kind = (foreign_object *)malloc(sizeof(foreign_object));
  *other_kind = {2, borrowed, 1};
  lmf_free_foreign_object(nullptr, other_kind);
  lmf_free_foreign_object(nullptr, nullptr);
}

}  // namespace
