// The live page of dorvex ui: a thin view. Every decision stays in the server's windows; the page
// sends the person's actions and draws the windows and the box it is told of.
"use strict";

let version = -1;
const desktop = document.getElementById("desktop");
const statusLine = document.getElementById("status");
const menuBar = document.getElementById("menu");
const shown = new Map();  // window id -> its element on the desktop

const LABELS = {
  "OK!": ["确定"], "OKCancel!": ["确定", "取消"], "YesNo!": ["是(Y)", "否(N)"],
  "YesNoCancel!": ["是(Y)", "否(N)", "取消"], "RetryCancel!": ["重试(R)", "取消"],
  "AbortRetryIgnore!": ["终止(A)", "重试(R)", "忽略(I)"],
};

function apply(changes) {
  if (!changes || typeof changes.version !== "number") return;
  if (changes.menu) drawMenu(changes.menu);
  const listed = new Set();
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
    if (typeof w.html === "string") el.innerHTML = w.html;
    el.style.left = w.left + "px";
    el.style.top = w.top + "px";
    el.classList.toggle("covered", modal && !w.modal);
  }
  for (const [id, el] of shown) {
    if (!listed.has(id)) { el.remove(); shown.delete(id); }
  }
  drawBox(changes.box);
  if (changes.ended) statusLine.textContent = "会话已结束";
  version = Math.max(version, changes.version);
}

function drawMenu(entries) {
  menuBar.replaceChildren();
  for (const e of entries) {
    const b = document.createElement("button");
    b.textContent = e.title;
    b.addEventListener("click", () => act({ do: "menu", entry: e.entry }));
    menuBar.appendChild(b);
  }
}

function drawBox(box) {
  let layer = document.getElementById("boxlayer");
  if (!box) { if (layer) layer.remove(); return; }
  if (!layer) { layer = document.createElement("div"); layer.id = "boxlayer"; document.body.appendChild(layer); }
  const key = JSON.stringify(box);
  if (layer.dataset.key === key) return;
  layer.dataset.key = key;
  const el = document.createElement("div");
  el.className = "box";
  el.setAttribute("role", "alertdialog");
  const cap = document.createElement("div"); cap.className = "cap"; cap.textContent = box.title;
  const txt = document.createElement("div"); txt.className = "txt"; txt.textContent = box.text.replace(/\r\n/g, "\n");
  const btns = document.createElement("div"); btns.className = "btns";
  (LABELS[box.buttons] || ["确定"]).forEach((label, i) => {
    const b = document.createElement("button");
    b.textContent = label;
    b.addEventListener("click", () => act({ do: "answer", button: i + 1 }));
    btns.appendChild(b);
    if (i + 1 === box.default) setTimeout(() => b.focus(), 0);
  });
  el.append(cap, txt, btns);
  layer.replaceChildren(el);
}

async function act(action) {
  action.since = version;
  try {
    const res = await fetch("/act", {
      method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(action),
    });
    const reply = await res.json();
    statusLine.textContent = reply.ok ? "" : reply.error;
    apply(reply);
  } catch (e) {
    statusLine.textContent = "服务器没有回答";
  }
}

// A click lands on the innermost control the renderer named; its window is the element around.
desktop.addEventListener("click", (ev) => {
  const win = ev.target.closest(".win");
  if (!win) return;
  let el = ev.target.closest("[id]");
  if (!el || !win.contains(el)) return;
  const outer = win.querySelector("[id]");
  if (el === outer) return;
  act({ do: "click", window: Number(win.dataset.window), control: el.id });
});

async function poll() {
  for (;;) {
    try {
      const res = await fetch("/changes?wait=1&since=" + version);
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
