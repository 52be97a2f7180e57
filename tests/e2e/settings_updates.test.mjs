// The update flow of the page against the real binary, with the shell's updater, its dialog and
// the restart scripted: the status lines in order, both answers to the prompt, and the spacing of
// the automatic check.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { withApp } from './support/harness.mjs';

const personal = { local_only: true, onboarding_completed: true, capture_consent_version: 1, consented: true };
const TIMEOUT = { timeout: 120_000 };
const UPDATE = { handle: 3, version: '1.8.0', currentVersion: '1.7.22', date: '2026-12-01T00:00:00Z', body: 'notes' };

// A download of 1,000 bytes in three chunks, each event answered by the page before the next.
function scriptDownload(h, events = [['Started', { contentLength: 1000 }], ['Progress', { chunkLength: 333 }], ['Progress', { chunkLength: 333 }], ['Progress', { chunkLength: 334 }], ['Finished', {}]]) {
  h.bridge.script('plugin:updater|download', async ({ handle }) => {
    for (const [event, data] of events) await h.bridge.emit('updater-download', { handle, event, data });
    return null;
  });
}

async function openSettings(h) {
  await h.page.locator('.app .nav-item').first().waitFor();
  await h.page.getByRole('button', { name: 'Settings', exact: true }).click();
  await h.page.locator('.vm-set').waitFor();
}

// Every status line the page shows, in order.
async function watchStatus(h) {
  await h.page.evaluate(() => {
    window.__statusLines = [];
    new MutationObserver(() => {
      const line = document.querySelector('.vm-set [role=status]')?.textContent ?? '';
      if (line && window.__statusLines.at(-1) !== line) window.__statusLines.push(line);
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
  return () => h.page.evaluate(() => window.__statusLines);
}

test('Updates.ManualCheckReportsEachStepAndLaterKeepsItReady', TIMEOUT, () =>
  withApp({ settings: personal }, async (h) => {
    await openSettings(h);
    await h.bridge.waitForCall('plugin:updater|check');
    h.bridge.script('plugin:updater|check', UPDATE);
    scriptDownload(h);
    h.bridge.script('plugin:dialog|message', 'Later');
    const lines = await watchStatus(h);
    await h.page.getByRole('button', { name: 'Check for updates' }).click();
    await h.page.getByText('Update 1.8.0 ready — restart to apply.').waitFor();
    await h.page.getByRole('button', { name: 'Check for updates' }).waitFor();
    // "found" and the download's 0 % arrive in one tick, so the page may show only the latter.
    assert.deepEqual((await lines()).filter((line) => line !== 'Update 1.8.0 found — downloading…'), [
      'Checking for updates…',
      'Downloading… 0%',
      'Downloading… 33%',
      'Downloading… 67%',
      'Downloading… 100%',
      'Update 1.8.0 ready — restart to apply.',
    ]);
    const dialog = h.bridge.callsOf('plugin:dialog|message')[0].args;
    assert.deepEqual(dialog, {
      message: 'Version 1.8.0 has been downloaded. Restart now to finish updating?',
      title: 'Update ready',
      kind: 'info',
      buttons: ['Restart now', 'Later'],
    });
    assert.equal(h.bridge.callsOf('plugin:updater|install').length, 0);
    assert.equal(h.bridge.callsOf('plugin:process|restart').length, 0);
    await h.screenshot('settings-update-ready');
    // Downloaded once: focus brings no further automatic check in this page's life.
    const checks = h.bridge.callsOf('plugin:updater|check').length;
    await h.page.evaluate(() => window.dispatchEvent(new Event('focus')));
    assert.equal(h.bridge.callsOf('plugin:updater|check').length, checks);
  }));

test('Updates.RestartNowInstallsThenRestartsAndAFailureIsShown', TIMEOUT, () =>
  withApp({ settings: personal }, async (h) => {
    await openSettings(h);
    h.bridge.script('plugin:updater|check', UPDATE);
    scriptDownload(h, [['Started', {}], ['Progress', { chunkLength: 10 }], ['Finished', {}]]);
    h.bridge.script('plugin:dialog|message', 'Restart now');
    h.bridge.scriptError('plugin:updater|install', 'this installation is managed by the system');
    await h.page.getByRole('button', { name: 'Check for updates' }).click();
    await h.page.getByText('Update failed: this installation is managed by the system').waitFor();
    assert.equal(h.bridge.callsOf('plugin:process|restart').length, 0);

    h.bridge.script('plugin:updater|install', null);
    h.bridge.script('plugin:process|restart', null);
    await h.page.getByRole('button', { name: 'Check for updates' }).click();
    const restart = await h.bridge.waitForCall('plugin:process|restart');
    const install = h.bridge.callsOf('plugin:updater|install').at(-1);
    assert.ok(install.seq < restart.seq);
    assert.deepEqual(install.args, { handle: 3 });
  }));

test('Updates.AutomaticChecksAreSpacedByFiveMinutes', TIMEOUT, () =>
  withApp({ settings: personal, clock: true }, async (h) => {
    await h.page.locator('.app .nav-item').first().waitFor();
    await h.bridge.waitForCall('plugin:updater|check');
    const checks = () => h.bridge.callsOf('plugin:updater|check').length;
    assert.equal(checks(), 1);
    await h.page.clock.fastForward(10_000);
    await h.page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await h.page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
    assert.equal(checks(), 1);
    await h.page.clock.fastForward(291_000);
    await h.page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
    await h.bridge.waitForCall('plugin:updater|check', { fromSeq: h.bridge.callsOf('plugin:updater|check')[0].seq });
    assert.equal(checks(), 2);
  }));
