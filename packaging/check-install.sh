#!/usr/bin/env bash
# Checks what a player gets from installing peg ondralo.
#
#   check-install.sh install BUILD VERSION   `cmake --install` into a scratch prefix, and the
#                                            installed game started on an X server of its own,
#                                            showing the classic board and starting its sound
#                                            helper (bin/ and libexec/, as Fedora has them)
#   check-install.sh deb BUILD VERSION       the Debian package: its name and dependencies, its
#                                            files unpacked with `dpkg -x`, Debian's own checker
#                                            lintian, and the unpacked game started as above
#                                            (games/ and libexec/)
#   check-install.sh layouts BUILD VERSION SOURCE LIBEXECDIR...
#                                            SOURCE built and installed into a prefix with each
#                                            CMAKE_INSTALL_LIBEXECDIR given, the game started: it
#                                            finds its sound helper there, and names the path it
#                                            looked for when the helper is missing. An absolute
#                                            folder is taken below the scratch folder.
#
# Exits 77 (skipped) when a tool the check needs is not installed.
set -euo pipefail

mode=$1
build=$2
version=$3
app_id=org.pegondralo.PegOndralo

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed" >&2; exit 77; }
    done
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/peg-ondralo-check.XXXXXX")
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap cleanup EXIT

# Width and height of a PNG, read from its header.
png_size() {
    local bytes
    read -r -a bytes < <(od -An -tu1 -j16 -N8 "$1")
    echo "$(( (bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3] ))x$(( (bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7] ))"
}

# The value of KEY in the [Desktop Entry] group of a desktop file.
desktop_value() {
    sed -n "s/^$2=//p" "$1" | head -n 1
}

# Validates the AppStream data installed under ROOT with `appstreamcli validate-tree` (which
# Debian 13's lintian runs too), strictly but for one finding. The game has no public home page
# yet, and a made-up address would be worse than none: appstream 1.0 (Debian 13) warns about the
# missing <url type="homepage">, so that warning alone is turned into a note. appstream 0.16
# (Debian 12) does not know the tag and refuses to override it, so it validates as it is.
validate_appstream() {
    local report
    report=$(appstreamcli validate-tree --no-net "$1" 2>&1) && return 0
    grep -q url-homepage-missing <<<"$report" || { echo "$report"; return 1; }
    appstreamcli validate-tree --no-net --override=url-homepage-missing=info "$1"
}

