#!/usr/bin/env bash
# Starts or stops the private print server of the test suite (the ctest fixture "cups").
#   cups-test-server.sh start <folder>   a cupsd of its own on the socket <folder>/cups.sock, configured and
#                                        spooling under <folder>, with the PDF printer queue RS_Test_PDF as
#                                        its default and the queue RS_Test_Refusing, which does not accept
#                                        jobs; writes <folder>/server.env for the tests
#   cups-test-server.sh stop <folder>    stop that cupsd by its pid and remove its state
# The queue's backend is cups-pdf, which must run as root and writes each job as a PDF file into the
# job owner's ${HOME}/PDF.
set -euo pipefail
. "$(dirname "$0")/test-server-common.sh"
action=${1:?start or stop}
dir=${2:?folder}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
sock="$dir/cups.sock"
pidfile="$dir/cupsd.pid"
envfile="$dir/server.env"
queue=RS_Test_PDF
refusing=RS_Test_Refusing

stop_server() {
  rm -f "$envfile"
  stop_pid "$pidfile" 100
  rm -rf "$dir/etc" "$dir/spool" "$dir/cache" "$dir/state" "$sock"
}

case "$action" in
stop)
  stop_server
  ;;
start)
  stop_server # a server left over from an interrupted run
  [ "$(id -u)" -eq 0 ] || { echo "the cups-pdf backend needs root: run the print tests as root" >&2; exit 1; }
  command -v cupsd >/dev/null || { echo "cupsd is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
  mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log"
  chgrp lp "$dir/spool" "$dir/spool/tmp" "$dir/cache" "$dir/state" 2>/dev/null || true
  chmod 0775 "$dir/spool" "$dir/cache" "$dir/state"
  chmod 1777 "$dir/spool/tmp"
  cat >"$dir/etc/cupsd.conf" <<CONF
Listen $sock
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
MaxJobs 0
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
User lp
Group lp
SystemGroup root
Sandboxing Relaxed
CONF
  # Detached with its own session and no inherited output, so ctest does not wait for it.
  setsid cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
  echo $! >"$pidfile"
  for _ in $(seq 1 100); do
    lpstat -h "$sock" -r 2>/dev/null | grep -q "is running" && break
    sleep 0.1
  done
  lpstat -h "$sock" -r 2>/dev/null | grep -q "is running" || { cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null; exit 1; }
  lpadmin -h "$sock" -p "$queue" -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
  lpadmin -h "$sock" -d "$queue"
  lpadmin -h "$sock" -p "$refusing" -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
  cupsreject -h "$sock" -r "closed for the test" "$refusing"
  {
    echo "CUPS_SERVER=$sock"
    echo "PRINTER=$queue"
    echo "REFUSING=$refusing"
    echo "OUTPUT=$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
  } >"$envfile.tmp"
  mv "$envfile.tmp" "$envfile"
  echo "print server on $sock (pid $(cat "$pidfile")), queue $queue"
  ;;
*)
  echo "usage: $0 start|stop <folder>" >&2
  exit 2
  ;;
esac
