// One large control per settable field: a slider with -/+ for a range, a switch for a field of
// two codes, three buttons for the effect mode. A change leaves when the finger lifts or the
// key is released, and no more often than every 100 ms while it is held; one request per field
// is in flight at a time, and the newest wanted value follows it.
import { el, uid } from "./dom.js";
import { t, timeText } from "./i18n.js";

const kDragIntervalMs = 100;

function kindOf(name, range) {
  if (name === "fxMode") return "choice";
  if (range.max - range.min === 1) return "switch";
  return "range";
}

export class FieldControl {
  // field: {name, title, code, text}; range: {min, max}; send(code) resolves to {code, text}.
  constructor(field, range, send, choices) {
    this.name = field.name;
    this.title = field.title || field.name;
    this.range = range;
    this.kind = kindOf(field.name, range);
    this.send = send;
    this.choices = choices || {};
    this.confirmed = { code: field.code, text: field.text };
    this.shown = field.code;
    this.wanted = null;
    this.inFlight = false;
    this.held = false;
    this.lastSentAt = 0;
    this.timer = 0;
    // A room not linked has no values: its controls show the role's fields, and take nothing.
    this.offline = field.code === null || field.code === undefined;
    this.element = this.build();
    if (this.offline) this.disable();
    else this.show(this.confirmed.code, this.confirmed.text);
  }

  disable() {
    this.valueOut.textContent = "—";
    delete this.element.dataset.code;
    for (const control of this.element.querySelectorAll("input, button")) control.disabled = true;
  }

  build() {
    const titleId = uid("title");
    const valueId = uid("value");
    this.valueOut = el("output", { class: "value", id: valueId, "aria-live": "off" });
    this.status = el("p", { class: "control-status", role: "status", "aria-live": "polite" });
    this.byLine = el("p", { class: "control-by" });
    let body;
    if (this.kind === "range") body = this.buildRange(titleId, valueId);
    else if (this.kind === "switch") body = this.buildSwitch(titleId);
    else body = this.buildChoice(titleId);
    return el(
      "section",
      {
        class: `control control-${this.kind}`,
        "data-field": this.name,
        "data-code": this.offline ? undefined : this.confirmed.code,
        "data-state": "idle",
        "aria-labelledby": titleId,
      },
      el("div", { class: "control-head" }, el("h3", { id: titleId, text: this.title }), this.valueOut),
      body,
      this.status,
      this.byLine,
    );
  }

  buildRange(titleId, valueId) {
    this.slider = el("input", {
      type: "range",
      min: this.range.min,
      max: this.range.max,
      step: 1,
      value: this.confirmed.code,
      "aria-labelledby": titleId,
      "aria-describedby": valueId,
    });
    const release = () => {
      if (!this.held) return;
      this.held = false;
      this.flush();
    };
    this.slider.addEventListener("pointerdown", () => {
      this.held = true;
    });
    this.slider.addEventListener("pointerup", release);
    this.slider.addEventListener("pointercancel", release);
    this.slider.addEventListener("keydown", () => {
      this.held = true;
    });
    this.slider.addEventListener("keyup", release);
    this.slider.addEventListener("blur", release);
    this.slider.addEventListener("input", () => this.moved(Number(this.slider.value)));
    // The end of a drag, or a value put in by script: sent now.
    this.slider.addEventListener("change", () => {
      this.shown = Number(this.slider.value);
      if (!this.held) this.flush();
    });
    this.minus = el("button", {
      type: "button",
      class: "step",
      "aria-label": t("lower", { name: this.title }),
      text: "−",
      onclick: () => this.step(-1),
    });
    this.plus = el("button", {
      type: "button",
      class: "step",
      "aria-label": t("raise", { name: this.title }),
      text: "+",
      onclick: () => this.step(1),
    });
    return el("div", { class: "control-body" }, this.minus, this.slider, this.plus);
  }

  buildSwitch(titleId) {
    this.toggle = el(
      "button",
      {
        type: "button",
        role: "switch",
        class: "switch",
        "aria-labelledby": titleId,
        onclick: () => {
          const next = this.shown === this.range.max ? this.range.min : this.range.max;
          this.shown = next;
          this.showPending(next);
          this.want(next);
        },
      },
      el("span", { class: "switch-knob", "aria-hidden": "true" }),
    );
    return el("div", { class: "control-body" }, this.toggle);
  }

