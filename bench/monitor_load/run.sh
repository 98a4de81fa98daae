#!/usr/bin/env bash
# Monitor load benchmark: what the build monitor costs while it follows a live build, against a bare SDL + Dear ImGui
# frame loop (bench_bare_loop) that draws nothing. For each renderer, three runs of the same length under one Xvfb, one
# after the other (run side by side, the renderer threads would compete for the same cores and each figure would depend
# on the other program): the monitor with its window shown, the monitor with its window hidden (unmapped: what a
# minimized window is on X11), and the bare loop. /usr/bin/time reports each one's user + system CPU time and peak RSS;
# for the hidden monitor, the CPU time from the moment its window is hidden is also read from /proc.
#
#   bench/monitor_load/run.sh [--seconds N] [--renderers "opengl software"] [--build DIR] [--bare PATH] [--keep]
#   bench/monitor_load/run.sh --wine [--renderers "direct3d11 opengl"] ...
#   bench/monitor_load/run.sh --check --seconds 1 --renderers software   (the test run: judges no goal)
#
# --wine measures the Windows build (build/windows) under Wine, the fake build natively beside it. The monitor is
# ended by a window close there (a signal to Wine is no quit request), and it is not measured hidden (Wine minimizes
# its windows itself, not through the X server). The figures include Wine's own threads in the process.
#
# Goals: shown monitor CPU <= 1.5 x bare CPU (per second of wall time), its peak RSS <= bare + 15 MiB; hidden monitor
# CPU <= 1 % of a core. Exit code: 0 when every goal is met, 1 when one is missed, 2 when the run itself went wrong.
# --check judges no goal (figures of a short run on a busy machine say nothing): 0 when every program ran, was
# measured and ended as it should, 2 when not.
set -euo pipefail

seconds=30
build_dir=""
bare_path=""
keep=0
wine=0
check=0
first_display=99        # xvfb-run's own default
rate=20                 # events per second written by the fake build
cpu_ratio_goal=1.5
hidden_cpu_goal=1.0 # per cent of one core
renderers=""
rss_margin_goal_mib=15
xvfb_screen="-screen 0 1280x800x24 -nolisten tcp -noreset"

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_dir=$(cd "$script_dir/../.." && pwd)

usage() {
    sed -n '2,13p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
    cat <<EOF

  --seconds N   how long each program runs (default 30)
  --renderers L the SDL render drivers to compare, in order (default "opengl software")
  --build DIR   the build folder with cft-recomp-setup and tools/fake-build (default build/linux in the repository)
  --bare PATH   bench_bare_loop (default DIR/bench/monitor_load/bench_bare_loop)
  --keep        keep the work folder (events file, scenario, time reports) and print its path
  --check       judge no goal: only that every program ran, was measured and ended as it should
  --display N   the first X display number tried (parallel runs start from different ones; default 99)
EOF
}

die() {
    echo "run.sh: $*" >&2
    exit 2
}

while (($#)); do
    case "$1" in
    --seconds) seconds=${2:?--seconds needs a value}; shift 2 ;;
    --renderers) renderers=${2:?--renderers needs a value}; shift 2 ;;
    --build) build_dir=${2:?--build needs a value}; shift 2 ;;
    --bare) bare_path=${2:?--bare needs a value}; shift 2 ;;
    --keep) keep=1; shift ;;
    --wine) wine=1; shift ;;
    --check) check=1; shift ;;
    --display) first_display=${2:?--display needs a value}; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
    esac
done

[[ $seconds =~ ^[1-9][0-9]*$ ]] || die "--seconds must be a whole number of 1 or more"
[[ $first_display =~ ^[0-9]+$ ]] || die "--display must be a display number"
((!check || !wine)) || die "--check measures the Linux build only"
if ((wine)); then
    build_dir=${build_dir:-$repo_dir/build/windows}
    renderers=${renderers:-direct3d11 opengl}
else
    build_dir=${build_dir:-$repo_dir/build/linux}
    renderers=${renderers:-opengl software}
