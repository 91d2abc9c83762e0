// The live page of dorvex ui: a thin view. Every decision stays in the server's windows; the page
// sends the person's actions and draws the windows and the box it is told of.
"use strict";

let version = -1;
// The secret comes in the address's fragment, which the browser never sends, and stays with this
// tab so that a reload finds it: each request of the protocol carries it in a header. A cookie
// would reach every server on 127.0.0.1, whatever its port.
const secret = (() => {
  const m = /^#token=([0-9a-f]{64})$/.exec(location.hash);
  if (m) {
    sessionStorage.setItem("dorvex_token", m[1]);
    history.replaceState(null, "", location.pathname);
  }
  return sessionStorage.getItem("dorvex_token") || "";
})();
const desktop = document.getElementById("desktop");
const statusLine = document.getElementById("status");
const menuBar = document.getElementById("menu");
const shown = new Map();  // window id -> its element on the desktop

function apply(changes) {
  if (!changes || typeof changes.version !== "number") return;
  // A poll answered while a script ran can arrive after the reply of the action that ended it:
  // drawing it would put back what the page has already left (a box not yet shown, say).
  if (changes.version < version) return;
  if (changes.menu) drawMenu(changes.menu);
  const listed = new Set();
  let stale = false;  // a fragment found no element: the whole drawing is asked for again
  const modal = changes.box !== null || changes.windows.some((w) => w.modal);
  for (const w of changes.windows) {
    listed.add(w.id);
    let el = shown.get(w.id);
    if (!el) {
      el = document.createElement("div");
      el.className = "win";
      el.dataset.window = w.id;
      desktop.appendChild(el);
      shown.set(w.id, el);
    }
    if (typeof w.html === "string") {
      el.innerHTML = w.html;
    } else if (w.controls && !replaceControls(el, w.controls)) {
      stale = true;
    }
    el.style.left = w.left + "px";
    el.style.top = w.top + "px";
    el.classList.toggle("covered", modal && !w.modal);
  }
  for (const [id, el] of shown) {
    if (!listed.has(id)) { el.remove(); shown.delete(id); }
  }
  drawBox(changes.box);
  if ("popup" in changes) drawPopup(changes.popup);
  decorate(changes.windows);
  if (changes.ended) statusLine.textContent = "会话已结束";
  version = stale ? -1 : Math.max(version, changes.version);
}

// Each fragment is the new outer HTML of the element with that id inside the window. An id the
// page lacks means the page is behind: it asks for the whole window again.
function replaceControls(el, controls) {
  let all = true;
  for (const [id, html] of Object.entries(controls)) {
    const old = el.querySelector("#" + CSS.escape(id));
    if (old) old.outerHTML = html; else all = false;
  }
  return all;
}

// Every reply carries the menu: it is drawn again only when it changed, so that a button the
// person is pressing is not swapped for a copy between the press and the release.
function drawMenu(entries) {
  const key = JSON.stringify(entries);
  if (menuBar.dataset.key === key) return;
  menuBar.dataset.key = key;
  menuBar.replaceChildren();
  for (const e of entries) {
    const b = document.createElement("button");
    b.textContent = e.title;
    b.addEventListener("click", () => act({ do: "menu", entry: e.entry }));
    menuBar.appendChild(b);
  }
}

// The box is the renderer's drawing, placed on the desktop over its owner; its buttons carry
// the numbers the script counts them by.
function drawBox(box) {
  let layer = document.getElementById("boxlayer");
  if (!box) { if (layer) layer.remove(); return; }
  if (!layer) { layer = document.createElement("div"); layer.id = "boxlayer"; desktop.appendChild(layer); }
  const key = JSON.stringify(box);
  if (layer.dataset.key === key) return;
  layer.dataset.key = key;
  const el = document.createElement("div");
  el.className = "box";
  el.setAttribute("role", "alertdialog");
  el.innerHTML = box.html || "";
  layer.replaceChildren(el);
  const chosen = el.querySelector("button[data-default]");
  if (chosen) setTimeout(() => chosen.focus(), 0);
}

