// The events socket: every change and state the server tells, and a reconnect with back-off
// when the socket drops. After a reconnect the caller fetches the values again, since changes
// made meanwhile were never told.
import { eventsUrl, loggedIn, rooms } from "./api.js";

const kFirstRetryMs = 500;
const kLongestRetryMs = 8000;

export class EventStream {
  constructor({ onEvent, onLost, onWaiting, onBack }) {
    this.onEvent = onEvent;
    this.onLost = onLost;
    this.onWaiting = onWaiting;
    this.onBack = onBack;
    this.socket = null;
    this.timer = 0;
    this.retryMs = kFirstRetryMs;
    this.lost = false;
    this.stopped = true;
  }

  start() {
    this.stopped = false;
    this.lost = false;
    this.retryMs = kFirstRetryMs;
    this.open();
  }

  stop() {
    this.stopped = true;
    clearTimeout(this.timer);
    if (this.socket) {
      const socket = this.socket;
      this.socket = null;
      socket.onclose = null;
      socket.close();
    }
  }

  open() {
    if (this.stopped || !loggedIn()) return;
    const socket = new WebSocket(eventsUrl());
    this.socket = socket;
    socket.onopen = () => {
      this.retryMs = kFirstRetryMs;
      if (this.lost) {
        this.lost = false;
        this.onBack();
      }
    };
    socket.onmessage = (message) => {
      let event;
      try {
        event = JSON.parse(message.data);
      } catch {
        return;
      }
      this.onEvent(event);
    };
    socket.onclose = () => {
      if (this.socket !== socket) return;
      this.socket = null;
      this.dropped();
    };
  }

  dropped() {
    if (this.stopped) return;
    if (!this.lost) {
      this.lost = true;
      this.onLost();
    }
    const wait = this.retryMs;
    this.retryMs = Math.min(this.retryMs * 2, kLongestRetryMs);
    this.onWaiting(Math.ceil(wait / 1000));
    this.timer = setTimeout(() => this.retry(), wait);
  }

  // A socket refused for a token the server no longer knows looks like any other drop: an API
  // call tells the two apart, and its 401 sends the page back to the login.
  async retry() {
    if (this.stopped) return;
    try {
      await rooms();
    } catch (failure) {
      if (failure.status === 401 || this.stopped) return;
      this.dropped();
      return;
    }
    this.open();
  }
}
