// The page: a file read into the module's memory file system, where the
// tool's own code lists it, cuts it and puts edited files back, run with an
// argument vector as on the command line. Nothing leaves the machine.
"use strict";

const MAX_BYTES = 256 * 1024 * 1024;

const WORDS = {
  en: {
    offline: "Everything happens in this page, on this machine: the file is never uploaded, and the page makes no network request.",
    openTitle: "Open a disk image", choose: "Choose a .d88 file", dropHint: "…or drop one anywhere on the page.",
    imagesTitle: "Images in the file", number: "No.", kind: "Kind", name: "Name", media: "Media", size: "Size",
    problems: "Problems", area: "Area", delivered: "Delivered", missing: "Missing sectors (C/H/R: held of needed)",
    file: "File", state: "State", downloadAll: "Download all as a zip", download: "Download", show: "Show",
    shown: "shown", masterTitle: "Master disk: image %N", putTitle: "Put edited files back",
    putHint: "Choose or drop edited files, a zip of them, or a folder. The file you opened is never changed.",
    chooseEdits: "Edited files or a zip", chooseFolder: "A folder", linesTitle: "The tool's lines",
    ready: "Choose a .d88 file, or drop one anywhere on the page.", reading: "Reading %F…",
    loaded: "%F: %N image(s).", empty: "%F is empty: there is nothing to read.",
    tooLarge: "%F is larger than 256 MiB and was not read.", notD88: "%F is not a D88 disk image.",
    damaged: "%F is a damaged image: its problems are marked below. What can be cut is cut.",
    noMaster: "%F holds no master disk: there is nothing to cut.",
    failed: "The tool failed inside the page (%D). Choose the file again, or another one.",
    putDone: "%F is ready. The file you opened is unchanged.", putRefused: "The put was refused, for the reasons in its lines; nothing was written.",
    putNothing: "No file was found among what was chosen.", putReading: "Putting %N file(s) back…",
    editedLink: "Download %F", language: "日本語",
  },
  ja: {
    offline: "すべてこのページの中、このコンピューターの上で行われます。ファイルはアップロードされず、ページはネットワークに一切アクセスしません。",
    openTitle: "ディスクイメージを開く", choose: ".d88 ファイルを選ぶ", dropHint: "…またはページのどこかにドロップしてください。",
    imagesTitle: "ファイル内のイメージ", number: "番号", kind: "種類", name: "名前", media: "メディア", size: "サイズ",
    problems: "問題", area: "領域", delivered: "読めたバイト", missing: "欠けたセクタ (C/H/R: 必要量のうち読めた量)",
    file: "ファイル", state: "状態", downloadAll: "すべてを zip でダウンロード", download: "ダウンロード", show: "表示",
    shown: "表示中", masterTitle: "マスターディスク: イメージ %N", putTitle: "編集したファイルを書き戻す",
    putHint: "編集したファイル、その zip、またはフォルダーを選ぶかドロップしてください。開いたファイルは変更されません。",
    chooseEdits: "編集したファイルまたは zip", chooseFolder: "フォルダー", linesTitle: "ツールの出力",
    ready: ".d88 ファイルを選ぶか、ページのどこかにドロップしてください。", reading: "%F を読んでいます…",
    loaded: "%F: イメージ %N 個。", empty: "%F は空です。読むものがありません。",
    tooLarge: "%F は 256 MiB を超えるため、読みませんでした。", notD88: "%F は D88 ディスクイメージではありません。",
    damaged: "%F は壊れたイメージです。問題を下に示します。切り出せるものは切り出しました。",
    noMaster: "%F にはマスターディスクがありません。切り出すものはありません。",
    failed: "ページ内でツールが失敗しました (%D)。もう一度、または別のファイルを選んでください。",
    putDone: "%F ができました。開いたファイルは変更されていません。", putRefused: "書き戻しは拒否されました。理由は出力のとおりです。何も書き込まれていません。",
    putNothing: "選ばれたものの中にファイルがありませんでした。", putReading: "%N 個のファイルを書き戻しています…",
    editedLink: "%F をダウンロード", language: "English",
  },
};

let language = (navigator.language || "").toLowerCase().startsWith("ja") ? "ja" : "en";
// The tool's lines in the page's language, as UTF-8 for the pane.
const LINES_OPTIONS = () => ["--lang=" + language, "--encoding=utf-8"];
const state = { module: null, file: null, base: null, document: null, chosen: null, cut: new Map(), status: null, putStatus: null, edited: null };
const $ = (id) => document.getElementById(id);

function words(key, values = {}) {
  return WORDS[language][key].replace(/%([A-Z])/g, (match, letter) => (letter in values ? values[letter] : match));
}

