#!/usr/bin/env bash
# A GlusterFS test bed on this machine: one volume of one brick, mounted
# twice through FUSE. Each mount has its own client process, its own cache
# and its own TCP connection to the brick, as two machines sharing a volume
# have, so nodes on the two mounts meet as nodes on two machines would.
#
#   tests/support/gluster_bed.sh run [--limit SECONDS] -- COMMAND [ARGUMENT...]
#   tests/support/gluster_bed.sh clean
#   tests/support/gluster_bed.sh can-run
#
# run starts the bed, runs COMMAND with CALLROLL_BED_MOUNT_A and
# CALLROLL_BED_MOUNT_B naming the two mounts (both empty at the start) and
# CALLROLL_BED_BRICK the brick's directory, which holds the volume's files
# as they are stored (a mount may show a file as it was up to a second
# before the other mount replaced it), and tears the bed down again; it
# answers COMMAND's exit status. When COMMAND
# has not ended within the limit (default 300 s), or the volume stops
# answering, the bed aborts its own FUSE connections, which ends every
# call still waiting on the volume, kills COMMAND and answers 1. Whatever
# happens (an error, SIGINT, SIGTERM), no mount and no daemon of the bed
# outlives the run. A run that died before its teardown (SIGKILL, a crash
# of the machine's session) is cleaned up by the next run, or by clean.
#
# Where the bed cannot run (not root, no /dev/fuse, the GlusterFS packages
# missing, the bed busy for longer than CALLROLL_BED_WAIT seconds, default
# 240) it says why and answers 77, which the tests take as a skip; where
# CALLROLL_REQUIRE_TOOLS is 1 (CI, which installs the packages) it answers
# 1 instead, so that a bed that cannot run fails the run. can-run answers
# that alone.
#
# One bed at a time per machine: its state lives in CALLROLL_BED_STATE
# (default /var/tmp/callroll-gluster-bed) and runs take turns on a lock
# beside it. Debian's packages glusterfs-server and glusterfs-client give
# the daemons.
set -euo pipefail

state="${CALLROLL_BED_STATE:-/var/tmp/callroll-gluster-bed}"
volume=callroll-bed
gluster_port=24007
fusectl=/sys/fs/fuse/connections

say() { echo "gluster bed: $*" >&2; }
cannot_run() {
  say "cannot run: $*"
  if [[ "${CALLROLL_REQUIRE_TOOLS:-}" == 1 ]]; then exit 1; fi
  exit 77
}

# Why the bed cannot run here, or nothing.
missing_need() {
  if ((EUID != 0)); then
    echo "it needs root (mounting FUSE file systems, a GlusterFS brick)"
  elif [[ ! -c /dev/fuse ]]; then
    echo "there is no /dev/fuse"
  elif ! grep -qw fuse /proc/filesystems; then
    echo "the kernel has no FUSE file system"
  else
    local program
    for program in glusterd glusterfs gluster flock timeout; do
      if ! command -v "$program" >/dev/null; then
        echo "$program is not installed (apt-get install glusterfs-server glusterfs-client)"
        return
      fi
    done
  fi
}

# The address the brick is named by: GlusterFS refuses a loopback name.
brick_host() {
  local name
  name="$(hostname)"
  if getent hosts "$name" >/dev/null; then
    echo "$name"
  else
    hostname -I | cut -d' ' -f1
  fi
}

# True when the process pid is still there and its command line holds text:
# a pid from a file is only signalled when it is still the bed's process.
is_bed_process() {
  local pid="$1" text="$2"
  [[ $pid =~ ^[0-9]+$ ]] && [[ -r /proc/$pid/cmdline ]] &&
    tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF -- "$text"
}

