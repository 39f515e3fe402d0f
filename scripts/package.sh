#!/usr/bin/env bash
# Makes duvo's release files in out/:
#   duvo_VERSION_ARCH.deb     the Debian package (sudo apt install ./out/duvo_...deb)
#   duvo-web-VERSION.tar.gz   the web site, a folder of static files for any host
# The package is a release build installed under /usr (build-package/), with
# Debian's build flags, stripped as Debian strips, its man page and changelog
# gzipped and its dependencies read off the program's shared libraries.
#   --no-web    makes the package only (the web site needs emscripten)
set -euo pipefail
cd "$(dirname "$0")/.."
web=1
while [ $# -gt 0 ]; do
  case "$1" in
    --no-web) web=0; shift ;;
    *) echo "package.sh: unknown option $1 (use --no-web)" >&2; exit 2 ;;
  esac
done
# dpkg-dev brings the build flags and dpkg-shlibdeps.
bash scripts/deps.sh --build dpkg-dev
mkdir -p out

# A build of its own: the installed program looks for its pictures under the
# prefix it was configured with, and only the program itself is built, with every
# hardening Debian's build flags offer.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DDUVO_TESTS=OFF -DDUVO_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build build-package --target duvo -j"$(nproc)"
# The version is the one the program prints, set once in CMakeLists.txt.
version="$(./build-package/duvo --version)"
version="${version#duvo }"
arch="$(dpkg --print-architecture)"

# The install tree, where dpkg-shlibdeps expects a package's files: debian/duvo.
work="build-package/deb"
root="$work/debian/duvo"
rm -rf "$work"
mkdir -p "$root"
DESTDIR="$PWD/$root" cmake --install build-package --strip >/dev/null
strip --remove-section=.comment --remove-section=.note --strip-unneeded "$root/usr/bin/duvo"
gzip -9n "$root/usr/share/man/man1/duvo.1"

# The changelog, Debian's form of NEWS.md: one entry a version, items re-wrapped.
maintainer="The duvo developers <duvo@example.org>"
doc="$root/usr/share/doc/duvo"
mkdir -p "$doc"
awk -v who="$maintainer" '
  function flush_item() {
    if (item == "") return
    gsub(/`/, "", item)
    n = split(item, words, " "); line = "  *"
    for (i = 1; i <= n; i++) {
      if (length(line) + 1 + length(words[i]) > 78) { print line; line = "   " }
      line = line " " words[i]
    }
    print line; item = ""
  }
  function close_entry() {
    flush_item()
    if (ver == "") return
    cmd = "LC_ALL=C TZ=UTC date -R -d " day; cmd | getline stamp; close(cmd)
    print ""; print " -- " who "  " stamp
  }
  /^## / {
    close_entry()
    if (ver != "") print ""
    ver = $2; day = $NF
    print "duvo (" ver ") unstable; urgency=medium"; print ""
    next
  }
  ver != "" && /^- / { flush_item(); item = substr($0, 3); next }
  ver != "" && /^  +[^ ]/ && item != "" { sub(/^ +/, ""); item = item " " $0; next }
  END { close_entry() }
' NEWS.md | gzip -9n >"$doc/changelog.gz"
changelog_version="$(zcat "$doc/changelog.gz" | sed -n '1s/^duvo (\(.*\)).*/\1/p')"
if [ "$changelog_version" != "$version" ]; then
  echo "package.sh: NEWS.md's newest version is '$changelog_version', the program's $version" >&2
  exit 1
fi

# Every file readable, the program and the folders also searchable.
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/bin/duvo"

# The control file, with the libraries' packages that the program needs.
mkdir -p "$work/debian" "$root/DEBIAN"
printf 'Source: duvo\n\nPackage: duvo\nArchitecture: any\n' >"$work/debian/control"
depends="$(cd "$work" && dpkg-shlibdeps -O -edebian/duvo/usr/bin/duvo)"
depends="${depends#shlibs:Depends=}"
installed_size="$(du -sk --apparent-size "$root/usr" | cut -f1)"
cat >"$root/DEBIAN/control" <<EOF
Package: duvo
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $installed_size
Depends: $depends
Section: graphics
Priority: optional
Description: small paint program with sprays, stamps and bubbles
 duvo paints on a canvas of 320 by 240 pixels in 256 colours, shown in a
 window at the largest whole scale that fits the screen.
 .
 It has fifteen brushes (sprays, one with drips, stamps, a freehand line,
 bubbles, speckles and blocks) and a colour picker that takes colours from a
 palette panel or from the picture itself, all driven by the mouse from menu
 strips at the bottom of the canvas.
 .
 Pictures load and save as PCX, PNG or GIF files, every step can be undone,
 and a canvas with unsaved work is kept when duvo ends.
 .
 Every run is recorded: duvo --replay plays a painting again exactly as it
 was made and duvo --timelapse makes an animated GIF of it. The same program
 is also built as a web page that works offline on phones and tablets.
EOF
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
deb="out/duvo_${version}_${arch}.deb"
dpkg-deb --root-owner-group --build "$root" "$deb" >/dev/null
echo "package: $deb"

# The web site as one archive, its files under duvo-web-VERSION/.
if [ "$web" -eq 1 ]; then
  bash scripts/web.sh --build-only >/dev/null
  site_version="$(sed -n 's:.*<span id="about">duvo \(.*\)</span>.*:\1:p' build-web/site/index.html)"
  if [ "$site_version" != "$version" ]; then
    echo "package.sh: the web page says version '$site_version', the program $version" >&2
    exit 1
  fi
  tarball="out/duvo-web-$version.tar.gz"
  tar --sort=name --owner=0 --group=0 --numeric-owner --mode=u+rw,go+r,go-w \
    --transform "s,^site,duvo-web-$version," -C build-web -czf "$tarball" site
  echo "web site: $tarball"
else
  echo "web site: skipped (--no-web)"
fi
