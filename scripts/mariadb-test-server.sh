#!/usr/bin/env bash
# Starts or stops the private MariaDB server of the test suite (the ctest fixture "mariadb").
#   mariadb-test-server.sh start <folder> [plain]
#                                           initialise <folder>/data, start the server on 127.0.0.1 on a free
#                                           port with its own socket, create the test users, write
#                                           <folder>/server.env for the tests. The server speaks TLS with a
#                                           certificate for 127.0.0.1 and localhost from a test authority made
#                                           in <folder>/tls (server.env names it, and an authority that did not
#                                           sign it), and has an account that must use TLS; "plain" starts one
#                                           without TLS at all
#   mariadb-test-server.sh stop <folder>    stop the server by its pid and remove its data
#   mariadb-test-server.sh halt <folder>    stop the server by its pid, keeping its data and address (a server
#                                           that went away under its clients)
#   mariadb-test-server.sh resume <folder>  start a halted server again on the same port with the same data
set -euo pipefail
. "$(dirname "$0")/test-server-common.sh"
action=${1:?start or stop}
dir=${2:?folder}
kind=${3:-tls}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
data="$dir/data"
# Its own temporary folder: a temporary table of the system-table set-up went missing from the shared /tmp once
# while the suite ran in parallel.
tmp="$dir/tmp"
sock="$dir/mariadbd.sock"
pidfile="$dir/mariadbd.pid"
envfile="$dir/server.env"
user=$(id -un)

stop_server() {
  rm -f "$envfile"
  stop_pid "$pidfile" 300
  stop_pid "$dir/port-hold.pid" 50
  rm -rf "$data" "$tmp" "$sock" "$dir/tls"
}

# A test authority, a server certificate it signs for 127.0.0.1 and localhost, and a second authority that
# signs nothing (a client trusting only that one must refuse the server).
make_certificates() {
  local t="$dir/tls"
  mkdir -p "$t"
  (
    cd "$t"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Reserve Study test authority" \
      -keyout ca-key.pem -out ca.pem
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Unrelated test authority" \
      -keyout other-ca-key.pem -out other-ca.pem
    openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout server-key.pem -out server.csr
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n' >server.ext
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial -days 2 \
      -extfile server.ext -out server.pem
  ) >"$dir/tls.log" 2>&1 || { cat "$dir/tls.log" >&2; exit 1; }
}

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Starts the server on the data folder and port, detached with its own session and no inherited output so
# that ctest does not wait for it, and waits until it answers. Returns 2 when the port was taken between the
# probe and the bind (other servers of the suite start at the same time), 1 on any other failure.
start_daemon() {
  local tls=(--skip-ssl) pid
  if [ "$kind" = tls ]; then
    tls=(--ssl-ca="$dir/tls/ca.pem" --ssl-cert="$dir/tls/server.pem" --ssl-key="$dir/tls/server-key.pem")
  fi
  : >"$dir/error.log"
  setsid mariadbd --no-defaults "${tls[@]}" --datadir="$data" --tmpdir="$tmp" --socket="$sock" --port="$1" --bind-address=127.0.0.1 \
    --pid-file="$pidfile" --user="$user" --skip-name-resolve --log-error="$dir/error.log" \
    --innodb-buffer-pool-size=64M --innodb-log-file-size=16M --innodb-flush-log-at-trx-commit=2 \
    --max-connections=500 --skip-log-bin --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
    </dev/null >"$dir/server.out" 2>&1 &
  pid=$!
  for _ in $(seq 1 600); do
    if mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1; then return 0; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1 && return 0
  kill "$pid" 2>/dev/null || true
  if grep -q 'Address already in use' "$dir/error.log"; then return 2; fi
  cat "$dir/error.log" >&2
  return 1
}

# A halted server's port stays taken until it resumes, as a bound socket that does not listen: clients are
# refused as by a server that went away, and no other server of the suite can take the port meanwhile.
hold_port() {
  setsid python3 -c '
import signal, socket, sys
s = socket.socket()
s.bind(("127.0.0.1", int(sys.argv[1])))
signal.sigwait([signal.SIGTERM, signal.SIGINT])
' "$1" </dev/null >/dev/null 2>&1 &
  echo $! >"$dir/port-hold.pid"
}

case "$action" in
stop)
  stop_server
  ;;
start)
  stop_server # a server left over from an interrupted run
  mkdir -p "$tmp"
  if [ "$kind" = tls ]; then make_certificates; fi
  mariadb-install-db --no-defaults --datadir="$data" --tmpdir="$tmp" --user="$user" \
    --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1 ||
    { cat "$dir/install.log"; exit 1; }
  port=""
  for _ in $(seq 1 50); do
    p=$((20000 + RANDOM % 30000))
    port_free "$p" || continue
    rc=0
    start_daemon "$p" || rc=$?
    if [ $rc -eq 0 ]; then port=$p; break; fi
    [ $rc -eq 2 ] || exit 1
  done
  [ -n "$port" ] || { echo "no free port" >&2; exit 1; }
  # The test user's password holds ";" and braces: connection strings must quote it to work at all.
  pw="Rs;t{e}st$RANDOM$RANDOM"
  admin_pw="admin$RANDOM$RANDOM"
  tls_pw="Tls$RANDOM$RANDOM"
  tls_user=""
  if [ "$kind" = tls ]; then
    tls_user="CREATE USER 'rs_tls'@'%' IDENTIFIED BY '$tls_pw' REQUIRE SSL;
GRANT ALL PRIVILEGES ON *.* TO 'rs_tls'@'%';"
  fi
  mariadb --no-defaults --socket="$sock" -uroot <<SQL
CREATE USER 'rs_test'@'%' IDENTIFIED BY '$pw';
CREATE USER 'rs_test'@'localhost' IDENTIFIED BY '$pw';
CREATE USER 'rs_admin'@'%' IDENTIFIED BY '$admin_pw';
CREATE USER 'rs_admin'@'localhost' IDENTIFIED BY '$admin_pw';
GRANT ALL PRIVILEGES ON *.* TO 'rs_admin'@'%' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO 'rs_admin'@'localhost' WITH GRANT OPTION;
$tls_user
FLUSH PRIVILEGES;
SQL
  {
    echo "HOST=127.0.0.1"
    echo "PORT=$port"
    echo "SOCKET=$sock"
    echo "USER=rs_test"
    echo "PASSWORD=$pw"
    echo "ADMIN_USER=rs_admin"
    echo "ADMIN_PASSWORD=$admin_pw"
    if [ "$kind" = tls ]; then
      echo "TLS_USER=rs_tls"
      echo "TLS_PASSWORD=$tls_pw"
      echo "TLS_CA=$dir/tls/ca.pem"
      echo "TLS_OTHER_CA=$dir/tls/other-ca.pem"
    fi
  } >"$envfile.tmp"
  mv "$envfile.tmp" "$envfile"
  echo "MariaDB test server ($kind) on 127.0.0.1:$port (pid $(cat "$pidfile"))"
  ;;
halt)
  stop_pid "$pidfile" 300
  hold_port "$(sed -n 's/^PORT=//p' "$envfile")"
  ;;
resume)
  port=$(sed -n 's/^PORT=//p' "$envfile")
  grep -q '^TLS_CA=' "$envfile" || kind=plain
  [ -n "$port" ] || { echo "no halted server in $dir" >&2; exit 1; }
  stop_pid "$dir/port-hold.pid" 50
  start_daemon "$port"
  ;;
*)
  echo "usage: $0 start|stop|halt|resume <folder> [plain]" >&2
  exit 2
  ;;
esac
