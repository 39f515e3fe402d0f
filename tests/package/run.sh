#!/usr/bin/env bash
# The release files: makes them with scripts/package.sh, then checks the package
# with lintian, its software-centre entry and desktop entry with their validators,
# its contents against the install tree and its dependencies against the libraries
# the program links, the program unpacked from it (its version, and its window
# under $DISPLAY), one version everywhere, the changelog against NEWS.md, and the
# web archive. The release files are made under a umask that lets the group
# write, as on a shared machine, and nothing they hold may be written by any but
# its owner. Session files have their MIME type, opened by duvo --replay.
#
#     bash tests/package/run.sh        (scripts/test.sh runs it under its Xvfb)
#
# Ends on one line in the form of CTest's summary.
set -uo pipefail
cd "$(dirname "$0")/../.."
passed=0
failed=0
check() { # NAME COMMAND...: runs one check, its output shown only when it fails
  local name="$1" out
  shift
  if out="$("$@" 2>&1)"; then
    passed=$((passed + 1))
    echo "ok      $name"
  else
    failed=$((failed + 1))
    echo "FAILED  $name"
    printf '%s\n' "$out" | sed 's/^/    /'
  fi
}
summary() {
  local total=$((passed + failed))
  echo "$(( total ? 100 * passed / total : 0 ))% tests passed, $failed tests failed out of $total"
}

project_version="$(sed -n 's/^project(duvo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
arch="$(dpkg --print-architecture)"
deb="out/duvo_${project_version}_${arch}.deb"
web_archive="out/duvo-web-$project_version.tar.gz"
web_option=()
command -v emcc >/dev/null || web_option=(--no-web)
rm -f "$deb" "$web_archive"
if ! (umask 002 && bash scripts/package.sh "${web_option[@]}"); then
  failed=1
  summary
  exit 1
fi
check "package named with the project's version" test -f "$deb"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp/unpacked"

# Nothing at all, down to the pedantic notes. As root lintian only adds that it
# would rather not run as root, which is no finding about the package.
lintian_clean() {
  local out
  out="$(lintian --pedantic --display-info --display-experimental "$1" 2>&1 |
         grep -vx 'running with root privileges is not recommended!')"
  [ -z "$out" ] || { echo "$out"; return 1; }
}
check "lintian reports nothing" lintian_clean "$deb"

metainfo="$tmp/unpacked/usr/share/metainfo/org.example.duvo.metainfo.xml"
# The whole tree, so that the entry's desktop entry is looked for in it too.
appstream_clean() {
  local out
  out="$(appstreamcli validate-tree --no-net --pedantic "$1" 2>&1)" || { echo "$out"; return 1; }
  ! grep -E '^ *[EWIP]: ' <<<"$out" || { echo "$out"; return 1; }
}
check "appstreamcli validate-tree --no-net reports nothing" appstream_clean "$tmp/unpacked"
desktop_clean() {
  local out
  out="$(desktop-file-validate "$1" 2>&1)" && [ -z "$out" ] || { echo "$out"; return 1; }
}
applications="$tmp/unpacked/usr/share/applications"
check "desktop-file-validate reports nothing" desktop_clean "$applications/duvo.desktop"
check "desktop-file-validate reports nothing of the replay's entry" desktop_clean \
  "$applications/duvo-replay.desktop"
# What the software centre says the package provides, it provides: the program,
# and the types its desktop entries open (the pictures, and sessions replayed).
entry_provides() {
  local binary types opened
  for binary in $(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$metainfo"); do
    [ -x "$tmp/unpacked/usr/bin/$binary" ] || { echo "no program usr/bin/$binary"; return 1; }
  done
  types="$(sed -n 's:.*<mediatype>\(.*\)</mediatype>.*:\1:p' "$metainfo" | sort)"
  opened="$(sed -n 's/^MimeType=//p' "$applications/duvo.desktop" "$applications/duvo-replay.desktop" |
            tr ';' '\n' | sed '/^$/d' | sort)"
  [ -n "$types" ] && [ "$types" = "$opened" ] ||
    { echo "the entry's types:" $types; echo "the desktop entry's:" $opened; return 1; }
}
check "the software centre's entry names the program and the types it opens" entry_provides

