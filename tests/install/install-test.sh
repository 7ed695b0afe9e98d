#!/usr/bin/env bash
# The installed program, checked from outside:
#   install-test.sh layout  BUILD   install into a temporary prefix; the layout, the desktop
#                                   file (desktop-file-validate) and the manual page (man -l)
#   install-test.sh viewer  BUILD   the installed quillet run headless on a corpus book
#                                   (QUILLET_CORPUS): it finds its skin, shows what a portable
#                                   copy shows, and keeps settings and history in the user's
#                                   configuration folder; the portable copy keeps them beside
#                                   itself
#   install-test.sh package BUILD   the Debian package: built by CPack, its contents listed and
#                                   checked, its dependencies
# Exit status 77: skipped (says why).
set -uo pipefail

mode=${1:?mode}
build=$(cd "${2:?build folder}" && pwd)

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
skip() {
  echo "SKIPPED: $*"
  exit 77
}
finish() {
  if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

work=$(mktemp -d "${TMPDIR:-/tmp}/quillet-install.XXXXXX")
# Other users (the unprivileged run below) must reach the prefix.
chmod 0755 "$work"
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  # The installed program folder is read-only; give it back its write bit to remove it.
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

prefix=$work/prefix
install_into() {
  if ! cmake --install "$build" --prefix "$1" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install into $1" >&2
    exit 1
  fi
}

mode_of() { stat -c %a "$1"; }

case "$mode" in
layout)
  install_into "$prefix"
  for file in bin/quillet bin/quillet-render lib/quillet/quillet share/quillet/Quillet.wad \
    share/man/man1/quillet.1.gz share/applications/quillet.desktop \
    share/icons/hicolor/scalable/apps/quillet.svg share/quillet/library/en/messages.xml; do
    [ -e "$prefix/$file" ] || fail "$file is not installed (or a link that leads nowhere)"
  done
  [ -x "$prefix/bin/quillet-render" ] || fail "bin/quillet-render is not executable"
  # The program and its skin are found through links that stay right wherever the prefix is.
  [ "$(readlink "$prefix/bin/quillet")" = ../lib/quillet/quillet ] ||
    fail "bin/quillet is not the relative link ../lib/quillet/quillet"
  [ "$(readlink -f "$prefix/lib/quillet/Quillet.wad")" = "$(readlink -f "$prefix/share/quillet/Quillet.wad")" ] ||
    fail "lib/quillet/Quillet.wad does not lead to share/quillet/Quillet.wad"
  cmp -s "$prefix/share/quillet/Quillet.wad" "$build/bin/Quillet.wad" ||
    fail "the installed skin is not the one the build made"
  [ "$(mode_of "$prefix/lib/quillet")" = 555 ] ||
    fail "program folder has mode $(mode_of "$prefix/lib/quillet"), not 555"
  "$prefix/bin/quillet-render" info /nonexistent.djvu >/dev/null 2>&1
  [ $? -ne 127 ] || fail "installed quillet-render does not start"

  # Installing again over the read-only program folder works and leaves it read-only.
  install_into "$prefix"
  [ "$(mode_of "$prefix/lib/quillet")" = 555 ] || fail "program folder writable after reinstall"

  # A staged install (DESTDIR) puts everything under the stage and nothing in the prefix.
  if ! DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/quillet-test >/dev/null 2>&1; then
    fail "staged install"
  fi
  [ -e "$work/stage/opt/quillet-test/lib/quillet/quillet" ] || fail "DESTDIR is not honoured"
  [ ! -e /opt/quillet-test ] || fail "a staged install wrote into the real prefix"

  # The desktop file: valid, for both DjVu types, starting the installed program with a file.
  desktop=$prefix/share/applications/quillet.desktop
  if ! out=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$out" ]; then
    fail "desktop-file-validate: $out"
  fi
  mime=$(sed -n 's/^MimeType=//p' "$desktop")
  for type in image/vnd.djvu image/x-djvu; do
    [[ ";$mime" == *";$type;"* ]] || fail "desktop file lacks MIME type $type ($mime)"
  done
  grep -qx 'Exec=quillet %f' "$desktop" || fail "desktop file does not run 'quillet %f'"

  # The manual page renders without warnings and says where the files live.
  manual=$prefix/share/man/man1/quillet.1.gz
  page=$(MANWIDTH=80 man --warnings -l "$manual" 2>"$work/man.err" | col -b)
  [ -s "$work/man.err" ] && fail "man -l warns: $(cat "$work/man.err")"
  for text in "quillet - read DjVu books" "SYNOPSIS" "--home DIR" "XDG_CONFIG_HOME" \
    ".config/quillet/" "Quillet.cfg" "Quillet.ini" "Field menu"; do
    grep -qF -- "$text" <<<"$page" || fail "manual page does not render \"$text\""
  done
  finish
  ;;

