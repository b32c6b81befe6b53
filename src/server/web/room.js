// One room: a control for each field the role may set, in the console's page order, and for
// managers and installers the check, the history with restore, and the preset write.
import * as api from "./api.js";
import { FieldControl } from "./controls.js";
import { el } from "./dom.js";
import { language, t, timeText } from "./i18n.js";
import { stateText } from "./rooms.js";

export class RoomView {
  constructor(name, { role, confirm, notify }) {
    this.name = name;
    this.role = role;
    this.confirm = confirm;
    this.notify = notify;
    this.controls = new Map();
    this.element = el("div", { class: "room", "data-room-view": name });
  }

  async load() {
    const room = await api.roomOf(this.name);
    this.render(room);
    return room;
  }

  render(room) {
    this.controls.clear();
    this.stateBadge = el("span", { class: `badge badge-${room.state}`, text: stateText(room) });
    const fields = new Map((room.fields || []).map((field) => [field.name, field]));
    this.fields = fields;
    const settable = room.settable || {};
    const list = el("div", { class: "controls" });
    const linked = fields.size > 0;
    this.linked = linked;
    // In the console's page order; a room not linked lists no fields, so the role's order then.
    const shown = linked ? room.fields : Object.keys(settable).map((name) => ({ name }));
    for (const field of shown) {
      const range = settable[field.name];
      if (range) this.add(list, field, range);
    }
    const children = [el("div", { class: "room-state" }, this.stateBadge)];
    if (!linked) children.push(el("p", { class: "empty", text: t("notLinkedRoom") }));
    else if (this.controls.size === 0) children.push(el("p", { class: "empty", text: t("nothingSettable") }));
    children.push(list);
    if (this.role === "manager" || this.role === "installer") children.push(this.manageSection());
    this.element.replaceChildren(...children);
  }

  add(list, field, range) {
    const control = new FieldControl(
      field,
      range,
      async (code) => {
        const answer = await api.setFields(this.name, { [field.name]: code });
        const held = answer.fields && answer.fields[field.name];
        return held ? { code: held.code, text: held.text } : { code, text: String(code) };
      },
      range.texts,
    );
    this.controls.set(field.name, control);
    list.append(control.element);
  }

  // A change told by the events socket. Its text is the console's own (Chinese): in another
  // language the room's texts are fetched again, once for a burst of changes.
  changed(event) {
    const control = this.controls.get(event.field);
    if (!control) return;
    control.changed(event.code, event.text, event.user, event.time);
    if (language() !== "zh" && /[^\x00-\x7f]/.test(event.text || "")) {
      clearTimeout(this.textsTimer);
      this.textsTimer = setTimeout(() => this.refreshTexts().catch(() => {}), 50);
    }
  }

  async refreshTexts() {
    const room = await api.roomOf(this.name);
    for (const field of room.fields || []) {
      const control = this.controls.get(field.name);
      if (control) control.changed(field.code, field.text);
    }
  }

  stateChanged(room) {
    if (this.stateBadge) {
      this.stateBadge.className = `badge badge-${room.state}`;
      this.stateBadge.textContent = stateText(room);
    }
  }

  manageSection() {
    this.result = el("div", { class: "manage-result", "aria-live": "polite" });
    const button = (text, action) =>
      el("button", { type: "button", class: "secondary", text, onclick: (e) => this.run(e.currentTarget, action) });
    return el(
      "section",
      { class: "manage", "aria-label": t("manage") },
      el("h2", { text: t("manage") }),
      el(
        "div",
        { class: "manage-buttons" },
        button(t("check"), () => this.check()),
        button(t("history"), () => this.history()),
        button(t("writePreset"), () => this.writePreset()),
      ),
      this.result,
    );
  }

  async run(button, action) {
    button.disabled = true;
    this.result.replaceChildren(el("p", { class: "working", text: t("working") }));
    try {
      await action();
    } catch (failure) {
      this.result.replaceChildren(
        el("p", { class: "form-error", role: "alert", text: t("error", { detail: failure.detail || failure.message }) }),
      );
    } finally {
      button.disabled = false;
    }
  }

  async check() {
    const answer = await api.check(this.name);
    const differs = answer.differs || [];
    if (differs.length === 0) {
      this.result.replaceChildren(el("p", { class: "ok", "data-drift": 0, text: t("checkSame") }));
      return;
    }
    const rows = differs.map((d) =>
      el(
        "tr",
        { "data-field": d.field },
        // The room's own listing has every caption in the page's language.
        el("th", { scope: "row", text: this.titleOf(d.field) || d.title || d.field }),
        el("td", { text: d.device ? d.device.text : "" }),
        el("td", { text: d.preset ? d.preset.text : "" }),
      ),
    );
    this.result.replaceChildren(
      el("p", { "data-drift": differs.length, text: t("checkDiffers", { n: differs.length }) }),
      el(
        "table",
        { class: "differs" },
        el("thead", {}, el("tr", {}, el("th", { scope: "col", text: "" }), el("th", { scope: "col", text: t("device") }), el("th", { scope: "col", text: t("preset") }))),
        el("tbody", {}, rows),
      ),
    );
  }

  titleOf(name) {
    const field = this.fields && this.fields.get(name);
    return field ? field.title : "";
  }

  async history() {
    const answer = await api.historyOf(this.name);
    const snapshots = answer.snapshots || [];
    if (snapshots.length === 0) {
      this.result.replaceChildren(el("p", { class: "empty", text: t("historyEmpty") }));
      return;
    }
    const items = snapshots.map((s) =>
      el(
        "li",
        { class: "snapshot", "data-snapshot": s.snapshot },
        el("span", { class: "snapshot-time", text: timeText(s.time) }),
        el("span", { class: "snapshot-kind", text: s.kind || "" }),
        el("button", {
          type: "button",
          class: "secondary",
          "aria-label": `${t("restore")} ${timeText(s.time)}`,
          text: t("restore"),
          onclick: (e) => this.run(e.currentTarget, () => this.restore(s)),
        }),
      ),
    );
    this.result.replaceChildren(el("h3", { text: t("history") }), el("ol", { class: "snapshots" }, items));
  }

  async restore(snapshot) {
    const time = timeText(snapshot.time);
    if (!(await this.confirm(t("confirmRestore", { room: this.name, time }), t("restore")))) {
      this.result.replaceChildren();
      return;
    }
    await api.restore(this.name, snapshot.snapshot);
    this.result.replaceChildren(el("p", { class: "ok", role: "status", text: t("restored", { room: this.name, time }) }));
    await this.reloadValues();
  }

  async writePreset() {
    if (!(await this.confirm(t("confirmWrite", { room: this.name }), t("writePreset")))) {
      this.result.replaceChildren();
      return;
    }
    await api.writePreset(this.name);
    this.result.replaceChildren(el("p", { class: "ok", role: "status", text: t("written", { room: this.name }) }));
    await this.reloadValues();
  }

  // The values as the server holds them now, keeping what the manage section shows.
  async reloadValues() {
    const room = await api.roomOf(this.name);
    const result = this.result;
    this.render(room);
    if (result) this.result.replaceChildren(...result.childNodes);
  }
}
