#!/usr/bin/python3
r"""End-to-end tests of the page: build/web/mirtalon.html opened from disk in
one engine (MIRTALON_ENGINE: chromium, the default, firefox or webkit; see
tests/web/browser.py), given files through its file input as a user picking
them; the lines it shows and the bytes of every file it offers are compared
with what the native program prints and writes for the same files under the
same names. Every test also checks that the page made no request but for
file: and blob: addresses (where the engine shows requests) and that the
page's own listener saw no policy violation.

  MIRTALON_ENGINE=firefox MIRTALON_PAGE=build/web/mirtalon.html \
    MIRTALON_PROGRAM=build/release/mirtalon /usr/bin/python3 tests/web/page_test.py
"""
import base64
import functools
import http.server
import io
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PAGE = os.environ.get("MIRTALON_PAGE",
                      os.path.join(ROOT, "build", "web", "mirtalon.html"))
PROGRAM = os.environ.get("MIRTALON_PROGRAM",
                         os.path.join(ROOT, "build", "release", "mirtalon"))
ENGINE = os.environ.get("MIRTALON_ENGINE", "chromium")
DATA = os.path.join(ROOT, "tests", "data")
EXAMPLE = os.path.join(ROOT, "examples", "przyklad.roz")

# Keeps the blob of every address the page makes, and the addresses it
# lets go: under the page's policy a test cannot fetch a blob: address.
_KEEP_BLOBS = """
if (!window.__blobs) {
  window.__blobs = {};
  window.__revoked = [];
  const create = URL.createObjectURL;
  const revoke = URL.revokeObjectURL;
  URL.createObjectURL = (object) => {
    const url = create.call(URL, object);
    window.__blobs[url] = object;
    return url;
  };
  URL.revokeObjectURL = (url) => {
    window.__revoked.push(url);
    revoke.call(URL, url);
  };
}
"""


def data(name):
    with open(os.path.join(DATA, name), "rb") as f:
        return f.read()


def example():
    with open(EXAMPLE, "rb") as f:
        return f.read()


def utf16(bom, codec):
    return bom + data("utf8_header_three_trains.roz").decode(
        "utf-8").encode(codec)


def page_address():
    return "file://" + os.path.abspath(PAGE)


