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
    problems: "Problems", action: "Action", area: "Area", delivered: "Delivered", missing: "Missing sectors (C/H/R: held of needed)",
    file: "File", state: "State", downloadAll: "Download all %N files as %F", downloadFile: "Download %F",
    showImage: "Show image %N", shownImage: "Image %N is shown", masterTitle: "Master disk: image %N",
    summaryWhole: "Master disk: %T files, all whole.", summaryDamaged: "Master disk, damaged: %W of %T files whole.",
    mapTitle: "The master disk's areas, a cell for each sector, in the order they are read",
    mapArea: "%A: %D of %L bytes, %S sectors", legendWhole: "whole (%N)", legendShort: "short (%N)", legendMissing: "missing (%N)",
    cellDetail: "%A sector C %C H %H R %R: %B of %E bytes", cellWhole: "whole", cellShort: "short", cellMissing: "missing",
    missingList: "The areas and their missing sectors, as text", areaCaption: "Areas of image %N", fileCaption: "Files of image %N",
    filesTitle: "Files", putTitle: "Put edited files back",
    putHint: "Choose or drop edited files, a zip of them, or a folder. The file you opened is never changed.",
    chooseEdits: "Edited files or a zip", chooseFolder: "A folder", linesTitle: "The tool's lines of the last file",
    ready: "Choose a .d88 file, or drop one anywhere on the page.", reading: "Reading %F…",
    loaded: "%F: %N image(s).", empty: "%F is empty: there is nothing to read.",
    tooLarge: "%F is larger than 256 MiB and was not read.", notD88: "%F is not a D88 disk image.",
    damaged: "%F is a damaged image, marked below. What can be cut is cut: %C of its %T files, %W of them whole; the bytes a file lacks are zeros.",
    bytesMissing: "%N bytes missing", holesTouch: "The missing bytes fall in %L.", holesTouchNothing: "The missing bytes fall in no file.",
    touches: "in %L",
    noMaster: "%F holds no master disk: there is nothing to cut.", dropNothing: "Nothing that could be opened was dropped.",
    failed: "The tool failed inside the page (%D). Choose the file again, or another one.",
    uncaught: "Something failed inside the page: %D",
    folderFailed: "The dropped folder could not be read here (%D): choose it with “A folder” instead.",
    putDone: "%F is ready, with %L put back. The file you opened is unchanged.",
    putUnchanged: "Nothing was put back: none of the files chosen differs from the image's, so no new image is offered.",
    putRefused: "The put was refused: %R. Nothing was written.",
    putNothing: "No file was found among what was chosen.", putReading: "Putting %N file(s) back…",
    notZip: "%F is not a zip file.", wentBack: "%F went back", notName: "%F is not one of the %N names",
    sameAsImage: "%F is the same as the image's", editedLink: "Download %F", language: "日本語", languageCode: "ja",
    "more-than-64-images": "The file holds more than 64 images: only the first 64 are read, here as on the command line.",
    "past-2gib": "An image lies past the file's first 2 GiB, which is not read.",
  },
  ja: {
    offline: "すべてこのページの中、このコンピューターの上で行われます。ファイルはアップロードされず、ページはネットワークに一切アクセスしません。",
    openTitle: "ディスクイメージを開く", choose: ".d88 ファイルを選ぶ", dropHint: "…またはページのどこかにドロップしてください。",
    imagesTitle: "ファイル内のイメージ", number: "番号", kind: "種類", name: "名前", media: "メディア", size: "サイズ",
    problems: "問題", action: "操作", area: "領域", delivered: "読めたバイト", missing: "欠けたセクタ (C/H/R: 必要量のうち読めた量)",
    file: "ファイル", state: "状態", downloadAll: "%N 個のファイルを %F でダウンロード", downloadFile: "%F をダウンロード",
    showImage: "イメージ %N を表示", shownImage: "イメージ %N を表示中", masterTitle: "マスターディスク: イメージ %N",
    summaryWhole: "マスターディスク: ファイル %T 個、すべて完全です。", summaryDamaged: "マスターディスク (破損): %T 個のうち %W 個が完全です。",
    mapTitle: "マスターディスクの領域。読む順に、セクタごとに 1 マス",
    mapArea: "%A: %L バイト中 %D バイト、%S セクタ", legendWhole: "完全 (%N)", legendShort: "不足 (%N)", legendMissing: "欠落 (%N)",
    cellDetail: "%A セクタ C %C H %H R %R: %E バイト中 %B バイト", cellWhole: "完全", cellShort: "不足", cellMissing: "欠落",
    missingList: "領域と欠けたセクタの一覧 (テキスト)", areaCaption: "イメージ %N の領域", fileCaption: "イメージ %N のファイル",
    filesTitle: "ファイル", putTitle: "編集したファイルを書き戻す",
    putHint: "編集したファイル、その zip、またはフォルダーを選ぶかドロップしてください。開いたファイルは変更されません。",
    chooseEdits: "編集したファイルまたは zip", chooseFolder: "フォルダー", linesTitle: "最後のファイルのツール出力",
    ready: ".d88 ファイルを選ぶか、ページのどこかにドロップしてください。", reading: "%F を読んでいます…",
    loaded: "%F: イメージ %N 個。", empty: "%F は空です。読むものがありません。",
    tooLarge: "%F は 256 MiB を超えるため、読みませんでした。", notD88: "%F は D88 ディスクイメージではありません。",
    damaged: "%F は壊れたイメージです (下に示します)。切り出せるものは切り出しました: %T 個のうち %C 個、完全なものは %W 個です。欠けたバイトは 0 です。",
    bytesMissing: "%N バイト欠落", holesTouch: "欠けたバイトがあるファイル: %L。", holesTouchNothing: "欠けたバイトはどのファイルにもかかりません。",
    touches: "%L にかかる",
    noMaster: "%F にはマスターディスクがありません。切り出すものはありません。", dropNothing: "開けるものはドロップされませんでした。",
    failed: "ページ内でツールが失敗しました (%D)。もう一度、または別のファイルを選んでください。",
    uncaught: "ページ内で失敗しました: %D",
    folderFailed: "ドロップされたフォルダーはここでは読めませんでした (%D)。「フォルダー」で選んでください。",
    putDone: "%F ができました。書き戻したもの: %L。開いたファイルは変更されていません。",
    putUnchanged: "何も書き戻されませんでした。選ばれたファイルはどれもイメージのものと同じなので、新しいイメージはありません。",
    putRefused: "書き戻しは拒否されました: %R。何も書き込まれていません。",
    putNothing: "選ばれたものの中にファイルがありませんでした。", putReading: "%N 個のファイルを書き戻しています…",
    notZip: "%F は zip ファイルではありません。", wentBack: "%F を書き戻しました", notName: "%F は %N 個の名前のどれでもありません",
    sameAsImage: "%F はイメージのものと同じです", editedLink: "%F をダウンロード", language: "English", languageCode: "en",
    "more-than-64-images": "このファイルには 64 個を超えるイメージがあります。コマンドラインと同じく、最初の 64 個だけを読みます。",
    "past-2gib": "ファイルの先頭 2 GiB より後ろにイメージがあります。そこは読みません。",
  },
};

