#!/bin/bash
# For a board that opens a local port for its door to connect back to, in
# place of handing it the caller's socket. $1: that port; the rest:
# callroll's options (--dir=, --drop= or --door32=).
exec 3<>"/dev/tcp/127.0.0.1/$1" || exit 0
shift
exec callroll --socket=3 "$@"
