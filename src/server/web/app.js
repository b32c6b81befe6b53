// The staff page: login, the rooms, one room; live through the events socket.
import * as api from "./api.js";
import { EventStream } from "./events.js";
import { language, setLanguage, t } from "./i18n.js";
import { loginView } from "./login.js";
import { RoomView } from "./room.js";
import { roomCard, roomsView } from "./rooms.js";

const $ = (id) => document.getElementById(id);
const view = $("view");

const page = {
  session: null, // {user, role}
  rooms: [],
  room: null, // the RoomView open, if any
  lastUser: "",
};

const events = new EventStream({
  onEvent: received,
  onLost: () => showConnection(t("connectionLost")),
  onWaiting: (s) => showConnection(t("reconnectIn", { s })),
  onBack: async () => {
    hideConnection();
    await refresh();
  },
});

api.whenExpired(() => {
  events.stop();
  hideConnection();
  const reopen = page.room ? page.room.name : "";
  page.session = null;
  showLogin(t("loginAgain"), reopen);
});

function showConnection(text) {
  const bar = $("connection");
  bar.textContent = text;
  bar.hidden = false;
}

function hideConnection() {
  $("connection").hidden = true;
}

let noticeTimer = 0;
function notify(text) {
  const notice = $("notice");
  notice.textContent = text;
  notice.hidden = false;
  clearTimeout(noticeTimer);
  noticeTimer = setTimeout(() => {
    notice.hidden = true;
  }, 6000);
}

// A modal question; resolves true for OK. The dialog's own buttons and Escape answer it.
function confirmDialog(question, okText) {
  const dialog = $("confirm");
  $("confirm-text").textContent = question;
  $("confirm-ok").textContent = okText || t("confirm");
  $("confirm-cancel").textContent = t("cancel");
  dialog.returnValue = "cancel";
  return new Promise((resolve) => {
    dialog.addEventListener("close", () => resolve(dialog.returnValue === "ok"), { once: true });
    dialog.showModal();
    $("confirm-cancel").focus();
  });
}

function renderHeader() {
  document.title = t("title");
  const lang = $("language");
  lang.textContent = t("switchTo");
  lang.setAttribute("aria-label", t("switchToLabel"));
  lang.setAttribute("lang", language() === "zh" ? "en" : "zh-CN");
  const logout = $("logout");
  logout.textContent = t("logout");
  logout.hidden = !page.session;
  const back = $("back");
  back.textContent = "‹ " + t("back");
  back.setAttribute("aria-label", t("backLabel"));
  back.hidden = !page.room;
  $("heading").textContent = page.room ? page.room.name : page.session ? t("rooms") : t("title");
}

function setView(node) {
  view.replaceChildren(node);
  renderHeader();
}

function showLogin(message = "", reopen = "") {
  page.room = null;
  page.rooms = [];
  setView(
    loginView({
      message,
      user: page.lastUser,
      onLoggedIn: async (session) => {
        page.session = session;
        page.lastUser = session.user;
        events.start();
        if (reopen) await openRoom(reopen);
        else await showRooms();
      },
    }),
  );
}

const mayManage = () => page.session && (page.session.role === "manager" || page.session.role === "installer");

function renderRooms() {
  setView(roomsView(page.rooms, page.session, { showDrift: mayManage(), onOpen: openRoom }));
}

async function showRooms() {
  page.room = null;
  try {
    page.rooms = (await api.rooms()).rooms || [];
  } catch (failure) {
    if (failure.status !== 401) notify(t("error", { detail: failure.detail || failure.message }));
    return;
  }
  if (!page.room) renderRooms();
}

async function openRoom(name) {
  const room = new RoomView(name, { role: page.session.role, confirm: confirmDialog, notify });
  page.room = room;
  setView(room.element);
  room.element.replaceChildren(document.createTextNode(t("loading")));
  try {
    await room.load();
  } catch (failure) {
    if (failure.status === 401) return;
    notify(t("error", { detail: failure.detail || failure.message }));
    await showRooms();
    return;
  }
  if (page.room === room) view.focus();
}

// After a reconnect or a change of language: everything the page shows, fetched again.
async function refresh() {
  if (!page.session) return;
  if (page.room) {
    try {
      await page.room.load();
    } catch (failure) {
      if (failure.status !== 401) notify(t("error", { detail: failure.detail || failure.message }));
    }
    renderHeader();
  } else {
    await showRooms();
  }
}

function received(event) {
  const room = page.rooms.find((r) => r.name === event.room);
  if (event.event === "state") {
    if (room) {
      room.state = event.state;
      room.pausedBy = event.pausedBy;
    }
    if (page.room && page.room.name === event.room) {
      const wasLinked = page.room.linked;
      page.room.stateChanged(event);
      // A room that has just linked has values to show now; one that dropped has none.
      if (wasLinked !== (event.state === "linked")) page.room.load().catch(() => {});
    }
  } else if (event.event === "change") {
    if (room) room.lastChange = { time: event.time, user: event.user };
    if (page.room && page.room.name === event.room) page.room.changed(event);
  } else if (event.event === "check") {
    if (room) {
      room.drift = event.drift;
      room.lastCheck = event.time;
    }
  }
  if (!page.room && page.session && room) updateCard(room);
}

// One card redrawn in place, so that a keyboard user keeps the focus.
function updateCard(room) {
  const old = view.querySelector(`[data-room="${CSS.escape(room.name)}"]`);
  if (!old) return;
  const card = roomCard(room, { showDrift: mayManage(), onOpen: openRoom });
  const focused = document.activeElement === old;
  old.replaceWith(card);
  if (focused) card.focus();
}

$("language").addEventListener("click", async () => {
  setLanguage(language() === "zh" ? "en" : "zh");
  renderHeader();
  if (!page.session) {
    const typed = view.querySelector("input[name=user]");
    if (typed) page.lastUser = typed.value;
    showLogin();
  } else await refresh();
});

$("logout").addEventListener("click", async () => {
  events.stop();
  hideConnection();
  try {
    await api.logout();
  } catch {
    // Logged out here either way: the token is gone from the page.
  }
  page.session = null;
  showLogin();
});

$("back").addEventListener("click", () => showRooms());

setLanguage(language());
showLogin();
