#!/usr/bin/python3
"""The staff page in a real browser: headless Chromium driven through chromium-driver, against a
mivo-server with two mivo-sim rooms on pseudo-terminals, all started here on 127.0.0.1.

usage: staff_page_test.py --server PATH --sim PATH --cli PATH [--screenshots DIR] [unittest args]
"""

import argparse
import http.client
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

try:
    from selenium import webdriver
    from selenium.common.exceptions import StaleElementReferenceException, TimeoutException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    sys.exit("staff_page_test: python3-selenium is missing (scripts/deps installs it)")

ARGS = None

MIC_OFFSET = 59  # micMainLevel's byte in the image
MIC_START = 20  # the rooms start with this microphone level
STAFF_FIELDS = ["micMainLevel", "musMainLevel", "fxMode"]  # in the console's page order
WAIT_S = 10  # the longest any one step may take before the test fails
USERS = {  # name: (role, rooms, PIN)
    "anna": ("staff", "A01", "1234"),
    "bo": ("staff", "", "5678"),
    "lou": ("staff", "", "1357"),
    "max": ("manager", "", "2468"),
}


class Venue:
    """Two simulator rooms and a server, in a folder of their own."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="mivo-web-")
        self.env = dict(os.environ, XDG_DATA_HOME=os.path.join(self.folder, "data"))
        self.sims = {}
        self.server = None
        self.port = 0
        start = self.path("start.cfg")
        self.run_cli(["defaults", "-o", start])
        with open(start, "r+b") as image:
            image.seek(MIC_OFFSET)
            image.write(bytes([MIC_START]))
        shutil.copy(start, self.path("preset.cfg"))
        for room in ("A01", "A02"):
            self.start_sim(room, start)
        for name, (role, rooms, pin) in USERS.items():
            words = ["user", "add", name, "--role", role, "--users", self.path("users.toml")]
            if rooms:
                words += ["--rooms", rooms]
            self.run_cli(words, stdin=pin + "\n")
        with open(self.path("venue.toml"), "w", encoding="utf-8") as venue:
            venue.write(
                'history = "history"\n[server]\nusers = "users.toml"\ncheck_every = 0\n'
                "[roles.staff]\n"
                "fields = { micMainLevel = [0, 40], musMainLevel = [0, 45], fxMode = [0, 2] }\n"
            )
            for room, sim in self.sims.items():
                venue.write(f'[rooms.{room}]\nport = "{sim["device"]}"\npreset = "preset.cfg"\n')
        self.start_server()

    def path(self, name):
        return os.path.join(self.folder, name)

    def run_cli(self, words, stdin=None):
        done = subprocess.run([ARGS.cli] + words, input=stdin, capture_output=True, text=True,
                              env=self.env, timeout=60, check=False)
        if done.returncode != 0:
            raise RuntimeError(f"mivo-cli {' '.join(words)}: {done.stderr}")
        return done.stdout

    def start_sim(self, room, image):
        # The simulator starts with the store's setting and writes it back on every change.
        store = self.path(f"{room}.store.cfg")
        shutil.copy(image, store)
        process = subprocess.Popen([ARGS.sim, "--store", store],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                   text=True, env=self.env)
        device = process.stdout.readline().strip()
        if not device.startswith("/dev/"):
            raise RuntimeError(f"mivo-sim printed {device!r} for its device")
        self.sims[room] = {"process": process, "device": device, "store": store}

    def start_server(self):
        listen = f"127.0.0.1:{self.port}"
        self.server = subprocess.Popen([ARGS.server, self.path("venue.toml"), "--listen", listen],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       text=True, env=self.env)
        line = self.server.stdout.readline()
        found = re.search(r"listening on http://127\.0\.0\.1:(\d+)", line)
        if not found:
            self.server.kill()
            raise RuntimeError(f"mivo-server did not start: {line}{self.server.stderr.read()}")
        self.port = int(found.group(1))
        self.await_linked()

    def stop_server(self):
        self.server.send_signal(signal.SIGTERM)
        try:
            self.server.wait(timeout=WAIT_S)
        except subprocess.TimeoutExpired:
            self.server.kill()
            self.server.wait()
        # Its standard error is read only now, so a full pipe never holds the server up.
        self.server.stdout.close()
        self.server.stderr.close()

    def api(self, method, path, body=None, token=""):
        request = urllib.request.Request(f"{self.url}{path}", method=method,
                                         data=None if body is None else json.dumps(body).encode())
        if token:
            request.add_header("Authorization", "Bearer " + token)
        with urllib.request.urlopen(request, timeout=WAIT_S) as answer:
            return json.loads(answer.read() or b"{}")

    def await_linked(self):
        token = self.api("POST", "/api/login", {"user": "max", "pin": USERS["max"][2]})["token"]
        deadline = time.monotonic() + WAIT_S * 3
        while time.monotonic() < deadline:
            states = [r["state"] for r in self.api("GET", "/api/rooms", token=token)["rooms"]]
            if all(s == "linked" for s in states):
                break
            time.sleep(0.1)
        self.api("POST", "/api/logout", {}, token=token)

    @property
    def url(self):
        return f"http://127.0.0.1:{self.port}"

    def image(self, room):
        with open(self.sims[room]["store"], "rb") as store:
            return store.read()

    def snapshot(self, name):
        """The bytes of a snapshot the server keeps in the venue's history folder."""
        for folder, _, files in os.walk(self.path("history")):
            if name in files:
                with open(os.path.join(folder, name), "rb") as snapshot:
                    return snapshot.read()
        raise AssertionError(f"no snapshot {name} in the history folder")

    def mic_level(self, room):
        image = self.image(room)
        return image[MIC_OFFSET] if len(image) > MIC_OFFSET else None

    def await_mic_level(self, room, code, timeout=WAIT_S):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.mic_level(room) == code:
                return True
            time.sleep(0.002)
        return False

    def close(self):
        if self.server and self.server.poll() is None:
            self.stop_server()
        for sim in self.sims.values():
            sim["process"].terminate()
            sim["process"].wait(timeout=WAIT_S)
            sim["process"].stdout.close()
        shutil.rmtree(self.folder, ignore_errors=True)


