# The benchmarks' board directories, for bench/run.sh and bench/hot_path.sh
# to source; they set build (the build directory) and tools (its bench/
# folder, where make_bulletin lies) first.

# board DIR CALLERS SHOW PORT [EXCLUDED]: a board directory with a full list
# of CALLERS callers, settled by one run of the program; the caller's level
# is 20, which EXCLUDED may list.
board() {
  local dir="$1" callers="$2" show="$3" port="$4" excluded="${5:-}"
  mkdir -p "$dir"
  printf '%s\r\n' "Bench Board" DOOR.SYS CALLERS.ASC CALLERS.ANS "" "$callers" 1 1 0 N 1 1 \
    "$show" N 2 "" N >"$dir/callroll.cfg"
  local line
  for line in $(seq 1 52); do
    case $line in
      1) echo "$port" ;; 2) echo 38400 ;; 4) echo 1 ;; 5) echo 38400 ;;
      10) echo "ALICE BAKER" ;; 11) echo "SPRINGFIELD, IL" ;; 15) echo 20 ;;
      20) echo GR ;; 28 | 29) echo 0 ;; *) echo ;;
    esac
  done | sed 's/$/\r/' >"$dir/DOOR.SYS"
  (cd "$dir" && "$tools/make_bulletin" >/dev/null && "$build/callroll" </dev/null >/dev/null)
  if [[ -e "$dir/CALLROLL.Err" ]]; then
    echo "$(basename "$0"): the run on $dir logged a failure:" >&2
    cat "$dir/CALLROLL.Err" >&2
    exit 1
  fi
  if [[ -n $excluded ]]; then
    printf '%s\r\n' "Bench Board" DOOR.SYS CALLERS.ASC CALLERS.ANS "$excluded" "$callers" 1 1 0 \
      N 1 1 "$show" N 2 "" N >"$dir/callroll.cfg"
  fi
}