// A popped-up menu: its items as the server lists them, depth-first, a submenu's items indented
// under their item. A layer over the desktop takes every click while it waits: a click outside
// the menu dismisses it.
function drawPopup(popup) {
  let layer = document.getElementById("popuplayer");
  if (!popup) { if (layer) layer.remove(); return; }
  const key = JSON.stringify(popup);
  if (layer && layer.dataset.key === key) return;
  if (!layer) {
    layer = document.createElement("div");
    layer.id = "popuplayer";
    layer.addEventListener("click", (ev) => {
      const item = ev.target.closest("#popup [data-item]");
      if (!item) { if (!ev.target.closest("#popup")) act({ do: "popup", item: "" }); return; }
      if (item.hasAttribute("data-disabled") || item.classList.contains("sep")) return;
      act({ do: "popup", item: item.dataset.item });
    });
    layer.addEventListener("contextmenu", (ev) => { ev.preventDefault(); act({ do: "popup", item: "" }); });
    desktop.appendChild(layer);
  }
  layer.dataset.key = key;
  const menu = document.createElement("div");
  menu.id = "popup";
  menu.setAttribute("role", "menu");
  menu.style.left = popup.x + "px";
  menu.style.top = popup.y + "px";
  for (const it of popup.items) {
    const row = document.createElement("div");
    row.dataset.item = it.item;
    if (it.separator) {
      row.className = "sep";
    } else {
      row.style.paddingLeft = 18 + 14 * it.depth + "px";
      row.setAttribute("role", "menuitem");
      row.textContent = it.text.replace(/&(.)/g, "$1");
    }
    if (!it.enabled) row.setAttribute("data-disabled", "");
    menu.appendChild(row);
  }
  layer.replaceChildren(menu);
}

async function act(action) {
  action.since = version;
  try {
    const res = await fetch("/act", {
      method: "POST", headers: { "Content-Type": "application/json", "X-Dorvex-Token": secret },
      body: JSON.stringify(action),
    });
    const reply = await res.json();
    statusLine.textContent = reply.ok ? "" : reply.error;
    apply(reply);
    return reply;
  } catch (e) {
    statusLine.textContent = "服务器没有回答";
  }
}

// The control an event lands on: the innermost element the renderer named inside the window,
// never the window's own box.
function controlAt(target, win) {
  const el = target.closest("[id]");
  if (!el || !win.contains(el) || el === win.querySelector("[id]")) return null;
  return el;
}

// A DataWindow control is drawn with its rows or its scroll bar marked.
function isDataWindow(el) {
  return el !== null && el.querySelector("[data-row],[data-vscroll]") !== null;
}

function rowAt(target, control) {
  const row = target.closest("[data-row]");
  return row && control.contains(row) ? Number(row.dataset.row) : 0;
}

function target(win, control) {
  return { window: Number(win.dataset.window), control: control.id };
}

// Where the pointer is, in whole pixels from the control's top left: a script pops its menu
// there.
function pointer(ev, control) {
  const box = control.getBoundingClientRect();
  return { x: Math.max(0, Math.round(ev.clientX - box.left)), y: Math.max(0, Math.round(ev.clientY - box.top)) };
}

// The first row the list shows and how many it shows whole (the last one may show in part).
function rowsShown(control) {
  const rows = [...control.querySelectorAll("[data-row]")].map((r) => Number(r.dataset.row));
  if (rows.length === 0) return { first: 1, page: 1 };
  return { first: Math.min(...rows), page: Math.max(rows.length - 1, 1) };
}

let scrolling = false;  // one scroll at a time: wheel events that come meanwhile are dropped
function scrollBy(win, control, rows) {
  if (scrolling) return;
  const row = Math.max(1, rowsShown(control).first + rows);
  scrolling = true;
  act({ do: "scroll", ...target(win, control), row }).finally(() => { scrolling = false; });
}

desktop.addEventListener("click", (ev) => {
  const win = ev.target.closest(".win");
  if (!win) return;
  const control = controlAt(ev.target, win);
  if (ev.target.closest("[data-close]")) { act({ do: "close", window: Number(win.dataset.window) }); return; }
  if (!control) return;
  // A greyed button takes no click, as on the platform.
  if (control.hasAttribute("data-disabled")) return;
  const closeMark = ev.target.closest("[data-closetab]");
  if (closeMark) { act({ do: "closetab", ...target(win, control), index: Number(closeMark.dataset.closetab) }); return; }
  const header = ev.target.closest("[data-tab]");
  if (header) { act({ do: "tab", ...target(win, control), index: Number(header.dataset.tab) }); return; }
  const arrow = ev.target.closest("[data-scroll]");
  if (arrow) { scrollBy(win, control, Number(arrow.dataset.scroll)); return; }
  if (ev.target.closest("[data-thumb]")) return;
  const track = ev.target.closest("[data-vscroll]");
  if (track) {
    // A click on the track pages towards the click: above the thumb up, below it down.
    const thumb = track.parentElement.querySelector("[data-thumb]");
    if (!thumb) return;
    const up = ev.clientY < thumb.getBoundingClientRect().top;
    scrollBy(win, control, (up ? -1 : 1) * rowsShown(control).page);
    return;
  }
  if (control.hasAttribute("data-edit")) { openEdit(win, control); return; }
  const action = { do: "click", ...target(win, control) };
  if (isDataWindow(control)) {
    Object.assign(action, { row: rowAt(ev.target, control) }, pointer(ev, control));
    keyList = target(win, control);
  }
  const cell = action.row > 0 ? dropDownAt(ev, control, action.row) : null;
  const clicked = act(action);
  // The click comes first, as on the platform; the list opens over the cell as drawn after it.
  if (cell) {
    clicked.then((reply) => { if (reply && reply.ok) openDropDown(win, control.id, action.row, cell.dataset.column); });
  }
});