// The tool's own words in the tables, and its refusals of a put, in Japanese;
// in English they stay as the tool writes them.
const TOOL_WORDS_JA = {
  master: "マスター", data: "データ", user: "ユーザー", "no-label-sector": "ラベルセクタなし", "other-label": "別のラベル",
  unreadable: "読めない", cut: "切り出し", "not-cut": "切り出さず", "not-reached": "届かず", "no-table-entry": "表の項目なし", ok: "正常",
  "area-short": "領域の不足", "past-area": "領域外", "item-cut": "途中まで", "size-past-file-end": "サイズがファイル末尾を超える",
  "size-below-header": "サイズがヘッダー未満", "tracks-past-size": "サイズを超えるトラック",
  "past-2gib": "2 GiB より先", unknown: "不明",
};
const REFUSALS_JA = [
  [/^(\S+) is (\d+) bytes; its area holds exactly (\d+)$/, "$1 は $2 バイトですが、その領域はちょうど $3 バイトです"],
  [/^(\S+) items need (\d+) bytes; the area holds (\d+) after its table$/, "$1 の項目には $2 バイト必要ですが、領域には表の後に $3 バイトしかありません"],
  [/^cannot put back into a damaged (\S+) area: missing (.+)$/, "壊れた $1 領域には書き戻せません (欠けたセクタ: $2)"],
  [/^cannot put back safely: the bytes of (\S+) sector (.+) would land on (.+)$/, "安全に書き戻せません: $1 のセクタ $2 のバイトが $3 に重なります"],
  [/^cannot read (.+): (.+)$/, "$1 を読めません: $2"],
];

