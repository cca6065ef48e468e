"""The browsers the page's tests and benchmark drive, each with a fresh
profile, on a closed network, behind one interface:

  Chromium  headless, through Debian's python3-selenium and chromedriver
            (and the DevTools protocol: file input, requests, downloads);
  Firefox   Debian's firefox-esr, headless, through puppeteer-core over
            WebDriver BiDi (tests/web/firefox.js; `npm ci` in tests/web);
  WebKit    WebKitGTK's MiniBrowser through Debian's webkit2gtk-driver and
            selenium; it has no headless mode: run it under `xvfb-run -a`.

make(ENGINE) gives one. Where an engine cannot be started, make raises
Unavailable with the reason.
"""
import json
import os
import shutil
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ENGINES = ("chromium", "firefox", "webkit")


class Unavailable(Exception):
    """The engine cannot be driven on this machine; the text says why."""


class Browser:
    """What every engine offers. Scripts are function bodies: `arguments`
    holds the JSON values given, and `return` gives the result."""
    engine = None

    def open(self, address):
        raise NotImplementedError

    def js(self, body, *args):
        raise NotImplementedError

    def give_files(self, paths):
        """Puts the files into the page's file input (#pick), as a user
        picking them does."""
        raise NotImplementedError

    def press(self, key):
        """Presses and lets go \a key ("Tab", "Enter") where the focus is,
        as a user at the keyboard does."""
        raise NotImplementedError

    def requests(self):
        """The addresses of every request since the last call, or None
        where the engine does not show them."""
        return None

    def console(self):
        """The browser's log since the last call, where the engine shows
        it."""
        return []

    def pids(self):
        """Every process of the browser (none of the driver's own)."""
        return []

    def close(self):
        raise NotImplementedError

    def open_file(self, path):
        self.open("file://" + os.path.abspath(path))

    def wait_for(self, condition, timeout=120):
        end = time.monotonic() + timeout
        while not self.js("return !!(" + condition + ");"):
            if time.monotonic() > end:
                raise TimeoutError("timed out waiting for " + condition)
            time.sleep(0.02)

    def js_await(self, body, *args, timeout=120):
        """Like js, for a body that returns a promise: its value."""
        self.js("window.__awaited = undefined;"
                "(async function () {" + body + "\n}).apply(null, arguments)"
                ".then((v) => { window.__awaited = {value: v}; },"
                " (e) => { window.__awaited = {error: String(e)}; });", *args)
        self.wait_for("window.__awaited !== undefined", timeout)
        result = self.js("const r = window.__awaited;"
                         " window.__awaited = undefined; return r;")
        if "error" in result:
            raise RuntimeError(result["error"])
        return result.get("value")


class _Selenium(Browser):
    """An engine driven through selenium (self.driver)."""

    def open(self, address):
        self.driver.get(address)
        self.wait_for("document.readyState === 'complete'")

    def js(self, body, *args):
        return self.driver.execute_script(body, *args)

    def press(self, key):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        ActionChains(self.driver).send_keys(getattr(Keys, key.upper())).perform()


class Chromium(_Selenium):
    engine = "chromium"

    def __init__(self, language="en-US"):
        from selenium import webdriver
        from selenium.webdriver.chrome.options import Options
        from selenium.webdriver.chrome.service import Service
        self.profile = tempfile.mkdtemp(prefix="mirtalon-chromium-")
        options = Options()
        options.binary_location = "/usr/bin/chromium"
        for argument in [
                "--headless=new", "--no-sandbox", "--disable-gpu",
                "--disable-background-networking",
                "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + self.profile,
                "--lang=" + language, "--window-size=1280,900"]:
            options.add_argument(argument)
        options.add_experimental_option("prefs", {
            "intl.accept_languages": language,
            "download.prompt_for_download": False,
        })
        options.set_capability("goog:loggingPrefs",
                               {"performance": "ALL", "browser": "ALL"})
        try:
            self.driver = webdriver.Chrome(
                service=Service("/usr/bin/chromedriver"), options=options)
        except Exception as e:
            shutil.rmtree(self.profile, ignore_errors=True)
            raise Unavailable(f"Chromium did not start: {e}") from e
        self.driver.execute_cdp_cmd("Network.enable", {})
        # What the browser loaded for its own first tab is not the page's.
        self.requests()
        self.console()

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def cdp(self, command, parameters):
        return self.driver.execute_cdp_cmd(command, parameters)

    def give_files(self, paths):
        document = self.cdp("DOM.getDocument", {})
        node = self.cdp("DOM.querySelector", {
            "nodeId": document["root"]["nodeId"], "selector": "#pick"})
        self.cdp("DOM.setFileInputFiles", {
            "nodeId": node["nodeId"],
            "files": [os.path.abspath(p) for p in paths]})

    def requests(self):
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls

    def console(self):
        return [e["message"] for e in self.driver.get_log("browser")]

    def pids(self):
        return _descendants(self.driver.service.process.pid)


