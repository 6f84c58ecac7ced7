# Every dependency is a Debian package installed by scripts/setup.sh; nothing is downloaded here.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
# zlib and stb are linked from their static archives (zlib1g-dev and libstb-dev ship them): two shared
# libraries fewer for the loader to map and relocate at every start.
find_package(ZLIB REQUIRED)
find_library(BONK_ZLIB_ARCHIVE NAMES libz.a)
if(BONK_ZLIB_ARCHIVE)
  set_target_properties(ZLIB::ZLIB PROPERTIES IMPORTED_LOCATION "${BONK_ZLIB_ARCHIVE}"
    IMPORTED_LOCATION_RELEASE "${BONK_ZLIB_ARCHIVE}" IMPORTED_LOCATION_DEBUG "${BONK_ZLIB_ARCHIVE}")
endif()
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(PostgreSQL REQUIRED)  # libpq only (libpq-dev): the shared storage of several servers
# Bullet's own CONFIG package is broken on Debian; use the pkg-config file instead.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_package(SDL2 CONFIG REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
# Debian's libstb already holds the implementations: never define STB_*_IMPLEMENTATION.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
find_library(BONK_STB_ARCHIVE NAMES libstb.a HINTS ${STB_LIBRARY_DIRS})
if(BONK_STB_ARCHIVE)
  set_property(TARGET PkgConfig::STB PROPERTY INTERFACE_LINK_LIBRARIES "${BONK_STB_ARCHIVE};m")
endif()
# OpenAL Soft: mixing, gain and pitch per voice, positional one-shots, loopback rendering for tests.
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
# Boost.Beast and Boost.Asio, header-only: the HTTP front (backend/HttpServer.cpp) is their one user.
find_package(Boost 1.74 REQUIRED)
# Promotion videos: demuxing, decoding and the conversion to RGBA.
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
if(BONK_BUILD_TESTS)
  find_package(GTest CONFIG REQUIRED)
  include(GoogleTest)
endif()
if(BONK_BUILD_BENCH)
  find_package(benchmark REQUIRED)
  find_package(nlohmann_json REQUIRED)
  find_package(RapidJSON QUIET)
  if(NOT RAPIDJSON_INCLUDE_DIRS)
    set(RAPIDJSON_INCLUDE_DIRS /usr/include)
  endif()
endif()
