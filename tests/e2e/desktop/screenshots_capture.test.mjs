// "Capture now" on a real X display: real WebP files of the window in front (the default
// "privacy" mode) become thumbnails, and with tracking paused a capture takes nothing.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { withApp } from '../support/harness.mjs';
import { PERSONAL, open } from '../personal_support.mjs';
import { PERSONAL_STORE, screenshotFiles } from './desktop_support.mjs';

const WINDOW = { x: 100, y: 100, width: 800, height: 500, background: 0xd03a2f };
const ZERO = 'Captured 0 — tracking may be paused, an app on the skip list may be in front, or no display was found.';

// The first thumbnail, decoded: its size and its colours at points given as fractions of it.
function firstThumbnail(h, points) {
  return h.page.locator('.vm-shot img').first().evaluate(async (img, at) => {
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(img, 0, 0);
    const colours = at.map(([fx, fy]) => {
      const { data } = context.getImageData(Math.floor(fx * canvas.width), Math.floor(fy * canvas.height), 1, 1);
      return [data[0], data[1], data[2]];
    });
    return { width: img.naturalWidth, height: img.naturalHeight, colours };
  }, points);
}

const near = (colour, rgb) => colour.every((channel, i) => Math.abs(channel - rgb[i]) <= 40);
const WINDOW_RGB = [0xd0, 0x3a, 0x2f];

test('ScreenshotsDesktop.CaptureNowShowsTheScreenAndTakesNothingWhilePaused', { timeout: 180_000 }, () =>
  withApp({ display: true, settings: { ...PERSONAL, capture_screenshots: true } }, async (h) => {
    const window = await h.desktop.open({ appClass: 'Viewer', title: 'poster.png', ...WINDOW });
    await h.desktop.activate(window);
    await open(h, 'Screenshots');
    const capture = h.page.getByRole('button', { name: 'Capture now' });
    await capture.waitFor();
    const before = screenshotFiles(h);

    await capture.click();
    await h.page.getByText(/^Captured [1-9]\d* displays?\.$/).waitFor({ timeout: 60_000 });
    const { value: count } = await h.bridge.waitForCall('capture_now');
    const taken = screenshotFiles(h).filter((name) => !before.includes(name));
    assert.ok(taken.length >= count, `${count} captured, new files ${JSON.stringify(taken)}`);
    for (const name of taken) {
      const bytes = readFileSync(h.profile.file(...PERSONAL_STORE, 'screenshots', name));
      assert.equal(`${bytes.toString('latin1', 0, 4)}/${bytes.toString('latin1', 8, 12)}`, 'RIFF/WEBP', name);
    }

    // The thumbnail is the window: its proportions and its colour from the middle to the corners.
    await h.page.locator('.vm-shot img').first().waitFor({ timeout: 30_000 });
    const thumb = await firstThumbnail(h, [[0.5, 0.5], [0.05, 0.05], [0.95, 0.95]]);
    assert.ok(Math.abs(thumb.width / thumb.height - WINDOW.width / WINDOW.height) < 0.02, `${thumb.width}×${thumb.height}`);
    for (const colour of thumb.colours) assert.ok(near(colour, WINDOW_RGB), `thumbnail colours ${JSON.stringify(thumb.colours)}`);
    await h.screenshot('desktop-screenshots-captured');

    // Pausing through the status pill stops captures for real: the next one takes nothing.
    await h.page.locator('button.vm-trackpill').click();
    await h.page.locator('button.vm-trackpill', { hasText: 'Paused' }).waitFor();
    const paused = await h.bridge.waitForCall('set_paused');
    assert.deepEqual([paused.args, paused.ok], [{ paused: true }, true]);
    assert.equal(await h.app.value('is_paused'), true);
    const whilePaused = screenshotFiles(h);
    await capture.click();
    await h.page.getByText(ZERO).waitFor({ timeout: 60_000 });
    assert.deepEqual(screenshotFiles(h), whilePaused);
    assert.equal(await capture.isEnabled(), true);
    await h.screenshot('desktop-screenshots-paused-zero');
  }));
