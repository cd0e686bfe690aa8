#!/usr/bin/python3
"""Keys that must neither lose nor trap what the user is doing, by X key presses into the real program.

entry_keys_test.py <program file> <screenshot folder>

Run inside an X display and a D-Bus session, as atspi_keyboard_test.py (whose helpers it uses). A fresh copy of
the program folder gets two associations: Harbor Point with a Reserve Summary and three components, Bayview
Terrace with a Reserve Summary without units. Each check of the table below starts the program afresh on the
same database, so that none depends on where another left the focus:

- Tab from Current Annual Provision goes to Monthly Dues/Unit while a record is added or modified, and the dues
  typed there are saved; Tab passes over the fields that take no input then.
- Typing into a field that takes no input beeps (an X bell) and says so in the status bar, in browse mode and
  while a record is added; the field keeps its text.
- In browse mode, an association without units: Tab through Monthly Dues/Unit goes on without a warning and
  comes round again.
- The Search window: Escape closes it as Cancel Search (nothing searched); Return carries out the focused option.
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_keyboard_test as k  # noqa: E402  (its helpers read argv[1] and argv[2], as this script's do)
import pyatspi  # noqa: E402

MAIN = "Reserve Study - Main Menu"
SEARCH = "Search Screen"
PROVISION = "Current Annual Provision Contribution"
DUES = "Monthly Dues/Unit"
UNITS = "Number of Units in Complex"
LAST_UPDATE = "Date of Last Update"
# Fields that take no input on the Reserve Summary: Tab passes over them while a record is entered.
NO_INPUT = {LAST_UPDATE, "Monthly Expenses", "Monthly Reserve Calculation", "Annual Reserve Calculation"}


def prepare(work):
    folder = os.path.join(work, "program")
    shutil.copytree(os.path.dirname(k.PROGRAM), folder)
    path = os.path.join(folder, "ReserveDB.mdb")
    db = sqlite3.connect(path)
    db.executemany("INSERT INTO Associations (AssociationID, AssociationName) VALUES (?, ?)",
                   [(1, "Harbor Point"), (2, "Bayview Terrace")])
    row = ("INSERT INTO ReserveParameters (FYEndingDate, InflationRate, InterestRate, ReserveBalance, AnnualProvision, "
           "Units, LastUpdate, AssociationID, MonthlyDues, TaxRate, Contingency, InflationDues) "
           "VALUES (?, 0.03, 0.02, 50000, ?, ?, '2011-11-02', ?, ?, 0.28, 0, 0.03)")
    db.execute(row, ("2011-12-31", 12000, 120, 1, 185.5))
    db.execute(row, ("2010-12-31", 1200, None, 2, 0))
    # The study year's components, in a table made as the template is.
    template = db.execute("SELECT sql FROM sqlite_master WHERE name = 'ReserveStudy'").fetchone()[0]
    db.execute(template.replace('"ReserveStudy"', '"2011ReserveStudy"', 1))
    db.executemany("INSERT INTO [2011ReserveStudy] (AssociationID, Sequence, AccountNumber, Component, "
                   "EstReplacementCost, YearNew, EstUsefulYears, EstRemainYears, LastUpdate, ID) "
                   "VALUES (1, ?, ?, ?, ?, 2005, 20, 14, '2011-11-02', ?)",
                   [(10, 1010, "Roof", 30000, 1), (20, 1020, "Pool Heater", 6000, 2), (30, 1030, "Fence", 4500, 3)])
    db.execute("UPDATE INIFile SET LastAssociationID = 1")
    db.commit()
    db.close()
    pristine = path + ".pristine"
    shutil.copy(path, pristine)
    return os.path.join(folder, os.path.basename(k.PROGRAM)), path, pristine


def query(path, sql):
    db = sqlite3.connect(path)
    try:
        return db.execute(sql).fetchall()
    finally:
        db.close()


class Bells:
    """The X bells rung on the display, as the XKB event daemon hears them."""

    def __init__(self, work):
        self.log = os.path.join(work, "bells.txt")
        config = os.path.join(work, "bells.cfg")
        with open(config, "w") as f:
            f.write('Bell() shell "echo bell >> %s"\n' % self.log)
        self.proc = subprocess.Popen(["xkbevd", "-cfg", config], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def count(self):
        try:
            with open(self.log) as f:
                return len(f.readlines())
        except FileNotFoundError:
            return 0

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def alert():
    return next((w for w in k.top_levels() if w.getRole() == pyatspi.ROLE_ALERT), None)


def alert_text(a):
    return " ".join(x.name for x in k.walk(a) if x.name)


def showing(title):
    return next((w for w in k.top_levels() if w.name == title and w.getState().contains(pyatspi.STATE_SHOWING)), None)


def caption(acc):
    return (acc.name or "").rstrip(":") if acc is not None else None


def focused_caption():
    return caption(k.focused())


def shown_field(main, name):
    # Each tab has its "Date of Last Update": the one on show.
    return next((a for a in k.walk(main) if caption(a) == name and a.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_COMBO_BOX)
                 and a.getState().contains(pyatspi.STATE_SHOWING)), None)


def focus_field(main, name):
    box = k.wait(name, lambda: shown_field(main, name))
    box.queryComponent().grabFocus()
    k.wait("the focus in " + name, lambda: focused_caption() == name, 10)
    return box


def answer_copy_offer():
    # Leaving Monthly Dues/Unit while a record is modified offers the calculated contribution (Yes is the
    # default); No keeps the record as typed.
    a = alert()
    if a is None or "calculated value" not in alert_text(a):
        return
    k.keys("Tab")
    k.wait("No in the question", lambda: caption(k.focused()) == "No", 10)
    k.keys("Return")
    k.wait("the question to close", lambda: alert() is None, 10)
    k.focus_x_window(MAIN)


def tab(forward=True):
    before = k.focused()
    k.keys("Tab" if forward else "shift+Tab")
    k.wait("the focus to move", lambda: k.focused() is not None and k.focused() != before, 10)
    answer_copy_offer()
    k.wait("the focus in the main window", lambda: k.focused() is not None, 10)
    return focused_caption()


def status_shows(main, text):
    return any(a.name == text for a in k.walk(main) if a.getRole() in (pyatspi.ROLE_LABEL, pyatspi.ROLE_STATUS_BAR))


def no_alert_for(what, seconds=1.0):
    # A warning would come at once, from the key's own handlers; a short look after each key is enough.
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        a = alert()
        if a is not None:
            k.fail("%s: a message says '%s'" % (what, alert_text(a)))
            return False
        time.sleep(0.1)
    return True


def mode_key(main, combo, name):
    # New or Modify Record: the record's fields take input once the command has run.
    k.keys(combo)
    box = k.wait(name, lambda: shown_field(main, name))
    k.wait("input into " + name, lambda: box.getState().contains(pyatspi.STATE_EDITABLE), 20)


# --- The checks, each on a fresh start. ---

def tab_while_entering(main, db, combo):
    mode_key(main, combo, PROVISION)
    focus_field(main, PROVISION)
    if tab() != DUES:
        k.fail("%s: Tab from %s goes to %s" % (combo, PROVISION, focused_caption()))
        return
    if tab(False) != PROVISION:
        k.fail("%s: Shift+Tab from %s goes to %s" % (combo, DUES, focused_caption()))
    # Once round: only fields that take input.
    reached = []
    for _ in range(30):
        reached.append(tab())
        if reached[-1] == PROVISION:
            break
    skipped = NO_INPUT.intersection(reached)
    if skipped:
        k.fail("%s: Tab reaches %s while a record is entered (round: %s)" % (combo, sorted(skipped), reached))
    if reached[-1] != PROVISION:
        k.fail("%s: Tab does not come round to %s: %s" % (combo, PROVISION, reached))


def dues_after_one_tab(main, db):
    # Modify, one Tab from the provision, the dues typed there and saved.
    mode_key(main, "ctrl+m", PROVISION)
    focus_field(main, PROVISION)
    tab()
    k.keys("ctrl+a")
    subprocess.run(["xdotool", "type", "--delay", "40", "212.75"], check=True)
    k.keys("ctrl+s")
    try:
        k.wait("the dues saved", lambda: query(db, "SELECT MonthlyDues FROM ReserveParameters WHERE AssociationID = 1")
               [0][0] == 212.75, 20)
    except AssertionError:
        k.fail("the dues typed after one Tab were saved as %s (%s)" % (
            query(db, "SELECT MonthlyDues FROM ReserveParameters WHERE AssociationID = 1")[0][0],
            alert_text(alert()) if alert() else "no message"))


def typing_into_no_input(main, db, bells, combo, message):
    if combo:
        mode_key(main, combo, PROVISION)
    box = focus_field(main, LAST_UPDATE)
    before = k.text_of(box)
    rung = bells.count()
    k.keys("7")
    text = LAST_UPDATE + message
    try:
        k.wait("the status bar", lambda: status_shows(main, text), 10)
    except AssertionError:
        k.fail("typing into %s (%s) does not say '%s'" % (LAST_UPDATE, combo or "browse", text))
    try:
        k.wait("a bell", lambda: bells.count() > rung, 10)
    except AssertionError:
        k.fail("typing into %s (%s) rings no bell" % (LAST_UPDATE, combo or "browse"))
    if k.text_of(box) != before:
        k.fail("typing into %s changed '%s' to '%s'" % (LAST_UPDATE, before, k.text_of(box)))


def browse_without_units(main, db):
    k.wait("Bayview Terrace's Reserve Summary", lambda: k.text_of(shown_field(main, "Fiscal Year Ending Date")) != "")
    focus_field(main, DUES)
    following = tab()
    no_alert_for("Tab from %s in browse mode without units" % DUES)
    if following == UNITS:
        k.fail("Tab from %s puts the focus back on %s" % (DUES, UNITS))
        return
    for _ in range(40):
        if tab() == DUES:
            break
        if not no_alert_for("Tab in browse mode without units", 0.2):
            return
    else:
        k.fail("Tab from %s never comes round to it again" % DUES)


def open_search(main):
    k.keys("ctrl+Tab")
    k.wait("the Reserve Detail tab", lambda: shown_field(main, "Sort Sequence"), 20)
    k.wait("the first component", lambda: k.text_of(shown_field(main, "Component Description")) == "Roof", 20)
    k.keys("ctrl+f")
    k.wait("the Search window", lambda: showing(SEARCH), 20)
    k.focus_x_window(SEARCH)
    k.wait("the search text", lambda: focused_caption() == "Search Text", 10)


def search_escape(main, db):
    open_search(main)
    subprocess.run(["xdotool", "type", "--delay", "40", "Fence"], check=True)
    k.keys("Escape")
    try:
        k.wait("the Search window to close", lambda: not showing(SEARCH), 10)
    except AssertionError:
        k.fail("Escape does not close the Search window")
        return
    k.focus_x_window(MAIN)
    no_alert_for("Escape in the Search window")
    if k.text_of(shown_field(main, "Component Description")) != "Roof":
        k.fail("Escape searched: the tab shows %s" % k.text_of(shown_field(main, "Component Description")))


def search_return(main, db, text, option, found):
    open_search(main)
    subprocess.run(["xdotool", "type", "--delay", "40", text], check=True)
    for _ in range(10):
        if focused_caption() == option:
            break
        tab()
    else:
        k.fail("Tab in the Search window does not reach '%s'" % option)
        return
    k.keys("Return")
    try:
        k.wait("the Search window to close", lambda: not showing(SEARCH), 10)
        k.wait(found, lambda: k.text_of(shown_field(main, "Component Description")) == found, 20)
    except AssertionError:
        k.fail("Return on '%s' with '%s' shows '%s'" % (option, text,
                                                        k.text_of(shown_field(main, "Component Description"))))


def checks(bells):
    browse = " cannot be changed: choose New Record or Modify Record first."
    return [
        ("Tab in add mode", 1, lambda main, db: tab_while_entering(main, db, "ctrl+n")),
        ("Tab in modify mode", 1, lambda main, db: tab_while_entering(main, db, "ctrl+m")),
        ("dues after one Tab", 1, dues_after_one_tab),
        ("typing into no input, browse", 1, lambda main, db: typing_into_no_input(main, db, bells, None, browse)),
        ("typing into no input, add", 1,
         lambda main, db: typing_into_no_input(main, db, bells, "ctrl+n", " cannot be changed here.")),
        ("browse without units", 2, browse_without_units),
        ("Escape in the Search window", 1, search_escape),
        ("Return on a search option", 1,
         lambda main, db: search_return(main, db, "30", "Search for Sequence #", "Fence")),
        ("Return on another search option", 1,
         lambda main, db: search_return(main, db, "heat", "Search for Component", "Pool Heater")),
    ]


def run_check(work, program, db, pristine, name, association, check):
    shutil.copy(pristine, db)
    db_conn = sqlite3.connect(db)
    db_conn.execute("UPDATE INIFile SET LastAssociationID = ?", (association,))
    db_conn.commit()
    db_conn.close()
    print("check:", name, flush=True)
    failed_before = len(k.failures)
    proc = k.start(work, program)
    try:
        main = k.window(MAIN)
        k.focus_x_window(MAIN)
        k.wait("the Reserve Summary", lambda: k.text_of(shown_field(main, "Fiscal Year Ending Date")) != "")
        check(main, db)
    except AssertionError as e:
        k.fail("%s: %s" % (name, e))
    finally:
        if len(k.failures) > failed_before:
            os.makedirs(k.SHOTS, exist_ok=True)
            subprocess.run(["import", "-window", "root",
                            os.path.join(k.SHOTS, "entry_keys_%s.png" % name.replace(" ", "_").replace(",", ""))])
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def main():
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        with tempfile.TemporaryDirectory() as work:
            bells = Bells(work)
            try:
                program, db, pristine = prepare(work)
                for name, association, check in checks(bells):
                    run_check(work, program, db, pristine, name, association, check)
            finally:
                bells.stop()
    finally:
        bus.terminate()
        bus.wait()
    if k.failures:
        print("%d failures" % len(k.failures))
        return 1
    print("PASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main())
