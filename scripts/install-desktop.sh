#!/usr/bin/env bash
# Installs the desktop entry and the application icon for the current user, so the desktop
# lists the program and opens pictures with it. Usage: scripts/install-desktop.sh PATH_TO_LUMARA
# Idempotent; writes only below ${XDG_DATA_HOME:-~/.local/share}.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(realpath "${1:?path of the built lumara}")
[ -x "$bin" ] || { echo "install-desktop: $bin is not an executable" >&2; exit 1; }
share=${XDG_DATA_HOME:-$HOME/.local/share}
id=com.orvane.corvel
apps=$share/applications
icons=$share/icons/hicolor/scalable/apps
mkdir -p "$apps" "$icons"
# The logo of the application record (its string literal pieces joined), as the scalable icon.
awk '/constexpr std::string_view logo =/{on=1; next} on{ if (match($0, /"(.*)"/)) { s=substr($0, RSTART+1, RLENGTH-2); gsub(/\\"/, "\"", s); printf "%s", s } if ($0 ~ /;[[:space:]]*$/) exit }' \
  "$root/src/shell/app_record.cpp" >"$icons/$id.svg.new"
if grep -q '</svg>' "$icons/$id.svg.new"; then mv "$icons/$id.svg.new" "$icons/$id.svg"; else rm -f "$icons/$id.svg.new"; fi
# Exec takes the path quoted as desktop entries require: backslash, double quote,
# dollar and backtick escaped inside double quotes.
exec_path=$(printf '%s' "$bin" | sed -e 's/[\\"`$]/\\\\&/g')
tmp=$(mktemp "$apps/.$id.XXXXXX")
cat >"$tmp" <<DESKTOP
[Desktop Entry]
Type=Application
Version=1.5
Name=Orvane Lumara
GenericName=Photo Editor
Comment=Edit photos and pictures with layers
Exec="$exec_path" %F
Icon=$id
Terminal=false
StartupWMClass=lumara
Categories=Graphics;2DGraphics;RasterGraphics;Photography;
MimeType=image/png;image/jpeg;image/tiff;image/webp;image/gif;image/bmp;image/x-tga;image/heic;image/heif;image/x-exr;image/vnd.radiance;image/vnd.adobe.photoshop;
DESKTOP
chmod 0644 "$tmp"
mv "$tmp" "$apps/$id.desktop"
if command -v update-desktop-database >/dev/null 2>&1; then update-desktop-database -q "$apps" || true; fi
echo "install-desktop: $apps/$id.desktop"
