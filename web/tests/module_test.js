// The module under node runs the tool as the native program does: for each
// row, the same arguments in a folder holding the same files give the same
// status, the same bytes on both streams and the same files written. Then
// the median of 20 cuts of the sample, inside the module and as whole
// native runs, for the page's figures.
"use strict";
const assert = require("assert");
const childProcess = require("child_process");
const fs = require("fs");
const path = require("path");

const [modulePath, nativeTool, makeSample, scratch] = process.argv.slice(2).map((argument) => path.resolve(argument));

function prepareFolder(folder) {
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  return folder;
}

// Every file under `folder`, by its path relative to it.
function filesUnder(folder, prefix = "") {
  const found = {};
  for (const entry of fs.readdirSync(path.join(folder, prefix), { withFileTypes: true })) {
    const relative = path.join(prefix, entry.name);
    if (entry.isDirectory()) Object.assign(found, filesUnder(folder, relative));
    else found[relative] = fs.readFileSync(path.join(folder, relative));
  }
  return found;
}

// The same tree in the module's file system, under /run.
function moduleFilesUnder(FS, folder, prefix = "") {
  const found = {};
  for (const name of FS.readdir(path.posix.join(folder, prefix))) {
    if (name === "." || name === "..") continue;
    const relative = path.posix.join(prefix, name);
    const full = path.posix.join(folder, relative);
    if (FS.isDir(FS.stat(full).mode)) Object.assign(found, moduleFilesUnder(FS, folder, relative));
    else found[relative] = Buffer.from(FS.readFile(full));
  }
  return found;
}

function copyInto(FS, files, folder) {
  for (const [relative, bytes] of Object.entries(files)) {
    const full = path.posix.join(folder, relative);
    FS.mkdirTree(path.posix.dirname(full));
    FS.writeFile(full, bytes);
  }
}

