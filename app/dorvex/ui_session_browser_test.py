#!/usr/bin/python3
"""A clerk's session with dorvex ui in a real browser.

Seeds a small demo community on the demo's day, starts `dorvex ui` on it, opens the printed
address in headless Chromium and works as a clerk would: answers the reminder's box by Esc, works
in a second dorvex ui in another tab of the same browser and reloads the first, opens the check
window from the module menu, picks batch 1 from the batch window's drop-down and runs the check
on it, answers the rate's box by its close box, looks at findings and items (scrolled, then by
the arrow keys, and the long addresses of the households), resizes the window, runs the pending
scan (its box answered by Esc), picks a category, brings the sheets to the front from the menu,
corrects identity-card numbers from the right-click menu, closes the sheets from the toolbar and
opens the record page of a menu entry. After each step it asserts what the clerk sees (captions,
rows, boxes) and keeps a
screenshot, step-NN-name.png, in the output directory. At the end it stops the server with
Ctrl-C and checks that it exits cleanly.

Every wait polls the page (WebDriverWait); nothing sleeps a fixed time.

usage: ui_session_browser_test.py DORVEX OUTDIR
Exit 77 (skipped) when Chromium or its driver is not installed.
"""
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
from http.server import BaseHTTPRequestHandler, HTTPServer

TODAY = "2026-12-21"
PERSONS = "300"
WAIT = 10  # seconds a step may take to show its outcome
RUN_WAIT = 60  # the same for the check, which runs every item of the batch
SKIP = 77


def find_browser():
    for chromium in ("/usr/bin/chromium", shutil.which("chromium") or ""):
        if chromium and os.access(chromium, os.X_OK):
            break
    else:
        return None, None
    driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    return (chromium, driver) if os.access(driver, os.X_OK) else (None, None)


CHROMIUM, CHROMEDRIVER = find_browser()
if CHROMIUM is None:
    print("skipped: chromium and chromium-driver are not installed")
    sys.exit(SKIP)

from selenium import webdriver  # noqa: E402  (only once the browser is known to be there)
from selenium.common.exceptions import NoSuchElementException  # noqa: E402
from selenium.common.exceptions import StaleElementReferenceException  # noqa: E402
from selenium.common.exceptions import TimeoutException  # noqa: E402
from selenium.webdriver import ActionChains  # noqa: E402
from selenium.webdriver.chrome.options import Options  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

# The page's own view of itself, read in one round trip: each window by its outer control's
# name, with the texts of its controls and the rows its DataWindows draw.
SNAPSHOT_JS = r"""
const out = {windows: {}, box: null, popup: null, status: ''};
for (const win of document.querySelectorAll('#desktop > .win')) {
  const outer = win.querySelector('[id]');
  if (!outer) continue;
  const controls = {};
  for (const el of win.querySelectorAll('[id]')) {
    if (el === outer) continue;
    const rows = [...el.querySelectorAll('[data-row]')].map((r) => ({
      row: Number(r.dataset.row), selected: r.hasAttribute('data-selected'),
      cells: [...r.querySelectorAll('.t')]
        .sort((a, b) => parseFloat(a.style.left) - parseFloat(b.style.left))
        .map((c) => c.textContent.trim())}));
    controls[el.id] = {text: el.innerText.trim(), rows,
                       width: el.getBoundingClientRect().width,
                       height: el.getBoundingClientRect().height};
  }
  const box = outer.getBoundingClientRect();
  out.windows[outer.id] = {id: Number(win.dataset.window), controls,
                           width: box.width, height: box.height};
}
const box = document.querySelector('#boxlayer .box');
if (box) {
  // The renderer's drawing: the caption's text first, then the lines of the message.
  const texts = [...box.querySelectorAll('.t')].filter((t) => !t.closest('button'))
    .map((t) => t.textContent);
  out.box = {title: texts[0] || '', text: texts.slice(1).join('\n'),
             buttons: [...box.querySelectorAll('button[data-button]')].map((b) => b.textContent)};
}
const popup = document.querySelector('#popup');
if (popup) out.popup = [...popup.querySelectorAll('[data-item]')].map((i) => ({
  item: i.dataset.item, text: i.textContent.trim(), disabled: i.hasAttribute('data-disabled')}));
out.status = document.getElementById('status').textContent;
return out;
"""


