#!/bin/sh
# Benchmark of the development server: the median simulation step of an
# empty game without the server, with the server idle, and while a client
# sends 200 evaluation requests one after the other (one connection each),
# with the rate they were answered at. Not a test: CI neither runs nor
# times it. BUILD_DIR (default build-bench) is built as RelWithDebInfo
# first; PORT (default 9377) must be free.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
port=${PORT:-9377}
ticks=600

. "$root/bench/game_install.sh"
mkdir -p "$scratch/game/app"

# run_game SERVER_PORT: runs the game, prints its BENCH line.
run_game() {
  { echo "BENCH_TICKS = $ticks"; echo "SERVER_PORT = $1"; cat "$root/bench/cases/devserver.rb"; } \
    >"$scratch/game/app/main.rb"
  env -u DISPLAY -u WAYLAND_DISPLAY \
    SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
    XDG_DATA_HOME="$scratch/data" LUMENFORGE_BENCH=1 \
    timeout -s KILL 120 "$scratch/install/lumenforge" "$scratch/game" 2>&1 >/dev/null | grep '^BENCH' || true
}

field() { echo "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }

line=$(run_game 0)
echo "no server:   step_ms=$(field "$line" step_ms) step_p95=$(field "$line" step_p95_ms)"
line=$(run_game "$port")
echo "idle server: step_ms=$(field "$line" step_ms) step_p95=$(field "$line" step_p95_ms)"

ticks=100000
run_game "$port" >"$scratch/busy.txt" &
python3 - "$port" <<'PY'
import socket, sys, time
port = int(sys.argv[1])
body = b"code=%24result+%3D+1+%2B+1"
request = b"POST /lumen/eval/ HTTP/1.0\r\nContent-Length: %d\r\n\r\n%s" % (len(body), body)

def exchange(data):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(data)
    answer = b""
    while True:
        chunk = s.recv(4096)
        if not chunk:
            break
        answer += chunk
    s.close()
    return answer

for _ in range(100):
    try:
        exchange(b"GET /lumen/log/ HTTP/1.0\r\n\r\n")
        break
    except OSError:
        time.sleep(0.1)
start = time.time()
for _ in range(200):
    assert exchange(request).endswith(b"\r\n\r\n2")
seconds = time.time() - start
print("200 sequential evals: %.2f s, %.1f answered per second" % (seconds, 200 / seconds))
exchange(b"GET /quit HTTP/1.0\r\n\r\n")
PY
wait
line=$(cat "$scratch/busy.txt")
echo "busy server: step_ms=$(field "$line" step_ms) step_p95=$(field "$line" step_p95_ms)"
