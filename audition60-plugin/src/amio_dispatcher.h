#pragma once

#include <cstdint>

namespace sonorel::amio {

class Pack;

// Routes each selector of the entry point to its work. No exception leaves
// it; a handle the plug-in did not give out (or already ended) is refused.
class AmioDispatcher {
 public:
  static int32_t dispatch(int32_t selector, void* first, void* second) noexcept;

 private:
  static int32_t run(int32_t selector, void* first, void* second);
  static Pack* livePack(void* handle);
  static void adopt(Pack* pack);
  static void end(Pack* pack);
};

}  // namespace sonorel::amio
