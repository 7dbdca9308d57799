#!/usr/bin/env bash
# Start-up time and peak memory of build/cashlark, measured from outside with strace and /proc.
#   start-up: from the program's execve to the host opening the profile list, which is the first
#             command the page's script sends (so: process start to the page's first script);
#   memory:   the process tree (host, web process, network process) sampled every 50 ms for 6 s
#             after start; peak of the summed RSS and PSS.
# Usage (under X or Xvfb): scripts/measure-startup.sh [runs] [ledger.csv]
set -euo pipefail
runs=${1:-7}
ledger=${2:-}
bin="$(cd "$(dirname "$0")/.." && pwd)/build/cashlark"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/d" "$home/c" "$home/cf" "$home/Dropbox/Trovanek"
[[ -n "$ledger" ]] && cp "$ledger" "$home/Dropbox/Trovanek/cashlark.csv"
export HOME=$home XDG_DATA_HOME=$home/d XDG_CACHE_HOME=$home/c XDG_CONFIG_HOME=$home/cf NO_AT_BRIDGE=1

tree() { # pid and all its descendants
  local p=$1; echo "$p"
  for c in $(pgrep -P "$p" || true); do tree "$c"; done
}

sample_memory() { # prints "rss_kib pss_kib" of the tree
  local rss=0 pss=0 v
  for p in $(tree "$1"); do
    if [[ -r /proc/$p/smaps_rollup ]]; then
      v=$(awk '/^Rss:/{r=$2} /^Pss:/{p=$2} END{print r+0, p+0}' "/proc/$p/smaps_rollup" 2>/dev/null || echo "0 0")
      rss=$((rss + ${v% *})); pss=$((pss + ${v#* }))
    fi
  done
  echo "$rss $pss"
}

times=()
peak_rss=0 peak_pss=0
for ((i = 0; i <= runs; i++)); do
  trace=$home/trace
  rm -f "$trace"
  strace -f --seccomp-bpf -ttt -e trace=execve,openat -o "$trace" "$bin" &
  tracer=$!
  end=$((SECONDS + 6))
  while ((SECONDS < end)); do
    app=$(pgrep -P "$tracer" | head -n1 || true)
    if [[ -n "$app" ]]; then
      read -r r p < <(sample_memory "$app")
      ((r > peak_rss)) && peak_rss=$r
      ((p > peak_pss)) && peak_pss=$p
    fi
    sleep 0.05
  done
  pkill -P "$tracer" || true
  wait "$tracer" 2>/dev/null || true
  ms=$(awk 'NR==1{s=$2} /cashlark-profiles.json/{printf "%.0f", ($2-s)*1000; exit}' "$trace")
  # The first run fills the caches (shaders, web-view storage); it is reported but not counted.
  if ((i == 0)); then echo "cold start: ${ms} ms"; else times+=("$ms"); fi
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
echo "warm start to first script over $runs runs: min $(echo "$sorted" | head -n1) ms," \
  "median $(echo "$sorted" | sed -n "$(((runs + 1) / 2))p") ms, max $(echo "$sorted" | tail -n1) ms"
echo "peak memory of the process tree: RSS $((peak_rss / 1024)) MiB, PSS $((peak_pss / 1024)) MiB"
