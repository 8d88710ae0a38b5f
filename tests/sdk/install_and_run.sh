#!/usr/bin/env bash
# install_and_run.sh SOURCE BUILD DEVGATEWAY CONTENT "SANITIZE_FLAGS" CC ["CMAKE_ARGS" "EMULATOR"]
# Installs the module from BUILD into a temporary prefix, checks what the shared library exports,
# builds examples/minimal-host against the prefix (shared and static), and runs it against the
# development gateway. Exits non-zero with a reason on the first thing that does not hold.
# A cross build passes the options that configure the example for its target (its toolchain
# file) and its emulator command, which starts the gateway and the example.
set -euo pipefail
src="$1" build="$2" gateway="$3" content="$4" sanitize="$5" cc="$6" cmake_args="${7:-}" emulator="${8:-}"
. "$(dirname "$0")/sdk_fixture.sh"
read -r -a cross <<<"$cmake_args"
read -r -a SDK_RUN <<<"$emulator"

sdk_install "$build"
for f in include/orvex/orvex.h include/orvex/orvex_render.h include/orvex/orvex_device.h include/orvex/orvex_ar.h include/orvex/orvex_version.h \
         lib/liborvex.a lib/cmake/OrvexAR/OrvexARConfig.cmake lib/pkgconfig/orvex.pc share/orvex/resources/Sound/click.mp3 \
         share/orvex/config/development.json; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
so="$(readlink -f "$prefix/lib/liborvex.so")"
[ -n "$so" ] && [ -f "$so" ] || fail "liborvex.so is not installed"
soname="$(readelf -d "$so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')"
[ "$soname" = "liborvex.so.0" ] || fail "SONAME is '$soname', not liborvex.so.0"

# The shared library exports the C interface and nothing else.
others="$(nm -D --defined-only "$so" | awk '{print $NF}' | grep -v '^orvex_' | grep -v '^ORVEX_0$' || true)"
[ -z "$others" ] || fail "liborvex.so exports more than the C interface: $(echo "$others" | head -5 | tr '\n' ' ')"
for f in orvex_create orvex_frame orvex_version orvex_attach_renderer orvex_set_device_pose; do
  nm -D --defined-only "$so" | grep -qE " $f(@@ORVEX_0)?$" || fail "liborvex.so does not export $f"
done

# pkg-config knows it.
PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --exists orvex || fail "pkg-config does not find orvex"
[ "$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --modversion orvex)" = "$(sed -n 's/.*ORVEX_VERSION_STRING "\(.*\)"/\1/p' "$prefix/include/orvex/orvex_version.h")" ] ||
  fail "pkg-config's version differs from the header's"

# The example, built against the installed package only.
for kind in shared static; do
  flags=()
  [ "$kind" = static ] && flags+=(-DORVEX_MINIMAL_HOST_STATIC=ON)
  flags+=("${cross[@]}")
  cmake -S "$src/examples/minimal-host" -B "$work/example-$kind" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" \
    -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" "${flags[@]}" >"$work/example-$kind.log" 2>&1 ||
    { cat "$work/example-$kind.log"; fail "configuring the example ($kind)"; }
  cmake --build "$work/example-$kind" >>"$work/example-$kind.log" 2>&1 || { cat "$work/example-$kind.log"; fail "building the example ($kind)"; }
done

# The development gateway on a free loopback port, with a throwaway CA.
sdk_start_gateway "$src" "$gateway" "$content"

for kind in shared static; do
  out="$work/run-$kind.txt"
  "${SDK_RUN[@]}" "$work/example-$kind/orvex-minimal-host" --config "$settings" --ca-file "$work/certs/ca.pem" \
    --cache "$work/cache-$kind" --content "$origin/content/" --seconds 30 --screenshot "$work/$kind.png" >"$out" 2>&1 ||
    { cat "$out"; fail "the example ($kind) failed"; }
  # The library drew the showcase off-screen with its own OpenGL renderer.
  [ "$(head -c 8 "$work/$kind.png" | od -An -tx1 | tr -d ' ')" = "89504e470d0a1a0a" ] || fail "the example ($kind) wrote no PNG"
  for line in "host call: StartSceneIsOk()" "host call: CarOuterSceneIsOk()" "host call: hideLoading()" "scene ready, content shown"; do
    grep -qF "$line" "$out" || { cat "$out"; fail "the example ($kind) did not print '$line'"; }
  done
  echo "the $kind example: $(grep -c '^host call' "$out") host calls, content shown"
done
[ "$(readelf -d "$work/example-static/orvex-minimal-host" | grep NEEDED | grep -c liborvex)" = 0 ] || fail "the static example still needs liborvex.so"
echo "SDK checks passed"