let language = (navigator.language || "").toLowerCase().startsWith("ja") ? "ja" : "en";
// The tool's lines in the page's language, as UTF-8 for the pane.
const LINES_OPTIONS = () => ["--lang=" + language, "--encoding=utf-8"];
const state = { module: null, file: null, base: null, document: null, chosen: null, cut: new Map(), status: null, putStatus: null, put: null, edited: null };
const $ = (id) => document.getElementById(id);

function words(key, values = {}) {
  return WORDS[language][key].replace(/%([A-Z])/g, (match, letter) => (letter in values ? values[letter] : match));
}

const toolWord = (word) => (language === "ja" && word in TOOL_WORDS_JA ? TOOL_WORDS_JA[word] : word);

function refusalShown(line) {
  if (language !== "ja") return line;
  // The tool's own lines begin with its name, which the words keep.
  const named = line.startsWith("d88cut: ") ? "d88cut: " : "";
  const words = line.slice(named.length);
  for (const [pattern, text] of REFUSALS_JA) {
    if (pattern.test(words)) return named + words.replace(pattern, text);
  }
  return line;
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

// The module is made once the page is up, while the person picks a file,
// and again after one that failed.
let modulePromise = null;

function moduleReady() {
  modulePromise ??= loadModule().catch((error) => {
    modulePromise = null;
    throw error;
  });
  return modulePromise;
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

// The listing as doc/list-json.md gives it: the tool's own --list --json,
// told as the page's cut gives the files: with --salvage, so that what can
// be cut is cut.
function listDocument(module, name) {
  const result = runTool(module, ["--list", "--json", "--salvage", "--", name]);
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
  node.className = message && message.error ? "error" : message && message.done ? "done" : "";
}

// The name as the record line shows it; a document of an older tool has
// no `shown`.
function nameShown(name) {
  if (name === null) return "-";
  if ("shown" in name) return name.shown;
  if ("text" in name) return name.text;
  return name.hex.replace(/(..)/g, "\\x$1");
}

function problemShown(problem) {
  const detail = problem.held ?? problem.size ?? problem.read ?? (problem.tracks || []).join(",");
  return toolWord(problem.what) + " " + detail;
}

// The names of a table's columns, which a phone's card shows beside each
// cell; taken once for each table drawn.
const headings = new Map();

function takeHeadings(table) {
  headings.set(table.tBodies[0], Array.from(table.tHead.rows[0].cells, (th) => th.textContent));
  return table.tBodies[0];
}

function cell(row, text, className) {
  const td = row.insertCell();
  td.textContent = text;
  const label = headings.get(row.parentNode)[td.cellIndex];
  if (label) td.dataset.label = label;
  if (className) td.className = className;
  return td;
}

// A button whose text, and so its name, says its row: "Download MA007".
function button(template, values, action) {
  const element = document.createElement("button");
  element.type = "button";
  element.textContent = words(template, values);
  element.addEventListener("click", action);
  return element;
}

// What lies past the images listed, where the tool tells it; an unknown
// word is shown as the tool writes it.
function renderFileProblems() {
  $("file-problems").replaceChildren(...(state.document.problems || []).map((problem) => {
    const item = document.createElement("li");
    item.dataset.what = problem.what;
    item.textContent = problem.what in WORDS[language] ? words(problem.what) : problem.what;
    return item;
  }));
}

function renderImages() {
  renderFileProblems();
  const body = takeHeadings($("image-table"));
  const focused = document.activeElement && body.contains(document.activeElement) ? document.activeElement.dataset.number : null;
  body.replaceChildren();
  for (const image of state.document.images) {
    const row = body.insertRow();
    row.dataset.number = image.number;
    if (image.problems.length > 0 || image.kind === "unreadable") row.className = "problem";
    if (image.number === state.chosen) row.classList.add("chosen");
    cell(row, image.number, "num");
    cell(row, toolWord(image.kind));
    cell(row, nameShown(image.name));
    cell(row, image.media === null ? "-" : toolWord(image.media_name) + " (0x" + image.media.toString(16).padStart(2, "0") + ")");
    cell(row, image.size ?? "-", "num");
    cell(row, image.problems.map(problemShown).join("; "));
    const action = row.insertCell();
    if (image.master) {
      const chosen = image.number === state.chosen;
      const show = button(chosen ? "shownImage" : "showImage", { N: image.number }, () => chooseMaster(image.number));
      show.dataset.number = image.number;
      show.setAttribute("aria-pressed", String(chosen));
      action.append(show);
    }
  }
  $("images").hidden = false;
  // The person's focus stays on the control they used.
  if (focused) body.querySelector(`button[data-number="${focused}"]`)?.focus();
}

const isWhole = (file) => file.state === "cut" && file.problems.length === 0 && !(file.missing > 0);

function fileState(file) {
  if (file.state !== "cut") return toolWord(file.state);
  const state = file.problems.length ? file.problems.map(toolWord).join(",") : toolWord("ok");
  return file.missing > 0 ? state + " (" + words("bytesMissing", { N: file.missing }) + ")" : state;
}

function renderMaster() {
  const image = state.document.images.find((candidate) => candidate.number === state.chosen);
  $("master").hidden = !image;
  $("put").hidden = !image;
  if (!image) return;
  const master = image.master;
  $("master-title").textContent = words("masterTitle", { N: image.number });
  const whole = master.files.filter(isWhole).length;
  const total = master.files.length;
  $("summary").textContent = words(whole === total ? "summaryWhole" : "summaryDamaged", { W: whole, T: total });
  $("summary").className = whole === total ? "" : "error";
  renderMap(master.areas, master.files);
  $("area-caption").textContent = words("areaCaption", { N: image.number });
  const areas = takeHeadings($("area-table"));
  areas.replaceChildren();
  for (const area of master.areas) {
    const row = areas.insertRow();
    if (area.delivered < area.length) row.className = "problem";
    cell(row, area.name);
    cell(row, area.delivered + " / " + area.length, "num");
    cell(row, area.missing.map((m) => `${m.c}/${m.h}/${m.r}: ${m.held} / ${m.needed}`).join("; "));
  }
  $("file-caption").textContent = words("fileCaption", { N: image.number });
  const files = takeHeadings($("file-table"));
  files.replaceChildren();
  for (const file of master.files) {
    const row = files.insertRow();
    row.dataset.name = file.name;
    if (!isWhole(file)) row.className = "problem";
    cell(row, file.name);
    cell(row, file.size ?? "-", "num");
    cell(row, fileState(file));
    const action = row.insertCell();
    if (state.cut.has(file.name)) {
      action.append(button("downloadFile", { F: file.name }, () => offer(state.cut.get(file.name), file.name)));
    }
  }
  $("zip").textContent = words("downloadAll", { N: state.cut.size, F: state.base + ".zip" });
  $("zip").disabled = state.cut.size === 0;
}

// ---- the map of the disk --------------------------------------------------

const CELL = 16;
const GAP = 2;
const LABEL_HEIGHT = 16;
const SVG = "http://www.w3.org/2000/svg";

function svgElement(name, attributes, parent) {
  const element = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  if (parent) parent.append(element);
  return element;
}

const sectorState = (sector) => (sector.held >= sector.needed ? "whole" : sector.held > 0 ? "short" : "missing");

// An area's sectors in the order they are read, a row for each track.
function trackRows(sectors) {
  const rows = [];
  for (const sector of sectors) {
    const last = rows[rows.length - 1];
    if (last && last[0].c === sector.c && last[0].h === sector.h) last.push(sector);
    else rows.push([sector]);
  }
  return rows;
}

// Whether `file` is cut from `area`: the area's own file, or an item of
// its series (its name and a number).
const fileOfArea = (file, area) =>
  file.name === area.name || (file.name.startsWith(area.name) && /^[0-9]+$/.test(file.name.slice(area.name.length)));

// For each sector that lacks bytes (by its index), the files of the area
// whose bytes lie where the salvage put zeros: a sector's bytes follow
// those of the sectors before it, a file's run from its offset to its end
// or the area's.
function holeFiles(area, files) {
  const own = files.filter((file) => typeof file.offset === "number" && fileOfArea(file, area));
  const touched = new Map();
  let start = 0;
  (area.sectors || []).forEach((sector, index) => {
    if (sector.held < sector.needed) {
      const from = start + sector.held;
      const to = start + sector.needed;
      touched.set(index, own.filter((file) => file.offset < to && Math.min(file.offset + file.size, area.length) > from)
        .map((file) => file.name));
    }
    start += sector.needed;
  });
  return touched;
}

function cellDetail(area, sector, names) {
  const kind = sectorState(sector);
  return words("cellDetail", { A: area.name, C: sector.c, H: sector.h, R: sector.r, B: sector.held, E: sector.needed }) +
    " (" + words("cell" + kind[0].toUpperCase() + kind.slice(1)) + (names.length ? ", " + words("touches", { L: names.join(", ") }) : "") + ")";
}

function pickCell(rect, detail) {
  for (const other of document.querySelectorAll("#map-areas .picked-cell")) other.classList.remove("picked-cell");
  rect.classList.add("picked-cell");
  $("map-detail").textContent = detail;
}

// One area as a picture: outlined, labelled, one cell a sector. The cells
// are one stop for the keyboard, the arrows moving along them.
function areaPicture(area, files) {
  const sectors = area.sectors || [];
  const touched = holeFiles(area, files);
  const rows = trackRows(sectors);
  const columns = Math.max(1, ...rows.map((row) => row.length));
  // Wide enough for its label, whatever its cells.
  const width = Math.max(columns * (CELL + GAP) + GAP, 8 * area.name.length + 4);
  const height = LABEL_HEIGHT + rows.length * (CELL + GAP) + GAP;
  const svg = svgElement("svg", { width, height, viewBox: `0 0 ${width} ${height}`, role: "group",
    "aria-label": words("mapArea", { A: area.name, D: area.delivered, L: area.length, S: sectors.length }) });
  svg.dataset.area = area.name;
  svgElement("text", { x: 0, y: LABEL_HEIGHT - 4 }, svg).textContent = area.name;
  svgElement("rect", { class: "outline", x: 0.5, y: LABEL_HEIGHT + 0.5, width: width - 1, height: height - LABEL_HEIGHT - 1 }, svg);
  const cells = [];
  const details = [];
  rows.forEach((row, y) => row.forEach((sector, x) => {
    const names = touched.get(cells.length) || [];
    details.push(cellDetail(area, sector, names));
    const rect = svgElement("rect", { x: GAP + x * (CELL + GAP), y: LABEL_HEIGHT + GAP + y * (CELL + GAP), width: CELL, height: CELL,
      class: "cell " + sectorState(sector), tabindex: cells.length === 0 ? 0 : -1, role: "img" }, svg);
    // Its name, and the tip on hover.
    svgElement("title", {}, rect).textContent = details[details.length - 1];
    Object.assign(rect.dataset, { c: sector.c, h: sector.h, r: sector.r, held: sector.held, needed: sector.needed, state: sectorState(sector) });
    if (names.length) rect.dataset.files = names.join(" ");
    cells.push(rect);
  }));
  const picked = (event) => {
    const at = cells.indexOf(event.target);
    if (at >= 0) pickCell(cells[at], details[at]);
  };
  for (const event of ["mouseover", "focusin", "click"]) svg.addEventListener(event, picked);
  svg.addEventListener("keydown", (event) => {
    const step = { ArrowRight: 1, ArrowDown: columns, ArrowLeft: -1, ArrowUp: -columns }[event.key];
    const at = cells.indexOf(document.activeElement);
    if (step === undefined || at < 0) return;
    event.preventDefault();
    const next = cells[Math.min(cells.length - 1, Math.max(0, at + step))];
    cells[at].setAttribute("tabindex", -1);
    next.setAttribute("tabindex", 0);
    next.focus();
  });
  return svg;
}

function renderMap(areas, files) {
  $("map-areas").replaceChildren(...areas.map((area) => areaPicture(area, files)));
  const all = areas.flatMap((area) => area.sectors || []);
  const touched = new Set(areas.flatMap((area) => Array.from(holeFiles(area, files).values()).flat()));
  const holes = all.some((sector) => sector.held < sector.needed);
  $("map-touched").textContent = !holes ? "" : touched.size ? words("holesTouch", { L: Array.from(touched).join(", ") }) : words("holesTouchNothing");
  const count = (kind) => all.filter((sector) => sectorState(sector) === kind).length;
  $("legend").replaceChildren(...["whole", "short", "missing"].map((kind) => {
    const item = document.createElement("li");
    const swatch = document.createElement("span");
    swatch.className = "swatch " + kind;
    item.append(swatch, words("legend" + kind[0].toUpperCase() + kind.slice(1), { N: count(kind) }));
    return item;
  }));
  $("map-detail").textContent = "";
  $("map").hidden = all.length === 0;
}

function applyWords() {
  document.documentElement.lang = language;
  for (const element of document.querySelectorAll("[data-text]")) element.textContent = words(element.dataset.text);
  // The switch names the other language, in that language.
  $("language").textContent = words("language");
  $("language").lang = words("languageCode");
  setStatus("status", state.status);
  setStatus("put-status", state.putStatus);
  if (state.edited) $("edited").textContent = words("editedLink", { F: state.edited });
  if (state.put) renderPutResult(state.put);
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

function clearPut() {
  state.edited = null;
  state.put = null;
  $("edited").hidden = true;
  $("put-result").replaceChildren();
  setStatus("put-status", null);
}

function reset() {
  state.document = null;
  state.chosen = null;
  state.cut = new Map();
  for (const id of ["images", "master", "put"]) $(id).hidden = true;
  clearPut();
}

function failed(error) {
  // A module that failed may be left in any state: the next file gets a new one.
  state.module = null;
  modulePromise = null;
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
      !image.master.files.every(isWhole))));
}

