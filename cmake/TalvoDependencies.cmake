# The Debian packages the project builds against (installed by scripts/setup.sh).
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto SSL)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(jsoncpp CONFIG REQUIRED)
if(NOT TARGET JsonCpp::JsonCpp)
  add_library(JsonCpp::JsonCpp ALIAS jsoncpp_lib)
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
# MD5 and AES for the local databases' page codec, which runs at every start: Nettle needs no
# set-up, where OpenSSL's first use loads its configuration and default provider.
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
# The media core: Opus, speexdsp's jitter buffer and resampler, PulseAudio's client library.
pkg_check_modules(OPUS REQUIRED IMPORTED_TARGET opus)
pkg_check_modules(SPEEXDSP REQUIRED IMPORTED_TARGET speexdsp)
pkg_check_modules(LIBPULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(LIBPULSE_SIMPLE REQUIRED IMPORTED_TARGET libpulse-simple)
# The IM SDK's audio module writes and reads its clips as Ogg Opus files.
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
find_package(Boost 1.74 REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Test)
find_package(Qt6 QUIET COMPONENTS Multimedia)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
