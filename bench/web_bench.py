#!/usr/bin/python3
"""Measures the page against the native program on one large timetable, in
each engine asked for (tests/web/browser.py: chromium, firefox, webkit; the
last under xvfb-run). A page run lasts from the moment the file input hands
over the file until the run's closing line shows; each alternates with a run
of the program on the same file (wall time of the whole process, its save
included), and the medians are taken, two ways:

  fresh  the page opened anew before each run, as a user meets it;
  warm   the runs one after another in one tab, after a first one.

While the page converts, the resident memory of all the browser's processes
is sampled every 10 ms; the peak of their sum over the loaded page is
reported. Also the time from handing over a tiny file to its result, on a
loaded page.

With --twenty, instead: twenty runs of the file in one Chromium tab; after
each, the resident memory of all the browser's processes and the size of
the profile's blob storage, summed, over the loaded page, and each run's
time against the first.

  bench/web_bench.py PAGE PROGRAM INPUT [RUNS] [--engines E,E] [--twenty]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "tests", "web"))
import browser as browsers  # noqa: E402

# Marks when the file input hands over its files (capture: before the
# page's own handler) and when the newest run's closing line shows (the
# page may clear older runs meanwhile).
_TIMING = """
window.__given = null; window.__shown = null;
const before = document.querySelector('.run');
document.addEventListener('change', () => { window.__given = performance.now(); }, true);
new MutationObserver((changes, observer) => {
  const newest = document.querySelector('.run');
  if (newest !== before && newest.querySelector('.summary .line')) {
    window.__shown = performance.now();
    observer.disconnect();
  }
}).observe(document.body, {childList: true, subtree: true});
"""


def resident_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def browser_kib(browser):
    return sum(resident_kib(p) for p in browser.pids())


def folder_kib(folder):
    total = 0
    for parent, _, names in os.walk(folder):
        for name in names:
            try:
                total += os.lstat(os.path.join(parent, name)).st_blocks // 2
            except OSError:
                pass
    return total


class Sampler(threading.Thread):
    """The peak of the summed resident memory of the browser's processes."""

    def __init__(self, browser):
        super().__init__(daemon=True)
        self.browser = browser
        self.peak = 0
        self.running = True

    def run(self):
        pids = self.browser.pids()
        last_scan = time.monotonic()
        while self.running:
            if time.monotonic() - last_scan > 0.5:
                pids = self.browser.pids()
                last_scan = time.monotonic()
            self.peak = max(self.peak, sum(resident_kib(p) for p in pids))
            time.sleep(0.01)


def open_page(browser, page):
    browser.open_file(page)
    time.sleep(1)  # the worker has loaded its module and warmed up


def page_run(browser, path):
    """Seconds from handing over \\a path to its closing line, and the peak
    resident memory (KiB) of the browser meanwhile."""
    browser.js(_TIMING)
    sampler = Sampler(browser)
    sampler.start()
    browser.give_files([path])
    browser.wait_for("window.__shown !== null", timeout=900)
    sampler.running = False
    sampler.join()
    seconds = browser.js("return window.__shown - window.__given;") / 1000
    lines = browser.js("return [...document.querySelector('.run')"
                       ".querySelectorAll('.line')].map((e) => e.textContent);")
    if lines[-1] != "wykonano":
        sys.exit("bench: the page did not convert the file: " + repr(lines))
    return seconds, sampler.peak


def native_run(program, path, folder):
    shutil.copyfile(path, os.path.join(folder, "plan.roz"))
    start = time.monotonic_ns()
    subprocess.run([program, "plan.roz"], cwd=folder, check=True,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    return (time.monotonic_ns() - start) / 1e9


def measure(engine, page, program, path, runs, folder, tiny):
    browser = browsers.make(engine)
    try:
        fresh, warm, native, peaks, loaded, tiny_times = [], [], [], [], [], []
        for i in range(runs):
            open_page(browser, page)
            loaded.append(browser_kib(browser))
            seconds, peak = page_run(browser, path)
            fresh.append(seconds)
            peaks.append(peak)
            native.append(native_run(program, path, folder))
            print(f"{engine} fresh {i + 1}: page {seconds:.2f} s, peak "
                  f"{peak / 1024:.0f} MiB (loaded {loaded[-1] / 1024:.0f} MiB);"
                  f" program {native[-1]:.2f} s", flush=True)
        open_page(browser, page)
        page_run(browser, path)
        for i in range(runs):
            seconds, _ = page_run(browser, path)
            warm.append(seconds)
            native.append(native_run(program, path, folder))
            tiny_times.append(page_run(browser, tiny)[0])
            print(f"{engine} warm {i + 1}: page {seconds:.2f} s; program "
                  f"{native[-1]:.2f} s; tiny file {tiny_times[-1] * 1000:.0f} ms",
                  flush=True)
    finally:
        browser.close()
    program_median = statistics.median(native)
    size = os.path.getsize(path)
    print(f"{engine}: program median {program_median:.2f} s "
          f"({size / 1e6 / program_median:.0f} MB/s)")
    for way, times in (("fresh tab", fresh), ("warm", warm)):
        median = statistics.median(times)
        print(f"{engine}: {way} median {median:.2f} s "
              f"({size / 1e6 / median:.0f} MB/s), "
              f"{median / program_median:.2f} x the program")
    print(f"{engine}: peak resident memory of the browser, median "
          f"{statistics.median(peaks) / 1024:.0f} MiB, loaded page "
          f"{statistics.median(loaded) / 1024:.0f} MiB")
    print(f"{engine}: tiny file, handed over to result: median "
          f"{statistics.median(tiny_times) * 1000:.0f} ms", flush=True)


def twenty(page, path):
    """Twenty runs of \\a path in one Chromium tab."""
    browser = browsers.make("chromium")
    try:
        open_page(browser, page)
        blobs = os.path.join(browser.profile, "Default", "blob_storage")
        loaded = browser_kib(browser) + folder_kib(blobs)
        times, held = [], []
        for i in range(20):
            seconds, _ = page_run(browser, path)
            times.append(seconds)
            held.append(browser_kib(browser) + folder_kib(blobs) - loaded)
            print(f"run {i + 1}: {seconds:.2f} s ({seconds / times[0]:.2f} x the"
                  f" first); memory and blob storage over the loaded page"
                  f" {held[-1] / 1024:.0f} MiB", flush=True)
    finally:
        browser.close()
    print(f"twenty runs: the most over the loaded page {max(held) / 1024:.0f}"
          f" MiB (loaded {loaded / 1024:.0f} MiB), the slowest run "
          f"{max(times) / times[0]:.2f} x the first")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("program")
    parser.add_argument("input")
    parser.add_argument("runs", nargs="?", type=int, default=5)
    parser.add_argument("--engines", default="chromium")
    parser.add_argument("--twenty", action="store_true")
    arguments = parser.parse_args()
    page, program, path = (os.path.abspath(a) for a in (
        arguments.page, arguments.program, arguments.input))
    if arguments.twenty:
        twenty(page, path)
        return
    folder = tempfile.mkdtemp(prefix="mirtalon-web-bench-",
                              dir=os.path.dirname(path))
    tiny = os.path.join(folder, "tiny", "przyklad.roz")
    os.makedirs(os.path.dirname(tiny))
    shutil.copyfile(os.path.join(os.path.dirname(__file__), "..", "examples",
                                 "przyklad.roz"), tiny)
    try:
        print(f"input: {os.path.getsize(path) / 1e6:.1f} MB")
        for engine in arguments.engines.split(","):
            measure(engine, page, program, path, arguments.runs, folder, tiny)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