# Everything a menu needs, under PREFIX (the installed /usr), with the program in PREFIX/BINDIR.
check_tree() {
    local prefix=$1 bindir=$2
    local desktop=$prefix/share/applications/$app_id.desktop
    local metainfo=$prefix/share/metainfo/$app_id.metainfo.xml

    [ -x "$prefix/$bindir/peg-ondralo" ] || fail "no executable $bindir/peg-ondralo"
    [ -x "$prefix/libexec/peg-ondralo/peg-ondralo-sound" ] \
        || fail "no sound helper libexec/peg-ondralo/peg-ondralo-sound"
    [ -f "$desktop" ] || fail "no desktop entry share/applications/$app_id.desktop"
    [ -f "$metainfo" ] || fail "no AppStream data share/metainfo/$app_id.metainfo.xml"

    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
    validate_appstream "${prefix%/usr}" >"$scratch/appstream.log" 2>&1 \
        || { cat "$scratch/appstream.log" >&2; fail "appstreamcli rejects the AppStream data"; }

    # The menu entry starts the installed program and finds its icon in the theme.
    local exec icon
    exec=$(desktop_value "$desktop" Exec)
    [ -x "$prefix/$bindir/${exec%% *}" ] || fail "Exec=$exec is not an installed program"
    icon=$(desktop_value "$desktop" Icon)
    local png=$prefix/share/icons/hicolor/48x48/apps/$icon.png
    local svg=$prefix/share/icons/hicolor/scalable/apps/$icon.svg
    [ -f "$png" ] || fail "Icon=$icon has no 48x48 PNG in the hicolor theme"
    [ -f "$svg" ] || fail "Icon=$icon has no scalable SVG in the hicolor theme"
    [ "$(png_size "$png")" = 48x48 ] || fail "the 48x48 icon is $(png_size "$png")"
    grep -q '^Categories=.*\bGame;' "$desktop" && grep -q '^Categories=.*\bBoardGame;' "$desktop" \
        || fail "the desktop entry is not in Game;BoardGame"
    grep -q '^Name\[it\]=' "$desktop" || fail "the desktop entry has no Italian name"
    # The desktop shows launch feedback until the window is up, as the game ends it on X.
    grep -q '^StartupNotify=true$' "$desktop" \
        || fail "the desktop entry asks for no launch feedback (StartupNotify=true)"

    # The scalable icon is drawn by hand: it must still look like the icon drawn in code.
    rsvg-convert -w 48 -h 48 "$svg" -o "$scratch/svg48.png"
    local difference
    # compare exits 1 when the pictures differ at all; its measure is what counts here.
    difference=$(compare -metric RMSE "$scratch/svg48.png" "$png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p' || true)
    awk -v d="$difference" 'BEGIN { exit !(d != "" && d < 0.01) }' \
        || fail "the scalable icon no longer matches the PNG (RMS difference ${difference:-unknown})"

    # AppStream ties the release notes to the menu entry and to the version being installed.
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" \
        || fail "the AppStream data does not launch $app_id.desktop"
    local newest
    newest=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
    [ "$newest" = "$version" ] \
        || fail "the newest AppStream release is ${newest:-none}, the program is $version"

    check_manual "$prefix"
}

# `man peg-ondralo` finds the manual page under PREFIX and renders it with no complaint from groff.
check_manual() {
    local prefix=$1
    MANWIDTH=80 man --warnings -M "$prefix/share/man" peg-ondralo >"$scratch/man.txt" 2>"$scratch/man.log" \
        || { cat "$scratch/man.log" >&2; fail "man peg-ondralo fails"; }
    [ ! -s "$scratch/man.log" ] || { cat "$scratch/man.log" >&2; fail "groff complains about the manual page"; }
    grep -q '^NAME' "$scratch/man.txt" || fail "the manual page has no NAME section"
}

# Debian's own checker prints no error and no warning. It leaves three info lines (-I):
#   binary-has-unneeded-section .comment   cpack's strip keeps the compilers' version notes
#   hardening-no-bindnow                   the usual lazy binding of Debian's default flags
#   spelling-error-in-binary possibile     Italian, the language of the game
# Debian 13's lintian also runs `appstreamcli validate-tree`, with no way to let the missing home
# page through; validate_appstream runs that validation instead. Debian 12's has no such check.
check_lintian() {
    local skip=appstream-metadata-validation-failed suppress=()
    lintian-explain-tags "$skip" >/dev/null 2>&1 && suppress=(--suppress-tags "$skip")
    lintian --pedantic --fail-on error,warning "${suppress[@]}" "$1" >"$scratch/lintian.log" 2>&1 \
        || { cat "$scratch/lintian.log" >&2; fail "lintian rejects the package"; }
}

# The package's changelog names the release being packaged.
check_changelog() {
    local root=$1 newest
    newest=$(dpkg-parsechangelog -l "$root/usr/share/doc/peg-ondralo/changelog.gz" -S Version)
    [ "$newest" = "$version" ] || fail "the newest changelog entry is ${newest:-none}, the program is $version"
}

# An X server of its own for the games started here; DISPLAY names it.
start_x() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
    pids+=($!)
    local tries
    for tries in $(seq 100); do
        grep -q '^[0-9][0-9]*$' "$scratch/display" 2>/dev/null && break
        sleep 0.1
    done
    grep -q '^[0-9][0-9]*$' "$scratch/display" || { cat "$scratch/xvfb.log" >&2; fail "Xvfb did not start"; }
    export DISPLAY=":$(head -n 1 "$scratch/display")"
}

# Starts the game at PROGRAM, its standard error in $scratch/game.log, and waits for its window;
# sets game (its process id) and window. Its sound goes to a server that is not there: the game
# reaches no desktop's server, nor starts one.
start_game() {
    PULSE_SERVER=unix:$scratch/no-sound-server CANBERRA_DRIVER=pulse QT_QPA_PLATFORM=xcb \
        "$1" >"$scratch/game.log" 2>&1 &
    game=$!
    pids+=("$game")
    window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$game" --name '^peg ondralo$' \
             | head -n 1) || true
    [ -n "$window" ] || { cat "$scratch/game.log" >&2; fail "no window named \"peg ondralo\" appeared"; }
}

