#!/bin/sh
# Runs the test command on Debian 13 from this Debian machine: in a minimal Debian 13 root, made
# once with debootstrap and kept in build-debian13/, on a fresh clone of the committed tree (HEAD,
# not the work tree), as root with CI=true and no input. The output goes to
# build-debian13/test.log too; at the end the script names the stages that failed. As root only.
#   sh tools/debian13.sh            the test command in the root
#   sh tools/debian13.sh --shell    a shell in the root's clone instead (cloned if missing)
#   sh tools/debian13.sh --fresh    the root made anew first (with either of the above)
set -eu
cd "$(dirname "$0")/.."
PROJECT=$(pwd -P)
SUITE=trixie
FOLDER=$PROJECT/build-debian13
ROOT=$FOLDER/root
CLONE=/project
LOG=$FOLDER/test.log
STATUS_FILE=$FOLDER/test.status
# The host's file systems the tests need inside the root, mounted in this order.
BINDS="proc sys dev dev/pts dev/shm"
ROOT_PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
# Debian's mirrors; DEBIAN_MIRROR and DEBIAN_SECURITY_MIRROR may name nearer ones.
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
security=${DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
# Seconds left to the processes still in the root to end before they are killed.
END_GRACE_SECONDS=5

shell=no
fresh=no
for arg in "$@"; do
    case "$arg" in
        --shell) shell=yes ;;
        --fresh) fresh=yes ;;
        *) echo "usage: sh tools/debian13.sh [--shell] [--fresh]" >&2; exit 2 ;;
    esac
done
if [ "$(id -u)" -ne 0 ]; then
    echo "debian13.sh: run it as root (it makes a root with debootstrap and mounts into it)" >&2
    exit 1
fi

# Prints the mount points at or under the named folder, the deepest first.
mounts_under() {
    awk -v r="$1" '$2 == r || index($2, r "/") == 1 { print $2 }' /proc/mounts | sort -r
}

# Ends the processes still running inside the root (an X server or a Wine server left behind).
end_processes() {
    for signal in TERM KILL; do
        left=""
        for p in /proc/[0-9]*; do
            if [ "$(readlink "$p/root" 2>/dev/null)" = "$ROOT" ]; then
                left="$left ${p#/proc/}"
            fi
        done
        [ -n "$left" ] || return 0
        # shellcheck disable=SC2086
        kill -s "$signal" $left 2>/dev/null || true
        waited=0
        while [ "$waited" -lt "$END_GRACE_SECONDS" ]; do
            sleep 1
            waited=$((waited + 1))
            alive=""
            for pid in $left; do
                [ -d "/proc/$pid" ] && alive="$alive $pid"
            done
            [ -n "$alive" ] || return 0
        done
    done
}

# Unmounts everything mounted in the build folder's roots, lazily where a mount is still busy.
unmount_all() {
    end_processes
    for m in $(mounts_under "$FOLDER"); do
        umount "$m" 2>/dev/null || umount --lazy "$m" || echo "debian13.sh: cannot unmount $m" >&2
    done
}

# Mounts the host's /proc, /sys, /dev, /dev/pts and /dev/shm into the root, and a fresh /tmp.
mount_all() {
    for m in $BINDS; do
        mount --bind "/$m" "$ROOT/$m"
    done
    mount -t tmpfs -o mode=1777 tmpfs "$ROOT/tmp"
}

# Removes a folder made here, refusing while anything is still mounted inside it.
remove_tree() {
    if [ -n "$(mounts_under "$1")" ]; then
        echo "debian13.sh: $1 still has mounts inside; not removing it" >&2
        exit 1
    fi
    rm -rf --one-file-system "$1"
}

# Makes the Debian 13 root: debootstrap's minimal system from the mirror, with the
# suite's updates and security sources, services kept from starting, and apt's lists fetched.
make_root() {
    partial=$FOLDER/root.partial
    remove_tree "$partial"
    if ! command -v debootstrap >/dev/null; then
        env DEBIAN_FRONTEND=noninteractive apt-get update -q </dev/null
        env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap </dev/null
    fi
    echo "-- making a Debian 13 root in $ROOT from $mirror"
    debootstrap --variant=minbase "$SUITE" "$partial" "$mirror"
    rm -f "$partial/etc/apt/sources.list"
    cat >"$partial/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $mirror
Suites: $SUITE $SUITE-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: $security
Suites: $SUITE-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    printf '#!/bin/sh\nexit 101\n' >"$partial/usr/sbin/policy-rc.d"
    chmod 755 "$partial/usr/sbin/policy-rc.d"
    cp -L /etc/resolv.conf "$partial/etc/resolv.conf"
    chroot "$partial" env -i PATH="$ROOT_PATH" apt-get update -q </dev/null
    mv "$partial" "$ROOT"
}