viewer)
  [ -x "$build/bin/quillet" ] || skip "no quillet program in $build/bin yet"
  [ -n "${QUILLET_CORPUS:-}" ] || skip "QUILLET_CORPUS is not set"
  book=$QUILLET_CORPUS/DjVu3Spec_5-10.djvu
  [ -r "$book" ] || skip "no $book"
  install_into "$prefix"

  # Two taps on the next-page icon, then a picture of the screen.
  script() {
    printf 'wait 200\n'
    printf 'stylus down 84 307\nwait 20\nstylus up 84 307\nwait 200\n%.0s' 1 2
    printf 'screenshot %s\nquit\n' "$1"
  }
  # run NAME: a fresh home folder $work/NAME with the script in it; the rest of the
  # arguments run there.
  run() {
    local name=$1
    shift
    mkdir -p "$work/$name"
    script "$work/$name/screen.png" >"$work/$name/script"
    (cd "$work/$name" && "$@" --headless --script "$work/$name/script" "$book") \
      >"$work/$name/out" 2>&1 || fail "$name: quillet ended with $?: $(tail -3 "$work/$name/out")"
  }
  page_in() { sed -n 's/^[[:space:]]*CurrentPage //p' "$1" 2>/dev/null; }
  before=$(ls -A "$prefix/lib/quillet")

  # The installed program with XDG_CONFIG_HOME set.
  run xdg env HOME="$work/xdg" XDG_CONFIG_HOME="$work/xdg/config" "$prefix/bin/quillet"
  config=$work/xdg/config/quillet
  [ "$(page_in "$config/Quillet.ini")" = 2 ] ||
    fail "installed: no history with page 3 in $config (got '$(page_in "$config/Quillet.ini")')"
  [ "$(mode_of "$config")" = 700 ] || fail "$config has mode $(mode_of "$config"), not 700"
  [ "$(ls -A "$prefix/lib/quillet")" = "$before" ] || fail "the program wrote into its folder"

  # Without XDG_CONFIG_HOME: ~/.config/quillet.
  run home env -u XDG_CONFIG_HOME HOME="$work/home" "$prefix/bin/quillet"
  [ "$(page_in "$work/home/.config/quillet/Quillet.ini")" = 2 ] ||
    fail "installed without XDG_CONFIG_HOME: no history in ~/.config/quillet"

  # A portable copy (a writable folder with the program and its skin) keeps its files.
  mkdir -p "$work/portable/program"
  cp "$build/bin/quillet" "$build/bin/Quillet.wad" "$work/portable/program/"
  run portable env HOME="$work/portable" XDG_CONFIG_HOME="$work/portable/config" \
    "$work/portable/program/quillet"
  [ "$(page_in "$work/portable/program/Quillet.ini")" = 2 ] ||
    fail "portable copy: no history beside the program"
  [ ! -e "$work/portable/config" ] || fail "portable copy: wrote into XDG_CONFIG_HOME"

  # The installed program found its skin: it shows what the portable copy shows, and the
  # picture is not the bare screen of a program without skin.
  for name in xdg home portable; do
    [ -s "$work/$name/screen.png" ] || fail "$name: no screenshot"
  done
  cmp -s "$work/xdg/screen.png" "$work/portable/screen.png" ||
    fail "installed and portable copies show different screens"
  mkdir -p "$work/bare"
  run bare env HOME="$work/bare" "$build/bin/quillet" --home "$work/bare"
  cmp -s "$work/bare/screen.png" "$work/portable/screen.png" &&
    fail "the screen with a skin equals the screen without one; the comparison proves nothing"

  # An unprivileged user of the installed program (when the test runs as root).
  if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null; then
    mkdir -p "$work/user"
    chown nobody "$work/user"
    script "$work/user/screen.png" >"$work/user/script"
    (cd "$work/user" && setpriv --reuid=nobody --regid=nogroup --clear-groups \
      env -u XDG_CONFIG_HOME HOME="$work/user" "$prefix/bin/quillet" \
      --headless --script "$work/user/script" "$book") >"$work/user/out" 2>&1 ||
      fail "unprivileged run ended with $?: $(tail -3 "$work/user/out")"
    [ "$(stat -c %U "$work/user/.config/quillet/Quillet.ini" 2>/dev/null)" = nobody ] ||
      fail "unprivileged run: no history of its own in ~/.config/quillet"
    cmp -s "$work/user/screen.png" "$work/portable/screen.png" ||
      fail "unprivileged run shows a different screen"
  fi
  finish
  ;;