class Browser:
    """One headless Chromium with a phone's viewport, its log read after every step."""

    def __init__(self, language):
        options = webdriver.ChromeOptions()
        for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-extensions",
                     "--disable-dev-shm-usage", "--no-first-run", f"--lang={language}",
                     "--window-size=390,844"):
            options.add_argument(flag)
        options.add_experimental_option("prefs", {"intl.accept_languages": language})
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        chromium = shutil.which("chromium")
        if chromium:
            options.binary_location = chromium
        self.driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")),
                                       options=options)
        self.driver.set_script_timeout(WAIT_S)
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
        self.log = []

    def open(self, url):
        self.driver.get(url)
        self.wait_for("input[name=user]")

    def find(self, css):
        return self.driver.find_element(By.CSS_SELECTOR, css)

    def find_all(self, css):
        return self.driver.find_elements(By.CSS_SELECTOR, css)

    def wait(self, condition, timeout=WAIT_S, what="the page"):
        try:
            # Live events redraw parts of the page: an element found a moment ago may be gone.
            return WebDriverWait(self.driver, timeout, poll_frequency=0.02,
                                 ignored_exceptions=[StaleElementReferenceException]).until(
                lambda _: condition())
        except TimeoutException:
            raise AssertionError(f"waited {timeout} s for {what}") from None

    def wait_for(self, css, timeout=WAIT_S):
        return self.wait(lambda: self.visible(css), timeout, css)

    def visible(self, css):
        found = [e for e in self.find_all(css) if e.is_displayed()]
        return found[0] if found else None

    def login(self, user, pin):
        name = self.wait_for("input[name=user]")
        self.wait(lambda: self.find("form.login button[type=submit]").is_enabled(), what="login")
        name.clear()
        name.send_keys(user)
        field = self.find("input[name=pin]")
        field.clear()
        field.send_keys(pin)
        self.find("form.login button[type=submit]").click()

    def login_to_rooms(self, user):
        self.login(user, USERS[user][2])
        self.wait_for("[data-room]")

    def open_room(self, room):
        self.wait_for(f'[data-room="{room}"]').click()
        self.wait_for("[data-field]")

    def control(self, field):
        return self.find(f'[data-field="{field}"]')

    def code(self, field):
        """The code the room holds as the page shows it; None while it shows none."""
        code = self.control(field).get_attribute("data-code")
        return None if code is None else int(code)

    def settled(self, field):
        return self.control(field).get_attribute("data-state") != "sending"

    def small_targets(self):
        """The visible buttons and inputs a finger would miss: under 44 px either way."""
        return self.driver.execute_script("""
            return [...document.querySelectorAll("button, input, [role=switch]")]
              .filter((e) => e.offsetParent !== null && !e.closest("dialog:not([open])"))
              .map((e) => [e.outerHTML.slice(0, 80), e.getBoundingClientRect()])
              .filter(([, r]) => r.width < 44 || r.height < 44)
              .map(([html, r]) => `${html} ${r.width}x${r.height}`);""")

    def logout(self):
        self.find("#logout").click()
        self.wait_for("input[name=user]")

    def read_log(self):
        self.log += self.driver.get_log("browser")

    def close(self):
        self.driver.quit()


