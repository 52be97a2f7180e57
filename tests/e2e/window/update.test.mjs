// An update in the real WebKitGTK window under Xvfb: the updater points at a local HTTPS host
// with a signed release (through the test page port's seam), the settings screen's check
// downloads and verifies it to "ready", GTK's restart dialog comes up, and "Later" leaves the
// installed program as it was, keeps the downloaded release and the application running.
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { FakeService } from '../support/fake_service.mjs';
import { Profile } from '../support/profile.mjs';
import { ReleaseHost } from '../support/release_host.mjs';
import { WindowApp } from '../support/window_app.mjs';
import { X11Dialog } from '../support/x11_dialog.mjs';

const personalDone = { local_only: true, onboarding_completed: true, capture_consent_version: 1, consented: true };
const INSTALLED = '#!/bin/sh\necho 1.7.22\n';

// The text of the settings screen's update line once `done(text)` holds.
async function updateStatus(app, done, timeoutMs = 60_000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const text = await app.evaluate(`return document.querySelector('.vm-set [role=status]')?.textContent ?? '';`);
    if (done(text)) return text;
    if (Date.now() > deadline) throw new Error(`the update line stayed at "${text}"`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

test('WindowUpdate.ACheckDownloadsToReadyAndLaterKeepsTheAppRunning', { timeout: 240_000 }, async () => {
  const profile = new Profile();
  const installDir = mkdtempSync(path.join(os.tmpdir(), 'orv-install-'));
  const installed = path.join(installDir, 'orvalune');
  writeFileSync(installed, INSTALLED, { mode: 0o755 });
  const service = await FakeService.start();
  const host = await ReleaseHost.start('1.7.23');
  let app;
  try {
    profile.writeSettings(personalDone);
    app = await WindowApp.start(profile, service.baseUrl);
    await app.waitFor('.app .nav-item');
    // The check at start goes to the build's own address (none here); once it is over, the
    // updater trusts the test's host and key instead.
    await app.waitForConsole('auto update check failed');
    await app.control('test:updater_config', { ...host.config, installPath: installed });
    await assert.rejects(app.control('test:none'), /no such control: test:none/);

    await app.evaluate(`document.querySelector('.nav-group--app .nav-item:last-child').click();`);
    await app.waitFor('[data-app-version="1.7.22"]');
    await app.evaluate(
      `[...document.querySelectorAll('.vm-set button')].find((b) => b.textContent === 'Check for updates').click();`,
    );
    const dialog = await X11Dialog.find('Update ready');
    assert.equal(await updateStatus(app, (text) => text.includes('ready')), 'Update 1.7.23 ready — restart to apply.');
    await dialog.screenshot('update-dialog');

    // The verified release waits in the app data folder, private to the user.
    const updates = profile.file('updates');
    const downloaded = readdirSync(updates).map((name) => path.join(updates, name));
    assert.equal(downloaded.length, 1);
    assert.equal(statSync(downloaded[0]).size, host.releaseSize);
    assert.equal(statSync(downloaded[0]).mode & 0o777, 0o600);

    await dialog.clickButton(1, 2); // "Later", right of "Restart now"
    await dialog.waitGone();
    await app.waitForConsole('user postponed update restart');
    await app.waitFor('.vm-set button:not([disabled])');
    assert.equal(await updateStatus(app, () => true), 'Update 1.7.23 ready — restart to apply.');
    assert.equal(readFileSync(installed, 'utf8'), INSTALLED);
    assert.equal(statSync(installed).mode & 0o777, 0o755);
    assert.deepEqual(readdirSync(updates).map((name) => path.join(updates, name)), downloaded);
    assert.ok(app.running, 'the application is still running');
    assert.equal(await app.evaluate('return location.origin;'), 'app://localhost');
    await app.screenshot('smoke-update');
    assert.deepEqual(app.consoleErrors(), [], app.stderr);
  } finally {
    const exit = await app?.close();
    await host.close();
    await service.close();
    profile.remove();
    rmSync(installDir, { recursive: true, force: true });
    if (exit) assert.equal(exit.code, 0, app.stderr);
  }
});
