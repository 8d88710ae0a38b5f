#!/usr/bin/env bash
# java_host.sh SOURCE BUILD DEVGATEWAY CONTENT "SANITIZE_FLAGS" CC
# Installs the module from BUILD into a temporary prefix, builds tests/sdk/java/JavaHost.java against
# the installed orvex.jar alone, and runs it with -Xcheck:jni against the development gateway on
# loopback (the fireworks, then the world window, each with a session hand-over). Fails on the
# host's FAIL and on any warning of the JVM's JNI checks.
set -euo pipefail
src="$1" build="$2" gateway="$3" content="$4" sanitize="$5" cc="$6"
. "$(dirname "$0")/sdk_fixture.sh"

sdk_install "$build"
jar="$prefix/share/orvex/java/orvex.jar"
[ -f "$jar" ] || fail "not installed: share/orvex/java/orvex.jar"
[ -f "$prefix/lib/liborvex_jni.so" ] || fail "not installed: lib/liborvex_jni.so"

# The JNI library exports what the JVM looks up and nothing else, and finds liborvex.so.0 beside it.
others="$(nm -D --defined-only "$prefix/lib/liborvex_jni.so" | awk '{print $NF}' | grep -vE '^(Java_org_orvex_|JNI_OnLoad$)' || true)"
[ -z "$others" ] || fail "liborvex_jni.so exports more than its JNI entry points: $(echo $others | head -c 300)"
objdump -p "$prefix/lib/liborvex_jni.so" | grep -qE 'R(UN)?PATH +\$ORIGIN$' || fail "liborvex_jni.so has no \$ORIGIN run path"

javac -encoding UTF-8 -Xlint:all -Werror -cp "$jar" -d "$work/classes" "$src/tests/sdk/java/JavaHost.java" ||
  fail "the Java host does not compile against the installed orvex.jar"

# The development gateway on a free loopback port; the settings point at it.
sdk_start_gateway "$src" "$gateway" "$content"
field() { python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(d[sys.argv[2]][sys.argv[3]])' "$settings" "$1" "$2"; }

# A sanitizer build of the libraries needs its runtime loaded before the JVM; the JVM uses SIGSEGV
# itself and keeps memory until exit.
env_args=()
if [ -n "$sanitize" ]; then
  env_args=(LD_PRELOAD="$("$cc" -print-file-name=libasan.so)"
            ASAN_OPTIONS="detect_leaks=0:handle_segv=0:allow_user_segv_handler=1:use_sigaltstack=0")
fi
out="$work/java.txt"
env "${env_args[@]}" java -Xcheck:jni -cp "$jar:$work/classes" -Djava.library.path="$prefix/lib" JavaHost \
  --config "$settings" --ca-file "$work/certs/ca.pem" --resources "$prefix/share/orvex/resources" \
  --cache "$work/cache" --user "$(field consts userId):$(field consts token)" \
  --world-user "$(field wwconst userId):$(field wwconst token)" >"$out" 2>&1 || { cat "$out"; fail "the Java host failed"; }
grep -qx PASS "$out" || { cat "$out"; fail "the Java host did not finish"; }
if grep -nE 'WARNING|JNI|FATAL ERROR' "$out" | grep -v '^[0-9]*:host call:'; then
  fail "the JVM's JNI checks warned (above)"
fi
echo "the Java host: $(grep -c '^host call' "$out") host calls, -Xcheck:jni silent"