class PageCase(unittest.TestCase):
    """The page opened in the engine, and what its tests share."""

    @classmethod
    def setUpClass(cls):
        cls.browser = browser.make(ENGINE)
        cls.open_page()

    @classmethod
    def open_page(cls):
        cls.browser.open(cls.address())
        cls.browser.js(_KEEP_BLOBS)

    @classmethod
    def address(cls):
        return page_address()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="mirtalon-web-test-")
        # Each test begins with no run on the page.
        self.browser.js("const clear = document.querySelector('.clear');"
                        "if (clear && !clear.hidden) clear.click();")

    def tearDown(self):
        try:
            self.check_quiet()
        finally:
            shutil.rmtree(self.work, ignore_errors=True)

    def check_quiet(self):
        """No request but for the page's own kinds, no policy violation."""
        requests = self.browser.requests()
        if requests is not None:
            strange = [u for u in requests if not self.allowed(u)]
            self.assertEqual(strange, [], "requests the page made")
        self.assertEqual(self.browser.js(
            "return document.documentElement.dataset.violations || '';"),
            "", "policy violations")
        refused = [m for m in self.browser.console()
                   if "Content Security Policy" in m or "Refused" in m]
        self.assertEqual(refused, [], "policy messages")

    def allowed(self, url):
        # The page's icon is in it; Firefox draws the marker of <details>
        # with a font of its own.
        own = ("data:font/",) if ENGINE == "firefox" else ()
        return url.startswith(("file:", "blob:", "data:image/svg+xml,") + own)

    # -- the native program ------------------------------------------------

    def native(self, inputs):
        r"""Runs the program on \a inputs (name, bytes) in a folder of their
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

    def write_inputs(self, inputs):
        r"""Writes \a inputs (name, bytes), each in a folder of its own (two
        may have one name); their paths."""
        paths = []
        pick = tempfile.mkdtemp(dir=self.work)
        for i, (name, content) in enumerate(inputs):
            folder = os.path.join(pick, str(i))
            os.makedirs(folder)
            paths.append(os.path.join(folder, name))
            with open(paths[-1], "wb") as f:
                f.write(content)
        return paths

    def runs(self):
        return self.browser.js("return document.querySelectorAll('.run').length;")

    def wait_for_run(self, before, timeout=300):
        self.browser.wait_for(
            f"document.querySelectorAll('.run').length > {before} && "
            "document.querySelector('.run').getAttribute('aria-busy') === 'false'",
            timeout=timeout)

    def give(self, inputs):
        r"""Gives \a inputs (name, bytes) to the page as one pick and waits
        for the run to end."""
        paths = self.write_inputs(inputs)
        before = self.runs()
        self.browser.give_files(paths)
        self.wait_for_run(before)

    def shown(self):
        """The lines the newest run shows, and the names its links save
        (as the program names them: the browser may be given a shorter
        one)."""
        lines = self.browser.js(
            "return [...document.querySelector('.run').querySelectorAll('.line')]"
            ".map((e) => e.textContent);")
        links = self.browser.js(
            "return [...document.querySelector('.run').querySelectorAll('a[download]')]"
            ".map((a) => a.dataset.argument);")
        return lines, links

    def saved(self, index):
        r"""The bytes the newest run's link \a index saves."""
        text = self.browser.js_await("""
            const link = document.querySelector('.run')
                .querySelectorAll('a[download]')[arguments[0]];
            const blob = window.__blobs[link.href];
            if (!blob) throw new Error('no blob kept for ' + link.href);
            return new Promise((resolve, reject) => {
              const reader = new FileReader();
              reader.onload = () => resolve(reader.result.split(',')[1]);
              reader.onerror = () => reject(reader.error);
              reader.readAsDataURL(blob);
            });""", index)
        return base64.b64decode(text)

    def check_same(self, inputs, lines_expected=None):
        r"""Gives \a inputs to the program and to the page: the same lines,
        and every link the page offers the bytes of the program's file of
        that name. Returns the lines and the names of the SRJ links."""
        lines, outputs = self.native(inputs)
        if lines_expected is not None:
            self.assertEqual(lines, lines_expected)
        self.give(inputs)
        page_lines, links = self.shown()
        self.assertEqual(page_lines, lines)
        srj_links = [n for n in links if n != "srj.zip"]
        for i, name in enumerate(links):
            if name != "srj.zip":
                self.assertEqual(self.saved(i), outputs[name], name)
        self.assertEqual(sorted(set(srj_links)), sorted(outputs))
        zips = [i for i, n in enumerate(links) if n == "srj.zip"]
        self.assertEqual(len(zips), 1 if len(srj_links) >= 2 else 0)
        if zips:
            with zipfile.ZipFile(io.BytesIO(self.saved(zips[0]))) as archive:
                self.assertEqual(
                    {n: archive.read(n) for n in archive.namelist()}, outputs)
        return page_lines, srj_links


