#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks it as a Linux desktop
# sees it: the files and where they lie, the menu entry, the AppStream data,
# the layout file type, and the installed program finding its data.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"

# Exactly the program, its data and the desktop files: nothing of the tests or benchmarks.
if ! diff -u "$here/installed-files.txt" <(cd "$prefix" && find . -type f | LC_ALL=C sort); then
  fail "the installed files differ from installed-files.txt"
fi
[ -x "$prefix/bin/dudavavo" ] || fail "the program is not executable"

# Hints pass; errors and warnings do not.
out=$(desktop-file-validate "$prefix/share/applications/ua.org.dudavavo.Dudavavo.desktop") \
  || fail "desktop-file-validate: $out"
if grep -v ': hint: ' <<<"$out" | grep -q .; then fail "desktop-file-validate: $out"; fi
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree"
appstreamcli validate --no-net "$prefix/share/metainfo/ua.org.dudavavo.Dudavavo.metainfo.xml" \
  || fail "appstreamcli validate"

# The layout type resolves once the prefix's MIME database is built, and only then.
update-mime-database "$prefix/share/mime" || fail "update-mime-database"
type=$(layout_type "$work" "$prefix/share:/usr/share")
[ "$type" = application/x-dudavavo-layout ] || fail "a .blf file is '$type' with the installed type"
type=$(layout_type "$work" "/usr/share")
[ "$type" != application/x-dudavavo-layout ] || fail "a .blf resolves without the installed type: the check proves nothing"
# "Open with": the menu entry is the handler of its layout files.
update-desktop-database "$prefix/share/applications" >/dev/null || fail "update-desktop-database"
handler=$(XDG_DATA_HOME="$work/empty-data-home" XDG_DATA_DIRS="$prefix/share" \
  xdg-mime query default application/x-dudavavo-layout)
[ "$handler" = ua.org.dudavavo.Dudavavo.desktop ] || fail "layout files open with '$handler'"

# The installed program, run from the prefix, exports the example sheet it ships with.
version=$("$prefix/bin/dudavavo" --version) || fail "--version failed"
[[ $version == "Dudavavo "* ]] || fail "--version said '$version'"
export_example "$prefix/bin/dudavavo" "$prefix/share/dudavavo/Приклад відомості.xls" "$work"
echo "installed layout, desktop entry, AppStream data, MIME type and export: all good"
