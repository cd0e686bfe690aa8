#!/usr/bin/python3
"""The real program under Xvfb, double-clicked by real X input (xdotool) on the Search window's options.

double_click_xvfb_test.py <program file>

Run inside an X display and a D-Bus session (scripts/test-display.sh ... dbus-run-session -- ...). A fresh copy of
the program folder gets two more associations and a fiscal year with components. The Search window's option is
double-clicked, as a hurried hand does, from the association window ("Search for Association Name") and from the
main window's Reserve Detail ("Search for Component"): each time the search finds its record once, the Search
window goes, and the program runs on; at the end it exits with status 0 and its log holds no error report.
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
import atspi_keyboard_test as k  # noqa: E402  (the AT-SPI and X helpers of the keyboard test)
import pyatspi  # noqa: E402

PROGRAM = os.path.realpath(sys.argv[1])
DEADLINE = k.DEADLINE
failures = k.failures
fail, wait, top_levels, walk, text_of, focus_x_window, keys = (
    k.fail, k.wait, k.top_levels, k.walk, k.text_of, k.focus_x_window, k.keys)


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def shown_window(part):
    return wait("a window titled ..." + part,
                lambda: next((w for w in top_levels() if part in w.name and showing(w)), None))



def find(top, name, role):
    return next((a for a in walk(top) if a.name == name and a.getRole() == role and showing(a)), None)





def click(acc, clicks=1):
    x, y, w, h = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "--repeat", str(clicks),
                    "--delay", "40", "1"], check=True)


def prepare(work):
    folder = os.path.join(work, "program")
    shutil.copytree(os.path.dirname(PROGRAM), folder)
    db = sqlite3.connect(os.path.join(folder, "ReserveDB.mdb"))
    db.executemany("INSERT INTO Associations (AssociationID, AssociationName) VALUES (?, ?)",
                   [(1, "Harbor Point"), (2, "Cedar Ridge")])
    db.execute("INSERT INTO ReserveParameters (FYEndingDate, InflationRate, InterestRate, ReserveBalance, "
               "AnnualProvision, Units, LastUpdate, AssociationID, MonthlyDues, TaxRate, Contingency, InflationDues) "
               "VALUES ('2011-12-31', 0.03, 0.02, 140000, 267120, 120, '2011-11-02', 0, 185.5, 0.28, 0, 0.03)")
    # The fiscal year's components, in a table made as the template is.
    (ddl,) = db.execute("SELECT sql FROM sqlite_master WHERE name = 'ReserveStudy'").fetchone()
    db.execute(ddl.replace('"ReserveStudy"', '"2011ReserveStudy"', 1))
    db.executemany('INSERT INTO "2011ReserveStudy" (AssociationID, Sequence, AccountNumber, Component, '
                   "EstReplacementCost, YearNew, EstUsefulYears, EstRemainYears, LastUpdate, ID) "
                   "VALUES (0, ?, ?, ?, ?, 2000, 20, 9, '2011-11-02', ?)",
                   [(1, 100, "Asphalt Paving", 42000, 1), (2, 200, "Pool Heater", 6500, 2),
                    (3, 300, "Roof Shingles", 88000, 3)])
    db.commit()
    db.close()
    return folder, os.path.join(folder, os.path.basename(PROGRAM))


def start(work, program):
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"), QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_QPA_PLATFORM="xcb")
    env.pop("QT_SCALE_FACTOR", None)
    return subprocess.Popen([program], env=env, cwd=work)


def still_running(proc, where):
    time.sleep(1.5)  # what the second click would set off has had its time
    if proc.poll() is not None:
        fail("the program ended (status %d) after the double-click %s" % (proc.returncode, where))
        return False
    return True


def double_click_option(proc, caption, text, where):
    """Types the search text into the Search window and double-clicks the option of that caption."""
    search = shown_window("Search Screen")
    focus_x_window(search.name)
    box = wait("the search text", lambda: next((a for a in walk(search) if a.getRole() == pyatspi.ROLE_TEXT
                                                and showing(a)), None))
    box.queryComponent().grabFocus()
    keys("ctrl+a")
    subprocess.run(["xdotool", "type", "--delay", "60", text], check=True)
    option = wait("the option " + caption, lambda: find(search, caption, pyatspi.ROLE_PUSH_BUTTON))
    click(option, 2)
    if not still_running(proc, where):
        return False
    if any("Search Screen" in w.name and showing(w) for w in top_levels()):
        fail("the Search window is still shown after the double-click " + where)
    return True


def steps(proc):
    main = shown_window("Reserve Study - Main Menu")
    focus_x_window(main.name)
    wait("the Reserve Summary", lambda: find(main, "Fiscal Year Ending Date:", pyatspi.ROLE_TEXT))

    # The association window, its toolbar's Search for Record, and a double-click on the name option.
    keys("alt+a")
    assoc = shown_window("Association Maintenance")
    focus_x_window(assoc.name)
    name = wait("the name field", lambda: find(assoc, "Association Name:", pyatspi.ROLE_TEXT) or
                find(assoc, "Association Name", pyatspi.ROLE_TEXT))
    search_key = wait("the Search for Record button", lambda: next(
        (a for a in walk(assoc) if a.getRole() == pyatspi.ROLE_PUSH_BUTTON and showing(a) and
         a.name.startswith("Search")), None))
    click(search_key)
    if not double_click_option(proc, "Search for Association Name", "Cedar", "on Search for Association Name"):
        return
    try:
        wait("Cedar Ridge found", lambda: text_of(name) == "Cedar Ridge", 20)
    except AssertionError:
        fail("the association window shows '%s', not the association searched for" % text_of(name))
    focus_x_window(assoc.name)
    keys("ctrl+r")
    wait("the main window again", lambda: showing(main))

    # The main window's Reserve Detail, Records > Search for Record..., a double-click on the component option.
    focus_x_window(main.name)
    tab = wait("the Reserve Detail tab", lambda: next(
        (a for a in walk(main) if a.getRole() == pyatspi.ROLE_PAGE_TAB and a.name.startswith("Reserve Detail")), None))
    click(tab)
    component = wait("the component field", lambda: find(main, "Component Description:", pyatspi.ROLE_TEXT) or
                     find(main, "Component Description", pyatspi.ROLE_TEXT))
    wait("the first component", lambda: text_of(component) != "", 20)
    focus_x_window(main.name)
    keys("alt+r")
    item = wait("Search for Record...", lambda: next(
        (a for top in top_levels() for a in walk(top) if a.getRole() == pyatspi.ROLE_MENU_ITEM and
         a.name.startswith("Search for Record") and showing(a)), None))
    click(item)
    if not double_click_option(proc, "Search for Component", "Pool", "on Search for Component"):
        return
    try:
        wait("the pool heater found", lambda: text_of(component) == "Pool Heater", 20)
    except AssertionError:
        fail("the Reserve Detail shows '%s', not the component searched for" % text_of(component))

    # Exit: the program ends with status 0.
    focus_x_window(main.name)
    keys("ctrl+x")
    try:
        code = proc.wait(DEADLINE)
        if code != 0:
            fail("the program ended with status %d" % code)
    except subprocess.TimeoutExpired:
        fail("Exit did not end the program")


def main():
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        with tempfile.TemporaryDirectory() as work:
            folder, program = prepare(work)
            proc = start(work, program)
            try:
                steps(proc)
            finally:
                if proc.poll() is None:
                    proc.kill()
                    proc.wait()
            with open(os.path.join(folder, "ReserveStudy.log"), encoding="utf-8", errors="replace") as f:
                log = f.read()
            if "Unexpected Error in" in log:
                fail("the log holds an error report:\n" + log[log.index("Unexpected Error in"):][:400])
    finally:
        bus.terminate()
        bus.wait()
    if failures:
        print("%d failures" % len(failures))
        return 1
    print("PASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main())