stop_game() {
    kill "$game" 2>/dev/null || true
    wait "$game" 2>/dev/null || true
}

# The window shows the classic board: 32 green pegs.
check_board() {
    # The board is drawn right after the window shows; give it a moment.
    local pegs=0 tries
    for tries in $(seq 20); do
        import -silent -window "$window" "$scratch/window.png" 2>/dev/null || true
        if [ -s "$scratch/window.png" ]; then
            # Green pegs become white blobs; count the blobs the size of a peg.
            pegs=$(convert "$scratch/window.png" -colorspace sRGB \
                       -fx '(g > 0.3 && r < 0.25 && b < 0.25) ? 1 : 0' -colorspace Gray -threshold 50% \
                       -define connected-components:verbose=true -connected-components 8 null: \
                   | awk '$NF ~ /(255|white)/ && $4 >= 300 { n++ } END { print n + 0 }')
            [ "$pegs" -eq 32 ] && break
        fi
        sleep 0.5
    done
    [ "$pegs" -eq 32 ] || { cp "$scratch/window.png" "${TMPDIR:-/tmp}/peg-ondralo-window.png" 2>/dev/null || true
                            fail "the window shows $pegs green pegs, not the 32 of the classic board"; }
}

# The game runs HELPER as its sound helper: on a bare X server nobody plays the bell, so the
# game starts the helper for the sound theme's bell once its window is painted.
check_helper() {
    local helper=$1 child tries
    for tries in $(seq 100); do
        for child in $(pgrep -P "$game"); do
            [ "$(readlink "/proc/$child/exe")" = "$helper" ] && return 0
        done
        sleep 0.1
    done
    cat "$scratch/game.log" >&2
    fail "the game did not start its sound helper $helper (it started: $(pgrep -a -P "$game"))"
}

# The game says once on its standard error that it cannot start its helper at HELPER.
check_helper_named() {
    local helper=$1 tries
    for tries in $(seq 100); do
        grep -qF "$helper" "$scratch/game.log" && break
        sleep 0.1
    done
    [ "$(grep -c . "$scratch/game.log")" -eq 1 ] && grep -qF "sound helper $helper:" "$scratch/game.log" \
        || { cat "$scratch/game.log" >&2; fail "the game did not name its missing sound helper $helper once"; }
}

# The installed game at PROGRAM shows the classic board and runs its sound helper HELPER.
check_game() {
    start_game "$1"
    check_board
    check_helper "$2"
    stop_game
}

case $mode in
install)
    need_tools desktop-file-validate appstreamcli rsvg-convert compare man Xvfb xdotool import \
        convert pgrep
    cmake --install "$build" --prefix "$scratch/usr" >/dev/null
    check_tree "$scratch/usr" bin
    start_x
    check_game "$scratch/usr/bin/peg-ondralo" "$scratch/usr/libexec/peg-ondralo/peg-ondralo-sound"
    ;;
