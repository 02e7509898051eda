#!/bin/bash
# The several-mounts rig killed mid-run with every process of its own (as a
# test run's time out kills it) leaves no FUSE mount behind.
# Caught: bindfs, a daemon, kept each lane's mount after share_soak was killed.
#   share_soak_killed.sh <share_soak>
soak=$1
command -v bindfs >/dev/null 2>&1 && [ -r /dev/fuse ] && [ -w /dev/fuse ] || { echo "skipped: no bindfs or FUSE"; exit 77; }
base=$(mktemp -d)
mounted() { grep -F " $base/" /proc/mounts | cut -d' ' -f2; }
TMPDIR="$base" setsid "$soak" --lanes 2 --dockets 100000 --kills 1 --steps 8 --seed 7 >"$base.log" 2>&1 &
soak_pid=$!
tries=0
until [ -n "$(mounted)" ]; do
    if ! kill -0 "$soak_pid" 2>/dev/null; then
        wait "$soak_pid"
        rc=$?
        cat "$base.log"
        rm -rf "$base" "$base.log"
        [ "$rc" -eq 77 ] && exit 77
        echo "share_soak ended (exit $rc) before it mounted anything"
        exit 1
    fi
    tries=$((tries + 1))
    [ "$tries" -gt 600 ] && { kill -KILL -- "-$soak_pid"; echo "no mount within 60 s"; exit 1; }
    sleep 0.1
done
# Every process of share_soak's group: the rig and its lanes.
kill -KILL -- "-$soak_pid"
wait "$soak_pid" 2>/dev/null
tries=0
while [ -n "$(mounted)" ] && [ "$tries" -lt 200 ]; do
    sleep 0.1
    tries=$((tries + 1))
done
left=$(mounted)
for point in $left; do
    fusermount -u -z "$point" 2>/dev/null || umount -l "$point"
done
rm -rf "$base" "$base.log"
if [ -n "$left" ]; then
    echo "mounts left behind: $left"
    exit 1
fi
echo "no mount left behind"