package)
  command -v cpack >/dev/null || skip "no cpack"
  command -v dpkg-deb >/dev/null || skip "no dpkg-deb"
  if ! (cd "$build" && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack" >&2
    exit 1
  fi
  debs=("$work"/package/quillet_*.deb)
  deb=${debs[0]}
  [ -e "$deb" ] || {
    echo "FAIL: cpack made no quillet_*.deb" >&2
    exit 1
  }
  echo "== $(basename "$deb")"
  dpkg-deb --info "$deb"
  echo "== contents"
  dpkg-deb --contents "$deb" | tee "$work/contents"
  has() { grep -qE -- "$1" "$work/contents" || fail "package: no $2"; }
  has '^lrwxrwxrwx .* \./usr/bin/quillet -> \.\./lib/quillet/quillet$' "bin/quillet link"
  has '^-rwxr-xr-x .* \./usr/bin/quillet-render$' "quillet-render"
  has '^dr-xr-xr-x .* \./usr/lib/quillet/$' "read-only program folder"
  has '^-rwxr-xr-x .* \./usr/lib/quillet/quillet$' "program"
  has '^lrwxrwxrwx .* \./usr/lib/quillet/Quillet\.wad -> \.\./\.\./share/quillet/Quillet\.wad$' "skin link"
  has '^-rw-r--r-- .* \./usr/share/quillet/Quillet\.wad$' "skin"
  has '\./usr/share/man/man1/quillet\.1\.gz$' "manual page"
  has '\./usr/share/applications/quillet\.desktop$' "desktop file"
  owners=$(awk '{print $2}' "$work/contents" | sort -u)
  [ "$owners" = root/root ] || fail "package: files owned by $owners, not root/root"
  depends=$(dpkg-deb --field "$deb" Depends)
  for library in libdjvulibre21 libpng16-16 libsdl2-2.0-0 libvorbisidec1 libstdc++6; do
    [[ "$depends" == *"$library "* ]] || fail "package does not depend on $library ($depends)"
  done
  [ "$(dpkg-deb --field "$deb" Package)" = quillet ] || fail "package name"
  # The package's own files unpack to a tree in which the program starts.
  dpkg-deb -x "$deb" "$work/unpacked"
  "$work/unpacked/usr/bin/quillet" --version | grep -q '^quillet ' ||
    fail "the packaged quillet does not start"
  finish
  ;;

*)
  echo "usage: install-test.sh layout|viewer|package BUILD" >&2
  exit 2
  ;;
esac