function masterOf(number) {
  return state.document.images.find((image) => image.number === number).master;
}

function chooseMaster(number) {
  state.chosen = number;
  state.cut = new Map();
  clearPut();
  const FS = state.module.FS;
  emptyFolder(FS, "/cut");
  showLines(`--salvage -i ${number} -d /cut ${state.file}`,
    runTool(state.module, [...LINES_OPTIONS(), "--salvage", "-i", String(number), "-d", "/cut", "--", state.file]));
  for (const file of masterOf(number).files) {
    if (FS.analyzePath("/cut/" + file.name).exists) state.cut.set(file.name, FS.readFile("/cut/" + file.name));
  }
  renderImages();
  renderMaster();
}

function openedStatus(file) {
  const values = { F: file.name, N: state.document.images.length };
  if (isDamaged(state.document)) {
    const files = state.chosen === null ? [] : masterOf(state.chosen).files;
    Object.assign(values, { C: state.cut.size, T: files.length, W: files.filter(isWhole).length });
    return { key: state.chosen === null ? "loaded" : "damaged", values, error: true };
  }
  return { key: state.chosen === null ? "noMaster" : "loaded", values };
}

async function openImage(file) {
  const started = performance.now();
  reset();
  $("lines").textContent = "";
  $("image-name").textContent = file.name;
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
    state.module ??= await moduleReady();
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
    const status = openedStatus(file);
    setStatus("status", status);
    document.body.dataset.state = status.error ? "damaged" : "loaded";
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

class NotZip extends Error {}

// Every file chosen or dropped, a zip's entries in its place: name and bytes.
async function editedFiles(files) {
  const edits = [];
  for (const file of files) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (/\.zip$/i.test(file.name)) {
      let entries;
      try {
        entries = fflate.unzipSync(bytes);
      } catch {
        throw new NotZip(file.name);
      }
      for (const [path, content] of Object.entries(entries)) {
        if (!path.endsWith("/")) edits.push([baseName(path), content]);
      }
    } else {
      edits.push([baseName(file.name), bytes]);
    }
  }
  return edits.filter(([name]) => name !== "" && name !== "." && name !== "..");
}

