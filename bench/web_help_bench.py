#!/usr/bin/python3
r"""Measures what the page adds for a timetable's author, in headless
Chromium: the check of a large file that fails (every bad line found, the
first 100 shown) against the conversion of the same file made good, and the
opening of the timetable of a file of 2,000 trains.

The three files of the check are INPUT (a timetable that converts), INPUT
with its first line made bad (so that all of it is checked after the
report), and INPUT with every train line made bad (its priority, column 11,
begins with "x"); all three have the same size. Each run gives the page
each file in turn, from the moment its file input hands the file over
until the run's closing line shows; while the page works, the resident
memory of the browser's processes is sampled every 10 ms. The timetable:
from the press of "Show timetable" until the table is in the page, on a
loaded page, after the file of TRAINS2000 converted. Medians of RUNS.

  bench/web_help_bench.py PAGE INPUT TRAINS2000 [RUNS]
"""
import os
import shutil
import statistics
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "tests", "web"))
import browser as browsers  # noqa: E402
from web_bench import Sampler, open_page  # noqa: E402

# Marks when the file input hands over its files and when the newest run's
# closing line shows.
_TIMING = """
window.__given = null; window.__shown = null;
const before = document.querySelectorAll('.run').length;
document.addEventListener('change', () => { window.__given = performance.now(); }, true);
new MutationObserver((changes, observer) => {
  const runs = document.querySelectorAll('.run');
  if (runs.length > before && runs[0].getAttribute('aria-busy') === 'false') {
    window.__shown = performance.now();
    observer.disconnect();
  }
}).observe(document.body, {childList: true, subtree: true, attributes: true});
"""

# Presses the newest run's "Show timetable" and marks when its table shows
# (its first rows) and when it holds every row.
_OPEN_TABLE = """
window.__opened = null;
window.__complete = null;
const button = document.querySelector('.run .timetable-open');
new MutationObserver((changes, observer) => {
  if (window.__opened === null && document.querySelector('.timetable table')) {
    window.__opened = performance.now() - window.__pressed;
  }
  if (document.querySelector('.timetable[data-complete] table')) {
    window.__complete = performance.now() - window.__pressed;
    observer.disconnect();
  }
}).observe(document.body, {childList: true, subtree: true, attributes: true});
window.__pressed = performance.now();
button.click();
"""


def bad_files(path, folder):
    """INPUT with its first line bad, and with every train line bad."""
    with open(path, "rb") as f:
        text = f.read()
    first = os.path.join(folder, "pierwszy.roz")
    with open(first, "wb") as f:
        f.write(b"x\r\n" + text[3:])
    every = os.path.join(folder, "kazdy.roz")
    lines = text.split(b"\r\n")
    for i, line in enumerate(lines):
        if line and not line.startswith(b"info"):
            values = line.split(b" ", 12)
            values[11] = b"x" + values[11][1:]
            lines[i] = b" ".join(values)
    with open(every, "wb") as f:
        f.write(b"\r\n".join(lines))
    return first, every


def page_run(browser, page, path):
    """Seconds from handing over \a path to its closing line; the peak
    resident memory (KiB) meanwhile; the lines and explanations shown."""
    open_page(browser, page)
    browser.js(_TIMING)
    sampler = Sampler(browser)
    sampler.start()
    browser.give_files([path])
    browser.wait_for("window.__shown !== null", timeout=900)
    sampler.running = False
    sampler.join()
    seconds = browser.js("return window.__shown - window.__given;") / 1000
    shown = browser.js("""
        return [document.querySelectorAll('.run .line').length,
                document.querySelectorAll('.run .fault').length,
                (document.querySelector('.run .explanations .more') || {})
                  .textContent || ''];""")
    return seconds, sampler.peak, shown


def table_run(browser, page, path):
    """Milliseconds from the press of "Show timetable" to its table, and to
    its last row."""
    open_page(browser, page)
    browser.js(_TIMING)
    browser.give_files([path])
    browser.wait_for("window.__shown !== null", timeout=300)
    browser.js(_OPEN_TABLE)
    browser.wait_for("window.__complete !== null", timeout=60)
    rows = browser.js("return document.querySelectorAll("
                      "'.timetable tbody tr').length;")
    if rows != 2000:
        sys.exit(f"bench: the table shows {rows} trains, not 2000")
    return browser.js("return [window.__opened, window.__complete];")


def main():
    page, path, trains = (os.path.abspath(a) for a in sys.argv[1:4])
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    folder = tempfile.mkdtemp(prefix="mirtalon-help-bench-",
                              dir=os.path.dirname(path))
    browser = browsers.make("chromium")
    try:
        first, every = bad_files(path, folder)
        kinds = {"converted": path, "first line bad": first,
                 "every line bad": every}
        times = {k: [] for k in kinds}
        peaks = {k: [] for k in kinds}
        for i in range(runs):
            for kind, file in kinds.items():
                seconds, peak, shown = page_run(browser, page, file)
                times[kind].append(seconds)
                peaks[kind].append(peak)
                print(f"run {i + 1}, {kind}: {seconds:.2f} s, peak "
                      f"{peak / 1024:.0f} MiB, shown {shown}", flush=True)
        table = [table_run(browser, page, trains) for _ in range(runs)]
        print("timetable of 2000 trains, shown / complete: " +
              ", ".join(f"{a:.0f} / {b:.0f}" for a, b in table) + " ms",
              flush=True)
    finally:
        browser.close()
        shutil.rmtree(folder, ignore_errors=True)
    size = os.path.getsize(path)
    converted = statistics.median(times["converted"])
    print(f"input: {size / 1e6:.1f} MB")
    for kind in kinds:
        median = statistics.median(times[kind])
        print(f"{kind}: median {median:.2f} s ({size / 1e6 / median:.0f} MB/s),"
              f" {median / converted:.2f} x the conversion; peak memory "
              f"{statistics.median(peaks[kind]) / 1024:.0f} MiB")
    print("timetable of 2000 trains: shown in median "
          f"{statistics.median(a for a, _ in table):.0f} ms, every row in "
          f"{statistics.median(b for _, b in table):.0f} ms")


if __name__ == "__main__":
    main()
