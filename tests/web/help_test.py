#!/usr/bin/python3
r"""End-to-end tests of what the page adds for a timetable's author, in one
engine (MIRTALON_ENGINE, as tests/web/page_test.py): the explanation of each
report under the program's lines, in Polish and in English; every bad line
of a file at once; the post's timetable of a converted file, its departures
and its print. The program's own lines stay as the program prints them.

  MIRTALON_ENGINE=firefox MIRTALON_PAGE=build/web/mirtalon.html \
    MIRTALON_PROGRAM=build/release/mirtalon /usr/bin/python3 tests/web/help_test.py
"""
import base64
import os
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_test import ENGINE, PageCase, data, example  # noqa: E402

# Where the screenshots of the timetable go, for a person to look at.
SHOTS = os.environ.get("MIRTALON_SHOTS", "/tmp")

# A good train line of the example, by its values.
TRAIN = ("1 0 D none 80 none none none none none 33109 0 none none 0 none "
         "none none 06:06 0 0 none 0 none Tarnów_Mościce Czarna_Tarnowska "
         "none none 255 ROr 05:58 06:04 2 06:15 Kraków_Główny Rzeszów_Główny "
         "none none 1 1 none none none none 0 0 0").split()


def train(**changes):
    r"""The train line with \a changes: column=value, or keep=N for its
    first N values."""
    values = list(TRAIN)
    for key, value in changes.items():
        if key == "keep":
            values = values[:value]
        else:
            values[int(key[1:])] = value
    return " ".join(values)


def roz(lines):
    return ("\r\n".join(lines) + "\r\n").encode("utf-8")


# One bad line of each kind: the header first, so that all are checked.
EACH_KIND = roz([
    "info Stacja 2024",
    train(keep=20),
    train(c11="abc"),
    train(c28="zielony"),
    train(),
])

EXPLAINED = {
    "en": [
        "Bad lines in the file: 4.",
        "Line 1: too few values in the header line (the one that begins "
        "with info). It has 3 values; it needs 5: info, the post's name, the "
        "date, the author and the description. Value no. 4 (3 in the report) "
        "is missing: the author. Write none for an empty value.",
        "Line 2: too few values. This line has 20 values; a train line needs "
        "at least 47. The program reads the values in order (skipping some) "
        "and reports the first missing one it reads: value no. 22 (21 in the "
        "report) is missing: the train's description (field OPIS). Add the "
        "missing values; write none for an empty value.",
        "Line 3: the value “abc” in column no. 12 (11 counting from 0) is not "
        "an integer, and it is the train's priority (field HIER). Write an "
        "integer, such as 0; none is not allowed here.",
        "Line 4: the value “zielony” in column no. 29 (28 counting from 0) is "
        "not an integer, and it is the train's colour (field KOLOR). Write "
        "an integer, such as 255 or $FF0000; none is not allowed here.",
    ],
    "pl": [
        "Błędne wiersze w pliku: 4.",
        "Wiersz 1: za mało wartości w wierszu nagłówka (tym, który zaczyna "
        "się od info). Ma 3 wartości, a potrzebuje 5: info, nazwę "
        "posterunku, datę, autora i opis. Brakuje wartości nr 4 (w raporcie "
        "3): autora. Pustą wartość zapisz jako none.",
        "Wiersz 2: za mało wartości. Ten wiersz ma 20 wartości, a wiersz "
        "pociągu potrzebuje co najmniej 47. Program czyta wartości po kolei "
        "(niektóre pomija) i zgłasza pierwszą brakującą, którą czyta: "
        "brakuje wartości nr 22 (w raporcie 21): opisu pociągu (pole OPIS). "
        "Dopisz brakujące wartości; pustą wartość zapisz jako none.",
        "Wiersz 3: wartość „abc” w kolumnie nr 12 (licząc od 0: 11) nie jest "
        "liczbą całkowitą, a to priorytet pociągu (pole HIER). Wpisz liczbę "
        "całkowitą, np. 0; none nie jest tu dozwolone.",
        "Wiersz 4: wartość „zielony” w kolumnie nr 29 (licząc od 0: 28) nie "
        "jest liczbą całkowitą, a to kolor pociągu (pole KOLOR). Wpisz "
        "liczbę całkowitą, np. 255 albo $FF0000; none nie jest tu "
        "dozwolone.",
    ],
}

