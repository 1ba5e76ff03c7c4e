#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Halvery need.
# Sourced by scripts/test and scripts/demo.
halvery_packages=(
  build-essential cmake ninja-build pkg-config ccache mold git
  python3 # scripts/buildtime
  qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-httpserver-dev qt6-svg-dev
  libqt6svg6 qt6-qpa-plugins qt6-wayland
  qcoro-qt6-dev qtkeychain-qt6-dev libssl-dev
  libcmark-gfm-dev libcmark-gfm-extensions-dev
  libqrencode-dev libzxing-dev libpoppler-qt6-dev libicu-dev zlib1g-dev
  libgl-dev libxkbcommon-dev
  # fontconfig's set-up, started before the application object; the colour
  # emoji face is asked of fontconfig and its tables read with FreeType.
  libfontconfig-dev libfreetype-dev
  # The global hot key on X11 (key grabs; the tests press keys through XTEST).
  libxcb1-dev libxcb-keysyms1-dev libxcb-xtest0-dev
  # The idle time on X11 without the desktop's idle services (loaded at run time).
  libxss-dev
  dbus-daemon
  # The screen reader tests run Qt's AT-SPI bridge over the desktop's accessibility bus.
  at-spi2-core
  libsimdjson-dev
  libbenchmark-dev
  fonts-dejavu-core
  # Unicode's own test data: the hidden-character tests read its emoji and
  # grapheme break test files.
  unicode-data
  # The faces of an ordinary desktop that draw emoji (colour, and a monochrome
  # symbol face with some emoji of its own): the emoji test runs with them.
  fonts-noto-color-emoji fonts-noto-core
  # The installed tree's checks: the desktop entry's and AppStream validators.
  desktop-file-utils appstream
  # The desktop services' tests run the real daemons on a private bus.
  gnome-keyring libsecret-1-0 systemd dunst xvfb
  # The idle-CPU benchmark runs the app under a window manager, as on a desktop.
  openbox
)

# The benchmarks judge start-up and frames where users run the app: on a
# desktop's full font set (hundreds of faces for fontconfig to sort and match),
# beside the faces above. scripts/test --bench installs these as well.
halvery_bench_packages=(
  fonts-noto-core fonts-noto-extra fonts-noto-mono fonts-noto-color-emoji
  fonts-liberation2 fonts-cantarell
)

# Installs what is missing of the list above and of the packages named as
# arguments (a script's own tools).
halvery_install_deps() {
  local missing=()
  local p
  for p in "${halvery_packages[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
