# The board that bench/load.sh and bench/gluster_load.sh load: the build of
# the door and the load program, the nodes' files, and the count of callers
# lost. Sourced, not run.

# Builds the release door and node_load into build (at most 4 jobs).
build_load_programs() {
  local repo="$1" build="$2"
  (cd "$repo" && cmake --preset release -B "$build" -DCALLROLL_BENCHMARKS=ON \
    -DCALLROLL_TESTS=OFF >/dev/null)
  cmake --build "$build" -j 4 --target callroll node_load >/dev/null
}

# A node's callroll.cfg naming the bulletins plain and colour, showing
# nothing. A full list of 9999 holds every call of a run; more would push
# callers off the end and hide a loss.
write_node_config() {
  local directory="$1" plain="$2" colour="$3"
  printf '%s\r\n' "Load Board" DOOR.SYS "$plain" "$colour" "" 9999 1 1 0 N 1 1 N N 2 "" N \
    >"$directory/callroll.cfg"
}

# The drop file node_load writes for each call, its caller's name replaced.
write_drop_template() {
  local line
  for line in $(seq 1 52); do
    case $line in
      1) echo COM0: ;; 2) echo 38400 ;; 4) echo 1 ;; 5) echo 38400 ;;
      10) echo "LOAD CALLER" ;; 11) echo "SPRINGFIELD, IL" ;; 15) echo 20 ;;
      20) echo GR ;; 28 | 29) echo 0 ;; *) echo ;;
    esac
  done | sed 's/$/\r/' >"$1"
}

# From node_load's figures and list of callers: the callers missing from
# each bulletin in shared, and the lines of the nodes' error logs in board.
# Fails when there were more calls than the list holds.
count_lost_callers() {
  local figures="$1" called="$2" shared="$3" board="$4"
  local calls bulletin errors=0 log
  calls=$(awk '$1 == "calls" { print $2 }' "$figures")
  if ((calls > 9999)); then
    echo "more calls than the list holds: shorten the run to tell callers lost" >&2
    return 1
  fi
  sort "$called" >"$called.sorted"
  for bulletin in CALLERS.ANS CALLERS.ASC; do
    grep -ao 'LOAD [0-9]* CALL [0-9]*' "$shared/$bulletin" 2>/dev/null | sort >"$called.listed" ||
      true
    echo "lost_from_$bulletin $(comm -23 "$called.sorted" "$called.listed" | wc -l)"
  done
  for log in "$board"/node*/CALLROLL.Err; do
    [[ -e $log ]] && errors=$((errors + $(wc -l <"$log")))
  done
  echo "error_log_lines $errors"
}