# Every file a plain install of the same build holds, its man page gzipped.
contents_hold_install() {
  DESTDIR="$tmp/install" cmake --install build-package >/dev/null || return 1
  (cd "$tmp/install" && find . -type f -o -type l) | sed 's:^\./::; s:\(/man/man[0-9]/.*\.[0-9]\)$:\1.gz:' |
    sort >"$tmp/install.list"
  dpkg-deb --contents "$deb" | awk '{ print $6 }' | sed 's:^\./::' | sort >"$tmp/deb.list"
  [ -s "$tmp/install.list" ] || { echo "the install tree is empty"; return 1; }
  local missing
  missing="$(comm -23 "$tmp/install.list" "$tmp/deb.list")"
  [ -z "$missing" ] || { echo "the package lacks:"; echo "$missing"; return 1; }
  grep -qx usr/share/doc/duvo/changelog.gz "$tmp/deb.list" || { echo "no changelog"; return 1; }
}
check "the package holds every file of the install tree" contents_hold_install

printed_version() {
  local out
  out="$("$tmp/unpacked/usr/bin/duvo" --version)" || return 1
  [ "$out" = "duvo $project_version" ] || { echo "printed '$out', not 'duvo $project_version'"; return 1; }
}
check "the unpacked program prints the project's version" printed_version

# Each shared library the program links by name comes from a package that the
# control file's Depends names, so installing the package brings them all.
depends_name_libraries() {
  local program="$tmp/unpacked/usr/bin/duvo" field depends library path owner missing=""
  field="$(dpkg-deb -f "$deb" Depends)"
  depends=" $(sed 's/([^)]*)//g; s/[,|]/ /g' <<<"$field") "
  for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path="$(ldd "$program" | awk -v name="$library" '$1 == name { print $3 }')"
    # Under the merged /usr the package may list the file by either path.
    owner="$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null)"
    owner="${owner%%:*}"
    [ -n "$owner" ] && [[ "$depends" == *" $owner "* ]] || missing+=" $library (${owner:-no package})"
  done
  [ -z "$missing" ] || { echo "Depends: $field; it lacks the package of$missing"; return 1; }
}
check "Depends names the package of every library the program links" depends_name_libraries

# Started from a folder without pictures, it finds its own beside it in the
# unpacked tree and opens its window on the title; then it is ended as a desktop
# session ends it.
starts_window() {
  [ -n "${DISPLAY:-}" ] || { echo "no DISPLAY (scripts/test.sh starts Xvfb)"; return 1; }
  mkdir -p "$tmp/elsewhere" "$tmp/state"
  (cd "$tmp/elsewhere" && exec env XDG_STATE_HOME="$tmp/state" "$tmp/unpacked/usr/bin/duvo" \
     >"$tmp/duvo.log" 2>&1) &
  local pid=$! window="" i
  for i in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    window="$(xdotool search --onlyvisible --pid "$pid" --name '^duvo$' 2>/dev/null | head -n 1)"
    [ -z "$window" ] || break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    kill "$pid" 2>/dev/null
    wait "$pid"
    echo "no window named duvo within 20 s (status $?):"
    cat "$tmp/duvo.log"
    return 1
  fi
  kill -TERM "$pid"
  for i in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    echo "still running 10 s after SIGTERM"
    return 1
  fi
  wait "$pid"
  local status=$?
  [ "$status" -eq 0 ] || { echo "ended with status $status:"; cat "$tmp/duvo.log"; return 1; }
}
check "the unpacked program opens its window" starts_window

