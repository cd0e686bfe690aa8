#!/usr/bin/python3
"""A whole study typed by X key presses into the real program on a desktop set to another locale.

locale_keyboard_test.py <program file> <screenshot folder> <locale>

Run inside an X display and a D-Bus session, as atspi_keyboard_test.py (whose helpers it uses). A fresh copy of
the program folder gets four associations. On a desktop in <locale> (LANG, e.g. de_DE.UTF-8) the pass picks
associations by typing their names in the selector, changes tabs by Ctrl+Tab from the selector, and then types
a whole study (Reserve Summary, five components and two expense items) in the locale's notation. Every saved
value is read back from the database and compared with what the typed text means in that locale. Then the
Reports window, by the keyboard alone, shows the Yearly Reserve Summary and writes it to a text file and a PDF,
and writes the Expense Detail to a text file; every figure printed is compared with the engine tests' model of
the study (study_model.py). The preview's screenshot and the PDF stay in <screenshot folder>.
"""
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_keyboard_test as k  # noqa: E402  (its helpers read argv[1] and argv[2], as this script's do)
import pyatspi  # noqa: E402
import study_model as m  # noqa: E402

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
# Sequence, year new, useful years, years remaining: the engine tests' components. The years remaining are
# worked out from the year new, which may lie at most five years ahead, so the one-year component that the
# engine tests replace in years 29 and 30 is typed as one replaced every year.
COMPONENTS = [(1, 1986, 25, 0), (2, 2004, 10, 3), (3, 2010, 1, 0), (4, 2001, 40, 30), (5, 2011, 12, 12)]
# Expense items: the unit's name as typed in its list, its stored key, the amount meant.
EXPENSES = [("Month", 2, 1000.0), ("Day", 0, 12.0)]


def prepare(work):
    folder = os.path.join(work, "program")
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

    expense_items(main, db, forms)
    reports(main, db)


def expense_items(main, db, forms):
    # Two expense items on the Expense Items tab, the unit picked by typing its name in the list.
    time.sleep(1.5)  # the last component's save has finished showing its record
    k.focus_x_window(MAIN)
    k.keys("ctrl+Tab")
    k.wait("the Expense Items tab", lambda: selected_tab(main) == "Expense Items", 10)
    for n, ((unit, _, _), amount) in enumerate(zip(EXPENSES, forms["expenses"]), 1):
        time.sleep(1.5)
        k.focus_x_window(MAIN)
        k.keys("ctrl+n")
        time.sleep(0.5)
        no_alert("New expense item")
        grab(main, "Account Number")
        for text in (str(500 + n), "Expense %d" % n, amount):
            k.keys("ctrl+a")
            type_text(text)
            k.keys("Tab")
            time.sleep(0.2)
        type_text(unit)
        no_alert("typing expense item %d" % n)
        k.keys("ctrl+s")
        try:
            k.wait("expense item %d saved" % n, lambda: query(
                db, "SELECT COUNT(*) FROM [2011ExpenseItems] WHERE AssociationID = 1")[0][0] == n, 20)
        except AssertionError:
            k.fail("expense item %d was not saved: %s" % (n, alert_text(alert()) if alert() else "no message"))
            shot("locale_expense_failed")
            return
    stored = query(db, "SELECT AccountNumber, ExpenseItem, ExpenseAmount, Unit FROM [2011ExpenseItems] "
                       "WHERE AssociationID = 1 ORDER BY AccountNumber")
    for n, ((account, item, amount, unit), (_, meant_unit, meant)) in enumerate(zip(stored, EXPENSES), 1):
        close(float(amount), meant, "expense item %d amount" % n)
        if (int(account), item, unit) != (500 + n, "Expense %d" % n, meant_unit):
            k.fail("expense item %d stored as %s" % (n, (account, item, amount, unit)))


def shot(name):
    os.makedirs(k.SHOTS, exist_ok=True)
    subprocess.run(["import", "-window", "root", os.path.join(k.SHOTS, name + ".png")])


def showing(title):
    return next((w for w in k.top_levels() if w.name == title and w.getState().contains(pyatspi.STATE_SHOWING)), None)


def export(reports_title, command, path):
    # The command asks for the file through the desktop's file chooser; the name is typed there.
    k.focus_x_window(reports_title)
    k.keys(command)
    k.wait("the file chooser", lambda: showing("Select Output File Name"), 60)
    k.focus_x_window("Select Output File Name")
    k.keys("ctrl+a")
    type_text(path)
    k.keys("Return")
    k.wait(path, lambda: os.path.exists(path) and not showing("Select Output File Name"), 60)


