#!/bin/sh
# Kept for board set-ups made with it: callroll's --connect does the same
# without a wrapper. $1: the local port the board opened for its door to
# connect back to; the rest: callroll's options (--dir=, --drop=, --door32=).
port="$1"
shift
exec callroll --connect="$port" "$@"
