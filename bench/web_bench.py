#!/usr/bin/python3
"""Measures the page against the native program on one large timetable:
each run of the page (build/web/mirtalon.html in headless Chromium, from the
moment its file input hands over the file until the run's closing line
shows) alternates with a run of the program on the same file (wall time of
the whole process, its save included), and the medians are taken. While the
page converts, the resident memory of the browser's renderer processes (the
page and its worker run there) is sampled every 10 ms; the peak of their sum
is reported. Also the time from handing over a tiny file to its result, on
a loaded page.

  bench/web_bench.py PAGE PROGRAM INPUT [RUNS]
"""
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
from browser import Browser  # noqa: E402

# Marks when the file input hands over its files (capture: before the
# page's own handler) and when the newest run's closing line shows.
_TIMING = """
window.__given = null; window.__shown = null;
const before = document.querySelectorAll('.run').length;
document.addEventListener('change', () => { window.__given = performance.now(); }, true);
new MutationObserver((changes, observer) => {
  const runs = document.querySelectorAll('.run');
  if (runs.length > before && runs[0].querySelector('.summary .line')) {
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


class Sampler(threading.Thread):
    """The peak of the summed resident memory of the renderers."""

    def __init__(self, browser):
        super().__init__(daemon=True)
        self.browser = browser
        self.peak = 0
        self.running = True

    def run(self):
        pids = self.browser.renderer_pids()
        last_scan = time.monotonic()
        while self.running:
            if time.monotonic() - last_scan > 0.5:
                pids = self.browser.renderer_pids()
                last_scan = time.monotonic()
            self.peak = max(self.peak, sum(resident_kib(p) for p in pids))
            time.sleep(0.01)


def page_run(browser, page, path):
    """Seconds from handing over \a path to its closing line, and the peak
    resident memory (KiB) of the renderers meanwhile."""
    browser.open(page)
    browser.wait_for("true")
    time.sleep(1)  # the worker has loaded its module
    browser.js(_TIMING)
    loaded = sum(resident_kib(p) for p in browser.renderer_pids())
    sampler = Sampler(browser)
    sampler.start()
    browser.give_files([path])
    browser.wait_for("window.__shown !== null", timeout=900)
    sampler.running = False
    sampler.join()
    seconds = (browser.js("return window.__shown - window.__given;")) / 1000
    lines = browser.js("return [...document.querySelectorAll('.run .line')]"
                       ".map((e) => e.textContent);")
    if lines[-1] != "wykonano":
        sys.exit("bench: the page did not convert the file: " + repr(lines))
    return seconds, sampler.peak, loaded


def native_run(program, path, folder):
    shutil.copyfile(path, os.path.join(folder, "plan.roz"))
    start = time.monotonic_ns()
    subprocess.run([program, "plan.roz"], cwd=folder, check=True,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    return (time.monotonic_ns() - start) / 1e9


def main():
    page, program, path = (os.path.abspath(a) for a in sys.argv[1:4])
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    size = os.path.getsize(path)
    folder = tempfile.mkdtemp(prefix="mirtalon-web-bench-",
                              dir=os.path.dirname(os.path.abspath(path)))
    tiny = os.path.join(folder, "tiny", "przyklad.roz")
    os.makedirs(os.path.dirname(tiny))
    shutil.copyfile(os.path.join(os.path.dirname(__file__), "..", "examples",
                                 "przyklad.roz"), tiny)
    browser = Browser()
    try:
        page_times, peaks, native_times, tiny_times = [], [], [], []
        loaded = []
        for i in range(runs):
            seconds, peak, before = page_run(browser, page, path)
            page_times.append(seconds)
            peaks.append(peak)
            loaded.append(before)
            native_times.append(native_run(program, path, folder))
            tiny_times.append(page_run(browser, page, tiny)[0])
            print(f"run {i + 1}: page {seconds:.2f} s, peak {peak / 1024:.0f} MiB"
                  f" (loaded {before / 1024:.0f} MiB);"
                  f" program {native_times[-1]:.2f} s;"
                  f" tiny file {tiny_times[-1] * 1000:.0f} ms", flush=True)
        output = os.path.getsize(os.path.join(folder, "plan.srj"))
    finally:
        browser.close()
        shutil.rmtree(folder, ignore_errors=True)
    page_median = statistics.median(page_times)
    native_median = statistics.median(native_times)
    print(f"input: {size / 1e6:.1f} MB")
    print(f"page:    median {page_median:.2f} s ({size / 1e6 / page_median:.0f} MB/s)")
    print(f"program: median {native_median:.2f} s ({size / 1e6 / native_median:.0f} MB/s)")
    print(f"ratio page / program: {page_median / native_median:.2f}")
    print(f"renderers' peak resident memory: median "
          f"{statistics.median(peaks) / 1024:.0f} MiB, loaded page before the "
          f"file {statistics.median(loaded) / 1024:.0f} MiB (input "
          f"{size / 2**20:.0f} MiB, output {output / 2**20:.0f} MiB)")
    print(f"tiny file, handed over to result: median "
          f"{statistics.median(tiny_times) * 1000:.0f} ms")


if __name__ == "__main__":
    main()