// What the put did to each file, from its own lines: those it put back,
// and for the others why not.
function putOutcome(edits, result) {
  const names = new Set(masterOf(state.chosen).files.map((file) => file.name));
  const out = utf8.decode(result.out);
  // "putting ... NAME", in whichever language the tool writes it.
  const back = Array.from(out.matchAll(/^.+ \.\.\. (\S+)$/gm), (match) => match[1]);
  const items = back.map((name) => ({ key: "wentBack", values: { F: name } }));
  for (const name of new Set(edits.map(([name]) => name))) {
    if (!names.has(name)) items.push({ key: "notName", values: { F: name, N: names.size }, className: "not-taken" });
    else if (result.status === 0 && !back.includes(name)) items.push({ key: "sameAsImage", values: { F: name } });
  }
  const refusal = utf8.decode(result.err).split("\n").filter((line) => line !== "");
  for (const line of refusal) items.push({ line, className: "refused" });
  return { back, items, refusal };
}

function renderPutResult(outcome) {
  $("put-result").replaceChildren(...outcome.items.map((item) => {
    const element = document.createElement("li");
    element.textContent = item.line !== undefined ? refusalShown(item.line) : words(item.key, item.values);
    if (item.className) element.className = item.className;
    return element;
  }));
  if (outcome.refusal.length > 0) {
    setStatus("put-status", { key: "putRefused", values: { R: outcome.refusal.map(refusalShown).join("; ") }, error: true });
  }
}

