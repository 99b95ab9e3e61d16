#!/usr/bin/env bash
# Installs what the launcher needs and is not on the machine yet, and nothing
# else. Safe to run again: every step first checks whether its work is done.
#
#   scripts/bootstrap.sh            prints the dependency prefix on its last line
#
# Environment:
#   DUSKMERE_DEPS   where SDL 3 and the Dear ImGui sources are kept
#                   (default: ~/.cache/duskmere-deps, outside the work tree so
#                   fresh clones reuse it)
set -euo pipefail

DEPS="${DUSKMERE_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/duskmere-deps}"
SDL_MIN="3.2.0"
say() { printf 'bootstrap: %s\n' "$*" >&2; }
die() { printf 'bootstrap: error: %s\n' "$*" >&2; exit 1; }

# ---------------------------------------------------------------- Debian packages
PACKAGES=(
  build-essential cmake pkg-config python3
  libtoml11-dev libstb-dev libgtest-dev
  libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxi-dev libxss-dev
  libxfixes-dev libxtst-dev libxkbcommon-dev libgl-dev libegl-dev libdbus-1-dev
  libwayland-dev wayland-protocols libdecor-0-dev libdecor-0-plugin-1-cairo
  xvfb xauth xdotool zenity mesa-utils libgl1-mesa-dri imagemagick x11-utils weston
  tesseract-ocr tesseract-ocr-eng tesseract-ocr-deu desktop-file-utils appstream lintian
  libfontconfig-dev fonts-dejavu-core fonts-noto-cjk
  libfreetype-dev libfribidi-dev fonts-noto-core fonts-noto-color-emoji
  clang clang-format libclang-rt-14-dev locales apt-utils dpkg-dev xz-utils ca-certificates gettext
  libglib2.0-bin speech-dispatcher
)

if [ ! -r /etc/debian_version ]; then
  die "this machine is not Debian. Install by hand: CMake, a C++20 compiler, toml11 3.x, stb_image, GoogleTest, SDL 3.2 or later (with its Wayland and X11 back ends), the Dear ImGui 1.91+ sources, Xvfb, weston, xdotool, zenity, ImageMagick, tesseract, clang-format, desktop-file-utils and AppStream; then set DUSKMERE_DEPS to a folder holding sdl3/ (an SDL 3 install prefix) and imgui/ (the sources)."
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" != 0 ]; then
    command -v sudo >/dev/null && sudo -n true 2>/dev/null && SUDO="sudo -n" \
      || die "these Debian packages are missing and installing them needs root: ${missing[*]}. Run: sudo apt-get install ${missing[*]}"
  fi
  say "installing Debian packages: ${missing[*]}"
  $SUDO apt-get update -qq >/dev/null || die "apt-get update failed (no network?). Install by hand: apt-get install ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null \
    || die "apt-get install failed. Install by hand: apt-get install ${missing[*]}"
fi

# A locale with a decimal comma proves that numbers are written in the "C" locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  if [ "$(id -u)" = 0 ]; then
    say "generating the de_DE.UTF-8 locale for the locale tests"
    sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen 2>/dev/null || true
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null 2>&1 || say "locale-gen failed; the decimal-comma test will be skipped"
  else
    say "no de_DE.UTF-8 locale and not root; the decimal-comma test will be skipped"
  fi
fi

mkdir -p "$DEPS"

# ------------------------------------------------- Debian source packages (SDL, ImGui)
# The mirror is the one this machine already uses; nothing names an archive host.
mirror() {
  local m=""
  if [ -r /etc/apt/sources.list.d/debian.sources ]; then
    m=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$m" ] && [ -r /etc/apt/sources.list ]; then
    m=$(awk '$1=="deb" { for (i=2;i<=NF;i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' /etc/apt/sources.list)
  fi
  [ -n "$m" ] || die "cannot find the Debian mirror in /etc/apt/sources.list.d/debian.sources or /etc/apt/sources.list"
  printf '%s\n' "${m%/}"
}

# fetch_source PACKAGE DEST SUITE... : downloads the newest suite's source package
# that the mirror serves into DEST, trying the suites in the order given.
fetch_source() {
  local pkg=$1 dest=$2; shift 2
  local apt_dir="$DEPS/apt" m; m=$(mirror)
  mkdir -p "$apt_dir/lists/partial" "$dest"
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  local suite
  for suite in "$@"; do
    printf 'deb-src [signed-by=%s] %s %s main\n' "$keyring" "$m" "$suite" > "$apt_dir/sources.list"
    local opts=(-o Dir::Etc::sourcelist="$apt_dir/sources.list" -o Dir::Etc::sourceparts=-
                -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -qq)
    mkdir -p "$apt_dir/cache/archives/partial"
    if ! apt-get "${opts[@]}" update >/dev/null 2>&1; then
      say "suite $suite: index not available, trying the next one"; continue
    fi
    rm -rf "$dest.part"; mkdir -p "$dest.part"
    if (cd "$dest.part" && apt-get "${opts[@]}" source --download-only "$pkg/$suite" >/dev/null 2>&1); then
      rm -rf "$dest"; mv "$dest.part" "$dest"
      say "$pkg: source from $suite"
      return 0
    fi
    say "$pkg from $suite: download refused, trying the next suite"
  done
  rm -rf "$dest.part"
  return 1
}

SUITES=(sid forky trixie)