desktop.addEventListener("dblclick", (ev) => {
  const win = ev.target.closest(".win");
  const control = win && controlAt(ev.target, win);
  if (!isDataWindow(control)) return;
  act({ do: "dblclick", ...target(win, control), row: rowAt(ev.target, control), ...pointer(ev, control) });
});

desktop.addEventListener("contextmenu", (ev) => {
  const win = ev.target.closest(".win");
  const control = win && controlAt(ev.target, win);
  if (!isDataWindow(control)) return;
  ev.preventDefault();
  act({ do: "rclick", ...target(win, control), row: rowAt(ev.target, control), ...pointer(ev, control) });
});

desktop.addEventListener("wheel", (ev) => {
  const win = ev.target.closest(".win");
  const control = win && controlAt(ev.target, win);
  if (!isDataWindow(control) || ev.deltaY === 0) return;
  ev.preventDefault();
  // Three rows a notch, as the system scrolls a list.
  scrollBy(win, control, ev.deltaY > 0 ? 3 : -3);
}, { passive: false });

// A single-line edit takes text in an input of the page's own laid over it: Enter or leaving
// it sends the text, Escape leaves the edit as it was.
function openEdit(win, control) {
  if (win.querySelector("input.edit")) return;
  const input = document.createElement("input");
  input.className = "edit";
  input.value = control.textContent;
  const at = control.getBoundingClientRect(), origin = win.getBoundingClientRect();
  Object.assign(input.style, {
    left: at.left - origin.left + "px", top: at.top - origin.top + "px",
    width: at.width + "px", height: at.height + "px",
  });
  let done = false;
  const finish = (send) => {
    if (done) return;
    done = true;
    input.remove();
    if (send) act({ do: "type", ...target(win, control), text: input.value });
  };
  input.addEventListener("keydown", (ev) => {
    if (ev.key === "Enter") { ev.preventDefault(); finish(true); }
    if (ev.key === "Escape") { ev.preventDefault(); finish(false); }
  });
  input.addEventListener("blur", () => finish(true));
  win.appendChild(input);
  input.focus();
  input.select();
}

// The drop-down cell of `row` under the pointer. The row's focus rectangle is drawn over its
// cells, so the cell is found by where it lies rather than by what the click landed on.
function dropDownAt(ev, control, row) {
  for (const cell of control.querySelectorAll(`[data-row="${row}"] [data-dropdown]`)) {
    const r = cell.getBoundingClientRect();
    if (ev.clientX >= r.left && ev.clientX < r.right && ev.clientY >= r.top && ev.clientY < r.bottom) return cell;
  }
  return null;
}

// A drop-down column's list: a list of the page's own over the cell, holding the choices the
// renderer lists for the column, the cell's current one chosen. Picking one (a click, or Enter)
// sends it as the person's entry; Escape or leaving the list closes it unchanged.
function openDropDown(win, id, row, column) {
  const old = win.querySelector("select.dropdown");
  if (old) old.remove();
  const control = win.querySelector("#" + CSS.escape(id));
  const named = `[data-dropdown][data-column="${CSS.escape(column)}"]`;
  const cell = control && control.querySelector(`[data-row="${row}"] ${named}`);
  const holder = control && control.querySelector(named + "[data-choices]");
  if (!cell || !holder) return;
  let choices;
  try { choices = JSON.parse(holder.dataset.choices); } catch (e) { return; }
  if (!Array.isArray(choices) || choices.length === 0) return;
  const select = document.createElement("select");
  select.className = "dropdown";
  select.size = Math.max(2, Math.min(choices.length, 8));
  const current = cell.textContent.trim();
  for (const [data, display] of choices) {
    const option = document.createElement("option");
    option.value = data;
    option.textContent = display;
    option.selected = display === current;
    select.appendChild(option);
  }
  const at = cell.getBoundingClientRect(), origin = win.getBoundingClientRect();
  Object.assign(select.style, {
    left: at.left - origin.left + "px", top: at.top - origin.top + "px", minWidth: at.width + "px",
  });
  let done = false;
  const finish = (send) => {
    if (done) return;
    done = true;
    select.remove();
    if (send && select.selectedIndex >= 0) {
      act({ do: "edit", window: Number(win.dataset.window), control: id, row, column, data: select.value });
    }
  };
  // A press on an option selects it: letting go picks it. A press on the list's scroll bar
  // (right of its client area) only scrolls.
  select.addEventListener("mouseup", (ev) => {
    const r = select.getBoundingClientRect();
    if (ev.clientX - r.left - select.clientLeft < select.clientWidth) finish(true);
  });
  select.addEventListener("keydown", (ev) => {
    if (ev.key === "Enter") { ev.preventDefault(); ev.stopPropagation(); finish(true); }
    if (ev.key === "Escape") { ev.preventDefault(); finish(false); }
  });
  select.addEventListener("blur", () => finish(false));
  win.appendChild(select);
  select.focus();
}