deb)
    need_tools cpack dpkg-deb dpkg-shlibdeps dpkg-architecture objdump desktop-file-validate \
        appstreamcli rsvg-convert compare Xvfb xdotool import convert man lintian dpkg-parsechangelog \
        pgrep
    cpack --config "$build/CPackConfig.cmake" -B "$scratch/pack" >"$scratch/cpack.log" 2>&1 \
        || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
    deb=$scratch/pack/peg-ondralo_${version}_$(dpkg --print-architecture).deb
    [ -f "$deb" ] || { ls "$scratch/pack" >&2; fail "no $(basename "$deb")"; }

    [ "$(dpkg-deb -f "$deb" Package)" = peg-ondralo ] || fail "the package is not named peg-ondralo"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package version is not $version"
    depends=$(dpkg-deb -f "$deb" Depends)
    for package in qt6-qpa-plugins qt6-wayland libcanberra-pulse sound-theme-freedesktop \
                   fonts-liberation fonts-crosextra-carlito; do
        [[ ", $depends," == *", $package"[\ ,]* ]] || fail "the package does not depend on $package: $depends"
    done
    # Every shared library the game and its sound helper load comes with a dependency on the
    # package that holds it here, whatever this release calls it (libqt6core6 on Debian 12,
    # libqt6core6t64 on 13).
    dpkg-deb -x "$deb" "$scratch/root"
    libraries=$(objdump -p "$scratch/root/usr/games/peg-ondralo" | awk '$1 == "NEEDED" { print $2 }')
    grep -qx libQt6Widgets.so.6 <<<"$libraries" \
        || fail "the game does not load the Qt Widgets library:"$'\n'"$libraries"
    # The sound library is its helper's alone: a game that never plays the sound theme's bell
    # never maps it.
    ! grep -q '^libcanberra' <<<"$libraries" || fail "the game itself loads the sound library"
    helper_libraries=$(objdump -p "$scratch/root/usr/libexec/peg-ondralo/peg-ondralo-sound" \
                       | awk '$1 == "NEEDED" { print $2 }')
    grep -qx libcanberra.so.0 <<<"$helper_libraries" \
        || fail "the sound helper does not load the sound library:"$'\n'"$helper_libraries"
    libraries=$(sort -u <<<"$libraries"$'\n'"$helper_libraries")
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    for library in $libraries; do
        package=$(dpkg-query -S "*/$multiarch/$library" 2>/dev/null | sed -n '1s/[:,].*//p' || true)
        [ -n "$package" ] || fail "no installed package holds $library"
        [[ ", $depends," == *", $package"[\ ,]* ]] \
            || fail "the package does not depend on $package, which holds $library: $depends"
    done
    # The game, its menu integration and documentation, in /usr, and nothing else (no tools or
    # tests); the program in /usr/games as Debian's policy wants it of games.
    files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort)
    expected=$(printf '%s\n' ./usr/games/peg-ondralo \
                   ./usr/libexec/peg-ondralo/peg-ondralo-sound \
                   "./usr/share/applications/$app_id.desktop" \
                   ./usr/share/doc/peg-ondralo/changelog.gz \
                   ./usr/share/doc/peg-ondralo/copyright \
                   ./usr/share/man/man6/peg-ondralo.6.gz \
                   "./usr/share/icons/hicolor/48x48/apps/$app_id.png" \
                   "./usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
                   "./usr/share/metainfo/$app_id.metainfo.xml" | sort)
    [ "$files" = "$expected" ] || fail "the package holds other files than the game's:"$'\n'"$files"

    check_lintian "$deb"

    check_tree "$scratch/root/usr" games
    check_changelog "$scratch/root"
    start_x
    check_game "$scratch/root/usr/games/peg-ondralo" \
        "$scratch/root/usr/libexec/peg-ondralo/peg-ondralo-sound"
    ;;
layouts)
    need_tools Xvfb xdotool import convert pgrep
    source=$4
    shift 4
    start_x
    # One build for every layout: only the file that holds the folders is built again.
    for libexecdir in "$@"; do
        [[ $libexecdir == /* ]] && libexecdir=$scratch/elsewhere$libexecdir
        prefix=$scratch/$(tr / _ <<<"$libexecdir")
        cmake -S "$source" -B "$scratch/build" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=None \
            -DCMAKE_INSTALL_LIBEXECDIR="$libexecdir" >"$scratch/cmake.log" 2>&1 \
            && cmake --build "$scratch/build" -j "$(nproc)" \
                   --target peg-ondralo peg-ondralo-sound peg-docs >>"$scratch/cmake.log" 2>&1 \
            && cmake --install "$scratch/build" --prefix "$prefix" >>"$scratch/cmake.log" 2>&1 \
            || { tail -n 30 "$scratch/cmake.log" >&2; fail "cannot build and install with libexec $libexecdir"; }
        case $libexecdir in
        /*) helper=$libexecdir/peg-ondralo/peg-ondralo-sound ;;
        *) helper=$prefix/$libexecdir/peg-ondralo/peg-ondralo-sound ;;
        esac
        [ -x "$helper" ] || fail "no sound helper at $helper"
        check_game "$prefix/bin/peg-ondralo" "$helper"
        rm "$helper"
        start_game "$prefix/bin/peg-ondralo"
        check_helper_named "$helper"
        stop_game
    done
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "ok: $mode"
