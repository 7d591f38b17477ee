#!/usr/bin/env bash
# Packs the programs of a built folder as a .deb and checks it as a new user meets it: the package names
# its shared-library dependencies, its desktop entry and AppStream data validate, and the Quillmere
# unpacked from it starts for a fresh HOME through the tips and the splash to its main window, makes the
# per-user database from the template and writes nothing under the unpacked tree.
# Usage: scripts/check-package.sh <build folder>
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")

rm -f "$build"/quillmere_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
deb=$(echo "$build"/quillmere_*.deb)
echo "Package: $deb ($(du -h "$deb" | cut -f1))"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libqt6widgets6 libsqlcipher0 libgumbo1 libxlsxwriter4 libminizip1 libqt6webenginecore6-bin; do
    grep -q "$library" <<<"$depends" || { echo "Depends lacks $library: $depends"; exit 1; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
export HOME=$scratch/home
mkdir -p "$HOME"
unset XDG_DATA_HOME QUILLMERE_HOME
dpkg -x "$deb" "$root"
for file in bin/quillmere lib/quillmere/dravenor share/quillmere/jijindata.rdlc share/quillmere/skin/window.qss \
            share/quillmere/sisisansan.htm "share/quillmere/Quillmere帮助.html" \
            share/icons/hicolor/scalable/apps/quillmere.svg share/icons/hicolor/48x48/apps/quillmere.png; do
    [ -f "$root/usr/$file" ] || { echo "The package lacks /usr/$file"; exit 1; }
done
desktop-file-validate "$root"/usr/share/applications/cn.quillmere.Quillmere.desktop
appstreamcli validate --no-net "$root"/usr/share/metainfo/cn.quillmere.Quillmere.metainfo.xml

listing() { find "$root" -printf '%p %s %T@ %m\n' | sort; }
listing >"$scratch/before"
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
data=$HOME/.local/share/Quillmere
xvfb-run -a -s "-screen 0 1280x1024x24" scripts/first-start.py "$root/usr/bin/quillmere" "$data"
[ -f "$data/jijindata.rdlc" ] && [ "$(head -c 15 "$data/jijindata.rdlc")" != "SQLite format 3" ] ||
    { echo "No encrypted per-user database in $data"; exit 1; }
listing | diff "$scratch/before" - || { echo "Quillmere wrote under its installed tree"; exit 1; }
echo "The unpacked package starts for a new user"