fi
build_dir=$(cd "$build_dir" 2>/dev/null && pwd) || die "no build folder $build_dir"
monitor_exe=$build_dir/cft-recomp-setup
fake_exe=$build_dir/tools/fake-build/cft-fake-build
bare_exe=${bare_path:-$build_dir/bench/monitor_load/bench_bare_loop}
runner=()
if ((wine)); then
    monitor_exe="$build_dir/CFT Recomp Setup.exe"
    fake_exe=$repo_dir/build/linux/tools/fake-build/cft-fake-build # writes the events file from outside Wine
    bare_exe=${bare_path:-$build_dir/bench/monitor_load/bench_bare_loop.exe}
    runner=("$repo_dir/tests/wine/wine-run.sh")
    close_request=$repo_dir/build/linux/tests/gui/cft-close-request
    [[ -x $close_request ]] || die "missing $close_request (build the Linux tree's cft-close-request first)"
    export CFT_WINE_PREFIX=${CFT_WINE_PREFIX:-$repo_dir/build/wineprefix}
fi
for renderer in $renderers; do
    [[ $renderer =~ ^[a-z0-9_]+$ ]] || die "not a render driver name: $renderer"
done
for exe in "$monitor_exe" "$fake_exe" "$bare_exe" /usr/bin/time; do
    [[ -f $exe ]] || die "missing $exe (build cft_recomp_setup, cft-fake-build and bench_bare_loop first)"
done

# ---------------------------------------------------------------------------------------------------------------------
# Outer part: one Xvfb for both runs. xvfb-run passes the inner part's exit code through.
if [[ ${CFT_MONITOR_LOAD_INNER:-} != 1 ]]; then
    command -v xvfb-run >/dev/null || die "xvfb-run is not installed (Debian: xvfb)"
    work=$(mktemp -d "${TMPDIR:-/tmp}/monitor-load.XXXXXX")
    if ((keep)); then trap 'echo "work folder: $work"' EXIT; else trap 'rm -rf "$work"' EXIT; fi
    status=0
    CFT_MONITOR_LOAD_INNER=1 CFT_MONITOR_LOAD_WORK=$work xvfb-run -a -n "$first_display" -s "$xvfb_screen" \
        "$BASH" "${BASH_SOURCE[0]}" --seconds "$seconds" --renderers "$renderers" --build "$build_dir" \
        --bare "$bare_exe" $( ((wine)) && echo --wine) $( ((check)) && echo --check) || status=$?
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
        ((++tries < 3000)) || die "$name did not start"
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

command -v xdotool >/dev/null || die "xdotool is not installed (needed to hide the monitor's window)"
echo "Monitor load: ${seconds} s each, one after the other, under Xvfb ($DISPLAY, ${xvfb_screen%% -nolisten*})"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

clock_ticks=$(getconf CLK_TCK)
# User + system CPU seconds of a running process, all its threads.
process_cpu() {
    awk -v hz="$clock_ticks" '{ sub(/^.*\) /, ""); printf "%.2f", ($12 + $13) / hz }' "/proc/$1/stat"
}