function offerEdited(bytes, target, back) {
  const link = $("edited");
  if (link.href) URL.revokeObjectURL(link.href);
  link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  link.download = target;
  state.edited = target;
  link.textContent = words("editedLink", { F: target });
  link.hidden = false;
  setStatus("put-status", { key: "putDone", values: { F: target, L: back.join(", ") }, done: true });
}

function putBack(edits) {
  if (edits.length === 0) {
    setStatus("put-status", { key: "putNothing", error: true });
    document.body.dataset.put = "refused";
    return;
  }
  const FS = state.module.FS;
  emptyFolder(FS, "/edit");
  for (const [name, bytes] of edits) FS.writeFile("/edit/" + name, bytes);
  const target = state.base + "-edited.d88";
  const result = runTool(state.module, [...LINES_OPTIONS(), "-i", String(state.chosen), "--put=" + target, "-d", "/edit", "--", state.file]);
  showLines(`-i ${state.chosen} --put=${target} -d /edit ${state.file}`, result);
  const written = FS.analyzePath("/in/" + target).exists;
  const bytes = written ? FS.readFile("/in/" + target) : null;
  if (written) FS.unlink("/in/" + target);
  state.put = putOutcome(edits, result);
  if (result.status !== 0 || !written) {
    if (state.put.refusal.length === 0) state.put.refusal.push("status " + result.status);
    renderPutResult(state.put);
    document.body.dataset.put = "refused";
  } else if (state.put.back.length === 0) {
    // The copy would be the image itself: nothing is offered.
    renderPutResult(state.put);
    setStatus("put-status", { key: "putUnchanged", error: true });
    document.body.dataset.put = "unchanged";
  } else {
    renderPutResult(state.put);
    offerEdited(bytes, target, state.put.back);
    document.body.dataset.put = "done";
  }
}

