// The harness itself: the shipped page from the embedded table, the bridge to the real binary,
// events pushed into the page, screenshots kept, and personal mode sending nothing anywhere.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { APP_ORIGIN, withApp } from './support/harness.mjs';

// A hang fails the one test instead of running into the ctest timeout.
const timeout = 120_000;

test('Harness.ShippedPageReachesTheBinaryAndPersonalModeSendsNothing', { timeout }, () =>
  withApp({ settings: { local_only: true } }, async (h) => {
    // The start page and its bundle came from the embedded table.
    const scripts = await h.page.evaluate(() => [...document.scripts].map((s) => s.src));
    assert.ok(scripts.some((src) => src.startsWith(`${APP_ORIGIN}/assets/`)), scripts.join());
    await h.page.locator('#root > *').first().waitFor();

    // A command relayed to the binary, answered by it.
    const ping = await h.page.evaluate(() => window.__ORVALUNE__.invoke('ping'));
    assert.equal(typeof ping, 'string');
    const failure = await h.page.evaluate(() => window.__ORVALUNE__.invoke('no_such_command').catch((e) => e));
    assert.equal(failure, 'Command no_such_command not found');

    // An event of the binary pushed into the page, to a listener subscribed through it.
    // The page's own subscription is in place once listen resolves (the root subscribes too).
    await h.page.evaluate(async () => {
      let received;
      window.focused = new Promise((resolve) => {
        received = resolve;
      });
      await window.__ORVALUNE__.listen('app-focused', (e) => received(e));
    });
    await h.app.value('test:window_event', { event: 'focus' });
    assert.deepEqual(await h.page.evaluate(() => window.focused), { event: 'app-focused', payload: null });

    await h.screenshot('harness-start-page');

    // Personal mode: nothing but the app origin was asked for, and the service heard nothing.
    assert.deepEqual(h.outsideRequests, []);
    assert.deepEqual(await h.service.requests(), []);
    assert.ok(h.page.url().startsWith(APP_ORIGIN));
  }));

test('Harness.SeededRowsScriptedCallsAndProbeOverridesReachThePage', { timeout }, () => {
  const day = Date.UTC(2026, 11, 14) / 1000;
  return withApp(
    {
      settings: { local_only: true },
      seed: {
        capture: null,
        activity: [
          { ts: day + 3600, app_name: 'Editor', window_title: 'notes.txt', duration_s: 60 },
          { ts: day + 3660, app_name: 'Editor', duration_s: 60 },
          { ts: day + 3720, app_name: 'Terminal', duration_s: 30 },
        ],
        keystrokes: [{ ts_bucket: day + 3600, count: 42 }],
        visits: [{ ts: day + 3700, url: 'https://example.com/a', page_title: 'A', browser: 'chrome', duration_s: 20 }],
        screenshots: [{ ts: day + 3650, width: 320, height: 200, display_id: 0 }],
      },
      probes: { screen_capture_allowed: false },
    },
    async (h) => {
      const range = { fromTs: day, toTs: day + 86400 };
      const dashboard = await h.page.evaluate((r) => window.__ORVALUNE__.invoke('dashboard_data', r), range);
      assert.equal(dashboard.total_active_s, 150);
      assert.equal(dashboard.top_app, 'Editor');
      assert.equal(dashboard.keypresses, 42);
      assert.equal(dashboard.screenshots, 1);

      // The seeded screenshot is a real WebP the page can draw.
      const size = await h.page.evaluate(async (path) => {
        const url = await window.__ORVALUNE__.invoke('local_screenshot_data', { path });
        const image = new Image();
        image.src = url;
        await image.decode();
        return [image.naturalWidth, image.naturalHeight];
      }, h.seeded.screenshots[0]);
      assert.deepEqual(size, [320, 200]);

      // What X11 never says, overridden; and commands only the test answers.
      assert.equal(await h.page.evaluate(() => window.__ORVALUNE__.invoke('request_screen_recording')), false);
      h.bridge.script('plugin:dialog|open', (args) => (args.directory ? '/tmp/chosen' : null));
      h.bridge.scriptError('plugin:process|restart', 'restart refused');
      assert.equal(await h.page.evaluate(() => window.__ORVALUNE__.invoke('plugin:dialog|open', { directory: true })), '/tmp/chosen');
      assert.equal(await h.page.evaluate(() => window.__ORVALUNE__.invoke('plugin:process|restart').catch((e) => e)), 'restart refused');
      const recorded = h.bridge.callsOf('plugin:dialog|open');
      assert.deepEqual(recorded.map((c) => [c.args, c.ok, c.value, c.scripted]), [[{ directory: true }, true, '/tmp/chosen', true]]);
      assert.deepEqual(await h.service.requests(), []);
    },
  );
});

