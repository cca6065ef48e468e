# cmake/emscripten-web.cmake: the page's build with Debian's emscripten
# (package "emscripten"). The core is compiled with WebAssembly's vector
# instructions (its SSE2 routines through emscripten's SSE2 headers) and with
# C++ exceptions on: emscripten turns them off by default, and a throw would
# then abort.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# WebAssembly's own exceptions: Chromium 95, Firefox 100 and Safari 15.2 on
# have them, and they cost nothing until a throw (emscripten's JavaScript
# exceptions, -fexceptions, call out of the module around every call that
# may throw).
set(MIRTALON_WASM_EXCEPTIONS "-fwasm-exceptions" CACHE STRING
  "How the WebAssembly build raises C++ exceptions")
# Paths of the sources are left out of the module, so that two clones give
# the same page.
set(CMAKE_CXX_FLAGS_INIT
  "-msimd128 -msse2 ${MIRTALON_WASM_EXCEPTIONS} -ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}/=")
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "${MIRTALON_WASM_EXCEPTIONS} -sALLOW_MEMORY_GROWTH=1")