# Ends a process of the bed: SIGTERM, then SIGKILL after 5 s.
end_process() {
  local pid="$1" text="$2" tick
  is_bed_process "$pid" "$text" || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for tick in $(seq 50); do
    is_bed_process "$pid" "$text" || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

# The bed's mounts, as "mount-point connection" lines from mountinfo, whose
# major:minor field names the mount's FUSE connection (major 0 is an
# anonymous device, whose kernel number is the minor itself). Read from
# /proc, so a hung mount cannot hold the look.
bed_mounts() {
  awk -v prefix="$state/" '
    index($5, prefix) == 1 { split($3, device, ":"); print $5, device[1] * 1048576 + device[2] }
  ' /proc/self/mountinfo
}

# Aborts the FUSE connection of every mount of the bed: each request under
# way answers ENOTCONN, so no process stays in an uninterruptible wait on
# the volume.
abort_connections() {
  local mount connection
  while read -r mount connection; do
    if [[ -w $fusectl/$connection/abort ]]; then
      say "aborting the FUSE connection of $mount"
      echo 1 >"$fusectl/$connection/abort" || true
    fi
  done < <(bed_mounts)
}

unmount_all() {
  local mount connection
  while read -r mount connection; do
    if ! timeout 10 umount "$mount" 2>/dev/null; then
      [[ -w $fusectl/$connection/abort ]] && echo 1 >"$fusectl/$connection/abort"
      umount -l "$mount" 2>/dev/null || say "could not unmount $mount"
    fi
  done < <(bed_mounts)
}

# Tears down whatever a run of the bed left: mounts first (a client may be
# hung), then the clients, the brick and the management daemon, then the
# state. Safe to run at any time the lock is held.
clean() {
  unmount_all
  local file
  for file in "$state"/pid/client-*; do
    [[ -e $file ]] && end_process "$(cat "$file")" "$state/mount-"
  done
  # The volume goes through whichever daemon answers: the bed's own, or the
  # machine's when one was running already.
  if timeout 10 gluster --mode=script volume info "$volume" >/dev/null 2>&1; then
    timeout 30 gluster --mode=script volume stop "$volume" force >/dev/null 2>&1 || true
    timeout 30 gluster --mode=script volume delete "$volume" >/dev/null 2>&1 || true
  fi
  for file in /run/gluster/vols/"$volume"/*.pid; do
    [[ -e $file ]] && end_process "$(cat "$file")" "$state/brick"
  done
  [[ -e $state/pid/glusterd ]] && end_process "$(cat "$state/pid/glusterd")" "$state/"
  rm -rf "/run/gluster/vols/$volume"
  if [[ -e $state/mounted-fusectl ]] && mountpoint -q "$fusectl"; then
    umount "$fusectl" || say "could not unmount $fusectl"
  fi
  rm -rf "$state"
}

# Waits up to seconds for a command to succeed.
wait_for() {
  local seconds="$1" tick
  shift
  for tick in $(seq $((seconds * 10))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

mount_ready() {
  bed_mounts | grep -q "^$1 " && timeout 5 stat -f -c %T "$1" | grep -q fuse
}

start_bed() {
  mkdir -p "$state/glusterd" "$state/brick" "$state/pid" "$state/log" \
    "$state/mount-a" "$state/mount-b"
  if ! mountpoint -q "$fusectl"; then
    mount -t fusectl fusectl "$fusectl"
    touch "$state/mounted-fusectl"
  fi
  # A daemon the machine runs already (Debian starts one where systemd
  # runs) serves the bed's volume too and is left running; else the bed
  # starts its own, with its state in the bed's.
  if ! timeout 2 bash -c "exec 3<>/dev/tcp/127.0.0.1/$gluster_port" 2>/dev/null; then
    start_daemon || return 1
  fi
  local host
  host="$(brick_host)"
  timeout 60 gluster --mode=script volume create "$volume" "$host:$state/brick" force >/dev/null 9>&-
  timeout 60 gluster --mode=script volume start "$volume" >/dev/null 9>&-
  local side
  for side in a b; do
    glusterfs --process-name fuse --volfile-server="$host" --volfile-id="$volume" \
      -l "$state/log/client-$side.log" -p "$state/pid/client-$side" "$state/mount-$side" 9>&-
    wait_for 30 mount_ready "$state/mount-$side" || {
      say "mount $side did not come up"
      return 1
    }
  done
}

# The bed's own management daemon.
start_daemon() {
  cat >"$state/glusterd.vol" <<EOF
volume management
    type mgmt/glusterd
    option working-directory $state/glusterd
    option transport-type socket
    option transport.socket.listen-port $gluster_port
    option ping-timeout 0
    option event-threads 1
end-volume
EOF
  glusterd -f "$state/glusterd.vol" -p "$state/pid/glusterd" -l "$state/log/glusterd.log" 9>&-
  wait_for 30 gluster --mode=script pool list || {
    say "the management daemon did not start"
    return 1
  }
}

# The last lines of each log of the bed, for a run that failed.
show_logs() {
  local log
  for log in "$state"/log/*.log; do
    [[ -e $log ]] || continue
    say "the end of $(basename "$log"):"
    tail -n 5 "$log" >&2
  done
}

# The command's process group, while it runs.
command_group=""

# Ends the command and everything it started, also what waits on the
# volume: the connections are aborted first, since a process in an
# uninterruptible wait on a hung mount takes no signal.
stop_command() {
  [[ -n $command_group ]] || return 0
  abort_connections
  kill -KILL -- "-$command_group" 2>/dev/null || true
  wait "$command_group" 2>/dev/null || true
  command_group=""
}

# Runs the command in a process group of its own, within the limit.
run_command() {
  local limit="$1"
  shift
  CALLROLL_BED_MOUNT_A="$state/mount-a" CALLROLL_BED_MOUNT_B="$state/mount-b" \
    CALLROLL_BED_BRICK="$state/brick" setsid "$@" 9>&- &
  command_group=$!
  local deadline=$((SECONDS + limit)) status
  while kill -0 "$command_group" 2>/dev/null; do
    if ((SECONDS >= deadline)); then
      say "the command did not end within $limit s; ending it"
      show_logs
      stop_command
      return 1
    fi
    sleep 0.2
  done
  wait "$command_group" && status=0 || status=$?
  command_group=""
  ((status == 0)) || show_logs
  return "$status"
}

# The turn is a lock on descriptor 9, which no daemon or command of the bed
# inherits: it ends with this script, however it ends.
take_turn() {
  mkdir -p "$(dirname "$state")"
  exec 9>"$state.lock"
  flock -w "${CALLROLL_BED_WAIT:-240}" 9 || cannot_run "another run has held the bed for too long"
}

main() {
  local action="${1:-}"
  [[ -n $action ]] && shift
  case $action in
    can-run)
      local need
      need="$(missing_need)"
      [[ -z $need ]] || cannot_run "$need"
      ;;
    clean)
      [[ -z $(missing_need) ]] || exit 0
      take_turn
      clean
      ;;
    run)
      local limit=300
      if [[ ${1:-} == --limit ]]; then
        limit="$2"
        shift 2
      fi
      [[ ${1:-} == -- ]] && shift
      (($# > 0)) || {
        say "usage: $0 run [--limit SECONDS] -- COMMAND [ARGUMENT...]"
        exit 2
      }
      local need
      need="$(missing_need)"
      [[ -z $need ]] || cannot_run "$need"
      take_turn
      clean
      trap 'stop_command; clean' EXIT
      trap 'exit 1' INT TERM HUP
      start_bed || {
        show_logs
        exit 1
      }
      run_command "$limit" "$@"
      ;;
    *)
      say "usage: $0 run [--limit SECONDS] -- COMMAND [ARGUMENT...] | clean | can-run"
      exit 2
      ;;
  esac
}

main "$@"