// ---- the module -----------------------------------------------------------

let wasmBinary = null;

function decodeBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function loadModule() {
  wasmBinary ??= decodeBase64(D88CUT_WASM);
  const streams = { out: [], err: [] };
  // Byte-level streams, so that the tool's bytes arrive as written and the
  // streams are never taken for a terminal.
  const module = await createD88CutModule({
    wasmBinary, stdin: () => null,
    stdout: (byte) => streams.out.push(byte & 0xff), stderr: (byte) => streams.err.push(byte & 0xff),
    print: () => {}, printErr: (text) => console.warn(text),
  });
  module.streams = streams;
  for (const folder of ["/in", "/cut", "/edit"]) module.FS.mkdir(folder);
  module.FS.chdir("/in");
  return module;
}

// One run of the tool: its status and the bytes of its two streams.
function runTool(module, args) {
  module.streams.out.length = 0;
  module.streams.err.length = 0;
  const encoder = new TextEncoder();
  const all = ["d88cut", "--encoding=utf-8", ...args];
  const argv = module._malloc(4 * (all.length + 1));
  const pointers = all.map((arg) => {
    const bytes = encoder.encode(arg);
    const pointer = module._malloc(bytes.length + 1);
    module.HEAPU8.set(bytes, pointer);
    module.HEAPU8[pointer + bytes.length] = 0;
    return pointer;
  });
  pointers.forEach((pointer, i) => { module.HEAPU32[(argv >> 2) + i] = pointer; });
  module.HEAPU32[(argv >> 2) + all.length] = 0;
  try {
    const status = module._d88cut_run(all.length, argv);
    return { status, out: Uint8Array.from(module.streams.out), err: Uint8Array.from(module.streams.err) };
  } finally {
    pointers.forEach((pointer) => module._free(pointer));
    module._free(argv);
  }
}

function emptyFolder(FS, folder) {
  for (const name of FS.readdir(folder)) {
    if (name !== "." && name !== "..") FS.unlink(folder + "/" + name);
  }
}

// The listing as doc/list-json.md gives it: the tool's own --list --json.
function listDocument(module, name) {
  const result = runTool(module, ["--list", "--json", "--", name]);
  if (result.out.length === 0) throw new Error(utf8.decode(result.err).trim() || "no listing");
  return JSON.parse(utf8.decode(result.out));
}

// ---- what the page shows --------------------------------------------------

const utf8 = new TextDecoder("utf-8");

function showLines(title, result) {
  const pane = $("lines");
  const text = utf8.decode(result.out) + utf8.decode(result.err);
  pane.textContent += "$ d88cut " + title + "\n" + text;
  pane.scrollTop = pane.scrollHeight;
  return text;
}

function setStatus(element, message) {
  state[element === "status" ? "status" : "putStatus"] = message;
  const node = $(element);
  node.textContent = message ? words(message.key, message.values) : "";
  node.className = message && message.error ? "error" : "";
}

function nameShown(name) {
  if (name === null) return "-";
  if ("text" in name) return name.text;
  return name.hex.replace(/(..)/g, "\\x$1");
}

function problemShown(problem) {
  const detail = problem.held ?? problem.size ?? (problem.tracks || []).join(",");
  return problem.what + " " + detail;
}

function cell(row, text, className) {
  const td = row.insertCell();
  td.textContent = text;
  if (className) td.className = className;
  return td;
}

function button(label, action) {
  const element = document.createElement("button");
  element.type = "button";
  element.textContent = label;
  element.addEventListener("click", action);
  return element;
}

function renderImages() {
  const body = $("image-table").tBodies[0];
  body.replaceChildren();
  for (const image of state.document.images) {
    const row = body.insertRow();
    row.dataset.number = image.number;
    if (image.problems.length > 0 || image.kind === "unreadable") row.className = "problem";
    if (image.number === state.chosen) row.classList.add("chosen");
    cell(row, image.number, "num");
    cell(row, image.kind);
    cell(row, nameShown(image.name));
    cell(row, image.media === null ? "-" : image.media_name + " (0x" + image.media.toString(16).padStart(2, "0") + ")");
    cell(row, image.size ?? "-", "num");
    cell(row, image.problems.map(problemShown).join("; ")).style.whiteSpace = "normal";
    const action = row.insertCell();
    if (image.master) {
      action.append(image.number === state.chosen ? words("shown") : button(words("show"), () => chooseMaster(image.number)));
    }
  }
  $("images").hidden = false;
}

