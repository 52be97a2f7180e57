// The Screenshots screen against the real binary: seeded screenshots are real WebP files.
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { test } from 'node:test';
import { withApp } from './support/harness.mjs';
import { PERSONAL, at, open, personalAt, shot } from './personal_support.mjs';

const TEAM = '7b0f5f7e-2c1a-4c7e-9a51-2f3d9d1e0a02';

test('Screenshots.SeededShotsBecomeThumbnailsFetchedOncePerPath', { timeout: 120_000 }, () =>
  withApp(
    personalAt(12, 0, {
      settings: { ...PERSONAL, screenshot_interval_s: 90 },
      prepare: async (h) => {
        const seeded = await h.profile.seed({
          capture: null,
          screenshots: [
            shot(at(9, 0), 0, [200, 80, 90]),
            shot(at(10, 0), 1, [60, 170, 120]),
            { ...shot(at(11, 0), null, [90, 110, 210]) },
            shot(at(11, 0, 0, -1)), // the day before
          ],
        });
        rmSync(seeded.screenshots[0]); // pruned: its row stays, its file is gone
        h.shotPaths = seeded.screenshots;
      },
    }),
    async (h) => {
      await open(h, 'Screenshots');
      await h.page.locator('.vm-shot').nth(2).waitFor();
      assert.equal(await h.page.getByRole('status').filter({ hasText: 'Captured' }).innerText(), 'Captured automatically every 90 sec.');
      // The locale's time format (its blank before AM may be a narrow one).
      const plain = (texts) => texts.map((t) => t.replace(/\s/g, ' '));
      assert.deepEqual(plain(await h.page.locator('.vm-shot__time').allInnerTexts()), ['11:00:00 AM', '10:00:00 AM', '9:00:00 AM']);
      assert.deepEqual(
        plain(await h.page.locator('.vm-shot').evaluateAll((tiles) => tiles.map((t) => t.title))),
        ['11:00:00 AM · display ?', '10:00:00 AM · display 1', '9:00:00 AM · display 0'],
      );
      await h.page.locator('.vm-shot img').nth(1).waitFor();
      const images = await h.page.locator('.vm-shot').evaluateAll((tiles) =>
        tiles.map((t) => t.querySelector('img')?.src.slice(0, 23) ?? null),
      );
      assert.deepEqual(images, ['data:image/webp;base64,', 'data:image/webp;base64,', null]);
      const decoded = await h.page.locator('.vm-shot img').first().evaluate((img) => img.decode().then(() => img.naturalWidth));
      assert.equal(decoded, 320);

      // Two more polls (the page's clock run on to each) fetch no picture again.
      for (let poll = 0; poll < 2; poll += 1) {
        const from = h.bridge.calls.length;
        await h.page.clock.runFor(5000);
        await h.bridge.waitForCall('screenshot_list', { fromSeq: from });
      }
      const fetched = h.bridge.callsOf('local_screenshot_data').map((c) => c.args.path).sort();
      assert.deepEqual(fetched, [h.shotPaths[0], h.shotPaths[1], h.shotPaths[2]].sort());
      await h.screenshot('screenshots-day');
    },
  ));

test('Screenshots.EmptyDayFailedCaptureAndDeniedRecording', { timeout: 120_000 }, () =>
  withApp(personalAt(12, 0, { probes: { screen_capture_allowed: false } }), async (h) => {
    await open(h, 'Screenshots');
    await h.page.getByText('No screenshots yet today.').waitFor();
    await h.page.getByRole('status').filter({ hasText: 'Allow Screen Recording to resume automatic screenshots.' }).waitFor();
    await h.screenshot('screenshots-empty-denied');

    const capture = h.page.getByRole('button', { name: 'Capture now' });
    await capture.click();
    const call = await h.bridge.waitForCall('capture_now');
    const expected = call.ok
      ? call.value > 0
        ? /^Captured \d+ display/
        : /^Captured 0 — tracking may be paused, an app on the skip list may be in front, or no display was found\.$/
      : /^Capture failed: ./;
    await h.page.getByText(expected).waitFor();
    assert.equal(await capture.isEnabled(), true);

    const toPermissions = h.page.locator('.vm-shots .vemto-btn--secondary');
    assert.equal(await toPermissions.innerText(), 'Permissions');
    await toPermissions.click();
    await h.page.locator('.vm-perm').first().waitFor();
    assert.equal(await h.page.locator('.header h1').innerText(), 'Permissions');
  }));

test('Screenshots.TaskTimerWorkspaceTakesTheIntervalFromThePolicy', { timeout: 120_000 }, () =>
  withApp(
    {
      settings: { onboarding_completed: true, consented: true, capture_consent_version: 1 },
      session: { business_id: TEAM, workspaces: [{ id: TEAM, name: 'Acme', kind: 'team', role: 'owner' }] },
      prepare: (h) =>
        h.service.json('GET', '/v1/policy', 200, {
          managed: true,
          kind: 'team',
          screenshot_interval_s: 600,
          require_screenshots: true,
        }),
    },
    async (h) => {
      await open(h, 'Screenshots');
      await h.page.getByText('Workspace screenshots are captured every 10 min while your task timer runs.').waitFor();
      assert.equal(await h.page.getByRole('button', { name: 'Capture now' }).count(), 0);
    },
  ));
