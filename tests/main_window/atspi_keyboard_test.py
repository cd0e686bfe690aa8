#!/usr/bin/python3
"""The real program under Xvfb, seen through the AT-SPI tree and driven by X key presses alone.

atspi_keyboard_test.py <program file> <screenshot folder>

Run inside an X display and a D-Bus session (scripts/test-display.sh ... dbus-run-session -- ...). A fresh copy of the program
folder gets a data database with three fiscal years of one association and two more associations. The pass:
every top-level window that appears has a window or dialog role and a title naming what it shows; Tab reaches
every stored and computed value of the Reserve Summary; the record keys, Modify and Cancel Changes, help, About,
the association window with its record keys and Return, and Exit are given by the keyboard alone. A second run
on a desktop whose font is 16 pt shows the windows scaled, and leaves screenshots to look at.
"""
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

import pyatspi

PROGRAM = os.path.realpath(sys.argv[1])
SHOTS = os.path.realpath(sys.argv[2]) if len(sys.argv) > 2 else None  # other tests import the helpers
DEADLINE = 60.0  # seconds for anything the program is waiting for; generous, only a hang reaches it
failures = []
titles_seen = {}


def fail(text):
    failures.append(text)
    print("FAIL:", text, flush=True)


def wait(what, probe, seconds=DEADLINE):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            found = probe()
        except Exception:  # the tree changes under the walk: ask again
            found = None
        if found:
            return found
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "ReserveStudy":
            return app
    return None


def top_levels():
    app = application()
    out = []
    if app is not None:
        for child in app:
            if child is not None:
                out.append(child)
                titles_seen.setdefault((child.getRoleName(), child.name), True)
    return out


def window(title):
    return wait("a window titled " + title, lambda: next((w for w in top_levels() if w.name == title), None))


def walk(acc):
    yield acc
    for child in acc:
        if child is not None:
            yield from walk(child)


def focused():
    for top in top_levels():
        if top.getState().contains(pyatspi.STATE_ACTIVE):
            for acc in walk(top):
                if acc.getState().contains(pyatspi.STATE_FOCUSED):
                    return acc
    return None


def text_of(acc):
    try:
        t = acc.queryText()
        return t.getText(0, t.characterCount)
    except NotImplementedError:
        return acc.name


def field(top, name):
    return next((a for a in walk(top) if a.name == name and a.getRole() == pyatspi.ROLE_TEXT), None)