def large(content):
    r"""\a content over and over, 20 MB of it."""
    return content * (20_000_000 // len(content) + 1)


# What the page must convert as the program does: inputs (name, bytes) of
# one run.
CASES = {
    "example": lambda: [("przyklad.roz", example())],
    "encodings": lambda: [
        ("cp1250.roz", data("cp1250_two_headers.roz")),
        ("utf8.roz", data("utf8_header_three_trains.roz")),
        ("utf16le.roz", data("utf16le_bom_two_lines.roz")),
        ("utf16be.roz", utf16(b"\xfe\xff", "utf-16-be")),
        ("utf16le_long.roz", utf16(b"\xff\xfe", "utf-16-le"))],
    "error on a line": lambda: [("zly.roz", data("short_train_on_line_3.roz"))],
    "several, one failing": lambda: [
        ("a.roz", example()),
        ("b.roz", data("short_train_on_line_3.roz")),
        ("c.roz", data("cp1250_two_headers.roz"))],
    "two inputs, one output name": lambda: [
        ("plan.roz", example()), ("plan", data("cp1250_two_headers.roz"))],
    "one file twice": lambda: [("plan.roz", example()), ("plan.roz", example())],
    "empty": lambda: [("pusty.roz", b"")],
}

# The 20 MB files: the UTF-8 one is read through to its end before its
# first line is converted, then read again from there.
LARGE = lambda: [("duzy.roz", large(example())),  # noqa: E731
                 ("duzy_utf8.roz", large(data("utf8_header_three_trains.roz")))]


class PageTest(PageCase):
    def test_cases_as_the_program(self):
        for case, inputs in CASES.items():
            with self.subTest(case):
                self.check_same(inputs())

    def test_program_lines_of_the_cases(self):
        lines, _ = self.native(CASES["error on a line"]())
        self.assertEqual(lines[-1], "Input line 3.")
        lines, _ = self.native(CASES["several, one failing"]())
        self.assertEqual(lines[-1], "przekonwertowano 2 z 3 plikow")
        lines, _ = self.native(CASES["two inputs, one output name"]())
        self.assertIn("Exception at 00000000: EFCreateError:\n"
                      'Unable to create file "plan.srj": File exists.', lines)

    def test_example_gives_the_example_output(self):
        self.give(CASES["example"]())
        self.assertEqual(self.shown()[1], ["przyklad.srj"])
        with open(os.path.join(ROOT, "examples", "przyklad.srj"), "rb") as f:
            self.assertEqual(self.saved(0), f.read())

    def test_same_name_other_bytes_is_another_input(self):
        # Under one name the program can see only one file; the page sees
        # two and refuses the second as another input.
        self.give([("plan.roz", example()),
                   ("plan.roz", data("cp1250_two_headers.roz"))])
        lines, links = self.shown()
        self.assertIn("Exception at 00000000: EFCreateError:\n"
                      'Unable to create file "plan.srj": File exists.', lines)
        self.assertEqual(links, ["plan.srj"])

    def test_large_file_shows_progress(self):
        self.browser.js("""
            window.__progressShown = false;
            new MutationObserver(() => {
              if (document.querySelector('.run progress'))
                window.__progressShown = true;
            }).observe(document.body, {childList: true, subtree: true});""")
        self.check_same(LARGE())
        self.assertTrue(self.browser.js("return window.__progressShown;"))

    def test_cancel_then_a_new_run(self):
        # The worker is stopped and made anew: the next file of the run
        # converts, the cancelled one counts as not converted, and a run
        # after it converts as ever.
        self.browser.js("""
            const timer = setInterval(() => {
              const bar = document.querySelector('.run progress');
              if (bar && bar.value > 0) {
                clearInterval(timer);
                bar.parentNode.querySelector('.cancel').click();
              }
            }, 1);""")
        self.give([("duzy.roz", large(example())), ("maly.roz", example())])
        lines, links = self.shown()
        self.assertEqual(lines, [
            "wczytywanie pliku roz: duzy.roz", "cancelled: duzy.roz",
            "wczytywanie pliku roz: maly.roz", "zapisywanie pliku srj: maly.srj",
            "przekonwertowano 1 z 2 plikow"])
        self.assertEqual(links, ["maly.srj"])
        self.check_same(CASES["encodings"]())

    def test_violations_are_noted(self):
        # The check after every test reads what the page noted: it notes.
        self.browser.js("document.body.insertAdjacentHTML('beforeend',"
                        " '<p id=\"styled\" style=\"color: red\">x</p>');")
        self.browser.wait_for("document.documentElement.dataset.violations")
        self.assertIn("style-src", self.browser.js(
            "return document.documentElement.dataset.violations;"))
        self.browser.js("delete document.documentElement.dataset.violations;"
                        "document.getElementById('styled').remove();")
        self.browser.console()
        self.browser.requests()

    def test_names_are_shown_as_they_are(self):
        # "$&" and the like are no patterns; a control that turns the text
        # shows as a mark in the page's own texts, and ends with the name
        # in the program's lines, which keep its bytes.
        odd = "a$&b$'c$`d.roz"
        turned = "rozkład\u202egpj.roz"
        self.check_same([(odd, example()), (turned, example())])
        self.assertEqual(self.link_texts(), [
            "Save a$&b$'c$`d.srj", "Save rozkład⟨U+202E⟩gpj.srj",
            "Save all in srj.zip"])
        isolated = self.browser.js(
            "return [...document.querySelectorAll('.run .line bdi')]"
            ".map((e) => e.textContent);")
        self.assertIn(turned, isolated)
        self.assertIn("rozkład\u202egpj.srj", isolated)

    def link_texts(self):
        return self.browser.js(
            "return [...document.querySelector('.run').querySelectorAll('a')]"
            ".map((a) => a.textContent);")

    def test_long_output_names(self):
        # An output name over 255 bytes cannot be created: the program's
        # report, not converted. One of 252 bytes is saved, under a name
        # the browser keeps (Chromium drops one over 244 bytes silently).
        self.check_same([("a" * 253, example())])
        self.check_same([("b" * 248 + ".roz", example())])
        name = self.browser.js(
            "return document.querySelector('.run a[download]').download;")
        self.assertTrue(name.endswith(".srj"), name)
        self.assertLessEqual(len(name.encode()), 244)

    def test_zip_entries(self):
        # Names unzip lists and extracts as they are, every folder part
        # and control character made "_", each a file readable by all.
        inputs = [("Kraków Główny.roz", example()),
                  ("..\\w górę.roz", example()),
                  ("znak\x01.roz", example())]
        if ENGINE == "webkit":
            inputs.pop()  # its driver types no control character
        self.give(inputs)
        links = self.shown()[1]
        archive = os.path.join(self.work, "srj.zip")
        with open(archive, "wb") as f:
            f.write(self.saved(links.index("srj.zip")))
        expected = {"Kraków Główny.srj", ".._w górę.srj", "znak_.srj"}
        if ENGINE == "webkit":
            expected.remove("znak_.srj")
        listing = subprocess.run(["unzip", "-l", archive], check=True,
                                 stdout=subprocess.PIPE).stdout.decode()
        for name in expected:
            self.assertIn(name, listing)
        folder = os.path.join(self.work, "unzipped")
        subprocess.run(["unzip", "-q", archive, "-d", folder], check=True)
        self.assertEqual(set(os.listdir(folder)), expected)
        for name in expected:
            mode = os.stat(os.path.join(folder, name)).st_mode
            self.assertEqual(oct(mode & 0o7777), oct(0o644), name)
            with open(os.path.join(folder, name), "rb") as f:
                self.assertEqual(f.read(), self.native(
                    [("przyklad.roz", example())])[1]["przyklad.srj"])

    def test_clear_lets_the_outputs_go(self):
        self.give([("a.roz", example()), ("b.roz", example())])
        urls = self.browser.js(
            "return [...document.querySelectorAll('.run a')].map((a) => a.href);")
        self.assertEqual(len(urls), 3)
        self.browser.js("document.querySelector('.clear').click();")
        self.assertEqual(self.runs(), 0)
        revoked = self.browser.js("return window.__revoked;")
        self.assertEqual([u for u in urls if u not in revoked], [])

    def test_oldest_runs_cleared_to_make_room(self):
        # A file whose output would pass the limit with what is held: the
        # earlier run goes first, with a note. (The file fails on its first
        # line, in plain ASCII: it is never read through.)
        self.give([("a.roz", example())])
        urls = self.browser.js(
            "return [...document.querySelectorAll('.run a')].map((a) => a.href);")
        folder = tempfile.mkdtemp(dir=self.work)
        huge = os.path.join(folder, "wielki.roz")
        with open(huge, "wb") as f:
            f.write(b"x\r\n")
            f.truncate(750_000_000)  # sparse: it takes no room on the disk
        self.browser.js("document.querySelector('.run').dataset.old = 1;")
        self.browser.give_files([huge])
        self.browser.wait_for(
            "document.querySelector('.run') && !document.querySelector('.run')"
            ".dataset.old && document.querySelector('.run')"
            ".getAttribute('aria-busy') === 'false'")
        self.assertEqual(self.runs(), 1)
        self.assertEqual(self.browser.js(
            "return document.querySelector('#results > .note').textContent;"),
            "The oldest results (1) were cleared to free memory for new ones.")
        revoked = self.browser.js("return window.__revoked;")
        self.assertEqual([u for u in urls if u not in revoked], [])

    def test_file_changed_while_read(self):
        # The second file of a run is cut short while the first converts:
        # where the engine lets the page see it, the program's read error
        # and the page's note, never an error of a line; where it does
        # not, the file as it was chosen.
        paths = self.write_inputs([("duzy.roz", large(example())),
                                   ("zmieniony.roz", example())])
        self.browser.give_files(paths)
        self.browser.wait_for("document.querySelector('.run progress')")
        with open(paths[1], "r+b") as f:
            f.truncate(100)
        # Changed later than it was written: WebKit sees a change only in
        # the file's time, and a file's time may count whole seconds.
        later = time.time() + 10
        os.utime(paths[1], (later, later))
        self.wait_for_run(0)
        lines, links = self.shown()
        changed = self.browser.js(
            "return [...document.querySelectorAll('.run .note')]"
            ".map((e) => e.textContent);")
        second = lines[lines.index("wczytywanie pliku roz: zmieniony.roz"):]
        if changed:
            sys.stderr.write(f"[{ENGINE} reports a file changed while read] ")
            self.assertEqual(changed, [
                "The file zmieniony.roz changed while it was read: "
                "conversion stopped."])
            self.assertEqual(second, [
                "wczytywanie pliku roz: zmieniony.roz",
                "Exception at 00000000: EReadError:\nStream read error.",
                "przekonwertowano 1 z 2 plikow"])
            self.assertEqual(links, ["duzy.srj"])
        else:
            sys.stderr.write(f"[{ENGINE} gives the file as it was chosen] ")
            self.assertEqual(second[1:], ["zapisywanie pliku srj: zmieniony.srj",
                                          "wykonano"])
            self.assertEqual(links, ["duzy.srj", "zmieniony.srj", "srj.zip"])
            self.assertEqual(self.saved(1), self.native(
                [("przyklad.roz", example())])[1]["przyklad.srj"])

    def test_a_line_of_1_2_gb(self):
        # The program's report of the line: the module's memory grows past
        # 2 GiB for it.
        path = os.path.join(self.work, "linia.roz")
        with open(path, "wb") as f:
            for _ in range(12):
                f.write(b"x" * 100_000_000)
        before = self.runs()
        self.browser.give_files([path])
        self.wait_for_run(before, timeout=900)
        self.assertEqual(self.shown(), ([
            "wczytywanie pliku roz: linia.roz",
            "Exception at 00000000: EStringListError:\n"
            "List index (1) out of bounds.",
            "Input line 1."], []))

    def test_language_switch(self):
        english = self.browser.js("return document.documentElement.lang;")
        self.assertEqual(english, "en")
        self.browser.js("document.getElementById('language').click();")
        self.assertEqual(self.browser.js("return document.documentElement.lang;"),
                         "pl")
        self.assertIn("Upuść", self.browser.js(
            "return document.getElementById('drop').textContent;"))
        self.browser.js("document.getElementById('language').click();")


@unittest.skipUnless(ENGINE == "chromium", "the DevTools protocol")
class ChromiumTest(PageCase):
    """What only Chromium's DevTools protocol lets a test do."""

    def download_first(self):
        """The name and bytes the newest run's first link saves, taken from
        the browser's download."""
        folder = tempfile.mkdtemp(dir=self.work)
        self.browser.cdp("Browser.setDownloadBehavior", {
            "behavior": "allow", "downloadPath": folder})
        self.browser.js("document.querySelector('.run a[download]').click();")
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

    def test_save_link_downloads_the_output(self):
        self.give(CASES["example"]())
        self.assertEqual(self.download_first(), ("przyklad.srj", self.saved(0)))
        # A name the browser would drop is shortened, its ending kept.
        self.give([("b" * 248 + ".roz", example())])
        name, content = self.download_first()
        self.assertEqual(name, "b" * 240 + ".srj")
        self.assertEqual(content, self.saved(0))

    def drop_folder(self, folder):
        """Drops \a folder on the page's drop area, as a user dragging it
        from a file manager does."""
        box = self.browser.js(
            "const r = document.getElementById('drop').getBoundingClientRect();"
            "return [r.x + r.width / 2, r.y + r.height / 2];")
        data = {"items": [], "files": [folder], "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            self.browser.cdp("Input.dispatchDragEvent", {
                "type": kind, "x": box[0], "y": box[1], "data": data})

    def test_dropped_folder(self):
        # Its .roz files, by name; not those of a subfolder, nor others.
        folder = os.path.join(self.work, "rozklady")
        os.makedirs(os.path.join(folder, "wewnatrz"))
        files = {"b.roz": data("cp1250_two_headers.roz"), "a.ROZ": example(),
                 "c.roz": data("utf8_header_three_trains.roz"),
                 "notatka.txt": b"x", "wewnatrz/d.roz": example()}
        for name, content in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(content)
        lines, outputs = self.native([(n, files[n]) for n in ("a.ROZ", "b.roz", "c.roz")])
        before = self.runs()
        self.drop_folder(folder)
        self.wait_for_run(before)
        self.assertEqual(self.shown(), (lines, ["a.srj", "b.srj", "c.srj", "srj.zip"]))
        for i, name in enumerate(["a.srj", "b.srj", "c.srj"]):
            self.assertEqual(self.saved(i), outputs[name])
        # A folder without .roz files gets the page's note.
        os.makedirs(os.path.join(self.work, "pusty"))
        self.drop_folder(os.path.join(self.work, "pusty"))
        self.browser.wait_for("document.querySelector('#results > .note')")
        self.assertEqual(self.browser.js(
            "return document.querySelector('#results > .note').textContent;"),
            "The dropped folder holds no .roz files.")

    def test_zz_screenshots(self):
        # A fresh page with one run of two files, one of them failing; the
        # whole page at each width.
        self.open_page()
        self.give([("przyklad.roz", example()),
                   ("zly.roz", data("short_train_on_line_3.roz"))])
        folder = os.path.dirname(os.path.abspath(PAGE))
        for width in (360, 1280):
            metrics = {"width": width, "height": 800, "deviceScaleFactor": 1,
                       "mobile": width < 600}
            self.browser.cdp("Emulation.setDeviceMetricsOverride", metrics)
            metrics["height"] = self.browser.js(
                "return document.documentElement.scrollHeight;")
            self.browser.cdp("Emulation.setDeviceMetricsOverride", metrics)
            shot = self.browser.cdp("Page.captureScreenshot", {})
            with open(os.path.join(folder, f"screenshot-{width}.png"), "wb") as f:
                f.write(base64.b64decode(shot["data"]))
        self.browser.cdp("Emulation.clearDeviceMetricsOverride", {})