def slider_selector(field="micMainLevel"):
    return f'[data-field="{field}"] input[type=range]'


class StaffPageTest(unittest.TestCase):
    """The cases run in the order of their names and share one venue and two browsers."""

    @classmethod
    def setUpClass(cls):
        cls.venue = Venue()
        cls.first = Browser("en-US")
        cls.second = Browser("zh-CN")
        cls.figures = {}

    @classmethod
    def tearDownClass(cls):
        for browser in (cls.first, cls.second):
            browser.close()
        cls.venue.close()
        for name, value in cls.figures.items():
            print(f"figure: {name}: {value}")

    def setUp(self):
        # Failed requests the case expects the browser to log, as patterns of their entries.
        self.expected = []

    def tearDown(self):
        for browser in (self.first, self.second):
            browser.read_log()
            for entry in browser.log:
                message = entry["message"]
                self.assertNotIn("Content Security Policy", message)
                self.assertNotIn("Refused to", message)
                if entry["level"] == "SEVERE":
                    self.assertEqual(entry.get("source"), "network", message)
                    self.assertTrue(any(re.search(p, message) for p in self.expected), message)
            browser.log = []

    def expect_errors(self, *patterns):
        self.expected += list(patterns)

    def test_00_first_load_is_small(self):
        self.first.open(self.venue.url)
        sizes = self.first.driver.execute_script(
            "return performance.getEntries()"
            ".filter(e => 'transferSize' in e).map(e => [e.name, e.transferSize]);")
        total = sum(size for _, size in sizes)
        self.figures["first load over loopback"] = f"{total} bytes in {len(sizes)} files"
        self.assertGreaterEqual(len(sizes), 5, sizes)
        self.assertLessEqual(total, 150 * 1024, sizes)

    def test_01_headers_of_the_page(self):
        for path in ("/", "/app.js", "/style.css", "/icon.svg"):
            with urllib.request.urlopen(self.venue.url + path, timeout=WAIT_S) as answer:
                self.assertEqual(answer.headers["Content-Security-Policy"], "default-src 'self'")
                self.assertEqual(answer.headers["Cache-Control"], "no-store")
                self.assertEqual(answer.headers["X-Content-Type-Options"], "nosniff")
        # Only the page's own files, by their plain names.
        for path in ("/.hidden.js", "/web/app.js", "/%2e%2e/app.js", "/app.js/", "/main.cpp",
                     "/CMakeLists.txt", "/api.js.map"):
            connection = http.client.HTTPConnection("127.0.0.1", self.venue.port, timeout=WAIT_S)
            connection.request("GET", path)
            self.assertIn(connection.getresponse().status, (400, 404), path)
            connection.close()
        types = {"/": "text/html", "/app.js": "text/javascript", "/style.css": "text/css",
                 "/icon.svg": "image/svg+xml"}
        for path, kind in types.items():
            with urllib.request.urlopen(self.venue.url + path, timeout=WAIT_S) as answer:
                self.assertTrue(answer.headers["Content-Type"].startswith(kind), path)

    def test_02_dragging_sends_at_most_every_100_ms(self):
        page = self.first
        page.open(self.venue.url)
        # The page's own control, with a stand-in for the server that notes every change sent.
        page.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            import("/controls.js").then(({ FieldControl }) => {
              window.sent = [];
              const control = new FieldControl(
                { name: "micMainLevel", title: "Mic", code: 20, text: "20" }, { min: 0, max: 40 },
                async (code) => {
                  window.sent.push([performance.now(), code]);
                  await new Promise((resolve) => setTimeout(resolve, 5));
                  return { code, text: String(code) };
                });
              control.element.id = "probe";
              document.querySelector("main").prepend(control.element);
              done(true);
            });""")
        slider = page.find("#probe input[type=range]")
        drag = ActionChains(page.driver, duration=0)
        drag.click_and_hold(slider)
        for _ in range(50):
            drag.move_by_offset(3, 0).pause(0.02)
        drag.release().perform()
        page.wait(lambda: page.settled("micMainLevel"), what="the last change")
        sent = page.driver.execute_script("return window.sent;")
        final = int(slider.get_attribute("value"))
        self.assertGreaterEqual(len(sent), 3, sent)  # some while held, not only at the end
        self.assertEqual(sent[-1][1], final)
        # The last one leaves at the release; each before it 100 ms after the one before (less a
        # few for a busy machine that holds the page's thread between the pacing and the note: the
        # drag itself moves every 20 ms).
        gaps = [b[0] - a[0] for a, b in zip(sent[:-2], sent[1:-1])]
        self.assertTrue(all(gap >= 90 for gap in gaps), gaps)
        self.assertEqual(page.code("micMainLevel"), final)
        page.driver.execute_script("document.getElementById('probe').remove();")

    def test_03_wrong_pin_lockout_logout_reload(self):
        page = self.first
        page.open(self.venue.url)
        self.expect_errors(r"status of 401", r"status of 429")
        self.assertEqual(page.small_targets(), [])
        page.login("anna", "9999")
        page.wait(lambda: "Wrong user or PIN" in page.find(".form-error").text, what="wrong PIN")
        # Five failures lock the user; the sixth try is told for how long.
        for _ in range(6):
            page.login("lou", "0000")
            page.wait(lambda: page.find("form.login button[type=submit]").is_enabled(),
                      what="the login's answer")
        self.assertRegex(page.find(".form-error").text, r"try again in (5 min 0 s|4 min \d+ s)")
        # A locked-out user stays locked with the right PIN too.
        page.login("lou", USERS["lou"][2])
        page.wait(lambda: page.find(".form-error").text.startswith("Too many"), what="lockout")

        page.login_to_rooms("anna")
        page.logout()
        page.login_to_rooms("anna")
        page.driver.refresh()
        page.wait_for("input[name=pin]")
        self.assertEqual(page.find_all("[data-room]"), [])
        # The token was in the page's memory only.
        stored = page.driver.execute_script(
            "return [document.cookie, localStorage.length, sessionStorage.length];")
        self.assertEqual(stored, ["", 0, 0])

    def test_04_rooms_and_the_staff_fields(self):
        page = self.first
        page.open(self.venue.url)
        page.login_to_rooms("anna")
        rooms = [card.get_attribute("data-room") for card in page.find_all("[data-room]")]
        self.assertEqual(rooms, ["A01"])
        self.assertEqual(page.find('[data-room="A01"]').get_attribute("data-state"), "linked")
        # Staff see no drift mark.
        self.assertEqual(page.find_all("[data-drift]"), [])
        page.open_room("A01")
        fields = [c.get_attribute("data-field") for c in page.find_all("[data-field]")]
        self.assertEqual(fields, STAFF_FIELDS)
        slider = page.find(slider_selector())
        self.assertEqual((slider.get_attribute("min"), slider.get_attribute("max")), ("0", "40"))
        self.assertEqual(page.code("micMainLevel"), self.venue.mic_level("A01"))
        self.assertEqual(len(page.find_all('[data-field="fxMode"] button[aria-pressed]')), 3)
        for control in page.find_all("[data-field]"):
            self.assertTrue(control.find_element(By.TAG_NAME, "h3").text)
        self.assertEqual(page.small_targets(), [])

    def test_05_keyboard_change_reaches_the_room_and_a_second_browser(self):
        page, other = self.first, self.second
        other.open(self.venue.url)
        # Its language is the browser's.
        self.assertEqual(other.find("form.login button[type=submit]").text, "登录")
        other.login_to_rooms("bo")
        other.open_room("A01")
        start = page.code("micMainLevel")
        # Both pages note the moment on the system clock: the key in one, the new code in the
        # other.
        page.driver.execute_script(
            "document.addEventListener('keyup',"
            " (e) => { window.keyAt = performance.timeOrigin + e.timeStamp; }, true);")
        other.driver.execute_script(
            "const c = document.querySelector('[data-field=micMainLevel]');"
            "new MutationObserver(() => { window.seenAt = performance.timeOrigin + performance.now(); })"
            ".observe(c, { attributes: true, attributeFilter: ['data-code'] });")
        slider = page.find(slider_selector())
        times = []
        for i in range(11):
            slider.send_keys(Keys.ARROW_RIGHT if i % 2 == 0 else Keys.ARROW_LEFT)
            target = start + 1 - i % 2
            other.wait(lambda: other.code("micMainLevel") == target, what="the second browser")
            seen = other.driver.execute_script("return window.seenAt;")
            times.append(seen - page.driver.execute_script("return window.keyAt;"))
            page.wait(lambda: page.settled("micMainLevel"), what="the answer")
        self.figures["a key in one browser to the value in another, 11 keys"] = (
            f"first {times[0]:.1f} ms, median {statistics.median(times):.1f} ms, "
            f"longest {max(times):.1f} ms")
        self.assertTrue(self.venue.await_mic_level("A01", start + 1))
        page.wait(lambda: page.settled("micMainLevel"), what="the answer")
        self.assertEqual(page.code("micMainLevel"), start + 1)
        # Who made it, in the other browser's language (Chinese, from its browser).
        other.wait(lambda: "anna" in other.control("micMainLevel").text, what="who changed it")
        self.assertIn("修改", other.control("micMainLevel").text)

        slider.send_keys(Keys.ARROW_LEFT)
        slider.send_keys(Keys.ARROW_LEFT)
        self.assertTrue(self.venue.await_mic_level("A01", start - 1))
        other.wait(lambda: other.code("micMainLevel") == start - 1, what="the second browser")

    def test_06_out_of_range_from_the_page_is_refused(self):
        page = self.first
        self.expect_errors(r"status of (403|422)")
        before = page.code("micMainLevel")
        page.driver.execute_script(
            "const s = document.querySelector('[data-field=micMainLevel] input[type=range]');"
            "s.max = 60; s.value = 55; s.dispatchEvent(new Event('change'));")
        control = page.control("micMainLevel")
        page.wait(lambda: control.get_attribute("data-state") == "refused", what="the refusal")
        self.assertIn("micMainLevel", control.find_element(By.CSS_SELECTOR, ".control-status").text)
        self.assertEqual(page.code("micMainLevel"), before)
        slider = control.find_element(By.CSS_SELECTOR, "input[type=range]")
        self.assertEqual(int(slider.get_attribute("value")), before)
        self.assertEqual(control.find_element(By.CSS_SELECTOR, "output").text, str(before))
        self.assertEqual(self.venue.mic_level("A01"), before)

    def test_07_taps_reach_the_room(self):
        page = self.first
        plus = page.find('[data-field="micMainLevel"] button[aria-label^="Raise"]')
        minus = page.find('[data-field="micMainLevel"] button[aria-label^="Lower"]')
        # The moment the finger lands, on the system clock, as the page saw it: WebDriver's own
        # click takes far longer than the tap itself.
        page.driver.execute_script(
            "document.addEventListener('pointerdown',"
            " (e) => { window.tappedAt = performance.timeOrigin + e.timeStamp; }, true);")
        times = []
        for i in range(100):
            target = page.code("micMainLevel") + (1 if i % 2 == 0 else -1)
            (plus if i % 2 == 0 else minus).click()
            self.assertTrue(self.venue.await_mic_level("A01", target), f"tap {i}")
            held = time.time() * 1000
            times.append(held - page.driver.execute_script("return window.tappedAt;"))
            page.wait(lambda: page.settled("micMainLevel") and page.code("micMainLevel") == target)
        times.sort()
        self.figures["tap to the simulator holding it, 100 taps"] = (
            f"median {statistics.median(times):.1f} ms, p99 {times[98]:.1f} ms")

    def test_08_events_socket_dropped_values_fetched_again(self):
        page = self.first
        page.open(self.venue.url)
        # Every events socket the page opens, so that the test can drop one.
        page.driver.execute_script(
            "const Plain = window.WebSocket; window.sockets = [];"
            "window.WebSocket = function (...args) {"
            " const socket = new Plain(...args); window.sockets.push(socket); return socket; };")
        page.login_to_rooms("anna")
        page.open_room("A01")
        token = self.venue.api("POST", "/api/login", {"user": "bo", "pin": USERS["bo"][2]})["token"]
        target = page.code("micMainLevel") + 2
        page.driver.execute_script("window.sockets.at(-1).close();")
        # Changed while the page hears nothing.
        self.venue.api("POST", "/api/rooms/A01/set", {"micMainLevel": target}, token=token)
        page.wait_for("#connection")
        page.wait(lambda: not page.visible("#connection"), what="the reconnect")
        page.wait(lambda: page.code("micMainLevel") == target, what="the values fetched again")
        self.assertEqual(page.driver.execute_script("return window.sockets.length;"), 2)
        page.logout()

    def test_09_manager_checks_and_restores(self):
        page = self.first
        page.open(self.venue.url)
        page.login_to_rooms("max")
        cards = [c.get_attribute("data-room") for c in page.find_all("[data-room]")]
        self.assertEqual(cards, ["A01", "A02"])
        page.open_room("A01")
        self.assertNotEqual(self.venue.mic_level("A01"), MIC_START + 3)
        self.set_by_script(page, MIC_START + 3)
        self.assertTrue(self.venue.await_mic_level("A01", MIC_START + 3))

        page.find(".manage button:nth-child(1)").click()  # Check
        page.wait(lambda: page.find_all('.differs [data-field="micMainLevel"]'), what="the check")
        row = page.find('.differs [data-field="micMainLevel"]').text
        self.assertIn(str(MIC_START + 3), row)
        self.assertIn(str(MIC_START), row)

        # The check's drift reaches the room's card.
        page.find("#back").click()
        page.wait(lambda: page.find('[data-room="A01"] [data-drift]').get_attribute("data-drift")
                  == "1", what="the drift mark")
        page.open_room("A01")
        # Moved on after the check, whose read the room's history keeps.
        self.set_by_script(page, MIC_START + 6)
        self.assertTrue(self.venue.await_mic_level("A01", MIC_START + 6))
        page.find(".manage button:nth-child(2)").click()  # History
        page.wait_for(".snapshot")
        names = [e.get_attribute("data-snapshot") for e in page.find_all(".snapshot")]
        self.assertEqual(names, sorted(names, reverse=True))  # newest first
        chosen = page.find_all(".snapshot")[0]
        held = self.venue.snapshot(chosen.get_attribute("data-snapshot"))[MIC_OFFSET]
        self.assertEqual(held, MIC_START + 3)
        chosen_time = chosen.find_element(By.CSS_SELECTOR, ".snapshot-time").text
        chosen.find_element(By.TAG_NAME, "button").click()
        question = page.wait_for("#confirm-text").text
        self.assertIn("A01", question)
        self.assertIn(chosen_time, question)
        page.find("#confirm-ok").click()
        self.assertTrue(self.venue.await_mic_level("A01", held))
        page.wait(lambda: page.code("micMainLevel") == held, what="the restored value")

        # Write preset asks first, naming the room; Cancel sends nothing.
        self.set_by_script(page, MIC_START + 5)
        self.assertTrue(self.venue.await_mic_level("A01", MIC_START + 5))
        for answer in ("#confirm-cancel", "#confirm-ok"):
            page.find(".manage button:nth-child(3)").click()
            self.assertIn("A01", page.wait_for("#confirm-text").text)
            page.find(answer).click()
            if answer == "#confirm-cancel":
                time.sleep(0.3)
                self.assertEqual(self.venue.mic_level("A01"), MIC_START + 5)
        self.assertTrue(self.venue.await_mic_level("A01", MIC_START))
        page.wait(lambda: page.find_all(".manage-result .ok"), what="the write's answer")
        page.logout()

    @staticmethod
    def set_by_script(page, code, field="micMainLevel"):
        # The slider is looked up inside the script: the page may have drawn the room's fields
        # anew (a value that arrived) since the test last looked, and an element found before
        # that would be stale.
        page.driver.execute_script(
            "const slider = document.querySelector(arguments[0]);"
            "slider.value = arguments[1]; slider.dispatchEvent(new Event('change'));",
            slider_selector(field), code)

    def test_09b_screenshots(self):
        if not ARGS.screenshots:
            self.skipTest("no --screenshots folder given")
        page = self.first
        for lang in ("en", "zh"):
            page.open(self.venue.url)
            if lang == "zh":
                page.find("#language").click()
                page.wait(lambda: page.find("form.login button[type=submit]").text == "登录")
            self.shoot(f"staff-login-{lang}.png")
            page.login("max", USERS["max"][2])
            page.wait_for("[data-room]")
            self.shoot(f"staff-rooms-{lang}.png")
            page.logout()
            page.login_to_rooms("anna")
            page.open_room("A01")
            self.shoot(f"staff-room-{lang}.png")
            page.logout()

    def shoot(self, name):
        time.sleep(0.2)  # the focus ring and fonts settle
        self.first.driver.save_screenshot(os.path.join(ARGS.screenshots, name))

    def test_10_events_socket_cut_and_recovered(self):
        page = self.first
        self.expect_errors(r"ERR_CONNECTION_REFUSED", r"WebSocket", r"status of 401")
        page.open(self.venue.url)
        page.login_to_rooms("anna")
        page.open_room("A01")
        self.venue.stop_server()
        page.wait_for("#connection")
        self.assertIn("lost", page.find("#connection").text)
        # Changed while nobody held the line.
        room = self.venue.sims["A01"]["device"]
        self.venue.run_cli(["set", "--port", room, "micMainLevel", str(MIC_START + 7)])
        self.venue.start_server()
        # The new server knows no token of the old one: the page asks for the PIN again and
        # comes back to the room with what it holds now.
        page.wait_for("input[name=pin]", timeout=WAIT_S * 2)
        self.assertFalse(page.visible("#connection"))
        page.login("anna", USERS["anna"][2])
        page.wait_for('[data-field="micMainLevel"]')
        page.wait(lambda: page.code("micMainLevel") == MIC_START + 7, what="the current value")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--screenshots", default="")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