// Enter answers a waiting box with its default button, wherever the focus is; Esc answers it as
// its close box does (the server knows which button that is).
document.addEventListener("keydown", (ev) => {
  if (!document.querySelector("#boxlayer .box")) return;
  if (ev.key === "Escape") {
    ev.preventDefault();
    act({ do: "answer", cancel: true });
    return;
  }
  if (ev.key !== "Enter" || document.activeElement?.closest?.("#boxlayer button")) return;
  const chosen = document.querySelector("#boxlayer button[data-default]");
  if (!chosen) return;
  ev.preventDefault();
  act({ do: "answer", button: Number(chosen.dataset.button) });
});

document.addEventListener("click", (ev) => {
  if (ev.target.closest("#boxlayer [data-boxclose]")) { act({ do: "answer", cancel: true }); return; }
  const b = ev.target.closest("#boxlayer button[data-button]");
  if (b) act({ do: "answer", button: Number(b.dataset.button) });
});

// The keys that move a list's current row act on the list the person clicked last; the server
// moves it as a click on the new row would.
let keyList = null;  // { window, control }
const rowKeys = { ArrowUp: "up", ArrowDown: "down", PageUp: "pageup", PageDown: "pagedown", Home: "home", End: "end" };
document.addEventListener("keydown", (ev) => {
  const key = rowKeys[ev.key];
  if (!key || !keyList || document.querySelector("#boxlayer, #popuplayer")) return;
  if (document.activeElement?.closest?.("input, select, textarea")) return;
  const win = desktop.querySelector(`.win[data-window="${keyList.window}"]`);
  const control = win && win.querySelector("#" + CSS.escape(keyList.control));
  if (!control || win.classList.contains("covered")) return;
  ev.preventDefault();
  act({ do: "key", ...keyList, key, page: rowsShown(control).page });
});

// After each drawing: windows stack in the order listed (the active sheet last, on top), and a
// window the person may size gets the page's grip at its lower right.
function decorate(windows) {
  windows.forEach((w, i) => {
    const el = shown.get(w.id);
    if (el) el.style.zIndex = String(i + 1);
  });
  for (const el of shown.values()) {
    const box = el.querySelector("[data-resizable]");
    let grip = el.querySelector(":scope > .grip");
    if (!box) { if (grip) grip.remove(); continue; }
    if (!grip) { grip = document.createElement("div"); grip.className = "grip"; el.appendChild(grip); grip.addEventListener("pointerdown", (ev) => dragGrip(ev, el)); }
    grip.style.left = box.offsetLeft + box.offsetWidth - 13 + "px";
    grip.style.top = box.offsetTop + box.offsetHeight - 13 + "px";
  }
}

// Dragging the grip shows the new outline; letting go sends one resize, in pixels.
function dragGrip(ev, win) {
  ev.preventDefault();
  const box = win.querySelector("[data-resizable]");
  const x0 = ev.clientX, y0 = ev.clientY, w0 = box.offsetWidth, h0 = box.offsetHeight;
  const outline = document.createElement("div");
  outline.className = "outline";
  Object.assign(outline.style, { left: box.offsetLeft + "px", top: box.offsetTop + "px", width: w0 + "px", height: h0 + "px" });
  win.appendChild(outline);
  const size = (e) => [Math.max(w0 + e.clientX - x0, 1), Math.max(h0 + e.clientY - y0, 1)];
  const move = (e) => { const [w, h] = size(e); outline.style.width = w + "px"; outline.style.height = h + "px"; };
  const up = (e) => {
    document.removeEventListener("pointermove", move);
    document.removeEventListener("pointerup", up);
    outline.remove();
    const [width, height] = size(e);
    if (width !== w0 || height !== h0) act({ do: "resize", window: Number(win.dataset.window), width, height });
  };
  document.addEventListener("pointermove", move);
  document.addEventListener("pointerup", up);
}

async function poll() {
  for (;;) {
    try {
      const res = await fetch("/changes?wait=1&since=" + version, { headers: { "X-Dorvex-Token": secret } });
      if (!res.ok) { statusLine.textContent = "拒绝: " + res.status; return; }
      const changes = await res.json();
      apply(changes);
      if (changes.ended) return;
    } catch (e) {
      statusLine.textContent = "服务器没有回答";
      await new Promise((r) => setTimeout(r, 1000));
    }
  }
}

poll();