# The monitor following a live fake build, its window shown or hidden ($2). The scenario's compile stretch is long
# enough to outlast the run; the fake build is killed with its process group at the end. Sets m_wall, m_cpu, m_rss,
# event_rate and, when hidden, h_cpu and h_wall (from the moment the window was hidden on).
run_monitor() {
    local name=$1 hidden=$2
    local events=$work/$name-events.jsonl
    : >"$events"
    local units=$((rate * (seconds + 30)))
    printf '%s\n' start "step check" 'progress check fraction=1 text="Files look right"' "step compile" \
        "units compile total=$units per=1" done >"$work/$name-scenario.txt"
    # setsid runs the fake build as the leader of its own process group (the shell's background child is never a
    # group leader, so setsid does not fork and $! is the fake build itself).
    CFT_EVENTS=$events CFT_FAKE_RATE=$rate setsid "$fake_exe" --scenario "$work/$name-scenario.txt" \
        >"$work/$name-fake-build.out" 2>&1 &
    fake_pid=$!
    [[ $(ps -o pgid= -p "$fake_pid" | tr -d ' ') == "$fake_pid" ]] || die "the fake build is not its own process group"
    local tries=0
    until [[ -s $events ]]; do
        ((++tries < 3000)) || die "the fake build wrote no event (see $work/$name-fake-build.out)"
        sleep 0.01
    done

    if ((wine)); then
        # Wine's Z: drive is this machine's root; the fake build's pid means nothing inside Wine.
        start_measured "$name" "${runner[@]}" "$monitor_exe" --events "Z:${events//\//\\}" --pid 0
    else
        start_measured "$name" "$monitor_exe" --events "$events" --pid "$fake_pid"
    fi
    local start_ns hidden_ns cpu_at_hide=0 lines_at_start lines_at_stop window
    if ((check && !hidden)); then
        # A short run could end the monitor before SDL has taken over SIGTERM (which would then kill it, not ask it
        # to quit): the check starts its clock once the window is there.
        timeout 60 xdotool search --sync --pid "$measured_pid" >/dev/null || die "no window for $name"
    fi
    start_ns=$(date +%s%N)
    lines_at_start=$(wc -l <"$events")
    if ((hidden)); then
        # The shown window: one found earlier in the start-up can be gone by the time it is unmapped (BadWindow).
        local hide_tries=0
        until window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$measured_pid" | head -n 1) &&
            [[ -n $window ]] && xdotool windowunmap --sync "$window" 2>/dev/null; do
            ((++hide_tries < 20)) || die "could not hide the window of $name"
            kill -0 "$measured_pid" 2>/dev/null || die "$name ended before its window could be hidden"
            sleep 0.2
        done
        sleep 1 # the hide reaches the program as an event
        cpu_at_hide=$(process_cpu "$measured_pid")
        hidden_ns=$(date +%s%N)
    fi
    while (($(date +%s%N) - start_ns < seconds * 1000000000)); do
        kill -0 "$measured_pid" 2>/dev/null || break
        sleep 0.2
    done
    lines_at_stop=$(wc -l <"$events")
    kill -0 "$measured_pid" 2>/dev/null || die "the monitor ended by itself (see $work/$name.out)"
    if ((hidden)); then
        h_cpu=$(awk -v a="$cpu_at_hide" -v b="$(process_cpu "$measured_pid")" 'BEGIN { printf "%.2f", b - a }')
        h_wall=$(awk -v a="$hidden_ns" -v b="$(date +%s%N)" 'BEGIN { printf "%.2f", (b - a) / 1e9 }')
    fi
    # SDL turns SIGTERM into a quit event: the monitor ends its turn and shuts down cleanly with exit code 0. Under
    # Wine, a window manager's close request does (cft-close-request, of the GUI tests; Wine makes it WM_CLOSE).
    if ((wine)); then
        # By title: Wine makes more X windows for a process than the one that is shown.
        window=$(xdotool search --name '^Crown Forge Tactics - PC build$' | head -n 1)
        [[ -n $window ]] || die "no window for $name"
        "$close_request" "$window" || die "could not ask $name to close"
    else
        kill -TERM "$measured_pid" 2>/dev/null || true
    fi
    wait "$timer_pid" || true
    measured_pid=""
    kill -0 "$fake_pid" 2>/dev/null || die "the fake build ended before the monitor did (see $work/$name-fake-build.out)"
    local fake_group=$fake_pid
    cleanup
    ! kill -0 -- "-$fake_group" 2>/dev/null || die "the fake build's process group is still alive"
    read_report "$name"
    m_wall=$r_wall m_cpu=$r_cpu m_rss=$r_rss
    [[ $r_code == 0 ]] || die "the monitor exited with $r_code, not 0 (see $work/$name.out)"
    ((lines_at_stop > lines_at_start)) || die "the fake build wrote no event while $name ran"
    event_rate=$(awk -v n="$((lines_at_stop - lines_at_start))" -v s="$seconds" 'BEGIN { printf "%.1f", n / s }')
}

# The bare loop for the same time; it ends by itself. Sets b_wall, b_cpu, b_rss.
run_bare() {
    local name=$1
    start_measured "$name" "${runner[@]}" "$bare_exe" "$seconds"
    wait "$timer_pid" || true
    measured_pid=""
    read_report "$name"
    b_wall=$r_wall b_cpu=$r_cpu b_rss=$r_rss
    [[ $r_code == 0 ]] || die "bench_bare_loop exited with $r_code (see $work/$name.out)"
    grep -q "frames in .* (renderer $SDL_RENDER_DRIVER)" "$work/$name.out" ||
        die "bench_bare_loop drew no frame with the $SDL_RENDER_DRIVER renderer (see $work/$name.out)"
    echo "$name: $(grep -h "frames in" "$work/$name.out")"
}

