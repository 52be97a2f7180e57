// The Browser screen against the real binary: visits reach the real loopback server the way the
// extension sends them. Linux has no tab sampler, so the process answers no automation rows.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { withApp } from './support/harness.mjs';
import { PERSONAL, open } from './personal_support.mjs';

const TEAM = '7b0f5f7e-2c1a-4c7e-9a51-2f3d9d1e0a02';

// What the extension does: ask "/whoami" for the token, then post each visit to "/ingest".
async function extension(port) {
  const base = `http://127.0.0.1:${port}`;
  const { token } = await (await fetch(`${base}/whoami`)).json();
  return async (visit) => {
    const answer = await fetch(`${base}/ingest`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'x-korvane-token': token },
      body: JSON.stringify(visit),
    });
    return answer.status;
  };
}

const visit = (url, ts, duration_s, browser = 'Chrome') => ({ url, page_title: 'Title', ts, browser, duration_s });
const hhmm = (ts) => new Intl.DateTimeFormat('en-US', { hour: '2-digit', minute: '2-digit', hourCycle: 'h23', timeZone: 'UTC' }).format(ts * 1000);

test('Browser.ExtensionVisitsAreGroupedBySiteEvenWithTheNativeSwitchOn', { timeout: 120_000 }, () =>
  withApp({ settings: { ...PERSONAL, native_browser_tracking: true } }, async (h) => {
    await open(h, 'Browser');
    const { port } = await h.app.value('browser_link');
    assert.notEqual(port, null, 'every loopback port of the browser link is held by another running binary');
    await h.page.getByText(`▲ Waiting for the extension… (listening on port ${port})`).waitFor();
    assert.equal(await h.page.locator('[role="switch"]').count(), 0); // nothing can read tabs here
    await h.screenshot('browser-empty');

    await h.page.getByRole('button', { name: 'Get the extension →' }).click();
    const opened = await h.bridge.waitForCall('plugin:opener|open_url');
    assert.deepEqual(opened.args, { url: 'https://vemtotracking.example/extension' });

    // Recording resumed when the page left setup; visits from then on are kept.
    await h.bridge.waitForCall('set_in_setup');
    const post = await extension(port);
    const base = Math.floor(Date.now() / 1000) + 2;
    const statuses = [];
    for (const v of [
      visit('https://www.example.com/a', base, 30),
      visit('https://example.com/b', base + 1, 45, null),
      visit('not a url', base + 2, 5),
      visit('https://b.example/', base + 3, 120, 'Firefox'),
      visit('https://c.example/', base + 4, 120),
      visit('https://docs.example.org/x', base + 5, 3600),
    ])
      statuses.push(await post(v));
    assert.deepEqual(statuses, [200, 200, 200, 200, 200, 200]);

    await h.page.locator('.vm-tbl tbody tr').nth(4).waitFor({ timeout: 30_000 });
    const rows = await h.page.locator('.vm-tbl tbody tr').evaluateAll((trs) =>
      trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => td.innerText.replace(/\s+/g, ' ').trim())),
    );
    assert.deepEqual(rows, [
      ['D docs.example.org', hhmm(base + 5), '1h 0m', 'Chrome'],
      ['C c.example', hhmm(base + 4), '2m', 'Chrome'],
      ['B b.example', hhmm(base + 3), '2m', 'Firefox'],
      ['E example.com', hhmm(base), '1m', 'Chrome'],
      ['N not a url', hhmm(base + 2), '5s', 'Chrome'],
    ]);
    await h.page.getByText('Live · updates every 3s').waitFor();
    assert.equal(await h.page.getByText('Track web pages').count(), 0);
    await h.screenshot('browser-visits');
  }));

test('Browser.TaskWorkspaceRequiringChromeUrlsSaysItIsUnsupportedHere', { timeout: 120_000 }, () =>
  withApp(
    {
      settings: { onboarding_completed: true, consented: true, capture_consent_version: 1 },
      session: { business_id: TEAM, workspaces: [{ id: TEAM, name: 'Acme', kind: 'team', role: 'owner' }] },
      prepare: (h) => h.service.json('GET', '/v1/policy', 200, {
          managed: true,
          kind: 'team',
          screenshot_interval_s: 300,
          require_browser_urls: true,
        }),
    },
    async (h) => {
      await open(h, 'Browser');
      await h.page
        .getByText('This workspace requires Chrome URL tracking, which Vemto doesn’t offer on Linux. Use a supported computer or contact your workspace admin.')
        .waitFor();
      assert.equal(await h.page.locator('.vm-browser button').count(), 0);
      assert.equal(await h.page.locator('.vm-browser [role="status"]').innerText(), '');
      assert.equal(h.bridge.callsOf('browser_link').length, 0);
      await h.screenshot('browser-task-unsupported');
    },
  ));
