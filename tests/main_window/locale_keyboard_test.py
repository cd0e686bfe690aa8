#!/usr/bin/python3
"""A whole study typed by X key presses into the real program on a desktop set to another locale.

locale_keyboard_test.py <program file> <screenshot folder> <locale>

Run inside an X display and a D-Bus session, as atspi_keyboard_test.py (whose helpers it uses). A fresh copy of
the program folder gets four associations. On a desktop in <locale> (LANG, e.g. de_DE.UTF-8) the pass picks
associations by typing their names in the selector, changes tabs by Ctrl+Tab from the selector, and then types
a whole study (Reserve Summary and five components) in the locale's notation. Every saved value
is read back from the database and compared with what the typed text means in that locale.
"""
import os
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_keyboard_test as k  # noqa: E402  (its helpers read argv[1] and argv[2], as this script's do)
import pyatspi  # noqa: E402

LOCALE = sys.argv[3]
MAIN = "Reserve Study - Main Menu"

# What the user types in each locale, and what it means.
FORMS = {
    "de_DE.UTF-8": {"date": "31.12.2011", "dues_rate": "3,25", "interest": "6,25", "balance": "100.000",
                    "units": "1.040", "provision": "24.000", "dues": "75,00",
                    "costs": ["123.456,78", "8.500", "2.300,5", "999.999,99", "15.000"],
                    "expenses": ["1.000", "12,00"]},
    "en_GB.UTF-8": {"date": "31/12/2011", "dues_rate": "3.25", "interest": "6.25", "balance": "100,000",
                    "units": "1,040", "provision": "24,000", "dues": "75.00",
                    "costs": ["123,456.78", "8,500", "2,300.5", "999,999.99", "15,000"],
                    "expenses": ["1,000", "12.00"]},
}
COSTS = ["123456.78", "8500", "2300.5", "999999.99", "15000"]
# Sequence, year new, useful years, years remaining.
COMPONENTS = [(1, 1986, 25, 0), (2, 2004, 10, 3), (3, 2010, 1, 0), (4, 2001, 40, 30), (5, 2011, 12, 12)]


def prepare(work):
    folder = os.path.join(work, "program")
    import shutil
    shutil.copytree(os.path.dirname(k.PROGRAM), folder)
    db = sqlite3.connect(os.path.join(folder, "ReserveDB.mdb"))
    db.executemany("INSERT INTO Associations (AssociationID, AssociationName) VALUES (?, ?)",
                   [(1, "Harbor Point"), (2, "Cedar Ridge"), (3, "Cedar Grove"), (4, "Bayview Terrace")])
    # Bayview Terrace: a Reserve Summary without units.
    db.execute("INSERT INTO ReserveParameters (FYEndingDate, InflationRate, InterestRate, ReserveBalance, "
               "AnnualProvision, Units, LastUpdate, AssociationID, MonthlyDues, TaxRate, Contingency, InflationDues) "
               "VALUES ('2010-12-31', 0.03, 0.02, 5000, 1200, NULL, '2010-11-02', 4, 0, 0.28, 0, 0.03)")
    db.execute("UPDATE INIFile SET LastAssociationID = 4")
    db.commit()
    db.close()
    return os.path.join(folder, os.path.basename(k.PROGRAM)), os.path.join(folder, "ReserveDB.mdb")


def query(path, sql, args=()):
    db = sqlite3.connect(path)
    try:
        return db.execute(sql, args).fetchall()
    finally:
        db.close()


def alert():
    return next((w for w in k.top_levels() if w.getRole() == pyatspi.ROLE_ALERT), None)


def alert_text(a):
    return " ".join(x.name for x in k.walk(a) if x.name)


def no_alert(what):
    time.sleep(0.4)
    a = alert()
    if a is not None:
        k.fail("%s: a message says '%s'" % (what, alert_text(a)))
        k.keys("Return")
        time.sleep(0.3)
        k.focus_x_window(MAIN)


def shown_field(main, caption):
    # Two tabs have an "Account Number": the one on show.
    return next((a for a in k.walk(main) if a.name in (caption, caption + ":") and a.getRole() == pyatspi.ROLE_TEXT
                 and a.getState().contains(pyatspi.STATE_SHOWING)), None)