  buildChoice(titleId) {
    this.buttons = [];
    for (let code = this.range.min; code <= this.range.max; code += 1) {
      const button = el("button", {
        type: "button",
        class: "choice",
        "data-choice": code,
        text: this.choices[code] || String(code + 1),
        onclick: () => {
          this.shown = code;
          this.showPending(code);
          this.want(code);
        },
      });
      this.buttons.push(button);
    }
    return el("div", { class: "control-body choices", role: "group", "aria-labelledby": titleId }, this.buttons);
  }

  step(delta) {
    const next = Math.min(this.range.max, Math.max(this.range.min, this.shown + delta));
    if (next === this.shown) return;
    this.slider.value = String(next);
    this.moved(next);
    this.flush();
  }

  moved(code) {
    this.shown = code;
    this.showPending(code);
    if (this.held) this.paced();
  }

  // The newest value while the control is held, no sooner than the interval after the last
  // one. A busy browser may run a timer a few milliseconds early: it waits out the rest.
  paced() {
    clearTimeout(this.timer);
    const since = performance.now() - this.lastSentAt;
    if (since >= kDragIntervalMs) this.want(this.shown);
    else this.timer = setTimeout(() => this.paced(), kDragIntervalMs - since);
  }

  flush() {
    clearTimeout(this.timer);
    this.want(this.shown);
  }

  want(code) {
    this.wanted = code;
    this.pump();
  }

  async pump() {
    if (this.inFlight || this.wanted === null) return;
    const code = this.wanted;
    this.wanted = null;
    if (code === this.confirmed.code && !this.refusedShown) {
      this.setState("idle", "");
      if (!this.held) this.show(this.confirmed.code, this.confirmed.text);
      return;
    }
    this.inFlight = true;
    this.setState("sending", t("sending"));
    try {
      this.lastSentAt = performance.now();
      const answer = await this.send(code);
      this.confirm(answer.code, answer.text);
      this.refusedShown = false;
      this.setState("idle", "");
    } catch (failure) {
      this.refusedShown = true;
      this.setState("refused", t("refused", { detail: failure.detail || failure.message }));
      if (this.wanted === null) this.show(this.confirmed.code, this.confirmed.text);
    } finally {
      this.inFlight = false;
    }
    if (this.wanted !== null) {
      this.refusedShown = false;
      this.pump();
    } else if (this.state !== "refused" && !this.held) {
      this.show(this.confirmed.code, this.confirmed.text);
    }
  }

  // A change told by the server (anyone's, this page's own included).
  changed(code, text, user, time) {
    this.confirm(code, text);
    if (user) this.byLine.textContent = t("changedBy", { user, time: timeText(time || Date.now()) });
    if (!this.inFlight && this.wanted === null && !this.held) {
      if (this.state === "refused") this.setState("idle", "");
      this.refusedShown = false;
      this.show(code, text);
    }
  }

  // What the room holds, as the server last said.
  confirm(code, text) {
    this.confirmed = { code, text };
    this.element.dataset.code = String(code);
  }

  setState(state, message) {
    this.state = state;
    this.element.dataset.state = state;
    this.status.textContent = message;
  }

  // Shows a value the server has not confirmed yet: a level's code is its text; other fields keep
  // the last text the server gave until the answer brings the new one.
  showPending(code) {
    this.render(code, this.kind === "range" ? String(code) : this.confirmed.text);
  }

  show(code, text) {
    this.shown = code;
    this.render(code, text);
  }

  render(code, text) {
    this.valueOut.textContent = text;
    if (this.slider) {
      this.slider.value = String(code);
      this.slider.setAttribute("aria-valuetext", text);
      // aria-disabled rather than disabled: a button that keeps the focus at the end of the range.
      this.minus.setAttribute("aria-disabled", code <= this.range.min ? "true" : "false");
      this.plus.setAttribute("aria-disabled", code >= this.range.max ? "true" : "false");
    }
    if (this.toggle) {
      this.toggle.setAttribute("aria-checked", code === this.range.max ? "true" : "false");
      this.toggle.setAttribute("aria-valuetext", text);
    }
    if (this.buttons) {
      for (const button of this.buttons) {
        button.setAttribute("aria-pressed", Number(button.dataset.choice) === code ? "true" : "false");
      }
    }
  }
}
