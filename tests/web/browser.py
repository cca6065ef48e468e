"""Headless Chromium for the page's tests and benchmark, driven through
Debian's python3-selenium and chromedriver, on a closed network: no sandbox
(the tests run as root), no background requests of the browser's own, a
fresh profile each time."""
import json
import os
import shutil
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

# Records the policy violations of the page (those of its worker reach the
# browser's log) before any of its scripts runs.
_WATCH_VIOLATIONS = """
window.__violations = [];
document.addEventListener('securitypolicyviolation', (e) => {
  window.__violations.push(e.violatedDirective + ' ' + e.blockedURI);
});
"""


class Browser:
    def __init__(self, language="en-US"):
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
        self.driver = webdriver.Chrome(
            service=Service("/usr/bin/chromedriver"), options=options)
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd(
            "Page.addScriptToEvaluateOnNewDocument",
            {"source": _WATCH_VIOLATIONS})
        # What the browser loaded for its own first tab is not the page's.
        self.requests()
        self.console()

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, page):
        self.driver.get("file://" + os.path.abspath(page))
        self.wait_for("document.readyState === 'complete'")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait_for(self, condition, timeout=120):
        end = time.monotonic() + timeout
        while not self.js("return !!(" + condition + ");"):
            if time.monotonic() > end:
                raise TimeoutError("timed out waiting for " + condition)
            time.sleep(0.02)

    def give_files(self, paths):
        """Puts the files into the page's file input, as a user picking
        them does."""
        document = self.driver.execute_cdp_cmd("DOM.getDocument", {})
        node = self.driver.execute_cdp_cmd("DOM.querySelector", {
            "nodeId": document["root"]["nodeId"], "selector": "#pick"})
        self.driver.execute_cdp_cmd("DOM.setFileInputFiles", {
            "nodeId": node["nodeId"],
            "files": [os.path.abspath(p) for p in paths]})

    def requests(self):
        """The addresses of every request since the last call."""
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls

    def console(self):
        return [e["message"] for e in self.driver.get_log("browser")]

    def renderer_pids(self):
        """The renderer processes of the browser (the page and its worker
        run in them), not that of the browser's own user interface.
        Chromium rewrites its command line: the arguments are not
        separated by NULs."""
        root = self.driver.service.process.pid
        found = []
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    command = f.read()
            except OSError:
                continue
            if (b"--type=renderer" in command and
                    b"--top-chrome-webui" not in command and
                    _descends_from(int(pid), root)):
                found.append(int(pid))
        return sorted(found)

def _descends_from(pid, root):
    while pid > 1:
        if pid == root:
            return True
        try:
            with open(f"/proc/{pid}/stat") as f:
                pid = int(f.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            return False
    return False
