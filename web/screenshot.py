#!/usr/bin/python3
"""Saves a picture of the page with the demo's sample loaded, for the README.

    web/screenshot.py [--build build-web] [--output doc/page.png]

Run after `cmake --workflow --preset web`. It needs what the page's tests
need (chromium, chromium-driver, python3-selenium), and a CJK font
(fonts-noto-cjk) so that the Japanese lines show as text.
"""
import argparse
import os
import pathlib
import subprocess
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

ROOT = pathlib.Path(__file__).resolve().parent.parent


def start_browser(profile, width, height):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    options.add_argument("--headless=new")
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    for flag in ("--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--no-first-run", "--disable-default-apps", "--hide-scrollbars", "--lang=en-US",
                 "--window-size=%d,%d" % (width, height), "--user-data-dir=" + str(profile)):
        options.add_argument(flag)
    return webdriver.Chrome(service=Service(executable_path="/usr/bin/chromedriver"), options=options)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(ROOT / "build-web"))
    parser.add_argument("--output", default=str(ROOT / "doc" / "page.png"))
    parser.add_argument("--width", type=int, default=1000)
    parser.add_argument("--height", type=int, default=900)
    args = parser.parse_args()
    build = pathlib.Path(args.build)
    page = build / "d88cut.html"
    sample_maker = build / "native" / "imagebuilder" / "make_sample_image"
    if not page.exists() or not sample_maker.exists():
        sys.exit("screenshot: build the page first: cmake --workflow --preset web")
    with tempfile.TemporaryDirectory() as scratch:
        sample = pathlib.Path(scratch) / "sample.d88"
        subprocess.run([str(sample_maker), "master", str(sample)], check=True)
        browser = start_browser(pathlib.Path(scratch) / "profile", args.width, args.height)
        try:
            browser.get(page.resolve().as_uri())
            WebDriverWait(browser, 20).until(lambda b: b.execute_script("return document.body.dataset.state") == "ready")
            browser.find_element(By.ID, "image-file").send_keys(str(sample))
            WebDriverWait(browser, 20).until(lambda b: b.execute_script("return document.body.dataset.state") == "loaded")
            # The top of the page: the images, the areas and the first files.
            browser.execute_script("window.scrollTo(0, 0)")
            browser.save_screenshot(args.output)
        finally:
            browser.quit()
    print("screenshot: wrote " + args.output)


if __name__ == "__main__":
    main()