async function putFiles(files) {
  clearPut();
  document.body.dataset.put = "busy";
  setStatus("put-status", { key: "putReading", values: { N: files.length } });
  try {
    putBack(await editedFiles(files));
  } catch (error) {
    clearPut();
    if (error instanceof NotZip) setStatus("put-status", { key: "notZip", values: { F: error.message }, error: true });
    else setStatus("put-status", { key: "failed", values: { D: String(error && error.message ? error.message : error) }, error: true });
    document.body.dataset.put = "refused";
  }
}

// ---- drops ----------------------------------------------------------------

class FolderUnread extends Error {}

// A dropped folder's files, through the entries the browser gives.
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

// The files come from the transfer's own list, as a drop from the desktop
// gives them; a folder's entry is walked only for the files inside it,
// which some browsers refuse (Chromium on file://): that is said.
async function droppedFiles(transfer) {
  // Taken now: the transfer is emptied once the event ends.
  const items = Array.from(transfer.items || []).filter((item) => item.kind === "file");
  const entries = items.map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
  const files = Array.from(transfer.files);
  if (!entries.some((entry) => entry && entry.isDirectory)) return files;
  const all = [];
  for (let i = 0; i < files.length; ++i) {
    if (!entries[i] || !entries[i].isDirectory) {
      all.push(files[i]);
      continue;
    }
    try {
      all.push(...(await entryFiles(entries[i])));
    } catch (error) {
      throw new FolderUnread(String(error && error.message ? error.message : error));
    }
  }
  return all;
}

