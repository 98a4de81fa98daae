#!/usr/bin/env bash
# Monitor load benchmark: what the build monitor costs while it follows a live build, against a bare SDL + Dear ImGui
# frame loop (bench_bare_loop) that draws nothing. Both run for the same time under one Xvfb, one after the other
# (run side by side, the renderer threads of the two would compete for the same cores and each figure would depend on
# the other program), and /usr/bin/time reports each one's user + system CPU time and peak RSS.
#
#   bench/monitor_load/run.sh [--seconds N] [--build DIR] [--bare PATH] [--keep]
#
# Goals: monitor CPU <= 1.25 x bare CPU (per second of wall time), monitor peak RSS <= bare + 15 MiB.
# Exit code: 0 when both goals are met, 1 when one is missed, 2 when the run itself went wrong.
set -euo pipefail

seconds=30
build_dir=""
bare_path=""
keep=0
rate=20                 # events per second written by the fake build
cpu_ratio_goal=1.25
rss_margin_goal_mib=15
xvfb_screen="-screen 0 1280x800x24 -nolisten tcp"

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_dir=$(cd "$script_dir/../.." && pwd)

usage() {
    sed -n '2,10p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
    cat <<EOF

  --seconds N   how long each program runs (default 30)
  --build DIR   the build folder with cft-recomp-setup and tools/fake-build (default build/linux in the repository)
  --bare PATH   bench_bare_loop (default DIR/bench/monitor_load/bench_bare_loop)
  --keep        keep the work folder (events file, scenario, time reports) and print its path
EOF
}

die() {
    echo "run.sh: $*" >&2
    exit 2
}

while (($#)); do
    case "$1" in
    --seconds) seconds=${2:?--seconds needs a value}; shift 2 ;;
    --build) build_dir=${2:?--build needs a value}; shift 2 ;;
    --bare) bare_path=${2:?--bare needs a value}; shift 2 ;;
    --keep) keep=1; shift ;;
    -h | --help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
    esac
done

[[ $seconds =~ ^[1-9][0-9]*$ ]] || die "--seconds must be a whole number of 1 or more"
build_dir=${build_dir:-$repo_dir/build/linux}
build_dir=$(cd "$build_dir" 2>/dev/null && pwd) || die "no build folder $build_dir"
monitor_exe=$build_dir/cft-recomp-setup
fake_exe=$build_dir/tools/fake-build/cft-fake-build
bare_exe=${bare_path:-$build_dir/bench/monitor_load/bench_bare_loop}
for exe in "$monitor_exe" "$fake_exe" "$bare_exe" /usr/bin/time; do
    [[ -x $exe ]] || die "missing $exe (build cft_recomp_setup, cft-fake-build and bench_bare_loop first)"
done

# ---------------------------------------------------------------------------------------------------------------------
# Outer part: one Xvfb for both runs. xvfb-run passes the inner part's exit code through.
if [[ ${CFT_MONITOR_LOAD_INNER:-} != 1 ]]; then
    command -v xvfb-run >/dev/null || die "xvfb-run is not installed (Debian: xvfb)"
    work=$(mktemp -d "${TMPDIR:-/tmp}/monitor-load.XXXXXX")
    if ((keep)); then trap 'echo "work folder: $work"' EXIT; else trap 'rm -rf "$work"' EXIT; fi
    status=0
    CFT_MONITOR_LOAD_INNER=1 CFT_MONITOR_LOAD_WORK=$work xvfb-run -a -s "$xvfb_screen" \
        "$BASH" "${BASH_SOURCE[0]}" --seconds "$seconds" --build "$build_dir" --bare "$bare_exe" || status=$?
    exit "$status"
fi

# ---------------------------------------------------------------------------------------------------------------------
# Inner part, under Xvfb.
work=${CFT_MONITOR_LOAD_WORK:?}
fake_pid=""
measured_pid=""

# Whatever happens, the fake build's whole process group and a measured program still running are ended.
cleanup() {
    if [[ -n $measured_pid ]]; then kill -TERM "$measured_pid" 2>/dev/null || true; fi
    if [[ -n $fake_pid ]]; then
        kill -TERM -- "-$fake_pid" 2>/dev/null || true
        wait "$fake_pid" 2>/dev/null || true
        fake_pid=""
    fi
}
trap cleanup EXIT
trap 'exit 2' INT TERM

# Runs "$@" under /usr/bin/time as one process: the little shell writes its pid, then execs the program, so the pid
# that gets the signal is the measured program itself and time's figures are that program's.
# Sets measured_pid and timer_pid.
start_measured() {
    local name=$1
    shift
    rm -f "$work/$name.pid"
    # shellcheck disable=SC2016 # $$, $0 and $@ belong to the little shell
    /usr/bin/time -f "%e %U %S %M %x" -o "$work/$name.time" \
        "$BASH" -c 'echo $$ >"$0"; exec "$@"' "$work/$name.pid" "$@" >"$work/$name.out" 2>&1 &
    timer_pid=$!
    local tries=0
    until [[ -s $work/$name.pid ]]; do
        ((++tries < 500)) || die "$name did not start"
        sleep 0.01
    done
    measured_pid=$(<"$work/$name.pid")
}

