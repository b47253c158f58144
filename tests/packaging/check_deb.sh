#!/usr/bin/env bash
# Builds the Debian package, installs it with apt as a school's machine would,
# uses the installed program, removes the package and checks nothing of it is
# left. Changes the machine's own /usr: it runs as root only (CI), and never
# over a dudavavo package someone installed for real.
# Usage: check_deb.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
build=$(cd "$1" && pwd)

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing a package needs root"; exit 77
fi
for tool in apt-get dpkg-deb dpkg-shlibdeps cpack; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
if dpkg-query -W -f='${Status}' dudavavo 2>/dev/null | grep -q 'ok installed'; then
  echo "SKIP: a dudavavo package is installed on this machine; it is not replaced by a test"; exit 77
fi

work=$(mktemp -d)
installed=0
cleanup() {
  [ "$installed" = 0 ] || DEBIAN_FRONTEND=noninteractive apt-get purge -y dudavavo >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
export DEBIAN_FRONTEND=noninteractive

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null || fail "cpack -G DEB failed"
debs=("$work"/deb/dudavavo_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single dudavavo_*.deb"
deb=${debs[0]}

# The version is the program's own, with a Debian revision.
program_version=$("$build/dudavavo" --version | awk '{print $2}')
deb_version=$(dpkg-deb -f "$deb" Version)
[[ "$program_version" == "${deb_version%-*}".* || "$program_version" == "${deb_version%-*}" ]] \
  || fail "package version $deb_version does not match the program's $program_version"
[[ "$deb_version" == *-1 ]] || fail "package version $deb_version has no Debian revision"
# Nothing outside the prefix.
outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
# Library dependencies computed by dpkg-shlibdeps, with versions; run-time ones named.
depends=$(dpkg-deb -f "$deb" Depends)
for dep in 'libqt6widgets6 (>=' 'libqt6printsupport6 (>=' 'libzip4 (>=' 'libsodium23 (>=' 'libc6 (>=' \
           fonts-liberation2 libqt6svg6 libqt6sql6-sqlite; do
  [[ "$depends" == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done

apt-get install -y "$deb" >"$work/apt-install.log" 2>&1 || { cat "$work/apt-install.log"; fail "apt-get install"; }
installed=1
files=$(dpkg -L dudavavo)

[ "$(command -v dudavavo)" = /usr/bin/dudavavo ] || fail "dudavavo is not /usr/bin/dudavavo"
version=$(dudavavo --version) || fail "the installed program's --version failed"
[ "$version" = "Dudavavo $program_version" ] || fail "the installed program says '$version'"
export_example /usr/bin/dudavavo "/usr/share/dudavavo/Приклад відомості.xls" "$work"
# In the menu, and the system's MIME database knows layouts (the package's triggers ran).
[ -f /usr/share/applications/ua.org.dudavavo.Dudavavo.desktop ] || fail "no menu entry"
type=$(layout_type "$work" /usr/local/share:/usr/share)
[ "$type" = application/x-dudavavo-layout ] || fail "an installed system calls a .blf '$type'"

apt-get purge -y dudavavo >"$work/apt-purge.log" 2>&1 || { cat "$work/apt-purge.log"; fail "apt-get purge"; }
installed=0
left=""
while IFS= read -r path; do
  [ -n "$path" ] || continue
  # Shared folders (/usr/share/icons/...) stay; every file and folder of our own goes.
  if [ -f "$path" ] || [ -L "$path" ]; then left+="$path"$'\n'; fi
done <<<"$files"
[ ! -e /usr/share/dudavavo ] || left+="/usr/share/dudavavo"$'\n'
[ -z "$left" ] || fail "left behind after removal: $left"
type=$(layout_type "$work" /usr/local/share:/usr/share)
[ "$type" != application/x-dudavavo-layout ] || fail "the MIME type outlived the package"
echo "package $deb_version built, installed, used and removed cleanly"
