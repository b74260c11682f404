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
    file: "File", state: "State", downloadAll: "Download all %N files as %F", downloadAllOne: "Download the 1 file as %F", downloadFile: "Download %F",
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
    countOne: "%F: 1 image.", countMany: "%F: %N images.", empty: "%F is empty: there is nothing to read.",
    problemIt: "It has a problem, marked in its row.", problemsOne: "1 of them has a problem, marked in its row.",
    problemsMany: "%P of them have a problem, marked in their rows.",
    shownWhole: "Image %I, a master disk, is shown: its %T files are all whole.",
    shownDamaged: "Image %I, a damaged master disk, is shown and marked in its row. What can be cut is cut: %C of its %T files, %W of them whole; the bytes a file lacks are zeros.",
    runTo: "%A to %B", bytesOne: "1 byte", bytesMany: "%N bytes", ofBytes: "%D of %L bytes", unchanged: "%N unchanged",
    sectorsShort: "%N sectors missing or short", sectorShort: "1 sector missing or short",
    lostTable: "%L could not be cut: their table was in the missing sectors.",
    lostTableOne: "%L could not be cut: its table entry was in the missing sectors.",
    lostArea: "%L could not be cut: their area's bytes are missing.",
    "size-past-file-end": "its size runs past the file's end, which holds %H of its bytes",
    "size-below-header": "its size, %S bytes, is smaller than a header",
    "tracks-past-size": "tracks past its size: %T", "past-2gib-image": "past the file's first 2 GiB: %R of its bytes read",
    chooserLoaded: "Choose a .d88 file (%F is open)", dropHere: "Drop the edited files here to put them back",
    dropOpen: "Drop a .d88 file anywhere else to open it",
    askOpen: "%E is ready but not downloaded. Open %F instead, and leave the edited image?",
    askShow: "%E is ready but not downloaded. Show image %N instead, and leave the edited image?",
    askKeep: "Keep the edited image", askGoOpen: "Open %F", askGoShow: "Show image %N",
    zipInside: "%F is not a D88 disk image: it is a zip file, which holds %L.", fromZip: "%E in %F",
    encrypted: "%N is encrypted in the zip %F, and the page cannot read it", unknownMethod: "%N is packed in the zip %F by a method the page cannot read (%M)",
    sameName: "%L all come to the name %N", putNamesRefused: "Nothing was put back: the files chosen were refused for their names. The put takes only the 62 names the cut gives (DRIVER, EFFECT, MA001 to MA030, MB001 to MB030), exactly.",
    putDoneRest: "%F is ready, with %L put back; %U unchanged. The file you opened is unchanged.",
    tooLarge: "%F is larger than 256 MiB and was not read.", notD88: "%F is not a D88 disk image.",
    damaged: "%F is a damaged image, marked below. What can be cut is cut: %C of its %T files, %W of them whole; the bytes a file lacks are zeros.",
    bytesMissing: "%N bytes missing", holesTouch: "The missing bytes fall in %L.", holesTouchNothing: "The missing bytes fall in no file.",
    touches: "in %L",
    noMaster: "%F holds no master disk: there is nothing to cut.", dropNothing: "Nothing that could be opened was dropped.",
    failed: "The tool failed inside the page (%D). Choose the file again, or another one.",
    uncaught: "Something failed inside the page: %D",
    folderFailed: "A folder cannot be dropped on this page when it is opened from a file. Choose the folder with the “A folder” button instead.",
    putDone: "%F is ready, with %L put back. The file you opened is unchanged.",
    putUnchanged: "Nothing was put back: none of the files chosen differs from the image's, so no new image is offered.",
    putRefused: "The put was refused: %R. Nothing was written.",
    putUnchangedNames: "Nothing was put back: of the files chosen, those with the cut's names are the same as the image's, and the others were refused for their names; no new image is offered.",
    putNothing: "No file was found among what was chosen.", putReadingOne: "Putting 1 file back…", putReadingMany: "Putting %N files back…",
    notZip: "%F is not a zip file.", wentBack: "%F went back", notName: "%F is not one of the %N names",
    sameAsImage: "%F is the same as the image's", editedLink: "Download %F", language: "日本語", languageCode: "ja",
    "more-than-64-images": "The file holds more than 64 images: only the first 64 are read, here as on the command line.",
    "past-2gib": "An image lies past the file's first 2 GiB, which is not read.",
    legendError: "read with errors (%N)", cellError: "read with errors", errorsTouch: "The bytes read with errors fall in %L.",
    status160: "ID CRC error", status176: "data CRC error", status224: "no address mark", status240: "no data mark", statusOther: "status %S",
    heldTwice: "held twice on its track", heldTimes: "held %N times on its track", fromDump: "from %F",
    legendFromFirst: "no number: from %F", legendFrom: "%N: from %F",
    sectorError: "1 sector read with errors", sectorsError: "%N sectors read with errors",
    dumpsHint: "Several dumps of one disk, chosen or dropped together, are read as one.",
    dumpsRead: "%N dumps of one disk read together: %L.", dumpsWhole: "Together they give image %I whole: its %T files.",
    dumpsDamaged: "Together they still leave image %I damaged. What can be cut is cut: %C of its %T files, %W of them whole; the bytes a file lacks are zeros.",
    mergedImage: "Download the merged image as %F",
  },
  ja: {
    offline: "すべてこのページの中、このコンピューターの上で行われます。ファイルはアップロードされず、ページはネットワークに一切アクセスしません。",
    openTitle: "ディスクイメージを開く", choose: ".d88 ファイルを選ぶ", dropHint: "…またはページのどこかにドロップしてください。",
    imagesTitle: "ファイル内のイメージ", number: "番号", kind: "種類", name: "名前", media: "メディア", size: "サイズ",
    problems: "問題", action: "操作", area: "領域", delivered: "読めたバイト", missing: "欠けたセクタ (C/H/R: 必要量のうち読めた量)",
    file: "ファイル", state: "状態", downloadAll: "%N 個のファイルを %F でダウンロード", downloadAllOne: "1 個のファイルを %F でダウンロード", downloadFile: "%F をダウンロード",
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
    countOne: "%F: イメージ 1 個。", countMany: "%F: イメージ %N 個。", empty: "%F は空です。読むものがありません。",
    problemIt: "問題があります (その行に示します)。", problemsOne: "そのうち 1 個に問題があります (その行に示します)。",
    problemsMany: "そのうち %P 個に問題があります (それぞれの行に示します)。",
    shownWhole: "イメージ %I (マスターディスク) を表示中: ファイル %T 個、すべて完全です。",
    shownDamaged: "イメージ %I (壊れたマスターディスク) を表示中です (その行に示します)。切り出せるものは切り出しました: %T 個のうち %C 個、完全なものは %W 個です。欠けたバイトは 0 で埋めてあります。",
    runTo: "%A から %B", bytesOne: "1 バイト", bytesMany: "%N バイト", ofBytes: "%L バイト中 %D バイト", unchanged: "変更なし %N 個",
    sectorsShort: "欠けたか足りないセクタ %N 個", sectorShort: "欠けたか足りないセクタ 1 個",
    lostTable: "%L は切り出せませんでした: その表が欠けたセクタにありました。",
    lostTableOne: "%L は切り出せませんでした: その表の項目が欠けたセクタにありました。",
    lostArea: "%L は切り出せませんでした: その領域のバイトが欠けています。",
    "size-past-file-end": "サイズがファイルの末尾を超えています (ファイルにあるのは %H バイト)",
    "size-below-header": "サイズ %S バイトがヘッダーより小さい",
    "tracks-past-size": "サイズを超えるトラック: %T", "past-2gib-image": "ファイルの先頭 2 GiB を超えています (読んだのは %R バイト)",
    chooserLoaded: ".d88 ファイルを選ぶ (%F を開いています)", dropHere: "ここにドロップすると、編集したファイルを書き戻します",
    dropOpen: "ほかの場所にドロップすると、.d88 ファイルを開きます",
    askOpen: "%E はできていますが、まだダウンロードされていません。代わりに %F を開いて、編集したイメージを捨てますか?",
    askShow: "%E はできていますが、まだダウンロードされていません。代わりにイメージ %N を表示して、編集したイメージを捨てますか?",
    askKeep: "編集したイメージを残す", askGoOpen: "%F を開く", askGoShow: "イメージ %N を表示",
    zipInside: "%F は D88 ディスクイメージではありません。zip ファイルで、中身は %L です。", fromZip: "%F の中の %E",
    encrypted: "%N は zip %F の中で暗号化されていて、ページでは読めません", unknownMethod: "%N は zip %F の中で、ページでは読めない方式 (%M) で圧縮されています",
    sameName: "%L はどれも同じ名前 %N になります", putNamesRefused: "何も書き戻されませんでした。選ばれたファイルは名前のために受け付けられませんでした。書き戻せるのは切り出しで付く 62 個の名前 (DRIVER、EFFECT、MA001 から MA030、MB001 から MB030) そのままのものだけです。",
    putDoneRest: "%F ができました。書き戻したもの: %L (変更なし %U 個)。開いたファイルは変更されていません。",
    tooLarge: "%F は 256 MiB を超えるため、読みませんでした。", notD88: "%F は D88 ディスクイメージではありません。",
    damaged: "%F は壊れたイメージです (下に示します)。切り出せるものは切り出しました: %T 個のうち %C 個、完全なものは %W 個です。欠けたバイトは 0 で埋めてあります。",
    bytesMissing: "%N バイト欠落", holesTouch: "欠けたバイトがあるファイル: %L。", holesTouchNothing: "欠けたバイトはどのファイルにもかかりません。",
    touches: "%L にかかる",
    noMaster: "%F にはマスターディスクがありません。切り出すものはありません。", dropNothing: "開けるものはドロップされませんでした。",
    failed: "ページ内でツールが失敗しました (%D)。もう一度、または別のファイルを選んでください。",
    uncaught: "ページ内で失敗しました: %D",
    folderFailed: "ファイルから開いたこのページには、フォルダーをドロップできません。「フォルダー」のボタンで選んでください。",
    putDone: "%F ができました。書き戻したもの: %L。開いたファイルは変更されていません。",
    putUnchanged: "何も書き戻されませんでした。選ばれたファイルはどれもイメージのものと同じなので、新しいイメージはありません。",
    putRefused: "書き戻しは拒否されました: %R。何も書き込まれていません。",
    putUnchangedNames: "何も書き戻されませんでした。選ばれたファイルのうち、切り出しの名前のものはイメージのものと同じで、ほかは名前のために受け付けられませんでした。新しいイメージはありません。",
    putNothing: "選ばれたものの中にファイルがありませんでした。", putReadingOne: "1 個のファイルを書き戻しています…", putReadingMany: "%N 個のファイルを書き戻しています…",
    notZip: "%F は zip ファイルではありません。", wentBack: "%F を書き戻しました", notName: "%F は %N 個の名前のどれでもありません",
    sameAsImage: "%F はイメージのものと同じです", editedLink: "%F をダウンロード", language: "English", languageCode: "en",
    "more-than-64-images": "このファイルには 64 個を超えるイメージがあります。コマンドラインと同じく、最初の 64 個だけを読みます。",
    "past-2gib": "ファイルの先頭 2 GiB より後ろにイメージがあります。そこは読みません。",
    legendError: "読み取りエラー (%N)", cellError: "読み取りエラー", errorsTouch: "読み取りエラーのバイトがあるファイル: %L。",
    status160: "ID の CRC エラー", status176: "データの CRC エラー", status224: "アドレスマークなし", status240: "データマークなし", statusOther: "状態 %S",
    heldTwice: "トラックに 2 回記録", heldTimes: "トラックに %N 回記録", fromDump: "%F から",
    legendFromFirst: "番号なし: %F から", legendFrom: "%N: %F から",
    sectorError: "読み取りエラーのセクタ 1 個", sectorsError: "読み取りエラーのセクタ %N 個",
    dumpsHint: "同じディスクのダンプを複数いっしょに選ぶかドロップすると、合わせて読みます。",
    dumpsRead: "同じディスクのダンプ %N 個をいっしょに読みました: %L。", dumpsWhole: "合わせるとイメージ %I は完全です: ファイル %T 個。",
    dumpsDamaged: "合わせてもイメージ %I は壊れています。切り出せるものは切り出しました: %T 個のうち %C 個、完全なものは %W 個です。欠けたバイトは 0 で埋めてあります。",
    mergedImage: "合わせたイメージを %F でダウンロード",
  },
};