# Reports that name no line: kind, message, and the page's words for them.
FILE_REPORTS = [
    ("EReadError", "Stream read error", {
        "en": "The file could not be read to its end: the browser could not "
              "read it, or it changed while it was read. Close the program "
              "that writes it and choose the file again.",
        "pl": "Nie udało się przeczytać pliku do końca: przeglądarka nie "
              "mogła go odczytać albo plik zmienił się w trakcie czytania. "
              "Zamknij program, który go zapisuje, i wybierz plik jeszcze "
              "raz."}),
    ("EFCreateError", 'Unable to create file "' + "d" * 300 +
     '.srj": File name too long', {
         "en": "The output's name “" + "d" * 300 + ".srj” is too long to "
               "save. Shorten the .roz file's name and choose it again.",
         "pl": "Nazwa pliku wynikowego „" + "d" * 300 + ".srj” jest za "
               "długa, by go zapisać. Skróć nazwę pliku .roz i wybierz go "
               "jeszcze raz."}),
]

_EXPLANATIONS = """
return [...document.querySelector('.run').querySelectorAll(
    '.explanations .count, .explanations .explanation, .explanations .more')]
  .map((e) => e.textContent);"""


def minutes(time):
    parts = time.split(":")
    if len(parts) not in (2, 3) or not all(p.isdigit() for p in parts):
        return -1
    return 60 * int(parts[0]) + int(parts[1])


def shown_time(time):
    # As the SRJ file has it ("07:05" gains ":00"), then without ":00".
    return time[:-3] if len(time) == 8 and time.endswith(":00") else time


def example_trains():
    """The example's trains as the table must show them, in time order:
    arrival, departure, number, from (departure), to (arrival), route."""
    rows = []
    lines = example().decode("cp1250").splitlines()
    for order, line in enumerate(lines):
        v = [("" if t == "none" else t.replace("_", " ")) for t in line.split()]
        if v[0] == "info":
            continue
        def raised(name):
            return name[:1].upper() + name[1:] if name[:1].isascii() else name
        key = minutes(v[18]) if minutes(v[18]) >= 0 else minutes(v[31])
        rows.append(((key if key >= 0 else 10**6, order), [
            shown_time(v[31]), shown_time(v[18]), v[10],
            " ".join(s for s in (raised(v[24]), shown_time(v[30])) if s),
            " ".join(s for s in (raised(v[25]), shown_time(v[33])) if s),
            " – ".join(s for s in (v[34], v[35]) if s)]))
    return [row for _, row in sorted(rows)]


class ExplanationTest(PageCase):
    def language(self, language):
        if self.browser.js("return document.documentElement.lang;") != language:
            self.browser.js("document.getElementById('language').click();")

    def tearDown(self):
        self.language("en")
        super().tearDown()

    def test_each_kind_of_bad_line_in_both_languages(self):
        lines, _ = self.check_same([("zle.roz", EACH_KIND)])
        self.assertEqual(lines[-2:], [
            "Exception at 00000000: EStringListError:\n"
            "List index (3) out of bounds.", "Input line 1."])
        for language in ("en", "pl"):
            self.language(language)
            self.assertEqual(self.browser.js(_EXPLANATIONS), EXPLAINED[language])
        # The bad line beneath, its bad value or missing place marked.
        excerpts = self.browser.js("""
            return [...document.querySelector('.run')
                .querySelectorAll('.excerpt')].map((e) =>
              [e.textContent, e.querySelector('mark').textContent]);""")
        self.assertEqual(excerpts, [
            ["info Stacja 2024[brak]", "[brak]"],
            [train(keep=20) + "[brak]", "[brak]"],
            [train(c11="abc")[:200] + "…", "abc"],
            [train(c28="zielony")[:200] + "…", "zielony"]])

    def test_reports_of_a_file(self):
        for kind, message, words in FILE_REPORTS:
            for language in ("en", "pl"):
                with self.subTest(kind=kind, language=language):
                    self.assertEqual(self.browser.js("""
                        const box = document.createElement('div');
                        const shown = Explain.show(box, arguments[0],
                            {kind: arguments[1], message: arguments[2]});
                        return shown && shown.textContent;""",
                        language, kind, message), words[language])
        # A report the page gives itself: an output saved from another input.
        self.give([("plan.roz", example()),
                   ("plan", data("cp1250_two_headers.roz"))])
        self.assertEqual(self.browser.js(_EXPLANATIONS), [
            "A file “plan.srj” was saved in this run already, from another "
            "file of the same name; the program does not overwrite it. "
            "Rename one of the files."])

    def test_every_bad_line_at_once(self):
        lines = [train()] * 4001
        lines[2] = train(keep=30)
        lines[16] = train(c11="x")
        lines[3999] = train(c28="żółty")
        program_lines, _ = self.check_same([("trzy.roz", roz(lines))])
        self.assertEqual(program_lines[-1], "Input line 3.")
        self.assertEqual(self.browser.js("""
            return [...document.querySelector('.run')
                .querySelectorAll('.explanation')]
              .map((e) => e.textContent.split(':')[0]);"""),
                         ["Line 3", "Line 17", "Line 4000"])

    def test_the_first_hundred_in_full(self):
        lines = [train(c28="y%d" % i) for i in range(150)]
        self.check_same([("sto.roz", roz(lines))])
        shown = self.browser.js(_EXPLANATIONS)
        self.assertEqual(len(shown), 102)
        self.assertEqual(shown[0], "Bad lines in the file: 150.")
        self.assertTrue(shown[100].startswith("Line 100: the value “y99”"))
        self.assertEqual(shown[101], "Further bad lines, not shown: 50.")

    def test_converted_file_has_no_explanation(self):
        self.give([("przyklad.roz", example())])
        self.assertEqual(self.browser.js(
            "return document.querySelectorAll('.run .explanations').length;"), 0)