def grab(main, caption):
    box = k.wait(caption, lambda: shown_field(main, caption))
    box.queryComponent().grabFocus()
    time.sleep(0.3)
    return box


def selector(main):
    # The selector is the one list shown above the tabs; the tree names it by the association it shows.
    return k.wait("the association selector", lambda: next(
        (a for a in k.walk(main) if a.getRole() == pyatspi.ROLE_COMBO_BOX and
         a.getState().contains(pyatspi.STATE_SHOWING)), None))


def selected_tab(main):
    # The tree names the tab list by the tab on show.
    return next((a.name for a in k.walk(main) if a.getRole() == pyatspi.ROLE_PAGE_TAB_LIST), None)


def type_text(text):
    subprocess.run(["xdotool", "type", "--clearmodifiers", "--delay", "40", text], check=True)


def focus_selector(main):
    for _ in range(10):
        box = selector(main)
        box.queryComponent().grabFocus()
        time.sleep(0.3)
        if box.getState().contains(pyatspi.STATE_FOCUSED):
            return
    k.fail("the selector does not take the focus")


def pick(main, db, name, association):
    focus_selector(main)
    type_text(name)
    try:
        k.wait(name, lambda: query(db, "SELECT LastAssociationID FROM INIFile")[0][0] == association, 20)
    except AssertionError:
        k.fail("typing '%s' in the selector picks association %s" % (name, query(db, "SELECT LastAssociationID FROM INIFile")))
        os.makedirs(k.SHOTS, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(k.SHOTS, "locale_pick_failed.png")])
    # An association without a Reserve Summary says so.
    time.sleep(1.0)
    a = alert()
    if a is not None:
        if "no matching records" not in alert_text(a):
            k.fail("picking %s says '%s'" % (name, alert_text(a)))
        k.keys("Return")
        time.sleep(0.5)
    # Without a window manager the X focus does not come back by itself when a message closes.
    k.focus_x_window(MAIN)


def close(a, b, what):
    if abs(a - b) > 1e-6 * max(1.0, abs(b)):
        k.fail("%s: stored %r, meant %r" % (what, a, b))