function renderMaster() {
  const image = state.document.images.find((candidate) => candidate.number === state.chosen);
  $("master").hidden = !image;
  $("put").hidden = !image;
  if (!image) return;
  $("master-title").textContent = words("masterTitle", { N: image.number });
  const areas = $("area-table").tBodies[0];
  areas.replaceChildren();
  for (const area of image.master.areas) {
    const row = areas.insertRow();
    if (area.delivered < area.length) row.className = "problem";
    cell(row, area.name);
    cell(row, area.delivered + " / " + area.length, "num");
    cell(row, area.missing.map((m) => `${m.c}/${m.h}/${m.r}: ${m.held} / ${m.needed}`).join("; ")).style.whiteSpace = "normal";
  }
  const files = $("file-table").tBodies[0];
  files.replaceChildren();
  for (const file of image.master.files) {
    const row = files.insertRow();
    row.dataset.name = file.name;
    if (file.state !== "cut" || file.problems.length > 0) row.className = "problem";
    cell(row, file.name);
    cell(row, file.size ?? "-", "num");
    cell(row, file.state !== "cut" ? file.state : file.problems.length ? file.problems.join(",") : "ok");
    const action = row.insertCell();
    if (state.cut.has(file.name)) {
      action.append(button(words("download"), () => offer(state.cut.get(file.name), file.name)));
    }
  }
  $("zip").disabled = state.cut.size === 0;
}

function applyWords() {
  document.documentElement.lang = language;
  for (const element of document.querySelectorAll("[data-text]")) element.textContent = words(element.dataset.text);
  $("language").textContent = words("language");
  setStatus("status", state.status);
  setStatus("put-status", state.putStatus);
  if (state.edited) $("edited").textContent = words("editedLink", { F: state.edited });
  if (state.document) {
    renderImages();
    renderMaster();
  }
}

// ---- open, cut, take ------------------------------------------------------

function offer(bytes, filename) {
  const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = filename;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function reset() {
  state.document = null;
  state.chosen = null;
  state.cut = new Map();
  state.edited = null;
  for (const id of ["images", "master", "put", "edited"]) $(id).hidden = true;
  setStatus("put-status", null);
}

function failed(error) {
  // A module that failed may be left in any state: the next file gets a new one.
  state.module = null;
  reset();
  setStatus("status", { key: "failed", values: { D: String(error && error.message ? error.message : error) }, error: true });
  document.body.dataset.state = "error";
}

function isNotD88(document) {
  const first = document.images[0];
  return !first || first.kind === "unreadable" || (first.media_name === "unknown" && first.problems.length > 0);
}

function isDamaged(document) {
  return document.images.some((image) => image.kind === "unreadable" || image.problems.length > 0 ||
    (image.master && (image.master.areas.some((area) => area.delivered < area.length) ||
      image.master.files.some((file) => file.state !== "cut" || file.problems.length > 0))));
}

function chooseMaster(number) {
  state.chosen = number;
  state.cut = new Map();
  const FS = state.module.FS;
  emptyFolder(FS, "/cut");
  showLines(`-i ${number} -d /cut ${state.file}`, runTool(state.module, [...LINES_OPTIONS(), "-i", String(number), "-d", "/cut", "--", state.file]));
  for (const file of state.document.images.find((image) => image.number === number).master.files) {
    if (FS.analyzePath("/cut/" + file.name).exists) state.cut.set(file.name, FS.readFile("/cut/" + file.name));
  }
  renderImages();
  renderMaster();
}

async function openImage(file) {
  const started = performance.now();
  reset();
  document.body.dataset.state = "busy";
  const values = { F: file.name };
  if (file.size === 0 || file.size > MAX_BYTES) {
    setStatus("status", { key: file.size === 0 ? "empty" : "tooLarge", values, error: true });
    document.body.dataset.state = "error";
    return;
  }
  setStatus("status", { key: "reading", values });
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    state.module ??= await loadModule();
    const FS = state.module.FS;
    emptyFolder(FS, "/in");
    // The name as the person knows it, so that the tool's lines read as on
    // the command line; a slash cannot stand in it.
    state.file = file.name.replace(/\//g, "_");
    state.base = state.file.replace(/\.d88$/i, "");
    FS.writeFile("/in/" + state.file, bytes);
    state.document = listDocument(state.module, state.file);
    if (isNotD88(state.document)) {
      reset();
      setStatus("status", { key: "notD88", values, error: true });
      document.body.dataset.state = "error";
      return;
    }
    const master = state.document.images.find((image) => image.master);
    if (master) chooseMaster(master.number);
    else renderImages();
    const damaged = isDamaged(state.document);
    const key = damaged ? "damaged" : master ? "loaded" : "noMaster";
    setStatus("status", { key, values: { F: file.name, N: state.document.images.length }, error: damaged });
    document.body.dataset.state = damaged ? "damaged" : "loaded";
  } catch (error) {
    failed(error);
  }
  window.d88cutTimings.open = performance.now() - started;
}

function downloadZip() {
  const started = performance.now();
  offer(fflate.zipSync(Object.fromEntries(state.cut)), state.base + ".zip");
  window.d88cutTimings.zip = performance.now() - started;
}

// ---- put back -------------------------------------------------------------

const baseName = (path) => path.split(/[\\/]/).pop();

// Every file chosen or dropped, a zip's entries in its place: name and bytes.
async function editedFiles(files) {
  const edits = [];
  for (const file of files) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (/\.zip$/i.test(file.name)) {
      for (const [path, content] of Object.entries(fflate.unzipSync(bytes))) {
        if (!path.endsWith("/")) edits.push([baseName(path), content]);
      }
    } else {
      edits.push([baseName(file.name), bytes]);
    }
  }
  return edits.filter(([name]) => name !== "" && name !== "." && name !== "..");
}