// The tool's own words in the tables, in each language. A word the page
// does not know is shown as the tool writes it.
const TOOL_WORDS = {
  en: {
    master: "master disk", data: "data disk", user: "user disk", "no-label-sector": "no label sector", "other-label": "another label",
    unreadable: "unreadable", cut: "cut", "not-cut": "not cut", "not-reached": "not reached", "no-table-entry": "not cut: its table entry is missing",
    ok: "whole", "area-short": "its area is short", "past-area": "runs past its area", "item-cut": "cut short at its area's end",
    "read-errors": "read with errors", unknown: "unknown",
  },
  ja: {
    master: "マスター", data: "データ", user: "ユーザー", "no-label-sector": "ラベルセクタなし", "other-label": "別のラベル",
    unreadable: "読めない", cut: "切り出し", "not-cut": "切り出さず", "not-reached": "届かず", "no-table-entry": "表の項目なし", ok: "正常",
    "area-short": "領域の不足", "past-area": "領域外", "item-cut": "途中まで", "read-errors": "読み取りエラーあり", unknown: "不明",
  },
};

let language = (navigator.language || "").toLowerCase().startsWith("ja") ? "ja" : "en";
// The tool's lines in the page's language, as UTF-8 for the pane.
const LINES_OPTIONS = () => ["--lang=" + language, "--encoding=utf-8"];
const state = { module: null, file: null, dumps: [], record: null, base: null, shownName: null, editedTaken: false, document: null, chosen: null, cut: new Map(), status: null, putStatus: null, put: null, edited: null };
const $ = (id) => document.getElementById(id);

