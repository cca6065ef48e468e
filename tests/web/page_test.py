#!/usr/bin/python3
"""End-to-end tests of the page: build/web/mirtalon.html opened from disk in
headless Chromium, given files through its file input as a user picking
them; the lines it shows and the bytes of every file it offers are compared
with what the native program prints and writes for the same files under the
same names. Every test also checks that the page made no request but for
file: and blob: addresses and raised no policy violation.

  MIRTALON_PAGE=build/web/mirtalon.html MIRTALON_PROGRAM=build/release/mirtalon \\
    /usr/bin/python3 tests/web/page_test.py
"""
import base64
import io
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PAGE = os.environ.get("MIRTALON_PAGE",
                      os.path.join(ROOT, "build", "web", "mirtalon.html"))
PROGRAM = os.environ.get("MIRTALON_PROGRAM",
                         os.path.join(ROOT, "build", "release", "mirtalon"))
DATA = os.path.join(ROOT, "tests", "data")
EXAMPLE = os.path.join(ROOT, "examples", "przyklad.roz")


def data(name):
    with open(os.path.join(DATA, name), "rb") as f:
        return f.read()


def example():
    with open(EXAMPLE, "rb") as f:
        return f.read()


def utf16(bom, codec):
    return bom + data("utf8_header_three_trains.roz").decode(
        "utf-8").encode(codec)


class PageCase(unittest.TestCase):
    """The page opened at ADDRESS (PAGE and a fragment), and what its tests
    share."""
    ADDRESS = PAGE

    @classmethod
    def setUpClass(cls):
        cls.browser = Browser()
        cls.browser.open(cls.ADDRESS)
        cls.runs = 0

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="mirtalon-web-test-")

    def tearDown(self):
        try:
            requests = self.browser.requests()
            strange = [u for u in requests
                       if not u.startswith(("file:", "blob:"))]
            self.assertEqual(strange, [], "requests the page made")
            self.assertEqual(self.browser.js("return window.__violations;"),
                             [], "policy violations")
            refused = [m for m in self.browser.console()
                       if "Content Security Policy" in m or "Refused" in m]
            self.assertEqual(refused, [], "policy messages")
        finally:
            shutil.rmtree(self.work, ignore_errors=True)

    # -- the native program ------------------------------------------------

    def native(self, inputs):
        """Runs the program on \a inputs (name, bytes) in a folder of their
        own, as `mirtalon NAME...`; its console lines and the SRJ files it
        left, by name."""
        folder = tempfile.mkdtemp(dir=self.work)
        for name, content in inputs:
            with open(os.path.join(folder, name), "wb") as f:
                f.write(content)
        run = subprocess.run([PROGRAM] + [name for name, _ in inputs],
                             cwd=folder, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, check=False)
        text = run.stdout.decode("utf-8")
        self.assertTrue(text.endswith("\r\n"), text)
        outputs = {}
        for name in os.listdir(folder):
            if name.endswith(".srj"):
                with open(os.path.join(folder, name), "rb") as f:
                    outputs[name] = f.read()
        return text[:-2].split("\r\n"), outputs

    # -- the page ------------------------------------------------------------

    def give(self, inputs):
        """Gives \a inputs (name, bytes) to the page as one pick; each is a
        file of its own, even when two have one name."""
        paths = []
        pick = tempfile.mkdtemp(dir=self.work)
        for i, (name, content) in enumerate(inputs):
            folder = os.path.join(pick, str(i))
            os.makedirs(folder)
            paths.append(os.path.join(folder, name))
            with open(paths[-1], "wb") as f:
                f.write(content)
        before = self.browser.js("return document.querySelectorAll('.run').length;")
        self.browser.give_files(paths)
        self.browser.wait_for(
            f"document.querySelectorAll('.run').length > {before} && "
            "document.querySelector('.run').getAttribute('aria-busy') === 'false'",
            timeout=300)

    def shown(self):
        """The lines the newest run shows, and its links: (name, element)."""
        lines = self.browser.js(
            "return [...document.querySelector('.run').querySelectorAll('.line')]"
            ".map((e) => e.textContent);")
        links = self.browser.js(
            "return [...document.querySelector('.run').querySelectorAll('a[download]')]"
            ".map((a) => [a.download, a]);")
        return lines, links

    def download(self, link):
        """The bytes the link saves, taken from the browser's download."""
        folder = tempfile.mkdtemp(dir=self.work)
        self.browser.driver.execute_cdp_cmd("Browser.setDownloadBehavior", {
            "behavior": "allow", "downloadPath": folder})
        self.browser.js("arguments[0].click();", link)
        end = time.monotonic() + 120
        while True:
            names = os.listdir(folder)
            if names and not any(n.endswith(".crdownload") for n in names):
                break
            self.assertLess(time.monotonic(), end, "download never ended")
            time.sleep(0.05)
        self.assertEqual(len(names), 1)
        with open(os.path.join(folder, names[0]), "rb") as f:
            return names[0], f.read()

    def check_same(self, inputs, lines_expected=None):
        """Gives \a inputs to the program and to the page: the same lines,
        and every link the page offers the bytes of the program's file of
        that name. Returns the lines and the links."""
        lines, outputs = self.native(inputs)
        if lines_expected is not None:
            self.assertEqual(lines, lines_expected)
        self.give(inputs)
        page_lines, links = self.shown()
        self.assertEqual(page_lines, lines)
        srj_links = [(n, a) for n, a in links if n != "srj.zip"]
        for name, link in srj_links:
            saved_name, content = self.download(link)
            self.assertEqual(saved_name, name)
            self.assertEqual(content, outputs[name], name)
        self.assertEqual(sorted({n for n, _ in srj_links}), sorted(outputs))
        zips = [a for n, a in links if n == "srj.zip"]
        self.assertEqual(len(zips), 1 if len(srj_links) >= 2 else 0)
        if zips:
            _, content = self.download(zips[0])
            with zipfile.ZipFile(io.BytesIO(content)) as archive:
                self.assertEqual(
                    {n: archive.read(n) for n in archive.namelist()}, outputs)
        return page_lines, srj_links