# The run above left its session: the package's MIME entry, with the system's own,
# tells it a duvo session by its first bytes under any name, and by .duvo; the
# entry that opens the type replays it.
session_type() {
  local session mime="$tmp/mime" name type
  session="$(find "$tmp/state/duvo/sessions" -name '*.duvo' -type f | head -n 1)"
  [ -n "$session" ] || { echo "the window's run left no session"; return 1; }
  mkdir -p "$mime/mime/packages"
  cp /usr/share/mime/packages/freedesktop.org.xml "$tmp/unpacked/usr/share/mime/packages/duvo.xml" \
    "$mime/mime/packages/" || return 1
  update-mime-database "$mime/mime" || return 1
  cp "$session" "$tmp/painting"
  printf 'not yet\n' >"$tmp/empty.duvo"
  for name in "$tmp/painting" "$session" "$tmp/empty.duvo"; do
    type="$(XDG_DATA_HOME="$mime" XDG_DATA_DIRS="$mime" gio info -a standard::content-type "$name" |
            sed -n 's/^ *standard::content-type: //p')"
    [ "$type" = application/x-duvo-session ] || { echo "$name is '$type'"; return 1; }
  done
  grep -qx 'MimeType=application/x-duvo-session;' "$applications/duvo-replay.desktop" &&
    grep -qx 'Exec=duvo --replay %f' "$applications/duvo-replay.desktop" ||
    { echo "no entry opens the type with duvo --replay"; return 1; }
}
check "session files have their type, opened by duvo --replay" session_type

# That session, named where a picture would be, replays in the window and holds its
# last frame, its title saying so, until Escape.
replays_named_session() {
  [ -s "$tmp/painting" ] || { echo "no session kept by the window's run"; return 1; }
  (cd "$tmp/elsewhere" && exec env XDG_STATE_HOME="$tmp/state" "$tmp/unpacked/usr/bin/duvo" \
     "$tmp/painting" >"$tmp/replay.log" 2>&1) &
  local pid=$! window="" i status
  for i in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    window="$(xdotool search --onlyvisible --pid "$pid" --name 'ended \(Escape closes\)' 2>/dev/null |
              head -n 1)"
    [ -z "$window" ] || break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid"
    echo "no replay window holding its end within 20 s:"
    cat "$tmp/replay.log"
    return 1
  fi
  xdotool key --window "$window" Escape 2>/dev/null
  for i in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; echo "Escape did not close it"; return 1; }
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || { echo "ended with status $status:"; cat "$tmp/replay.log"; return 1; }
}
check "the unpacked program replays a session named as a picture" replays_named_session

# The thumbnailer entry runs the unpacked program as a file manager runs it, for a
# PCX picture and the session; a file that is neither gives status 2 and nothing.
thumbnails() {
  local entry="$tmp/unpacked/usr/share/thumbnailers/duvo.thumbnailer" exec input out
  [ -f "$entry" ] || { echo "no usr/share/thumbnailers/duvo.thumbnailer"; return 1; }
  grep -qx 'MimeType=image/x-pcx;image/vnd.zbrush.pcx;application/x-duvo-session;' "$entry" ||
    { echo "the entry's types:"; grep MimeType "$entry"; return 1; }
  exec="$(sed -n 's/^Exec=duvo //p' "$entry")"
  [ -n "$exec" ] || { echo "the entry runs no duvo"; return 1; }
  for input in "$tmp/unpacked/usr/share/duvo/duvo02.chk" "$tmp/painting"; do
    out="$tmp/thumb-$(basename "$input").png"
    # %i the input, %o the output, %s the size.
    eval "set -- $(sed "s|%i|'$input'|; s|%o|'$out'|; s|%s|128|" <<<"$exec")"
    "$tmp/unpacked/usr/bin/duvo" "$@" || { echo "status $? for $input"; return 1; }
    # The PNG's header: width 128, height 96.
    [ "$(od -An -tx1 -j16 -N8 "$out" | tr -d ' ')" = 0000008000000060 ] ||
      { echo "$out is not a PNG 128 x 96"; return 1; }
  done
  printf 'not a picture\n' >"$tmp/text.pcx"
  "$tmp/unpacked/usr/bin/duvo" --thumbnail "$tmp/text.pcx" "$tmp/thumb-text.png" 128 2>/dev/null
  [ $? -eq 2 ] && [ ! -e "$tmp/thumb-text.png" ] || { echo "a text file was made a thumbnail"; return 1; }
}
check "the thumbnailer entry makes thumbnails of a PCX picture and a session" thumbnails