function words(key, values = {}) {
  return WORDS[language][key].replace(/%([A-Z])/g, (match, letter) => (letter in values ? values[letter] : match));
}

const toolWord = (word) => TOOL_WORDS[language][word] ?? word;

// A count with its noun, one or many: "1 byte", "245088 bytes".
const counted = (n, one, many, values = {}) => words(n === 1 ? one : many, { N: n, ...values });
const bytesShown = (n) => counted(n, "bytesOne", "bytesMany");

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

// The tool's lines, in each of the page's languages ({en, ja}), as shown
// in the language of the page now.
const toolLines = (lines) => lines[language];

// The lines a run wrote on its standard error stream, in the language it
// was run in, shown in either; its status where it said none.
function linesOfRun(result) {
  const text = utf8.decode(result.err).trim() || "status " + result.status;
  return Object.fromEntries(Object.keys(WORDS).map((code) => [code, text]));
}

// A run's lines on the standard error stream, as the tool writes them in
// each language, for words that the page shows in either.
function linesInEach(args) {
  const lines = {};
  for (const code of Object.keys(WORDS)) {
    lines[code] = utf8.decode(runTool(state.module, ["--lang=" + code, ...args]).err).trim();
  }
  return lines;
}

function showLines(title, result) {
  const pane = $("lines");
  const text = utf8.decode(result.out) + utf8.decode(result.err);
  pane.textContent += "$ d88cut " + title + "\n" + text;
  pane.scrollTop = pane.scrollHeight;
  return text;
}

// A message is one sentence ({key, values}) or several ({parts}), told in
// the page's language whenever it is shown; the tool's own lines ({tool})
// as the tool wrote them in that language.
// Reasons ({key, values} each) are worded with it, as the part's %R.
const partText = (part) => {
  if (part.tool !== undefined) return toolLines(part.tool);
  const reasons = part.reasons ? { R: part.reasons.map((reason) => words(reason.key, reason.values)).join("; ") } : {};
  return words(part.key, { ...part.values, ...reasons });
};
const messageText = (message) => (message.parts || [message]).map(partText).join(" ");

