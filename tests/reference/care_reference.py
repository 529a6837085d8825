#!/usr/bin/python3
"""The care states against an independent integration of the same equations.

For a table of scenarios (with and without interventions) valdoric-cli's
day table is compared with two integrations of S, E, I, R and the care
states W, H, C, A together, written here apart from the program, with the
transmission of every 0.25-day step as the run's data file says it was (its
on_flag): SciPy's DOP853 at tight tolerances, from which the care states
must differ by no more than the RK4 step's own error (a thousandth of a
person per 100K here, and of the order of what the step does to S, E, I
and R); and the classical RK4 at 0.25 day, which must give the program's
values but for rounding. Prints the worst differences per 100K.

Usage: care_reference.py VALDORIC_CLI
"""
import subprocess
import sys

import numpy as np
from scipy.integrate import solve_ivp

CLI = sys.argv[1]

# (options, R_0, latent, infectious, reductions by on_flag, care h d Lh c Lc)
SCENARIOS = [
    (["--care", "0.05,3.5,9,0.3,14"], 2.5, 4.6, 5.0, {}, (0.05, 3.5, 9, 0.3, 14)),
    (["--r0", "3.2", "--latent", "3", "--infectious", "7", "--care", "0.02,7,8,0.2,10"],
     3.2, 3.0, 7.0, {}, (0.02, 7, 8, 0.2, 10)),
    (["--one-time", "0.6,20,60", "--one-time", "0.3,70,90", "--care", "0.1,2,12,0.5,20"],
     2.5, 4.6, 5.0, {1: 0.6, 2: 0.3}, (0.1, 2, 12, 0.5, 20)),
    (["--intermittent", "0.8,300,60", "--t-max", "300", "--care", "0.04,5,6,0.15,11"],
     2.5, 4.6, 5.0, {9: 0.8}, (0.04, 5, 6, 0.15, 11)),
    (["--r0", "1.4", "--t-max", "400", "--care", "1,0.5,30,1,0.6"],
     1.4, 4.6, 5.0, {}, (1.0, 0.5, 30, 1.0, 0.6)),
]


def cli(*args):
    return subprocess.run([CLI, *args], check=True, capture_output=True, text=True).stdout


def flags_of(options):
    flags = []
    for line in cli("run", *options, "--data", "-").splitlines():
        if not line.startswith("%"):
            flags.append(int(line.split()[2]))
    return flags


def table_of(options):
    lines = cli("run", *options, "--table", "-").splitlines()
    header = lines[0].split(",")
    rows = [dict(zip(header, line.split(","))) for line in lines[1:]]
    return rows


def reference(r0, latent, infectious, reductions, care, flags, days):
    h, d, lh, c, lc = care
    sigma, gamma = 1.0 / latent, 1.0 / infectious
    base = r0 * gamma * 1e-5

    def derivatives(_t, y, beta):
        s, e, i, _r, w, ward, icu, _a = y
        flow = sigma * e
        admitted = w / d
        return [-beta * s * i, beta * s * i - flow, flow - gamma * i, gamma * i,
                h * flow - admitted, (1 - c) * admitted - ward / lh, c * admitted - icu / lc, admitted]

    y = np.array([99999.0, 1.0, 0, 0, 0, 0, 0, 0])
    z = y.copy()
    exact, stepped = [y.copy()], [z.copy()]
    for step in range(4 * days):
        beta = base * (1 - reductions.get(flags[step], 0.0))
        solution = solve_ivp(derivatives, (0.25 * step, 0.25 * (step + 1)), y, method="DOP853",
                             rtol=1e-13, atol=1e-15, args=(beta,))
        y = solution.y[:, -1]
        f = lambda v: np.array(derivatives(0, v, beta))
        k1 = f(z)
        k2 = f(z + 0.125 * k1)
        k3 = f(z + 0.125 * k2)
        k4 = f(z + 0.25 * k3)
        z = z + 0.25 / 6 * (k1 + 2 * k2 + 2 * k3 + k4)
        if (step + 1) % 4 == 0:
            exact.append(y.copy())
            stepped.append(z.copy())
    return np.array(exact), np.array(stepped)


worst_seir = worst_care = 0.0
for options, r0, latent, infectious, reductions, care in SCENARIOS:
    rows = table_of(options)
    flags = flags_of(options)
    days = len(rows) - 1
    exact, stepped = reference(r0, latent, infectious, reductions, care, flags, days)
    admitted = 0.0
    seir = care_difference = rounding = 0.0
    for day, row in enumerate(rows):
        for k, name in enumerate("SEIR"):
            seir = max(seir, abs(float(row[name]) - exact[day][k]))
        admitted += float(row["admissions"]) if row["admissions"] else 0.0
        for value, k in ((float(row["ward"]), 5), (float(row["icu"]), 6), (admitted, 7)):
            care_difference = max(care_difference, abs(value - exact[day][k]))
            rounding = max(rounding, abs(value - stepped[day][k]) / max(1.0, abs(value)))
    print(f"{' '.join(options)}: worst difference per 100K of S, E, I, R {seir:.3g}, "
          f"of the care states {care_difference:.3g}; from RK4 written here {rounding:.3g} (relative)")
    worst_seir = max(worst_seir, seir)
    worst_care = max(worst_care, care_difference)
    if care_difference > 1e-3 or rounding > 1e-9:
        print(f"FAIL: the care states differ by {care_difference} per 100K, {rounding} from RK4",
              file=sys.stderr)
        sys.exit(1)
print(f"worst over the table: S, E, I, R {worst_seir:.3g} per 100K, care states {worst_care:.3g} per 100K")
