#!/usr/bin/env bash
# Fetches the line icons the program embeds (lucide-static, ISC licence) into .deps/icons.
# The build embeds every .svg found there; without the folder it embeds a placeholder icon.
# Idempotent: a complete folder for the pinned version is left as it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
version=1.94.0
dest="$root/.deps/icons"
stamp="$dest/.version"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
( cd "$work" && npm pack --silent "lucide-static@$version" >/dev/null )
tar -xzf "$work"/lucide-static-*.tgz -C "$work"
rm -rf "$dest.new"
mkdir -p "$dest.new"
cp "$work"/package/icons/*.svg "$dest.new/"
[ -f "$work/package/LICENSE" ] && cp "$work/package/LICENSE" "$dest.new/LICENSE"
echo "$version" > "$dest.new/.version"
rm -rf "$dest"
mv "$dest.new" "$dest"
echo "icons: lucide-static $version in $dest"