function putBack(edits) {
  state.edited = null;
  $("edited").hidden = true;
  if (edits.length === 0) {
    setStatus("put-status", { key: "putNothing", error: true });
    return;
  }
  try {
    const FS = state.module.FS;
    emptyFolder(FS, "/edit");
    for (const [name, bytes] of edits) FS.writeFile("/edit/" + name, bytes);
    const target = state.base + "-edited.d88";
    const result = runTool(state.module, [...LINES_OPTIONS(), "-i", String(state.chosen), "--put=" + target, "-d", "/edit", "--", state.file]);
    showLines(`-i ${state.chosen} --put=${target} -d /edit ${state.file}`, result);
    if (result.status !== 0 || !FS.analyzePath("/in/" + target).exists) {
      setStatus("put-status", { key: "putRefused", error: true });
      document.body.dataset.put = "refused";
      return;
    }
    const bytes = FS.readFile("/in/" + target);
    FS.unlink("/in/" + target);
    const link = $("edited");
    if (link.href) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    link.download = target;
    state.edited = target;
    link.textContent = words("editedLink", { F: target });
    link.hidden = false;
    setStatus("put-status", { key: "putDone", values: { F: target } });
    document.body.dataset.put = "done";
  } catch (error) {
    failed(error);
  }
}

async function putFiles(files) {
  document.body.dataset.put = "busy";
  try {
    putBack(await editedFiles(files));
  } catch (error) {
    setStatus("put-status", { key: "failed", values: { D: String(error) }, error: true });
    document.body.dataset.put = "refused";
  }
}

// A dropped folder's files, where the browser gives entries.
async function entryFiles(entry) {
  if (entry.isFile) return [await new Promise((resolve, reject) => entry.file(resolve, reject))];
  const reader = entry.createReader();
  const files = [];
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (batch.length === 0) return files;
    for (const child of batch) files.push(...(await entryFiles(child)));
  }
}

async function droppedFiles(transfer) {
  // The entries are taken now: the transfer is emptied once the event ends.
  const entries = Array.from(transfer.items || [], (item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
  const files = Array.from(transfer.files);
  if (entries.length === 0 || entries.some((entry) => entry === null)) return files;
  const all = [];
  for (const entry of entries) all.push(...(await entryFiles(entry)));
  return all;
}

// ---- wiring ---------------------------------------------------------------

function start() {
  window.d88cutTimings = {};
  $("language").addEventListener("click", () => {
    language = language === "ja" ? "en" : "ja";
    applyWords();
  });
  $("image-file").addEventListener("change", (event) => {
    if (event.target.files.length > 0) openImage(event.target.files[0]);
    event.target.value = "";
  });
  for (const id of ["edit-files", "edit-folder"]) {
    $(id).addEventListener("change", (event) => {
      putFiles(Array.from(event.target.files));
      event.target.value = "";
    });
  }
  $("zip").addEventListener("click", downloadZip);
  let depth = 0;
  document.addEventListener("dragenter", (event) => { event.preventDefault(); if (++depth === 1) document.body.classList.add("dragging"); });
  document.addEventListener("dragleave", () => { if (--depth <= 0) { depth = 0; document.body.classList.remove("dragging"); } });
  document.addEventListener("dragover", (event) => event.preventDefault());
  document.addEventListener("drop", async (event) => {
    event.preventDefault();
    depth = 0;
    document.body.classList.remove("dragging");
    const intoPut = !$("put").hidden && event.target instanceof Element && event.target.closest("#put");
    const files = await droppedFiles(event.dataTransfer);
    if (intoPut) putFiles(files);
    else if (files.length > 0) openImage(files[0]);
  });
  setStatus("status", { key: "ready" });
  applyWords();
  document.body.dataset.state = "ready";
}

start();
