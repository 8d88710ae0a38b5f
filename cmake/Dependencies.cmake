# The library stack. Every dependency comes from Debian's archive (scripts/install-deps).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(simdjson CONFIG REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
find_package(TinyGLTF CONFIG REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
# OpenGL ES 3.0 (what a phone gives the renderer): GLVND's libGLESv2 and the GLES3 headers. The
# imported target of FindOpenGL needs a newer CMake than Debian's.
find_path(GLES3_INCLUDE GLES3/gl3.h REQUIRED)
find_library(GLES3_LIB GLESv2 REQUIRED)
add_library(orvex_gles3 INTERFACE)
target_include_directories(orvex_gles3 SYSTEM INTERFACE ${GLES3_INCLUDE})
target_link_libraries(orvex_gles3 INTERFACE ${GLES3_LIB})
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# Compressed package contents: WebP pictures, meshopt and Draco geometry.
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
find_package(meshoptimizer CONFIG REQUIRED)
# Draco through pkg-config: its CMake package names files by absolute paths, which a cross
# build's sysroot moves.
pkg_check_modules(DRACO REQUIRED IMPORTED_TARGET draco)
pkg_check_modules(UNIBREAK REQUIRED IMPORTED_TARGET libunibreak)

# Debian's Bullet config file has broken relative paths: use module mode and wrap it.
find_package(Bullet MODULE REQUIRED)
add_library(orvex_bullet INTERFACE)
target_include_directories(orvex_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(orvex_bullet INTERFACE ${BULLET_LIBRARIES})

add_compile_definitions(GLM_ENABLE_EXPERIMENTAL GLM_FORCE_RADIANS)

# Recast and Detour (navigation meshes and paths): no config and no pkg-config file; Debian ships
# shared libraries only, with the headers under recastnavigation/.
find_path(RECAST_INCLUDE recastnavigation/Recast.h REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
add_library(orvex_recast INTERFACE)
target_include_directories(orvex_recast SYSTEM INTERFACE ${RECAST_INCLUDE})
target_link_libraries(orvex_recast INTERFACE ${RECAST_LIB} ${DETOUR_LIB})