# The open timetable with all its rows.
COMPLETE = "document.querySelector('.timetable[data-complete] table')"

_ROWS = """
return [...document.querySelectorAll('.timetable tbody tr')].map((row) =>
  [...row.cells].map((cell) => cell.textContent));"""


class TimetableTest(PageCase):
    def open_example(self):
        self.give([("przyklad.roz", example())])
        self.browser.js("document.querySelector('.run .timetable-open').click();")
        self.browser.wait_for(COMPLETE)

    def tearDown(self):
        self.browser.js("""
            const close = document.querySelector('.timetable .close');
            if (close) close.click();""")
        super().tearDown()

    def test_table_of_the_example(self):
        self.open_example()
        rows = self.browser.js(_ROWS)
        self.assertEqual([[r[0], r[1], r[2], r[5], r[6], r[7]] for r in rows],
                         example_trains())
        self.assertEqual(self.browser.js(
            "return document.querySelector('.timetable-title').textContent;"),
            "Timetable: Tarnów")
        self.assertEqual(self.browser.js(
            "return document.querySelector('.timetable-facts').textContent;"),
            "Date: 2024.12.15 · Author: Jan Kowalski")
        # Column headers and row headers for a screen reader.
        self.assertEqual(self.browser.js("""
            const table = document.querySelector('.timetable table');
            return [table.querySelectorAll('thead th[scope=col]').length,
                    table.querySelectorAll('tbody th[scope=row]').length];"""),
            [10, 12])

    def test_departures_by_hour(self):
        self.open_example()
        self.browser.js("document.querySelector('.timetable "
                        "[data-view=departures]').click();")
        self.browser.wait_for(COMPLETE)
        groups = self.browser.js("""
            return [...document.querySelectorAll('.timetable tbody')].map(
              (body) => [body.querySelector('th.hour').textContent,
                         [...body.querySelectorAll('th.number')].map(
                           (cell) => cell.textContent)]);""")
        departing = [(r[1], r[2]) for r in example_trains() if r[1]]
        expected = {}
        for time, number in departing:
            expected.setdefault(str(minutes(time) // 60), []).append(number)
        self.assertEqual(groups, [[h, n] for h, n in expected.items()])

    def test_long_timetable_shows_the_first_2000(self):
        # 2,001 trains, the latest first in the file (times run past 24
        # hours): it is the one left out.
        lines = ["info Stacja 2024 none none"]
        for i in range(2001):
            time = "%02d:%02d" % divmod(2001 - i, 60)
            lines.append(train(c10=str(10000 + i), c18=time))
        self.give([("dlugi.roz", roz(lines))])
        self.browser.js("document.querySelector('.run .timetable-open').click();")
        self.browser.wait_for(COMPLETE)
        self.assertEqual(self.browser.js(
            "return document.querySelector('.timetable-note').textContent;"),
            "The file holds 2001 trains; the table shows the first 2000 by time.")
        numbers = self.browser.js(
            "return [...document.querySelectorAll('.timetable tbody th')]"
            ".map((e) => e.textContent);")
        self.assertEqual(len(numbers), 2000)
        self.assertEqual(numbers[0], "12000")
        self.assertNotIn("10000", numbers)

    def test_language_of_the_table(self):
        self.open_example()
        self.browser.js("document.getElementById('language').click();")
        try:
            self.assertEqual(self.browser.js("""
                return [...document.querySelectorAll('.timetable thead th')]
                  .map((e) => e.textContent);"""), [
                "Przyjazd", "Odjazd", "Pociąg", "Kategoria, przewoźnik",
                "Nazwa", "Skąd (odjazd)", "Dokąd (przyjazd)", "Relacja", "Tor",
                "Dni kursowania"])
            self.assertEqual(self.browser.js(
                "return document.querySelector('.run .timetable-open')"
                ".textContent;"), "Pokaż rozkład")
        finally:
            self.browser.js("document.getElementById('language').click();")

    def activate(self):
        """Enter on the button that has the focus. Firefox's driver sends the
        key, but a page driven over WebDriver BiDi never has the window's
        focus (document.hasFocus() is false), and Firefox then does not
        turn the key into a click: there the test clicks the focused
        button."""
        if ENGINE == "firefox":
            self.browser.js("document.activeElement.click();")
        else:
            self.browser.press("Enter")

    def test_keyboard_path_to_the_table(self):
        self.give([("przyklad.roz", example())])
        self.browser.js("document.activeElement.blur();"
                        "document.getElementById('language').focus();")
        for _ in range(40):
            if self.browser.js("return document.activeElement.className;") == \
                    "timetable-open":
                break
            self.browser.press("Tab")
        else:
            self.fail("Tab never reached the timetable's button")
        self.activate()
        self.browser.wait_for(COMPLETE)
        self.assertEqual(self.browser.js(
            "return document.activeElement.className;"), "timetable-title")
        # On to the departures: the first two controls after the title.
        self.browser.press("Tab")
        self.browser.press("Tab")
        self.activate()
        self.browser.wait_for(
            "document.querySelector('.timetable[data-complete] .departures')")
        self.assertEqual(self.browser.js(
            "return document.activeElement.getAttribute('aria-pressed');"),
            "true")

    def test_one_table_open_at_a_time(self):
        self.open_example()
        self.give([("drugi.roz", data("cp1250_two_headers.roz"))])
        self.browser.js("document.querySelector('.run .timetable-open').click();")
        self.browser.wait_for("document.querySelector('.run .timetable')")
        self.assertEqual(self.browser.js(
            "return document.querySelectorAll('.timetable').length;"), 1)


@unittest.skipUnless(ENGINE == "chromium", "the DevTools protocol")
class PrintAndWidthTest(PageCase):
    """The printed poster and the table at a phone's width and a desktop's,
    through Chromium's DevTools protocol."""

    def test_print_holds_the_header_and_every_train(self):
        self.give([("przyklad.roz", example())])
        self.browser.js("document.querySelector('.run .timetable-open').click();")
        self.browser.wait_for(COMPLETE)
        for view in ("all", "departures"):
            self.browser.js("document.querySelector("
                            f"'.timetable [data-view={view}]').click();")
            self.browser.wait_for(COMPLETE)
            pdf = self.browser.cdp("Page.printToPDF", {
                "paperWidth": 8.27, "paperHeight": 11.69,
                "printBackground": True})
            path = os.path.join(self.work, f"{view}.pdf")
            with open(path, "wb") as f:
                f.write(base64.b64decode(pdf["data"]))
            text = subprocess.run(["pdftotext", "-layout", path, "-"],
                                  check=True, capture_output=True,
                                  text=True).stdout
            for words in ("Timetable: Tarnów", "2024.12.15", "Jan Kowalski"):
                self.assertIn(words, text)
            numbers = [r[2] for r in example_trains()
                       if view == "all" or r[1]]
            for number in numbers:
                self.assertIn(number, text)
            # The table alone: nothing else of the page.
            self.assertNotIn("Drop .roz files", text)
            self.assertNotIn("wczytywanie", text)

    def test_zz_widths(self):
        self.open_page()
        self.give([("przyklad.roz", example())])
        self.browser.js("document.querySelector('.run .timetable-open').click();")
        self.browser.wait_for(COMPLETE)
        try:
            for width in (360, 1280):
                metrics = {"width": width, "height": 800,
                           "deviceScaleFactor": 1, "mobile": width < 600}
                self.browser.cdp("Emulation.setDeviceMetricsOverride", metrics)
                # The page does not scroll sideways; at a phone's width the
                # table scrolls within its own box.
                widths = self.browser.js("""
                    const page = document.documentElement;
                    const scroll = document.querySelector('.table-scroll');
                    return [page.scrollWidth <= page.clientWidth,
                            scroll.scrollWidth > scroll.clientWidth];""")
                self.assertEqual(widths, [True, width == 360])
                self.browser.js("document.querySelector('.timetable')"
                                ".scrollIntoView();")
                for view in ("all", "departures"):
                    self.browser.js("document.querySelector("
                                    f"'.timetable [data-view={view}]').click();")
                    shot = self.browser.cdp("Page.captureScreenshot", {})
                    with open(os.path.join(
                            SHOTS, f"mirtalon-timetable-{view}-{width}.png"),
                            "wb") as f:
                        f.write(base64.b64decode(shot["data"]))
        finally:
            self.browser.cdp("Emulation.clearDeviceMetricsOverride", {})


if __name__ == "__main__":
    unittest.main(verbosity=2)
