#!/usr/bin/env bash
# The content generator's packages checked by standard glTF tools (CTest runs both):
#
#   check.sh validate CONTENTGEN WORKDIR            every package of every encoding through the Khronos validator
#   check.sh reencode CONTENTGEN PACKAGEDUMP WORKDIR  the plain packages re-encoded by glTF Transform, read back
#
# Exits 77 (skipped) when the tools are not installed (scripts/install-deps runs `npm ci` here).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ ! -d "$here/node_modules/gltf-validator" ] || [ ! -x "$here/node_modules/.bin/gltf-transform" ] || ! command -v node >/dev/null; then
  echo "glTF tools not installed (run scripts/install-deps, which runs npm ci in tools/gltf-tools): skipped"
  exit 77
fi
mode="$1"; contentgen="$2"; shift 2
# A cross build's programs run through its emulator (ORVEX_EMULATOR, empty natively).
read -r -a emulator <<< "${ORVEX_EMULATOR:-}"
# The packages of the sample content, without the sounds and pictures around them.
only=(--only showcase/sc001 --only showcase/options/tray_marble --only showcase/wishes/wish_xinchun_
      --only fireworks/fw001_ --only fireworks/fw002_ --only fireworks/fw003_ --only fireworks/wishes/wish_jixiang_
      --only fireworks/wishes/wish_xinchun_ --only treasure/palace --only world/ws01_ --only world/ws02_
      --only world/ws03_ --only world/ws04_)
generate() {  # FOLDER [encoding options]
  local out="$1"; shift
  rm -rf "$out"
  "${emulator[@]}" "$contentgen" --out "$out" "${only[@]}" "$@" >/dev/null
  # Both platform names hold the same bytes: one of them is enough.
  find "$out" -name '*_ios.glb' -delete
}
case "$mode" in
  validate)
    work="$1"
    generate "$work/sample"
    generate "$work/plain" --geometry plain --pictures png
    for g in quantize meshopt draco; do generate "$work/$g" --geometry "$g" --pictures webp; done
    node "$here/validate.mjs" "$work/sample" "$work/plain" "$work/quantize" "$work/meshopt" "$work/draco"
    ;;
  reencode)
    dumper="$1"; work="$2"
    generate "$work/plain" --geometry plain --pictures png
    mapfile -t packages < <(find "$work/plain" -name '*.glb' | sort)
    node "$here/reencode.mjs" "$dumper" "$work/reencoded" "${packages[@]}"
    ;;
  *) echo "usage: check.sh validate|reencode ..." >&2; exit 2 ;;
esac