class Session:
    def __init__(self, dorvex, out):
        self.dorvex = dorvex
        self.out = out
        self.work = tempfile.mkdtemp(prefix="ui-session-")
        self.db = os.path.join(self.work, "community.db")
        self.server = None
        self.servers = []
        self.driver = None
        self.step_no = 0

    # --- setting up -----------------------------------------------------------------------
    def seed(self):
        subprocess.run([self.dorvex, "seed", "--db", self.db, "--persons", PERSONS, "--seed", "1",
                        "--today", TODAY], check=True, stdout=subprocess.DEVNULL)
        # The clerk's correction needs numbers to correct among the records the pending window
        # shows: every pending person's 18-character number ends in a lowercase x.
        with sqlite3.connect(self.db) as c:
            c.execute("UPDATE tc_ge_personinfo SET idcard = substr(idcard, 1, 17) || 'x'"
                      " WHERE issave IN (1, 2, 3) AND length(idcard) = 18")

    def start(self):
        self.server, self.address = self.serve()
        options = Options()
        options.binary_location = CHROMIUM
        for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                    "--window-size=1400,1000", "--lang=zh-CN"):
            options.add_argument(arg)
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.get(self.address)

    def serve(self):
        """Starts a dorvex ui on the database; its process and the address it printed."""
        server = subprocess.Popen(
            [self.dorvex, "ui", "--db", self.db, "--days", "7", "--today", TODAY],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.servers.append(server)
        line = server.stdout.readline()
        m = re.search(r"open (http://127\.0\.0\.1:\d+/#token=[0-9a-f]{64})", line)
        if not m:
            raise AssertionError("dorvex ui printed no address: %r %s"
                                 % (line, server.stderr.read()))
        return server, m.group(1)

    def stop(self):
        if self.driver is not None:
            self.driver.quit()
        for server in self.servers:
            if server.poll() is None:
                server.kill()
                server.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    # --- reading and waiting --------------------------------------------------------------
    def snapshot(self):
        return self.driver.execute_script(SNAPSHOT_JS)

    def until(self, what, test, wait=WAIT):
        """Polls the page until test(snapshot) gives a true value, and returns it."""
        last = {}

        def probe(_):
            last["snap"] = self.snapshot()
            return test(last["snap"])

        try:
            return WebDriverWait(self.driver, wait, poll_frequency=0.05).until(probe)
        except TimeoutException:
            snap = last.get("snap", {})
            raise AssertionError("the page never showed %s; it shows windows %s, box %s, "
                                 "status %r" % (what, sorted(snap.get("windows", {})),
                                                snap.get("box"), snap.get("status")))

    def shot(self, name):
        self.step_no += 1
        self.driver.save_screenshot(
            os.path.join(self.out, "step-%02d-%s.png" % (self.step_no, name)))

    # --- acting ---------------------------------------------------------------------------
    def element(self, window, control, row=None):
        css = "#desktop > .win[data-window='%d'] #%s" % (self.snapshot()["windows"][window]["id"],
                                                        control)
        if row is not None:
            css += " [data-row='%d']" % row
        return self.driver.find_element(By.CSS_SELECTOR, css)

    def press(self, what, find, act=None):
        """Clicks (or act()s on) the element find() gives. The page may draw it anew between
        finding and clicking (a poll's reply replaces what changed); then it is found again."""
        def attempt(_):
            el = find()
            if el is None:
                return False
            (act or (lambda e: e.click()))(el)
            return True

        try:
            WebDriverWait(self.driver, WAIT, poll_frequency=0.05,
                          ignored_exceptions=[StaleElementReferenceException,
                                              NoSuchElementException]).until(attempt)
        except TimeoutException:
            raise AssertionError("the page has no %s to click" % what)

    def click(self, window, control, row=None):
        self.press("%s.%s row %s" % (window, control, row),
                   lambda: self.element(window, control, row))

    def menu(self, title):
        def find():
            for b in self.driver.find_elements(By.CSS_SELECTOR, "#menu button"):
                if b.text == title:
                    return b
            return None

        self.press("module-menu entry %r" % title, find)

    def answer(self, button):
        self.press("box button %d" % button, lambda: self.driver.find_element(
            By.CSS_SELECTOR, "#boxlayer .box button[data-button='%d']" % button))


# --- what a clerk sees ------------------------------------------------------------------------
def rows(snap, window, control):
    w = snap["windows"].get(window)
    return w["controls"][control]["rows"] if w and control in w["controls"] else []


def text(snap, window, control):
    w = snap["windows"].get(window)
    return w["controls"][control]["text"] if w and control in w["controls"] else None


def row_with(snap, window, control, cell):
    for r in rows(snap, window, control):
        if cell in r["cells"]:
            return r
    return None


# The record list's caption: the check window counts failing records, the pending window
# pending ones.
CAPTION = re.compile(r"^【(.+)】(?:不合格记录|待办项目记录)：共(\d+)条$")


def caption(snap, window="w_dorvex"):
    w = snap["windows"].get(window)
    for c in (w["controls"].values() if w else []):
        m = CAPTION.match(c["text"])
        if m:
            return m.group(1), int(m.group(2))
    return None


def cards(snap, window):
    """The identity-card numbers among the cells of the window's record list."""
    found = []
    for r in rows(snap, window, "dw_content"):
        found += [c for c in r["cells"] if re.fullmatch(r"\d{17}[\dxX]", c)]
    return found


# --- the steps ----------------------------------------------------------------------------------
def reminder_box(s):
    box = s.until("the reminder's box", lambda p: p["box"])
    assert box["title"] == "待办事务提醒", box
    assert "待办" in box["text"], box
    assert box["buttons"][-1].strip() == "取消", box
    s.shot("reminder")
    # Not now: the clerk starts with the check. Esc answers as the box's cancel button, and the
    # pending window stays closed.
    s.driver.find_element(By.TAG_NAME, "body").send_keys(Keys.ESCAPE)
    snap = s.until("the reminder answered", lambda p: p["box"] is None and p)
    assert "w_waitdeal" not in snap["windows"], snap["windows"]


def second_session(s):
    """A second dorvex ui in the same browser: both tabs work, the first also after a reload, and
    a server of another program on 127.0.0.1 that the browser visits receives neither secret."""
    other, address = s.serve()
    first = s.driver.current_window_handle
    s.driver.switch_to.new_window("tab")
    s.driver.get(address)
    s.until("the second session's reminder", lambda p: p["box"])
    s.shot("second-session")
    s.answer(2)
    s.until("the second session's box answered", lambda p: p["box"] is None and not p["status"])

    seen = []

    class Recorder(BaseHTTPRequestHandler):
        def do_GET(self):
            seen.append(self.path + "\n" + str(self.headers))
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.end_headers()
            self.wfile.write(b"another program")

        def log_message(self, *args):
            pass

    recorder = HTTPServer(("127.0.0.1", 0), Recorder)
    serving = threading.Thread(target=recorder.serve_forever, daemon=True)
    serving.start()
    try:
        s.driver.get("http://127.0.0.1:%d/" % recorder.server_port)
        WebDriverWait(s.driver, WAIT, poll_frequency=0.05).until(lambda _: seen)
    finally:
        recorder.shutdown()
        recorder.server_close()
    for secret in (s.address, address):
        secret = secret.split("#token=")[1]
        leaked = [r.split("\n")[0] for r in seen if secret in r]
        assert not leaked, "another program on 127.0.0.1 received a secret with %s" % leaked
    assert all("cookie:" not in r.lower() for r in seen), "another program received a cookie"

    s.driver.close()
    other.send_signal(signal.SIGINT)
    other.wait(timeout=WAIT)
    s.driver.switch_to.window(first)
    s.driver.refresh()
    s.until("the first session after its reload",
            lambda p: "w_main" in p["windows"] and p["box"] is None and not p["status"])
    assert "token" not in s.driver.current_url, s.driver.current_url


def open_check_window(s):
    s.menu("数据质量检查")
    snap = s.until("the check window's items",
                   lambda p: len(rows(p, "w_dorvex", "dw_head")) > 5 and p)
    assert row_with(snap, "w_dorvex", "dw_head", "人口基本信息"), rows(snap, "w_dorvex", "dw_head")
    s.shot("check-window")


def click_check(s):
    s.click("w_dorvex", "cb_check")
    snap = s.until("the batch window", lambda p: "w_selectpc" in p["windows"] and p)
    s.shot("select-batch")
    s.batches = snap


def confirm_batch(s):
    # The window offers the newest batch in its drop-down; the clerk opens the list and picks
    # batch 1 instead.
    snap = s.batches
    offered = re.search(r"第(\d+)批", text(snap, "w_selectpc", "dw_1") or "")
    assert offered, "w_selectpc offers no batch: %s" % snap["windows"]["w_selectpc"]
    assert offered.group(1) != "1", "the newest batch is batch 1: nothing to pick"
    assert text(snap, "w_selectpc", "cb_ok") == "确定", snap["windows"]["w_selectpc"]
    win = "#desktop > .win[data-window='%d']" % snap["windows"]["w_selectpc"]["id"]

    # The row's focus rectangle lies over the cell: the click goes where the cell is. The list
    # opens over the cell once the click's reply is in.
    s.press("the batch's drop-down cell", lambda: s.element("w_selectpc", "dw_1", 1)
            .find_element(By.CSS_SELECTOR, "[data-dropdown]"),
            lambda cell: ActionChains(s.driver).move_to_element(cell).click().perform())
    try:
        listed = WebDriverWait(s.driver, WAIT, poll_frequency=0.05).until(
            lambda d: d.find_elements(By.CSS_SELECTOR, win + " select.dropdown"))[0]
    except TimeoutException:
        raise AssertionError("the batch's drop-down list never opened")
    texts = [o.text for o in listed.find_elements(By.TAG_NAME, "option")]
    assert texts == ["第%d批" % n for n in range(1, len(texts) + 1)], texts
    assert "第%s批" % offered.group(1) in texts, texts
    s.press("batch 1 in the list", lambda: s.driver.find_element(
        By.CSS_SELECTOR, win + " select.dropdown").find_element(By.XPATH, "option[.='第1批']"))
    s.until("batch 1 chosen", lambda p: text(p, "w_selectpc", "dw_1") == "第1批"
            and not s.driver.find_elements(By.CSS_SELECTOR, win + " select.dropdown"))
    s.shot("batch-1-chosen")
    s.click("w_selectpc", "cb_ok")
    s.until("the batch window closed", lambda p: "w_selectpc" not in p["windows"])


def rate_box(s):
    box = s.until("the rate's box", lambda p: p["box"] and p["box"]["text"].startswith("数据合格率为")
                  and p["box"], RUN_WAIT)
    assert box["title"] == "提示信息" and re.fullmatch(r"数据合格率为[\d.]+!", box["text"]), box
    s.shot("rate-box")
    # The box's close box answers it as its one button does.
    s.press("the box's close box", lambda: s.driver.find_element(
        By.CSS_SELECTOR, "#boxlayer .box [data-boxclose]"))
    snap = s.until("the rate's box answered", lambda p: p["box"] is None and p)
    assert box["text"] == "数据合格率为%s!" % text(snap, "w_dorvex", "sle_degree"), box


def narrowed_and_first_page(s):
    snap = s.until("the first item's records",
                   lambda p: caption(p) and rows(p, "w_dorvex", "dw_content") and p)
    items = rows(snap, "w_dorvex", "dw_head")
    assert items
    # Narrowed to the items with something to see: records that failed, or records in the
    # states 1 or 3 (columns: module, item, records, passed, state 1, state 3).
    for r in items:
        total, passed, state1, state3 = r["cells"][2:6]
        assert total != passed or state1 != "0" or state3 != "0", r
    title, count = caption(snap)
    assert title in items[0]["cells"], (title, items[0]["cells"])
    assert count > 0
    s.first_item = title
    # The run took batch 1, whose templates check none of the voter register's records (batch
    # 2's empty election type does): the register, first in the list, fails no template.
    assert title == "选民登记", title
    findings = [r["cells"][0] for r in rows(snap, "w_dorvex", "dw_detail") if r["cells"]]
    assert findings and "不符合数据检查模板" not in findings, findings
    s.shot("first-item")


def click_finding(s):
    snap = s.snapshot()
    findings = rows(snap, "w_dorvex", "dw_detail")
    assert len(findings) >= 2, findings
    before = caption(snap)
    s.click("w_dorvex", "dw_detail", findings[1]["row"])
    snap = s.until("the finding's records",
                   lambda p: any(r["selected"] and r["row"] == findings[1]["row"]
                                 for r in rows(p, "w_dorvex", "dw_detail")) and p)
    title, count = caption(snap)
    assert title == before[0] and count > 0, (before, caption(snap))
    assert rows(snap, "w_dorvex", "dw_content")
    # The finding's records start at their first row, wherever the clerk had scrolled.
    s.until("the finding's records from their first row",
            lambda p: first_row(p, "w_dorvex", "dw_content") == 1)
    s.shot("finding")


def first_row(snap, window, control):
    shown = rows(snap, window, control)
    return min(r["row"] for r in shown) if shown else None


def page_down_records(s):
    # The clerk scrolls the first item's records down by the wheel: the page shows later rows.
    def wheel(p):
        if (first_row(p, "w_dorvex", "dw_content") or 0) > 3:
            return True
        try:
            ActionChains(s.driver).scroll_from_origin(
                ScrollOrigin.from_element(s.element("w_dorvex", "dw_content")), 0, 100).perform()
        except (StaleElementReferenceException, NoSuchElementException):
            pass
        return False

    s.until("the records paged down", wheel)
    s.shot("records-paged-down")


def select_other_item(s):
    snap = s.snapshot()
    items = rows(snap, "w_dorvex", "dw_head")
    assert len(items) >= 3, items
    s.click("w_dorvex", "dw_head", items[1]["row"])
    snap = s.until("another item's records",
                   lambda p: caption(p) and caption(p)[0] != s.first_item and p)
    assert caption(snap)[0] in items[1]["cells"], (caption(snap), items[1]["cells"])
    # Other records start at their first row, wherever the clerk had scrolled the last ones.
    assert first_row(snap, "w_dorvex", "dw_content") == 1, rows(snap, "w_dorvex", "dw_content")
    s.shot("other-item")
    # The arrow keys move the item list's current row as a click on the next row does: the next
    # item opens; Home goes back to the first.
    s.driver.find_element(By.TAG_NAME, "body").send_keys(Keys.ARROW_DOWN)
    snap = s.until("the next item by the arrow key",
                   lambda p: caption(p) and caption(p)[0] in items[2]["cells"] and p)
    assert any(r["selected"] and r["row"] == items[2]["row"]
               for r in rows(snap, "w_dorvex", "dw_head")), rows(snap, "w_dorvex", "dw_head")
    assert first_row(snap, "w_dorvex", "dw_content") == 1
    s.driver.find_element(By.TAG_NAME, "body").send_keys(Keys.HOME)
    s.until("the first item by Home", lambda p: caption(p) and caption(p)[0] == s.first_item)
    s.shot("keys")


def long_addresses(s):
    # The households' addresses are long: the list's text columns are as wide as their values
    # (no cell cuts its text), the horizontal scroll bar showing the rest of the row.
    snap = s.snapshot()
    households = row_with(snap, "w_dorvex", "dw_head", "户籍信息")
    assert households, rows(snap, "w_dorvex", "dw_head")
    s.click("w_dorvex", "dw_head", households["row"])
    s.until("the households' records", lambda p: caption(p) and caption(p)[0] == "户籍信息"
            and rows(p, "w_dorvex", "dw_content"))
    cut = s.driver.execute_script(
        "return [...document.querySelectorAll('#dw_content [data-row] .t')]"
        ".filter((t) => t.scrollWidth > t.clientWidth + 1).map((t) => t.textContent)")
    s.shot("addresses")
    assert not cut, "cells cut their text: %s" % cut[:5]


def resize_window(s):
    # The check window fills the frame: the clerk sizes the frame by its grip, and the sheet's
    # layout follows.
    before = s.snapshot()["windows"]
    s.press("the frame's grip", lambda: s.driver.find_element(
        By.CSS_SELECTOR, "#desktop > .win[data-window='%d'] .grip" % before["w_main"]["id"]),
        lambda grip: ActionChains(s.driver).click_and_hold(grip).move_by_offset(150, 40)
        .release().perform())
    snap = s.until("the frame larger",
                   lambda p: p["windows"]["w_main"]["width"] > before["w_main"]["width"] + 100
                   and p)
    was, now = before["w_dorvex"]["controls"], snap["windows"]["w_dorvex"]["controls"]
    assert now["dw_content"]["width"] > was["dw_content"]["width"], (was, now)
    assert now["dw_head"]["width"] > was["dw_head"]["width"], (was, now)
    s.shot("resized")


def pending_scan(s):
    s.menu("待办事务")
    s.until("the pending window", lambda p: rows(p, "w_waitdeal", "dw_head"))
    s.shot("pending-window")
    s.click("w_waitdeal", "cb_check")
    box = s.until("the scan's total", lambda p: p["box"] and p["box"]["text"].startswith("待办数量为")
                  and p["box"], RUN_WAIT)
    s.shot("pending-total")
    # Esc answers the box as its close box would: its one button.
    s.driver.find_element(By.TAG_NAME, "body").send_keys(Keys.ESCAPE)
    snap = s.until("the categories", lambda p: p["box"] is None
                   and rows(p, "w_waitdeal", "dw_detail") and text(p, "w_waitdeal", "sle_degree")
                   and p)
    assert box["text"] == "待办数量为%s!" % text(snap, "w_waitdeal", "sle_degree"), box


def click_category(s):
    snap = s.snapshot()
    categories = [r for r in rows(snap, "w_waitdeal", "dw_detail")
                  if r["cells"] and "所有项目全部完成" not in r["cells"]]
    assert len(categories) >= 2, rows(snap, "w_waitdeal", "dw_detail")
    # The scan left the first category selected: the clerk picks the next one.
    picked = categories[1]
    count = int(picked["cells"][1])
    s.click("w_waitdeal", "dw_detail", picked["row"])
    snap = s.until("the category's records",
                   lambda p: caption(p, "w_waitdeal") and caption(p, "w_waitdeal")[1] == count
                   and p)
    assert len(rows(snap, "w_waitdeal", "dw_content")) >= min(count, 5), snap
    s.shot("category")


def menu_brings_a_sheet_up(s):
    # Opened from the menu while open, a window comes to the front: no second one.
    def on_top(name):
        def test(p):
            wins = s.driver.find_elements(By.CSS_SELECTOR, "#desktop > .win")
            named = [w for w in wins if w.find_elements(By.CSS_SELECTOR, ":scope > #" + name)]
            top = max(wins, key=lambda w: int(w.value_of_css_property("z-index") or 0))
            return len(named) == 1 and top == named[0]
        return test
    s.menu("数据质量检查")
    s.until("the check window in front", on_top("w_dorvex"))
    s.menu("待办事务")
    s.until("the pending window in front again", on_top("w_waitdeal"))
    assert s.snapshot()["status"] == ""


def correct_cards(s):
    snap = s.snapshot()
    person = row_with(snap, "w_waitdeal", "dw_head", "人口基本信息")
    assert person, rows(snap, "w_waitdeal", "dw_head")
    s.click("w_waitdeal", "dw_head", person["row"])
    snap = s.until("the persons' records with a lowercase x",
                   lambda p: caption(p, "w_waitdeal")
                   and caption(p, "w_waitdeal")[0] == "人口基本信息"
                   and any(c.endswith("x") for c in cards(p, "w_waitdeal")) and p)
    lowered = [c for c in cards(snap, "w_waitdeal") if c.endswith("x")]
    first = rows(snap, "w_waitdeal", "dw_content")[0]["row"]
    # Right-clicked 40, 10 pixels into the row: the menu opens with its corner at the mouse.
    at = {}

    def right_click(el):
        box = s.driver.execute_script("return arguments[0].getBoundingClientRect().toJSON()", el)
        at.update(x=box["left"] + 40, y=box["top"] + 10)
        ActionChains(s.driver).move_to_element_with_offset(
            el, int(40 - box["width"] / 2), int(10 - box["height"] / 2)).context_click().perform()

    s.press("a person's record", lambda: s.element("w_waitdeal", "dw_content", first), right_click)
    popup = s.until("the correction menu", lambda p: p["popup"])
    corner = s.driver.execute_script(
        "return document.getElementById('popup').getBoundingClientRect().toJSON()")
    assert abs(corner["left"] - at["x"]) <= 3 and abs(corner["top"] - at["y"]) <= 3, (corner, at)
    offered = {i["text"]: i for i in popup}
    assert "修改身份证号末位x为X" in offered and not offered["修改身份证号末位x为X"]["disabled"], popup
    s.shot("correction-menu")
    s.press("the correction", lambda: s.driver.find_element(
        By.CSS_SELECTOR, "#popup [data-item='m_sfzh_x']"))
    snap = s.until("the numbers corrected",
                   lambda p: p["popup"] is None and cards(p, "w_waitdeal")
                   and not any(c.endswith("x") for c in cards(p, "w_waitdeal")) and p)
    now = cards(snap, "w_waitdeal")
    assert all(c[:17] + "X" in now for c in lowered), (lowered, now)
    s.shot("corrected")


def toolbar_close(s):
    # The pending window's open left the toolbar with only its close button on: a greyed button
    # sends nothing, the close button closes the active sheet and then the one below it.
    s.driver.execute_script(
        "window.actsSent = 0; const send = window.fetch;"
        "window.fetch = (url, init) => { if (url === '/act') window.actsSent++;"
        " return send(url, init); };")
    snap = s.snapshot()
    assert text(snap, "w_main", "p_add") == "增加", snap["windows"]["w_main"]["controls"]
    assert text(snap, "w_main", "p_close") == "关闭", snap["windows"]["w_main"]["controls"]
    s.click("w_main", "p_add")
    assert s.driver.execute_script("return window.actsSent") == 0, "a greyed button sent a click"
    s.shot("toolbar")
    s.click("w_main", "p_close")
    s.until("the pending window closed",
            lambda p: "w_waitdeal" not in p["windows"] and "w_dorvex" in p["windows"])
    s.click("w_main", "p_close")
    snap = s.until("the check window closed", lambda p: "w_dorvex" not in p["windows"] and p)
    assert s.driver.execute_script("return window.actsSent") == 2
    assert snap["status"] == "", snap["status"]
    s.shot("sheets-closed")


def other_menu_entries(s):
    # A record type's entry opens its record page with its rows; an entry with nothing to open
    # says so in the client's box.
    s.menu("楼房信息")
    snap = s.until("the buildings' page", lambda p: len(rows(p, "w_records", "dw_1")) > 5 and p)
    assert "w_dorvex" not in snap["windows"], snap["windows"]
    s.shot("record-page")
    s.menu("社会服务统计")
    box = s.until("the box of an entry that opens nothing", lambda p: p["box"])
    assert box["text"] == "该菜单项没有可以打开的窗口！", box
    assert s.snapshot()["status"] == ""
    s.driver.find_element(By.TAG_NAME, "body").send_keys(Keys.ESCAPE)
    s.until("the box answered", lambda p: p["box"] is None)


def server_ends(s):
    s.server.send_signal(signal.SIGINT)
    try:
        rc = s.server.wait(timeout=WAIT)
    except subprocess.TimeoutExpired:
        raise AssertionError("dorvex ui did not end on Ctrl-C")
    err = s.server.stderr.read()
    assert rc == 0, "dorvex ui ended with %d: %s" % (rc, err)
    s.until("the session ended", lambda p: p["status"] == "会话已结束")
    s.shot("ended")


STEPS = [reminder_box, second_session, open_check_window, click_check, confirm_batch, rate_box,
         narrowed_and_first_page, page_down_records, click_finding, select_other_item,
         long_addresses, resize_window, pending_scan, click_category, menu_brings_a_sheet_up,
         correct_cards, toolbar_close, other_menu_entries, server_ends]


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    dorvex, out = sys.argv[1], sys.argv[2]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    s = Session(dorvex, out)
    try:
        s.seed()
        s.start()
        for step in STEPS:
            try:
                step(s)
            except Exception as e:
                s.shot("failed-" + step.__name__)
                print("FAIL %s: %s" % (step.__name__, e))
                return 1
            print("ok   " + step.__name__)
    finally:
        s.stop()
    print("screenshots in " + out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
