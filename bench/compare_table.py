#!/usr/bin/env python3
"""The tables of bench/compare_builds.sh from its samples file.

    bench/compare_table.py SAMPLES_FILE

Lines "sample<TAB>MEASURE<TAB>BUILD: VARIANT<TAB>VALUE". For each measure and
variant: n, median and 10th-90th percentile of each build, and after over
before; then each build's winhop over its own desktop's other variants.
"""
import collections
import sys


def stats(values):
    v = sorted(values)
    pick = lambda p: v[int(p * (len(v) - 1))]
    return len(v), pick(.5), pick(.1), pick(.9)


def num(x):
    return f"{x:.0f}" if x >= 100 else f"{x:.1f}" if x >= 10 else f"{x:.3f}"


def main():
    data = collections.OrderedDict()
    for line in open(sys.argv[1]):
        f = line.rstrip("\n").split("\t")
        if len(f) != 4 or f[0] != "sample" or ": " not in f[2]:
            continue
        build, variant = f[2].split(": ", 1)
        data.setdefault(f[1], collections.OrderedDict()).setdefault(variant, {}).setdefault(build, []).append(float(f[3]))
    print("| measure | variant | before: n, median (p10–p90) | after: n, median (p10–p90) | after / before |")
    print("|---|---|---|---|---|")
    for measure, variants in data.items():
        for variant, builds in variants.items():
            cells, medians = [], {}
            for build in ("before", "after"):
                if build in builds:
                    n, med, lo, hi = stats(builds[build])
                    medians[build] = med
                    cells.append(f"{n}, {num(med)} ({num(lo)}–{num(hi)})")
                else:
                    cells.append("–")
            ratio = f"{medians['after'] / medians['before']:.2f}×" if len(medians) == 2 and medians["before"] else "–"
            print(f"| {measure} | {variant} | {cells[0]} | {cells[1]} | {ratio} |")
    print()
    print("| measure | winhop over | before | after |")
    print("|---|---|---|---|")
    for measure, variants in data.items():
        if "winhop" not in variants:
            continue
        for other in variants:
            if other == "winhop":
                continue
            cells = []
            for build in ("before", "after"):
                w, o = variants["winhop"].get(build), variants[other].get(build)
                cells.append(f"{stats(w)[1] / stats(o)[1]:.2f}×" if w and o and stats(o)[1] else "–")
            print(f"| {measure} | {other} | {cells[0]} | {cells[1]} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