# Runs git on the project, which may belong to the maintainer rather than to root.
project_git() {
    git -c safe.directory="$PROJECT" -C "$PROJECT" "$@"
}

# Lays a fresh clone of the project's committed tree (its HEAD) at the root's /project, through an
# upload-pack that may read a project belonging to the maintainer rather than to root.
lay_clone() {
    remove_tree "$ROOT$CLONE"
    git clone --quiet --upload-pack="git -c 'safe.directory=$PROJECT/.git' upload-pack" \
        "file://$PROJECT" "$ROOT$CLONE"
    git -C "$ROOT$CLONE" checkout --quiet --detach "$(project_git rev-parse HEAD)"
    echo "-- the committed tree at $(git -C "$ROOT$CLONE" log -1 --format='%h %s')"
    if [ -n "$(project_git status --porcelain --untracked-files=no)" ]; then
        echo "   (the work tree's uncommitted changes are not in it)"
    fi
}

# Runs a command inside the root as root, with a clean environment and CI=true; Node.js (npm) also
# trusts the extra certificates this machine's NODE_EXTRA_CA_CERTS names, if any (a network that
# reaches the npm registry through its own certificate authority).
in_root() {
    extra_ca=""
    if [ -r "${NODE_EXTRA_CA_CERTS:-}" ]; then
        cp -L "$NODE_EXTRA_CA_CERTS" "$ROOT/etc/ssl/host-extra-ca.pem"
        extra_ca=NODE_EXTRA_CA_CERTS=/etc/ssl/host-extra-ca.pem
    fi
    # shellcheck disable=SC2086
    chroot "$ROOT" /usr/bin/env -i HOME=/root PATH="$ROOT_PATH" LANG=C.UTF-8 CI=true $extra_ca "$@" 9>&-
}

# Prints each failed stage of the log once, from test.sh's closing list and its stage lines.
failed_stages() {
    awk '
        /^FAILED stages:/ { listing = 1; next }
        listing && /^  - / { name = substr($0, 5); if (!seen[name]++) print name; next }
        { listing = 0 }
        /^== .*: FAILED ==$/ { name = substr($0, 4, length($0) - 14); if (!seen[name]++) print name }
    ' "$1"
}

mkdir -p "$FOLDER"
exec 9>"$FOLDER/lock"
if ! flock -n 9; then
    echo "debian13.sh: another run is using $ROOT" >&2
    exit 1
fi
trap unmount_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
unmount_all

if [ "$fresh" = yes ]; then
    remove_tree "$ROOT"
fi
if [ ! -d "$ROOT" ]; then
    started=$(date +%s)
    make_root
    echo "-- the root took $(($(date +%s) - started)) s to make"
fi
cp -L /etc/resolv.conf "$ROOT/etc/resolv.conf"
mount_all

if [ "$shell" = yes ]; then
    [ -d "$ROOT$CLONE" ] || lay_clone
    in_root TERM="${TERM:-dumb}" sh -c "cd $CLONE && exec bash -i" || true
    exit 0
fi

lay_clone
echo "-- the test command in the Debian 13 root; its output also goes to $LOG"
started=$(date +%s)
rm -f "$STATUS_FILE"
{
    status=0
    in_root sh -c "cd $CLONE && sh tools/test.sh" </dev/null 2>&1 || status=$?
    echo "$status" >"$STATUS_FILE"
} | tee "$LOG"
elapsed=$(($(date +%s) - started))
status=$(cat "$STATUS_FILE" 2>/dev/null || echo 1)
failed=$(failed_stages "$LOG")
echo "-- Debian 13: the test command took $((elapsed / 60)) min $((elapsed % 60)) s; the log is $LOG"
if [ -n "$failed" ]; then
    echo "Debian 13: FAILED stages:"
    echo "$failed" | sed 's/^/  - /'
    exit 1
fi
if [ "$status" -ne 0 ]; then
    echo "Debian 13: the test command failed with status $status"
    exit 1
fi
echo "Debian 13: all stages passed"
