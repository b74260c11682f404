#!/usr/bin/python3
"""The page d88cut.html in headless Chromium, opened from file://, against
the native program of the same source: the tables it shows, the files and
the zip it hands out, the image a put gives, the lines for bad input, and
that it asks for nothing beyond file:, data: and blob:.

The tables are checked against the native program's `--list --json` of the
same file, as doc/list-json.md gives it.
"""
import argparse
import base64
import gzip
import io
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

from recorded_damage import dump_of
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

ARGS = None
WAIT_SECONDS = 20
LOCAL_SCHEMES = ("file:", "data:", "blob:")


# The tool's keywords as the English page words them.
WORDS = {"master": "master disk", "data": "data disk", "user": "user disk", "no-label-sector": "no label sector",
         "other-label": "another label", "unreadable": "unreadable", "not-cut": "not cut", "not-reached": "not reached",
         "no-table-entry": "not cut: its table entry is missing", "ok": "whole", "area-short": "its area is short",
         "past-area": "runs past its area", "item-cut": "cut short at its area's end", "read-errors": "read with errors"}



def in_bytes(count):
    return "-" if count is None else "1 byte" if count == 1 else "%d bytes" % count


def name_shown(name):
    """A name as the page shows it: as the record line shows it."""
    return "-" if name is None else name["shown"]


def tables(document, chosen):
    """The native --list --json, as the rows of the page's three tables:
    images, and the areas and files of master disk `chosen`."""
    images = [[str(image["number"]), WORDS[image["kind"]], name_shown(image["name"]), image["media_name"] or "-",
               in_bytes(image["size"])] for image in document["images"]]
    master = next(image["master"] for image in document["images"] if image["number"] == chosen)
    areas = [[area["name"], "%d of %d bytes" % (area["delivered"], area["length"]),
              "; ".join("%d/%d/%d: %d of %d bytes" % (m["c"], m["h"], m["r"], m["held"], m["needed"])
                        for m in area["missing"])] for area in master["areas"]]
    files = [[file["name"], in_bytes(file["size"]), file_state(file)]
             for file in master["files"]]
    return images, areas, files


def file_state(file):
    """A file's state as the page shows it: the tool's words, and the bytes
    a salvage found missing."""
    if file["state"] != "cut":
        return WORDS[file["state"]]
    words = ", ".join(WORDS[problem] for problem in file["problems"]) or "whole"
    return words + (" (%d bytes missing)" % file["missing"] if file.get("missing") else "")


