// The page's own texts in both languages; field names and values come from the server in the
// language asked for, as the console shows them.
const texts = {
  zh: {
    title: "Mivo 场所控制",
    switchTo: "English",
    switchToLabel: "Switch to English",
    user: "用户",
    pin: "密码（PIN）",
    login: "登录",
    loggingIn: "正在登录…",
    logout: "退出",
    back: "返回",
    backLabel: "返回房间列表",
    pad: "数字键盘",
    padClear: "清除",
    padDelete: "删除",
    useLetters: "输入字母密码",
    useDigits: "使用数字键盘",
    wrongPin: "用户名或密码错误。",
    lockedOut: "登录失败次数过多：请在 {time} 后重试。",
    minutes: "{m} 分 {s} 秒",
    seconds: "{s} 秒",
    loginAgain: "登录已失效，请重新登录。",
    needUserPin: "请输入用户名和密码。",
    rooms: "房间",
    signedIn: "当前用户：{user}（{role}）",
    role_viewer: "查看者",
    role_staff: "员工",
    role_manager: "经理",
    role_installer: "安装人员",
    noRooms: "没有可访问的房间。",
    linked: "已连接",
    unreachable: "无法连接",
    paused: "已暂停",
    pausedBy: "已暂停（{user}）",
    drift: "与预设不同：{n} 项",
    noDrift: "与预设相同",
    lastChange: "最近修改：{time}，{user}",
    noChange: "尚无修改",
    openRoom: "打开房间 {room}",
    loading: "正在载入…",
    notLinkedRoom: "此房间尚未连接，暂时无法调节。",
    nothingSettable: "您的角色在此房间没有可调节的项目。",
    sending: "正在发送…",
    refused: "未生效：{detail}",
    changedBy: "{user} 修改于 {time}",
    lower: "减小 {name}",
    raise: "增大 {name}",
    on: "开",
    off: "关",
    manage: "管理",
    check: "检查",
    checking: "正在检查…",
    checkSame: "与预设相同。",
    checkDiffers: "与预设不同的项目：{n}",
    device: "设备",
    preset: "预设",
    history: "历史记录",
    historyEmpty: "没有保存的快照。",
    restore: "恢复",
    confirmRestore: "将房间 {room} 恢复到 {time} 的快照？",
    restored: "房间 {room} 已恢复到 {time} 的快照。",
    writePreset: "写入预设",
    confirmWrite: "将预设写入房间 {room}？当前设置会先保存为快照。",
    written: "预设已写入房间 {room} 并已校验。",
    cancel: "取消",
    confirm: "确定",
    working: "正在处理…",
    connectionLost: "与服务器的连接已断开，正在重新连接…",
    reconnectIn: "与服务器的连接已断开，{s} 秒后重试…",
    offline: "无法连接服务器。",
    error: "出错：{detail}",
    by: "{user}",
  },
  en: {
    title: "Mivo venue",
    switchTo: "中文",
    switchToLabel: "切换到中文",
    user: "User",
    pin: "PIN",
    login: "Log in",
    loggingIn: "Logging in…",
    logout: "Log out",
    back: "Back",
    backLabel: "Back to the rooms",
    pad: "Digit pad",
    padClear: "Clear",
    padDelete: "Delete",
    useLetters: "Type a password",
    useDigits: "Use the digit pad",
    wrongPin: "Wrong user or PIN.",
    lockedOut: "Too many failed logins: try again in {time}.",
    minutes: "{m} min {s} s",
    seconds: "{s} s",
    loginAgain: "The login has ended: please log in again.",
    needUserPin: "Enter a user and a PIN.",
    rooms: "Rooms",
    signedIn: "Logged in as {user} ({role})",
    role_viewer: "viewer",
    role_staff: "staff",
    role_manager: "manager",
    role_installer: "installer",
    noRooms: "No rooms to reach.",
    linked: "Linked",
    unreachable: "Unreachable",
    paused: "Paused",
    pausedBy: "Paused by {user}",
    drift: "Differs from the preset: {n}",
    noDrift: "Same as the preset",
    lastChange: "Last change {time} by {user}",
    noChange: "No change yet",
    openRoom: "Open room {room}",
    loading: "Loading…",
    notLinkedRoom: "This room is not linked: nothing can be set now.",
    nothingSettable: "Your role sets nothing in this room.",
    sending: "Sending…",
    refused: "Not done: {detail}",
    changedBy: "Changed by {user} at {time}",
    lower: "Lower {name}",
    raise: "Raise {name}",
    on: "On",
    off: "Off",
    manage: "Manage",
    check: "Check",
    checking: "Checking…",
    checkSame: "Same as the preset.",
    checkDiffers: "Fields that differ from the preset: {n}",
    device: "Device",
    preset: "Preset",
    history: "History",
    historyEmpty: "No snapshots kept.",
    restore: "Restore",
    confirmRestore: "Restore room {room} to the snapshot of {time}?",
    restored: "Room {room} is back at the snapshot of {time}.",
    writePreset: "Write preset",
    confirmWrite: "Write the preset into room {room}? Its setting is kept as a snapshot first.",
    written: "The preset is written into room {room} and verified.",
    cancel: "Cancel",
    confirm: "OK",
    working: "Working…",
    connectionLost: "The connection to the server is lost: reconnecting…",
    reconnectIn: "The connection to the server is lost: trying again in {s} s…",
    offline: "The server cannot be reached.",
    error: "Error: {detail}",
    by: "{user}",
  },
};

let current = pickLanguage(navigator.languages || [navigator.language || ""]);

function pickLanguage(preferred) {
  for (const tag of preferred) {
    const lower = String(tag).toLowerCase();
    if (lower.startsWith("zh")) return "zh";
    if (lower.startsWith("en")) return "en";
  }
  return "en";
}

export function language() {
  return current;
}

export function setLanguage(lang) {
  current = lang === "zh" ? "zh" : "en";
  document.documentElement.lang = current === "zh" ? "zh-CN" : "en";
}

// The text `key` with each {name} replaced by `values[name]`.
export function t(key, values = {}) {
  const table = texts[current];
  const text = key in table ? table[key] : key;
  return text.replace(/\{(\w+)\}/g, (_, name) => (name in values ? String(values[name]) : ""));
}

// A time of the API (ISO-8601 UTC) as the reader's local date and time.
export function timeText(iso) {
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return String(iso);
  return date.toLocaleString(current === "zh" ? "zh-CN" : "en-GB", {
    month: "short",
    day: "numeric",
    hour: "2-digit",
    minute: "2-digit",
    second: "2-digit",
  });
}

// Seconds as "4 min 20 s".
export function durationText(total) {
  const s = Math.max(0, Math.round(total));
  if (s < 60) return t("seconds", { s });
  return t("minutes", { m: Math.floor(s / 60), s: s % 60 });
}
