# Third-party packages, all from the distribution (scripts/setup.sh installs them).
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(CURL REQUIRED)
find_package(Protobuf REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
find_package(pugixml REQUIRED)
find_package(httplib QUIET)
if(NOT TARGET httplib::httplib)
  # Debian ships the compiled form: declarations in httplib.h, code in libcpp-httplib, built with
  # OpenSSL, zlib and Brotli. Its pkg-config file carries the matching switches, which every
  # includer must see so that the class layouts agree with the library.
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  add_library(httplib::httplib INTERFACE IMPORTED)
  target_link_libraries(httplib::httplib INTERFACE PkgConfig::HTTPLIB OpenSSL::Crypto Threads::Threads)
endif()
find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(gc_asio INTERFACE)
target_include_directories(gc_asio INTERFACE ${ASIO_INCLUDE_DIR})
target_compile_definitions(gc_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(gc_asio INTERFACE Threads::Threads)
if(GC_TSAN)
  # g++ warns that ThreadSanitizer does not model the fences in Asio's handler recycling.
  target_compile_options(gc_asio INTERFACE -Wno-tsan)
endif()
# engine_testing (fixtures for tests and benchmarks) builds on GoogleTest in every preset.
find_package(GTest REQUIRED)
if(GC_BENCH)
  find_package(benchmark REQUIRED)
endif()