test('Harness.AnswersArriveInAnyOrderAndAFileBlockedOnDiskFailsForReal', { timeout }, () =>
  withApp(
    {
      settings: { local_only: true },
      prepare: async (h) => {
        await h.service.respond('POST', '/v1/auth/login', { status: 200, json: {}, delay_ms: 1500 });
      },
    },
    async (h) => {
      // A slow call to the service does not hold back a quick local one.
      const order = await h.page.evaluate(async () => {
        const seen = [];
        const slow = window.__ORVALUNE__.invoke('login', { email: 'a@example.com', password: 'pw' })
          .catch(() => undefined).then(() => seen.push('login'));
        const quick = window.__ORVALUNE__.invoke('ping').then(() => seen.push('ping'));
        await Promise.all([slow, quick]);
        return seen;
      });
      assert.deepEqual(order, ['ping', 'login']);
      assert.equal((await h.service.requests()).length, 1);

      // "settings.json" replaced by a directory: saving fails with the binary's own text.
      h.profile.blockFile('settings.json');
      const current = await h.page.evaluate(() => window.__ORVALUNE__.invoke('get_settings'));
      const failure = await h.page.evaluate((s) => window.__ORVALUNE__.invoke('set_settings', { value: s }).then(() => 'saved', (e) => e), { ...current, theme: 'dark' });
      assert.notEqual(failure, 'saved');
      assert.equal(typeof failure, 'string');
    },
  ));

test('Harness.ConsoleErrorsPageErrorsAndUnscriptedDialogsAreFaults', { timeout }, () =>
  withApp({ settings: { local_only: true } }, async (h) => {
    await h.page.evaluate(() => {
      console.error('missing key: nowhere.title');
      setTimeout(() => {
        throw new Error('thrown in a timer');
      });
    });
    const failure = await h.page.evaluate(() => window.__ORVALUNE__.invoke('plugin:dialog|message', { message: 'x' }).catch((e) => e));
    assert.equal(failure, 'not scripted by the test: plugin:dialog|message');
    const deadline = Date.now() + 10_000;
    while (h.faults().length < 3 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
    const faults = h.faults().join('\n');
    assert.match(faults, /console error: missing key: nowhere\.title/);
    assert.match(faults, /page error: .*thrown in a timer/);
    assert.match(faults, /plugin:dialog\|message, which the test did not script/);

    // Expected faults are let through explicitly.
    h.allowConsoleError(/^missing key: nowhere\.title$/);
    h.pageErrors.length = 0;
    h.bridge.problems.length = 0;
  }));

test('Harness.RelayedRoutesAreAnsweredByTheTestsOwnModel', { timeout }, () =>
  withApp({ settings: { local_only: true } }, async (h) => {
    const seen = [];
    await h.service.handle('POST', { prefix: '/v1/work/' }, async (request) => {
      seen.push(JSON.parse(request.body).n);
      if (request.path.endsWith('/broken')) throw new Error('model refused');
      return { status: 201, json: { path: request.path, count: seen.length } };
    });
    const post = (path, n) =>
      fetch(h.service.baseUrl + path, { method: 'POST', body: JSON.stringify({ n }) }).then(async (r) => [r.status, await r.json()]);

    const answers = await Promise.all([post('/v1/work/a', 1), post('/v1/work/b', 2)]);
    assert.deepEqual(answers.map(([status, body]) => [status, body.path]), [[201, '/v1/work/a'], [201, '/v1/work/b']]);
    assert.deepEqual(seen.sort(), [1, 2]);
    assert.deepEqual(await post('/v1/work/broken', 3), [500, { error: 'model refused' }]);
    assert.equal((await h.service.requests()).length, 3);
  }));