# The version printed, the man page's header, the entry's newest release and
# NEWS.md's newest heading.
one_version() {
  local printed man release news
  printed="$("$tmp/unpacked/usr/bin/duvo" --version)"
  printed="${printed#duvo }"
  man="$(zcat "$tmp/unpacked/usr/share/man/man1/duvo.1.gz" | sed -n '1s/^\.TH .* "duvo \([^"]*\)".*/\1/p')"
  release="$(grep -m 1 -o '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)"
  news="$(grep -m 1 '^## ' NEWS.md | awk '{ print $2 }')"
  echo "printed $printed, man page $man, metainfo $release, NEWS.md $news"
  [ "$printed" = "$man" ] && [ "$man" = "$release" ] && [ "$release" = "$news" ]
}
check "one version: printed, man page, metainfo, NEWS.md" one_version

# The changelog holds every version of NEWS.md on its day, with its items' words
# (re-wrapped, without the backquotes) in order, and nothing else.
changelog_is_news() {
  local changelog="$tmp/unpacked/usr/share/doc/duvo/changelog.gz"
  zcat "$changelog" | awk '
    /^duvo \(/ { print "version " substr($2, 2, length($2) - 2); next }
    /^ -- / { sub(/^ -- .*>  /, ""); print "day " $0; next }
    { sub(/^  \* /, "* "); for (i = 1; i <= NF; i++) print $i }' |
    while read -r word rest; do
      if [ "$word" = day ]; then echo "day $(TZ=UTC date -d "$rest" +%F)"; else echo "$word${rest:+ $rest}"; fi
    done >"$tmp/changelog.words"
  awk '
    function close_day() { if (day != "") print "day " day; day = "" }
    /^## / { close_day(); print "version " $2; day = $NF; next }
    day == "" { next }
    { gsub(/`/, ""); sub(/^- /, "* "); for (i = 1; i <= NF; i++) print $i }
    END { close_day() }' NEWS.md >"$tmp/news.words"
  diff "$tmp/news.words" "$tmp/changelog.words" | head -n 20
  [ "${PIPESTATUS[0]}" -eq 0 ]
}
check "the changelog holds NEWS.md's versions, days and items" changelog_is_news

# Entries of a tar listing (tar -tv) that the group or others may write; a symbolic
# link's own mode is no one's to use. (The package's own modes are lintian's to see.)
writable_entries() {
  awk 'substr($1, 1, 1) != "l" && (substr($1, 6, 1) == "w" || substr($1, 9, 1) == "w")'
}
web_archive_whole() {
  local top="duvo-web-$project_version" part
  tar -tzf "$web_archive" | sort >"$tmp/web.list" || return 1
  for part in index.html page.js page.css duvo.js duvo.wasm duvo01.chk duvo02.chk duvo.png \
              screenshot.png; do
    grep -qx "$top/$part" "$tmp/web.list" || { echo "the web archive lacks $top/$part"; return 1; }
  done
  tar -xzOf "$web_archive" "$top/index.html" | grep -q ">duvo $project_version<" ||
    { echo "the page does not show version $project_version"; return 1; }
  local bad
  bad="$(tar -tvzf "$web_archive" | writable_entries)"
  [ -z "$bad" ] || { echo "writable by the group or others:"; echo "$bad"; return 1; }
}
if [ ${#web_option[@]} -eq 0 ]; then
  check "the web archive holds the site, showing the version, written by its owner alone" \
    web_archive_whole
else
  echo "skipped the web archive: emcc is missing"
fi

summary
[ "$failed" -eq 0 ]
