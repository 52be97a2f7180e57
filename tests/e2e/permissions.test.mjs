// The Permissions screen: the asked-once flag, the empty list, a GNOME Wayland session's rows.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { withApp } from './support/harness.mjs';

test('Setup.PermissionsRequestOnceThenOpenSettingsAcrossReloads', () =>
  withApp(
    {
      settings: { local_only: true, onboarding_completed: true, consented: true, capture_consent_version: 1 },
      probes: { screen_capture_allowed: false },
    },
    async (h) => {
      // The start-up check finds the missing row and opens the screen.
      const button = h.page.locator('.vm-perm .vemto-btn--secondary');
      await button.waitFor();
      assert.equal(await button.innerText(), 'Request');
      await h.screenshot('setup-permissions-denied');
      await button.click();
      await h.bridge.waitForCall('request_screen_recording');
      await h.page.waitForFunction(() => localStorage.getItem('permPromptAsked') === '{"screen_recording":true}');
      await h.page.getByRole('button', { name: 'Open Settings →' }).waitFor();

      await h.page.reload();
      await h.page.getByRole('button', { name: 'Open Settings →' }).click();
      await h.bridge.waitForCall('open_permission_settings');
      assert.deepEqual(h.bridge.callsOf('open_permission_settings').map((c) => c.args), [{ which: 'screen_recording' }]);
      assert.equal(h.bridge.callsOf('request_screen_recording').length, 1);
    },
  ));

test('Setup.PermissionsWithNothingNeededSayTheSettingsAreReady', () =>
  withApp(
    {
      settings: {
        local_only: true,
        onboarding_completed: true,
        consented: true,
        capture_consent_version: 1,
        capture_screenshots: false,
      },
    },
    async (h) => {
      await h.page.locator('.nav-item', { hasText: 'Permissions' }).click();
      await h.page.getByRole('status').filter({ hasText: 'Your current capture settings are ready to use.' }).waitFor();
      await h.screenshot('setup-permissions-none-needed');
    },
  ));

test('Setup.PermissionsOnGnomeWaylandTurnOnTheExtensionAndSayKeyCountsAreUnavailable', () =>
  withApp(
    {
      settings: {
        local_only: true,
        onboarding_completed: true,
        consented: true,
        capture_consent_version: 1,
        capture_screenshots: false,
        count_keystrokes: true,
      },
      probes: {
        key_counting_available: false,
        session_rows: [
          { key: 'gnome_extension', label: 'x', description: 'x', state: 'denied', can_request: true, reason: 'disabled' },
          { key: 'tray_extension', label: 'x', description: 'x', state: 'denied', reason: 'not_installed' },
        ],
      },
    },
    async (h) => {
      // The start-up notice names what is missing, in that row's words, and the status waits for it.
      const notice = h.page.locator('.perm-notice');
      await notice.waitFor();
      assert.match(await notice.innerText(), /GNOME Shell extension needed/);
      assert.match(await notice.innerText(), /Turn on the VemtoTracking extension, then log out and back in\./);
      assert.doesNotMatch(await notice.innerText(), /Screen Recording/);
      assert.equal(await h.page.locator('.side-status').innerText(), 'Waiting');
      assert.equal(await h.page.locator('.side-status').getAttribute('title'), 'Tracking waits for: GNOME Shell extension');
      await h.page.locator('.nav-item', { hasText: 'Permissions' }).click();
      const rows = h.page.locator('.vm-perm');
      await rows.nth(2).waitFor();
      assert.match(await rows.nth(0).innerText(), /Key counts are unavailable on this Wayland desktop/);
      assert.match(await rows.nth(0).innerText(), /Not available/);
      assert.match(await rows.nth(1).innerText(), /Installed but turned off\./);
      assert.match(await rows.nth(2).innerText(), /Install the AppIndicator extension/);
      await h.screenshot('setup-permissions-gnome-wayland');
      await h.page.setViewportSize({ width: 880, height: 600 });
      await h.screenshot('setup-permissions-gnome-wayland-880');
      await rows.nth(1).getByRole('button', { name: 'Turn on' }).click();
      await h.bridge.waitForCall('request_permission');
      assert.deepEqual(h.bridge.callsOf('request_permission').map((c) => c.args), [{ which: 'gnome_extension' }]);

      await h.page.locator('.nav-item', { hasText: 'Activity' }).click();
      await h.page.getByRole('status').filter({ hasText: 'Key counts are unavailable on this desktop' }).waitFor();
      await h.screenshot('activity-key-counts-unavailable-880');
    },
  ));

test('Setup.PermissionsAfterTurnOnOnGnomeSayWhatHappensNextAndNothingElse', () =>
  withApp(
    {
      settings: { local_only: true, onboarding_completed: true, consented: true, capture_consent_version: 1 },
      probes: {
        session_rows: [
          { key: 'gnome_extension', label: 'x', description: 'x', state: 'denied', can_request: false, reason: 'needs_login' },
        ],
      },
    },
    async (h) => {
      const notice = h.page.locator('.perm-notice');
      await notice.waitFor();
      assert.match(await notice.innerText(), /GNOME starts it at your next login: log out and back in\./);
      const row = h.page.locator('.vm-perm').filter({ hasText: 'GNOME Shell extension' });
      await row.waitFor();
      assert.match(await row.innerText(), /After next login/);
      assert.doesNotMatch(await row.innerText(), /\bOff\b/);
      assert.equal(await h.page.locator('.side-status').innerText(), 'Waiting');
      await h.screenshot('setup-permissions-gnome-after-turn-on');
      await h.page.setViewportSize({ width: 880, height: 600 });
      await h.screenshot('setup-permissions-gnome-after-turn-on-880');
    },
  ));
