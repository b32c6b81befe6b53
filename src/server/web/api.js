// The one way the page talks to the server: every answer that is not a success becomes an
// ApiError carrying the server's status and its own words.
import { language } from "./i18n.js";

// Kept in this module only: never in a cookie or the browser's storage, so a reload logs out.
let token = "";
let onExpired = () => {};

export class ApiError extends Error {
  constructor(status, error, detail, body = {}, retryAfter = 0) {
    super(detail || error || `HTTP ${status}`);
    this.status = status;
    this.error = error;
    this.detail = detail;
    this.body = body;
    this.retryAfter = retryAfter;
  }
}

export function loggedIn() {
  return token !== "";
}

export function currentToken() {
  return token;
}

// Called when the server no longer knows the token (expired, or the server restarted).
export function whenExpired(callback) {
  onExpired = callback;
}

function withLanguage(path) {
  return path + (path.includes("?") ? "&" : "?") + "lang=" + language();
}

async function request(method, path, body) {
  const headers = { Accept: "application/json" };
  if (token) headers.Authorization = "Bearer " + token;
  if (body !== undefined) headers["Content-Type"] = "application/json";
  let response;
  try {
    response = await fetch(withLanguage(path), {
      method,
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
      cache: "no-store",
      credentials: "omit",
    });
  } catch (failure) {
    throw new ApiError(0, "offline", failure.message);
  }
  let answer = {};
  try {
    answer = await response.json();
  } catch {
    answer = {};
  }
  if (!response.ok) {
    const retryAfter =
      Number(response.headers.get("Retry-After")) || Number(answer.retryAfter) || 0;
    const failure = new ApiError(response.status, answer.error, answer.detail, answer, retryAfter);
    if (response.status === 401 && token && path !== "/api/login") {
      token = "";
      onExpired(failure);
    }
    throw failure;
  }
  return answer;
}

export async function login(user, pin) {
  const answer = await request("POST", "/api/login", { user, pin });
  token = answer.token;
  return { user: answer.user || user, role: answer.role };
}

export async function logout() {
  const had = token;
  try {
    if (had) await request("POST", "/api/logout", {});
  } finally {
    token = "";
  }
}

export function forget() {
  token = "";
}

const room = (name) => "/api/rooms/" + encodeURIComponent(name);

export const rooms = () => request("GET", "/api/rooms");
export const roomOf = (name) => request("GET", room(name));
export const setFields = (name, fields) => request("POST", room(name) + "/set", fields);
export const check = (name) => request("POST", room(name) + "/check", {});
export const writePreset = (name) => request("POST", room(name) + "/write-preset", {});
export const historyOf = (name) => request("GET", room(name) + "/history");
export const restore = (name, snapshot) => request("POST", room(name) + "/restore", { snapshot });

// The events socket's address; the browser cannot give a WebSocket a header.
export function eventsUrl() {
  const scheme = location.protocol === "https:" ? "wss:" : "ws:";
  return `${scheme}//${location.host}/api/events?token=${encodeURIComponent(token)}`;
}
