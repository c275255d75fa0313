#!/usr/bin/env python3
"""The rounds' summary of scripts/idle-cost.sh, on stretches recorded from its runs
(idle_cost_results.txt: two rounds under load 17-31, conky and gkrellm beside)."""
import os
import subprocess
import sys
import tempfile
import unittest

here = os.path.dirname(os.path.abspath(__file__))
script = os.path.join(here, "..", "..", "scripts", "lib", "idle-cost-summary.py")
recorded = os.path.join(here, "idle_cost_results.txt")


def run(lines, *states):
    """The summary's lines (without its heading) and its heading."""
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write("\n".join(lines) + "\n")
        path = f.name
    try:
        done = subprocess.run([sys.executable, script, path, *states], capture_output=True, text=True)
    finally:
        os.unlink(path)
    if done.returncode != 0:
        raise AssertionError(f"the summary ended with {done.returncode}: {done.stderr}")
    out = done.stdout.splitlines()
    return out[1:], out[0]


def recorded_lines(state):
    with open(recorded, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.startswith(f"{state}:")]


# A stretch as idle-cost.sh writes it, with the figures a case needs.
def stretch(state, share, wakeups, load=1.0, extra=""):
    return (f"{state + ':':22s} cpu 0.01 s over 20 s = 0.05 % (schedstat 1.0 ms = {share:.3f} %); {wakeups:.1f} wake-ups/s; "
            f"17 threads; VmRSS 40000 KiB; Pss 30000 KiB; load {load:.2f} 1.00 1.00{extra}")


browser_rounds = [
    "; conky 0.050 % = program 3.00x conky; gkrellm 0.700 % = program 0.21x gkrellm; reaped children 0 ticks = 0.0 ms "
    "per check (10 checks); 1 accessibility-bus connections; polling thread 0.600 ms and 2.5 switches per check; "
    "with helpers 0.150 % = 1.20x the terminal stretch (0.125 %); page check in the program 0.250 ms; bus daemons "
    "0.300 ms per check (session 0.120, accessibility 0.180); page check with them 0.550 ms",
    "; conky 0.060 % = program 2.00x conky; gkrellm 0.800 % = program 0.15x gkrellm; reaped children 1 ticks = 0.5 ms "
    "per check (10 checks); 1 accessibility-bus connections; polling thread 0.500 ms and 2.0 switches per check; "
    "with helpers 0.120 % = 1.10x the terminal stretch (0.109 %); page check in the program 0.150 ms; bus daemons "
    "0.200 ms per check (session 0.080, accessibility 0.120); page check with them 0.350 ms",
    "; conky 0.040 % = program 4.00x conky; gkrellm 0.900 % = program 0.18x gkrellm; reaped children 0 ticks = 0.0 ms "
    "per check (10 checks); 1 accessibility-bus connections; polling thread 0.700 ms and 3.0 switches per check; "
    "with helpers 0.160 % = 1.40x the terminal stretch (0.114 %); page check in the program -0.050 ms; bus daemons "
    "0.250 ms per check (session 0.100, accessibility 0.150); page check with them 0.200 ms",
]


