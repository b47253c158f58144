# Shared by the packaging checks.
fail() { echo "FAIL: $*" >&2; exit 1; }

# Exports the example sheet with the given program, in a home of its own, and
# checks that a graduate of the sheet is on the page.
export_example() {
  local exe=$1 sheet=$2 work=$3
  mkdir -p -m 700 "$work/home"
  HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" \
    XDG_RUNTIME_DIR="$work/home" "$exe" --export-pdf "$work/example.pdf" "$sheet" \
    || fail "$exe could not export $sheet"
  local text
  text=$(pdftotext "$work/example.pdf" -) || fail "pdftotext could not read the exported PDF"
  grep -q "Коваленко" <<<"$text" || fail "the exported PDF lacks the example's graduates"
}

# The MIME type a desktop would give a layout file, with the given data folders.
layout_type() {
  local work=$1 dirs=$2
  mkdir -p "$work/files" "$work/empty-data-home"
  printf '[NonLinesData]\nPageWidth=210\n' > "$work/files/layout.blf"
  XDG_DATA_HOME="$work/empty-data-home" XDG_DATA_DIRS="$dirs" xdg-mime query filetype "$work/files/layout.blf"
}