def reports(main, db):
    title = "Reserve Study - Report Menu"
    report = "Yearly Reserve Summary (30 Years)"
    time.sleep(1.0)
    k.focus_x_window(MAIN)
    k.keys("ctrl+p")
    k.wait("the Reports window", lambda: showing(title), 20)
    k.focus_x_window(title)
    k.wait("the report list", lambda: (k.focused() or pyatspi).name == "Select Report", 20)
    type_text("Yearly")
    # View: the preview shows the report's pages.
    k.keys("ctrl+v")
    try:
        k.wait("the preview", lambda: showing(report), 60)
    except AssertionError:
        k.fail("View of '%s' shows no preview: %s" % (report, alert_text(alert()) if alert() else "no message"))
        shot("locale_view_failed")
        return
    time.sleep(1.0)
    shot("locale_yearly_summary_preview_" + LOCALE.split(".")[0])
    k.focus_x_window(report)
    k.keys("Escape")
    k.wait("the preview to close", lambda: not showing(report), 20)
    out = os.path.join(os.path.dirname(db), "exports")
    os.makedirs(out, exist_ok=True)
    export(title, "ctrl+t", os.path.join(out, "yearly.txt"))
    export(title, "ctrl+f", os.path.join(out, "yearly.pdf"))
    with open(os.path.join(out, "yearly.txt"), encoding="utf-8") as f:
        compare_summary("the text file", f.read())
    pdf = subprocess.run(["pdftotext", "-layout", os.path.join(out, "yearly.pdf"), "-"], capture_output=True,
                         text=True, check=True).stdout
    compare_summary("the PDF file", pdf)
    # The expense items' report, picked by its name in the same visit.
    k.focus_x_window(title)
    type_text("Expense")
    export(title, "ctrl+t", os.path.join(out, "expenses.txt"))
    with open(os.path.join(out, "expenses.txt"), encoding="utf-8") as f:
        compare_expenses(f.read())
    # Kept to be looked at.
    os.makedirs(k.SHOTS, exist_ok=True)
    shutil.copy(os.path.join(out, "yearly.pdf"), os.path.join(k.SHOTS, "locale_yearly_summary_%s.pdf" % LOCALE.split(".")[0]))
    k.focus_x_window(title)
    k.keys("ctrl+r")
    k.wait("the Reports window to close", lambda: not showing(title), 20)


def model():
    # What the typed study means, in the engine tests' model.
    costs = [(seq, cost, useful, remain) for (seq, _, useful, remain), cost in zip(COMPONENTS, COSTS)]
    monthly_expense = sum(m.ticks(amount * {2: 1.0, 0: 365.0 / 12.0}[unit]) for _, unit, amount in EXPENSES)
    return m.projection(0.03, 0.0625, m.single(0.25), m.single(0.0325), m.money("100000"), costs, monthly_expense,
                        m.money("75"), 1040)


def dollars(t):
    # An amount as the reports print it ("$#,##0.00"), from ticks.
    cents = (abs(t) + 50) // 100
    return "%s$%s.%02d" % ("-" if t < 0 else "", "{:,}".format(cents // 100), cents % 100)


def compare_expenses(text):
    lines = [" ".join(line.split()) for line in text.splitlines()]
    monthly = [m.ticks(amount * {2: 1.0, 0: 365.0 / 12.0}[unit]) for _, unit, amount in EXPENSES]
    wanted = ["%d Expense %d %s %s" % (500 + n, n, dollars(t), dollars(12 * t)) for n, t in enumerate(monthly, 1)]
    wanted.append("TOTALS %s %s" % (dollars(sum(monthly)), dollars(12 * sum(monthly))))
    for line in wanted:
        if line not in lines:
            k.fail("the Expense Detail does not print '%s':\n%s" % (line, text))


CAPTIONS = ["YEAR", "Starting Reserve Balance", "Annual Reserve Contribution", "Interest Income",
            "TOTAL RESERVE FUNDS", "TOTAL EXPENDITURES", "Ending Reserve Balance"]


def printed_lines(text):
    """The table lines of a Yearly Reserve Summary as (caption, figures), in print order."""
    captions = CAPTIONS + ["Component %d" % seq for seq, *_ in COMPONENTS]
    out = []
    for line in text.splitlines():
        body = line.strip()
        caption = next((c for c in captions if body.startswith(c + " ")), None)
        if caption is None:
            continue
        out.append((caption, [int(f.replace(",", "")) for f in re.findall(r"-?\d[\d,]*", body[len(caption):])]))
    return out


def compare_summary(where, text):
    spent, rows = model()
    expected = []
    for first in (1, 16):
        span = range(first, first + 15)
        expected.append(("YEAR", [2010 + y for y in span]))
        for caption, kind in (("Starting Reserve Balance", m.STARTING), ("Annual Reserve Contribution", m.CONTRIBUTION),
                              ("Interest Income", m.INTEREST)):
            expected.append((caption, [m.whole(rows[kind][y]) for y in span]))
        expected.append(("TOTAL RESERVE FUNDS",
                         [m.whole(rows[m.STARTING][y] + rows[m.CONTRIBUTION][y] + rows[m.INTEREST][y]) for y in span]))
        for seq, *_ in COMPONENTS:
            expected.append(("Component %d" % seq, [m.whole(spent[seq][y]) for y in span]))
        expected.append(("TOTAL EXPENDITURES", [m.whole(-rows[m.TOTAL_EXPENDITURES][y]) for y in span]))
        expected.append(("Ending Reserve Balance", [m.whole(rows[m.ENDING][y]) for y in span]))
    printed = printed_lines(text)
    if len(printed) != len(expected):
        k.fail("%s prints %d table lines, not %d" % (where, len(printed), len(expected)))
    for n, (got, want) in enumerate(zip(printed, expected)):
        if got != want:
            k.fail("%s, line %d: printed %s, meant %s" % (where, n, got, want))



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
