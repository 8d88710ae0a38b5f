# Sourced by the SDK tests: a temporary folder removed at exit, the module installed into a prefix
# there, and the development gateway on a free loopback port with settings that point at it.
#   sdk_install BUILD                      -> $prefix
#   sdk_start_gateway SOURCE GATEWAY CONTENT -> $origin, $port, $settings (the installed development
#                                             settings with the gateway's port)
# SDK_RUN (an array, empty by default) is put in front of the gateway: a cross build's emulator.
work="$(mktemp -d)"
gateway_pid=""
SDK_RUN=()
sdk_cleanup() { [ -n "$gateway_pid" ] && kill "$gateway_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap sdk_cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

sdk_install() {
  prefix="$work/prefix"
  cmake --install "$1" --prefix "$prefix" --component sdk >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
}

sdk_start_gateway() {
  local src="$1" gateway="$2" content="$3"
  bash "$src/scripts/devgateway-certs" "$work/certs" >/dev/null
  "${SDK_RUN[@]}" "$gateway" --config "$src/config/development.json" --port 0 --db "$work/gateway.db" --content-dir "$content" \
    --cert "$work/certs/server.pem" --key "$work/certs/server.key" >"$work/gateway.out" 2>"$work/gateway.log" &
  gateway_pid=$!
  for _ in $(seq 200); do grep -q '^listening' "$work/gateway.out" 2>/dev/null && break; sleep 0.05; done
  origin="$(sed -n 's/^listening //p' "$work/gateway.out" | head -1)"
  [ -n "$origin" ] || { cat "$work/gateway.log"; fail "the development gateway did not start"; }
  port="${origin##*:}"
  settings="$work/settings.json"
  sed "s/127.0.0.1:18443/127.0.0.1:$port/g; s/localhost:18443/localhost:$port/g" "$prefix/share/orvex/config/development.json" >"$settings"
}