def keys(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers", "--delay", "60", *names], check=True)


def focus_x_window(title):
    # No window manager: the X input focus is given to the window directly.
    search = ["xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(title) + "$"]
    wid = wait("the X window " + title, lambda: subprocess.run(search, capture_output=True, text=True).stdout.split())
    subprocess.run(["xdotool", "windowfocus", "--sync", wid[-1]], check=True)


def prepare(work):
    folder = os.path.join(work, "program")
    shutil.copytree(os.path.dirname(PROGRAM), folder)
    db = sqlite3.connect(os.path.join(folder, "ReserveDB.mdb"))
    db.executemany("INSERT INTO Associations (AssociationID, AssociationName) VALUES (?, ?)",
                   [(1, "Harbor Point"), (2, "Cedar Ridge")])
    for year, balance in ((2009, 100000), (2010, 120000), (2011, 140000)):
        db.execute("INSERT INTO ReserveParameters (FYEndingDate, InflationRate, InterestRate, ReserveBalance, "
                   "AnnualProvision, Units, LastUpdate, AssociationID, MonthlyDues, TaxRate, Contingency, "
"InflationDues) VALUES (?, 0.03, 0.02, ?, 267120, 120, ?, 0, 185.5, 0.28, 0, 0.03)",
                   ("%d-12-31" % year, balance, "%d-11-02" % year))
    db.commit()
    db.close()
    return os.path.join(folder, os.path.basename(PROGRAM))


def start(work, program, extra_env=None):
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"), QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_QPA_PLATFORM="xcb")
    env.pop("QT_SCALE_FACTOR", None)
    env.update(extra_env or {})
    return subprocess.Popen([program], env=env, cwd=work)


def record_keys(where, shown, expected):
    # Last, First, Next, Previous: what each shows afterwards.
    for combo, value in zip(("ctrl+End", "ctrl+Home", "ctrl+Next", "ctrl+Prior"), expected):
        keys(combo)
        try:
            wait(value, lambda: shown() == value, 20)
        except AssertionError:
            fail("%s on %s shows '%s', not '%s'" % (combo, where, shown(), value))


def shown_year(main):
    box = field(main, "Fiscal Year Ending Date:")
    return text_of(box) if box else ""


def keyboard_pass(work, program):
    proc = start(work, program)
    try:
        keyboard_steps(proc)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def keyboard_steps(proc):
    main = window("Reserve Study - Main Menu")
    focus_x_window("Reserve Study - Main Menu")
    wait("the first Reserve Summary", lambda: shown_year(main))

    # Tab from the tab bar reaches every stored and computed value of the Reserve Summary.
    captions = {"Fiscal Year Ending Date", "Estimated Inflation Rate", "Monthly Dues Increase Rate",
                "Estimated Interest Rate", "Tax Rate on Accrued Interest", "Current Reserve Balance",
                "Number of Units in Complex", "Current Annual Provision Contribution", "Date of Last Update",
                "Monthly Dues/Unit", "Monthly Expenses", "Monthly Reserve Calculation",
                "Annual Reserve Calculation"}
    # Once round, from the field that has the focus back to it.
    reached = set()
    first = None
    for _ in range(60):
        keys("Tab")
        now = wait("a focused field", focused)
        if first is None:
            first = now.name
        elif now.name == first:
            break
        reached.add(now.name.rstrip(":"))
    for caption in sorted(captions - reached):
        fail("Tab does not reach " + caption)

    record_keys("the main window", lambda: shown_year(main),
                ("12/31/2011", "12/31/2009", "12/31/2010", "12/31/2009"))

    # Modify, type in a field, and Ctrl+Z there: Cancel Changes asks; Enter would answer No (the default),
    # so Tab to Yes, then the stored value is back.
    units = field(main, "Number of Units in Complex:") or field(main, "Number of Units in Complex")
    stored = text_of(units) if units else None
    keys("ctrl+m")
    units = wait("the units field", lambda: field(main, "Number of Units in Complex:") or
                 field(main, "Number of Units in Complex"))
    units.queryComponent().grabFocus()
    keys("ctrl+a", "9", "9")
    keys("ctrl+z")
    question = wait("the abandon question", lambda: next(
        (w for w in top_levels() if w.getRole() == pyatspi.ROLE_ALERT), None))
    if "\r" in "".join(a.name for a in walk(question)):
        fail("a message exposes a carriage return")
    keys("Left", "Return")
    wait("browse mode again", lambda: not any(w.getRole() == pyatspi.ROLE_ALERT for w in top_levels()))
    # The question closes before the program shows the stored record again: its text is waited for.
    if stored is not None:
        try:
            wait(stored, lambda: text_of(units) == stored, 20)
        except AssertionError:
            fail("Cancel Changes left '%s' (stored '%s')" % (text_of(units), stored))

    # Help (F1) and About (F2), each closed by the keyboard. (Without a window manager the X focus does not
    # come back by itself when a window closes.)
    focus_x_window("Reserve Study - Main Menu")
    keys("F1")
    helpwin = wait("the help window", lambda: next((w for w in top_levels() if " - Help" in w.name), None))
    if helpwin.getRole() not in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_FRAME):
        fail("the help window is a " + helpwin.getRoleName())
    focus_x_window(helpwin.name)
    keys("Escape")
    wait("the help window to close", lambda: not any(" - Help" in w.name for w in top_levels()))
    focus_x_window("Reserve Study - Main Menu")
    keys("F2")
    about = window("About Reserve Study")
    focus_x_window("About Reserve Study")
    keys("Escape")
    wait("the About window to close", lambda: not any(
        w.name == about.name and w.getState().contains(pyatspi.STATE_SHOWING) for w in top_levels()))

    # The association window by Alt+A; its record keys; Return by Ctrl+R.
    focus_x_window("Reserve Study - Main Menu")
    keys("alt+a")
    assoc = wait("the association window", lambda: next(
        (w for w in top_levels() if "Association Maintenance" in w.name and
         w.getState().contains(pyatspi.STATE_SHOWING)), None))
    focus_x_window(assoc.name)
    name = wait("the name field", lambda: field(assoc, "Association Name:") or field(assoc, "Association Name"))
    record_keys("the association window", lambda: text_of(name),
                ("Sample Data", "Cedar Ridge", "Harbor Point", "Cedar Ridge"))
    keys("ctrl+r")
    wait("the main window again", lambda: main.getState().contains(pyatspi.STATE_SHOWING))

    # Exit from a text field that takes no input: Ctrl+X asks first (No is the default), and Yes ends the program.
    focus_x_window("Reserve Study - Main Menu")
    keys("Tab", "Tab", "ctrl+x")
    question = wait("the exit question", lambda: next(
        (w for w in top_levels() if w.getRole() == pyatspi.ROLE_ALERT), None))
    if not any("Exit Reserve Study?" in (a.name or "") for a in walk(question)):
        fail("Ctrl+X in a field asks something else than whether to exit")
    keys("Left", "Return")
    try:
        code = proc.wait(DEADLINE)
        if code != 0:
            fail("the program ended with status %d" % code)
    except subprocess.TimeoutExpired:
        fail("Ctrl+X did not end the program")
        proc.kill()
        proc.wait()


def large_font_pass(work, program):
    # A KDE desktop with a 16 pt font, as its own settings file says.
    config = os.path.join(work, "home", ".config")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "kdeglobals"), "w") as f:
        f.write("[General]\nfont=DejaVu Sans,16,-1,5,50,0,0,0,0,0\n")
    proc = start(work, program, {"XDG_CURRENT_DESKTOP": "KDE", "KDE_SESSION_VERSION": "5",
                                 "KDE_FULL_SESSION": "true"})
    try:
        main = window("Reserve Study - Main Menu")
        wait("the first Reserve Summary", lambda: shown_year(main))
        # Designed 642 x 484 pixels; 16 pt on an 8.25 pt design scales by 1.75. (The AT-SPI tree gives sizes in
        # the toolkit's unscaled pixels: the X window's own size tells.)
        wid = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Reserve Study - Main Menu$"],
                             capture_output=True, text=True).stdout.split()[-1]
        geometry = subprocess.run(["xdotool", "getwindowgeometry", wid], capture_output=True, text=True).stdout
        width, height = (int(v) for v in re.search(r"Geometry: (\d+)x(\d+)", geometry).groups())
        if width < 1.7 * 642 or height < 1.7 * 484:
            fail("at 16 pt the main window is %d x %d" % (width, height))
        os.makedirs(SHOTS, exist_ok=True)
        time.sleep(0.5)  # a last repaint before the picture; what is checked above does not depend on it
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, "main_window_16pt.png")], check=True)
        focus_x_window("Reserve Study - Main Menu")
        keys("alt+a")
        wait("the association window", lambda: next(
            (w for w in top_levels() if "Association Maintenance" in w.name and
             w.getState().contains(pyatspi.STATE_SHOWING)), None))
        time.sleep(0.5)
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, "associations_16pt.png")], check=True)
    finally:
        proc.kill()
        proc.wait()


def main():
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        with tempfile.TemporaryDirectory() as work:
            program = prepare(work)
            keyboard_pass(work, program)
            large_font_pass(work, program)
    finally:
        bus.terminate()
        bus.wait()
    for (role, title) in sorted(titles_seen):
        print("window: %s '%s'" % (role, title))
        if not title or title.endswith(" - "):
            fail("a %s without a title naming what it shows: '%s'" % (role, title))
    bad = [t for t in titles_seen if t[0] not in ("frame", "dialog", "alert", "window", "file chooser")]
    for role, title in bad:
        fail("'%s' has the role %s, not a window's" % (title, role))
    if failures:
        print("%d failures" % len(failures))
        return 1
    print("PASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main())
