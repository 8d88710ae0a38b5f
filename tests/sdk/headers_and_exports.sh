#!/usr/bin/env bash
# headers_and_exports.sh BUILD "CFLAGS" CC NM OBJDUMP CLANG [EMULATOR...]
# Installs the module from BUILD into a temporary prefix and checks that what a host reads matches
# what it links: every function the installed headers declare is exported by liborvex.so and every
# exported function is declared (whatever headers are installed); a host that takes every one of
# them links through pkg-config against the shared library (and runs with the run path the docs
# give) and against the static archive; the module map imports with clang -fmodules; the list of
# what to ship names every library liborvex.so needs. CFLAGS go to every compile and link of a host
# (the sanitizer flags, a cross build's --sysroot); EMULATOR runs the hosts when cross-compiled.
set -euo pipefail
build="$1" cflags="$2" cc="$3" nm="$4" objdump="$5" clang="$6"
shift 6
emulator=("$@")
. "$(dirname "$0")/sdk_fixture.sh"

sdk_install "$build"
headers=("$prefix"/include/orvex/*.h)
[ -e "${headers[0]}" ] || fail "no headers installed in include/orvex"
so="$(readlink -f "$prefix/lib/liborvex.so")"
[ -f "$so" ] || fail "liborvex.so is not installed"

# The functions the installed headers declare: the compiler lists every prototype it reads with its
# file (-aux-info), so nothing here knows the headers' names or layout.
includes="$work/all.c"
: >"$includes"
for h in "${headers[@]}"; do
  echo "#include <orvex/$(basename "$h")>" >>"$includes"
  # Each header also compiles on its own.
  printf '#include <orvex/%s>\n' "$(basename "$h")" | "$cc" $cflags -x c -std=c99 -Wall -Werror -fsyntax-only -I"$prefix/include" - ||
    fail "$(basename "$h") does not compile on its own"
done
"$cc" $cflags -fsyntax-only -I"$prefix/include" -aux-info "$work/aux.txt" "$includes" || fail "the installed headers do not compile"
grep -F "/* $prefix/include/orvex/" "$work/aux.txt" | sed -E 's/.*[ *]([A-Za-z_][A-Za-z0-9_]*) \(.*/\1/' | sort -u >"$work/declared"
[ -s "$work/declared" ] || fail "no function found in the installed headers"
"$nm" -D --defined-only "$so" | awk '$2 ~ /^[TW]$/ {print $3}' | sed 's/@.*//' | sort -u >"$work/exported"

missing="$(comm -23 "$work/declared" "$work/exported")"
[ -z "$missing" ] || fail "declared in the installed headers but not exported by liborvex.so: $(echo $missing)"
undeclared="$(comm -13 "$work/declared" "$work/exported")"
[ -z "$undeclared" ] || fail "exported by liborvex.so but declared in no installed header: $(echo $undeclared)"
echo "$(wc -l <"$work/declared") functions declared in ${#headers[@]} headers, all exported, nothing else exported"

# A host that takes the address of every declared function, built as the docs say.
host="$work/host.c"
{
  for h in "${headers[@]}"; do echo "#include <orvex/$(basename "$h")>"; done
  echo "#include <stdio.h>"
  echo "static void (*const every_function[])(void) = {"
  sed 's/.*/    (void (*)(void))&,/' "$work/declared"
  echo "};"
  echo "int main(void) {"
  echo "    printf(\"%s %zu\\n\", orvex_version(), sizeof every_function / sizeof every_function[0]);"
  echo "    return 0;"
  echo "}"
} >"$host"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
libdir="$(pkg-config --variable=libdir orvex)"
# shellcheck disable=SC2046,SC2086
"$cc" $cflags -Wall -Werror "$host" -o "$work/host-shared" $(pkg-config --cflags --libs orvex) -Wl,-rpath,"$libdir" ||
  fail "a host of every function does not link with pkg-config --libs orvex"
# shellcheck disable=SC2046,SC2086
"$cc" $cflags -Wall -Werror "$host" -o "$work/host-static" $(pkg-config --static --cflags --libs orvex-static) ||
  fail "a host of every function does not link with pkg-config --static --libs orvex-static"
"$objdump" -p "$work/host-static" | grep -q 'NEEDED *liborvex' && fail "the orvex-static host still needs liborvex.so"
"$objdump" -p "$work/host-shared" | grep -q 'NEEDED *liborvex.so.0' || fail "the orvex host does not use liborvex.so.0"
expected="$(sed -n 's/.*ORVEX_VERSION_STRING "\(.*\)"/\1/p' "$prefix/include/orvex/orvex_version.h") $(wc -l <"$work/declared")"
for kind in shared static; do
  got="$("${emulator[@]}" "$work/host-$kind")" || fail "the $kind host does not start"
  [ "$got" = "$expected" ] || fail "the $kind host printed '$got', not '$expected'"
done
echo "pkg-config hosts (shared with its run path, static) link and run"

# The module map: clang imports the installed headers as the module OrvexAR.
map="$prefix/include/orvex/module.modulemap"
[ -f "$map" ] || fail "no module.modulemap installed"
for h in "${headers[@]}"; do
  grep -qF "header \"$(basename "$h")\"" "$map" || fail "module.modulemap leaves out $(basename "$h")"
done
cat >"$work/import.c" <<'EOF'
#pragma clang module import OrvexAR
int main(void) {
    OrvexSettings settings;
    orvex_default_settings(&settings);
    return orvex_version()[0] == '\0' || settings.screenWidth <= 0;
}
EOF
"$clang" -fmodules -fmodule-map-file="$map" -fmodules-cache-path="$work/module-cache" -I"$prefix/include" \
  -Wall -Werror -fsyntax-only "$work/import.c" || fail "clang -fmodules cannot import OrvexAR with the installed module map"
echo "clang imports the module OrvexAR"

# What to ship: every library liborvex.so needs is listed.
ship="$prefix/share/orvex/what-to-ship.txt"
[ -f "$ship" ] || fail "no what-to-ship.txt installed"
for n in $("$objdump" -p "$so" | awk '/NEEDED/ {print $2}'); do
  grep -qF "  $n" "$ship" || fail "what-to-ship.txt does not list $n"
done
echo "what-to-ship.txt lists all $("$objdump" -p "$so" | grep -c NEEDED) libraries liborvex.so needs"
echo "header and export checks passed"
