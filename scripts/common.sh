# Shared by the set-up scripts: loud failures, and installing what is missing.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

die() {
    echo "peg-ondralo: $*" >&2
    exit 1
}

step() {
    echo "==> $*"
}

# Installs the Debian packages named that are not installed yet.
need_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    command -v apt-get >/dev/null || die "apt-get not found: install ${missing[*]} by hand"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || die "need root (or sudo) to install: ${missing[*]}"
        sudo=(sudo)
    fi
    step "installing ${missing[*]}"
    "${sudo[@]}" apt-get update -qq || die "apt-get update failed"
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" \
        || die "apt-get install failed for: ${missing[*]}"
}

# libwayland-dev and wayland-protocols: the Wayland compositor's own bell, built where
# wayland-protocols has it (1.38, Debian 13).
BUILD_PACKAGES=(qt6-base-dev qt6-base-dev-tools cmake g++ make pkg-config libxcb1-dev
                libxcb-xkb-dev libcanberra-dev libfontconfig-dev libglib2.0-dev
                libwayland-dev wayland-protocols
                fonts-liberation fonts-crosextra-carlito)
# What the game loads at run time: the X and Wayland platforms, and the sound server's back
# end and the sound theme for the beep played through the sound server.
RUN_PACKAGES=(qt6-qpa-plugins qt6-wayland libcanberra-pulse sound-theme-freedesktop)
# What the tests run besides the build and the game: an X server and the tools that drive,
# photograph and question it, two window managers (xfwm4 wants a D-Bus session), the X headers
# of the bell counter; a headless Wayland compositor, its screenshot tool and the Wayland
# headers of the virtual pointer; KDE's KWin on X and on Wayland with its Xwayland, its Breeze
# title bars, the description of its fake input and Mesa's OpenGL in software (without OpenGL
# KWin takes no screenshots); GNOME's shell with PipeWire (its remote input needs a
# screen-cast stream), its settings daemon (which tells X clients the desktop's scale) and
# Debian's Python bindings of GLib, which talk to its session bus; Xorg with its dummy
# driver, an X server with two RandR monitors (Xvfb keeps none);
# two sound servers (PulseAudio, and PipeWire with its session manager and PulseAudio
# service) and the recorder; python3 for the end-to-end scenarios, valgrind, and
# the packaging checks' validators, Debian's package checker and man.
TEST_PACKAGES=(python3 xvfb xauth xdotool imagemagick x11-xserver-utils x11-utils
               xserver-xorg-core xserver-xorg-video-dummy xcvt
               openbox xfwm4 dbus-daemon wmctrl libx11-dev
               sway grim libwayland-dev
               kwin-x11 kwin-wayland xwayland kwin-style-breeze plasma-wayland-protocols
               libegl-mesa0 libgl1-mesa-dri
               gnome-shell gnome-settings-daemon pipewire python3-gi
               pulseaudio pulseaudio-utils pipewire-pulse wireplumber valgrind
               desktop-file-utils appstream librsvg2-bin dpkg-dev file lintian man-db)
# KWin 6 (Debian 13 on) leaves its global shortcuts to kglobalacceld, which KWin 5's D-Bus starts.
if ! grep -qx 'VERSION_CODENAME=bookworm' /etc/os-release 2>/dev/null; then
    TEST_PACKAGES+=(kglobalacceld)
fi

# Configures and builds in the folder given, with any extra CMake arguments;
# with BUILD_TARGET set, builds that target alone.
build_in() {
    local dir=$1
    shift
    step "building in $dir"
    cmake -S "$ROOT" -B "$dir" "$@" >/dev/null || die "cmake configure failed in $dir"
    cmake --build "$dir" -j "$(nproc)" ${BUILD_TARGET:+--target "$BUILD_TARGET"} \
        || die "build failed in $dir"
}