class Firefox(Browser):
    engine = "firefox"

    def __init__(self, language="en-US"):
        script = os.path.join(HERE, "firefox.js")
        if not os.path.isdir(os.path.join(HERE, "node_modules", "puppeteer-core")):
            raise Unavailable("puppeteer-core is not installed: run `npm ci` "
                              "in tests/web")
        self.profile = tempfile.mkdtemp(prefix="mirtalon-firefox-")
        self.process = subprocess.Popen(
            ["node", script, self.profile, language], cwd=HERE,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            self._answer()
        except RuntimeError as e:
            self.process.wait()
            shutil.rmtree(self.profile, ignore_errors=True)
            raise Unavailable(str(e)) from e
        self.browser_pid = self._command("pid")

    def _answer(self):
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError("the Firefox driver ended")
        answer = json.loads(line)
        if "error" in answer:
            raise RuntimeError(answer["error"])
        return answer["value"]

    def _command(self, name, **fields):
        fields["name"] = name
        self.process.stdin.write(json.dumps(fields) + "\n")
        self.process.stdin.flush()
        return self._answer()

    def close(self):
        try:
            self._command("close")
            self.process.wait(timeout=30)
        except (RuntimeError, OSError, subprocess.TimeoutExpired):
            self.process.kill()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, address):
        self._command("open", address=address)

    def js(self, body, *args):
        return self._command("js", body=body, args=list(args))

    def press(self, key):
        self._command("press", key=key)

    def give_files(self, paths):
        self._command("files", selector="#pick",
                      paths=[os.path.abspath(p) for p in paths])

    def requests(self):
        return self._command("requests")

    def pids(self):
        return [self.browser_pid] + _descendants(self.browser_pid)


MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"


class WebKit(_Selenium):
    engine = "webkit"

    def __init__(self, language="en-US"):
        from selenium import webdriver
        from selenium.webdriver.webkitgtk.options import Options
        if not os.environ.get("DISPLAY"):
            raise Unavailable("WebKitGTK needs a display: run the tests "
                              "under xvfb-run -a")
        if not os.path.exists(MINIBROWSER):
            raise Unavailable(MINIBROWSER + " is missing")
        options = Options()
        options.binary_location = MINIBROWSER
        options.add_argument("--automation")
        # The browser takes its language from the environment, which this
        # selenium hands the driver as it is.
        saved = dict(os.environ)
        os.environ["LANG"] = "C.UTF-8"
        os.environ["LANGUAGE"] = language.replace("-", "_")
        try:
            self.driver = webdriver.WebKitGTK(
                executable_path="/usr/bin/WebKitWebDriver", options=options)
        except Exception as e:
            raise Unavailable(f"WebKitGTK did not start: {e}") from e
        finally:
            os.environ.clear()
            os.environ.update(saved)

    def close(self):
        self.driver.quit()

    def give_files(self, paths):
        # WebKit's driver types a path only into an input that is shown.
        from selenium.webdriver.common.by import By
        self.js("document.getElementById('pick').hidden = false;")
        try:
            self.driver.find_element(By.ID, "pick").send_keys(
                "\n".join(os.path.abspath(p) for p in paths))
        finally:
            self.js("document.getElementById('pick').hidden = true;")

    def pids(self):
        return _descendants(self.driver.service.process.pid)


def make(engine, language="en-US"):
    kinds = {"chromium": Chromium, "firefox": Firefox, "webkit": WebKit}
    if engine not in kinds:
        raise Unavailable(f"no engine {engine!r}: one of {', '.join(ENGINES)}")
    return kinds[engine](language)


def _parent(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return int(f.read().rsplit(")", 1)[1].split()[1])
    except OSError:
        return 0


def _descendants(root):
    """The processes below \a root, however deep."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        pid = parent = int(name)
        while parent > 1:
            parent = _parent(parent)
            if parent == root:
                found.append(pid)
                break
    return sorted(found)