sdl_pc() { # prefix
  local pc="$1/lib/pkgconfig/sdl3.pc"
  [ -r "$pc" ] || pc=$(ls "$1"/lib/*/pkgconfig/sdl3.pc 2>/dev/null | head -n1)
  [ -n "$pc" ] && [ -r "$pc" ] && printf '%s\n' "$pc"
}

sdl_version_ok() { # prefix
  local pc; pc=$(sdl_pc "$1") || return 1
  local v; v=$(awk -F': ' '/^Version:/ {print $2}' "$pc")
  [ "$(printf '%s\n%s\n' "$SDL_MIN" "$v" | sort -V | head -n1)" = "$SDL_MIN" ]
}

# SDL loads the Wayland and X11 client libraries by name at run time, so a
# library built with a back end carries that name; one without it does not.
# Earlier bootstraps built X11 only, which leaves Wayland sessions on XWayland.
sdl_has_backends() { # library file
  [ -n "$1" ] && [ -r "$1" ] && grep -aq 'libwayland-client\.so' "$1" && grep -aq 'libX11\.so' "$1"
}

sdl_library() { # prefix
  ls "$1"/lib/libSDL3.so.0 "$1"/lib/*/libSDL3.so.0 2>/dev/null | head -n1
}

build_sdl() {
  if [ -e "$DEPS/sdl3" ]; then
    say "rebuilding SDL 3 in $DEPS/sdl3 with the Wayland and X11 back ends (a few minutes)"
  else
    say "building SDL 3 with the Wayland and X11 back ends into $DEPS/sdl3 (a few minutes)"
  fi
  if ! ls "$DEPS"/src-sdl3/libsdl3_*.orig.tar.* >/dev/null 2>&1; then
    fetch_source libsdl3 "$DEPS/src-sdl3" "${SUITES[@]}" \
      || die "cannot download the SDL 3 source package from the mirror (no network?). Install SDL 3.2 or later by hand into $DEPS/sdl3."
  fi
  local tarball; tarball=$(ls "$DEPS"/src-sdl3/libsdl3_*.orig.tar.* | head -n1)
  local work="$DEPS/sdl3-build"
  rm -rf "$work" && mkdir -p "$work/src"
  tar -xf "$tarball" -C "$work/src" --strip-components=1
  # Audio stays off: the launcher plays no sound. libdecor draws the title bar
  # where the compositor leaves decorations to the client.
  cmake -S "$work/src" -B "$work/b" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$DEPS/sdl3" -DCMAKE_INSTALL_LIBDIR=lib \
    -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_TEST_LIBRARY=OFF \
    -DSDL_X11=ON -DSDL_WAYLAND=ON -DSDL_WAYLAND_LIBDECOR=ON \
    -DSDL_AUDIO=OFF -DSDL_PIPEWIRE=OFF -DSDL_PULSEAUDIO=OFF -DSDL_ALSA=OFF \
    -DSDL_JACK=OFF -DSDL_SNDIO=OFF >/dev/null || die "configuring SDL 3 failed; see $work"
  cmake --build "$work/b" -j"$(nproc)" >/dev/null || die "building SDL 3 failed; see $work"
  # Staged and then moved into place, so builds running meanwhile against the
  # old prefix never see a half-installed one.
  DESTDIR="$work/stage" cmake --install "$work/b" >/dev/null || die "installing SDL 3 failed; see $work"
  local staged="$work/stage$DEPS/sdl3"
  sdl_has_backends "$(sdl_library "$staged")" \
    || die "SDL 3 was built without the Wayland or the X11 back end (development packages missing?); see $work"
  rm -rf "$DEPS/sdl3" && mv "$staged" "$DEPS/sdl3"
  rm -rf "$work"
}

if pkg-config --exists "sdl3 >= $SDL_MIN" 2>/dev/null; then
  say "using the system SDL $(pkg-config --modversion sdl3)"
  lib=$(pkg-config --variable=libdir sdl3)/libSDL3.so.0
  if [ -r "$lib" ] && ! sdl_has_backends "$lib"; then
    say "warning: the system SDL lacks the Wayland or the X11 back end"
  fi
else
  # Two bootstraps at once (parallel builds sharing the cache) must not both
  # rebuild: the second waits and then finds the new prefix.
  exec 9>"$DEPS/.sdl3.lock"
  flock 9
  if ! sdl_version_ok "$DEPS/sdl3" || ! sdl_has_backends "$(sdl_library "$DEPS/sdl3")"; then
    build_sdl
  fi
  flock -u 9
  exec 9>&-
fi

if [ ! -r "$DEPS/imgui/imgui.h" ] || [ ! -r "$DEPS/imgui/backends/imgui_impl_sdl3.cpp" ]; then
  say "fetching the Dear ImGui sources into $DEPS/imgui"
  fetch_source imgui "$DEPS/src-imgui" "${SUITES[@]}" \
    || die "cannot download the Dear ImGui source package from the mirror (no network?). Unpack Dear ImGui 1.91 or later by hand into $DEPS/imgui."
  tarball=$(ls "$DEPS"/src-imgui/imgui_*.orig.tar.* | head -n1)
  rm -rf "$DEPS/imgui.part" && mkdir -p "$DEPS/imgui.part"
  tar -xf "$tarball" -C "$DEPS/imgui.part" --strip-components=1
  [ -r "$DEPS/imgui.part/backends/imgui_impl_sdl3.cpp" ] || die "the Dear ImGui source package has no SDL 3 backend; unpack Dear ImGui 1.91 or later by hand into $DEPS/imgui"
  rm -rf "$DEPS/imgui" && mv "$DEPS/imgui.part" "$DEPS/imgui"
fi

echo "$DEPS"
