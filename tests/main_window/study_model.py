"""The 30-year projection of one study, worked out apart from the program: the engine tests' model
(tests/engine/generate_test.cpp, Calculate) on plain integers and doubles.

Money is counted in ten-thousandths and rounded half to even; a component's inflated cost goes through single
precision at every step, as the engine's does; rates held in single-precision columns (tax, dues increase) are
given here as the single-precision values they are stored as.
"""
import struct

YEARS = 30
# ReserveOutput's row kinds.
TOTAL_EXPENDITURES, STARTING, CONTRIBUTION, INTEREST, ENDING, EXPENSES, PROVISION = 2, 3, 4, 5, 6, 7, 8


def single(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def ticks(value):
    return int(round(value * 10000.0))


def value(t):
    return t / 10000.0


def money(text):
    """Ticks of a money text in the program's own form ("123456.78")."""
    whole, _, fraction = text.partition(".")
    return int(whole) * 10000 + int((fraction + "0000")[:4])


def projection(inflation, interest, tax, dues_inflation, balance, components, monthly_expense, monthly_dues, units):
    """components: (key, cost text, useful years, years remaining). Returns (component cells by key, row cells
    by kind), each a list of 31 ticks with the years at 1 to 30."""
    r = single(inflation)
    spent = {}
    rows = {kind: [0] * (YEARS + 1) for kind in range(2, 9)}
    for key, cost_text, useful, remain in components:
        years = [0] * (YEARS + 1)
        following = remain + 1
        for y in range(1, YEARS + 1):
            if y != following:
                continue
            cost = single(value(money(cost_text)))
            for _ in range(1, y):
                cost = single(cost * r + cost)
            years[y] = ticks(cost)
            following = y + useful
        spent[key] = years
        for y in range(1, YEARS + 1):
            rows[TOTAL_EXPENDITURES][y] -= years[y]
    expense = -12 * monthly_expense
    dues = monthly_dues * units * 12
    for y in range(1, YEARS + 1):
        rows[EXPENSES][y] = expense
        rows[PROVISION][y] = dues
        rows[CONTRIBUTION][y] = expense + dues
        expense += ticks(value(expense) * inflation)
        dues += ticks(value(dues) * dues_inflation)
    i = (1.0 - tax) * (interest / 12.0)
    start = balance
    for y in range(1, YEARS + 1):
        rows[STARTING][y] = start
        base = value(start + rows[TOTAL_EXPENDITURES][y])
        pmt = value(rows[CONTRIBUTION][y]) / 12.0
        g = pow(1.0 + i, 12.0)
        future = base * g + pmt * (1.0 + i) * (g - 1.0) / i
        rows[INTEREST][y] = max(0, ticks(future) - ticks(base) - rows[CONTRIBUTION][y])
        rows[ENDING][y] = start + rows[CONTRIBUTION][y] + rows[TOTAL_EXPENDITURES][y] + rows[INTEREST][y]
        start = rows[ENDING][y]
    return spent, rows


def whole(t):
    """A figure as the reports print it ("#,##0"): whole dollars, halves away from zero."""
    sign = -1 if t < 0 else 1
    return sign * ((abs(t) + 5000) // 10000)
