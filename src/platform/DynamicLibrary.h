// A shared library opened at run time, for dependencies the first frame should not wait for.
#pragma once
#include <dlfcn.h>
#include <spdlog/spdlog.h>

#include <string>

namespace pelluvia {

class DynamicLibrary {
 public:
  // Null, with the loader's reason in `error`, when the library cannot be opened.
  static void* Open(const char* soname, std::string& error) {
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) error = dlerror();
    return library;
  }

  // Looks up `name` into `slot`; logs which function is missing from `what`.
  template <class F>
  static bool Bind(void* library, const char* what, const char* name, F& slot) {
    slot = reinterpret_cast<F>(dlsym(library, name));
    if (!slot) spdlog::error("{}: {} is missing", what, name);
    return slot != nullptr;
  }

  // Binds one library's functions in a chain, bind("a", api.a)("b", api.b); every one is
  // looked up, so the log names all that are missing, and ok() says whether any was.
  class Binder {
   public:
    Binder(void* library, const char* what) : library_(library), what_(what) {}
    template <class F>
    Binder& operator()(const char* name, F& slot) {
      ok_ = Bind(library_, what_, name, slot) && ok_;
      return *this;
    }
    bool ok() const { return ok_; }

   private:
    void* library_;
    const char* what_;
    bool ok_ = true;
  };
};

}  // namespace pelluvia