class PageTest(unittest.TestCase):
    def setUp(self):
        self.scratch = pathlib.Path(ARGS.scratch)
        shutil.rmtree(self.scratch, ignore_errors=True)
        self.downloads = self.scratch / "downloads"
        self.downloads.mkdir(parents=True)
        self.sample = self.scratch / "sample.d88"
        subprocess.run([ARGS.sample, "master", str(self.sample)], check=True)
        self.browser = self.start_browser()
        self.browser.get(pathlib.Path(ARGS.page).resolve().as_uri())
        self.wait_for("ready")

    def tearDown(self):
        self.assert_nothing_beyond_local()
        self.browser.quit()

    def start_browser(self):
        options = webdriver.ChromeOptions()
        options.binary_location = ARGS.chromium
        options.add_argument("--headless=new")
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        for flag in ("--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--no-first-run", "--disable-default-apps", "--lang=en-US",
                     "--user-data-dir=" + str(self.scratch / "profile")):
            options.add_argument(flag)
        options.add_experimental_option("prefs", {
            "download.default_directory": str(self.downloads), "download.prompt_for_download": False,
            "intl.accept_languages": "en-US"})
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        browser = webdriver.Chrome(service=Service(executable_path=ARGS.chromedriver), options=options)
        browser.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(self.downloads)})
        return browser

    # ---- helpers ---------------------------------------------------------

    def native(self, *args, cwd=None):
        return subprocess.run([ARGS.tool, *args], cwd=cwd or self.scratch, capture_output=True)

    def wait_for(self, *states, attribute="state"):
        WebDriverWait(self.browser, WAIT_SECONDS).until(
            lambda b: b.execute_script("return document.body.dataset[arguments[0]]", attribute) in states)
        return self.browser.execute_script("return document.body.dataset[arguments[0]]", attribute)

    def choose(self, element_id, *paths):
        self.browser.find_element(By.ID, element_id).send_keys("\n".join(str(p) for p in paths))

    def real_drop(self, path, target="body"):
        """A drop as the desktop makes it: the browser's own drag events,
        with the file by its path (or several, a list), at the middle of
        `target`."""
        x, y = self.browser.execute_script("""
            const element = document.querySelector(arguments[0]);
            element.scrollIntoView({block: "center"});
            const box = element.getBoundingClientRect();
            return [Math.round(box.left + Math.min(box.width / 2, 40)), Math.round(box.top + box.height / 2)];
            """, target)
        paths = path if isinstance(path, list) else [path]
        data = {"items": [], "files": [str(p) for p in paths], "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            self.browser.execute_cdp_cmd("Input.dispatchDragEvent", {"type": kind, "x": x, "y": y, "data": data})

    def drop(self, path, target="body"):
        """A drop made in script, whose transfer gives no entries."""
        data = base64.b64encode(pathlib.Path(path).read_bytes()).decode("ascii")
        self.browser.execute_script("""
            const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            const transfer = new DataTransfer();
            transfer.items.add(new File([bytes], arguments[1]));
            document.querySelector(arguments[2]).dispatchEvent(
                new DragEvent("drop", {dataTransfer: transfer, bubbles: true, cancelable: true}));
            """, data, pathlib.Path(path).name, target)

    def rows(self, table_id, columns):
        return self.browser.execute_script("""
            return Array.from(document.getElementById(arguments[0]).tBodies[0].rows,
                (row) => Array.from(row.cells).slice(0, arguments[1]).map((cell) => cell.textContent));
            """, table_id, columns)

    def downloaded(self, name):
        path = self.downloads / name
        deadline = time.monotonic() + WAIT_SECONDS
        while not path.exists() or any(self.downloads.glob("*.crdownload")):
            self.assertLess(time.monotonic(), deadline, "no download of " + name)
            time.sleep(0.05)
        return path.read_bytes()

    def status(self, element_id="status"):
        return self.browser.find_element(By.ID, element_id).text

    def check_tables(self, image, chosen=1):
        # The page lists and cuts as --salvage does.
        listed = self.native("--list", "--json", "--salvage", str(image))
        images, areas, files = tables(json.loads(listed.stdout), chosen)
        shown = [[n, kind, name, media.split(" ")[0], size] for n, kind, name, media, size in self.rows("image-table", 5)]
        self.assertEqual(shown, images)
        self.assertEqual(self.rows("area-table", 3), areas)
        self.assertEqual(self.rows("file-table", 3), files)
        self.assertEqual(len(files), 62)

    def assert_nothing_beyond_local(self):
        urls = []
        for entry in self.browser.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            # The browser's own pages (the new tab it starts with) are not the page's.
            if message["method"] == "Network.requestWillBeSent" and \
                    not message["params"].get("documentURL", "").startswith("chrome://"):
                urls.append(message["params"]["request"]["url"])
        self.assertIn(pathlib.Path(ARGS.page).resolve().as_uri(), urls)
        self.maxDiff = None
        self.assertEqual([url for url in urls if not url.startswith(LOCAL_SCHEMES)], [])
        errors = [entry["message"] for entry in self.browser.get_log("browser") if entry["level"] == "SEVERE"]
        self.assertEqual(errors, [])

    def timings(self):
        return self.browser.execute_script("return window.d88cutTimings")

    # ---- the tests ---------------------------------------------------------

    def test_chooser_table_matches_native(self):
        self.choose("image-file", self.sample)
        self.assertEqual(self.wait_for("loaded", "damaged", "error"), "loaded")
        self.check_tables(self.sample)
        self.assertIn("sample.d88: 1 image", self.status())
        self.assertIn("cutting ... MB030", self.browser.find_element(By.ID, "lines").text)
        print("open to table: %.1f ms" % self.timings()["open"])

    def test_drop_table_matches_native(self):
        for name, drop in (("from the desktop", self.real_drop), ("made in script", self.drop)):
            with self.subTest(name):
                self.browser.execute_script("document.body.dataset.state = ''")
                drop(self.sample)
                self.assertEqual(self.wait_for("loaded", "damaged", "error"), "loaded")
                self.check_tables(self.sample)
                self.assertEqual(self.browser.find_element(By.ID, "image-name").text, "sample.d88")
                print("drop %s to table: %.1f ms" % (name, self.timings()["open"]))

    def test_drop_put_matches_native(self):
        self.choose("image-file", self.sample)
        self.wait_for("loaded")
        expected = self.edited_ma007()
        for name, drop in (("from the desktop", self.real_drop), ("made in script", self.drop)):
            with self.subTest(name):
                self.browser.execute_script("document.body.dataset.put = ''")
                drop(self.scratch / "edit" / "MA007", "#put-zone")
                self.assertEqual(self.wait_for("done", "refused", "unchanged", attribute="put"), "done")
                self.assertIn("MA007", self.status("put-status"))
                self.assertIn("MA007 went back", self.browser.find_element(By.ID, "put-result").text)
                self.browser.find_element(By.ID, "edited").click()
                self.assertEqual(self.downloaded("sample-edited.d88"), expected)
                (self.downloads / "sample-edited.d88").unlink()

    def test_zip_matches_native_cut(self):
        # A whole disk's cut, and a damaged one's, which the page salvages.
        for image, state in ((self.sample, "loaded"), (self.damaged(), "damaged")):
            with self.subTest(image.name):
                self.browser.execute_script("document.body.dataset.state = ''")
                self.choose("image-file", image)
                self.assertEqual(self.wait_for("loaded", "damaged", "error"), state)
                cut = self.scratch / ("cut-" + image.stem)
                cut.mkdir()
                salvage = self.native("--salvage", "-d", str(cut), str(image))
                self.assertEqual(salvage.returncode, 0 if state == "loaded" else 1)
                self.browser.find_element(By.ID, "zip").click()
                archive = zipfile.ZipFile(io.BytesIO(self.downloaded(image.stem + ".zip")))
                # All the salvage wrote: with a damaged disk's files, the record
                # of their holes, for a put from the zip or its folder.
                expected = sorted(p.name for p in cut.iterdir())
                self.assertEqual(sorted(archive.namelist()), expected)
                # The 62 files, and beside a damaged disk's the record of its holes.
                self.assertEqual(len(expected), 62 if state == "loaded" else 63)
                for name in expected:
                    self.assertEqual(archive.read(name), (cut / name).read_bytes(), name)
                print("zip click to download: %.1f ms" % self.timings()["zip"])

    def test_file_download_matches_native(self):
        self.choose("image-file", self.sample)
        self.wait_for("loaded")
        cut = self.scratch / "cut"
        cut.mkdir()
        self.native("-d", str(cut), str(self.sample))
        for name in ("DRIVER", "MB017"):
            self.browser.find_element(By.CSS_SELECTOR, '#file-table tr[data-name="%s"] button' % name).click()
            self.assertEqual(self.downloaded(name), (cut / name).read_bytes(), name)

    def edited_ma007(self):
        """edit/MA007 changed, and the image the native --put makes of it."""
        cut = self.scratch / "cut"
        cut.mkdir()
        self.native("-d", str(cut), str(self.sample))
        edit = self.scratch / "edit"
        edit.mkdir()
        (edit / "MA007").write_bytes(bytes(reversed((cut / "MA007").read_bytes())) + b"\x01\x02\x03")
        self.put_lines = self.native("--encoding=utf-8", "--put=sample-edited.d88", "-d", "edit", "sample.d88")
        self.assertEqual(self.put_lines.returncode, 0, self.put_lines.stderr)
        return (self.scratch / "sample-edited.d88").read_bytes()

    def test_put_matches_native(self):
        self.choose("image-file", self.sample)
        self.wait_for("loaded")
        self.edited_ma007()
        expected = self.put_lines
        edit = self.scratch / "edit"
        # Once as a file, once inside a zip of the folder.
        with zipfile.ZipFile(self.scratch / "edits.zip", "w") as archive:
            archive.write(edit / "MA007", "edit/MA007")
        for chosen in (edit / "MA007", self.scratch / "edits.zip"):
            self.browser.execute_script("document.body.dataset.put = ''")
            self.choose("edit-files", chosen)
            self.assertEqual(self.wait_for("done", "refused", attribute="put"), "done")
            self.assertIn(expected.stdout.decode("utf-8"), self.browser.find_element(By.ID, "lines").text + "\n")
            link = self.browser.find_element(By.ID, "edited")
            self.assertEqual(link.get_attribute("download"), "sample-edited.d88")
            link.click()
            self.assertEqual(self.downloaded("sample-edited.d88"), (self.scratch / "sample-edited.d88").read_bytes())
            (self.downloads / "sample-edited.d88").unlink()
            self.assertIn("with MA007 put back", self.status("put-status"))

    def test_put_of_wrong_names_offers_nothing(self):
        self.choose("image-file", self.sample)
        self.wait_for("loaded")
        self.edited_ma007()
        wrong = self.scratch / "wrong"
        wrong.mkdir()
        for name in ("MA007.bin", "ma007"):
            shutil.copy(self.scratch / "edit" / "MA007", wrong / name)
        self.choose("edit-files", wrong / "MA007.bin", wrong / "ma007")
        self.assertEqual(self.wait_for("done", "refused", "unchanged", attribute="put"), "refused")
        self.assertFalse(self.browser.find_element(By.ID, "edited").is_displayed())
        self.assertIn("Nothing was put back: the files chosen were refused for their names.", self.status("put-status"))
        self.assertNotIn("differs", self.status("put-status"))
        result = self.browser.find_element(By.ID, "put-result").text.splitlines()
        self.assertEqual(sorted(result), ["MA007.bin is not one of the 62 names", "ma007 is not one of the 62 names"])
        # With one of the cut's names, the same as the image's: neither is called a change.
        cut = self.scratch / "cut"
        shutil.copy(cut / "MA008", wrong / "MA008")
        self.browser.execute_script("document.body.dataset.put = ''")
        self.choose("edit-files", wrong / "MA007.bin", wrong / "MA008")
        self.assertEqual(self.wait_for("done", "refused", "unchanged", attribute="put"), "unchanged")
        self.assertTrue(self.status("put-status").startswith(
            "Nothing was put back: of the files chosen, those with the cut's names are the same as the image's, "
            "and the others were refused for their names"), self.status("put-status"))
        self.assertEqual(sorted(self.browser.find_element(By.ID, "put-result").text.splitlines()),
                         ["MA007.bin is not one of the 62 names", "MA008 is the same as the image's"])
        # A file that only looks like a zip.
        (wrong / "edits.zip").write_bytes(b"these are not the bytes of a zip")
        self.browser.execute_script("document.body.dataset.put = ''")
        self.choose("edit-files", wrong / "edits.zip")
        self.assertEqual(self.wait_for("done", "refused", "unchanged", attribute="put"), "refused")
        self.assertEqual(self.status("put-status"), "edits.zip is not a zip file.")

    def test_put_refusal_shows_the_lines(self):
        self.choose("image-file", self.sample)
        self.wait_for("loaded")
        edit = self.scratch / "edit"
        edit.mkdir()
        (edit / "DRIVER").write_bytes(b"too short")
        expected = self.native("--encoding=utf-8", "--put=sample-edited.d88", "-d", "edit", "sample.d88")
        self.assertEqual(expected.returncode, 1)
        self.choose("edit-files", edit / "DRIVER")
        self.assertEqual(self.wait_for("done", "refused", attribute="put"), "refused")
        pane = self.browser.find_element(By.ID, "lines").text
        for line in (expected.stdout + expected.stderr).decode("utf-8").splitlines():
            self.assertIn(line, pane)
        reason = expected.stderr.decode("utf-8").strip()
        self.assertIn("refused: " + reason, self.status("put-status"))
        self.assertIn(reason, self.browser.find_element(By.ID, "put-result").text)
        self.assertFalse(self.browser.find_element(By.ID, "edited").is_displayed())
        # In Japanese, the reason is the tool's own Japanese line, word for word.
        japanese = self.native("--lang=ja", "--encoding=utf-8", "--put=sample-edited.d88", "-d", "edit", "sample.d88")
        reason_ja = japanese.stderr.decode("utf-8").strip()
        self.assertEqual(reason_ja, "d88cut: DRIVER は 9 バイトです. その領域はちょうど 17408 バイトです")
        self.browser.find_element(By.ID, "language").click()
        self.assertEqual(self.status("put-status"), "書き戻しは拒否されました: %s。何も書き込まれていません。" % reason_ja)
        self.assertEqual(self.browser.find_element(By.ID, "put-result").text, reason_ja)
        self.browser.find_element(By.ID, "language").click()
        self.assertIn("refused: " + reason, self.status("put-status"))

    def test_put_says_what_its_document_says(self):
        # Each file put, in cut order, and each refusal, as the tool's
        # --put --json tells them; a refusal of every fault at once.
        self.choose("image-file", self.sample)
        self.wait_for("loaded")
        cut = self.scratch / "cut"
        self.native("-d", str(cut), "sample.d88")
        edit = self.scratch / "edit"
        edit.mkdir()
        (edit / "MB002").write_bytes(bytes(reversed((cut / "MB002").read_bytes())))
        (edit / "DRIVER").write_bytes(bytes(reversed((cut / "DRIVER").read_bytes())))
        (edit / "MA001").write_bytes(b"\x01" * 10)
        told = json.loads(self.native("--json", "--put=sample-edited.d88", "-d", "edit", "sample.d88").stdout)
        self.assertEqual([file["name"] for file in told["files"]], ["DRIVER", "MA001", "MB002"])
        self.browser.execute_script("document.body.dataset.put = ''")
        self.choose("edit-files", edit / "MB002", edit / "DRIVER", edit / "MA001")
        self.assertEqual(self.wait_for("done", "refused", attribute="put"), "done")
        self.assertEqual(self.browser.find_element(By.ID, "put-result").text.splitlines(),
                         ["%s went back" % file["name"] for file in told["files"]])
        self.assertIn("with DRIVER, MA001, MB002 put back", self.status("put-status"))
        (edit / "EFFECT").write_bytes(b"short")
        (edit / "MA002").write_bytes(b"\x02" * 70000)
        self.browser.execute_script("document.body.dataset.put = ''")
        self.choose("edit-files", *(edit / name for name in ("MB002", "DRIVER", "MA001", "EFFECT", "MA002")))
        self.assertEqual(self.wait_for("done", "refused", attribute="put"), "refused")
        # The refusals in the tool's words, in the page's language and in
        # the other one it is switched to.
        for language in ("en", "ja"):
            told = json.loads(self.native("--json", "--lang=" + language, "--put=sample-edited.d88", "-d", "edit",
                                          "sample.d88").stdout)
            self.assertEqual([refusal["what"] for refusal in told["refused"]], ["wrong-length", "items-do-not-fit"])
            self.assertEqual(self.browser.find_element(By.ID, "put-result").text.splitlines(),
                             [refusal["text"] for refusal in told["refused"]])
            self.browser.find_element(By.ID, "language").click()

    def test_bad_input_messages(self):
        cases = {
            "empty.d88": (b"", "empty.d88 is empty"),
            "notes.d88": (b"these are just some notes, not a disk\n" * 30, None),
            "short.d88": (self.sample.read_bytes()[:100000], "short.d88 is a damaged image"),
        }
        for name, (content, message) in cases.items():
            (self.scratch / name).write_bytes(content)
        # Text is no D88 image where the tool says so, and the page says what the tool says.
        cases["notes.d88"] = (None, self.verdict(self.scratch / "notes.d88"))
        huge = self.scratch / "huge.d88"
        with open(huge, "wb") as sparse:
            sparse.truncate(256 * 1024 * 1024 + 1)
        cases["huge.d88"] = (None, "huge.d88 is larger than 256 MiB")
        for name, (_, message) in cases.items():
            with self.subTest(name):
                self.browser.execute_script("document.body.dataset.state = ''")
                self.choose("image-file", self.scratch / name)
                self.assertIn(self.wait_for("error", "damaged"), ("error", "damaged"))
                self.assertIn(message, self.status())
                if name == "short.d88":
                    self.check_tables(self.scratch / name)
                # The page goes on: the next file opens as usual.
                self.browser.execute_script("document.body.dataset.state = ''")
                self.choose("image-file", self.sample)
                self.assertEqual(self.wait_for("loaded", "damaged", "error"), "loaded")

    def verdict(self, path):
        """What the page must say of a file, from what the native tool lists:
        "not a D88 disk image" where the tool finds no image in it."""
        listed = json.loads(self.native("--list", "--json", "--salvage", str(path)).stdout)
        count = len(listed["images"])
        if count == 0:
            return path.name + " is not a D88 disk image"
        return "%s: %d image%s." % (path.name, count, "" if count == 1 else "s")

    def test_japanese_switch(self):
        heading = self.browser.find_element(By.ID, "open-title")
        self.assertEqual(heading.text, "Open a disk image")
        self.browser.find_element(By.ID, "language").click()
        self.assertEqual(heading.text, "ディスクイメージを開く")
        self.assertEqual(self.browser.execute_script("return document.documentElement.lang"), "ja")
        self.choose("image-file", self.sample)
        self.wait_for("loaded")
        self.assertIn("イメージ 1 個", self.status())
        # The tool's words too: the kind of disk, the files' states.
        self.assertEqual(self.rows("image-table", 2)[0][1], "マスター")
        self.assertEqual({row[2] for row in self.rows("file-table", 3)}, {"正常"})
        self.browser.find_element(By.ID, "language").click()
        self.assertIn("1 image", self.status())
        self.assertEqual(self.rows("image-table", 2)[0][1], "master disk")

    def five_disks(self):
        """A file of five images: two master disks and three blank ones."""
        blank = self.scratch / "blank.d88"
        subprocess.run([ARGS.sample, "hd", "3", str(blank)], check=True)
        five = self.scratch / "five.d88"
        five.write_bytes(self.sample.read_bytes() * 2 + blank.read_bytes())
        return five

    def damaged(self):
        damaged = self.scratch / "damaged.d88"
        subprocess.run([ARGS.sample, "damaged", str(damaged)], check=True)
        return damaged

    def test_phone_width_needs_no_sideways_scroll(self):
        self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                     {"width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
        self.browser.get(pathlib.Path(ARGS.page).resolve().as_uri())
        self.wait_for("ready")
        for name, image in (("the sample", self.sample), ("five disks", self.five_disks()),
                            ("a damaged disk", self.damaged())):
            with self.subTest(name):
                self.browser.execute_script("document.body.dataset.state = ''")
                self.choose("image-file", image)
                self.assertIn(self.wait_for("loaded", "damaged", "error"), ("loaded", "damaged"))
                width, inner, outside = self.browser.execute_script("""
                    const outside = Array.from(document.querySelectorAll("button, a[href], input, summary, rect[tabindex]"))
                        .filter((element) => element.getClientRects().length > 0)
                        .filter((element) => { const box = element.getBoundingClientRect();
                                               return box.left < 0 || box.right > window.innerWidth; })
                        .map((element) => element.id || element.textContent);
                    return [document.documentElement.scrollWidth, window.innerWidth, outside];
                    """)
                self.assertEqual(inner, 390)
                self.assertLessEqual(width, inner)
                self.assertEqual(outside, [])

    def accessible_nodes(self, role):
        tree = self.browser.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        return [node.get("name", {}).get("value", "") for node in tree
                if not node.get("ignored") and node.get("role", {}).get("value") == role]

    def test_names_of_the_controls(self):
        self.choose("image-file", self.five_disks())
        self.wait_for("loaded")
        buttons = self.accessible_nodes("button")
        self.assertGreaterEqual(len(buttons), 62 + 2 + 2)
        self.assertNotIn("", buttons)
        self.assertEqual(sorted(buttons), sorted(set(buttons)), "every button's name is its own")
        for name in ("Download MA007", "Show image 2", "Image 1 is shown", "日本語"):
            self.assertIn(name, buttons)
        self.browser.find_element(By.CSS_SELECTOR, "#missing-list summary").click()
        self.assertEqual(sorted(self.accessible_nodes("table")), ["Areas of image 1", "Files of image 1", "Images in the file"])
        # Enter on Show: image 2 is shown, and the focus stays on its button.
        show = self.browser.find_element(By.CSS_SELECTOR, '#image-table button[data-number="2"]')
        show.send_keys("\n")
        WebDriverWait(self.browser, WAIT_SECONDS).until(
            lambda b: b.find_element(By.ID, "master-title").text == "Master disk: image 2")
        focused = self.browser.execute_script("return [document.activeElement.tagName, document.activeElement.dataset.number]")
        self.assertEqual(focused, ["BUTTON", "2"])

    def test_map_has_a_cell_for_each_sector(self):
        damaged = self.damaged()
        self.choose("image-file", damaged)
        self.assertEqual(self.wait_for("loaded", "damaged", "error"), "damaged")
        master = json.loads(self.native("--list", "--json", "--salvage", str(damaged)).stdout)["images"][0]["master"]
        cells = self.browser.execute_script("""
            return Array.from(document.querySelectorAll("#map-areas svg"), (svg) => [svg.dataset.area,
                Array.from(svg.querySelectorAll("rect.cell"), (cell) => [Number(cell.dataset.c), Number(cell.dataset.h),
                    Number(cell.dataset.r), Number(cell.dataset.held), Number(cell.dataset.needed), cell.dataset.state])]);
            """)
        state = lambda s: "whole" if s["held"] >= s["needed"] else "short" if s["held"] > 0 else "missing"
        expected = [[area["name"], [[s["c"], s["h"], s["r"], s["held"], s["needed"], state(s)] for s in area["sectors"]]]
                    for area in master["areas"]]
        self.assertEqual(cells, expected)
        marked = [[c, h, r, held, needed] for _, area in cells for c, h, r, held, needed, kind in area if kind != "whole"]
        self.assertEqual(marked, [[m["c"], m["h"], m["r"], m["held"], m["needed"]] for a in master["areas"] for m in a["missing"]])
        self.assertEqual(len(marked), 3)
        whole = sum(1 for file in master["files"] if file["state"] == "cut" and not file["problems"] and not file["missing"])
        self.assertIn("damaged: %d of 62 files whole" % whole, self.browser.find_element(By.ID, "summary").text)
        self.assertIn("What can be cut is cut: 62 of its 62 files, %d of them whole" % whole, self.status())
        # The holes' cells name the files they fall in: those the salvage
        # names as cut with zeros.
        salvage = self.native("--salvage", "--encoding=utf-8", "-d", str(self.scratch / "salvaged"), str(damaged))
        lacking = sorted(line.removeprefix("d88cut: ").split(":")[0] for line in salvage.stderr.decode("utf-8").splitlines() if "bytes missing" in line)
        self.assertEqual(len(lacking), 4)
        touched = self.browser.execute_script("""
            return Array.from(document.querySelectorAll("#map-areas rect[data-files]"), (cell) => cell.dataset.files.split(" "))
                .flat();""")
        self.assertEqual(sorted(set(touched)), lacking)
        self.assertEqual(self.browser.find_element(By.ID, "map-touched").text,
                         "The missing bytes fall in %s." % ", ".join(lacking))
        # A cell tells its sector on focus.
        self.browser.execute_script("document.querySelector('#map-areas rect[data-state=\"missing\"]').focus()")
        self.assertRegex(self.browser.find_element(By.ID, "map-detail").text,
                         r"^MA sector C 13 H 0 R 3: 0 of 1024 bytes \(missing, in MA\d+(, MA\d+)*\)$")

    def test_cut_name_shown_as_the_command_line_shows(self):
        # "A音楽データ保存" and the first byte of one more character, cut off.
        named = self.scratch / "named.d88"
        image = bytearray(self.sample.read_bytes())
        image[0:17] = "A音楽データ保存".encode("cp932") + b"\x97\x00"
        named.write_bytes(bytes(image))
        records = self.native("--list", "--encoding=utf-8", str(named)).stdout.decode("utf-8").splitlines()
        shown = records[1].split(" ", 6)[6]
        self.assertEqual(shown, "A音楽データ保存\\x97")
        self.choose("image-file", named)
        self.wait_for("loaded")
        self.assertEqual(self.rows("image-table", 3)[0][2], shown)

    def test_more_than_64_images_is_told(self):
        # The sample, then 64 images of a bare header each: the 65th is past the scan.
        bare = bytearray(688)
        bare[28:32] = (688).to_bytes(4, "little")
        many = self.scratch / "many.d88"
        many.write_bytes(self.sample.read_bytes() + bytes(bare) * 64)
        listed = json.loads(self.native("--list", "--json", str(many)).stdout)
        self.assertEqual(listed["problems"], [{"what": "more-than-64-images"}])
        self.choose("image-file", many)
        self.assertEqual(self.wait_for("loaded", "damaged", "error"), "loaded")
        told = self.browser.execute_script(
            "return Array.from(document.querySelectorAll('#file-problems li'), (item) => [item.dataset.what, item.textContent])")
        self.assertEqual(told, [["more-than-64-images",
                                 "The file holds more than 64 images: only the first 64 are read, here as on the command line."]])

    def test_no_request_leaves_the_page(self):
        # Everything the page does, after which tearDown reads the log.
        self.choose("image-file", self.sample)
        self.wait_for("loaded")
        self.browser.find_element(By.ID, "zip").click()
        self.downloaded("sample.zip")
        policy = self.browser.execute_script(
            "return document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content")
        self.assertTrue(policy.startswith("default-src 'none'"), policy)

    # ---- what the page says of what it shows ---------------------------

    def several(self):
        """The sample, a damaged master disk and three blank disks in one file."""
        blank = self.scratch / "blank.d88"
        subprocess.run([ARGS.sample, "hd", "3", str(blank)], check=True)
        several = self.scratch / "several.d88"
        several.write_bytes(self.sample.read_bytes() + self.damaged().read_bytes() + blank.read_bytes())
        return several

    def marked_rows(self):
        return self.browser.execute_script("""
            return Array.from(document.querySelectorAll("#image-table tbody tr"),
                (row) => [row.dataset.number, row.classList.contains("problem"), row.cells[5].textContent.startsWith("⚠ ")]);""")

    def test_status_tells_of_the_image_shown(self):
        several = self.several()
        self.choose("image-file", several)
        # A whole master disk shown is not called damaged for another's sake.
        self.assertEqual(self.wait_for("loaded", "damaged", "error"), "loaded")
        self.assertEqual(self.status(), "several.d88: 5 images. 1 of them has a problem, marked in its row. "
                                        "Image 1, a master disk, is shown: its 62 files are all whole.")
        self.assertEqual(self.marked_rows(), [["1", False, False], ["2", True, True]] + [[str(n), False, False] for n in (3, 4, 5)])
        self.assertIn("3 sectors missing or short", self.rows("image-table", 6)[1][5])
        # Shown by the keyboard: the status then tells of image 2.
        self.browser.find_element(By.CSS_SELECTOR, '#image-table button[data-number="2"]').send_keys(Keys.ENTER)
        self.assertEqual(self.wait_for("damaged"), "damaged")
        master = json.loads(self.native("--list", "--json", "--salvage", "-i", "2", str(several)).stdout)["images"][0]["master"]
        whole = sum(1 for file in master["files"] if file["state"] == "cut" and not file["problems"] and not file["missing"])
        self.assertEqual(self.status(), "several.d88: 5 images. Image 2, a damaged master disk, is shown and marked in its row. "
                                        "What can be cut is cut: 62 of its 62 files, %d of them whole; the bytes a file lacks are zeros." % whole)
        self.check_tables(several, chosen=2)
        # One image: "1 image", never "1 image(s)".
        self.choose("image-file", self.sample)
        WebDriverWait(self.browser, WAIT_SECONDS).until(lambda b: self.status() == "sample.d88: 1 image.")

    def test_lost_table_says_what_it_cost(self):
        # The sample without the first track of its MA area, where the table lies.
        lost = self.scratch / "lost.d88"
        image = bytearray(self.sample.read_bytes())
        image[0x20 + 24 * 4:0x20 + 25 * 4] = bytes(4)
        lost.write_bytes(bytes(image))
        master = json.loads(self.native("--list", "--json", "--salvage", str(lost)).stdout)["images"][0]["master"]
        self.assertEqual([file["name"] for file in master["files"] if file["state"] == "no-table-entry"],
                         ["MA%03d" % n for n in range(1, 31)])
        self.choose("image-file", lost)
        self.assertEqual(self.wait_for("loaded", "damaged", "error"), "damaged")
        self.assertEqual(self.browser.find_element(By.ID, "map-touched").text,
                         "MA001 to MA030 could not be cut: their table was in the missing sectors.")
        self.assertIn("What can be cut is cut: 32 of its 62 files", self.status())
        self.check_tables(lost)

    def test_words_for_the_tool_keywords(self):
        short = self.scratch / "short.d88"
        short.write_bytes(self.sample.read_bytes()[:100000])
        keywords = ("area-short", "past-area", "item-cut", "no-table-entry", "size-past-file-end", "no-label-sector",
                    "tracks-past-size", "image(s)")
        for name, language, line in (("en", "en", "its size runs past the file's end, which holds 100000 of its bytes"),
                                     ("ja", "ja", "サイズがファイルの末尾を超えています (ファイルにあるのは 100000 バイト)")):
            with self.subTest(name):
                if language == "ja":
                    self.browser.find_element(By.ID, "language").click()
                self.browser.execute_script("document.body.dataset.state = ''")
                self.choose("image-file", short)
                self.assertEqual(self.wait_for("loaded", "damaged", "error"), "damaged")
                shown = self.browser.execute_script(
                    "return ['status', 'images', 'master', 'disk'].map((id) => document.getElementById(id).textContent).join('\\n')")
                for keyword in keywords:
                    self.assertNotIn(keyword, shown)
                self.assertIn(line, self.rows("image-table", 6)[0][5])
                size = self.rows("file-table", 2)[0][1]
                self.assertEqual(size, "17408 bytes" if language == "en" else "17408 バイト")
                if language == "ja":
                    # The zeros are what fills the missing bytes, not their count.
                    self.assertNotIn("欠けたバイトは 0 です", self.status())
                    self.assertIn("欠けたバイトは 0 で埋めてあります", self.status())

    def test_wrong_files_get_the_tools_verdict(self):
        random_bytes = bytes((n * 7919 + 13) % 251 for n in range(5000))
        inside = io.BytesIO()
        with zipfile.ZipFile(inside, "w", zipfile.ZIP_STORED) as archive:
            archive.writestr("notes.bin", random_bytes)
        png = bytes.fromhex("89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de") + bytes(700)
        rows = {
            "text": ("notes.txt", b"these are just some notes, not a disk\n" * 30),
            "random bytes": ("random.bin", random_bytes),
            "zeros": ("zeros.bin", bytes(5000)),
            "a zip": ("notes.zip", inside.getvalue()),
            "a gzip": ("sample.d88.gz", gzip.compress(self.sample.read_bytes(), mtime=0)),
            "a PNG": ("picture.png", png),
            "a truncated header": ("cut-off.d88", self.sample.read_bytes()[:200]),
        }
        for row, (name, content) in rows.items():
            with self.subTest(row):
                path = self.scratch / name
                path.write_bytes(content)
                self.browser.execute_script("document.body.dataset.state = ''")
                self.choose("image-file", path)
                self.wait_for("loaded", "damaged", "error")
                verdict = self.verdict(path)
                self.assertTrue(self.status().startswith(verdict), (self.status(), verdict))
                if "is not a D88" in verdict:
                    self.assertFalse(self.browser.find_element(By.ID, "images").is_displayed())
                else:
                    listed = json.loads(self.native("--list", "--json", "--salvage", str(path)).stdout)
                    self.assertEqual([row[0] for row in self.rows("image-table", 1)],
                                     [str(image["number"]) for image in listed["images"]])

    def test_zipped_dump_opens_the_image_inside(self):
        one = self.scratch / "dump.zip"
        with zipfile.ZipFile(one, "w", zipfile.ZIP_DEFLATED) as archive:
            archive.write(self.sample, "disks/sample.d88")
        two = self.scratch / "two.zip"
        with zipfile.ZipFile(two, "w", zipfile.ZIP_DEFLATED) as archive:
            archive.write(self.sample, "a.d88")
            archive.write(self.sample, "b.d88")
        if json.loads(self.native("--list", "--json", str(one)).stdout)["images"]:
            self.skipTest("this tool takes a zip's bytes for an image")
        self.real_drop(one)
        self.assertEqual(self.wait_for("loaded", "damaged", "error"), "loaded")
        self.assertEqual(self.status(), "sample.d88 in dump.zip: 1 image.")
        self.check_tables(self.sample)
        self.browser.find_element(By.ID, "zip").click()
        self.assertEqual(len(zipfile.ZipFile(io.BytesIO(self.downloaded("sample.zip"))).namelist()), 62)
        self.browser.execute_script("document.body.dataset.state = ''")
        self.choose("image-file", two)
        self.assertEqual(self.wait_for("loaded", "damaged", "error"), "error")
        self.assertEqual(self.status(), "two.zip is not a D88 disk image: it is a zip file, which holds a.d88, b.d88.")

    # ---- the put --------------------------------------------------------

    def put_zip(self, name, entries, method=zipfile.ZIP_DEFLATED, encrypted=()):
        """A zip of `entries` (path: bytes); the paths in `encrypted` marked
        encrypted, as a zip tool with a password marks them."""
        path = self.scratch / name
        with zipfile.ZipFile(path, "w", method) as archive:
            for entry, content in entries.items():
                archive.writestr(zipfile.ZipInfo(entry), content, compress_type=method)
        data = bytearray(path.read_bytes())
        for signature, flags in ((b"PK\x03\x04", 6), (b"PK\x01\x02", 8)):
            at = data.find(signature)
            while at >= 0:
                length = int.from_bytes(data[at + (26 if flags == 6 else 28):][:2], "little")
                start = at + (30 if flags == 6 else 46)
                if data[start:start + length].decode() in encrypted:
                    data[at + flags] |= 1
                at = data.find(signature, at + 4)
        path.write_bytes(bytes(data))
        return path

    def test_zip_entries_the_page_cannot_take(self):
        self.choose("image-file", self.sample)
        self.wait_for("loaded")
        self.edited_ma007()
        edited = (self.scratch / "edit" / "MA007").read_bytes()
        rows = {
            "encrypted": (lambda: self.put_zip("locked.zip", {"MA007": edited}, encrypted=("MA007",)),
                          "The put was refused: MA007 is encrypted in the zip locked.zip"),
            "another method": (lambda: self.put_zip("bzip.zip", {"MA007": edited}, method=zipfile.ZIP_BZIP2),
                               "The put was refused: MA007 is packed in the zip bzip.zip by a method the page cannot read (12)"),
            "two entries, one name": (lambda: self.put_zip("both.zip", {"../MA007": edited, "x/MA007": edited[::-1]}),
                                      "The put was refused: both.zip: ../MA007, both.zip: x/MA007 all come to the name MA007"),
        }
        for row, (make, reason) in rows.items():
            with self.subTest(row):
                self.browser.execute_script("document.body.dataset.put = ''")
                self.choose("edit-files", make())
                self.assertEqual(self.wait_for("done", "refused", "unchanged", attribute="put"), "refused")
                self.assertTrue(self.status("put-status").startswith(reason), self.status("put-status"))
                self.assertFalse(self.browser.find_element(By.ID, "edited").is_displayed())

    def test_put_of_many_counts_the_unchanged(self):
        self.choose("image-file", self.sample)
        self.wait_for("loaded")
        expected = self.edited_ma007()
        cut = self.scratch / "cut"
        shutil.copy(self.scratch / "edit" / "MA007", cut / "MA007")
        with zipfile.ZipFile(self.scratch / "all.zip", "w") as archive:
            for path in sorted(cut.iterdir()):
                archive.write(path, "sample/" + path.name)
        self.choose("edit-files", self.scratch / "all.zip")
        self.assertEqual(self.wait_for("done", "refused", "unchanged", attribute="put"), "done")
        self.assertEqual(self.browser.find_element(By.ID, "put-result").text.splitlines(), ["MA007 went back", "61 unchanged"])
        self.assertEqual(self.status("put-status"),
                         "sample-edited.d88 is ready, with MA007 put back; 61 unchanged. The file you opened is unchanged.")
        self.browser.find_element(By.ID, "edited").click()
        self.assertEqual(self.downloaded("sample-edited.d88"), expected)

    def put_ready(self, image):
        self.choose("image-file", image)
        self.wait_for("loaded", "damaged")
        if not (self.scratch / "edit" / "MA007").exists():
            self.edited_ma007()
        self.browser.execute_script("document.body.dataset.put = ''")
        self.choose("edit-files", self.scratch / "edit" / "MA007")
        self.assertEqual(self.wait_for("done", "refused", attribute="put"), "done")

    def test_an_edited_image_is_left_only_when_asked(self):
        damaged = self.damaged()
        five = self.five_disks()
        rows = {
            "drop outside, keep": ("drop", "ask-keep"), "drop outside, open": ("drop", "ask-go"),
            "show image 2, keep": ("show", "ask-keep"), "show image 2, show": ("show", "ask-go"),
        }
        for row, (action, answer) in rows.items():
            with self.subTest(row):
                self.browser.get(pathlib.Path(ARGS.page).resolve().as_uri())
                self.wait_for("ready")
                self.put_ready(five)
                if action == "drop":
                    self.real_drop(damaged, "#open")
                else:
                    self.browser.find_element(By.CSS_SELECTOR, '#image-table button[data-number="2"]').click()
                WebDriverWait(self.browser, WAIT_SECONDS).until(lambda b: b.find_element(By.ID, "ask").is_displayed())
                question = self.browser.find_element(By.ID, "ask-text").text
                self.assertIn("five-edited.d88 is ready but not downloaded", question)
                self.browser.find_element(By.ID, answer).click()
                self.assertFalse(self.browser.find_element(By.ID, "ask").is_displayed())
                if answer == "ask-keep":
                    self.assertTrue(self.browser.find_element(By.ID, "edited").is_displayed())
                    self.assertEqual(self.browser.find_element(By.ID, "master-title").text, "Master disk: image 1")
                    self.assertIn("five.d88", self.status())
                elif action == "drop":
                    self.assertEqual(self.wait_for("damaged"), "damaged")
                    self.assertIn("damaged.d88 is a damaged image", self.status())
                    self.assertFalse(self.browser.find_element(By.ID, "edited").is_displayed())
                else:
                    WebDriverWait(self.browser, WAIT_SECONDS).until(
                        lambda b: b.find_element(By.ID, "master-title").text == "Master disk: image 2")
                    self.assertFalse(self.browser.find_element(By.ID, "edited").is_displayed())
        # Once downloaded, it is the person's: nothing is asked.
        self.browser.find_element(By.ID, "image-file")
        self.put_ready(self.sample)
        self.browser.find_element(By.ID, "edited").click()
        self.downloaded("sample-edited.d88")
        self.real_drop(damaged, "#open")
        self.assertEqual(self.wait_for("damaged"), "damaged")

    def test_put_zone_is_near_and_shows_while_dragging(self):
        for size, (width, height) in (("desktop", (1000, 900)), ("phone", (390, 844))):
            with self.subTest(size):
                self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                             {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": size == "phone"})
                self.browser.get(pathlib.Path(ARGS.page).resolve().as_uri())
                self.wait_for("ready")
                self.put_ready(self.sample)
                zone, status, link = self.browser.execute_script("""
                    const top = (id) => document.getElementById(id).getBoundingClientRect().top + window.scrollY;
                    return [top("put-zone"), top("status"), top("edited")];""")
                # Within the first two screens, the download within one of the status.
                self.assertLess(zone, 2 * height)
                self.assertLess(link - status, height)
                look = lambda: self.browser.execute_script("""
                    const zone = getComputedStyle(document.getElementById("put-zone"));
                    return [zone.backgroundColor, zone.borderTopStyle, getComputedStyle(document.body).backgroundColor,
                            getComputedStyle(document.querySelector("#put-zone .drop-here")).display];""")
                idle = look()
                x, y = self.browser.execute_script("""
                    const box = document.getElementById("open").getBoundingClientRect();
                    return [Math.round(box.left + 20), Math.round(box.top + 10)];""")
                data = {"items": [], "files": [str(self.damaged())], "dragOperationsMask": 1}
                for kind in ("dragEnter", "dragOver"):
                    self.browser.execute_cdp_cmd("Input.dispatchDragEvent", {"type": kind, "x": x, "y": y, "data": data})
                dragging = look()
                self.browser.execute_cdp_cmd("Input.dispatchDragEvent", {"type": "dragCancel", "x": x, "y": y, "data": data})
                self.assertEqual(idle[3], "none")
                self.assertEqual(dragging[3], "block")
                self.assertNotEqual(dragging[:2], idle[:2])
                self.assertNotEqual(dragging[0], dragging[2])

    def test_dropped_folder_says_use_a_folder(self):
        self.choose("image-file", self.sample)
        self.wait_for("loaded")
        folder = self.scratch / "edits folder"
        folder.mkdir()
        (folder / "MA007").write_bytes(b"x" * 10)
        self.real_drop(folder, "#put-zone")
        self.assertEqual(self.wait_for("done", "refused", "unchanged", attribute="put"), "refused")
        self.assertEqual(self.status("put-status"), "A folder cannot be dropped on this page when it is opened from a file. "
                                                    "Choose the folder with the “A folder” button instead.")

    def test_chooser_names_the_file_open(self):
        for name, how in (("chosen", lambda: self.choose("image-file", self.sample)), ("dropped", lambda: self.real_drop(self.sample))):
            with self.subTest(name):
                self.browser.execute_script("document.body.dataset.state = ''")
                how()
                self.wait_for("loaded")
                self.assertIn("Choose a .d88 file (sample.d88 is open)", self.accessible_nodes("button"))

    # ---- the map --------------------------------------------------------

    def test_map_without_colour_and_by_keyboard(self):
        damaged = self.damaged()
        self.choose("image-file", damaged)
        self.wait_for("damaged")
        # Each cell that is not whole carries a mark, each whole one none.
        marks = self.browser.execute_script("""
            return Array.from(document.querySelectorAll("#map-areas svg"), (svg) => [
                svg.querySelectorAll("rect.cell:not(.whole)").length, svg.querySelectorAll("path.mark").length,
                svg.querySelectorAll("rect.cell").length]);""")
        self.assertEqual([shown for _, shown, _ in marks], [short for short, _, _ in marks])
        self.assertEqual(sum(short for short, _, _ in marks), 3)
        self.assertEqual(len(self.browser.find_elements(By.CSS_SELECTOR, "#legend path.mark")), 2)
        # One Tab stop for the whole map; the arrows move inside it.
        self.assertEqual(len(self.browser.find_elements(By.CSS_SELECTOR, '#map-areas [tabindex="0"]')), 1)
        self.browser.execute_script("document.getElementById('edit-folder').focus()")
        active = lambda: self.browser.execute_script(
            "const a = document.activeElement; return [a.closest('#map-areas') !== null, a.dataset.c, a.dataset.h, a.dataset.r]")
        ActionChains(self.browser).send_keys(Keys.TAB).perform()
        self.assertEqual(active(), [True, "1", "0", "2"])
        ActionChains(self.browser).send_keys(Keys.ARROW_RIGHT).perform()
        self.assertEqual(active(), [True, "1", "0", "3"])
        self.assertTrue(self.browser.find_element(By.ID, "map-detail").text.startswith("DRIVER sector C 1 H 0 R 3"))
        ActionChains(self.browser).send_keys(Keys.END).perform()
        self.assertEqual(active()[0], True)
        self.assertEqual(self.browser.find_element(By.ID, "map-detail").text.split(":")[0].split(" sector")[0], "MB")
        ActionChains(self.browser).send_keys(Keys.TAB).perform()
        self.assertEqual(active()[0], False)
        ActionChains(self.browser).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
        self.assertEqual(self.browser.find_element(By.ID, "map-detail").text.split(" sector")[0], "MB")
        # A finger's cells at a phone's width.
        self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                     {"width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
        self.browser.get(pathlib.Path(ARGS.page).resolve().as_uri())
        self.wait_for("ready")
        self.choose("image-file", damaged)
        self.wait_for("damaged")
        smallest = self.browser.execute_script("""
            return Math.min(...Array.from(document.querySelectorAll("#map-areas rect.cell"),
                (cell) => Math.min(cell.getBoundingClientRect().width, cell.getBoundingClientRect().height)));""")
        self.assertGreaterEqual(smallest, 24)

    # ---- damage a dump records, and several dumps --------------------------

    def misread(self):
        """The sample as a reader records damage: C 12 H 0 R 3 read with a
        data CRC error, C 13 H 0 R 3 with no data mark, C 14 H 0 R 2 held
        twice."""
        return dump_of(self.sample, self.scratch / "misread.d88", {(12, 0, 3): 0xB0, (13, 0, 3): 0xF0}, twice={(14, 0, 2)})

    def cell_words_by_keyboard(self, c, h, r):
        """The map's focus text for sector C/H/R, reached from the map's one
        Tab stop by the arrow keys."""
        index = self.browser.execute_script("""
            return Array.from(document.querySelectorAll("#map-areas rect.cell")).findIndex((cell) =>
                cell.dataset.c === arguments[0] && cell.dataset.h === arguments[1] && cell.dataset.r === arguments[2]);
            """, str(c), str(h), str(r))
        self.assertGreaterEqual(index, 0)
        # The control before the map: the put's last, or with several dumps
        # (which have no put) the merged image's.
        self.browser.execute_script("""
            document.getElementById(document.getElementById('put').hidden ? 'merged' : 'edit-folder').focus()""")
        ActionChains(self.browser).send_keys(Keys.TAB, Keys.HOME).perform()
        ActionChains(self.browser).send_keys(*[Keys.ARROW_RIGHT] * index).perform()
        focused = self.browser.execute_script("const a = document.activeElement; return [a.dataset.c, a.dataset.h, a.dataset.r]")
        self.assertEqual(focused, [str(c), str(h), str(r)])
        return self.browser.find_element(By.ID, "map-detail").text

    def test_map_names_sectors_read_with_errors(self):
        misread = self.misread()
        self.choose("image-file", misread)
        self.assertEqual(self.wait_for("loaded", "damaged", "error"), "damaged")
        self.check_tables(misread)
        cells = self.browser.execute_script("""
            return Array.from(document.querySelectorAll("#map-areas rect.cell:not(.whole)"), (cell) =>
                [cell.dataset.c, cell.dataset.h, cell.dataset.r, cell.dataset.state, cell.dataset.status]);""")
        self.assertEqual(cells, [["12", "0", "3", "error", "176"], ["13", "0", "3", "missing", "240"]])
        # Its own mark beside its colour, and its own line in the legend.
        self.assertEqual(len(self.browser.find_elements(By.CSS_SELECTOR, "#map-areas path.mark")), 2)
        legend = self.browser.find_element(By.ID, "legend").text
        self.assertIn("read with errors (1)", legend)
        self.assertIn("missing (1)", legend)
        self.assertEqual(len(self.browser.find_elements(By.CSS_SELECTOR, "#legend path.mark")), 3)
        colours = self.browser.execute_script("""
            return ["whole", "short", "missing", "error"].map((kind) =>
                getComputedStyle(document.querySelector("#legend rect.cell." + kind)).fill);""")
        self.assertEqual(len(set(colours)), 4)
        salvage = self.native("--salvage", "--encoding=utf-8", "-d", str(self.scratch / "salvaged"), str(misread))
        with_errors = sorted(line.removeprefix("d88cut: ").split(":")[0] for line in salvage.stderr.decode("utf-8").splitlines()
                             if "read with errors" in line)
        self.assertEqual(len(with_errors), 4)
        self.assertIn("The bytes read with errors fall in %s." % ", ".join(with_errors),
                      self.browser.find_element(By.ID, "map-touched").text)
        self.assertEqual(self.cell_words_by_keyboard(12, 0, 3), "MA sector C 12 H 0 R 3: 1024 of 1024 bytes "
                         "(read with errors: data CRC error, in %s)" % ", ".join(with_errors))
        self.assertRegex(self.cell_words_by_keyboard(13, 0, 3),
                         r"^MA sector C 13 H 0 R 3: 0 of 1024 bytes \(missing: no data mark, in MA\d+(, MA\d+)*\)$")
        self.assertEqual(self.cell_words_by_keyboard(14, 0, 2), "MA sector C 14 H 0 R 2: 1024 of 1024 bytes "
                         "(whole, held twice on its track)")
        self.browser.find_element(By.ID, "language").click()
        self.assertIn("読み取りエラー (1)", self.browser.find_element(By.ID, "legend").text)
        self.assertIn("データの CRC エラー", self.cell_words_by_keyboard(12, 0, 3))
        self.assertIn("データマークなし", self.cell_words_by_keyboard(13, 0, 3))
        self.assertIn("トラックに 2 回記録", self.cell_words_by_keyboard(14, 0, 2))

    def two_dumps(self):
        """Two dumps of the sample, each lacking a sector the other holds."""
        return (dump_of(self.sample, self.scratch / "first.d88", {(12, 0, 3): 0xB0}),
                dump_of(self.sample, self.scratch / "second.d88", {(13, 0, 3): 0xF0}))

    def check_merged_offers(self, dumps):
        """What a page of several dumps hands out is the native tool's: the
        zip of the salvage of all of them and the image --merge makes."""
        native_cut = self.scratch / "native-cut"
        self.assertEqual(self.native("--salvage", "-d", str(native_cut), *map(str, dumps)).returncode, 0)
        self.browser.find_element(By.ID, "zip").click()
        with zipfile.ZipFile(io.BytesIO(self.downloaded("first.zip"))) as cut:
            self.assertEqual(len(cut.namelist()), 62)
            for name in cut.namelist():
                self.assertEqual(cut.read(name), (native_cut / name).read_bytes(), name)
        merged = self.browser.find_element(By.ID, "merged")
        self.assertEqual(merged.text, "Download the merged image as first-merged.d88")
        merged.click()
        native_merged = self.scratch / "native-merged.d88"
        self.assertEqual(self.native("--merge=" + str(native_merged), *map(str, dumps)).returncode, 0)
        self.assertEqual(self.downloaded("first-merged.d88"), native_merged.read_bytes())

    def test_several_dumps_chosen_together(self):
        dumps = self.two_dumps()
        self.choose("image-file", *dumps)
        self.assertEqual(self.wait_for("loaded", "damaged", "error"), "loaded")
        self.assertEqual(self.status(), "2 dumps of one disk read together: first.d88, second.d88. "
                         "Together they give image 1 whole: its 62 files.")
        # The sector the first dump read badly came from the second, and says so.
        cell = self.browser.find_element(By.CSS_SELECTOR, '#map-areas rect[data-c="12"][data-h="0"][data-r="3"]')
        self.assertEqual([cell.get_attribute("data-state"), cell.get_attribute("data-from")], ["whole", "2"])
        self.assertEqual(self.browser.execute_script("""
            return Array.from(document.querySelectorAll("#map-areas text.from"), (text) => text.textContent);"""), ["2"])
        self.assertEqual(self.cell_words_by_keyboard(12, 0, 3), "MA sector C 12 H 0 R 3: 1024 of 1024 bytes (whole, from second.d88)")
        self.assertIn("2: from second.d88", self.browser.find_element(By.ID, "legend").text)
        self.assertTrue(self.browser.find_element(By.ID, "put").get_attribute("hidden"))
        print("two dumps to table: %.1f ms" % self.timings()["open"])
        self.check_merged_offers(dumps)

    def test_several_dumps_dropped_together(self):
        dumps = self.two_dumps()
        self.real_drop(list(dumps))
        self.assertEqual(self.wait_for("loaded", "damaged", "error"), "loaded")
        self.assertIn("2 dumps of one disk read together", self.status())
        self.check_merged_offers(dumps)
        # Dumps of two disks: the tool's refusal, in its own words, in
        # either language.
        blank = self.scratch / "blank.d88"
        subprocess.run([ARGS.sample, "hd", "1", str(blank)], check=True)
        self.real_drop([self.sample, blank])
        self.assertEqual(self.wait_for("error"), "error")
        for language in ("en", "ja"):
            refusal = self.native("--lang=" + language, "--encoding=utf-8", "--list", "--salvage", "sample.d88", "blank.d88")
            self.assertEqual(refusal.returncode, 1)
            self.assertEqual(self.status(), refusal.stderr.decode("utf-8").strip())
            self.browser.find_element(By.ID, "language").click()
        self.assertEqual(self.status(), "d88cut: blank.d88 is not a dump of the same disk as sample.d88")
        self.assertIn("is not a dump of the same disk", self.browser.find_element(By.ID, "lines").text)
        self.assertTrue(self.browser.find_element(By.ID, "master").get_attribute("hidden"))

    def test_salvage_zip_put_into_whole_copy_keeps_its_bytes(self):
        # The salvage's zip carries its record of the holes: put back into a
        # whole copy, the holes take the copy's bytes, and nothing changes.
        self.choose("image-file", self.damaged())
        self.wait_for("damaged")
        self.browser.find_element(By.ID, "zip").click()
        archive = self.scratch / "salvaged.zip"
        archive.write_bytes(self.downloaded("damaged.zip"))
        with zipfile.ZipFile(archive) as cut:
            self.assertIn(".d88cut-salvage", cut.namelist())
        self.browser.execute_script("document.body.dataset.state = ''")
        self.choose("image-file", self.sample)
        self.wait_for("loaded")
        self.choose("edit-files", archive)
        self.assertEqual(self.wait_for("unchanged", "done", "refused", attribute="put"), "unchanged")
        self.assertIn("MA014: 162 bytes the salvage lacked taken from sample.d88", self.browser.find_element(By.ID, "lines").text)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ("page", "tool", "sample", "chromium", "chromedriver", "scratch"):
        parser.add_argument("--" + name, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