class SummaryTest(unittest.TestCase):
    def test_recorded_rounds(self):
        cases = [
            {"name": "the root popover open: its share, the load, both peers, the X server",
             "state": "popover open",
             "want": [
                 "  popover open       1.147 % (0.940-1.353) of one core (schedstat); 13.3 (13.2-13.5) wake-ups/s",
                 "  popover open       load average (1 min) 18.77 (17.04-20.51)",
                 "  popover open       conky 0.305 % (0.128-0.483); program 5.06x (2.80-7.33) conky",
                 "  popover open       gkrellm 1.467 % (1.361-1.573); program 0.77x (0.69-0.86) gkrellm",
                 "  popover open       X server 2.0 (2.0-2.0) frames/s; repainted 12839 (12816-12862) px/frame; "
                 "changed 128 (122-133) px/frame; 2 frames changed nothing"]},
            # Two rounds' median of a pixel count is no whole number.
            {"name": "pixel counts whose median falls between two",
             "state": "cpu details",
             "want": [
                 "  cpu details        5.220 % (5.145-5.295) of one core (schedstat); 52.9 (51.0-54.8) wake-ups/s",
                 "  cpu details        load average (1 min) 18.59 (17.11-20.06)",
                 "  cpu details        conky 0.263 % (0.193-0.332); program 21.34x (15.96-26.71) conky",
                 "  cpu details        gkrellm 1.520 % (1.317-1.724); program 3.49x (3.07-3.91) gkrellm",
                 "  cpu details        X server 16.2 (12.0-20.5) frames/s; repainted 13976 (10982-16970) px/frame; "
                 "changed 954 (951-958) px/frame; 1 frames changed nothing"]},
            {"name": "the terminal in front: no X server, no page check",
             "state": "terminal in front",
             "want": [
                 "  terminal in front  0.465 % (0.443-0.486) of one core (schedstat); 5.5 (5.0-6.0) wake-ups/s",
                 "  terminal in front  load average (1 min) 29.29 (27.10-31.48)",
                 "  terminal in front  conky 0.343 % (0.301-0.385); program 1.36x (1.26-1.47) conky",
                 "  terminal in front  gkrellm 1.772 % (1.720-1.823); program 0.26x (0.24-0.28) gkrellm"]},
        ]
        for case in cases:
            with self.subTest(name=case["name"]):
                got, heading = run(recorded_lines(case["state"]), case["state"])
                self.assertEqual(heading, "medians over 2 rounds (range):")
                self.assertEqual(got, case["want"])

    def test_made_rounds(self):
        cases = [
            {"name": "three rounds: the median is the middle round, not the mean",
             "rounds": 3,
             "rows": [stretch("cpu details", 0.900, 20), stretch("cpu details", 0.100, 10),
                      stretch("cpu details", 0.200, 90)],
             "states": ["cpu details"],
             "want": ["  cpu details        0.200 % (0.100-0.900) of one core (schedstat); 20.0 (10.0-90.0) wake-ups/s",
                      "  cpu details        load average (1 min) 1.00 (1.00-1.00)"]},
            {"name": "a figure one round lacks is left out of its state",
             "rounds": 2,
             "rows": [stretch("memory details", 0.150, 9.6, extra="; conky 0.050 % = program 3.00x conky"),
                      stretch("memory details", 0.250, 8.0)],
             "states": ["memory details"],
             "want": ["  memory details     0.200 % (0.150-0.250) of one core (schedstat); 8.8 (8.0-9.6) wake-ups/s",
                      "  memory details     load average (1 min) 1.00 (1.00-1.00)"]},
            {"name": "a state that was not measured is left out; the others keep their order",
             "rounds": 2,
             "rows": [stretch("popover closed", 0.020, 1.6, 3.5), stretch("popover closed", 0.030, 1.6, 4.5)],
             "states": ["popover open", "popover closed"],
             "want": ["  popover closed     0.025 % (0.020-0.030) of one core (schedstat); 1.6 (1.6-1.6) wake-ups/s",
                      "  popover closed     load average (1 min) 4.00 (3.50-4.50)"]},
            {"name": "a state whose name begins another's takes only its own rows",
             "rounds": 2,
             "rows": [stretch("popover open", 0.100, 4), stretch("popover opened", 0.900, 40),
                      stretch("popover open", 0.300, 6)],
             "states": ["popover open"],
             "want": ["  popover open       0.200 % (0.100-0.300) of one core (schedstat); 5.0 (4.0-6.0) wake-ups/s",
                      "  popover open       load average (1 min) 1.00 (1.00-1.00)"]},
            {"name": "the browser in front: the check with the helpers, the polling thread, the bus daemons",
             "rounds": 3,
             "rows": [stretch("browser in front", 0.150, 3.0, extra=r) for r in browser_rounds],
             "states": ["browser in front"],
             "want": [
                 "  browser in front   0.150 % (0.150-0.150) of one core (schedstat); 3.0 (3.0-3.0) wake-ups/s",
                 "  browser in front   load average (1 min) 1.00 (1.00-1.00)",
                 "  browser in front   conky 0.050 % (0.040-0.060); program 3.00x (2.00-4.00) conky",
                 "  browser in front   gkrellm 0.800 % (0.700-0.900); program 0.18x (0.15-0.21) gkrellm",
                 "  browser in front   with helpers 1.20x (1.10-1.40) the terminal stretch; page check in the program "
                 "0.150 ms (-0.050-0.250); reaped children 1 ticks in all",
                 "  browser in front   polling thread 0.600 ms (0.500-0.700) and 2.5 (2.0-3.0) switches per check",
                 "  browser in front   bus daemons 0.250 ms (0.200-0.300) per check (session 0.100 (0.080-0.120), "
                 "accessibility 0.150 (0.120-0.180)); page check with them 0.350 ms (0.200-0.550)"]},
        ]
        for case in cases:
            with self.subTest(name=case["name"]):
                got, heading = run(case["rows"], *case["states"])
                self.assertEqual(heading, f"medians over {case['rounds']} rounds (range):")
                self.assertEqual(got, case["want"])


if __name__ == "__main__":
    unittest.main()
