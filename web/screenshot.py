#!/usr/bin/python3
"""Saves pictures of the page for the README and doc/: the demo's sample
and a damaged master disk with its map, in English and in Japanese, at a
desktop's width and at a phone's; a file of several images with its
damaged one shown; the map as a person with deuteranopia sees it; and the
map of a dump that recorded a sector read with errors.

    web/screenshot.py [--build build-web] [--output doc]

writes doc/page-{sample,damaged}-{en,ja}-{desktop,phone}.png,
doc/page-several-en-desktop.png, doc/page-map-deuteranopia-en-desktop.png and
doc/page-errors-en-desktop.png. Run after
`cmake --workflow --preset web`. It needs what the page's tests need
(chromium, chromium-driver, python3-selenium), and a CJK font so that the
Japanese words show as text (Debian: apt-get install fonts-noto-cjk).
"""
import argparse
import os
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "web" / "tests"))

from recorded_damage import dump_of  # noqa: E402
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait


SIZES = {"desktop": (1000, 900), "phone": (390, 844)}


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    options.add_argument("--headless=new")
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    for flag in ("--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--no-first-run", "--disable-default-apps", "--hide-scrollbars", "--lang=en-US",
                 "--user-data-dir=" + str(profile)):
        options.add_argument(flag)
    return webdriver.Chrome(service=Service(executable_path="/usr/bin/chromedriver"), options=options)


def wait_for(browser, *states):
    WebDriverWait(browser, 20).until(lambda b: b.execute_script("return document.body.dataset.state") in states)


def shoot(browser, page, image, language, size, path):
    width, height = SIZES[size]
    browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                            {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": size == "phone"})
    browser.get(page.resolve().as_uri())
    wait_for(browser, "ready")
    if language == "ja":
        browser.find_element(By.ID, "language").click()
    browser.find_element(By.ID, "image-file").send_keys(str(image))
    wait_for(browser, "loaded", "damaged")
    # The sample from the top; a damaged disk from its summary and map.
    if image.stem == "damaged":
        browser.execute_script("document.getElementById('master').scrollIntoView()")
        browser.execute_script("document.querySelector('#map-areas rect[data-state=\"missing\"]').focus()")
    else:
        browser.execute_script("window.scrollTo(0, 0)")
    browser.save_screenshot(str(path))


def shoot_several(browser, page, image, path):
    """The file of several images, its damaged second image shown."""
    width, height = SIZES["desktop"]
    browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                            {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
    browser.get(page.resolve().as_uri())
    wait_for(browser, "ready")
    browser.find_element(By.ID, "image-file").send_keys(str(image))
    wait_for(browser, "loaded", "damaged")
    browser.find_element(By.CSS_SELECTOR, '#image-table button[data-number="2"]').click()
    wait_for(browser, "damaged")
    browser.execute_script("window.scrollTo(0, 0)")
    browser.save_screenshot(str(path))


def shoot_deuteranopia(browser, page, image, path):
    """The damaged disk's map under an emulated deuteranopia: the marks,
    not the colours, tell whole from short and missing."""
    browser.execute_cdp_cmd("Emulation.setEmulatedVisionDeficiency", {"type": "deuteranopia"})
    try:
        shoot(browser, page, image, "en", "desktop", path)
        browser.execute_script("document.getElementById('disk').scrollIntoView()")
        browser.save_screenshot(str(path))
    finally:
        browser.execute_cdp_cmd("Emulation.setEmulatedVisionDeficiency", {"type": "none"})


def shoot_errors(browser, page, image, path):
    """The map of a dump whose reader recorded a data CRC error, a sector
    with no data mark and a sector held twice, the bad read's cell picked."""
    shoot(browser, page, image, "en", "desktop", path)
    browser.execute_script("document.getElementById('disk').scrollIntoView()")
    browser.execute_script("document.querySelector('#map-areas rect[data-state=\"error\"]').focus()")
    browser.save_screenshot(str(path))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(ROOT / "build-web"))
    parser.add_argument("--output", default=str(ROOT / "doc"))
    args = parser.parse_args()
    build = pathlib.Path(args.build)
    page = build / "d88cut.html"
    sample_maker = build / "native" / "imagebuilder" / "make_sample_image"
    if not page.exists() or not sample_maker.exists():
        sys.exit("screenshot: build the page first: cmake --workflow --preset web")
    with tempfile.TemporaryDirectory() as scratch:
        images = []
        for kind in ("sample", "damaged"):
            images.append(pathlib.Path(scratch) / (kind + ".d88"))
            subprocess.run([str(sample_maker), "master" if kind == "sample" else kind, str(images[-1])], check=True)
        browser = start_browser(pathlib.Path(scratch) / "profile")
        try:
            for image in images:
                for language in ("en", "ja"):
                    for size in SIZES:
                        path = pathlib.Path(args.output) / ("page-%s-%s-%s.png" % (image.stem, language, size))
                        shoot(browser, page, image, language, size, path)
                        print("screenshot: wrote " + str(path))
            several = pathlib.Path(scratch) / "several.d88"
            blank = pathlib.Path(scratch) / "blank.d88"
            subprocess.run([str(sample_maker), "hd", "3", str(blank)], check=True)
            several.write_bytes(images[0].read_bytes() + images[1].read_bytes() + blank.read_bytes())
            misread = dump_of(images[0], pathlib.Path(scratch) / "misread.d88",
                              {(12, 0, 3): 0xB0, (13, 0, 3): 0xF0}, twice={(14, 0, 2)})
            for name, make, image in (("page-several-en-desktop.png", shoot_several, several),
                                      ("page-map-deuteranopia-en-desktop.png", shoot_deuteranopia, images[1]),
                                      ("page-errors-en-desktop.png", shoot_errors, misread)):
                path = pathlib.Path(args.output) / name
                make(browser, page, image, path)
                print("screenshot: wrote " + str(path))
        finally:
            browser.quit()


if __name__ == "__main__":
    main()
