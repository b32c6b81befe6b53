// The rooms the user may reach, one card each, in the venue file's order.
import { el } from "./dom.js";
import { t, timeText } from "./i18n.js";

export function stateText(room) {
  if (room.state === "paused" && room.pausedBy) return t("pausedBy", { user: room.pausedBy });
  return t(room.state in { linked: 1, unreachable: 1, paused: 1 } ? room.state : "unreachable");
}

export function roomCard(room, { showDrift, onOpen }) {
  const drift =
    showDrift && room.drift !== null && room.drift !== undefined
      ? el("span", {
          class: room.drift > 0 ? "drift drift-on" : "drift",
          "data-drift": room.drift,
          text: room.drift > 0 ? t("drift", { n: room.drift }) : t("noDrift"),
        })
      : null;
  const change = room.lastChange
    ? t("lastChange", { time: timeText(room.lastChange.time), user: room.lastChange.user })
    : t("noChange");
  return el(
    "button",
    {
      type: "button",
      class: "card",
      "data-room": room.name,
      "data-state": room.state,
      "aria-label": `${t("openRoom", { room: room.name })}: ${stateText(room)}`,
      onclick: () => onOpen(room.name),
    },
    el("span", { class: "card-name", text: room.name }),
    el("span", { class: `badge badge-${room.state}`, text: stateText(room) }),
    drift,
    el("span", { class: "card-change", text: change }),
  );
}

export function roomsView(list, session, options) {
  const who = el("p", {
    class: "who",
    text: t("signedIn", { user: session.user, role: t(`role_${session.role}`) }),
  });
  if (list.length === 0) return el("div", {}, who, el("p", { class: "empty", text: t("noRooms") }));
  return el("div", {}, who, el("div", { class: "cards" }, list.map((room) => roomCard(room, options))));
}