async function main() {
  const create = require(path.resolve(modulePath));
  const streams = { out: [], err: [] };
  const module = await create({
    wasmBinary: fs.readFileSync(modulePath.replace(/\.js$/, ".wasm")), stdin: () => null,
    stdout: (byte) => streams.out.push(byte & 0xff), stderr: (byte) => streams.err.push(byte & 0xff),
  });
  const FS = module.FS;

  function runModule(args) {
    streams.out.length = 0;
    streams.err.length = 0;
    const all = ["d88cut", ...args];
    const argv = module._malloc(4 * (all.length + 1));
    all.forEach((arg, i) => {
      const bytes = Buffer.from(arg, "utf8");
      const pointer = module._malloc(bytes.length + 1);
      module.HEAPU8.set(bytes, pointer);
      module.HEAPU8[pointer + bytes.length] = 0;
      module.HEAPU32[(argv >> 2) + i] = pointer;
    });
    module.HEAPU32[(argv >> 2) + all.length] = 0;
    const status = module._d88cut_run(all.length, argv);
    return { status, stdout: Buffer.from(streams.out), stderr: Buffer.from(streams.err) };
  }

  const inputs = prepareFolder(path.join(scratch, "inputs"));
  childProcess.execFileSync(makeSample, ["master", path.join(inputs, "sample.d88")]);
  const sample = fs.readFileSync(path.join(inputs, "sample.d88"));
  fs.writeFileSync(path.join(inputs, "text.d88"), "not a disk image at all\n".repeat(40));
  fs.writeFileSync(path.join(inputs, "short.d88"), sample.subarray(0, 100000));
  fs.writeFileSync(path.join(inputs, "empty.d88"), "");
  // An edit of one item for the put: MA003 with its bytes turned round.
  childProcess.execFileSync(nativeTool, ["-d", prepareFolder(path.join(scratch, "cut")), path.join(inputs, "sample.d88")]);
  fs.mkdirSync(path.join(inputs, "edit"));
  fs.writeFileSync(path.join(inputs, "edit", "MA003"), Buffer.from(fs.readFileSync(path.join(scratch, "cut", "MA003"))).reverse());

  const rows = [
    ["list", ["--encoding=utf-8", "--list", "sample.d88"]],
    ["listJson", ["--list", "--json", "sample.d88"]],
    ["listJsonDamaged", ["--list", "--json", "short.d88"]],
    ["listJsonNotD88", ["--encoding=sjis", "--list", "--json", "text.d88"]],
    ["cut", ["--encoding=utf-8", "-d", "out", "sample.d88"]],
    ["cutOneImage", ["--encoding=utf-8", "-i", "1", "-d", "out", "sample.d88"]],
    ["listNotD88", ["--encoding=utf-8", "--list", "text.d88"]],
    ["cutNotD88", ["--encoding=utf-8", "-d", "out", "text.d88"]],
    ["listDamaged", ["--encoding=utf-8", "--list", "short.d88"]],
    ["cutDamaged", ["--encoding=utf-8", "-d", "out", "short.d88"]],
    ["salvageDamaged", ["--encoding=utf-8", "--salvage", "-d", "out", "short.d88"]],
    ["listJsonSalvageDamaged", ["--list", "--json", "-s", "short.d88"]],
    ["listEmpty", ["--encoding=utf-8", "--list", "empty.d88"]],
    ["noSuchImage", ["--encoding=utf-8", "--list", "-i", "2", "sample.d88"]],
    ["put", ["--encoding=utf-8", "--put=sample-edited.d88", "-d", "edit", "sample.d88"]],
    ["putDryRun", ["--encoding=utf-8", "--put=x.d88", "-n", "-d", "edit", "sample.d88"]],
    ["shiftJisLines", ["--encoding=sjis", "-d", "out", "sample.d88"]],
    ["unknownOption", ["--frobnicate", "sample.d88"]],
  ];
  const given = filesUnder(inputs);
  let failures = 0;
  for (const [name, args] of rows) {
    const native = prepareFolder(path.join(scratch, "native", name));
    copyInto({ mkdirTree: (p) => fs.mkdirSync(p, { recursive: true }), writeFile: fs.writeFileSync }, given, native);
    fs.mkdirSync(path.join(native, "out"));
    const expected = childProcess.spawnSync(nativeTool, args, { cwd: native });
    FS.chdir("/");
    if (FS.analyzePath("/run").exists) FS.rename("/run", "/old-" + name);
    FS.mkdir("/run");
    copyInto(FS, given, "/run");
    FS.mkdir("/run/out");
    FS.chdir("/run");
    const actual = runModule(args);
    try {
      assert.strictEqual(actual.status, expected.status, "status");
      assert.deepStrictEqual(actual.stdout, expected.stdout, "standard output");
      assert.deepStrictEqual(actual.stderr, expected.stderr, "standard error");
      assert.deepStrictEqual(moduleFilesUnder(FS, "/run"), filesUnder(native), "files");
      console.log("ok " + name);
    } catch (error) {
      ++failures;
      console.log("FAILED " + name + ": " + error.message);
    }
  }

  const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
  const moduleTimes = [];
  const nativeTimes = [];
  FS.chdir("/run");
  for (let i = 0; i < 20; ++i) {
    let started = process.hrtime.bigint();
    runModule(["-d", "out", "sample.d88"]);
    moduleTimes.push(Number(process.hrtime.bigint() - started) / 1e6);
    started = process.hrtime.bigint();
    childProcess.spawnSync(nativeTool, ["-d", "out", "sample.d88"], { cwd: path.join(scratch, "native", "cut") });
    nativeTimes.push(Number(process.hrtime.bigint() - started) / 1e6);
  }
  console.log(`median of 20 cuts of the sample: ${median(moduleTimes).toFixed(2)} ms in the module, ` +
    `${median(nativeTimes).toFixed(2)} ms as a whole native run`);
  process.exitCode = failures === 0 ? 0 : 1;
}

main().catch((error) => {
  console.log(error.stack);
  process.exitCode = 1;
});