# Reads one time report into the named variables: wall, cpu (user + system), rss (KiB), exit code.
read_report() {
    local name=$1
    [[ -s $work/$name.time ]] || die "no time report for $name"
    # A program ended by a signal makes time write a "Command terminated by signal" line first; the figures are last.
    read -r r_wall r_user r_sys r_rss r_code < <(tail -n 1 "$work/$name.time")
    r_cpu=$(awk -v u="$r_user" -v s="$r_sys" 'BEGIN { printf "%.2f", u + s }')
}

echo "Monitor load: ${seconds} s each, one after the other, under Xvfb ($DISPLAY, ${xvfb_screen%% -nolisten*})"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

# (a) The monitor following a live fake build. The scenario's compile stretch is long enough to outlast the run; the
# fake build is killed with its process group at the end.
events=$work/events.jsonl
: >"$events"
units=$((rate * (seconds + 30)))
cat >"$work/scenario.txt" <<EOF
start
step check
progress check fraction=1 text="Files look right"
step compile
units compile total=$units per=1
done
EOF
# setsid runs the fake build as the leader of its own process group (the shell's background child is never a group
# leader, so setsid does not fork and \$! is the fake build itself).
CFT_EVENTS=$events CFT_FAKE_RATE=$rate setsid "$fake_exe" --scenario "$work/scenario.txt" >"$work/fake-build.out" 2>&1 &
fake_pid=$!
[[ $(ps -o pgid= -p "$fake_pid" | tr -d ' ') == "$fake_pid" ]] || die "the fake build is not its own process group"
tries=0
until [[ -s $events ]]; do
    ((++tries < 500)) || die "the fake build wrote no event (see $work/fake-build.out)"
    sleep 0.01
done

start_measured monitor "$monitor_exe" --events "$events" --pid "$fake_pid"
lines_at_start=$(wc -l <"$events")
for ((i = 0; i < seconds; ++i)); do
    kill -0 "$measured_pid" 2>/dev/null || break
    sleep 1
done
lines_at_stop=$(wc -l <"$events")
kill -0 "$measured_pid" 2>/dev/null || die "the monitor ended by itself (see $work/monitor.out)"
# SDL turns SIGTERM into a quit event: the monitor ends its frame and shuts down cleanly with exit code 0.
kill -TERM "$measured_pid" 2>/dev/null || true
wait "$timer_pid" || true
measured_pid=""
kill -0 "$fake_pid" 2>/dev/null || die "the fake build ended before the monitor did (see $work/fake-build.out)"
fake_group=$fake_pid
cleanup
! kill -0 -- "-$fake_group" 2>/dev/null || die "the fake build's process group is still alive"
read_report monitor
m_wall=$r_wall m_cpu=$r_cpu m_rss=$r_rss m_code=$r_code
[[ $m_code == 0 ]] || die "the monitor exited with $m_code, not 0 (see $work/monitor.out)"
event_rate=$(awk -v n="$((lines_at_stop - lines_at_start))" -v s="$seconds" 'BEGIN { printf "%.1f", n / s }')

# (b) The bare loop for the same time; it ends by itself.
start_measured bare "$bare_exe" "$seconds"
wait "$timer_pid" || true
measured_pid=""
read_report bare
b_wall=$r_wall b_cpu=$r_cpu b_rss=$r_rss b_code=$r_code
[[ $b_code == 0 ]] || die "bench_bare_loop exited with $b_code (see $work/bare.out)"

echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
echo "events written while the monitor ran: $((lines_at_stop - lines_at_start)) (${event_rate}/s)"
grep -h "frames in" "$work/bare.out" || true
echo

# The table and the verdict. CPU is compared per second of wall time (100 % = one core), so that the few tenths of a
# second by which the two wall times differ do not count for either.
awk -v mw="$m_wall" -v mc="$m_cpu" -v mr="$m_rss" -v bw="$b_wall" -v bc="$b_cpu" -v br="$b_rss" \
    -v ratio_goal="$cpu_ratio_goal" -v margin_goal="$rss_margin_goal_mib" '
BEGIN {
    mp = 100 * mc / mw; bp = 100 * bc / bw
    mm = mr / 1024; bm = br / 1024
    printf "%-16s %8s %10s %8s %14s\n", "", "wall s", "CPU s", "CPU %", "peak RSS MiB"
    printf "%-16s %8.2f %10.2f %8.2f %14.1f\n", "monitor", mw, mc, mp, mm
    printf "%-16s %8.2f %10.2f %8.2f %14.1f\n", "bare loop", bw, bc, bp, bm
    print ""
    ratio = bp > 0 ? mp / bp : 1e9
    margin = mm - bm
    cpu_ok = ratio <= ratio_goal; rss_ok = margin <= margin_goal
    # Parenthesised: a bare ">" in a printf argument list would be an output redirection.
    printf "CPU:  monitor / bare = %.2f (CPU s ratio %.2f)   goal <= %.2f      %s\n", ratio, (bc > 0 ? mc / bc : 0),
           ratio_goal, (cpu_ok ? "met" : "MISSED")
    printf "RSS:  monitor - bare = %+.1f MiB                  goal <= %+.1f MiB  %s\n", margin, margin_goal,
           (rss_ok ? "met" : "MISSED")
    exit (cpu_ok && rss_ok) ? 0 : 1
}'