def steps(proc, db):
    forms = FORMS[LOCALE]
    main = k.window(MAIN)
    k.focus_x_window(MAIN)
    k.wait("the first Reserve Summary", lambda: selected_tab(main))

    # The selector searched by typing: whole names, blanks and all, the same initial as another name.
    pick(main, db, "Cedar Grove", 3)
    pick(main, db, "Bayview Terrace", 4)
    k.wait("Bayview's Reserve Summary", lambda: k.text_of(k.field(main, "Fiscal Year Ending Date:")) != "")
    shown_date = k.text_of(k.field(main, "Fiscal Year Ending Date:"))
    expected_date = {"de_DE.UTF-8": "31.12.2010", "en_GB.UTF-8": "31/12/2010"}[LOCALE]
    if shown_date != expected_date:
        k.fail("the stored 2010-12-31 shows as '%s', not '%s'" % (shown_date, expected_date))

    # Ctrl+Tab from the selector changes the tab; Ctrl+Shift+Tab comes back.
    focus_selector(main)
    k.keys("ctrl+Tab")
    try:
        k.wait("the next tab", lambda: selected_tab(main) == "Reserve Detail", 10)
    except AssertionError:
        k.fail("Ctrl+Tab in the selector shows '%s'" % selected_tab(main))
    k.keys("ctrl+shift+Tab")
    k.wait("the Reserve Summary again", lambda: selected_tab(main) == "Reserve Summary", 10)

    # The whole study, typed on Harbor Point.
    time.sleep(1.0)
    k.focus_x_window(MAIN)
    pick(main, db, "Harbor Point", 1)
    k.keys("ctrl+n")
    time.sleep(0.5)
    no_alert("New Reserve Summary")
    grab(main, "Fiscal Year Ending Date")
    for text in (forms["date"], "3", forms["dues_rate"], forms["interest"], "25", forms["balance"], forms["units"],
                 forms["provision"], forms["dues"]):
        k.keys("ctrl+a")
        type_text(text)
        k.keys("Tab")
        time.sleep(0.2)
    no_alert("typing the Reserve Summary")
    k.keys("ctrl+s")
    # A first study year of the association: the program says where to go on, and saves.
    note = k.wait("the first year's note", alert, 20)
    if "prior year (2010) does not exist" not in alert_text(note):
        k.fail("saving the Reserve Summary says '%s'" % alert_text(note))
    k.keys("Return")
    time.sleep(0.5)
    k.focus_x_window(MAIN)
    try:
        k.wait("the saved Reserve Summary", lambda: query(db, "SELECT COUNT(*) FROM ReserveParameters WHERE AssociationID = 1")[0][0] == 1, 20)
    except AssertionError:
        k.fail("the Reserve Summary was not saved: %s" % (alert_text(alert()) if alert() else "no message"))
        return
    row = query(db, "SELECT FYEndingDate, InflationRate, InflationDues, InterestRate, TaxRate, ReserveBalance, Units, "
                    "AnnualProvision, MonthlyDues FROM ReserveParameters WHERE AssociationID = 1")[0]
    if not str(row[0]).startswith("2011-12-31"):
        k.fail("Fiscal Year Ending Date stored as %s" % row[0])
    for value, meant, what in zip(row[1:], (0.03, 0.0325, 0.0625, 0.25, 100000, 1040, 24000, 75),
                                  ("Estimated Inflation Rate", "Monthly Dues Increase Rate", "Estimated Interest Rate",
                                   "Tax Rate on Accrued Interest", "Current Reserve Balance", "Number of Units",
                                   "Current Annual Provision", "Monthly Dues/Unit")):
        close(float(value), meant, what)

    # Five components on the Reserve Detail tab.
    k.keys("ctrl+Tab")
    k.wait("the Reserve Detail tab", lambda: selected_tab(main) == "Reserve Detail", 10)
    for (seq, year_new, useful, remain), cost in zip(COMPONENTS, forms["costs"]):
        time.sleep(1.5)  # the save before has finished showing its record
        k.focus_x_window(MAIN)
        k.keys("ctrl+n")
        time.sleep(0.5)
        grab(main, "Sort Sequence")
        for text in (str(seq), str(seq * 100), "Component %d" % seq, cost, str(year_new), str(useful), str(remain)):
            k.keys("ctrl+a")
            type_text(text)
            k.keys("Tab")
            time.sleep(0.2)
        no_alert("typing component %d" % seq)
        k.keys("ctrl+s")
        try:
            k.wait("component %d saved" % seq, lambda: query(
                db, "SELECT COUNT(*) FROM [2011ReserveStudy] WHERE AssociationID = 1")[0][0] == seq, 20)
        except AssertionError:
            k.fail("component %d was not saved: %s" % (seq, alert_text(alert()) if alert() else "no message"))
            os.makedirs(k.SHOTS, exist_ok=True)
            subprocess.run(["import", "-window", "root", os.path.join(k.SHOTS, "locale_component_failed.png")])
            return
    stored = query(db, "SELECT Sequence, EstReplacementCost, YearNew, EstUsefulYears, EstRemainYears, AccountNumber "
                       "FROM [2011ReserveStudy] WHERE AssociationID = 1 ORDER BY Sequence")
    for (seq, cost, year_new, useful, remain, account), (mseq, myear, museful, mremain), mcost in zip(
            stored, COMPONENTS, COSTS):
        close(float(cost), float(mcost), "component %d cost" % seq)
        if (seq, year_new, useful, remain, int(account)) != (mseq, myear, museful, mremain, mseq * 100):
            k.fail("component %d stored as %s" % (mseq, (seq, year_new, useful, remain, account)))



def main():
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        with tempfile.TemporaryDirectory() as work:
            program, db = prepare(work)
            env = {"LANG": LOCALE, "LC_ALL": "", "LC_NUMERIC": "", "LC_TIME": "", "LANGUAGE": ""}
            proc = k.start(work, program, env)
            try:
                steps(proc, db)
            finally:
                if proc.poll() is None:
                    proc.kill()
                    proc.wait()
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
