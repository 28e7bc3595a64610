#!/usr/bin/env bash
# Starts the board's server as a player's machine runs it: on 127.0.0.1 at a
# free port unless the options that follow name one (./play --web keeps its
# own with --port and --port-file), saying which on its first line, serving
# the site, the board's pages and its API, with the embedded store in the
# data folder, verifying with the farrowick-verify built beside it. ./play --web
# and the browser's tests start it so.
#   scripts/board_server.sh BOARD SITE DATA [more options of farrowick-board]
set -euo pipefail
board=$1 site=$2 data=$3
shift 3
exec "$board" --port 0 --site "$site" --data "$data" "$@"
