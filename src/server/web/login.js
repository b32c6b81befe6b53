// The login: a user name and a PIN, with a large digit pad for a phone. An installer's
// password has letters: the pad then gives way to the keyboard.
import { ApiError, login } from "./api.js";
import { el, uid } from "./dom.js";
import { durationText, t } from "./i18n.js";

export function loginView({ onLoggedIn, message = "", user = "" }) {
  const userId = uid("user");
  const pinId = uid("pin");
  const userInput = el("input", {
    id: userId,
    name: "user",
    type: "text",
    autocomplete: "username",
    autocapitalize: "none",
    spellcheck: "false",
    required: true,
    value: user,
  });
  const pinInput = el("input", {
    id: pinId,
    name: "pin",
    type: "password",
    inputmode: "numeric",
    autocomplete: "current-password",
    required: true,
  });
  const error = el("p", { class: "form-error", role: "alert", "aria-live": "assertive" });
  if (message) error.textContent = message;
  const submit = el("button", { type: "submit", class: "primary wide", text: t("login") });

  const press = (digit) => {
    pinInput.value += digit;
  };
  const keys = ["1", "2", "3", "4", "5", "6", "7", "8", "9"].map((d) =>
    el("button", { type: "button", class: "pad-key", text: d, onclick: () => press(d) }),
  );
  keys.push(
    el("button", {
      type: "button",
      class: "pad-key pad-word",
      text: t("padClear"),
      onclick: () => {
        pinInput.value = "";
      },
    }),
    el("button", { type: "button", class: "pad-key", text: "0", onclick: () => press("0") }),
    el("button", {
      type: "button",
      class: "pad-key pad-word",
      "aria-label": t("padDelete"),
      text: "⌫",
      onclick: () => {
        pinInput.value = pinInput.value.slice(0, -1);
      },
    }),
  );
  const pad = el("div", { class: "pad", role: "group", "aria-label": t("pad") }, keys);
  const letters = el("button", {
    type: "button",
    class: "text-button small",
    "aria-pressed": "false",
    text: t("useLetters"),
    onclick: () => {
      const typing = letters.getAttribute("aria-pressed") !== "true";
      letters.setAttribute("aria-pressed", typing ? "true" : "false");
      letters.textContent = typing ? t("useDigits") : t("useLetters");
      pinInput.setAttribute("inputmode", typing ? "text" : "numeric");
      pad.hidden = typing;
      pinInput.focus();
    },
  });

  const form = el(
    "form",
    { class: "login", novalidate: true, "aria-label": t("login") },
    el("label", { for: userId, text: t("user") }),
    userInput,
    el("label", { for: pinId, text: t("pin") }),
    pinInput,
    pad,
    letters,
    error,
    submit,
  );
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    const name = userInput.value.trim();
    if (!name || !pinInput.value) {
      error.textContent = t("needUserPin");
      return;
    }
    submit.disabled = true;
    submit.textContent = t("loggingIn");
    error.textContent = "";
    try {
      const session = await login(name, pinInput.value);
      pinInput.value = "";
      onLoggedIn(session);
    } catch (failure) {
      pinInput.value = "";
      error.textContent = loginFailureText(failure);
      submit.disabled = false;
      submit.textContent = t("login");
      pinInput.focus();
    }
  });
  queueMicrotask(() => (user ? pinInput : userInput).focus());
  return form;
}

function loginFailureText(failure) {
  if (!(failure instanceof ApiError)) return t("error", { detail: String(failure) });
  if (failure.status === 429) return t("lockedOut", { time: durationText(failure.retryAfter) });
  if (failure.status === 401) return t("wrongPin");
  if (failure.status === 0) return t("offline");
  return t("error", { detail: failure.detail || failure.error });
}
