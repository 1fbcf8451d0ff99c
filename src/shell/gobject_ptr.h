// Owning pointers for GLib objects, so that every reference taken is dropped.
#pragma once

#include <glib-object.h>

#include <memory>

namespace traceloom::shell {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Owns one reference to a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already holds (a *_new() result).
template <typename T>
GObjectPtr<T> adopt(T* object) {
  return GObjectPtr<T>(object);
}

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};

// Owns a string allocated by GLib.
using GCharPtr = std::unique_ptr<gchar, GFree>;

}  // namespace traceloom::shell
