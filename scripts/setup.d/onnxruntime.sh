#!/usr/bin/env bash
# Fetches the ONNX Runtime CPU library (libonnxruntime.so.1) from the npm package
# onnxruntime-node into .deps/onnxruntime. Only the tarball is unpacked: no install script of
# the package runs. The models tests skip their runtime cases when the file is missing.
# Idempotent: a library of the pinned version with the known checksum stays.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
version=1.30.0
sha256=ffb75a925ba05e47b235bb66e3e3911714a80b328a9c9425539feb204aa32a23
dest="$root/.deps/onnxruntime"
lib="$dest/libonnxruntime.so.1"
if [ -f "$lib" ] && [ "$(sha256sum "$lib" | cut -d' ' -f1)" = "$sha256" ]; then
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "onnxruntime-node@$version" >/dev/null)
tarball=$(ls "$work"/onnxruntime-node-*.tgz)
tar -xzf "$tarball" -C "$work" package/bin/napi-v6/linux/x64/libonnxruntime.so.1
got=$(sha256sum "$work/package/bin/napi-v6/linux/x64/libonnxruntime.so.1" | cut -d' ' -f1)
if [ "$got" != "$sha256" ]; then
  echo "onnxruntime: unexpected checksum $got" >&2
  exit 1
fi
mkdir -p "$dest"
install -m 0644 "$work/package/bin/napi-v6/linux/x64/libonnxruntime.so.1" "$lib.new"
mv "$lib.new" "$lib"
echo "$version" > "$dest/VERSION"
echo "onnxruntime: libonnxruntime.so.1 $version in $dest"
