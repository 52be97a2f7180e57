// Plain Xvfb, no window manager: nothing names the window in front, so nothing is recorded, and the
// Permissions screen says so rather than leaving every row granted.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { withApp } from '../support/harness.mjs';

test('NoWindowManager.PermissionsSayTheDesktopDoesNotTellTheWindowInFront', { timeout: 120_000 }, () =>
  withApp(
    {
      display: true,
      settings: { local_only: true, onboarding_completed: true, consented: true, capture_consent_version: 1 },
    },
    async (h) => {
      await h.page.locator('.nav-item', { hasText: 'Permissions' }).click();
      const row = h.page.locator('.vm-perm', { hasText: 'Desktop support' });
      await row.getByText('This desktop does not tell which window is in front').waitFor();
      assert.equal(await row.locator('.vemto-badge').innerText(), 'Not available');
      await h.screenshot('desktop-no-window-manager-permissions');
    },
  ));
