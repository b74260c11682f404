// A stand-in, until the tool writes `--list --json` itself: the record
// lines of `--list` read into the document that doc/list-json.md gives.
// The page uses it only where the tool refuses --json. One difference
// remains: a name's `text` comes from the browser's Shift_JIS decoder here,
// not from the tool's CP932 table.
"use strict";

const ListRecords = (() => {
  const ascii = (bytes) => String.fromCharCode(...bytes);

  function splitBytes(bytes, separator) {
    const parts = [];
    let start = 0;
    for (let i = 0; i <= bytes.length; ++i) {
      if (i === bytes.length || bytes[i] === separator) {
        parts.push(bytes.subarray(start, i));
        start = i + 1;
      }
    }
    return parts;
  }

  // The name as stored: "-" for an empty one, \xNN for an escaped byte.
  function nameBytes(field) {
    if (field.length === 1 && field[0] === 0x2d) return new Uint8Array(0);
    const out = [];
    for (let i = 0; i < field.length; ++i) {
      if (field[i] === 0x5c && field[i + 1] === 0x78 && i + 3 < field.length) {
        out.push(parseInt(ascii(field.subarray(i + 2, i + 4)), 16));
        i += 3;
      } else {
        out.push(field[i]);
      }
    }
    return Uint8Array.from(out);
  }

  function nameObject(bytes) {
    const name = { hex: Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("") };
    try {
      name.text = new TextDecoder("shift_jis", { fatal: true }).decode(bytes);
    } catch (error) {
      // A name with a byte that does not decode has no text.
    }
    return name;
  }

  function imageRecord(fields, line) {
    const number = Number(fields[1]);
    if (fields[5] === "unreadable") {
      return { number, kind: "unreadable", media: null, media_name: null, size: null, name: null, problems: [] };
    }
    // The name is the rest of the line after the sixth space.
    let at = 0;
    for (let spaces = 0; spaces < 6; ++at) if (line[at] === 0x20) ++spaces;
    return {
      number, kind: fields[5], media: Number(fields[2]), media_name: fields[3], size: Number(fields[4]),
      name: nameObject(nameBytes(line.subarray(at))), problems: [],
    };
  }

  function problemRecord(fields) {
    const what = fields[2];
    if (what === "size-past-file-end") return { what, held: Number(fields[3]) };
    if (what === "size-below-header") return { what, size: Number(fields[3]) };
    return { what, tracks: fields[3].split(",").map(Number) };
  }

  function fileRecord(fields) {
    if (fields[2] === "-") return { name: fields[1], state: fields[3], size: null, problems: [] };
    return { name: fields[1], state: "cut", size: Number(fields[2]), problems: fields[3] === "ok" ? [] : fields[3].split(",") };
  }

  // The lines of `d88cut --list` (bytes), and N where -i N was given.
  function toDocument(bytes, only) {
    const document = { format: 1, image_count: only === null ? 0 : null, only, images: [] };
    let image = null;
    const master = () => (image.master ??= { areas: [], files: [] });
    for (const line of splitBytes(bytes, 0x0a)) {
      if (line.length === 0) continue;
      const fields = ascii(line.subarray(0, Math.min(line.length, 4096))).split(" ");
      switch (fields[0]) {
        case "images": document.image_count = Number(fields[1]); break;
        case "image": image = imageRecord(fields, line); document.images.push(image); break;
        case "problem": image.problems.push(problemRecord(fields)); break;
        case "area":
          master().areas.push({ name: fields[1], delivered: Number(fields[2]), length: Number(fields[3]), missing: [] });
          break;
        case "missing":
          master().areas.find((area) => area.name === fields[1]).missing.push({
            c: Number(fields[2]), h: Number(fields[3]), r: Number(fields[4]), held: Number(fields[5]), needed: Number(fields[6]),
          });
          break;
        case "cut": master().files.push(fileRecord(fields)); break;
        default: break;
      }
    }
    return document;
  }

  return { toDocument };
})();
