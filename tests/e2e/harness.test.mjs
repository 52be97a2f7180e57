// The harness itself: the shipped page from the embedded table, the bridge to the real binary,
// events pushed into the page, screenshots kept, and personal mode sending nothing anywhere.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { APP_ORIGIN, withApp } from './support/harness.mjs';

test('Harness.ShippedPageReachesTheBinaryAndPersonalModeSendsNothing', () =>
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
    await h.page.evaluate(() => {
      window.focused = new Promise((resolve) => window.__ORVALUNE__.listen('app-focused', (e) => resolve(e)));
    });
    await h.bridge.waitForCall('plugin:event|listen');
    await h.app.value('test:window_event', { event: 'focus' });
    assert.deepEqual(await h.page.evaluate(() => window.focused), { event: 'app-focused', payload: null });

    await h.screenshot('harness-start-page');

    // Personal mode: nothing but the app origin was asked for, and the service heard nothing.
    assert.deepEqual(h.outsideRequests, []);
    assert.deepEqual(await h.service.requests(), []);
    assert.ok(h.page.url().startsWith(APP_ORIGIN));
  }));
