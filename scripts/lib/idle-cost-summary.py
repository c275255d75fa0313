#!/usr/bin/env python3
"""The medians (and ranges) over the rounds of scripts/idle-cost.sh, state by state.

    idle-cost-summary.py RESULTS STATE...

RESULTS holds one line per stretch as idle-cost.sh writes them ("STATE: cpu ..."); each
STATE named is summed up over its lines, in the order given. A state without lines is
left out; a figure that some of a state's lines lack is left out of that state.
"""
import re
import statistics
import sys


def span(values, form, unit=""):
    """ "median unit (lowest-highest)" of one figure over the rounds."""
    return (f"{statistics.median(values):{form}}{unit} "
            f"({min(values):{form}}-{max(values):{form}})")


def found(rows, pattern):
    """The match of pattern in every row, or None when a row has none."""
    matches = [re.search(pattern, row) for row in rows]
    return matches if rows and all(matches) else None


def figures(matches, group, kind=float):
    return [kind(m.group(group)) for m in matches]


def summary(state, rows):
    out = []
    head = f"  {state:18s}"
    cpu = found(rows, r"= ([0-9.]+) %\); ([0-9.]+) wake-ups/s")
    if not cpu:
        return out
    out.append(f"{head} {span(figures(cpu, 1), '.3f', ' %')} of one core (schedstat); "
               f"{span(figures(cpu, 2), '.1f')} wake-ups/s")
    if load := found(rows, r"; load ([0-9.]+) "):
        out.append(f"{head} load average (1 min) {span(figures(load, 1), '.2f')}")
    # Every peer that ran beside the program, in the order the lines name them.
    for peer in re.findall(r"; ([a-z0-9]+) [0-9.]+ % = program", rows[0]):
        if m := found(rows, rf"; {peer} ([0-9.]+) % = program ([0-9.]+)x {peer}"):
            out.append(f"{head} {peer} {span(figures(m, 1), '.3f', ' %')}; "
                       f"program {span(figures(m, 2), '.2f', 'x')} {peer}")
    if frames := found(rows, r"= ([0-9.]+) frames/s; repainted ([0-9]+) px/frame .*changed ([0-9]+) px/frame .*; "
                             r"([0-9]+) frames changed no pixel"):
        out.append(f"{head} X server {span(figures(frames, 1), '.1f')} frames/s; "
                   f"repainted {span(figures(frames, 2), '.0f')} px/frame; "
                   f"changed {span(figures(frames, 3), '.0f')} px/frame; "
                   f"{sum(figures(frames, 4, int))} frames changed nothing")
    if checks := found(rows, r"with helpers ([0-9.]+) % = ([0-9.]+)x.*page check in the program ([-0-9.]+) ms"):
        children = sum(figures(found(rows, r"reaped children ([0-9]+) ticks"), 1, int))
        out.append(f"{head} with helpers {span(figures(checks, 2), '.2f', 'x')} the terminal stretch; "
                   f"page check in the program {span(figures(checks, 3), '.3f', ' ms')}; "
                   f"reaped children {children} ticks in all")
    if polling := found(rows, r"polling thread ([0-9.]+) ms and ([0-9.]+) switches"):
        out.append(f"{head} polling thread {span(figures(polling, 1), '.3f', ' ms')} and "
                   f"{span(figures(polling, 2), '.1f')} switches per check")
    if buses := found(rows, r"bus daemons ([-0-9.]+) ms per check \(session ([-0-9.]+), accessibility ([-0-9.]+)\); "
                            r"page check with them ([-0-9.]+) ms"):
        out.append(f"{head} bus daemons {span(figures(buses, 1), '.3f', ' ms')} per check "
                   f"(session {span(figures(buses, 2), '.3f')}, accessibility {span(figures(buses, 3), '.3f')}); "
                   f"page check with them {span(figures(buses, 4), '.3f', ' ms')}")
    return out


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        lines = f.read().splitlines()
    rounds = 0
    result = []
    for state in argv[2:]:
        rows = [line for line in lines if line.startswith(f"{state}:")]
        rounds = max(rounds, len(rows))
        result += summary(state, rows)
    print(f"medians over {rounds} rounds (range):")
    print("\n".join(result))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