async function onDrop(event) {
  event.preventDefault();
  const intoPut = !$("put").hidden && event.target instanceof Element && event.target.closest("#put") !== null;
  let files;
  try {
    files = await droppedFiles(event.dataTransfer);
  } catch (error) {
    const message = { key: error instanceof FolderUnread ? "folderFailed" : "uncaught", values: { D: error.message }, error: true };
    if (intoPut) {
      clearPut();
      setStatus("put-status", message);
      document.body.dataset.put = "refused";
    } else {
      setStatus("status", message);
    }
    return;
  }
  if (intoPut) putFiles(files);
  else if (files.length > 0) openImage(files[0]);
  else setStatus("status", { key: "dropNothing", error: true });
}

// ---- wiring ---------------------------------------------------------------

// Whatever fails without a handler of its own is said in the status, so
// that the status is never left telling of an earlier action.
function sayUncaught(event, error) {
  event.preventDefault();
  setStatus("status", { key: "uncaught", values: { D: String(error && error.message ? error.message : error) }, error: true });
  document.body.dataset.state = "error";
}

function start() {
  window.d88cutTimings = {};
  window.addEventListener("error", (event) => sayUncaught(event, event.error || event.message));
  window.addEventListener("unhandledrejection", (event) => sayUncaught(event, event.reason));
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
  const zone = () => $("put-zone");
  document.addEventListener("dragenter", (event) => {
    event.preventDefault();
    if (++depth === 1) document.body.classList.add("dragging");
    zone().classList.toggle("dragging", event.target instanceof Element && event.target.closest("#put") !== null);
  });
  document.addEventListener("dragleave", () => {
    if (--depth <= 0) {
      depth = 0;
      document.body.classList.remove("dragging");
      zone().classList.remove("dragging");
    }
  });
  document.addEventListener("dragover", (event) => event.preventDefault());
  document.addEventListener("drop", (event) => {
    depth = 0;
    document.body.classList.remove("dragging");
    zone().classList.remove("dragging");
    onDrop(event);
  });
  setStatus("status", { key: "ready" });
  applyWords();
  document.body.dataset.state = "ready";
  // A module that cannot be made is said when a file is opened.
  moduleReady().catch(() => {});
}

start();
