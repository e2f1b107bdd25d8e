#!/usr/bin/env bash
# The bash completion of both programs, sourced into bash as bash-completion
# loads it: the options each program's --help lists and the values they take.
# $1: the completion file; $2, $3: the built callroll and callroll-view.
# Not under set -e: an interactive shell, where completion runs, has it off.
set -uo pipefail
completion="$1"
PATH="$(cd "$(dirname "$2")" && pwd):$(cd "$(dirname "$3")" && pwd):$PATH"
# shellcheck source=/dev/null
source "$completion"

fail() { echo "FAILED: $*"; exit 1; }
for program in callroll callroll-view; do
  complete -p "$program" | grep -q -- "-F _callroll $program\$" ||
    fail "no completion registered for $program"
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir boards
touch CALLERS.ANS CALLERS.ASC DOOR32.SYS

# The words completed for a command line whose last word is being typed,
# split as bash splits it ("=" a word of its own), sorted, on one line.
completed() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _callroll "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]:-}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

# Each row: what is typed (| between words) and what completes it; "~" as
# the first character means the completion holds at least those words.
rows=(
  "callroll|-|~--check --connect= --door32= --handle --help --socket= --version -h -s"
  "callroll|--so|--socket="
  "callroll|--dir|b|boards"
  "callroll|--dir|=||boards"
  "callroll|--door32|=|DOOR|DOOR32.SYS"
  "callroll|--door32|D|DOOR32.SYS"
  "callroll|-s||"
  "callroll|CALL|"
  "callroll-view|-|~--codes= --help --html --json --output= --version -h -o"
  "callroll-view|--j|--json"
  "callroll-view|--codes|=||show skip"
  "callroll-view|--codes|sk|skip"
  "callroll-view|-o|CALLERS.A|CALLERS.ANS CALLERS.ASC"
  "callroll-view|--output|=|CALLERS.AN|CALLERS.ANS"
  "callroll-view|--json|CALL|CALLERS.ANS CALLERS.ASC"
)
for row in "${rows[@]}"; do
  IFS='|' read -r -a fields <<<"$row|"
  expected="${fields[${#fields[@]} - 1]}"
  words=("${fields[@]:0:${#fields[@]}-1}")
  got="$(completed "${words[@]}")"
  if [[ "$expected" == "~"* ]]; then
    for word in ${expected#"~"}; do
      [[ " $got " == *" $word "* ]] || fail "'${words[*]}' does not offer $word: '$got'"
    done
  else
    [[ "$got" == "$expected" ]] || fail "'${words[*]}' gives '$got', not '$expected'"
  fi
done
echo "both programs complete as their --help says"
