#!/usr/bin/env bash
# Installs the Debian packages that are missing for what is asked:
#   build  the compilers, Qt 6, the X libraries and GoogleTest (the presets build the tests),
#          and dpkg-shlibdeps, which gives the Debian package its Depends
#   test   clang-format, shellcheck, the X servers, window managers and panels the tests run on (Openbox
#          with tint2, Xfce's with its session bus, Cinnamon, KDE Plasma on X11, MATE's marco and
#          panel with the settings schemas marco aborts without, gdbus to ask
#          them, ImageMagick's import to see their backdrop), lintian, hardening-check
#          (devscripts) and appstreamcli for the package tests, sway with XWayland, grim and
#          wtype for the suite under a compositor, GNOME Shell with foot and Python's GObject
#          bindings for the suites in a GNOME session, and KWin, plasmashell, the activity
#          manager, gnome-terminal, the Wayland library and Plasma's protocol files for those in
#          a KDE Plasma session, waybar and phoc for the native suites on wlroots desktops
#          (with the Wayland library's scanner and xkbcommon for their own protocol tools), and the locales the language tests start the game in
#          (ja_JP.UTF-8, en_US.UTF-8), generated where missing
#   run    what it takes to start the game on a screen of its own
#   win32  the Windows build: MinGW-w64 for 32-bit Windows, zlib for the icon's PNG (made on
#          the building machine), and Wine with its 32-bit part
#   fuzz   clang with libFuzzer and the sanitizers' runtimes, for the fuzz preset
#   stress stress-ng, the load that tools/stress-e2e.sh puts on every core
set -euo pipefail
packages=()
locales=()
for need in "$@"; do
  case "$need" in
    build) packages+=(cmake make g++ pkg-config qt6-base-dev libx11-dev libxi-dev libxext-dev
                      libxrandr-dev libxtst-dev libxres-dev libgtest-dev libgmock-dev
                      libgtk-3-dev libgtk-layer-shell-dev libwayland-dev
                      fonts-ipafont fonts-liberation dpkg-dev) ;;
    test) packages+=(clang-format shellcheck xvfb x11-utils x11-xserver-utils x11-xkb-utils
                     openbox tint2 xfwm4 xfce4-panel dbus-x11
                     cinnamon kwin-x11 plasma-workspace libglib2.0-bin imagemagick
                     marco mate-panel mate-settings-daemon-common
                     desktop-file-utils valgrind lintian devscripts appstream
                     sway xwayland grim wtype waybar phoc wayland-protocols libxkbcommon-dev
                     gnome-shell mutter foot python3-gi gir1.2-glib-2.0 socat
                     kwin-wayland kactivitymanagerd gnome-terminal
                     libwayland-dev plasma-wayland-protocols locales)
          locales+=(ja_JP.UTF-8 en_US.UTF-8) ;;
    run) packages+=(xvfb x11-utils x11-xserver-utils imagemagick) ;;
    win32) packages+=(g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386
                      libgtest-dev fonts-ipafont fonts-liberation zlib1g-dev) ;;
    fuzz) packages+=(cmake make clang libclang-rt-dev) ;;
    stress) packages+=(stress-ng) ;;
    *) echo "unknown need: $need" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  # Wine's 32-bit part comes from the i386 architecture.
  if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
    ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi

# locale -a spells ja_JP.UTF-8 as ja_JP.utf8; locale.gen names it as given, commented out.
absent=()
for l in "${locales[@]}"; do
  spelt="${l%%.*}.$(printf '%s' "${l#*.}" | tr -d '-' | tr '[:upper:]' '[:lower:]')"
  locale -a 2>/dev/null | grep -qx "$spelt" || absent+=("$l")
done
[ ${#absent[@]} -eq 0 ] && exit 0
echo "Generating locales: ${absent[*]}"
for l in "${absent[@]}"; do
  if ! grep -q "^$l " /etc/locale.gen; then
    if grep -q "^# *$l " /etc/locale.gen; then
      $sudo sed -i "s/^# *\($l \)/\1/" /etc/locale.gen
    else
      echo "$l ${l#*.}" | $sudo tee -a /etc/locale.gen >/dev/null
    fi
  fi
done
$sudo locale-gen