class AboveTwoGiBTest(PageCase):
    """The page whose module took its first 2 GiB before anything else
    (build/web/test/mirtalon_high.html): every buffer of a conversion lies
    above 2 GiB, where a pointer taken as signed in JavaScript reads the
    wrong bytes."""

    @classmethod
    def address(cls):
        return "file://" + os.path.join(
            os.path.dirname(os.path.abspath(PAGE)), "test", "mirtalon_high.html")

    def test_cases_as_the_program(self):
        self.check_same(CASES["example"]() + CASES["encodings"]())
        self.assertGreater(int(self.browser.js(
            "return document.getElementById('results').dataset.workerMemory;")),
            2 ** 31)


class _Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


@unittest.skipUnless(ENGINE == "webkit", "WebKit reads a file from disk "
                     "another way than from a server")
class OverHttpTest(PageCase):
    """The page served from the loopback address, on a free port."""

    @classmethod
    def setUpClass(cls):
        handler = functools.partial(
            _Quiet, directory=os.path.dirname(os.path.abspath(PAGE)))
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        try:
            super().setUpClass()
        except BaseException:
            cls.server.shutdown()
            raise

    @classmethod
    def tearDownClass(cls):
        try:
            super().tearDownClass()
        finally:
            cls.server.shutdown()
            cls.server.server_close()

    @classmethod
    def address(cls):
        return (f"http://127.0.0.1:{cls.server.server_port}/" +
                os.path.basename(PAGE))

    def allowed(self, url):
        return url.startswith(("blob:", "data:image/svg+xml,", self.address()))

    def test_cases_as_the_program(self):
        for case in ("example", "encodings", "error on a line"):
            with self.subTest(case):
                self.check_same(CASES[case]())


if __name__ == "__main__":
    unittest.main(verbosity=2)
