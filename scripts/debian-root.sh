# Runs ./scripts/test in a fresh minimal Debian root, on a clean clone of the committed HEAD.
# Sourced by the thin commands test-debian13 and test-debian-testing, which first set:
#   suite           the Debian suite that debootstrap makes (a codename, or testing)
#   title           what the messages call it ("Debian 13")
#   cache_variable  the variable that picks the cache folder (PEG_DEBIAN13_CACHE)
#   cache_default   the cache folder when that variable is unset
#   stale_release   true where the suite's Release file may be past its Valid-Until date
#
# The minbase root is made once with debootstrap, from the Debian mirror apt already uses here,
# and kept untouched in the cache folder. Each run works on a copy of it, brought up to date
# first (a kept testing root falls behind within weeks), so ./scripts/test must install
# everything it needs itself, as on a new machine; only the downloaded packages are kept between
# runs, to spare the network. The copy stays until the next run deletes it (deleting takes a
# while, and after a failure it is worth a look). Needs root: the command runs itself with sudo
# otherwise. PEG_SOAK_EVENTS and PEG_SOAK_SEED are passed on.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

[ "$(id -u)" -eq 0 ] \
    || exec sudo --preserve-env="$cache_variable,PEG_SOAK_EVENTS,PEG_SOAK_SEED" -- "$0" "$@"

cache=$(realpath -m "${!cache_variable:-$cache_default}")
pristine=$cache/root
run=$cache/run
debs=$cache/debs
tree=/srv/peg-ondralo

need_packages debootstrap git

# The Debian archive of apt's own sources: the main suite's entry, not -updates or -security.
debian_mirror() {
    apt-get indextargets --no-release-info --format '$(TARGET_OF) $(RELEASE) $(SITE)' \
            'Identifier: Packages' \
        | awk '$1 == "deb" && $2 !~ /-/ { print $3; exit }'
}

# Mount points below DIR, deepest first.
mounts_below() {
    awk -v dir="$1/" 'index($2 "/", dir) == 1 { print $2 }' /proc/self/mounts | sort -r
}

# Ends what the tests left running in the root DIR, and unmounts everything below it.
release_root() {
    local dir=$1 proc mounts
    for proc in /proc/[0-9]*; do
        if [ "$(readlink "$proc/root" 2>/dev/null)" = "$dir" ]; then
            kill -KILL "${proc#/proc/}" 2>/dev/null || true
        fi
    done
    mounts=$(mounts_below "$dir")
    [ -z "$mounts" ] || umount $mounts 2>/dev/null || umount --lazy $(mounts_below "$dir") || true
    [ -z "$(mounts_below "$dir")" ] || die "cannot unmount everything below $dir"
}

# Deletes a root, never while the host's /dev or /sys is mounted in it.
remove_root() {
    release_root "$1"
    rm -rf --one-file-system "$1"
}

mkdir -p "$cache" "$debs"
exec 9>"$cache/lock"
flock --nonblock 9 || { step "waiting for another $title check to finish"; flock 9; }

if [ ! -d "$pristine" ]; then
    mirror=$(debian_mirror)
    [ -n "$mirror" ] || die "no Debian archive in apt's sources"
    step "making a minbase $title root in $pristine (once)"
    remove_root "$pristine.new"
    debootstrap --variant=minbase "$suite" "$pristine.new" "$mirror" >"$cache/debootstrap.log" 2>&1 \
        || { tail -n 20 "$cache/debootstrap.log" >&2; die "debootstrap failed; see $cache/debootstrap.log"; }
    if [ "${stale_release:-}" = true ]; then
        echo 'Acquire::Check-Valid-Until "false";' >"$pristine.new/etc/apt/apt.conf.d/50peg-valid-until"
    fi
    chroot "$pristine.new" apt-get clean
    mv "$pristine.new" "$pristine"
fi

remove_root "$run"
trap 'release_root "$run"' EXIT
trap 'exit 130' INT TERM HUP

step "copying the $title root and a clone of $(git -C "$ROOT" rev-parse --short HEAD)"
cp -a "$pristine" "$run"
git -C "$ROOT" diff --quiet HEAD 2>/dev/null || echo "peg-ondralo: uncommitted changes are not tested" >&2
git clone --quiet --no-hardlinks "$ROOT" "$run$tree"
cp /etc/resolv.conf "$run/etc/resolv.conf"
printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$run/etc/hosts"
# Packages installed in the root must not start their services.
printf '#!/bin/sh\nexit 101\n' >"$run/usr/sbin/policy-rc.d"
chmod 755 "$run/usr/sbin/policy-rc.d"

mount -t proc proc "$run/proc"
mount --bind /sys "$run/sys"
mount --bind /dev "$run/dev"
mount --bind /dev/pts "$run/dev/pts"
mount -t tmpfs -o mode=1777,nosuid,nodev shm "$run/dev/shm"
mount --bind "$debs" "$run/var/cache/apt/archives"

# Runs a command in the root with a clean environment. In the background, so that a signal
# ends this script at once; leaving, it ends the command.
in_root() {
    chroot "$run" /usr/bin/env -i -C "$tree" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@" &
    wait $!
}

step "bringing the $title root up to date"
in_root sh -c 'apt-get update -qq && apt-get full-upgrade -y -qq' >"$cache/upgrade.log" 2>&1 \
    || { tail -n 20 "$cache/upgrade.log" >&2; die "upgrading the $title root failed; see $cache/upgrade.log"; }

step "running ./scripts/test in $title"
in_root ${PEG_SOAK_EVENTS:+PEG_SOAK_EVENTS=$PEG_SOAK_EVENTS} ${PEG_SOAK_SEED:+PEG_SOAK_SEED=$PEG_SOAK_SEED} \
    ./scripts/test || die "./scripts/test failed in $title; its root stays in $run for a look"
step "./scripts/test passed in $title"
