// Whether the program may start threads of its own: not in the browser build (WebAssembly without
// threads), where work meant for a worker runs on the game's thread, spread over frames.
#pragma once

namespace pelluvia {

#ifdef __EMSCRIPTEN__
inline constexpr bool kHasThreads = false;
#else
inline constexpr bool kHasThreads = true;
#endif

}  // namespace pelluvia