function setStatus(element, message) {
  state[element === "status" ? "status" : "putStatus"] = message;
  const node = $(element);
  node.textContent = message ? messageText(message) : "";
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

// An image's problem in words; one the page does not know, as the tool
// writes it.
function problemShown(problem) {
  const key = problem.what === "past-2gib" ? "past-2gib-image" : problem.what;
  const values = { H: problem.held, S: problem.size, R: problem.read, T: (problem.tracks || []).join(", ") };
  if (key in WORDS[language] && key !== "past-2gib") return words(key, values);
  const detail = problem.held ?? problem.size ?? problem.read ?? (problem.tracks || []).join(",");
  return problem.what + " " + detail;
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
    const troubles = imageTroubles(image);
    if (troubles.length > 0) row.className = "problem";
    if (image.number === state.chosen) row.classList.add("chosen");
    cell(row, image.number, "num");
    cell(row, toolWord(image.kind)).title = image.kind;
    cell(row, nameShown(image.name));
    cell(row, image.media === null ? "-" : toolWord(image.media_name) + " (0x" + image.media.toString(16).padStart(2, "0") + ")");
    cell(row, image.size === null ? "-" : bytesShown(image.size), "num");
    // The mark says it without colour.
    cell(row, troubles.length ? "⚠ " + troubles.join("; ") : "");
    const action = row.insertCell();
    if (image.master) {
      const chosen = image.number === state.chosen;
      const show = button(chosen ? "shownImage" : "showImage", { N: image.number }, () => showAsking(image.number));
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

const shortSectors = (master) => master.areas.reduce((sum, area) => sum + area.missing.length, 0);
const errorSectors = (master) =>
  master.areas.reduce((sum, area) => sum + (area.sectors || []).filter((sector) => sectorState(sector) === "error").length, 0);

// What is wrong with one image, in words: its header's problems, and for
// a master disk the sectors it lacks; empty for a whole image.
function imageTroubles(image) {
  const troubles = image.problems.map(problemShown);
  if (image.kind === "unreadable") troubles.push(toolWord("unreadable"));
  if (image.master) {
    const short = shortSectors(image.master);
    const misread = errorSectors(image.master);
    if (short > 0) troubles.push(counted(short, "sectorShort", "sectorsShort"));
    if (misread > 0) troubles.push(counted(misread, "sectorError", "sectorsError"));
    if (short > 0 || misread > 0) return troubles;
    if (!image.master.files.every(isWhole)) troubles.push(words("summaryDamaged", { W: image.master.files.filter(isWhole).length, T: image.master.files.length }));
  }
  return troubles;
}

function fileState(file) {
  if (file.state !== "cut") return toolWord(file.state);
  const state = file.problems.length ? file.problems.map(toolWord).join(", ") : toolWord("ok");
  return file.missing > 0 ? state + " (" + words("bytesMissing", { N: file.missing }) + ")" : state;
}

function renderMaster() {
  const image = state.document.images.find((candidate) => candidate.number === state.chosen);
  for (const id of ["master", "put", "disk"]) $(id).hidden = !image;
  if (!image) return;
  // Edits are put back into one dump; several are offered merged instead.
  $("put").hidden = state.dumps.length > 1;
  $("merged").hidden = state.dumps.length < 2;
  $("merged").textContent = words("mergedImage", { F: mergedName() });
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
    cell(row, words("ofBytes", { D: area.delivered, L: area.length }), "num");
    cell(row, area.missing.map((m) => `${m.c}/${m.h}/${m.r}: ` + words("ofBytes", { D: m.held, L: m.needed })).join("; "));
  }
  $("file-caption").textContent = words("fileCaption", { N: image.number });
  const files = takeHeadings($("file-table"));
  files.replaceChildren();
  for (const file of master.files) {
    const row = files.insertRow();
    row.dataset.name = file.name;
    if (!isWhole(file)) row.className = "problem";
    cell(row, file.name);
    cell(row, file.size === null ? "-" : bytesShown(file.size), "num");
    cell(row, fileState(file)).title = [file.state, ...file.problems].join(" ");
    const action = row.insertCell();
    if (state.cut.has(file.name)) {
      action.append(button("downloadFile", { F: file.name }, () => offer(state.cut.get(file.name), file.name)));
    }
  }
  $("zip").textContent = counted(state.cut.size, "downloadAllOne", "downloadAll", { F: state.base + ".zip" });
  $("zip").disabled = state.cut.size === 0;
}

// ---- the map of the disk --------------------------------------------------

// Cells big enough for a finger on a touch screen or a phone's width.
const cellSize = () => (window.matchMedia("(pointer: coarse), (max-width: 40rem)").matches ? 24 : 16);
const GAP = 2;
const LABEL_HEIGHT = 16;
const SVG = "http://www.w3.org/2000/svg";

function svgElement(name, attributes, parent) {
  const element = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  if (parent) parent.append(element);
  return element;
}

// The status bytes a dump records for a sector read whole: normal, and
// deleted data read normally. Any other, on a sector whose bytes are there,
// says the drive reported them bad.
const WHOLE_STATUS = new Set([0, 16]);
const readWithErrors = (sector) => typeof sector.status === "number" && !WHOLE_STATUS.has(sector.status);
const sectorState = (sector) =>
  sector.held >= sector.needed ? (readWithErrors(sector) ? "error" : "whole") : sector.held > 0 ? "short" : "missing";
const statusShown = (status) => words(WORDS.en["status" + status] ? "status" + status : "statusOther", { S: "0x" + status.toString(16).padStart(2, "0") });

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

// For each sector that lacks bytes or was read with errors (by its
// index), the files of the cut that hold its bytes, as the listing names
// them.
function holeFiles(area) {
  const touched = new Map();
  (area.sectors || []).forEach((sector, index) => {
    if (sectorState(sector) !== "whole") touched.set(index, sector.files || []);
  });
  return touched;
}

// A cell's words: its sector, its state with the status that made it so,
// the copies its track holds, the dump it came from, the files it touches.
function cellDetail(area, sector, names) {
  const kind = sectorState(sector);
  const said = [words("cell" + kind[0].toUpperCase() + kind.slice(1))];
  if (kind !== "whole" && readWithErrors(sector)) said[0] += ": " + statusShown(sector.status);
  if (sector.copies > 1) said.push(sector.copies === 2 ? words("heldTwice") : words("heldTimes", { N: sector.copies }));
  if (state.dumps.length > 1 && sector.from) said.push(words("fromDump", { F: state.dumps[sector.from - 1] }));
  if (names.length) said.push(words("touches", { L: names.join(", ") }));
  return words("cellDetail", { A: area.name, C: sector.c, H: sector.h, R: sector.r, B: sector.held, E: sector.needed }) +
    " (" + said.join(", ") + ")";
}

function pickCell(rect, detail) {
  for (const other of document.querySelectorAll("#map-areas .picked-cell")) other.classList.remove("picked-cell");
  rect.classList.add("picked-cell");
  $("map-detail").textContent = detail;
}

// The mark drawn over a cell beside its colour: none, a slash, a cross,
// a ring for bytes read with errors.
function markPath(kind, x, y, size) {
  const a = 4;
  const b = size - 4;
  const r = (b - a) / 2;
  if (kind === "error") return `M${x + a} ${y + a + r}a${r} ${r} 0 1 0 ${2 * r} 0a${r} ${r} 0 1 0 ${-2 * r} 0`;
  if (kind === "short") return `M${x + a} ${y + b}L${x + b} ${y + a}`;
  if (kind === "missing") return `M${x + a} ${y + a}L${x + b} ${y + b}M${x + a} ${y + b}L${x + b} ${y + a}`;
  return null;
}

// One area as a picture: outlined, labelled, one cell a sector, a row for
// each track. Its cells join `cells`, and its rows `rows`, for the keys.
function areaPicture(area, cells, rows) {
  const size = cellSize();
  const sectors = area.sectors || [];
  const touched = holeFiles(area);
  const tracks = trackRows(sectors);
  const columns = Math.max(1, ...tracks.map((row) => row.length));
  // Wide enough for its label, whatever its cells.
  const width = Math.max(columns * (size + GAP) + GAP, 8 * area.name.length + 4);
  const height = LABEL_HEIGHT + tracks.length * (size + GAP) + GAP;
  const svg = svgElement("svg", { width, height, viewBox: `0 0 ${width} ${height}`, role: "group",
    "aria-label": words("mapArea", { A: area.name, D: area.delivered, L: area.length, S: sectors.length }) });
  svg.dataset.area = area.name;
  svgElement("text", { x: 0, y: LABEL_HEIGHT - 4 }, svg).textContent = area.name;
  svgElement("rect", { class: "outline", x: 0.5, y: LABEL_HEIGHT + 0.5, width: width - 1, height: height - LABEL_HEIGHT - 1 }, svg);
  let index = 0;
  tracks.forEach((track, y) => {
    const row = [];
    track.forEach((sector, x) => {
      const names = touched.get(index++) || [];
      const kind = sectorState(sector);
      const left = GAP + x * (size + GAP);
      const top = LABEL_HEIGHT + GAP + y * (size + GAP);
      const rect = svgElement("rect", { x: left, y: top, width: size, height: size,
        class: "cell " + kind, tabindex: cells.length === 0 ? 0 : -1, role: "img" }, svg);
      const detail = cellDetail(area, sector, names);
      // Its name, and the tip on hover.
      svgElement("title", {}, rect).textContent = detail;
      Object.assign(rect.dataset, { c: sector.c, h: sector.h, r: sector.r, held: sector.held, needed: sector.needed, state: kind });
      if (typeof sector.status === "number") rect.dataset.status = sector.status;
      if (sector.copies > 1) rect.dataset.copies = sector.copies;
      if (names.length) rect.dataset.files = names.join(" ");
      const mark = markPath(kind, left, top, size);
      if (mark) svgElement("path", { class: "mark", d: mark }, svg);
      if (state.dumps.length > 1 && sector.from) {
        rect.dataset.from = sector.from;
        // A sector from a later dump carries that dump's number.
        if (sector.from > 1) {
          svgElement("text", { class: "from", x: left + size / 2, y: top + size / 2, "aria-hidden": "true" }, svg).textContent = sector.from;
        }
      }
      cells.push({ rect, detail, row: rows.length, column: x });
      row.push(cells.length - 1);
    });
    rows.push(row);
  });
  return svg;
}

// The whole map is one stop for Tab; the arrows move inside it, along a
// track and from track to track, Home and End to its ends.
const map = { cells: [], rows: [] };

function mapKeys(event) {
  const { cells, rows } = map;
  const at = () => cells.findIndex((cell) => cell.rect === document.activeElement);
  const moveTo = (from, to) => {
    cells[from].rect.setAttribute("tabindex", -1);
    cells[to].rect.setAttribute("tabindex", 0);
    cells[to].rect.focus();
  };
  const nextRow = (from, step) => {
    const row = rows[Math.min(rows.length - 1, Math.max(0, cells[from].row + step))];
    return row[Math.min(row.length - 1, cells[from].column)];
  };
  const from = at();
  if (from < 0) return;
  const to = { ArrowRight: from + 1, ArrowLeft: from - 1, Home: 0, End: cells.length - 1,
    ArrowDown: nextRow(from, 1), ArrowUp: nextRow(from, -1) }[event.key];
  if (to === undefined) return;
  event.preventDefault();
  moveTo(from, Math.min(cells.length - 1, Math.max(0, to)));
}

function mapPicked(event) {
  const found = map.cells.find((cell) => cell.rect === event.target);
  if (found) pickCell(found.rect, found.detail);
}

// "MA001 to MA030, MB004": runs of files that follow one another among
// the files of their area, in the order the listing gives them, told by
// their ends.
function namesInRuns(names, files) {
  const places = new Map();
  const counts = new Map();
  for (const file of files) {
    const index = counts.get(file.area) || 0;
    places.set(file.name, { area: file.area, index });
    counts.set(file.area, index + 1);
  }
  const runs = [];
  for (const name of names) {
    const place = places.get(name) || { area: name, index: NaN };
    const last = runs[runs.length - 1];
    if (last && last.area === place.area && place.index === last.index + 1) {
      last.to = name;
      last.index = place.index;
    } else runs.push({ area: place.area, index: place.index, from: name, to: name });
  }
  return runs.map((run) => (run.from === run.to ? run.from : words("runTo", { A: run.from, B: run.to }))).join(", ");
}

// What the missing sectors cost: the files they leave zeros in, and those
// they kept from being cut at all.
function holesCost(all, files, touched) {
  if (!all.some((sector) => sector.held < sector.needed)) return "";
  const noEntry = files.filter((file) => file.state === "no-table-entry").map((file) => file.name);
  const notCut = files.filter((file) => file.state === "not-cut" || file.state === "not-reached").map((file) => file.name);
  const said = [];
  if (touched.size) said.push(words("holesTouch", { L: Array.from(touched).join(", ") }));
  if (noEntry.length) said.push(words(noEntry.length === 1 ? "lostTableOne" : "lostTable", { L: namesInRuns(noEntry, files) }));
  if (notCut.length) said.push(words("lostArea", { L: namesInRuns(notCut, files) }));
  return said.length ? said.join(" ") : words("holesTouchNothing");
}

function swatch(kind) {
  const size = 16;
  const svg = svgElement("svg", { class: "swatch", width: size, height: size, viewBox: `0 0 ${size} ${size}`, "aria-hidden": "true" });
  svgElement("rect", { class: "cell " + kind, x: 0, y: 0, width: size, height: size }, svg);
  const mark = markPath(kind, 0, 0, size);
  if (mark) svgElement("path", { class: "mark", d: mark }, svg);
  return svg;
}

function renderMap(areas, files) {
  const cells = [];
  const rows = [];
  $("map-areas").replaceChildren(...areas.map((area) => areaPicture(area, cells, rows)));
  Object.assign(map, { cells, rows });
  const all = areas.flatMap((area) => area.sectors || []);
  const touchedBy = (wanted) => new Set(areas.flatMap((area) => Array.from(holeFiles(area))
    .filter(([index]) => wanted(sectorState(area.sectors[index]))).flatMap(([, names]) => names)));
  const touched = touchedBy((kind) => kind !== "error");
  const misread = touchedBy((kind) => kind === "error");
  $("map-touched").textContent = [holesCost(all, files, touched),
    misread.size ? words("errorsTouch", { L: Array.from(misread).join(", ") }) : ""].filter(Boolean).join(" ");
  const count = (kind) => all.filter((sector) => sectorState(sector) === kind).length;
  const kinds = ["whole", "short", "missing", ...(count("error") > 0 ? ["error"] : [])];
  const legend = kinds.map((kind) => {
    const item = document.createElement("li");
    item.append(swatch(kind), words("legend" + kind[0].toUpperCase() + kind.slice(1), { N: count(kind) }));
    return item;
  });
  if (state.dumps.length > 1) {
    state.dumps.forEach((name, i) => {
      const item = document.createElement("li");
      item.className = "from-dump";
      item.textContent = i === 0 ? words("legendFromFirst", { F: name }) : words("legendFrom", { N: i + 1, F: name });
      legend.push(item);
    });
  }
  $("legend").replaceChildren(...legend);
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
  if (state.shownName) $("image-file").setAttribute("aria-label", words("chooserLoaded", { F: state.shownName }));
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
  state.editedTaken = false;
  state.put = null;
  $("edited").hidden = true;
  $("put-result").replaceChildren();
  setStatus("put-status", null);
}

function reset() {
  state.document = null;
  state.dumps = [];
  state.chosen = null;
  state.cut = new Map();
  state.record = null;
  for (const id of ["images", "master", "put", "disk"]) $(id).hidden = true;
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

// Whether the shown image, or with none shown any image, needs the
// person's eye: the status then says it in red.
const imageDamaged = (image) => imageTroubles(image).length > 0;

function masterOf(number) {
  return state.document.images.find((image) => image.number === number).master;
}

function chooseMaster(number) {
  state.chosen = number;
  state.cut = new Map();
  clearPut();
  const FS = state.module.FS;
  emptyFolder(FS, "/cut");
  showLines(`--salvage -i ${number} -d /cut ${state.dumps.join(" ")}`,
    runTool(state.module, [...LINES_OPTIONS(), "--salvage", "-i", String(number), "-d", "/cut", "--", ...state.dumps]));
  for (const file of masterOf(number).files) {
    if (FS.analyzePath("/cut/" + file.name).exists) state.cut.set(file.name, FS.readFile("/cut/" + file.name));
  }
  state.record = FS.analyzePath("/cut/" + HOLES_RECORD).exists ? FS.readFile("/cut/" + HOLES_RECORD) : null;
  renderImages();
  renderMaster();
  showStatus();
}

// The status tells of the file and of the image shown: said again
// whenever another image is shown.
function imagesStatus() {
  const images = state.document.images;
  const F = state.shownName;
  const parts = [{ key: images.length === 1 ? "countOne" : "countMany", values: { F, N: images.length } }];
  const shown = images.find((image) => image.number === state.chosen);
  const others = images.filter((image) => image !== shown && imageDamaged(image)).length;
  if (!shown) {
    if (others > 0) parts.push({ key: images.length === 1 ? "problemIt" : others === 1 ? "problemsOne" : "problemsMany", values: { P: others } });
    parts.push({ key: "noMaster", values: { F } });
    return { parts, error: others > 0 };
  }
  const files = shown.master.files;
  const values = { F, I: shown.number, C: state.cut.size, T: files.length, W: files.filter(isWhole).length };
  if (state.dumps.length > 1) {
    const read = { key: "dumpsRead", values: { N: state.dumps.length, L: state.dumps.join(", ") } };
    const damaged = imageDamaged(shown);
    return { parts: [read, { key: damaged ? "dumpsDamaged" : "dumpsWhole", values }], error: damaged };
  }
  if (images.length === 1) {
    return imageDamaged(shown) ? { key: "damaged", values, error: true } : { parts };
  }
  if (others > 0) parts.push({ key: others === 1 ? "problemsOne" : "problemsMany", values: { P: others } });
  if (imageDamaged(shown)) return { parts: [...parts, { key: "shownDamaged", values }], error: true };
  return { parts: [...parts, { key: "shownWhole", values }] };
}

function showStatus() {
  const status = imagesStatus();
  setStatus("status", status);
  document.body.dataset.state = status.error ? "damaged" : "loaded";
}

function notOpened(key, values) {
  reset();
  setStatus("status", { key, values, error: true });
  document.body.dataset.state = "error";
}

// The chooser says which file is open, in its name too.
function chooserSays(name) {
  const chooser = $("image-file");
  if (name === null) chooser.removeAttribute("aria-label");
  else chooser.setAttribute("aria-label", words("chooserLoaded", { F: name }));
  $("image-name").textContent = name ?? "";
}

// One file, or several dumps of one disk chosen or dropped together.
async function openImage(files) {
  const started = performance.now();
  reset();
  $("lines").textContent = "";
  const shown = files.map((file) => file.name).join(", ");
  chooserSays(shown);
  document.body.dataset.state = "busy";
  const unread = files.find((file) => file.size === 0 || file.size > MAX_BYTES);
  if (unread) {
    notOpened(unread.size === 0 ? "empty" : "tooLarge", { F: unread.name });
    return;
  }
  setStatus("status", { key: "reading", values: { F: shown } });
  try {
    const read = await Promise.all(files.map(async (file) => ({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) })));
    state.module ??= await moduleReady();
    if (read.length === 1) openBytes(read[0].name, read[0].name, read[0].bytes, true);
    else openDumps(read);
  } catch (error) {
    failed(error);
  }
  window.d88cutTimings.open = performance.now() - started;
}

// Names as the module's folder can hold them: no slash, none twice.
function dumpNames(names) {
  const taken = new Set();
  return names.map((name) => {
    let unique = name.replace(/\//g, "_");
    for (let n = 2; taken.has(unique); ++n) unique = name.replace(/\//g, "_").replace(/(\.d88)?$/i, `-${n}$1`);
    taken.add(unique);
    return unique;
  });
}

// Several dumps, listed and cut together as the tool's salvage of them
// takes them; dumps of another disk, whose disk the listing then leaves
// untold, get the tool's own lines.
function openDumps(dumps) {
  const FS = state.module.FS;
  emptyFolder(FS, "/in");
  state.dumps = dumpNames(dumps.map((dump) => dump.name));
  dumps.forEach((dump, i) => FS.writeFile("/in/" + state.dumps[i], dump.bytes));
  state.file = state.dumps[0];
  state.base = state.file.replace(/\.d88$/i, "");
  state.shownName = state.dumps.join(", ");
  const args = ["--list", "--salvage", "--", ...state.dumps];
  const listed = runTool(state.module, ["--json", ...args]);
  const listing = listed.out.length > 0 ? JSON.parse(utf8.decode(listed.out)) : null;
  const diskTold = listing && listing.images.some((image) => image.master && image.master.areas.length > 0);
  if (!listing || (listed.status !== 0 && listed.err.length > 0 && !diskTold)) {
    showLines("--list --salvage " + state.dumps.join(" "), runTool(state.module, [...LINES_OPTIONS(), ...args]));
    const dumpsShown = state.dumps;
    const lines = linesInEach(args);
    reset();
    setStatus("status", { tool: lines, error: true });
    document.body.dataset.state = "error";
    chooserSays(dumpsShown.join(", "));
    return;
  }
  state.document = listing;
  const master = state.document.images.find((image) => image.master);
  if (master) chooseMaster(master.number);
  else renderImages();
  showStatus();
}

// The salvage's record of its holes, beside its files: in the zip, and
// taken by a put, so that the holes are filled from the image put into.
const HOLES_RECORD = ".d88cut-salvage";

const mergedName = () => state.base + "-merged.d88";

// The merged image of the dumps, made when asked for, as --merge makes it.
function downloadMerged() {
  const FS = state.module.FS;
  const target = "/edit/" + mergedName();
  showLines(`--merge=${target} -i ${state.chosen} ${state.dumps.join(" ")}`,
    runTool(state.module, [...LINES_OPTIONS(), "--merge=" + target, "-i", String(state.chosen), "--", ...state.dumps]));
  if (!FS.analyzePath(target).exists) return;
  offer(FS.readFile(target), mergedName());
  FS.unlink(target);
}

// The bytes of a file as the tool lists them: what it calls no image is
// "not a D88 disk image" here too, or, for a zip, the .d88 inside it.
function openBytes(name, shownName, bytes, mayBeZip) {
  const FS = state.module.FS;
  emptyFolder(FS, "/in");
  // The name as the person knows it, so that the tool's lines read as on
  // the command line; a slash cannot stand in it.
  state.file = name.replace(/\//g, "_");
  state.base = state.file.replace(/\.d88$/i, "");
  state.shownName = shownName;
  state.dumps = [state.file];
  FS.writeFile("/in/" + state.file, bytes);
  state.document = listDocument(state.module, state.file);
  if (state.document.images.length === 0) {
    const entries = mayBeZip ? zipEntries(bytes) : null;
    if (entries) openFromZip(name, bytes, entries);
    else notOpened("notD88", { F: shownName });
    return;
  }
  const master = state.document.images.find((image) => image.master);
  if (master) chooseMaster(master.number);
  else renderImages();
  showStatus();
}

function openFromZip(name, bytes, entries) {
  const dumps = entries.filter((entry) => /\.d88$/i.test(entry.path) && !entry.refusal);
  if (dumps.length !== 1) {
    const list = entries.map((entry) => entry.path).filter((path) => !path.endsWith("/"));
    notOpened("zipInside", { F: name, L: list.slice(0, 12).join(", ") + (list.length > 12 ? ", …" : "") });
    return;
  }
  const inner = fflate.unzipSync(bytes, { filter: (file) => file.name === dumps[0].path })[dumps[0].path];
  const innerName = baseName(dumps[0].path);
  chooserSays(words("fromZip", { E: innerName, F: name }));
  openBytes(innerName, words("fromZip", { E: innerName, F: name }), inner, false);
}

// An edited image not yet downloaded is left only when the person says so.
function unlessEditedWaits(ask, go, action) {
  if (!state.edited || state.editedTaken) {
    action();
    return;
  }
  const dialog = $("ask");
  $("ask-text").textContent = words(ask.key, { E: state.edited, ...ask.values });
  $("ask-keep").textContent = words("askKeep");
  $("ask-go").textContent = words(go.key, go.values);
  const answered = (leave) => {
    $("ask-keep").onclick = null;
    $("ask-go").onclick = null;
    dialog.onclose = null;
    dialog.close();
    if (leave) action();
  };
  $("ask-keep").onclick = () => answered(false);
  $("ask-go").onclick = () => answered(true);
  dialog.onclose = () => answered(false);
  dialog.showModal();
  $("ask-keep").focus();
}

function openAsking(files) {
  const F = files.map((file) => file.name).join(", ");
  unlessEditedWaits({ key: "askOpen", values: { F } }, { key: "askGoOpen", values: { F } }, () => openImage(files));
}

function showAsking(number) {
  unlessEditedWaits({ key: "askShow", values: { N: number } }, { key: "askGoShow", values: { N: number } },
    () => chooseMaster(number));
}

function downloadZip() {
  const started = performance.now();
  const entries = Object.fromEntries(state.cut);
  if (state.record) entries[HOLES_RECORD] = state.record;
  offer(fflate.zipSync(entries), state.base + ".zip");
  window.d88cutTimings.zip = performance.now() - started;
}

// ---- put back -------------------------------------------------------------

const baseName = (path) => path.split(/[\\/]/).pop();

class NotZip extends Error {}

// A put that cannot be made as chosen, and why, in words.
class PutRefusal extends Error {
  constructor(reasons) {
    super("refused");
    this.reasons = reasons;
  }
}

const ZIP_METHODS = new Set([0, 8]);
const readU16 = (bytes, at) => bytes[at] | (bytes[at + 1] << 8);
const readU32 = (bytes, at) => (readU16(bytes, at) | (readU16(bytes, at + 2) << 16)) >>> 0;

// A zip's entries from its central directory: each one's path, and why
// the page cannot read it (encrypted, or packed by a method other than
// stored or deflated); null where the bytes are no zip.
function zipEntries(bytes) {
  const last = bytes.length - 22;
  let end = -1;
  for (let at = last; at >= 0 && at >= last - 65535; --at) {
    if (readU32(bytes, at) === 0x06054b50) {
      end = at;
      break;
    }
  }
  if (end < 0) return null;
  const count = readU16(bytes, end + 10);
  let at = readU32(bytes, end + 16);
  const entries = [];
  for (let i = 0; i < count; ++i) {
    if (at + 46 > bytes.length || readU32(bytes, at) !== 0x02014b50) return null;
    const flags = readU16(bytes, at + 8);
    const method = readU16(bytes, at + 10);
    const nameLength = readU16(bytes, at + 28);
    const path = utf8.decode(bytes.subarray(at + 46, at + 46 + nameLength));
    const refusal = flags & 1 ? "encrypted" : ZIP_METHODS.has(method) ? null : "unknownMethod";
    entries.push({ path, method, refusal });
    at += 46 + nameLength + readU16(bytes, at + 30) + readU16(bytes, at + 32);
  }
  return entries;
}

function zipEdits(file, bytes) {
  const entries = zipEntries(bytes);
  if (!entries) throw new NotZip(file.name);
  const refused = entries.filter((entry) => entry.refusal);
  if (refused.length > 0) {
    throw new PutRefusal(refused.map((entry) => ({ key: entry.refusal, values: { N: entry.path, F: file.name, M: entry.method } })));
  }
  let contents;
  try {
    contents = fflate.unzipSync(bytes);
  } catch {
    throw new NotZip(file.name);
  }
  return Object.entries(contents).filter(([path]) => !path.endsWith("/"))
    .map(([path, content]) => ({ name: baseName(path), from: file.name + ": " + path, bytes: content }));
}

// Every file chosen or dropped, a zip's entries in its place: its name,
// where it came from, and its bytes. Two that come to one name are refused,
// both named: which one was meant cannot be told.
async function editedFiles(files) {
  const edits = [];
  for (const file of files) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (/\.zip$/i.test(file.name)) edits.push(...zipEdits(file, bytes));
    else edits.push({ name: baseName(file.name), from: file.webkitRelativePath || file.name, bytes });
  }
  const named = edits.filter(({ name }) => name !== "" && name !== "." && name !== "..");
  const byName = new Map();
  for (const edit of named) byName.set(edit.name, [...(byName.get(edit.name) || []), edit.from]);
  const clashes = Array.from(byName).filter(([, froms]) => froms.length > 1);
  if (clashes.length > 0) {
    throw new PutRefusal(clashes.map(([name, froms]) => ({ key: "sameName", values: { N: name, L: froms.join(", ") } })));
  }
  return named;
}

// What the put did to each file, from its documents in each language
// (doc/put-json.md): those it put back, and for the others why not, as
// the tool words its refusals. Many unchanged files are counted, not listed.
function putOutcome(edits, notNames, documents) {
  const told = documents[language];
  const back = told.files.map((file) => file.name);
  const items = back.map((name) => ({ key: "wentBack", values: { F: name } }));
  for (const edit of notNames) items.push({ key: "notName", values: { F: edit.name, N: 62 }, className: "not-taken" });
  const same = told.target.result === "would-write" ? edits.map((edit) => edit.name).filter((name) => !back.includes(name)) : [];
  if (same.length > 3) items.push({ key: "unchanged", values: { N: same.length } });
  else for (const name of same) items.push({ key: "sameAsImage", values: { F: name } });
  const refusal = told.refused.map((refused, i) =>
    Object.fromEntries(Object.entries(documents).map(([code, other]) => [code, (other.refused[i] || refused).text])));
  for (const tool of refusal) items.push({ tool, className: "refused" });
  return { back, same, items, refusal };
}

function renderPutResult(outcome) {
  $("put-result").replaceChildren(...outcome.items.map((item) => {
    const element = document.createElement("li");
    element.textContent = item.tool !== undefined ? toolLines(item.tool) : words(item.key, item.values);
    if (item.className) element.className = item.className;
    return element;
  }));
  if (outcome.refusal.length > 0) {
    setStatus("put-status", { key: "putRefused", values: { R: outcome.refusal.map(toolLines).join("; ") }, error: true });
  }
}

// The put's document of a dry run of `args`, in each of the page's
// languages: what the run just made decided, told in the tool's words.
function putDocuments(args) {
  const documents = {};
  for (const code of Object.keys(WORDS)) {
    const result = runTool(state.module, ["--lang=" + code, "--json", "--dry-run", ...args]);
    documents[code] = JSON.parse(utf8.decode(result.out));
  }
  return documents;
}

function offerEdited(bytes, target, outcome) {
  const link = $("edited");
  if (link.href) URL.revokeObjectURL(link.href);
  link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  link.download = target;
  state.edited = target;
  state.editedTaken = false;
  link.textContent = words("editedLink", { F: target });
  link.hidden = false;
  const values = { F: target, L: outcome.back.join(", "), U: outcome.same.length };
  setStatus("put-status", { key: outcome.same.length > 0 ? "putDoneRest" : "putDone", values, done: true });
}

function putBack(all) {
  if (all.length === 0) {
    setStatus("put-status", { key: "putNothing", error: true });
    document.body.dataset.put = "refused";
    return;
  }
  // Only the cut's own names go to the tool: any other is told here.
  const names = new Set(masterOf(state.chosen).files.map((file) => file.name));
  const edits = all.filter((edit) => names.has(edit.name));
  const record = all.find((edit) => edit.name === HOLES_RECORD);
  const notNames = all.filter((edit) => !names.has(edit.name) && edit !== record);
  if (edits.length === 0) {
    state.put = { back: [], same: [], refusal: [], items: notNames.map((edit) => ({ key: "notName", values: { F: edit.name, N: names.size }, className: "not-taken" })) };
    renderPutResult(state.put);
    setStatus("put-status", { key: "putNamesRefused", error: true });
    document.body.dataset.put = "refused";
    return;
  }
  const FS = state.module.FS;
  emptyFolder(FS, "/edit");
  for (const edit of edits) FS.writeFile("/edit/" + edit.name, edit.bytes);
  if (record) FS.writeFile("/edit/" + HOLES_RECORD, record.bytes);
  const target = state.base + "-edited.d88";
  const args = ["-i", String(state.chosen), "--put=" + target, "-d", "/edit", "--", state.file];
  const result = runTool(state.module, [...LINES_OPTIONS(), ...args]);
  showLines(`-i ${state.chosen} --put=${target} -d /edit ${state.file}`, result);
  const written = FS.analyzePath("/in/" + target).exists;
  const bytes = written ? FS.readFile("/in/" + target) : null;
  if (written) FS.unlink("/in/" + target);
  state.put = putOutcome(edits, notNames, putDocuments(args));
  renderPutResult(state.put);
  if (result.status !== 0 || !written) {
    // A failure that only the run met, not its dry run: its own lines.
    if (state.put.refusal.length === 0) {
      state.put.refusal.push(linesOfRun(result));
      renderPutResult(state.put);
    }
    document.body.dataset.put = "refused";
  } else if (state.put.back.length === 0) {
    // The copy would be the image itself: nothing is offered.
    setStatus("put-status", { key: notNames.length ? "putUnchangedNames" : "putUnchanged", error: true });
    document.body.dataset.put = "unchanged";
  } else {
    offerEdited(bytes, target, state.put);
    document.body.dataset.put = "done";
  }
}

async function putFiles(files) {
  clearPut();
  document.body.dataset.put = "busy";
  setStatus("put-status", { key: files.length === 1 ? "putReadingOne" : "putReadingMany", values: { N: files.length } });
  try {
    putBack(await editedFiles(files));
  } catch (error) {
    clearPut();
    if (error instanceof NotZip) setStatus("put-status", { key: "notZip", values: { F: error.message }, error: true });
    else if (error instanceof PutRefusal) {
      setStatus("put-status", { key: "putRefused", reasons: error.reasons, error: true });
    } else setStatus("put-status", { key: "failed", values: { D: String(error && error.message ? error.message : error) }, error: true });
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
    // The browser's own words for a folder it will not give are no help.
    const message = error instanceof FolderUnread ? { key: "folderFailed", error: true } : { key: "uncaught", values: { D: error.message }, error: true };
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
  else if (files.length > 0) openAsking(files);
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
    if (event.target.files.length > 0) openAsking(Array.from(event.target.files));
    event.target.value = "";
  });
  for (const id of ["edit-files", "edit-folder"]) {
    $(id).addEventListener("change", (event) => {
      putFiles(Array.from(event.target.files));
      event.target.value = "";
    });
  }
  $("zip").addEventListener("click", downloadZip);
  $("merged").addEventListener("click", downloadMerged);
  $("map-areas").addEventListener("keydown", mapKeys);
  for (const event of ["mouseover", "focusin", "click"]) $("map-areas").addEventListener(event, mapPicked);
  $("edited").addEventListener("click", () => { state.editedTaken = true; });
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