def large(content):
    """\a content over and over, 20 MB of it."""
    return content * (20_000_000 // len(content) + 1)


class PageTest(PageCase):
    # -- the cases -----------------------------------------------------------

    def test_example_gives_the_example_output(self):
        _, links = self.check_same([("przyklad.roz", example())])
        self.assertEqual([n for n, _ in links], ["przyklad.srj"])
        with open(os.path.join(ROOT, "examples", "przyklad.srj"), "rb") as f:
            self.assertEqual(self.download(links[0][1])[1], f.read())

    def test_both_encodings_and_utf16(self):
        self.check_same([
            ("cp1250.roz", data("cp1250_two_headers.roz")),
            ("utf8.roz", data("utf8_header_three_trains.roz")),
            ("utf16le.roz", data("utf16le_bom_two_lines.roz")),
            ("utf16be.roz", utf16(b"\xfe\xff", "utf-16-be")),
            ("utf16le_long.roz", utf16(b"\xff\xfe", "utf-16-le")),
        ])

    def test_error_on_a_line(self):
        lines, links = self.check_same(
            [("zly.roz", data("short_train_on_line_3.roz"))])
        self.assertEqual(lines[-1], "Input line 3.")
        self.assertEqual(links, [])

    def test_several_files_one_failing(self):
        lines, _ = self.check_same([
            ("a.roz", example()),
            ("b.roz", data("short_train_on_line_3.roz")),
            ("c.roz", data("cp1250_two_headers.roz")),
        ])
        self.assertEqual(lines[-1], "przekonwertowano 2 z 3 plikow")

    def test_two_inputs_with_one_output_name(self):
        lines, _ = self.check_same([
            ("plan.roz", example()),
            ("plan", data("cp1250_two_headers.roz")),
        ])
        self.assertIn("Exception at 00000000: EFCreateError:\n"
                      'Unable to create file "plan.srj": File exists.', lines)

    def test_same_file_twice_is_saved_twice(self):
        lines, links = self.check_same([
            ("plan.roz", example()), ("plan.roz", example())])
        self.assertEqual([n for n, _ in links], ["plan.srj", "plan.srj"])
        self.assertEqual(lines[-1], "wykonano")

    def test_same_name_other_bytes_is_another_input(self):
        # Under one name the program can see only one file; the page sees
        # two and refuses the second as another input.
        self.give([("plan.roz", example()),
                   ("plan.roz", data("cp1250_two_headers.roz"))])
        lines, links = self.shown()
        self.assertIn("Exception at 00000000: EFCreateError:\n"
                      'Unable to create file "plan.srj": File exists.', lines)
        self.assertEqual(len(links), 1)

    def test_empty_file(self):
        self.check_same([("pusty.roz", b"")])

    def test_large_file_shows_progress(self):
        self.browser.js("""
            window.__progressShown = false;
            new MutationObserver(() => {
              if (document.querySelector('.run progress'))
                window.__progressShown = true;
            }).observe(document.body, {childList: true, subtree: true});""")
        # The UTF-8 file is read through to its end before its first line
        # is converted, then read again from there.
        self.check_same([
            ("duzy.roz", large(example())),
            ("duzy_utf8.roz", large(data("utf8_header_three_trains.roz")))])
        self.assertTrue(self.browser.js("return window.__progressShown;"))

    def test_cancel_a_large_file(self):
        # The worker is stopped and made anew: the next file of the run
        # converts, and the cancelled one counts as not converted.
        big = large(example())
        self.browser.js("""
            const timer = setInterval(() => {
              const bar = document.querySelector('.run progress');
              if (bar && bar.value > 0) {
                clearInterval(timer);
                bar.parentNode.querySelector('.cancel').click();
              }
            }, 1);""")
        self.give([("duzy.roz", big), ("maly.roz", example())])
        lines, links = self.shown()
        self.assertEqual(lines, [
            "wczytywanie pliku roz: duzy.roz", "cancelled: duzy.roz",
            "wczytywanie pliku roz: maly.roz", "zapisywanie pliku srj: maly.srj",
            "przekonwertowano 1 z 2 plikow"])
        self.assertEqual([n for n, _ in links], ["maly.srj"])

    def test_language_switch(self):
        english = self.browser.js("return document.documentElement.lang;")
        self.assertEqual(english, "en")
        self.browser.js("document.getElementById('language').click();")
        self.assertEqual(self.browser.js("return document.documentElement.lang;"),
                         "pl")
        self.assertIn("Upuść", self.browser.js(
            "return document.getElementById('drop').textContent;"))
        self.browser.js("document.getElementById('language').click();")

    def test_zz_screenshots(self):
        # A fresh page with one run of two files, one of them failing; the
        # whole page at each width.
        self.browser.open(PAGE)
        self.give([("przyklad.roz", example()),
                   ("zly.roz", data("short_train_on_line_3.roz"))])
        folder = os.path.dirname(os.path.abspath(PAGE))
        driver = self.browser.driver
        for width in (360, 1280):
            metrics = {"width": width, "height": 800, "deviceScaleFactor": 1,
                       "mobile": width < 600}
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", metrics)
            metrics["height"] = self.browser.js(
                "return document.documentElement.scrollHeight;")
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", metrics)
            shot = driver.execute_cdp_cmd("Page.captureScreenshot", {})
            with open(os.path.join(folder, f"screenshot-{width}.png"), "wb") as f:
                f.write(base64.b64decode(shot["data"]))
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


class WithoutReadAheadTest(PageCase):
    """The page as browsers without WebAssembly's promise integration run
    it: the worker reads each piece of the file when the core asks."""
    ADDRESS = PAGE + "#no-read-ahead"

    def test_same_results(self):
        cases = {
            "example": [("przyklad.roz", example())],
            "encodings": [
                ("cp1250.roz", data("cp1250_two_headers.roz")),
                ("utf8.roz", data("utf8_header_three_trains.roz")),
                ("utf16be.roz", utf16(b"\xfe\xff", "utf-16-be"))],
            "error on a line": [("zly.roz", data("short_train_on_line_3.roz"))],
            "large files": [
                ("duzy.roz", large(example())),
                ("duzy_utf8.roz", large(data("utf8_header_three_trains.roz")))],
        }
        for case, inputs in cases.items():
            with self.subTest(case):
                self.check_same(inputs)

if __name__ == "__main__":
    unittest.main(verbosity=2)