status=0
table=$(printf "%-10s %-16s %8s %8s %8s %14s" "renderer" "program" "wall s" "CPU s" "CPU %" "peak RSS MiB")
verdicts=""
for renderer in $renderers; do
    export SDL_RENDER_DRIVER=$renderer
    run_monitor "monitor-$renderer" 0
    shown_wall=$m_wall shown_cpu=$m_cpu shown_rss=$m_rss shown_rate=$event_rate
    if ((wine)); then
        m_wall=$shown_wall m_cpu=$shown_cpu m_rss=$shown_rss h_cpu=0 h_wall=1 # not measured hidden
    else
        run_monitor "hidden-$renderer" 1
    fi
    run_bare "bare-$renderer"
    if ((wine)); then
        echo "$renderer: events written while the monitor ran: ${shown_rate}/s"
    else
        echo "$renderer: events written while the monitors ran: ${shown_rate}/s shown, ${event_rate}/s hidden"
    fi

    # CPU is compared per second of wall time (100 % = one core), so that the few tenths of a second by which the
    # wall times differ do not count for either.
    result=$(awk -v r="$renderer" -v sw="$shown_wall" -v sc="$shown_cpu" -v sr="$shown_rss" \
        -v hw="$m_wall" -v hc="$m_cpu" -v hr="$m_rss" -v hsc="$h_cpu" -v hsw="$h_wall" \
        -v bw="$b_wall" -v bc="$b_cpu" -v br="$b_rss" \
        -v ratio_goal="$cpu_ratio_goal" -v margin_goal="$rss_margin_goal_mib" -v hidden_goal="$hidden_cpu_goal" \
        -v wine="$wine" '
    BEGIN {
        sp = 100 * sc / sw; hp = 100 * hc / hw; bp = 100 * bc / bw; hsp = 100 * hsc / hsw
        printf "%-10s %-16s %8.2f %8.2f %8.2f %14.1f\n", r, "monitor shown", sw, sc, sp, sr / 1024
        if (!wine) {
            printf "%-10s %-16s %8.2f %8.2f %8.2f %14.1f\n", r, "monitor hidden", hw, hc, hp, hr / 1024
            printf "%-10s %-16s %8.2f %8.2f %8.2f %14s\n", r, "  once hidden", hsw, hsc, hsp, "-"
        }
        printf "%-10s %-16s %8.2f %8.2f %8.2f %14.1f\n", r, "bare loop", bw, bc, bp, br / 1024
        ratio = bp > 0 ? sp / bp : 1e9
        margin = (sr - br) / 1024
        cpu_ok = ratio <= ratio_goal; rss_ok = margin <= margin_goal; hidden_ok = hsp <= hidden_goal
        # Parenthesised: a bare ">" in a printf argument list would be an output redirection.
        printf "VERDICT %s: CPU shown / bare %.2f (goal <= %.2f) %s; RSS shown - bare %+.1f MiB (goal <= %+.1f) %s;",
               r, ratio, ratio_goal, (cpu_ok ? "met" : "MISSED"), margin, margin_goal, (rss_ok ? "met" : "MISSED")
        if (wine) printf " not measured hidden\n"
        else printf " once hidden %.2f %% of a core (goal <= %.1f %%) %s\n", hsp, hidden_goal, (hidden_ok ? "met" : "MISSED")
        exit (cpu_ok && rss_ok && hidden_ok) ? 0 : 1
    }') || ((check)) || status=1
    table+=$'\n'$(grep -v '^VERDICT' <<<"$result")
    verdicts+="  $(grep '^VERDICT' <<<"$result" | sed 's/^VERDICT //')"$'\n'
done

echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "$table"
echo
printf "%s" "$verdicts"
if ((check)); then echo "goals not judged (--check): every program ran, was measured and ended as it should"; fi
exit "$status"
